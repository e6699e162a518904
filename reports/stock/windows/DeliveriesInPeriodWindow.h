#pragma once
// TForm25, "Relação de entregas no período": what was handed out, of one kind, to
// the employees the organisation filters keep; totalled per item (code order or
// ranked by quantity) or listed per employee; printed or exported. The statements
// are in EntregasPeriodo.
#include "reports/stock/core/DeliveriesInPeriod.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;

namespace tav::stockreports {

class GrupoOpcoes;

class DeliveriesInPeriodWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit DeliveriesInPeriodWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QComboBox *gerencia, *supervisor, *encarregado, *empregado, *setor, *motivo;
    QCheckBox *contratoSel;
    QComboBox *contrato;
    QCheckBox *periodo;
    reporting::CampoData *data1, *data2;
    GrupoOpcoes *tipo;
    reporting::CampoItem *item;
    QToolButton *todosItens; // "T"
    QToolButton *botaoEmpregado;
    QCheckBox *destacar;     // CheckBox1
    GrupoOpcoes *ordem;      // RadioGroup2
    QCheckBox *emPoder;      // CheckBox6
    QCheckBox *porQuantidade; // CheckBox2
    QCheckBox *pendentes;    // CheckBox5
    QPushButton *outro;

    const reporting::Linhas &resultado() const { return m_resultado; }
    // The filters as they are now, as a print would take them.
    EntregasPeriodo::Filtro filtro() const;

    // "Outro" and showing the window: the lists filled again, the filters reset.
    void reinicia();
    void escolheEmpregado();

protected:
    void showEvent(QShowEvent *e) override;
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    const ItemKind &kind() const;
    EntregasPeriodo::Textos textos() const;
    bool vazio();

    EntregasPeriodo::Filtro m_filtro;
    reporting::Linhas m_resultado;
    // The per-line order a print chose last; the export keeps it.
    EntregasPeriodo::OrdemEnvio m_ordemEnvio = EntregasPeriodo::MatriculaCodigoMotivo;
};

} // namespace tav::stockreports
