#pragma once
// TForm168, "Relação de compras x entregas": per item of a kind, what was bought in a
// period and, on request, what was delivered. The statements and layout are in
// ComprasEntregas.
#include "reports/stock/core/PurchasesDeliveries.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;

namespace tav::stockreports {

class GrupoOpcoes;

class PurchasesDeliveriesWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit PurchasesDeliveriesWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    GrupoOpcoes *tipo, *ordem;
    QCheckBox *somenteCompras;

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    bool monta(reporting::ReportBuild &build, reporting::Linhas *out);
    QDate m_de, m_ate;
};

} // namespace tav::stockreports
