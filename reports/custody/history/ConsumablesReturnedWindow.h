#pragma once
// TForm2, "Relação de devolução de itens consumíveis": the consumed write-offs of one
// kind, per employee, printed grouped by employee or exported. Read only; the
// statement is in ConsumablesReturned.
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/history/ConsumablesReturned.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::custody {

class ConsumablesReturnedWindow : public reporting::ReportWindow, public FiltroEmpregadoPeriodo<3> {
    Q_OBJECT
public:
    explicit ConsumablesReturnedWindow(QSqlDatabase db, QWidget *parent = nullptr);

    const ConsumedFilter &filtro() const { return m_filtro; }

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    ConsumedFilter m_filtro;
};

} // namespace tav::custody
