#pragma once
// TForm26, "Resumo financeiro": what was handed out of one kind per employee and
// item, waiting for its term and held, valued; printed grouped by employee or
// exported. The statements are in ResumoFinanceiro.
#include "reports/stock/core/FinancialSummary.h"
#include "shell/helpers/FirstShow.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace tav::stockreports {

class GrupoOpcoes;

class FinancialSummaryWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit FinancialSummaryWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    GrupoOpcoes *tipo;
    QComboBox *contrato;
    QCheckBox *todos;
    QPlainTextEdit *nota;

    const ResumoFinanceiro::Itens &itens() const { return m_itens; }
    const reporting::Linhas &resultado() const { return m_resultado; }

protected:
    void showEvent(QShowEvent *e) override;
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    const ItemKind &kind() const;
    QString textoContrato() const;

    ResumoFinanceiro::Filtro m_filtro;
    ResumoFinanceiro::Itens m_itens;
    reporting::Linhas m_resultado;
    helpers::FirstShow m_firstShow;
};

} // namespace tav::stockreports
