#include "shell/helpers/FieldExit.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tav::helpers {
namespace {

bool isQtClass(const QObject *o)
{
    return o->metaObject()->className()[0] == 'Q';
}

// The nearest ancestor that is one of the program's own classes: the window (or panel)
// whose handler this is.
QObject *ownerOf(QWidget *field)
{
    for (QWidget *p = field->parentWidget(); p; p = p->parentWidget())
        if (!isQtClass(p))
            return p;
    return nullptr;
}

// An edit draws its caret until it hears its own focus-out, which would reach it only after
// the handler: a box the handler opens had the caret blinking beside it. So the edit hears it
// first and ends its editing (editingFinished, once: it does not come again for the same
// text), then the handler runs. An edit whose text is not acceptable yet is left alone: its
// focus-out would fix the text up before the handler has read what was typed.
void stopCaret(QWidget *field, Qt::FocusReason reason)
{
    auto *edit = qobject_cast<QLineEdit *>(field);
    if (auto *combo = qobject_cast<QComboBox *>(field))
        edit = combo->lineEdit();
    if (!edit || !edit->hasAcceptableInput())
        return;
    QFocusEvent early(QEvent::FocusOut, reason);
    static_cast<QObject *>(edit)->event(&early);
}

class FieldWatcher : public QObject {
public:
    FieldWatcher(QWidget *field, QEvent::Type type, std::function<void()> handler)
        : QObject(field), m_field(field), m_owner(ownerOf(field)), m_type(type), m_handler(std::move(handler))
    {
        field->installEventFilter(this);
        if (m_type == QEvent::FocusIn) {
            if (auto *w = qobject_cast<QWidget *>(m_owner.data()))
                w->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window (or panel) being shown gives its field the focus in its show:
        // that is the window's doing, not the clerk's entering. The show is over at
        // ShowToParent (sent once the window's own show has run) or, for a panel shown
        // with its window, at the next turn of the event loop.
        if (watched != m_field) {
            if (watched == m_owner && event->type() == QEvent::Show && !m_showing) {
                m_showing = true;
                QTimer::singleShot(0, this, [this] { m_showing = false; });
            } else if (watched == m_owner && event->type() == QEvent::ShowToParent) {
                m_showing = false;
            }
            return false;
        }
        if (event->type() != m_type || !m_handler)
            return false;
        if (m_type == QEvent::FocusIn && m_showing)
            return false;
        // A field deleted with its window loses the focus after the window's own
        // destructor ran (its class is then a plain Qt one): the handler must not run.
        if (!m_owner)
            m_owner = ownerOf(m_field);
        if (m_owner && isQtClass(m_owner))
            return false;
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // The focus stays in the field while its list is open, and returns to it when
        // the program is active again: neither is leaving or entering the field.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        // A window being hidden or closed moves its focus away: that is no exit.
        if (!m_field->isVisible())
            return false;
        // Showing a window sends its focus field an entering of its own before the
        // field holds the focus: that is no entering either.
        if (m_type == QEvent::FocusIn && !m_field->hasFocus())
            return false;
        // Nor is the focus going to another window (the list of an open drop-down, a
        // box shown meanwhile): the field stays its window's current field.
        if (m_type == QEvent::FocusOut) {
            QWidget *now = QApplication::focusWidget();
            if (now && now->window() != m_field->window())
                return false;
            stopCaret(m_field, reason);
        }
        // A copy: the handler may close the window or delete the field, and this with it.
        const std::function<void()> handler = m_handler;
        handler();
        return false;
    }

private:
    QWidget *m_field;
    QPointer<QObject> m_owner;
    QEvent::Type m_type;
    std::function<void()> m_handler;
    bool m_showing = false;
};

} // namespace

QWidget *focusTarget(QWidget *field)
{
    if (auto *le = qobject_cast<QLineEdit *>(field)) {
        if (auto *combo = qobject_cast<QComboBox *>(le->parentWidget()); combo && combo->lineEdit() == le)
            return combo;
    }
    return field;
}

QObject *onFieldExit(QWidget *field, std::function<void()> handler)
{
    if (!field)
        return nullptr;
    return new FieldWatcher(focusTarget(field), QEvent::FocusOut, std::move(handler));
}

QObject *onFieldEnter(QWidget *field, std::function<void()> handler)
{
    if (!field)
        return nullptr;
    return new FieldWatcher(focusTarget(field), QEvent::FocusIn, std::move(handler));
}

} // namespace tav::helpers
