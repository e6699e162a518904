#pragma once
// TForm101, "Impressão de termos impressos no período": the EPI and tool term
// registers in two lists, optionally of one type and within a period, and one
// report with a section per register. The statements are in TermosImpressos.
#include "reports/stock/core/PrintedTerms.h"
#include "shell/reporting/ReportWindow.h"

class QTabWidget;
class QTableView;

namespace tav::stockreports {

class GrupoOpcoes;
class LinhasModel;

class PrintedTermsWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit PrintedTermsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    GrupoOpcoes *tipo;      // "Entrega e devolução", "Entrega somente", "Devolução somente"
    GrupoOpcoes *impressao; // "Termos EPIs e ferramentas", "... somente de EPIs", "... somente de ferramentas"
    QTabWidget *abas;
    QTableView *grades[2]; // EPIs, tools
    LinhasModel *modelos[2];

    bool filtro();

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;

private:
    bool leListas(reporting::ReportBuild &build);
    TermosImpressos::Filtro m_filtro;
};

} // namespace tav::stockreports
