/*
 * Holds the steps that windows about one employee share: a read-only grid, the padding and reading
 * of the typed number, the verdict on that read, and the showing or clearing of name and photo.
 * The functions keep no state of their own; a caller reads first, judges the outcome, then shows
 * the employee.
 */
#include "reports/custody/employee/EmployeeWindowParts.h"

#include "data/Db.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "reports/custody/employee/RowsModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace tav::custody {

QTableView *gradeDeLinhas(RowsModel *model, int esticada, QWidget *parent)
{
    auto *g = new QTableView(parent);
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setAlternatingRowColors(true);
    grid::apply(g, {.stretchColumn = esticada});
    return g;
}

CheckEmployee leEmpregado(QSqlDatabase db, QLineEdit *matricula, QLabel *foto, QString *padded, QSqlError *error)
{
    foto->hide();
    // An empty field becomes "00000000" and "123" becomes "00000123"; a text longer than eight
    // stays as it is.
    const QString m = matricula->text().trimmed().rightJustified(8, QChar('0'));
    matricula->setText(m);
    *padded = m;
    return CheckList::empregado(db, m, error);
}

Leitura confereEmpregado(const QSqlError &err, bool encontrado, QLabel *nome)
{
    // Judged first, because a failed read finds nobody either and would pass for an unknown
    // number.
    if (err.isValid()) {
        error(db::errorText(err));
        return Leitura::Falhou;
    }
    if (encontrado)
        return Leitura::Encontrado;
    info(QStringLiteral("Empregado não cadastrado"));
    nome->clear();
    nome->hide();
    return Leitura::NaoCadastrado;
}

void mostraEmpregado(const CheckEmployee &e, QLabel *nome, QLabel *foto)
{
    nome->setText(e.nome);
    nome->show();
    foto->setPixmap(QPixmap::fromImage(e.foto));
    foto->show();
}

void escolheEmpregado(QSqlDatabase db, QWidget *parent, QLineEdit *matricula)
{
    pickers::chooseEmployee(db, parent);
    // setText fires no editingFinished, hence the caller's own read afterwards.
    matricula->setText(session().MatriculaAtual);
}

void desligaFilhos(QObject *w)
{
    for (QObject *c : w->findChildren<QObject *>()) {
        // Lambdas connected with w as their context object are dropped here too.
        QObject::disconnect(c, nullptr, w, nullptr);
        c->removeEventFilter(w);
    }
}

} // namespace tav::custody
