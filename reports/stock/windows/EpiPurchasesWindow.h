#pragma once
// TForm138, "Relação de EPIs Adquiridos (CA e validade)": every EPI's purchase lines
// with manufacturer, CA and validity. The statement and layout are in EpisAdquiridos.
#include "reports/stock/core/EpiPurchases.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;

namespace tav::stockreports {

class EpiPurchasesWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit EpiPurchasesWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    QCheckBox *todas, *somenteComCa;
    QComboBox *local;

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    FiltroEpisAdquiridos m_filtro;
};

} // namespace tav::stockreports
