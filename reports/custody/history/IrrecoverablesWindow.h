#pragma once
// TForm142, "Relação de itens devolvidos e irrecuperáveis no período": the
// irrecoverable items employees returned, as a listing or one of three rankings,
// printed or exported. Read only; the statements are in Irrecoverables.
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/history/Irrecoverables.h"
#include "shell/reporting/ReportWindow.h"

class QPushButton;

namespace tav::custody {

class IrrecoverablesWindow : public reporting::ReportWindow, public FiltroEmpregadoPeriodo<4> {
    Q_OBJECT
public:
    explicit IrrecoverablesWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QRadioButton *relacao(int i) const { return m_relacoes[i]; }
    QRadioButton *ordem(int i) const { return m_ordens[i]; }
    QComboBox *motivo() const { return m_motivo; }
    QPushButton *botaoEmpregado() const { return m_botaoEmpregado; }
    const IrrecoverableFilter &filtro() const { return m_filtro; }

    // The employee button: the registered-employees picker; the chosen employee's
    // entry becomes the list's choice.
    void escolheEmpregado();

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    bool monta(reporting::ReportBuild &build, reporting::Linhas *rows, QVector<RankLine> *rank);
    QStringList linhasCabecalho() const;

    IrrecoverableFilter m_filtro;
    Relacao m_relacao = Relacao::Simples;
    OrdemRank m_ordem = OrdemRank::Matricula;

    QRadioButton *m_relacoes[4] = {};
    QRadioButton *m_ordens[4] = {};
    QComboBox *m_motivo = nullptr;
    QPushButton *m_botaoEmpregado = nullptr;
};

} // namespace tav::custody
