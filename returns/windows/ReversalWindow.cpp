/*
 * Shows one employee's reversible returns in three grids, one per item kind, and undoes them
 * singly or by kind. Leaving the number field runs saiMatricula, which looks the employee up,
 * stores number and name and calls filtrar; filtrar reads the rows through m_rev into m_rows and
 * copies them to the grid models. A reversal is followed by filtrar again, so the lists are
 * reread. The arrays of three share one index, the tab number, which tabKind and kindTab translate
 * to and from a kind.
 */
#include "returns/windows/ReversalWindow.h"

#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "returns/windows/EmployeeField.h"
#include "returns/windows/HoldingsScreen.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Helpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace tav::returns {

ReversalWindow::ReversalWindow(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(db), m_look(db), m_rev(db)
{
    auto *main = employeeWindow(this, QStringLiteral("TForm141"), QStringLiteral("Estorna devoluções realizadas"),
                                QStringLiteral("ESTORNO DE DEVOLUÇÕES"), 1.4);
    auto *top = new QHBoxLayout;
    const EmployeeField emp = employeeField(QStringLiteral("Edit1"), db, top, this, false);
    m_edit = emp.edit;
    m_nomeLabel = new QLabel(this);
    m_nomeLabel->setObjectName(QStringLiteral("Label3"));
    top->addWidget(m_nomeLabel, 1);
    m_foto = photoBox(top, this);
    main->addLayout(top);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    for (int t = 0; t < 3; ++t) {
        const ItemKind &k = tabKind(t);
        const QString pat = t == 0 ? QStringLiteral("Referência") : QStringLiteral("Patrimônio");
        // The column order must match the values appended in filtrar: index 4, right-aligned
        // below, is the quantity, and index 3, stretched by listGrid, the name.
        m_models[t] = new RowsModel({QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Código"),
                                     QStringLiteral("Nome"), QStringLiteral("Qtdade"), QStringLiteral("Motivo"), pat,
                                     QStringLiteral("Recibo"), QStringLiteral("Local")},
                                    this);
        m_models[t]->setRightAligned(4);
        QTableView *g = listGrid(kindGridName(t), m_models[t], 3, this);
        m_grids[t] = g;
        m_tabs->addTab(g, t == 0 ? QStringLiteral("EPIs") : t == 1 ? QStringLiteral("Ferramentas") : QStringLiteral("Itens diversos"));
        // The handler keeps a reference to k, so tabKind must return an object that outlives the
        // window.
        connect(g, &QTableView::doubleClicked, this, [this, &k](const QModelIndex &i) { estornaLinha(k, i.row()); });
    }
    main->addWidget(m_tabs, 1);
    auto *hint = new QLabel(QStringLiteral("DUPLO CLIQUE NO ITEM PARA ESTORNAR A DEVOLUÇÃO DO ITEM SELECIONADO"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    main->addWidget(hint);

    m_panel = new QGroupBox(QStringLiteral("SELEÇÃO DO TIPO DE ITEM"), this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto *pl = new QVBoxLayout(m_panel);
    pl->addWidget(new QLabel(QStringLiteral("Selecione o tipo de item para estornar a devolução"), m_panel));
    auto *pboxes = new QHBoxLayout;
    // Same order as the tabs, because estornaTodos pairs m_boxes[t] with tabKind(t). The boxes are
    // independent, so several kinds can be reversed in one go.
    m_boxes[0] = new QCheckBox(QStringLiteral("EPIs"), m_panel);
    m_boxes[1] = new QCheckBox(QStringLiteral("Ferramentas"), m_panel);
    m_boxes[2] = new QCheckBox(QStringLiteral("Itens diversos"), m_panel);
    for (int i = 0; i < 3; ++i) {
        m_boxes[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        pboxes->addWidget(m_boxes[i]);
    }
    pboxes->addStretch(1);
    auto *go = new QPushButton(QStringLiteral("Estornar"), m_panel);
    go->setObjectName(QStringLiteral("sButton4"));
    auto *hide = new QPushButton(QStringLiteral("Fecha"), m_panel);
    hide->setObjectName(QStringLiteral("sButton2"));
    pboxes->addWidget(go);
    pboxes->addWidget(hide);
    pl->addLayout(pboxes);
    m_panel->hide();
    main->addWidget(m_panel);

    auto *bar = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("Estorno de devolução total"), this);
    all->setObjectName(QStringLiteral("sButton1"));
    auto *close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton3"));
    bar->addWidget(all);
    bar->addStretch(1);
    bar->addWidget(close);
    main->addLayout(bar);
    resize(900, 560);

    onMatriculaLeft(m_edit, this, [this] { saiMatricula(); });
    connect(emp.pick, &QPushButton::clicked, this, [this] {
        // The field is set from the session before and after the picker, so text not yet accepted
        // is dropped, and if the picker leaves the session number as it was, the same employee is
        // loaded again.
        m_edit->setText(session().MatriculaAtual);
        pickers::chooseEmployee(m_db, this);
        m_edit->setText(session().MatriculaAtual);
        saiMatricula();
    });
    connect(all, &QPushButton::clicked, m_panel, &QWidget::show);
    connect(hide, &QPushButton::clicked, m_panel, &QWidget::hide);
    connect(go, &QPushButton::clicked, this, &ReversalWindow::estornaTodos);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // The first employee with returns to reverse is proposed.
    session().MatriculaAtual.clear();
    // When there is none, the session number stays empty and no list is loaded.
    const QString first = m_rev.primeiraMatricula();
    if (!first.isEmpty()) {
        m_edit->setText(first);
        saiMatricula();
    }
}

QTableView *ReversalWindow::grid(const ItemKind &kind) const { return m_grids[kindTab(kind)]; }
QCheckBox *ReversalWindow::box(const ItemKind &kind) const { return m_boxes[kindTab(kind)]; }

void ReversalWindow::saiMatricula()
{
    m_foto->hide();
    if (m_edit->text().trimmed().isEmpty())
        return;
    const QString m = NormalizaMatricula(m_edit->text());
    // The session takes the number before the lookup, so after an unknown number it differs from
    // m_matricula, which, like m_nome and the lists, still belongs to the last employee found.
    session().MatriculaAtual = m;
    m_edit->setText(m);
    m_nomeLabel->clear();
    const auto e = m_look.empregado(m);
    if (!e) {
        warn(QStringLiteral("Matrícula não encontrada"));
        return; // the lists stay as they were
    }
    m_nomeLabel->setText(e->nome);
    m_nome = e->nome;
    showPhoto(m_foto, e->foto);
    m_matricula = e->matricula;
    filtrar();
}

void ReversalWindow::filtrar()
{
    for (int t = 0; t < 3; ++t) {
        // m_rows and the model get the same rows in the same order. estornaLinha depends on this
        // to turn a grid row into a record, so sorting only one of them would select a different
        // return.
        m_rows[t] = m_rev.linhas(tabKind(t), m_matricula);
        QVector<QVector<QVariant>> rows;
        for (const ReversalRow &r : m_rows[t])
            rows.append({r.line.data, r.line.hora.toString(QStringLiteral("HH:mm")), r.line.codigo, r.nome,
                         r.line.quantidade, r.line.motivo, r.line.patrimonio, r.line.recibo, r.line.local});
        m_models[t]->setRows(rows);
    }
}

void ReversalWindow::estornaLinha(const ItemKind &kind, int row)
{
    const int t = kindTab(kind);
    if (row < 0 || row >= m_rows[t].size())
        return;
    // A copy, so the record confirmed is the one reversed even if m_rows is refilled while the
    // question is open.
    const ReversalRow r = m_rows[t][row];
    if (!ask(ReturnReversal::pergunta(r.nome)))
        return;
    const ReversalResult res = m_rev.estorna(kind, r.line.contador);
    // A refusal is shown as a warning, another failure as an error. The function is chosen by
    // pointer, where default arguments do not apply, so the second argument is written out.
    if (!res.ok && !res.message.isEmpty())
        (res.refused ? warn : error)(res.message, QString());
    filtrar();
}

void ReversalWindow::estornaTodos()
{
    // One question covers all the checked kinds. Declining it reverses nothing but still closes
    // the panel, and so does confirming with no box checked.
    if (ask(ReturnReversal::perguntaTodos(m_nome)))
        for (int t = 0; t < 3; ++t)
            if (m_boxes[t]->isChecked())
                m_rev.estornaTodos(tabKind(t), m_matricula);
    m_panel->hide();
    filtrar();
}

} // namespace tav::returns
