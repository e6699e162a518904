/*
 * Offers a period, a supplier, a kind of item and an order, and turns the matching purchase lines
 * into one report or an exported dataset. leFiltros() copies the controls into m_filtro and
 * m_periodo, and montaRelatorios() and montaDataset() both work from those copies, so it has to
 * succeed before either runs.
 */
#include "reports/stock/windows/SupplierItemsWindow.h"

#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

SupplierItemsWindow::SupplierItemsWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, quadro(QStringLiteral("TFrmItensfor"), {}, QStringLiteral("Exporta p/ excel")), parent)
{
    QWidget *a = areaFiltros();
    QGridLayout *g = linhaPeriodo(a, QStringLiteral("Período"), QStringLiteral("Todos"), &data1, &data2, &todos);

    fornecedor = listaFornecedores(db, g, a, 1, QStringLiteral("Selecione o Fornecedor"));

    tipo = new GrupoOpcoes(QStringLiteral("Tipo de item"),
                           {rotuloFerramentas(), QStringLiteral("EPI´s"), QStringLiteral("Itens diversos"),
                            QStringLiteral("Tudo")},
                           QStringLiteral("RadioGroup1"), a, true);
    // The group starts on its first option; index 3 moves the choice to "Tudo".
    tipo->escolhe(3);
    g->addWidget(tipo, 2, 0, 1, 2);
    ordem = new GrupoOpcoes(QStringLiteral("Ordenar itens  por..."),
                            {QStringLiteral("Código item"), QStringLiteral("Nome do item")},
                            QStringLiteral("RadioGroup2"), a, true);
    g->addWidget(ordem, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
}

bool SupplierItemsWindow::leFiltros()
{
    FiltroItensFornecedor f;
    // The cast ties the order of the radio options to the values of Tipo, so neither can be
    // reordered alone.
    f.tipo = FiltroItensFornecedor::Tipo(tipo->escolhido());
    // The supplier is set in the filter only when one is chosen, and its name is first turned into
    // a code through the database.
    if (!ehTodos(fornecedor->currentText()))
        f.fornecedor = ItensFornecedor::codigoFornecedor(db(), fornecedor->currentText());
    f.todoPeriodo = todos->isChecked();
    // The dates are read only when the period counts. One that cannot be read returns before
    // m_filtro is assigned, so the previous filter stays whole.
    if (!f.todoPeriodo && (!leData(data1, &f.de) || !leData(data2, &f.ate)))
        return false;
    f.porNome = ordem->escolhido() == 1;
    m_filtro = f;
    // The caption is taken together with the filter, so the report names the period its rows were
    // read for even if the fields change later.
    m_periodo = f.todoPeriodo ? QStringLiteral("Período: Todos")
                              : QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ") + data2->texto();
    return true;
}

bool SupplierItemsWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!ItensFornecedor::monta(build, m_filtro, &rows))
        return false;
    out->push_back({ItensFornecedor::chave(), ItensFornecedor::relatorio(rows, m_periodo)});
    return true;
}

bool SupplierItemsWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    if (!ItensFornecedor::monta(build, m_filtro, &out->linhas))
        return false;
    out->nome = QStringLiteral("TblFornecidos");
    out->campos = ItensFornecedor::camposExportacao();
    return true;
}

} // namespace tav::stockreports
