/*
 * Turns values into the text a report prints and maps display masks to formats. formatValue()
 * picks a branch by format: the grouped, parenthesised and percent styles fill a NumberMask and go
 * through formatNumber(), which lets roundedDigits() round on decimal text instead of on the
 * binary value. Dates and times are first extracted from the variant, and a value that does not
 * convert there falls back to its own text. The only lasting state is the constant mask table.
 */
#include "platform/report/Format.h"
#include "platform/Days.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <charconv>
#include <cmath>
#include <string>

namespace tav::report {

namespace {

// |v| rounded half away from zero at `decimals` places, as whole and fraction
// digits. Rounded from the shortest text that reads back as v, so a stored 1.005
// is rounded as 1.005 and not as its binary neighbour 1.00499999...
void roundedDigits(double a, int decimals, std::string &whole, std::string &frac)
{
    // Room for any finite double in fixed notation; the largest ones need 309 digits before the
    // point.
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed);
    std::string s = ec == std::errc() ? std::string(buf, end) : QString::number(a, 'f', decimals).toStdString();
    const size_t dot = s.find('.');
    whole = s.substr(0, dot);
    frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    // The first dropped digit alone decides: 1.005 at 2 places has the fraction "005", whose third
    // digit is 5, so "100" is raised to "101" and splits into 1 and 01.
    const bool up = int(frac.size()) > decimals && frac[size_t(decimals)] >= '5';
    // Cuts a long fraction and pads a short one with zeros, so 0.5 at 2 places has the fraction
    // "50".
    frac.resize(size_t(decimals), '0');
    if (!up)
        return;
    std::string digits = whole + frac;
    int i = int(digits.size()) - 1;
    // The carry runs left through the nines. 9.995 at 2 places gives "999", which becomes "000"
    // and gains a leading 1: "1000", split as 10 and 00.
    while (i >= 0 && digits[size_t(i)] == '9')
        digits[size_t(i--)] = '0';
    if (i < 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[size_t(i)];
    // Split from the right, since the whole part may have grown by one digit.
    whole = digits.substr(0, digits.size() - size_t(decimals));
    frac = digits.substr(digits.size() - size_t(decimals));
}

// The defaults are the Money format; formatMoney() passes them unchanged.
struct NumberMask {
    int decimals = 2;
    bool thousands = true;
    const char *prefix = "";
    const char *suffix = "";
    bool parens = false; // a negative value in parentheses instead of "-"
};

QString formatNumber(double v, const NumberMask &m)
{
    // Infinity and NaN have no digits to round or group.
    if (!std::isfinite(v))
        return QString::number(v);
    std::string whole, frac;
    roundedDigits(std::fabs(v), m.decimals, whole, frac);
    // Tested on the rounded digits, so -0.004 at 2 places prints 0.00 without a sign.
    const bool zero = whole.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
    const bool negative = v < 0 && !zero;
    QString w = QString::fromLatin1(whole.data(), qsizetype(whole.size()));
    if (m.thousands)
        for (qsizetype i = w.size() - 3; i > 0; i -= 3)
            w.insert(i, QLatin1Char(','));
    QString out = QLatin1String(m.prefix) + w;
    if (m.decimals > 0)
        out += QLatin1Char('.') + QString::fromLatin1(frac.data(), qsizetype(frac.size()));
    out += QLatin1String(m.suffix);
    if (!negative)
        return out;
    // The prefix and suffix are already in place, so parentheses enclose them: ($1,234.50).
    return m.parens ? QLatin1Char('(') + out + QLatin1Char(')') : QLatin1Char('-') + out;
}

// A value a number mask prints; a text that is no number prints as it stands.
bool numberOf(const QVariant &v, double *out)
{
    // A failed conversion leaves 0 in *out, so callers must look at the result before using the
    // number.
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok;
}

} // namespace

QString formatDecimal(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

QString formatMoney(double v)
{
    return formatNumber(v, NumberMask{});
}

// The lookup needs the exact spelling; masks are not parsed, so "#,##0.00" is unknown although it
// resembles a listed one.
Format maskFormat(const QString &mask, bool *ok)
{
    static const QHash<QString, Format> masks{
        {QStringLiteral("#,0.00;-#,0.00"), Format::Money},
        {QStringLiteral("##,###,##0.00"), Format::Money},
        {QStringLiteral("#,0.000;-#,0.000"), Format::Thousands3},
        {QStringLiteral("#,0;-#,0"), Format::Thousands0},
        {QStringLiteral("#,0.0"), Format::Thousands1},
        {QStringLiteral("#,0.00;(#,0.00)"), Format::Parens2},
        {QStringLiteral("#,0.000;(#,0.000)"), Format::Parens3},
        {QStringLiteral("$#,0.00;($#,0.00)"), Format::DollarParens2},
        {QStringLiteral("0.00 %"), Format::Percent2},
        {QStringLiteral("0.00"), Format::Decimal2},
        {QStringLiteral("dd/mm/yyyy"), Format::Date},
        {QStringLiteral("dd/mm/yy"), Format::ShortDate},
        {QStringLiteral("h:nn"), Format::HourMinute},
        {QStringLiteral("hh:nn"), Format::Time},
    };
    const auto it = masks.constFind(mask);
    if (ok)
        *ok = it != masks.cend();
    return it == masks.cend() ? Format::Text : it.value();
}

QString formatValue(const QVariant &v, Format f)
{
    // A null value prints as nothing, not as 0 or an empty date.
    if (v.isNull() || !v.isValid())
        return QString();
    double number = 0;
    // A date-time contributes its date part, and a string that gives no date is read again as ISO.
    // An invalid result tells the caller to print the original text.
    auto dateOf = [&v]() {
        QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!d.isValid() && v.typeId() == QMetaType::QString)
            d = QDate::fromString(v.toString(), Qt::ISODate);
        return d;
    };
    auto timeOf = [&v]() { return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime(); };
    switch (f) {
    case Format::Text:
        if (v.typeId() == QMetaType::QDate)
            return shownDate(v.toDate());
        if (v.typeId() == QMetaType::QDateTime)
            return shownDateTime(v.toDateTime());
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(QStringLiteral("hh:mm"));
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints 0.3.
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    case Format::Integer:
        // llround() takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return QString::number(qint64(std::llround(v.toDouble())));
    case Format::Decimal2:
        return formatDecimal(v.toDouble(), 2);
    case Format::Money:
        return numberOf(v, &number) ? formatMoney(number) : v.toString();
    case Format::Thousands0:
    case Format::Thousands1:
    case Format::Thousands3:
    case Format::Parens2:
    case Format::Parens3:
    case Format::DollarParens2:
    case Format::Percent2: {
        if (!numberOf(v, &number))
            return v.toString();
        NumberMask m;
        // Parens2, DollarParens2 and Percent2 take the final 2.
        m.decimals = f == Format::Thousands0 ? 0 : f == Format::Thousands1 ? 1
                     : f == Format::Thousands3 || f == Format::Parens3 ? 3 : 2;
        m.parens = f == Format::Parens2 || f == Format::Parens3 || f == Format::DollarParens2;
        m.prefix = f == Format::DollarParens2 ? "$" : "";
        // Percentages are not grouped: 1234.5 prints 1234.50 %.
        m.thousands = f != Format::Percent2;
        m.suffix = f == Format::Percent2 ? " %" : "";
        return formatNumber(number, m);
    }
    case Format::Date:
    case Format::ShortDate: {
        const QDate d = dateOf();
        return d.isValid() ? shownDate(d, f == Format::ShortDate) : v.toString();
    }
    case Format::Time:
    case Format::HourMinute: {
        const QTime t = timeOf();
        // Qt writes minutes as "mm" where the masks have "nn"; five past nine prints 09:05 for
        // Time and 9:05 for HourMinute.
        return t.isValid() ? t.toString(f == Format::Time ? QStringLiteral("hh:mm") : QStringLiteral("h:mm")) : v.toString();
    }
    case Format::DateTime:
        return shownDateTime(v.toDateTime());
    }
    return v.toString();
}

} // namespace tav::report
