#pragma once
// TForm108, "Empréstimo - Emissão de relatórios e consultas": the loans listed by
// period, kind, item, entity and holder; `Relato` printed from the list's filters and
// the same rows exported; and the browsing of entities, their holders and each
// holder's loans. Reads only. Thin: the statements are LoanQueries' and LoanReport's.
#include "loans/core/LoanQueries.h"
#include "loans/reports/core/LoanReport.h"
#include "loans/terms/core/LendingCompany.h"
#include "shell/helpers/FirstShow.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QPushButton;

namespace tav::reporting {
class CampoData;
}

namespace tav::loans {

class LoanReportWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoanReportWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    reporting::CampoData *startDate() const { return m_de; }
    reporting::CampoData *endDate() const { return m_ate; }
    QRadioButton *returnDateChoice() const { return m_porDevolucao; }
    QRadioButton *loanDateChoice() const { return m_porEntrega; }
    QRadioButton *kindChoice(int i) const { return m_tipos[i]; } // EPI, tool, misc, "Todos"
    QComboBox *entityCombo() const { return m_entidade; }
    QComboBox *holderCombo() const { return m_titular; }
    QComboBox *itemCombo() const { return m_item; }
    QCheckBox *officeSwitch() const { return m_office; }
    QTableView *list() const { return m_lista; }
    QPushButton *reportButton() const { return m_relacao; }
    QPushButton *exportButton() const { return m_exporta; }
    QTableView *entityGrid() const { return m_gridEntidades; }
    QTableView *holderGrid() const { return m_gridTitulares; }
    QTableView *loanGrid() const { return m_gridEmprestimos; }

    // The choices as they stand, and `Filtro` over them.
    LoanReportChoice choice() const;
    void filtro();
    // Entering a combo refills it from the "all" entry.
    void refillEntities();
    void refillHolders();
    // "Relação" and "Exporta Excel".
    void relacao();
    sheet::ExportResult exporta(); // ok false: nothing exported
    // The lending company of the printed report (the data module's current row).
    LendingCompany &company() { return m_lending; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildListTab();
    QWidget *buildBrowseTab();
    void kindChanged();
    void formShow();
    bool readRows(QList<LoanLine> *rows);
    void browseHolders();
    void browseLoans();

    QSqlDatabase m_db;
    LoanQueries m_queries;
    LendingCompany m_lending;
    helpers::FirstShow m_firstShow;

    QTabWidget *m_pages = nullptr;
    reporting::CampoData *m_de = nullptr, *m_ate = nullptr;
    QRadioButton *m_porEntrega = nullptr, *m_porDevolucao = nullptr;
    QRadioButton *m_tipos[4] = {};
    QComboBox *m_entidade = nullptr, *m_titular = nullptr, *m_item = nullptr;
    QCheckBox *m_office = nullptr;
    QStandardItemModel *m_listModel = nullptr;
    QTableView *m_lista = nullptr;
    QPushButton *m_exporta = nullptr, *m_relacao = nullptr;

    QStandardItemModel *m_entidades = nullptr, *m_titulares = nullptr, *m_emprestimos = nullptr;
    QTableView *m_gridEntidades = nullptr, *m_gridTitulares = nullptr, *m_gridEmprestimos = nullptr;
    QList<Entity> m_entityRows;
    QList<Holder> m_holderRows;
};

} // namespace tav::loans
