#pragma once
// TForm157, "Estoque total x estoque localizado": the catalogue's stock against the
// sum of the stock per location, per item. The statements are in EstoqueLocal.
#include "reports/stock/core/LocatedStock.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;

namespace tav::stockreports {

class GrupoOpcoes;

class LocatedStockWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit LocatedStockWindow(QSqlDatabase db, QWidget *parent = nullptr);

    GrupoOpcoes *tipo;
    QComboBox *tipoMaterial, *local;
    QCheckBox *inconsistentes, *sintese;

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    FiltroEstoqueLocal m_filtro;
};

} // namespace tav::stockreports
