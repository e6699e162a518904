#pragma once
// The printed forms of values, whatever the machine's locale: dates dd/mm/yyyy,
// times hh:mm, decimal "." and thousands ",".
#include <QString>
#include <QVariant>

namespace tav::report {

enum class Format {
    Text,     // as it stands
    Integer,  // 1234
    Decimal2, // 1234.50
    Money,    // 1,234.50 (negative -1,234.50)
    Date,     // dd/mm/yyyy
    Time,     // hh:mm
    DateTime, // dd/mm/yyyy hh:mm
};

QString formatValue(const QVariant &v, Format f);
QString formatMoney(double v);
QString formatDecimal(double v, int decimals = 2);

} // namespace tav::report
