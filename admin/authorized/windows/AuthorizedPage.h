#pragma once
// One tab of the authorized modifications window. A page holds its controls, calls
// its domain class and shows the messages; the shared rules are the frame's.
#include <QWidget>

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
