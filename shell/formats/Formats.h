#pragma once
// The program's fixed formats, whatever the machine's locale: dates "dd/mm/yyyy",
// times "hh:mm", decimal ".", thousands ",", Portuguese day and month names.
#include <QDate>
#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVector>

namespace tav::fmt {

QString date(const QDate &d);        // "dd/mm/yyyy"; blank for null, invalid or 30/12/1899
QDate parseDate(const QString &text); // "d/m/yyyy" or "dd/mm/yyyy"; null when invalid
// A date field read back over the date it was filled with: left blank where an empty
// date (30/12/1899) was shown blank, it gives that date back, so saving keeps it.
QDate parseDateOver(const QString &text, const QDate &shown);
QString time(const QTime &t);        // "hh:mm"
QTime parseTime(const QString &text);
QString dateTime(const QDateTime &dt); // "dd/mm/yyyy hh:mm"; blank as date()

// Numbers: "." decimal, "," thousands.
QString number(double v, int decimals = 2, bool thousands = true);
// "2.5" is two and a half; "2,5" is refused (ok false), as are thousands separators.
double parseNumber(const QString &text, bool *ok = nullptr);

// Names, day 1 = Monday … 7 = Sunday (QDate::dayOfWeek), month 1 … 12.
QString shortDayName(int dayOfWeek);   // "Seg" …, "Sab", "Dom"
QString longDayName(int dayOfWeek);    // "Segunda" …, "Sábado", "Domingo"
QString shortMonthName(int month);     // "Jan" … "Dez"
QString longMonthName(int month);      // "Janeiro" … "Dezembro"

// Calendar month k months before a base date's month (k = 0 … 6 of monthWindows):
// its first and last day and its heading, the short name upper-cased and the year
// ("MAR/2024"). The six-month comparison takes the clock's today as base, the
// console its end date; the days stay dates, never texts read back.
struct MonthWindow {
    QDate first, last;
    QString heading;
};
constexpr int kMonthWindows = 7; // the base month and the six before it
QVector<MonthWindow> monthWindows(const QDate &base); // empty for an invalid base

// The locale every widget of the program uses ("." decimal, "," group, no locale
// of the machine's), set as Qt's default locale by applyProgramFormats.
QLocale programLocale();
// AcertaPadraoData: run at start before any window exists; later changes of the
// machine's regional settings do not reach a running program.
void applyProgramFormats();

// The standard file dialogs list dates by the machine's locale, which Qt reads once
// while the application object is built: around that construction this scope makes
// the time part of it Portuguese ("19/12/2026 19:28"), and done() (or the end of the
// scope) gives the environment and the C library's locale back as they were.
// Numbers keep the program's own format.
class PortugueseDates {
public:
    PortugueseDates();
    ~PortugueseDates() { done(); }
    PortugueseDates(const PortugueseDates &) = delete;
    PortugueseDates &operator=(const PortugueseDates &) = delete;
    void done();

private:
    struct Saved {
        const char *name;
        bool set;
        QByteArray value;
    };
    QList<Saved> m_saved;
    bool m_done = false;
};

} // namespace tav::fmt
