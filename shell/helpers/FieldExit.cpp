#include "shell/helpers/FieldExit.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>

namespace tav::helpers {
namespace {

class FieldWatcher : public QObject {
public:
    FieldWatcher(QWidget *field, QEvent::Type type, std::function<void()> handler)
        : QObject(field), m_field(field), m_type(type), m_handler(std::move(handler))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_field || event->type() != m_type || !m_handler)
            return false;
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // The focus stays in the field while its list is open, and returns to it when
        // the program is active again: neither is leaving or entering the field.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        // A window being hidden or closed moves its focus away: that is no exit.
        if (!m_field->isVisible())
            return false;
        // Nor is the focus going to another window (the list of an open drop-down, a
        // box shown meanwhile): the field stays its window's current field.
        if (m_type == QEvent::FocusOut) {
            QWidget *now = QApplication::focusWidget();
            if (now && now->window() != m_field->window())
                return false;
        }
        // A copy: the handler may close the window or delete the field, and this with it.
        const std::function<void()> handler = m_handler;
        handler();
        return false;
    }

private:
    QWidget *m_field;
    QEvent::Type m_type;
    std::function<void()> m_handler;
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
