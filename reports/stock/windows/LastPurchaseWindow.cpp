#include "reports/stock/windows/LastPurchaseWindow.h"

#include "reports/stock/core/Lists.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

namespace {
const ItemKind &kindOf(int i)
{
    return i == 1 ? itemkind::tools() : i == 2 ? itemkind::miscellaneous() : itemkind::epis();
}
} // namespace

LastPurchaseWindow::LastPurchaseWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, [] {
          ReportWindowSpec s = ReportWindowSpec::padrao(QStringLiteral("TForm164"));
          s.faixa = QStringLiteral("ITENS COM ÚLTIMA COMPRA");
          s.rotuloExporta = QStringLiteral("Exporta p/ Excel");
          return s;
      }(), parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    tipo = new GrupoOpcoes(QStringLiteral("Tipo de item pra relação ..."),
                           {QStringLiteral("EPI"), rotuloFerramentas(), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 0, 0, 1, 2);
    // A list whose statement fails keeps what it read.
    QStringList valores;
    tiposMaterial(db, &valores);
    tipoMaterial = new QComboBox(a);
    tipoMaterial->setObjectName(QStringLiteral("ComboBox1"));
    preencheLista(tipoMaterial, QStringLiteral("Todos os tipos de material"), valores);
    g->addWidget(new QLabel(QStringLiteral("Tipo de material"), a), 1, 0);
    g->addWidget(tipoMaterial, 1, 1);
    locais(db, &valores);
    local = new QComboBox(a);
    local->setObjectName(QStringLiteral("ComboBox2"));
    preencheLista(local, QStringLiteral("Todos os locais de armazenagem"), valores);
    g->addWidget(new QLabel(QStringLiteral("Local da armazenagem"), a), 2, 0);
    g->addWidget(local, 2, 1);
    g->setColumnStretch(1, 1);
}

bool LastPurchaseWindow::monta(ReportBuild &build, Linhas *out)
{
    return UltimaCompra::monta(build, kindOf(tipo->escolhido()), valorFiltro(tipoMaterial->currentText()),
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
    out->campos = UltimaCompra::camposExportacao();
    return true;
}

} // namespace tav::stockreports
