#pragma once
// TForm147, "Relação de itens diversos vendidos no período": the sales of a period,
// for one item or all ("00000000"), grouped by supplier. The statement and layout
// are in VendasDiversos.
#include "reports/stock/core/MiscSales.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class MiscSalesWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit MiscSalesWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    reporting::CampoItem *codigo;

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    QDate m_de, m_ate;
    QString m_codigo;
};

} // namespace tav::stockreports
