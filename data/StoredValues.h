#pragma once
// What a recorder may store in a quantity, value or date column. The columns are
// DOUBLE and DATE and would take almost anything (a NaN fails the statement, an
// invalid QDate binds NULL, year 1 or 9999 is stored as given): a row that then drops
// out of every period list or turns a stock negative is lost data. Every recorder
// checks what it was handed here before it writes, so the rule is one.
#include <QDate>
#include <QString>

namespace tav::values {

// A quantity stays exact to four decimals in a DOUBLE far beyond this, and no store
// counts a billion of one item; a value (money) likewise to the cent.
constexpr double kMaxQuantity = 1e9;
constexpr double kMaxValue = 1e11;
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2099;

bool isQuantity(double q);       // finite, > 0, below kMaxQuantity
bool isQuantityOrZero(double q); // finite, >= 0, below kMaxQuantity
bool isSignedQuantity(double q); // finite, |q| below kMaxQuantity (a correction either way)
bool isValue(double v);          // finite, >= 0, below kMaxValue
bool isDate(const QDate &d);     // valid, years kFirstYear..kLastYear
// A date that may be left out: null, the empty date 30/12/1899 the system writes for
// "none", or isDate.
bool isOptionalDate(const QDate &d);

QString invalidQuantity(); // "Quantidade inválida."
QString invalidValue();    // "Valor inválido."
QString invalidDate();     // "Data inválida."

} // namespace tav::values
