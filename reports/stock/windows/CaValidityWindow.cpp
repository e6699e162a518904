/*
 * Shows a list of rows narrowed by an item code and a date range, and prints the list as it
 * stands. The code field, the tick box, the date fields, the clear button and the picker lead to
 * filtro(), which reads the current state of the controls, runs the query and replaces the model's
 * rows. montaRelatorios() takes the rows from the model and the period text from the fields.
 */
#include "reports/stock/windows/CaValidityWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/helpers/FieldExit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace tav::stockreports {

using namespace reporting;

CaValidityWindow::CaValidityWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, ReportWindowSpec::padrao(QStringLiteral("TForm88")), parent)
{
    QWidget *a = areaFiltros();
    auto *l = new QVBoxLayout(a);
    auto *g = new QGridLayout;
    codigo = new CampoItem(db, []() -> const ItemKind & { return itemkind::epis(); }, a);
    codigo->edit()->setObjectName(QStringLiteral("Edit1"));
    // An emptied code refreshes too, since filtro() reads the field as it then stands. A result
    // other than the three named here leaves the list alone.
    codigo->setReacao([this](const ItemLookup &r) {
        if (r.result == ItemLookup::NaoCadastrado)
            codigo->edit()->clear(); // refused: the list stays as it is
        else if (r.result == ItemLookup::Encontrado || r.result == ItemLookup::Vazio)
            filtro();
    });
    // The window's own picker: its own message when the chosen code is gone.
    disconnect(codigo->botaoPesquisa(), nullptr, codigo, nullptr);
    // The disconnect above drops the button's connections to codigo, so one click does not run two
    // searches.
    connect(codigo->botaoPesquisa(), &QToolButton::clicked, this, [this] { pesquisa(); });
    // The name belongs to the code entered before, so it goes as soon as that code may change.
    helpers::onFieldEnter(codigo->edit(), [this] { codigo->nome()->clear(); });
    g->addWidget(new QLabel(QStringLiteral("Código do  EPI"), a), 0, 0);
    g->addWidget(codigo->edit(), 0, 1);
    g->addWidget(codigo->botaoPesquisa(), 0, 2);
    g->addWidget(codigo->nome(), 0, 3, 1, 3);

    gradeDatas(
        g, 1, a, &data1, &data2,
        {.rotulo = QStringLiteral("Período validade"), .entre = QStringLiteral("até"), .tipo = CampoData::Zeros});
    limpaDatas = new QPushButton(QStringLiteral("Limpa datas"), a);
    limpaDatas->setObjectName(QStringLiteral("SpeedButton2"));
    // In a dialog, Enter can press an auto-default button; with this off, Enter in a field does
    // not clear the dates that way.
    limpaDatas->setAutoDefault(false);
    g->addWidget(limpaDatas, 1, 4);
    g->setColumnStretch(5, 1);
    l->addLayout(g);

    modelo = new LinhasModel({{QStringLiteral("NotaFiscal"), QStringLiteral("NF nº")},
                              {QStringLiteral("Dataca"), QStringLiteral("Dt Validade"), report::Format::Date},
                              {QStringLiteral("CA"), QStringLiteral("CA")},
                              {QStringLiteral("Item"), QStringLiteral("Código")},
                              {QStringLiteral("EPI"), QStringLiteral("EPI")},
                              {QStringLiteral("Estoque"), QStringLiteral("Estoque"), report::Format::Decimal2},
                              {QStringLiteral("Fornecedor"), QStringLiteral("Cod. Forn.")},
                              {QStringLiteral("NomeFornece"), QStringLiteral("Fornecedor")},
                              {QStringLiteral("Data"), QStringLiteral("Data"), report::Format::Date},
                              {QStringLiteral("ValUnitario"), QStringLiteral("Valor"), report::Format::Money},
                              {QStringLiteral("Qtdade"), QStringLiteral("Qtdade"), report::Format::Decimal2},
                              {QStringLiteral("Fabricante"), QStringLiteral("Fabricante")}},
                             this);
    grade = new QTableView(a);
    grade->setObjectName(QStringLiteral("DBGrid1"));
    grade->setModel(modelo);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Column 4, counted from 0, is the EPI's name.
    grid::apply(grade, {.stretchColumn = 4});
    l->addWidget(grade, 1);
    todos = new QCheckBox(QStringLiteral("Todos os EPI´s"), a);
    todos->setObjectName(QStringLiteral("CheckBox1"));
    todos->setChecked(true);
    l->addWidget(todos);
    resize(980, 560);

    // Unlike toggled, clicked is not emitted by setChecked(), so ticking the box from code runs no
    // query.
    connect(todos, &QCheckBox::clicked, this, [this] { filtro(); });
    // Both fields are emptied before the refresh: with a start still there, filtro() would fill
    // the empty end again.
    connect(limpaDatas, &QPushButton::clicked, this, [this] {
        data1->setTexto(QString());
        data2->setTexto(QString());
        filtro();
    });
    for (CampoData *d : {data1, data2}) {
        helpers::onFieldExit(d, [this] { filtro(); });
        d->installEventFilter(this);
    }
    filtro();
}

// The event is passed on to the base after the refresh, so the field still gets its mouse release.
bool CaValidityWindow::eventFilter(QObject *o, QEvent *e)
{
    if ((o == data1 || o == data2) && e->type() == QEvent::MouseButtonRelease)
        filtro();
    return ReportWindow::eventFilter(o, e);
}

void CaValidityWindow::pesquisa()
{
    if (!pickers::chooseItem(db(), QStringLiteral("E"), codigo->edit()->text(), false, this))
        return;
    // The picker leaves its choice in the session, and the code is looked up again because the
    // item may be gone by now. The lookup comes before the fields are written, so a miss changes
    // neither them nor the list.
    const ItemLookup r = procuraItem(db(), itemkind::epis(), session().CodigoItemAtual);
    if (r.result != ItemLookup::Encontrado) {
        warn(QStringLiteral("EPI não encontrado"));
        return;
    }
    codigo->edit()->setText(r.codigo);
    codigo->nome()->setText(r.nome);
    filtro();
}

// Without a start, both dates stay null and a typed end is ignored. With a start of 10 March and
// no end, 9 April is written into the end field and read back from there; it stays, so a later
// change of start does not move it. A failure on the way leaves the old rows in the grid.
bool CaValidityWindow::filtro()
{
    QDate de, ate;
    if (!data1->vazio()) {
        if (!leData(data1, &de))
            return false;
        // A start without an end covers the 30 days that follow, and says so.
        if (data2->vazio())
            data2->setData(de.addDays(30));
        if (!leData(data2, &ate))
            return false;
    }
    const bool todosEpis = todos->isChecked();
    const QString c = codigo->edit()->text();
    Linhas rows;
    if (!executaMontagem([&](ReportBuild &b) { return ValidadeCa::monta(b, todosEpis, c, de, ate, &rows); }))
        return false;
    modelo->setLinhas(std::move(rows));
    return true;
}

bool CaValidityWindow::montaRelatorios(ReportBuild &, std::vector<Relatorio> *out)
{
    // The rows as the grid holds them: printing does not refresh.
    out->push_back({ValidadeCa::chave(),
                    ValidadeCa::relatorio(modelo->linhas(), QStringLiteral("Período : ") + data1->texto()
                                                                 + QStringLiteral(" a ") + data2->texto())});
    return true;
}

} // namespace tav::stockreports
