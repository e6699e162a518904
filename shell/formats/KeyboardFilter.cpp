#include "shell/formats/KeyboardFilter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

namespace tav {
namespace {

bool isMemo(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QPlainTextEdit *>(p) || qobject_cast<QTextEdit *>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

// Grids and look-up lists draw themselves; their cell editors belong to them.
QAbstractItemView *gridOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *v = qobject_cast<QAbstractItemView *>(p))
            return v;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

// Qt's own boxes (messages, questions, text prompts, file dialogs) keep their keys:
// there Enter presses the default button.
bool inStandardDialog(QWidget *w)
{
    QWidget *win = w->window();
    return qobject_cast<QMessageBox *>(win) || qobject_cast<QInputDialog *>(win) || qobject_cast<QFileDialog *>(win) ||
           qobject_cast<QProgressDialog *>(win) || win->inherits("QColorDialog") || win->inherits("QFontDialog") ||
           win->inherits("QAbstractPrintDialog") || win->inherits("QPageSetupDialog") ||
           win->inherits("QPrintPreviewDialog") || win->inherits("tav::report::PreviewWindow");
}

bool isListOrCombo(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QComboBox *>(p) || qobject_cast<QListView *>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

void sendTab(QWidget *target, bool backwards)
{
    QKeyEvent press(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

// What a clerk types into: not a button, a page control's tabs, a scrolled frame or a
// read-only text.
bool isField(const QWidget *w)
{
    while (w->focusProxy())
        w = w->focusProxy();
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QTabBar *>(w) ||
        qobject_cast<const QScrollArea *>(w))
        return false;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    return true;
}

} // namespace

bool KeyboardFilter::isSideButton(const QWidget *w)
{
    auto *b = qobject_cast<const QAbstractButton *>(w);
    if (!b || b->isCheckable() || !(qobject_cast<const QPushButton *>(b) || qobject_cast<const QToolButton *>(b)))
        return false;
    if (b->property("tavSideButton").toBool())
        return true;
    // One letter ("T" code change, "X" or "L" clear, "R", "G", "V"...), "@", "?" or "...".
    const QString caption = b->text().remove(u'&').trimmed();
    if (caption == QLatin1String("..."))
        return true;
    return caption.size() == 1 && (caption.at(0).isLetter() || caption == QLatin1String("@") || caption == QLatin1String("?"));
}

void KeyboardFilter::focusFirstField(QWidget *window)
{
    if (!window)
        return;
    // A page control that showed its first page holds the focus on its tabs: that is
    // no field the window chose.
    QWidget *kept = window->focusWidget();
    while (kept && kept->focusProxy())
        kept = kept->focusProxy();
    if (kept && kept != window && window->isAncestorOf(kept) && kept->isVisibleTo(window) && kept->isEnabled() &&
        kept->focusPolicy() != Qt::NoFocus && !qobject_cast<QTabBar *>(kept)) {
        kept->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *firstButton = nullptr;
    int guard = 0;
    for (QWidget *c = window->nextInFocusChain(); c && c != window && guard < 100000;
         c = c->nextInFocusChain(), ++guard) {
        if (!window->isAncestorOf(c) || !c->isVisibleTo(window) || !c->isEnabled() ||
            !(c->focusPolicy() & Qt::TabFocus) || isSideButton(c))
            continue;
        if (isField(c)) {
            c->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!firstButton)
            firstButton = c;
    }
    if (firstButton)
        firstButton->setFocus(Qt::TabFocusReason);
}

KeyboardFilter::KeyboardFilter(QObject *parent) : QObject(parent) {}

KeyboardFilter *KeyboardFilter::install()
{
    static QPointer<KeyboardFilter> filter;
    if (!filter && qApp) {
        filter = new KeyboardFilter(qApp);
        qApp->installEventFilter(filter);
    }
    return filter;
}

bool KeyboardFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        // A child is shown before its window: the side buttons are out of the Enter
        // order when the window picks its first field.
        if (isSideButton(qobject_cast<QWidget *>(watched))) {
            static_cast<QWidget *>(watched)->setFocusPolicy(Qt::NoFocus);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(watched)) {
            memo->setTabChangesFocus(true); // Enter starts a line; Tab leaves the memo
        } else if (auto *rich = qobject_cast<QTextEdit *>(watched)) {
            rich->setTabChangesFocus(true);
        } else if (auto *win = qobject_cast<QWidget *>(watched); win && win->isWindow()) {
            const Qt::WindowType t = win->windowType();
            if ((t == Qt::Window || t == Qt::Dialog) && !inStandardDialog(win))
                focusFirstField(win);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // The event reaches the focused widget first; parents see it only when it
    // propagates, and then it was already decided here.
    if (!w || w != QApplication::focusWidget())
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    const int key = k->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Down && key != Qt::Key_Up)
        return false;
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    if (w->window()->windowType() == Qt::Popup)
        return false; // an open drop-down list chooses with Enter
    if (isMemo(w) || inStandardDialog(w))
        return false;
    if (qobject_cast<QAbstractButton *>(w)) {
        // A button is pressed by Space or a click; Enter moves on from it as from any
        // field, so an Enter meant for a message never presses the button behind it.
        if (!enter)
            return false;
        sendTab(w, false);
        return true;
    }

    if (gridOf(w)) {
        if (!enter)
            return false; // arrows keep their meaning in grids and lists
        // In a grid (or its open cell editor) Tab moves to the next cell; a list box
        // passes it on to the next field.
        sendTab(w, false);
        return true;
    }
    if (!enter && isListOrCombo(w))
        return false; // Up and Down move the selection
    if (enter) {
        sendTab(w, false);
        return true;
    }
    sendTab(w, key == Qt::Key_Up);
    return true;
}

} // namespace tav
