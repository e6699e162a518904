#pragma once
// Running numbers of the parameter row (`numeros`): term numbers, next codes,
// requisition/transfer/protocol numbers. Taken atomically in the database, so two
// workstations never get the same number.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav::counters {

// The counter columns of `numeros`; any other name is refused.
const QStringList &columns();
bool isCounter(const QString &column);

struct Result {
    bool ok = false;
    qint64 value = 0;
    QString error; // for the user, when !ok
};

// Adds 1 to `column` of the parameter row `registro` (a NULL counter counts as 0,
// so it starts at 1) and returns the new value. Anything but exactly one matched
// row is an error.
Result take(QSqlDatabase db, const QString &column, int registro = 1);

// The administrator's typed value for a counter he was shown as `shown` (NULL shown
// as 0, an emptied edit as 0): it holds when nobody took a number since, otherwise
// the counter never goes below a number taken meanwhile. One statement; the value
// stored is read back, so call it inside the transaction that writes the rest.
Result setTyped(QSqlDatabase db, const QString &column, qint64 shown, qint64 typed, int registro = 1);

// Reads the current value without changing it (0 for NULL); for display only.
Result peek(QSqlDatabase db, const QString &column, int registro = 1);

} // namespace tav::counters
