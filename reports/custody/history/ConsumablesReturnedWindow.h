#pragma once
// TForm2, "Relação de devolução de itens consumíveis": the consumed write-offs of one
// kind, per employee, printed grouped by employee or exported. Read only; the
// statement is in ConsumablesReturned.
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/history/ConsumablesReturned.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tav::custody {

class ConsumablesReturnedWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit ConsumablesReturnedWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QRadioButton *tipo(int i) const { return m_tipos[i]; }
    QComboBox *empregado() const { return m_empregados->combo(); }
    QCheckBox *periodo() const { return m_periodo; }
    reporting::CampoData *de() const { return m_de; }
    reporting::CampoData *ate() const { return m_ate; }
    const ConsumedFilter &filtro() const { return m_filtro; }

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    ConsumedFilter m_filtro;
    QRadioButton *m_tipos[3] = {};
    ListaEmpregados *m_empregados = nullptr;
    QCheckBox *m_periodo = nullptr;
    reporting::CampoData *m_de = nullptr, *m_ate = nullptr;
};

} // namespace tav::custody
