#pragma once
// TForm109, "Termos para empréstimos": responsibility and return terms of the loans
// issued per holder and kind, previewed, and reprinted by number. Thin: the lists,
// the reads, the numbering and the stamping are LoanTermIssue's; the layouts are
// LoanTermDocument's.
#include "loans/terms/core/LendingCompany.h"
#include "loans/terms/core/LoanTermDocument.h"
#include "loans/terms/core/LoanTermIssue.h"
#include "shell/helpers/FirstShow.h"

#include <QDialog>
#include <QHash>
#include <QSqlDatabase>
#include <QVector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace tav::loans {

class LoanTermWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoanTermWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // The pages: 0 responsibility, 1 return, 2 reprint. Kinds by letter.
    QTabWidget *pages() const { return m_pages; }
    QTableView *holderGrid(int page, QChar kind) const;
    QCheckBox *kindBox(int page, QChar kind) const;
    QLineEdit *entityField(int page) const { return m_tabs[page].entidade; }
    QLineEdit *holderField(int page) const { return m_tabs[page].titular; }
    QPushButton *previewButton(int page) const { return m_tabs[page].visualiza; }
    QPushButton *issueButton(int page) const { return m_tabs[page].emite; }
    QCheckBox *signatureSwitch(int page) const; // pages 0 and 2
    QRadioButton *orderChoice(int page, LoanTermOrder order) const; // pages 0 and 2
    QLabel *companyName(int page) const { return m_company[page]; }
    QPushButton *nextCompany(int page) const { return m_nextCompany[page]; }
    QPushButton *priorCompany(int page) const { return m_priorCompany[page]; }
    QLineEdit *numberEdit() const { return m_numero; }
    QRadioButton *reprintType(TermType type) const;
    QTabWidget *reprintPages() const { return m_reprintPages; }
    QTableView *reprintGrid(QChar kind) const;
    QPushButton *reprintButton() const { return m_reimprime; }

    // What leaving the number edit does.
    void numberLeft();
    // Atualiza: the six holder lists again.
    void atualiza();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct IssueTab {
        TermType type = TermType::Responsibility;
        QStandardItemModel *models[3] = {};
        QTableView *grids[3] = {};
        QVector<LoanHolderRow> rows[3];
        QLineEdit *entidade = nullptr, *titular = nullptr;
        QCheckBox *kinds[3] = {};
        QRadioButton *orders[3] = {};
        QCheckBox *assinatura = nullptr;
        QPushButton *visualiza = nullptr, *emite = nullptr;
    };

    QWidget *buildIssueTab(int page, TermType type);
    QWidget *buildReprintTab();
    QWidget *companyBox(int page, QWidget *parent);
    void formShow();
    void fillHolders(int page, int kind);
    void holderChosen(int page, int kind, int row);
    int tickedKind(int page) const;
    bool currentHolder(int page, int kind, LoanHolderRow *out) const;
    void visualiza(int page);
    void emite(int page);
    void moveCompany(bool forward);
    void showCompany();
    void clearReprint();
    void filtroR();
    void reimprime();
    // The layout of the term on the screen, with the header rule and the company;
    // false (the error shown) when the company could not be read.
    bool readCompany(LoanCompany *out);
    void showTerm(const LoanLayout &layout, const LoanTermContent &content, const LoanCompany &company);
    LoanTermOrder orderOf(QRadioButton *const (&orders)[3]) const;

    QSqlDatabase m_db;
    LoanTermIssue m_issue;
    LendingCompany m_lending;
    QHash<QString, QString> m_titles; // [Titulo] key -> text
    helpers::FirstShow m_firstShow;

    QTabWidget *m_pages = nullptr;
    IssueTab m_tabs[2];
    QLabel *m_company[3] = {};
    QPushButton *m_priorCompany[3] = {}, *m_nextCompany[3] = {};

    QLineEdit *m_numero = nullptr;
    QRadioButton *m_resp = nullptr, *m_devol = nullptr;
    QTabWidget *m_reprintPages = nullptr;
    QStandardItemModel *m_reprintModels[3] = {};
    QTableView *m_reprintGrids[3] = {};
    QVector<LoanReprintRow> m_reprintRows[3];
    QRadioButton *m_reprintOrders[3] = {};
    QCheckBox *m_reprintAssinatura = nullptr;
    QPushButton *m_reimprime = nullptr;
    int m_reprintNumber = 0;
};

} // namespace tav::loans
