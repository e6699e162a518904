#pragma once
// TForm118, "Histórico de compras de itens diversos": the misc purchase lines of a
// period in a paged grid that follows every keystroke of its three text filters,
// printed grouped by supplier or as a plain list, or exported. The statements and
// layouts are in ComprasDiversos.
#include "reports/stock/core/MiscPurchaseHistory.h"
#include "shell/reporting/ReportWindow.h"

class QLineEdit;
class QTableView;
class QToolButton;

namespace tav {
class PurchaseListModel;
}

namespace tav::stockreports {

class GrupoOpcoes;

class MiscPurchaseHistoryWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit MiscPurchaseHistoryWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *fornecedor, *codigo, *contrato;
    QToolButton *pesquisaItem;
    reporting::CampoData *data1, *data2;
    GrupoOpcoes *relacao;
    QTableView *grade;
    PurchaseListModel *modelo;

    // Gerar: the grid shows the first page of the filters' lines.
    bool gerar();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    bool filtro(FiltroComprasDiversos *f);
    void escolheItem();
    FiltroComprasDiversos m_filtro;
};

} // namespace tav::stockreports
