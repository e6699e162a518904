/*
 * Turns typed workbook cells into text, and such text into integers, reals and dates, with the
 * decimal comma and day-first order written out here so that the machine's locale has no say. The
 * two cell readers share one number formatter and differ only on numbers that carry their own
 * shown form. The three parsers work on text alone: a pattern first refuses a wrong form, then the
 * conversion checks the range. A refusal, empty text included, comes back as nullopt and not as
 * zero.
 */
#include "importer/core/CellText.h"

#include "platform/spreadsheet/WorkbookReader.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace tav::importer {

namespace {

const QDate kDayZero(1899, 12, 31);

QString numberText(double v)
{
    if (!std::isfinite(v))
        return QString();
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Fifteen digits hide binary noise, so 0.1 + 0.2 gives 0.3. Very small and very large values
    // come out with an exponent, which the next step undoes.
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e')) {
        if (std::fabs(v) >= 1e15) {
            s = QString::number(v, 'f', 0);
        } else {
            // Enough decimals for 15 significant digits: for 0.00001234 the logarithm's floor is
            // -5, so 15 + 5 - 1 = 19 decimals, and dropping the trailing zeros leaves 0.00001234.
            s = QString::number(v, 'f', 15 - int(std::floor(std::log10(std::fabs(v)))) - 1);
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    s.replace(u'.', u',');
    return s;
}

} // namespace

QString displayedText(const QVariant &cell)
{
    if (!cell.isValid() || cell.isNull())
        return QString();
    // The id of a registered type is known only at run time, so it cannot be a case label in the
    // switch below.
    if (cell.typeId() == qMetaTypeId<sheet::ShownNumber>())
        return cell.value<sheet::ShownNumber>().shown;
    switch (cell.typeId()) {
    case QMetaType::QString:
        return cell.toString();
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return numberText(cell.toDouble());
    case QMetaType::Bool:
        return cell.toBool() ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
    case QMetaType::QDate: {
        const QDate d = cell.toDate();
        return d == kDayZero ? QStringLiteral("00:00") : d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = cell.toDateTime();
        if (dt.date() == kDayZero)
            return dt.time().toString(QStringLiteral("hh:mm"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    case QMetaType::QTime:
        return cell.toTime().toString(QStringLiteral("hh:mm"));
    default:
        return cell.toString();
    }
}

QString valueText(const QVariant &cell)
{
    if (cell.isValid() && cell.typeId() == qMetaTypeId<sheet::ShownNumber>())
        return numberText(cell.value<sheet::ShownNumber>().value);
    return displayedText(cell);
}

std::optional<qint32> toWhole(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(v);
}

std::optional<double> toReal(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    QString t = text.trimmed();
    // "1,5e3" becomes 1.5e3 and gives 1500; "1.234,5" never gets here, as the pattern has no place
    // for a point.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QDate> toDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int y = m.captured(3).toInt();
    // So 49 gives 2049 and 50 gives 1950; four digits are taken as written.
    if (m.captured(3).size() == 2)
        y += y >= 50 ? 1900 : 2000;
    const QDate d(y, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace tav::importer
