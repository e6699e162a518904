#include "platform/report/Format.h"
#include "platform/Days.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace tav::report {

QString formatDecimal(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

QString formatMoney(double v)
{
    const bool negative = v < 0 && std::round(std::fabs(v) * 100) != 0;
    QString digits = QString::number(std::fabs(v), 'f', 2);
    const int dot = digits.indexOf(QLatin1Char('.'));
    QString whole = digits.left(dot);
    const QString frac = digits.mid(dot);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + frac;
}

QString formatValue(const QVariant &v, Format f)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (f) {
    case Format::Text:
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(QStringLiteral("hh:mm"));
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    case Format::Integer:
        return QString::number(qint64(std::llround(v.toDouble())));
    case Format::Decimal2:
        return formatDecimal(v.toDouble(), 2);
    case Format::Money:
        return formatMoney(v.toDouble());
    case Format::Date: {
        QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!d.isValid() && v.typeId() == QMetaType::QString)
            d = QDate::fromString(v.toString(), Qt::ISODate);
        if (d.isValid() && isEmptyDate(d))
            return QString();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
    }
    case Format::Time: {
        const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : v.toString();
    }
    case Format::DateTime:
        return isEmptyDate(v.toDateTime().date()) ? QString() : v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    return v.toString();
}

} // namespace tav::report
