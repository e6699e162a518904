#include "reports/custody/employee/EmployeeWindowParts.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "reports/custody/employee/RowsModel.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::custody {

QVBoxLayout *faixaDaJanela(QDialog *w, const QString &objeto, const QString &titulo, const QString &faixa, QFont *bold)
{
    w->setObjectName(objeto);
    w->setWindowTitle(titulo);
    w->setModal(true);
    auto *layout = new QVBoxLayout(w);
    auto *f = new QLabel(faixa, w);
    *bold = f->font();
    bold->setBold(true);
    QFont big = *bold;
    big.setPointSizeF(big.pointSizeF() * 1.3);
    f->setFont(big);
    f->setAlignment(Qt::AlignCenter);
    f->setFrameShape(QFrame::StyledPanel);
    f->setMargin(6);
    layout->addWidget(f);
    return layout;
}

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
    const QString m = matricula->text().trimmed().rightJustified(8, QChar('0'));
    matricula->setText(m);
    *padded = m;
    return CheckList::empregado(db, m, error);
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
    matricula->setText(session().MatriculaAtual);
}

void desligaFilhos(QObject *w)
{
    for (QObject *c : w->findChildren<QObject *>()) {
        QObject::disconnect(c, nullptr, w, nullptr);
        c->removeEventFilter(w);
    }
}

} // namespace tav::custody
