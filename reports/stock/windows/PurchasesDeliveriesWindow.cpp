/*
 * Reports purchases in a period against deliveries, item by item, as a printed list or an exported
 * dataset. leFiltros stores just the dates; the kind, the tick and the order are read from the
 * widgets when monta runs. Both outputs go through monta, so they apply the same filters to the
 * same statement.
 */
#include "reports/stock/windows/PurchasesDeliveriesWindow.h"

#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

PurchasesDeliveriesWindow::PurchasesDeliveriesWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db,
                   quadro(QStringLiteral("TForm168"), QStringLiteral("Relação de Itens de Compras x Entregas"),
                          QStringLiteral("Exporta Excel")),
                   parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    // diaZero makes a blank date read as day zero, which is why leFiltros has no message for a
    // missing period.
    g->addLayout(linhaDatas(a, &data1, &data2, {.diaZero = true}), 0, 0);
    tipo = new GrupoOpcoes(QStringLiteral("Tipo de item"),
                           {QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 1, 0);
    somenteCompras = new QCheckBox(QStringLiteral("Somente com compras"), a);
    somenteCompras->setObjectName(QStringLiteral("CheckBox1"));
    somenteCompras->setChecked(true);
    g->addWidget(somenteCompras, 2, 0);
    ordem = new GrupoOpcoes(QStringLiteral("Ordem"), {QStringLiteral("Código"), QStringLiteral("Nome")},
                            QStringLiteral("RadioGroup2"), a, true);
    g->addWidget(ordem, 3, 0);
}

bool PurchasesDeliveriesWindow::leFiltros()
{
    return leData(data1, &m_de) && leData(data2, &m_ate);
}

bool PurchasesDeliveriesWindow::monta(ReportBuild &build, Linhas *out)
{
    // Order option 1 sorts by name; any other value means by code.
    return ComprasEntregas::monta(build, tipoEpiPrimeiro(tipo->escolhido()), m_de, m_ate, somenteCompras->isChecked(),
                                  ordem->escolhido() == 1, out);
}

bool PurchasesDeliveriesWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!monta(build, &rows))
        return false;
    // The last argument is the tick inverted: with the box on, as at first, the layout gets false,
    // and with it off, true.
    out->push_back({ComprasEntregas::chave(),
                    ComprasEntregas::relatorio(rows,
                                               QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ")
                                                   + data2->texto(),
                                               !somenteCompras->isChecked())});
    return true;
}

bool PurchasesDeliveriesWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    // The export's rows are filled in place; its name and columns follow only after a successful
    // build.
    if (!monta(build, &out->linhas))
        return false;
    out->nome = QStringLiteral("TblResulta");
    out->campos = ComprasEntregas::camposExportacao();
    return true;
}

} // namespace tav::stockreports
