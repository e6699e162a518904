#pragma once
// TForm132, "Comparativo mensal de entregas realizadas": per item of one kind, the
// deliveries of this month and the six before it (or of a period), printed with the
// requisitions under each item when asked, or exported. The statements are in
// ComparativoMensal.
#include "reports/stock/core/MonthlyComparison.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QProgressBar;

namespace tav::stockreports {

class GrupoOpcoes;

class MonthlyComparisonWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit MonthlyComparisonWindow(QSqlDatabase db, QWidget *parent = nullptr);

    GrupoOpcoes *tipo, *modo, *ordem;
    QComboBox *tipoMaterial;
    reporting::CampoData *data1, *data2;
    QCheckBox *requisicoes;
    QProgressBar *progresso;

    const QVector<ComparativoMensal::Linha> &resultado() const { return m_linhas; }

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    bool monta(reporting::ReportBuild &build);

    ComparativoMensal::Filtro m_filtro;
    QVector<ComparativoMensal::Linha> m_linhas;
};

} // namespace tav::stockreports
