#include "shell/formats/Formats.h"

#include "platform/Days.h"

#include <QDateTime>
#include <QRegularExpression>

#include <clocale>

namespace tav::fmt {

// The program's one date text (platform/Days): an empty date reads blank.
QString date(const QDate &d) { return shownDate(d); }

QDate parseDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QDate parseDateOver(const QString &text, const QDate &shown)
{
    static const QRegularExpression digit(QStringLiteral("\\d"));
    if (!text.contains(digit) && isEmptyDate(shown))
        return shown;
    return parseDate(text);
}

QString time(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString();
}

QTime parseTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
}

QString dateTime(const QDateTime &dt) { return shownDateTime(dt); }

QLocale programLocale()
{
    QLocale l = QLocale::c();
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    return l;
}

QString number(double v, int decimals, bool thousands)
{
    QLocale l = QLocale::c();
    l.setNumberOptions(thousands ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', decimals);
}

double parseNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool good = false;
    double v = 0;
    if (!t.contains(QLatin1Char(',')))
        v = programLocale().toDouble(t, &good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

namespace {
// Sunday first, as the program's tables are kept.
const char *const kShortDays[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sab"};
const char *const kLongDays[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
const char *const kShortMonths[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                    "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
const char *const kLongMonths[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                                   "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
int sundayFirst(int dayOfWeek) { return dayOfWeek % 7; } // 7 (Sunday) -> 0
} // namespace

QString shortDayName(int d) { return d >= 1 && d <= 7 ? QString::fromUtf8(kShortDays[sundayFirst(d)]) : QString(); }
QString longDayName(int d) { return d >= 1 && d <= 7 ? QString::fromUtf8(kLongDays[sundayFirst(d)]) : QString(); }
QString shortMonthName(int m) { return m >= 1 && m <= 12 ? QString::fromUtf8(kShortMonths[m - 1]) : QString(); }
QString longMonthName(int m) { return m >= 1 && m <= 12 ? QString::fromUtf8(kLongMonths[m - 1]) : QString(); }

QVector<MonthWindow> monthWindows(const QDate &base)
{
    QVector<MonthWindow> out;
    if (!base.isValid())
        return out;
    // From the first of the month, so a base on the 31st never skips a short month.
    const QDate start(base.year(), base.month(), 1);
    out.reserve(kMonthWindows);
    for (int k = 0; k < kMonthWindows; ++k) {
        const QDate first = start.addMonths(-k);
        out.append({first, first.addDays(first.daysInMonth() - 1),
                    shortMonthName(first.month()).toUpper() + QLatin1Char('/') + QString::number(first.year())});
    }
    return out;
}

void applyProgramFormats()
{
    // Qt reads the machine's locale once; the default we set here is what every
    // widget (spin boxes, validators, item views) uses from now on.
    QLocale::setDefault(programLocale());
}

namespace {
// The parts of the locale Qt reads, and LANG behind them.
const char *const kLocaleVars[] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_MESSAGES",
                                   "LC_MEASUREMENT", "LC_COLLATE", "LANG"};
} // namespace

PortugueseDates::PortugueseDates()
{
    for (const char *name : kLocaleVars)
        m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    // LC_ALL would win over the time part: its value goes to LANG for the moment.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        for (const char *name : kLocaleVars)
            if (qEnvironmentVariableIsSet(name) && qstrcmp(name, "LC_ALL") != 0)
                qputenv(name, all);
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", QByteArrayLiteral("pt_BR.UTF-8"));
}

void PortugueseDates::done()
{
    if (m_done)
        return;
    m_done = true;
    for (const Saved &s : m_saved) {
        if (s.set)
            qputenv(s.name, s.value);
        else
            qunsetenv(s.name);
    }
    // Built while LC_TIME named a locale the C library may not have, which leaves
    // it at "C": take the machine's again.
    std::setlocale(LC_ALL, "");
}

} // namespace tav::fmt
