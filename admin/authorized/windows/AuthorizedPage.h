#pragma once
// One tab of the authorized modifications window. A page holds its controls, calls
// its domain class and shows the messages; the shared rules are the frame's.
#include <QDate>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tav::authorized {

class AuthorizedWindow;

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

private:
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
