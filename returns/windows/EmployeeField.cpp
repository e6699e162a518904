/*
 * Builds the heading, employee field and photo box at the top of a window, and connects typing,
 * picking and the biometric reader to one `load` callback. Each of these paths has the number in
 * the edit before `load` runs, so `load` can read it there. The picker and the reader pass the
 * number through session().MatriculaAtual.
 */
#include "returns/windows/EmployeeField.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Biometric.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav::returns {

// The parameter is `text` here because one named `heading` would hide the function heading()
// called below.
QVBoxLayout *employeeWindow(QWidget *window, const QString &name, const QString &title, const QString &text,
                            qreal scale)
{
    window->setObjectName(name);
    window->setWindowTitle(title);
    auto *main = new QVBoxLayout(window);
    main->addWidget(heading(text, scale, window));
    return main;
}

EmployeeField employeeField(const QString &editName, QSqlDatabase db, QHBoxLayout *row, QWidget *parent, bool steps)
{
    EmployeeField f;
    row->addWidget(new QLabel(QStringLiteral("Matrícula"), parent));
    f.edit = new QLineEdit(parent);
    f.edit->setObjectName(editName);
    fieldrules::limitToColumn(f.edit, db, QStringLiteral("empregados"), QStringLiteral("Matricula"));
    f.edit->setMaximumWidth(parent->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    row->addWidget(f.edit);
    f.pick = new QPushButton(QStringLiteral("..."), parent);
    f.pick->setObjectName(QStringLiteral("SpeedButton1"));
    grid::fitSmallButton(f.pick);
    row->addWidget(f.pick);
    // Without steps, prev and next keep their null defaults. wireEmployeeField connects both
    // buttons, so it needs a field built with steps.
    if (!steps)
        return f;
    f.prev = new QPushButton(QStringLiteral("<"), parent);
    f.prev->setObjectName(QStringLiteral("DBNavigator1Prior"));
    grid::fitSmallButton(f.prev);
    f.next = new QPushButton(QStringLiteral(">"), parent);
    f.next->setObjectName(QStringLiteral("DBNavigator1Next"));
    grid::fitSmallButton(f.next);
    row->addWidget(f.prev);
    row->addWidget(f.next);
    return f;
}

void onMatriculaLeft(QLineEdit *edit, QWidget *owner, std::function<void()> load)
{
    QObject::connect(edit, &QLineEdit::editingFinished, owner, [edit, load] {
        // editingFinished comes on Enter and again when focus leaves. Only typing sets the
        // modified flag, since setText resets it, so each edit loads once. The flag is cleared
        // before `load` because a message box opened there would take the focus and fire the
        // signal again.
        if (edit->isModified()) {
            edit->setModified(false);
            load();
        }
    });
}

void wireEmployeeField(const EmployeeField &field, QSqlDatabase db, QWidget *owner, std::function<void()> load,
                       std::function<void(bool)> navigate)
{
    QLineEdit *edit = field.edit;
    onMatriculaLeft(edit, owner, load);
    QObject::connect(field.pick, &QPushButton::clicked, owner, [edit, db, owner, load] {
        // The typed number goes in first: if the picker leaves the session number alone, the same
        // text comes back. `load` runs either way.
        session().MatriculaAtual = edit->text();
        pickers::chooseEmployee(db, owner);
        edit->setText(session().MatriculaAtual);
        load();
    });
    QObject::connect(field.prev, &QPushButton::clicked, owner, [navigate] { navigate(true); });
    QObject::connect(field.next, &QPushButton::clicked, owner, [navigate] { navigate(false); });
}

// An empty matricula means there is no neighbour, and the field stays as it was. setText does not
// count as typing, so `load` must be called here.
void showNeighbour(QLineEdit *edit, const QString &matricula, const std::function<void()> &load)
{
    if (matricula.isEmpty())
        return;
    edit->setText(matricula);
    edit->setFocus();
    load();
}

// With the reader off or nobody identified, the edit is untouched and `load` does not run.
void readEmployee(QSqlDatabase db, BiometricReader *reader, QLineEdit *edit, const std::function<void()> &load)
{
    if (!session().leitorBiometrico())
        return;
    if (IdentificacaoBiometrica(db, QStringLiteral("Empregado/Empresa não cadastrado!"), reader)) {
        edit->setText(session().MatriculaAtual);
        load();
    }
}

QLabel *photoBox(QHBoxLayout *row, QWidget *parent)
{
    auto *foto = new QLabel(parent);
    foto->setObjectName(QStringLiteral("DBImage1"));
    foto->setFixedSize(60, 70);
    foto->hide();
    row->addWidget(foto);
    return foto;
}

} // namespace tav::returns
