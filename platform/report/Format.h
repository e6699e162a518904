#pragma once
// The printed forms of values, whatever the machine's locale: dates dd/mm/yyyy,
// times hh:mm, decimal "." and thousands ",".
//
// The display masks the report windows name map to the formats below through
// maskFormat(): a mask's "," and "." print as the thousands and decimal
// separators of Money (the program's one money format), "$" and "%" are printed
// as they stand (no scaling), and a negative value takes the mask's second section
// ("-" when it has none). Numbers round half away from zero on the value as it was
// written (1.005 prints 1.01), and a value that rounds to zero prints without sign.
#include <QString>
#include <QVariant>

namespace tav::report {

enum class Format {
    Text,         // as it stands
    Integer,      // 1234
    Decimal2,     // 1234.50
    Money,        // 1,234.50 (negative -1,234.50): "#,0.00;-#,0.00", "##,###,##0.00"
    Date,         // dd/mm/yyyy
    Time,         // hh:mm: "hh:nn"
    DateTime,     // dd/mm/yyyy hh:mm
    Thousands0,   // 1,235 (negative -1,235): "#,0;-#,0"
    Thousands1,   // 1,234.5: "#,0.0"
    Thousands3,   // 1,234.500: "#,0.000;-#,0.000"
    Parens2,      // 1,234.50 (negative (1,234.50)): "#,0.00;(#,0.00)"
    Parens3,      // 1,234.500 (negative (1,234.500)): "#,0.000;(#,0.000)"
    DollarParens2, // $1,234.50 (negative ($1,234.50)): "$#,0.00;($#,0.00)"
    Percent2,     // 1234.50 % (no scaling): "0.00 %"
    ShortDate,    // dd/mm/yy: "dd/mm/yy"
    HourMinute,   // 9:05: "h:nn"
};

QString formatValue(const QVariant &v, Format f);
QString formatMoney(double v);
QString formatDecimal(double v, int decimals = 2);

// The format of a display mask as the report windows write it ("#,0.000;-#,0.000");
// an unknown mask gives Text and *ok false.
Format maskFormat(const QString &mask, bool *ok = nullptr);

} // namespace tav::report
