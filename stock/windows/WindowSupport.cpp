/*
 * Gives the stock windows their shared input handling, number and date conversion, grids and
 * location filtering. Typed numbers pass through fieldrules::readNumber() after a comma is turned
 * into a point, so the fields follow one rule. The location filter is the one piece of changeable
 * shared state: setLocationListFilter() stores it and visibleLocations() consults it on each call.
 */
#include "stock/windows/WindowSupport.h"

#include "shell/formats/FieldRules.h"

#include "data/locations/LocationFilter.h"

#include "data/view/GridLook.h"
#include "platform/Days.h"
#include "platform/Prompt.h"

#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

namespace tav::stockwin {
namespace {
// An empty function here means the default rule applies.
LocationListFilter &filterSlot()
{
    static LocationListFilter f;
    return f;
}
} // namespace

// The window is the QObject parent, so the filter is deleted with it and callers need not keep the
// pointer.
EnterMovesFocus::EnterMovesFocus(QWidget *window) : QObject(window), m_window(window) {}

void EnterMovesFocus::watch(QWidget *control)
{
    control->installEventFilter(this);
}

// Returning true swallows the key, so the dialog never sees Enter and cannot press a default
// button. Enter with a modifier is passed on.
bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                // The line edit does not get the swallowed key, so the signal it would send on
                // Enter is sent here.
                if (auto *e = qobject_cast<QLineEdit *>(w))
                    emit e->editingFinished();
                // The focus chain is a ring, so the walk ends on returning to w. It skips controls
                // that are disabled, hidden, out of Tab's reach or in another window.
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

// textEdited fires for user edits only, so the setText() below does not call this again. That call
// moves the cursor to the end; the swap is one character for one, so the old position still fits.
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

// On failure *value is left as it was, and empty text is a failure. `value` may be null to test
// the text only.
bool parseQuantity(const QString &text, double *value)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // The program's one number rule: "5x.5", "abc" or "1E2" are no quantity.
    const fieldrules::NumberRead n = fieldrules::readNumber(t);
    if (!n.ok || n.empty)
        return false;
    if (value)
        *value = n.value;
    return true;
}

// Rounds to three decimals, then cuts trailing zeros and a bare point: 1.5 gives "1.5", and 10
// becomes "10.000" and then "10". The zeros before the point survive because the match must reach
// the end.
QString quantityText(double v)
{
    return QString::number(v, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

void setLocationListFilter(LocationListFilter filter)
{
    filterSlot() = std::move(filter);
}

// An installed filter decides alone; LocationFilter is not consulted as well.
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

QString dateText(const QDate &d) { return shownDate(d); }
// The test is on the exact value: 3 gives "3", but 2.999 gives "3.00".
QString num(double v) { return QString::number(v, 'f', v == qRound64(v) ? 0 : 2); }

QTableWidget *rowGrid(const QStringList &titles, QWidget *parent)
{
    auto *g = new QTableWidget(0, int(titles.size()), parent);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    grid::apply(g);
    return g;
}

// Row r must already exist, as rowGrid() starts with none. The table owns the items and deletes
// those it replaces.
void setRow(QTableWidget *g, int r, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        g->setItem(r, c, new QTableWidgetItem(cells[c]));
}

// Qt shows the special text only when it is not empty, hence the single space.
QDateEdit *dateEdit(QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setSpecialValueText(QStringLiteral(" "));
    d->setMinimumDate(QDate(1899, 12, 30));
    return d;
}

// The minimum date stands for "no date", so setDate() with an invalid date comes back from here as
// an invalid one.
QDate dateOf(const QDateEdit *d) { return d->date() == d->minimumDate() ? QDate() : d->date(); }
void setDate(QDateEdit *d, const QDate &v) { d->setDate(v.isValid() ? v : d->minimumDate()); }

std::optional<double> number(const QLineEdit *e)
{
    double v = 0;
    return parseQuantity(e->text(), &v) ? std::optional<double>(v) : std::nullopt;
}

// Stops at the first bad field, so one message is shown at a time.
bool refusesTypedNumber(std::initializer_list<QLineEdit *> fields, const QString &title)
{
    for (QLineEdit *e : fields) {
        const fieldrules::NumberRead n = fieldrules::readNumber(QString(e->text()).replace(QLatin1Char(','), QLatin1Char('.')));
        if (!n.ok) {
            Prompt::current().message(Prompt::Kind::Warning, n.message, title);
            e->setFocus();
            return true;
        }
    }
    return false;
}

const QStringList &kindNames()
{
    static const QStringList names{QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos")};
    return names;
}

// Matched to kindNames() by index: position 1 is "Ferramenta" and "F". Change both lists together.
const QStringList &kindLetters()
{
    static const QStringList letters{QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("I")};
    return letters;
}

// Any letter other than "F" and "I" gets the EPI text.
QString notFoundText(const QString &tipo)
{
    if (tipo == QLatin1String("F"))
        return QStringLiteral("Código de ferramenta não encontrado");
    if (tipo == QLatin1String("I"))
        return QStringLiteral("Código de item não encontrado");
    return QStringLiteral("Código de EPI não encontrado");
}

} // namespace tav::stockwin
