/*
 * Range checks for numbers and dates about to be stored, with the Portuguese messages for refused
 * ones.
 */
#include "data/StoredValues.h"

#include <cmath>

namespace tav::values {

bool isQuantity(double q) { return std::isfinite(q) && q > 0 && q < kMaxQuantity; }
bool isQuantityOrZero(double q) { return std::isfinite(q) && q >= 0 && q < kMaxQuantity; }
bool isSignedQuantity(double q) { return std::isfinite(q) && std::abs(q) < kMaxQuantity; }
bool isValue(double v) { return std::isfinite(v) && v >= 0 && v < kMaxValue; }

bool isDate(const QDate &d)
{
    return d.isValid() && d.year() >= kFirstYear && d.year() <= kLastYear;
}

bool isOptionalDate(const QDate &d)
{
    // The empty date lies before kFirstYear, so isDate alone would refuse it; a null date is not
    // valid and needs its own test too.
    return d.isNull() || d == QDate(1899, 12, 30) || isDate(d);
}

QString invalidQuantity() { return QStringLiteral("Quantidade inválida."); }
QString invalidValue() { return QStringLiteral("Valor inválido."); }
QString invalidDate() { return QStringLiteral("Data inválida."); }

} // namespace tav::values
