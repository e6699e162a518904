#pragma once
// TForm166, "Consulta e relação empregados c/ falta de item do kit": the filters,
// "Consultar" filling the grid, the print of the rows shown and their export as a
// dataset. The statements are in KitShortfall.
#include "reports/custody/people/KitShortfall.h"
#include "reports/custody/people/PeopleWindowParts.h"
#include "shell/reporting/ReportWindow.h"

class QComboBox;
class QRadioButton;

namespace tav::custody {

class KitShortfallWindow : public reporting::ReportWindow, public ResultadoEmGrade {
    Q_OBJECT
public:
    explicit KitShortfallWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *matricula() const { return m_matricula; }
    QLabel *nomeEmpregado() const { return m_nomeEmp; }
    QComboBox *kit() const { return m_kit; }
    QComboBox *setor() const { return m_setor; }
    QComboBox *cargo() const { return m_cargo; }
    QRadioButton *tipo(int i) const { return m_tipos[i]; }
    QRadioButton *ordem(int i) const { return m_ordens[i]; }
    reporting::CampoItem *item() const { return m_item; }
    QPushButton *botaoConsulta() const { return m_consulta; }
    const reporting::Linhas &resultado() const { return m_rows; }

    void saiMatricula();
    // "Consultar": the search, the grid; false when a statement failed (the rows so
    // far are dropped: a list missing a kind is not shown as whole).
    bool consulta();

protected:
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    KitFilter filtro() const;
    void mostra();
    void tipoMudou();

    reporting::Linhas m_rows;
    QLineEdit *m_matricula = nullptr;
    QLabel *m_nomeEmp = nullptr;
    QComboBox *m_kit = nullptr, *m_setor = nullptr, *m_cargo = nullptr;
    QRadioButton *m_tipos[4] = {};
    QRadioButton *m_ordens[4] = {};
    reporting::CampoItem *m_item = nullptr;
    QPushButton *m_consulta = nullptr;
};

} // namespace tav::custody
