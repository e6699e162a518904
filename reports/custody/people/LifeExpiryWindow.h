#pragma once
// TForm50, "Vencimento de vida útil": the kind, analytic or synthetic, the period,
// the sector and the item; six reports and two sheet layouts over LifeExpiry.
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/people/LifeExpiry.h"
#include "shell/reporting/ReportWindow.h"

class QComboBox;
class QRadioButton;

namespace tav::custody {

class LifeExpiryWindow : public reporting::ReportWindow, public DatasPeriodo {
    Q_OBJECT
public:
    explicit LifeExpiryWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QRadioButton *tipo(int i) const { return m_tipos[i]; }
    QRadioButton *analitico() const { return m_analitico; }
    QRadioButton *sintetico() const { return m_sintetico; }
    QComboBox *setor() const { return m_setor; }
    QComboBox *item() const { return m_item; }
    const ExpiryFilter &filtro() const { return m_filtro; }

    // The item list of the chosen kind, its "all" entry chosen.
    void verifica();

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    ExpiryFilter m_filtro;
    QRadioButton *m_tipos[3] = {};
    QRadioButton *m_analitico = nullptr, *m_sintetico = nullptr;
    QComboBox *m_setor = nullptr, *m_item = nullptr;
};

} // namespace tav::custody
