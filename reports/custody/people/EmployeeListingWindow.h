#pragma once
// TForm53, "Relação de empregados": the seven filter lists, the grouped or simple
// listing, the label queue replaced by the employees listed, the five list reports
// and the 26-column workbook. The statements are in EmployeeListing.
#include "reports/custody/people/EmployeeListing.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tav::custody {

class EmployeeListingWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit EmployeeListingWindow(QSqlDatabase db, QWidget *parent = nullptr);

    enum Lista { Empresa, Gerencia, Supervisor, Setor, Encarregado, Contrato, Turno, Listas };
    QComboBox *lista(Lista l) const { return m_listas[l]; }
    QCheckBox *simples() const { return m_simples; }
    QCheckBox *etiquetas() const { return m_etiquetas; }
    QRadioButton *ordemNome() const { return m_nome; }
    QRadioButton *ordemMatricula() const { return m_matricula; }
    QCheckBox *demitidos() const { return m_demitidos; }
    QPushButton *botaoLista(EmployeeListing::Lista l) const { return m_botoesLista[l]; }
    const ListagemFiltro &filtro() const { return m_filtro; }

    // A list report (the buttons beside the lists).
    bool imprimeLista(EmployeeListing::Lista l);

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    ListagemFiltro m_filtro;
    QComboBox *m_listas[Listas] = {};
    QCheckBox *m_simples = nullptr, *m_etiquetas = nullptr, *m_demitidos = nullptr;
    QRadioButton *m_nome = nullptr, *m_matricula = nullptr;
    QPushButton *m_botoesLista[5] = {};
};

} // namespace tav::custody
