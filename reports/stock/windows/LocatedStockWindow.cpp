/*
 * Compares an item's total stock with the stock recorded per location, and offers the result as a
 * report or an exported item list. leFiltros copies the widgets into m_filtro, and both outputs
 * start from that copy, so it has to run first. The report follows the "Síntese" box, while the
 * export sets that option itself.
 */
#include "reports/stock/windows/LocatedStockWindow.h"

#include "reports/stock/core/Lists.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

LocatedStockWindow::LocatedStockWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, quadro(QStringLiteral("TForm157"), {}, QStringLiteral("Exporta p/ Excel")), parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    tipo = new GrupoOpcoes(QStringLiteral("Tipo de item pra relação ..."),
                           {QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 0, 0, 1, 2);
    tipoMaterial = listaTiposMaterial(db, g, a, 1,
                                      {QStringLiteral("Tipo de material"), QStringLiteral("ComboBox1"),
                                       QStringLiteral("Todos os tipos de material"), true});
    local = listaLocais(db, g, a, 2,
                        {QStringLiteral("Local da armazenagem"), QStringLiteral("ComboBox2"),
                         QStringLiteral("Todos os locais de armazenagem"), true});
    inconsistentes = new QCheckBox(QStringLiteral("Somente quantidades inconsistentes"), a);
    inconsistentes->setObjectName(QStringLiteral("CheckBox1"));
    sintese = new QCheckBox(QStringLiteral("Síntese"), a);
    sintese->setObjectName(QStringLiteral("CheckBox2"));
    g->addWidget(inconsistentes, 3, 0, 1, 2);
    g->addWidget(sintese, 4, 0, 1, 2);
    g->setColumnStretch(1, 1);
}

bool LocatedStockWindow::leFiltros()
{
    FiltroEstoqueLocal f;
    const int i = tipo->escolhido();
    // The order matches the radio group: 1 is tools, 2 is miscellaneous, and anything else, 0
    // included, is EPI. The pointer is therefore never null after this method.
    f.kind = i == 1 ? &itemkind::tools() : i == 2 ? &itemkind::miscellaneous() : &itemkind::epis();
    f.tipoMaterial = valorFiltro(tipoMaterial->currentText());
    f.local = valorFiltro(local->currentText());
    f.somenteInconsistentes = inconsistentes->isChecked();
    f.sintese = sintese->isChecked();
    m_filtro = f;
    return true;
}

bool LocatedStockWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    EstoqueLocalizado e;
    if (!EstoqueLocal::monta(build, m_filtro, &e))
        return false;
    // The filter goes along with the rows, and the material type is passed as the text on screen,
    // since m_filtro holds what valorFiltro made of it.
    out->push_back({EstoqueLocal::chave(), EstoqueLocal::relatorio(e, m_filtro, tipoMaterial->currentText())});
    return true;
}

bool LocatedStockWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    // Works on a copy, so forcing the synthesis does not leak into m_filtro and change a later
    // print.
    FiltroEstoqueLocal f = m_filtro;
    f.sintese = true; // the list only
    EstoqueLocalizado e;
    if (!EstoqueLocal::monta(build, f, &e))
        return false;
    out->nome = QStringLiteral("TblItem");
    // Pairs of field name and caption; just the first has a caption of its own, for the accent in
    // "Código". The names have to match the fields in e.itens, the one part of the result that is
    // exported.
    out->campos = {{QStringLiteral("Codigo"), QStringLiteral("Código")}, {QStringLiteral("Nome"), QString()},
                   {QStringLiteral("Quantidade"), QString()}, {QStringLiteral("localizacao"), QString()},
                   {QStringLiteral("QtLocal"), QString()}, {QStringLiteral("QtDifere"), QString()},
                   {QStringLiteral("unidade"), QString()}};
    out->linhas = e.itens;
    return true;
}

} // namespace tav::stockreports
