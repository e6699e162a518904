#include "stock/windows/WindowSupport.h"

#include "data/locations/LocationFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

namespace tav::stockwin {
namespace {
LocationListFilter &filterSlot()
{
    static LocationListFilter f;
    return f;
}
} // namespace

EnterMovesFocus::EnterMovesFocus(QWidget *window) : QObject(window), m_window(window) {}

void EnterMovesFocus::watch(QWidget *control)
{
    control->installEventFilter(this);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                if (auto *e = qobject_cast<QLineEdit *>(w))
                    emit e->editingFinished();
                QWidget *next = w->nextInFocusChain();
                while (next && next != w
                       && (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisible()
                           || next->window() != m_window->window()))
                    next = next->nextInFocusChain();
                if (next && next != w)
                    next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void decimalCommaToPoint(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        if (!text.contains(QLatin1Char(',')))
            return;
        const int pos = edit->cursorPosition();
        QString t = text;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        edit->setText(t);
        edit->setCursorPosition(pos);
    });
}

bool parseQuantity(const QString &text, double *value)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

QString quantityText(double v)
{
    return QString::number(v, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

void setLocationListFilter(LocationListFilter filter)
{
    filterSlot() = std::move(filter);
}

QStringList visibleLocations(QSqlDatabase db, const QStringList &names)
{
    if (filterSlot())
        return filterSlot()(db, names);
    QStringList shown;
    for (const QString &n : names)
        if (!LocationFilter::isHidden(n))
            shown.append(n);
    return shown;
}

} // namespace tav::stockwin
