/*
 * Counts days between dates and gives the empty date its blank text; the order of a and b does not
 * matter.
 */
#include "platform/Days.h"

#include <cmath>

namespace tav {

int DiasEntre(const QDateTime &a, const QDateTime &b)
{
    if (a == b)
        return 1;
    // Calendar arithmetic on the wall-clock values: a day across a clock change is
    // still one day.
    const QDateTime wa(a.date(), a.time(), Qt::UTC);
    const QDateTime wb(b.date(), b.time(), Qt::UTC);
    const double days = std::abs(double(wa.msecsTo(wb))) / 86400000.0;
    // 36 hours is 1.5 days, and floor(2.0) gives 2; 11 hours is 0.46, and floor(0.96) gives 0.
    return int(std::floor(days + 0.5));
}

int DiasEntre(const QDate &a, const QDate &b)
{
    if (a == b)
        return 1;
    // Dates carry no time, so nothing needs rounding.
    return int(std::abs(a.daysTo(b)));
}

QDate dataVazia() { return QDate(1899, 12, 30); }

bool isEmptyDate(const QDate &d) { return !d.isValid() || d == dataVazia(); }

QString shownDate(const QDate &d, bool shortYear)
{
    return isEmptyDate(d) ? QString() : d.toString(shortYear ? QStringLiteral("dd/MM/yy") : QStringLiteral("dd/MM/yyyy"));
}

QString shownDateTime(const QDateTime &dt)
{
    return isEmptyDate(dt.date()) ? QString() : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

} // namespace tav
