#pragma once
// The rules every window applies to what a clerk types in a field, in one place: a
// date must be a real day, a number must be a number (never 0 for "5x.5"), a text
// must fit its column. A window reads its fields through these before it records
// anything; a refusal carries the message to show and nothing is written.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <initializer_list>

class QLineEdit;

namespace tav::fieldrules {

// "'31/02/2025' não é uma data válida."
QString invalidDateMessage(const QString &typed);
// "'5x.5' não é um número válido."
QString invalidNumberMessage(const QString &typed);

struct DateRead {
    bool ok = true;   // empty or a real day
    QDate date;       // null for an empty field
    QString message;  // the refusal, when not ok
};
// A typed date "d/m/yyyy": empty gives a null date; anything else that is not a real
// day is refused with refusal (a window's own message) or invalidDateMessage.
DateRead readDate(const QString &typed, const QString &refusal = QString());

// A list's period boxes: a day that does not exist is said (the first such box gets
// the focus) and true is returned, so the caller leaves its list as it was. An empty
// box, or one equal to blank (a "00/00/0000" box's empty look), is no date.
bool refusesImpossibleDate(std::initializer_list<QLineEdit *> boxes, const QString &blank = QString());

struct NumberRead {
    bool ok = true;
    bool empty = true; // nothing typed (the column gets no value)
    double value = 0;
    QString message;
};
// A typed number, "." decimal; with decimals false a fraction is refused too.
NumberRead readNumber(const QString &typed, bool decimals = true);

// The decimal-key rule of number fields: a typed "," or "." is the decimal
// separator "." (the program's fixed separator).
void decimalKeys(QLineEdit *edit);

// The edit takes table.column's width (read once from the schema) as its limit;
// false when that is no text column (the edit is left as it was).
bool limitToColumn(QLineEdit *edit, QSqlDatabase db, const QString &table, const QString &column);

} // namespace tav::fieldrules
