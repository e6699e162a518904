#pragma once
// TForm140, "Relação de entradas e saídas x contratos": purchases, deliveries and
// returns of a period per item of the ticked kinds, for every contract or one,
// valued by a chosen price rule. The statements and layouts are in ContratosMovimento.
#include "reports/stock/core/ContractMovements.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;

namespace tav::stockreports {

class GrupoOpcoes;

class ContractMovementsWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit ContractMovementsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    QCheckBox *ferramentas, *epis, *diversos, *todos, *somenteMovimento;
    QComboBox *tipoMaterial, *contrato;
    GrupoOpcoes *regra;

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    bool monta(reporting::ReportBuild &build, QVector<LinhaContratos> *rows);

    FiltroContratos m_filtro;
    TextosContratos m_textos;
};

} // namespace tav::stockreports
