/*
 * Lists the items of one kind with their last purchase, narrowed by material type and storage
 * place, as a report or an exported dataset. The constructor fills the two combos from the
 * database; monta turns the current choices into the query, and both output methods call it, so
 * they select alike. The filters are read while building and are not kept in members.
 */
#include "reports/stock/windows/LastPurchaseWindow.h"

#include "reports/stock/core/Lists.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

LastPurchaseWindow::LastPurchaseWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db,
                   quadro(QStringLiteral("TForm164"), QStringLiteral("ITENS COM ÚLTIMA COMPRA"),
                          QStringLiteral("Exporta p/ Excel")),
                   parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    tipo = new GrupoOpcoes(QStringLiteral("Tipo de item pra relação ..."),
                           {QStringLiteral("EPI"), rotuloFerramentas(), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 0, 0, 1, 2);
    // A list whose statement fails keeps what it read.
    QStringList valores;
    // One list variable serves both combos, so the material type combo has to be built before
    // locais puts the storage places into it.
    tiposMaterial(db, &valores);
    tipoMaterial = lista(
        g, a, 1,
        {QStringLiteral("Tipo de material"), QStringLiteral("ComboBox1"), QStringLiteral("Todos os tipos de material")},
        valores);
    locais(db, &valores);
    local = lista(g, a, 2,
                  {QStringLiteral("Local da armazenagem"), QStringLiteral("ComboBox2"),
                   QStringLiteral("Todos os locais de armazenagem")},
                  valores);
    g->setColumnStretch(1, 1);
}

bool LastPurchaseWindow::monta(ReportBuild &build, Linhas *out)
{
    return UltimaCompra::monta(build, tipoEpiPrimeiro(tipo->escolhido()), valorFiltro(tipoMaterial->currentText()),
                               valorFiltro(local->currentText()), out);
}

bool LastPurchaseWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!monta(build, &rows))
        return false;
    const int i = tipo->escolhido();
    const QString kind = i == 1 ? QStringLiteral("Ferramentas") : i == 2 ? QStringLiteral("Itens Diversos")
                                                                         : QStringLiteral("EPI");
    out->push_back({UltimaCompra::chave(),
                    UltimaCompra::relatorio(rows, kind, QStringLiteral("Localização: ") + local->currentText(),
                                            QStringLiteral("Tipo de material: ") + tipoMaterial->currentText())});
    return true;
}

bool LastPurchaseWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    if (!monta(build, &out->linhas))
        return false;
    out->nome = QStringLiteral("TblItem");
    // The columns come from UltimaCompra, which also builds the rows, so field names are kept in
    // one place.
    out->campos = UltimaCompra::camposExportacao();
    return true;
}

} // namespace tav::stockreports
