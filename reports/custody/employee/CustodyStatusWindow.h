#pragma once
// TForm19 (tools) and TForm23 (EPIs): what one employee holds, owes and returned, in
// seven tabs with the summary panel, and the history print and sheet of the ticked
// situations. One class over the two StatusKind descriptions; the statements are in
// CustodyStatus and CustodyHistory.
#include "reports/custody/core/CustodyHistory.h"
#include "shell/helpers/FirstShow.h"
#include "shell/reporting/ReportWindow.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class QToolButton;
class QPushButton;

namespace tav::custody {

class RowsModel;

class CustodyStatusWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    CustodyStatusWindow(QSqlDatabase db, const StatusKind &kind, QWidget *parent = nullptr);
    ~CustodyStatusWindow() override;

    // Handlers, callable as the clerk's actions.
    void abre();          // opening and "Outro": the lowest number
    void entraMatricula(); // entering the number field empties the lists
    void saiMatricula();  // leaving it: padded, looked up, refreshed
    void pesquisa();      // the picker button
    void mostraListas(const StatusLists &s);
    bool filtra();        // the refresh; false when a list could not be read

    QLineEdit *matricula() const { return m_matricula; }
    QLabel *nome() const { return m_nome; }
    QTabWidget *abas() const { return m_tabs; }
    QTableView *grade(Lista l) const { return m_grids[int(l)]; }
    RowsModel *modelo(Lista l) const { return m_models[int(l)]; }
    QCheckBox *marca(int linha) const { return m_checks[linha]; }
    QLabel *somaQuantidade(int linha) const { return m_qty[linha]; }
    QLabel *somaValor(int linha) const { return m_val[linha]; }
    QPushButton *botaoOutro() const { return m_outro; }
    const QString &setor() const { return m_setor; }
    CustodyHistory &historico() { return m_history; }

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void fechaListas();
    void mostraSomas(const StatusLists &s);
    QWidget *montaAba(Lista l);

    const StatusKind &m_k;
    CustodyStatus m_status;
    CustodyHistory m_history;
    QString m_setor;
    helpers::FirstShow m_firstShow;
    bool m_focando = false;

    QLineEdit *m_matricula = nullptr;
    QToolButton *m_pick = nullptr;
    QLabel *m_nome = nullptr;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_outro = nullptr;
    std::array<QTableView *, kListas> m_grids{};
    std::array<RowsModel *, kListas> m_models{};
    std::array<QCheckBox *, 6> m_checks{};
    std::array<QLabel *, 6> m_qty{}, m_val{};
};

} // namespace tav::custody
