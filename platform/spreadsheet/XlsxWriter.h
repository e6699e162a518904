#pragma once
// A new .xlsx written cell by cell (libxlsxwriter). Texts go to the shared strings,
// numbers stay numbers; formulas are never written (libxlsxwriter stores their
// results as 0). The workbook is written under a temporary name in the same folder
// and renamed when complete, so a failed export never leaves half a file.
//
// A large export streams: each row goes to the sheet's temporary file (in the
// workbook's folder, not a /tmp that may live in memory) as soon as a later row is
// begun, and texts are written inline in their cells instead of the shared-strings
// table, so memory stays flat however many rows come. Rows must then come in order:
// a cell of a row already passed is refused and the workbook is not written.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tav::sheet {

// How a QDate value lands in a cell.
enum class DateMode { Text, Value }; // "dd/mm/yyyy" text, or a date serial shown dd/mm/yyyy

// A time of day a cell holds as a time value (a day fraction shown hh:mm). A plain
// QTime stays "hh:mm" text, as most exports write it; an export asks for the value
// cell by cell with timeValue.
struct TimeValue {
    QTime time;
};
// Null when the time is not valid: an empty cell.
QVariant timeValue(const QTime &time);

// A sum of money a cell holds as a number shown with two decimals ("#,##0.00").
struct MoneyValue {
    double value = 0;
};
// Null when the value is not finite: an empty cell.
QVariant moneyValue(double value);

class XlsxWriter {
public:
    enum class Memory { Whole, Streaming };
    explicit XlsxWriter(const QString &path, Memory memory = Memory::Whole);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    bool isOpen() const { return m_book != nullptr; }
    bool streaming() const { return m_streaming; }
    // Starts a sheet (named by sheetName's rules); the cells below go to it. Row and
    // column count from 1, as the windows count them.
    bool addSheet(const QString &name = QString());
    // A text longer than a cell holds is cut to kMaxCellText and counted.
    void writeText(int row, int col, const QString &text);
    void writeNumber(int row, int col, double value); // not finite: an empty cell
    void writeDate(int row, int col, const QDate &date); // a date value
    void writeDateTime(int row, int col, const QDateTime &when); // date and time value
    void writeTime(int row, int col, const QTime &time); // a time value; not valid: empty
    void writeMoney(int row, int col, double value);      // a number shown "#,##0.00"; not finite: empty
    // By the value's type: numbers as numbers, dates by mode, a TimeValue as a time, a
    // MoneyValue as money,
    // QTime as "hh:mm" text, booleans as "S"/"N" texts; null writes nothing.
    void writeValue(int row, int col, const QVariant &value, DateMode dates = DateMode::Text);
    // Writes the file; false and *error when it cannot be written.
    bool close(QString *error = nullptr);
    // Texts cut to the cell limit so far.
    int cutCells() const { return m_cut; }

    static constexpr int kMaxCellText = 32767;

private:
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
    lxw_format *m_timeFormat = nullptr;
    lxw_format *m_moneyFormat = nullptr;
    QString m_path;
    QString m_partPath; // what libxlsxwriter writes; renamed to m_path when complete
    QByteArray m_tmpDir; // the streaming sheets' temporary files, kept for the library
    QStringList m_sheetNames;
    int m_sheets = 0;
    int m_cut = 0;
    bool m_failed = false;
    bool m_streaming = false;
};

QString dateText(const QDate &d); // "dd/mm/yyyy"

// A sheet name the format accepts: no []:*?/\ (each becomes "_"), no apostrophe
// at either end, at most 31 characters; empty: "Planilha".
QString sheetName(const QString &name);
// A literal "_xHHHH_" in a text escaped so a reader gives it back as typed.
QString escapeCellText(const QString &text);
// The reader's side: every "_xHHHH_" back to its character.
QString unescapeCellText(const QString &text);

} // namespace tav::sheet

Q_DECLARE_METATYPE(tav::sheet::TimeValue)
Q_DECLARE_METATYPE(tav::sheet::MoneyValue)
