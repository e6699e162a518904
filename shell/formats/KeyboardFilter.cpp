#include "shell/formats/KeyboardFilter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QTextEdit>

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

} // namespace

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
