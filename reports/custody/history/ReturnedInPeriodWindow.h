#pragma once
// TForm135, "Consulta e Relação de Itens Devolvidos no Período": the returns of each
// kind in a period, one tab each, and their print. The tabs refresh at opening, when
// a date is clicked or left and before a print; while a date is blank nothing is
// refreshed and the print shows what the tabs hold. The statements are in
// ReturnedInPeriod.
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/history/ReturnedInPeriod.h"
#include "shell/reporting/ReportWindow.h"

class QTabWidget;
class QTableView;

namespace tav::deliveries {
class PagedQueryModel;
}

namespace tav::custody {

class ReturnedInPeriodWindow : public reporting::ReportWindow, public DatasPeriodo {
    Q_OBJECT
public:
    explicit ReturnedInPeriodWindow(QSqlDatabase db, QWidget *parent = nullptr);

    deliveries::PagedQueryModel *lista(int tipo) const { return m_listas[tipo]; }
    QTabWidget *abas() const { return m_abas; }
    int refreshes() const { return m_refreshes; }

    // The refresh; false when a date is blank or refused (nothing changed).
    bool filtra();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;

private:
    QTabWidget *m_abas = nullptr;
    deliveries::PagedQueryModel *m_listas[ReturnedInPeriod::kTipos] = {};
    QDate m_inicio, m_fim; // the period the tabs show
    bool m_temPeriodo = false;
    int m_refreshes = 0;
};

} // namespace tav::custody
