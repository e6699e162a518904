#pragma once
// TForm127, "Relação de Itens em Poder": what employees hold, per kind or all kinds
// with their values, grouped by employee and contract, printed or written to a
// sheet. The statements and the report are in ItemsHeld.
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/core/ItemsHeld.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::custody {

class ItemsHeldWindow : public reporting::ReportWindow, public FiltroEmpregadoPeriodo<4> {
    Q_OBJECT
public:
    explicit ItemsHeldWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QRadioButton *situacao(int i) const { return m_situacoes[i]; }
    QComboBox *contrato() const { return m_contrato; }
    const HeldFilter &filtro() const { return m_filtro; }
    const EmployeeChoices &escolhas() const { return m_empregados->escolhas(); }

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    QVector<Contrato> m_contratos;
    HeldFilter m_filtro;
    QRadioButton *m_situacoes[3] = {};
    QComboBox *m_contrato = nullptr;
};

} // namespace tav::custody
