#pragma once
// TForm127, "Relação de Itens em Poder": what employees hold, per kind or all kinds
// with their values, grouped by employee and contract, printed or written to a
// sheet. The statements and the report are in ItemsHeld.
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/core/ItemsHeld.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tav::custody {

class ItemsHeldWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit ItemsHeldWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QRadioButton *tipo(int i) const { return m_tipos[i]; }
    QRadioButton *situacao(int i) const { return m_situacoes[i]; }
    QComboBox *contrato() const { return m_contrato; }
    QComboBox *empregado() const { return m_empregados->combo(); }
    QCheckBox *periodo() const { return m_periodo; }
    reporting::CampoData *de() const { return m_de; }
    reporting::CampoData *ate() const { return m_ate; }
    const HeldFilter &filtro() const { return m_filtro; }
    const EmployeeChoices &escolhas() const { return m_empregados->escolhas(); }

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    QVector<Contrato> m_contratos;
    HeldFilter m_filtro;
    QRadioButton *m_tipos[4] = {};
    QRadioButton *m_situacoes[3] = {};
    QComboBox *m_contrato = nullptr;
    ListaEmpregados *m_empregados = nullptr;
    QCheckBox *m_periodo = nullptr;
    reporting::CampoData *m_de = nullptr, *m_ate = nullptr;
};

} // namespace tav::custody
