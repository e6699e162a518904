#pragma once
// TForm71 "Modificações autorizadas (administrador)": the administrator's corrections
// of recorded data, one tab per routine. The frame owns what the tabs share: the
// code-field rule, the picker rule and its messages, the "Novo" rule, the employee
// photo, the show and close steps.
//
// Adding a page (one class per tab, in this folder):
//   1. derive it from AuthorizedPage (AuthorizedPage.h); build the controls in the
//      constructor; override showStep() / closeStep() when the window's opening or
//      closing has a step of the page;
//   2. replace the tab's line in pageList() (AuthorizedWindow.cpp), e.g.
//          {QStringLiteral("Acerto estoque"), 2, makePage<StockAdjustmentPage>},
//      the number is the page's place among the show steps (0: none).
//
// A code field of a page (the code-field rule with its picker):
//          CodeField f;
//          f.edit = m_edit15;          // the code, padded when left
//          f.name = m_label54;         // the name found
//          f.second = m_label55;       // optional: the item's Quantidade (employee: Contrato)
//          f.action = m_alterar;       // disabled on entering, enabled when found
//          f.picker = m_speedButton13; // opens the kind's picker
//          f.kind = [this] { return kindOfGroup(); }; // CodeKind::None while no kind is chosen
//          frame().attachCodeField(f);
//   and "Novo" (or a new kind chosen) is frame().novo({m_edit15}, m_alterar, m_edit15).
//   The routine then reads its subject from the field's text when it runs.
#include "admin/authorized/core/CodeLookup.h"
#include "shell/helpers/FirstShow.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace tav::authorized {

class AuthorizedPage;
class AuthorizedWindow;

struct CodeField {
    enum class Variant {
        Normal,
        // "Ident Termo Resp": entering clears only the field; a number not found keeps
        // its text and says "Empregado não encontrado!".
        TermSearch,
        // "Modifica contrato": entering and the picker also set `progress` to 0; the
        // picker says nothing when the number is not found.
        Contract,
    };
    QLineEdit *edit = nullptr;
    QLabel *name = nullptr;
    QLabel *second = nullptr;
    QPushButton *action = nullptr;
    bool enablesAction = true; // false: entering disables the action, finding enables nothing
    QPushButton *picker = nullptr;
    QLabel *photo = nullptr;   // the employee's photo, when the tab shows one
    QProgressBar *progress = nullptr;
    Variant variant = Variant::Normal;
    std::function<CodeKind()> kind;
};

struct PageEntry {
    QString caption;
    int showOrder = 0; // place among the show steps; 0: none
    std::function<AuthorizedPage *(AuthorizedWindow &)> make;
};

class AuthorizedWindow : public QDialog {
    Q_OBJECT
public:
    explicit AuthorizedWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // The tabs, in their order, each with the function that builds its page.
    static QList<PageEntry> pageList();

    QSqlDatabase db() const { return m_db; }
    QTabWidget *tabs() const { return m_tabs; }
    AuthorizedPage *page(int index) const { return m_pages.value(index); }
    template <class P> P *pageOf() const
    {
        for (AuthorizedPage *p : m_pages)
            if (auto *x = qobject_cast<P *>(p))
                return x;
        return nullptr;
    }

    // The code-field rule. The steps are public so tests run them without focus.
    void attachCodeField(const CodeField &field);
    void enterField(QLineEdit *edit);
    void leaveField(QLineEdit *edit);
    void pick(QLineEdit *edit);
    // True when the field's last leave step found its code.
    bool found(QLineEdit *edit) const;
    // "Novo": clears the fields, their labels and photos, disables action (when given)
    // and puts the focus in focus (when given).
    void novo(const QList<QLineEdit *> &fields, QPushButton *action, QWidget *focus = nullptr);
    // The employee photo in a label; hidden when there is none.
    static void showPhoto(QLabel *label, const QByteArray &foto);

    // A "Fecha" for a page: closes the window.
    QPushButton *closeButton(QWidget *parent);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Attached {
        CodeField field;
        bool found = false;
    };
    Attached *attached(QLineEdit *edit);
    const Attached *attached(QLineEdit *edit) const;
    void clearLabels(const CodeField &f);
    void applyFound(Attached &a, const FoundCode &found);

    QSqlDatabase m_db;
    QTabWidget *m_tabs = nullptr;
    QList<AuthorizedPage *> m_pages;
    QList<int> m_showOrder;
    QList<Attached> m_fields;
    helpers::FirstShow m_firstShow;
    bool m_closing = false;
};

} // namespace tav::authorized
