#pragma once
// TForm167, "Relatório com valores diários de itens": the custody spans of items with
// a daily value within a period, printed as "RELAÇÃO DE SESSÕES DE USO DE ITENS". The
// dates are checked before anything is built. Read only; the statements are in
// DailyValues.
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/history/DailyValues.h"
#include "shell/reporting/ReportWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tav::custody {

class DailyValuesWindow : public reporting::ReportWindow, public DatasPeriodo {
    Q_OBJECT
public:
    explicit DailyValuesWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *matricula() const { return m_matricula; }
    QLabel *nome() const { return m_nome; }
    QRadioButton *tipo(int i) const { return m_tipos[i]; }
    QRadioButton *ordem(int i) const { return m_ordens[i]; }
    QRadioButton *situacao(int i) const { return m_situacoes[i]; }
    QPushButton *botaoTodosPeriodo() const { return m_tPeriodo; }
    QPushButton *botaoTodosEmpregados() const { return m_tEmpregado; }
    const DailyFilter &filtro() const { return m_filtro; }

    // Leaving the number: padded, looked up, the name shown (or the messages).
    void saiMatricula();
    // The picker button.
    void pesquisa();

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;

private:
    DailyFilter m_filtro;
    bool m_todoPeriodo = false; // the period "T" flag: recorded, read by nothing
    QPushButton *m_tPeriodo = nullptr, *m_tEmpregado = nullptr;
    QLineEdit *m_matricula = nullptr;
    QToolButton *m_pick = nullptr;
    QLabel *m_nome = nullptr;
    QRadioButton *m_tipos[4] = {};
    QRadioButton *m_ordens[4] = {};
    QRadioButton *m_situacoes[3] = {};
};

} // namespace tav::custody
