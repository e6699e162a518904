#pragma once
// A new .xlsx written cell by cell (libxlsxwriter). Texts go to the shared strings,
// numbers stay numbers; formulas are never written (libxlsxwriter stores their
// results as 0).
#include <QDate>
#include <QString>
#include <QVariant>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tav::sheet {

// How a QDate value lands in a cell.
enum class DateMode { Text, Value }; // "dd/mm/yyyy" text, or a date serial shown dd/mm/yyyy

class XlsxWriter {
public:
    explicit XlsxWriter(const QString &path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    bool isOpen() const { return m_book != nullptr; }
    // Starts a sheet (name cut to the 31 characters a sheet name allows); the cells
    // below go to it. Row and column count from 1, as the windows count them.
    bool addSheet(const QString &name = QString());
    void writeText(int row, int col, const QString &text);
    void writeNumber(int row, int col, double value);
    void writeDate(int row, int col, const QDate &date); // a date value
    // By the value's type: numbers as numbers, dates by mode, booleans as "S"/"N"
    // texts; null writes nothing.
    void writeValue(int row, int col, const QVariant &value, DateMode dates = DateMode::Text);
    // Writes the file; false and *error when it cannot be written.
    bool close(QString *error = nullptr);

private:
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_dateFormat = nullptr;
    QString m_path;
    int m_sheets = 0;
    bool m_failed = false;
};

QString dateText(const QDate &d); // "dd/mm/yyyy"

} // namespace tav::sheet
