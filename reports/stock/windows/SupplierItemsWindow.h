#pragma once
// TFrmItensfor, "Itens do fornecedores": the purchase lines bought from one supplier
// or from all, of one kind or of all, grouped by supplier with its total. The
// statement and layout are in ItensFornecedor.
#include "reports/stock/core/SupplierPurchases.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;

namespace tav::stockreports {

class GrupoOpcoes;

class SupplierItemsWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit SupplierItemsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    QCheckBox *todos;
    QComboBox *fornecedor;
    GrupoOpcoes *tipo, *ordem;

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    FiltroItensFornecedor m_filtro;
    QString m_periodo;
};

} // namespace tav::stockreports
