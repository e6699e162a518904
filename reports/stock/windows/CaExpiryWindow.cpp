/*
 * Keeps two grids in step with a pair of date fields and prints what they hold as one report.
 * Leaving the second date and reading the filters for a report both go through filtro(), which has
 * periodo() interpret the dates, runs the query and replaces the rows of both models.
 * montaRelatorios() takes its rows from those models, so they must have been filled first.
 */
#include "reports/stock/windows/CaExpiryWindow.h"

#include "data/view/GridLook.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/helpers/FieldExit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>

namespace tav::stockreports {

using namespace reporting;

CaExpiryWindow::CaExpiryWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, quadro(QStringLiteral("TForm110"), QStringLiteral("Relação por data de vencimento de CA")),
                   parent)
{
    QWidget *a = areaFiltros();
    auto *l = new QVBoxLayout(a);
    l->addLayout(linhaDatas(a, &data1, &data2, {.rotulo = QStringLiteral("Período da consulta")}));

    abas = new QTabWidget(a);
    abas->setObjectName(QStringLiteral("PageControl1"));
    modeloEnviados = new LinhasModel({{QStringLiteral("Dataca"), QStringLiteral("Dt Validade"), report::Format::Date},
                                      {QStringLiteral("CA"), QStringLiteral("CA")},
                                      {QStringLiteral("Codigo"), QStringLiteral("Código")},
                                      {QStringLiteral("NomeEPI"), QStringLiteral("Nome")},
                                      {QStringLiteral("Matricula"), QStringLiteral("Matrícula")},
                                      {QStringLiteral("Nome"), QStringLiteral("Nome")},
                                      {QStringLiteral("Data"), QStringLiteral("Dt Envio"), report::Format::Date},
                                      {QStringLiteral("NumeroResp"), QStringLiteral("Nº Termo")},
                                      {QStringLiteral("Fabricante"), QStringLiteral("Fabricante")}},
                                     this);
    modeloEstoque = new LinhasModel({{QStringLiteral("Dataca"), QStringLiteral("Dataca"), report::Format::Date},
                                     {QStringLiteral("CA"), QStringLiteral("CA")},
                                     {QStringLiteral("Codigo"), QStringLiteral("Código")},
                                     {QStringLiteral("Nome"), QStringLiteral("Nome")},
                                     {QStringLiteral("Quantidade"), QStringLiteral("Qtd"), report::Format::Decimal2},
                                     {QStringLiteral("Fabricante"), QStringLiteral("Fabricante")}},
                                    this);
    enviados = new QTableView(abas);
    enviados->setObjectName(QStringLiteral("DBGrid1"));
    enviados->setModel(modeloEnviados);
    estoque = new QTableView(abas);
    estoque->setObjectName(QStringLiteral("DBGrid2"));
    estoque->setModel(modeloEstoque);
    for (QTableView *v : {enviados, estoque}) {
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Column 3, counted from 0, is the item's name in both models, so one index serves both; a
        // column inserted before it in just one of them would break that.
        grid::apply(v, {.stretchColumn = 3});
    }
    abas->addTab(enviados, QStringLiteral("EPI enviados"));
    abas->addTab(estoque, QStringLiteral("EPIs no estoque"));
    l->addWidget(abas, 1);
    resize(980, 560);

    CampoData::copiaAoEntrar(data1, data2);
    helpers::onFieldExit(data2, [this] { filtro(); });
    // The first load comes this late because filtro() reads the date fields and writes to both
    // models, which must exist by then.
    filtro();
    data1->setFocus();
}

// False means a date could not be read. True with *em false means no period: de and ate are left
// untouched, and an end date without a start is ignored. A start of 10 March with an empty end
// gives 10 March for both.
bool CaExpiryWindow::periodo(bool *em, QDate *de, QDate *ate)
{
    // The start date decides; an end never entered is the start, as entering it would make it.
    *em = !data1->vazio();
    if (!*em)
        return true;
    if (!leData(data1, de))
        return false;
    if (data2->vazio()) {
        *ate = *de;
        return true;
    }
    return leData(data2, ate);
}

bool CaExpiryWindow::filtro()
{
    bool em = false;
    QDate de, ate;
    if (!periodo(&em, &de, &ate))
        return false;
    // The rows are read into locals and moved to the models after success, so a failed query
    // leaves both grids as they were instead of one new and one old.
    Linhas c, e;
    if (!executaMontagem([&](ReportBuild &b) { return VencimentoCa::monta(b, em, de, ate, &c, &e); }))
        return false;
    modeloEnviados->setLinhas(std::move(c));
    modeloEstoque->setLinhas(std::move(e));
    return true;
}

// Runs the query again, so a date changed since the last refresh counts in the report too.
bool CaExpiryWindow::leFiltros()
{
    return filtro();
}

// The build goes unused because the rows are already in the models; the period line takes the
// dates as the fields show them.
bool CaExpiryWindow::montaRelatorios(ReportBuild &, std::vector<Relatorio> *out)
{
    out->push_back({VencimentoCa::chave(),
                    VencimentoCa::relatorio(modeloEnviados->linhas(), modeloEstoque->linhas(),
                                            QStringLiteral("Período : ") + data1->texto() + QStringLiteral(" a ")
                                                + data2->texto())});
    return true;
}

} // namespace tav::stockreports
