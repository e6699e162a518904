/*
 * Turns typed text into a date or a number, or into a Portuguese refusal, and prepares line edits
 * for such typing. readDate and readNumber touch no widget: they trim, parse through fmt and
 * report in a struct, where ok must be tested before the value. refusesImpossibleDate runs
 * readDate over several boxes and shows the refusal itself.
 */
#include "shell/formats/FieldRules.h"

#include "data/module/ColumnLimits.h"
#include "platform/Prompt.h"
#include "shell/formats/Formats.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace tav::fieldrules {

QString invalidDateMessage(const QString &typed)
{
    return QStringLiteral("'%1' não é uma data válida.").arg(typed.trimmed());
}

QString invalidNumberMessage(const QString &typed)
{
    return QStringLiteral("'%1' não é um número válido.").arg(typed.trimmed());
}

DateRead readDate(const QString &typed, const QString &refusal)
{
    DateRead r;
    const QString t = typed.trimmed();
    // An untouched input mask ("  /  /    ") is an empty field.
    if (QString(t).remove(QLatin1Char('/')).trimmed().isEmpty())
        return r;
    // "31/02/2025" fits the d/m/yyyy pattern but makes an invalid QDate, so it is refused like
    // "1/2/25", which fails the pattern.
    r.date = fmt::parseDate(t);
    if (!r.date.isValid()) {
        r.ok = false;
        r.date = QDate();
        r.message = refusal.isEmpty() ? invalidDateMessage(t) : refusal;
    }
    return r;
}

bool refusesImpossibleDate(std::initializer_list<QLineEdit *> boxes, const QString &blank)
{
    for (QLineEdit *e : boxes) {
        // Compared untrimmed and before reading: "00/00/0000" holds digits, so readDate would
        // refuse it.
        if (!blank.isEmpty() && e->text() == blank)
            continue;
        const DateRead d = readDate(e->text());
        if (!d.ok) {
            warn(d.message);
            e->setFocus();
            return true;
        }
    }
    return false;
}

NumberRead readNumber(const QString &typed, bool decimals)
{
    NumberRead r;
    const QString t = typed.trimmed();
    // Leaves ok and empty both true with value 0; only empty tells this from a typed "0".
    if (t.isEmpty())
        return r;
    r.empty = false;
    // Digits with one optional "." and a leading sign: no letters, no thousands, no
    // exponent ("1E2" is a typing slip here, not a hundred).
    static const QRegularExpression withDecimals(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
    static const QRegularExpression whole(QStringLiteral("^[-+]?\\d+$"));
    bool good = (decimals ? withDecimals : whole).match(t).hasMatch();
    // parseNumber sets good again, so digits beyond a double's range pass the pattern and are
    // still refused.
    if (good)
        r.value = fmt::parseNumber(t, &good);
    if (!good) {
        r.ok = false;
        r.value = 0;
        r.message = invalidNumberMessage(t);
    }
    return r;
}

void decimalKeys(QLineEdit *e)
{
    // textEdited is not emitted by setText, so the correction cannot call itself. setText moves
    // the cursor to the end; the saved position still fits because one character replaces one.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        if (t.contains(QLatin1Char(','))) {
            const int pos = e->cursorPosition();
            QString fixed = t;
            fixed.replace(QLatin1Char(','), QLatin1Char('.'));
            e->setText(fixed);
            e->setCursorPosition(pos);
        }
    });
}

bool limitToColumn(QLineEdit *edit, QSqlDatabase db, const QString &table, const QString &column)
{
    const dm::TextLimit l = dm::textLimit(db, table, column);
    if (!l.known)
        return false;
    // Qt cuts text already in the edit to this length.
    edit->setMaxLength(l.maxLength);
    return true;
}

} // namespace tav::fieldrules
