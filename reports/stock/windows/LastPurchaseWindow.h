#pragma once
// TForm164, "Relação de itens c/ última compra, fornecedor e valor": every item of a
// kind with its last purchase. The statements and layout are in UltimaCompra.
#include "reports/stock/core/LastPurchases.h"
#include "shell/reporting/ReportWindow.h"

class QComboBox;

namespace tav::stockreports {

class GrupoOpcoes;

class LastPurchaseWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit LastPurchaseWindow(QSqlDatabase db, QWidget *parent = nullptr);

    GrupoOpcoes *tipo;
    QComboBox *tipoMaterial, *local;

protected:
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    bool monta(reporting::ReportBuild &build, reporting::Linhas *out);
};

} // namespace tav::stockreports
