#pragma once
// TForm84, "Ficha de empregados": the filter lists (their "all" entry last, the
// company's first) and the print of one sheet per employee listed.
#include "reports/custody/people/EmployeeSheets.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tav::custody {

class EmployeeSheetsWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit EmployeeSheetsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    enum Lista { Empresa, Gerencia, Supervisor, Setor, Encarregado, Contrato, Turno, Empregado, Listas };
    QComboBox *lista(Lista l) const { return m_listas[l]; }
    QRadioButton *ordemNome() const { return m_nome; }
    QCheckBox *demitidos() const { return m_demitidos; }
    const PessoasFiltro &filtro() const { return m_filtro; }

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;

private:
    PessoasFiltro m_filtro;
    QComboBox *m_listas[Listas] = {};
    QRadioButton *m_nome = nullptr, *m_matricula = nullptr;
    QCheckBox *m_demitidos = nullptr;
};

} // namespace tav::custody
