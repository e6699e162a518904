/*
 * Opens picker windows modally and tells the caller whether something was chosen, while the choice
 * itself travels through the shared session. The windows go through run(), which hands them to the
 * installed runner or else to exec(). A choice counts only when the dialog was accepted and the
 * session field is not empty.
 */
#include "data/pickers/Pickers.h"

#include "data/pickers/EmployeePicker.h"
#include "data/pickers/ItemPicker.h"
#include "data/pickers/RegisteredEmployeesPicker.h"
#include "data/session/Session.h"

#include <QCheckBox>

namespace tav::pickers {

namespace {
// Returned by reference so that setRunner can replace the very function that run() tests and
// calls.
Runner &runner()
{
    static Runner r;
    return r;
}

int run(QDialog &d) { return runner() ? runner()(d) : d.exec(); }
} // namespace

void setRunner(Runner r) { runner() = std::move(r); }

int runPicker(QDialog &d) { return run(d); }

bool chooseEmployee(const QSqlDatabase &db, QWidget *parent)
{
    EmployeePicker w(db, parent);
    // "Seleciona" on an empty list leaves an empty number: that is no choice.
    return run(w) == QDialog::Accepted && !session().MatriculaAtual.isEmpty();
}

bool chooseRegisteredEmployee(const QSqlDatabase &db, QWidget *parent)
{
    RegisteredEmployeesPicker w(db, parent);
    return run(w) == QDialog::Accepted && !session().MatriculaAtual.isEmpty();
}

bool chooseItem(const QSqlDatabase &db, const QString &kind, const QString &currentCode, bool onlyConsumable,
                QWidget *parent, bool consumableBox)
{
    Session &s = session();
    s.TipoItemAtual = kind;
    s.CodigoItemAtual = currentCode;
    s.SoConsumivel = onlyConsumable ? QStringLiteral("S") : QStringLiteral("N");
    ItemPicker w(db, parent);
    w.consumableBox()->setVisible(consumableBox);
    // currentCode may already have filled the field, so a non-empty code alone proves no choice:
    // the dialog must be accepted too.
    const bool chosen = run(w) == QDialog::Accepted && !s.CodigoItemAtual.isEmpty();
    s.SoConsumivel = QStringLiteral("N"); // also when a runner never closed the window
    return chosen;
}

} // namespace tav::pickers
