#pragma once
// TForm30, "Consulta por vida útil": the items current employees hold whose life
// ends by a limit date, per kind and sector; at opening it completes the rows
// without a life from the registries. The statements are in UsefulLife.
#include "reports/custody/people/PeopleWindowParts.h"
#include "reports/custody/people/UsefulLife.h"
#include "shell/reporting/ReportWindow.h"

class QComboBox;
class QRadioButton;

namespace tav::custody {

class UsefulLifeWindow : public reporting::ReportWindow, public ResultadoEmGrade {
    Q_OBJECT
public:
    explicit UsefulLifeWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QComboBox *setor() const { return m_setor; }
    reporting::CampoData *limite() const { return m_limite; }
    QRadioButton *tipo(int i) const { return m_tipos[i]; }
    int completados() const { return m_completados; }

    // Rebuilds the list from the current choices (an empty limit becomes today).
    void gera();

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    VidaFiltro filtroAtual();
    void mostra(const reporting::Linhas &rows);

    VidaFiltro m_filtro;
    QComboBox *m_setor = nullptr;
    reporting::CampoData *m_limite = nullptr;
    QRadioButton *m_tipos[3] = {};
    int m_completados = 0;
};

} // namespace tav::custody
