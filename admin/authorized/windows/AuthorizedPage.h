#pragma once
// One tab of the authorized modifications window. A page holds its controls, calls
// its domain class and shows the messages; the shared rules are the frame's.
#include <QDate>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tav::authorized {

class AuthorizedWindow;
enum class CodeKind;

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
    // A date edit counts as filled in only with a valid date.
    static QDate dateOf(const QLineEdit *edit);

    // The pages over employee and item codes (exclusions, merging): the four kinds,
    // the last caption the page's own, and the kind chosen in them.
    QGroupBox *codeKinds(const QString &title, const QString &miscCaption, const char *name, QButtonGroup **group);
    static CodeKind kindOf(const QButtonGroup *group);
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
