#pragma once
// One tab of the authorized modifications window. A page holds its controls, calls
// its domain class and shows the messages; the shared rules are the frame's.
#include <QDate>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QAbstractItemModel;
class QPushButton;
class QTableView;

namespace tav::authorized {

class AuthorizedWindow;
enum class CodeKind;
struct CodeField;

class AuthorizedPage : public QWidget {
    Q_OBJECT
public:
    explicit AuthorizedPage(AuthorizedWindow &frame);
    AuthorizedWindow &frame() const { return m_frame; }

    // The page's part of the window's opening and closing (nothing by default).
    virtual void showStep() {}
    virtual void closeStep() {}

protected:
    // Controls the pages share the look of.
    QGroupBox *radioGroup(const QString &title, const QStringList &items, const char *name, QButtonGroup **group);
    QLineEdit *codeEdit(const char *name);
    QPushButton *pickerButton(const char *name);
    QPushButton *button(const QString &text, const char *name);
    QLabel *nameLabel(const char *name);
    QLabel *photoLabel(const char *name);
    QLineEdit *dateEdit(const char *name);
    // A list of whole rows, one chosen at a time, the last column stretched; `readOnly`: not edited in place.
    QTableView *rowList(const QString &name, QAbstractItemModel *model, bool readOnly);
    // A date edit counts as filled in only with a valid date.
    static QDate dateOf(const QLineEdit *edit);

    // Two code fields, from and to: the edits, then the pickers, then the names (the tab order).
    struct CodePair {
        QLineEdit *edit[2];
        QPushButton *picker[2];
        QLabel *name[2];
    };
    CodePair codePair(const std::array<const char *, 2> &edits, const std::array<const char *, 2> &pickers,
                      const std::array<const char *, 2> &names);
    // A code's rows from `column` on: the caption (over `span` columns), under it the code, the picker and the name.
    static void addCodeRow(QGridLayout *grid, QWidget *parent, int row, int column, const QString &caption, int span,
                           QLineEdit *edit, QPushButton *picker, QLabel *name);
    // Those of the pair, one under the other.
    static void addCodeRows(QGridLayout *grid, QWidget *parent, const CodePair &pair, int column, const QString &first,
                            const QString &second, int span);

    // A range in a grid: the caption at `row`, under it `from`, "a" and `to`.
    static void addRange(QGridLayout *grid, QWidget *parent, int row, const QString &caption, QWidget *from,
                         QWidget *to);

    // The pages over employee and item codes (exclusions, merging): the four kinds,
    // the last caption the page's own, and the kind chosen in them.
    QGroupBox *codeKinds(const QString &title, const QString &miscCaption, const char *name, QButtonGroup **group);
    static CodeKind kindOf(const QButtonGroup *group);
    // The kind chosen in a group whose buttons, in their order, stand for `kinds`.
    static CodeKind kindOf(const QButtonGroup *group, const QList<CodeKind> &kinds);
    // A code field with its picker, the name it finds and the action it enables.
    static CodeField makeCodeField(QLineEdit *edit, QPushButton *picker, QLabel *name, QPushButton *action,
                               std::function<CodeKind()> kind);
    // A page's layout: the heading (none when empty), the parts (widgets or layouts) one
    // under another, a stretch, then the buttons and Fechar at the far right.
    void layOutPage(const QString &heading, const QList<QObject *> &parts, const QList<QPushButton *> &buttons);
    // Their layout: heading, the kinds beside the code grid, the ticks and a note
    // below, then Novo, the page's action and Fechar.
    void layOutCodePage(const QString &heading, QGroupBox *kinds, QGridLayout *codes, const QList<QWidget *> &ticks,
                        const QString &note, QPushButton *novo, QPushButton *action);
    // The question asked, then true only with a kind chosen.
    static bool confirmed(const QString &question, CodeKind kind);
    // The work runs under the wait cursor; its outcome is shown after.
    template <class Work> static auto waiting(Work work)
    {
        beginWait();
        auto r = work();
        endWait();
        return r;
    }

private:
    static void beginWait();
    static void endWait();

    AuthorizedWindow &m_frame;
};

// A tab whose routines are not built yet.
class PlaceholderPage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit PlaceholderPage(AuthorizedWindow &frame);
};

template <class P> AuthorizedPage *makePage(AuthorizedWindow &w) { return new P(w); }

} // namespace tav::authorized
