#pragma once
// TFrmFornItem, "Fornecedores do item": the purchase lines of one item (matched by
// its name) or of every item of a kind, with their suppliers. One item gives two
// previews in turn, the item's list and then the general one; its export shows the
// first before it writes. The statement and layouts are in FornecedoresItem.
#include "reports/stock/core/SupplierPurchases.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tav::stockreports {

class GrupoOpcoes;

class SuppliersOfItemWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit SuppliersOfItemWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    QCheckBox *todos;
    GrupoOpcoes *tipo;
    QComboBox *fornecedor, *item;
    QLineEdit *filtroNome;

    // "Exporta para Excel": with one item its preview first, then the workbook.
    bool exportaComPrevia();

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    void refazItens();
    QString periodo() const;

    FiltroFornecedoresItem m_filtro;
    bool m_soItem = false; // the export's preview: the item's report only
};

} // namespace tav::stockreports
