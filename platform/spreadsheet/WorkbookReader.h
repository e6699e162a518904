#pragma once
// Reads workbooks for the importer: .xlsx (zip parts + XML) and the older .xls,
// behind one interface. Cells come as QString, double, QDate/QDateTime or bool;
// an empty cell is a null QVariant.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace tav::sheet {

using CellRow = QVector<QVariant>;

struct ReaderLimits {
    qint64 maxEntryBytes = 64ll * 1024 * 1024;  // one part of an .xlsx, uncompressed
    qint64 maxTotalBytes = 256ll * 1024 * 1024; // every part read, uncompressed
    int maxEntries = 10000;
    // Number cells formatted with leading zeros come as ShownNumber (the importer
    // stores what the sheet shows); other readers get the plain number.
    bool shownNumbers = false;
};

// A number and the text its cell's format shows ("00000000000000" shows 1234567000195
// as "01234567000195").
struct ShownNumber {
    double value = 0;
    QString shown;
};

class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;
    virtual bool open(const QString &path, QString *error) = 0;
    virtual QStringList sheetNames() const = 0;
    // Calls onRow(rowIndex from 0, cells from column 0) for every row that holds a
    // value, in order; onRow returns false to stop. False and *error on a fault.
    virtual bool readSheet(int index, const std::function<bool(int, const CellRow &)> &onRow,
                           QString *error) = 0;

    // Every row of a sheet, empty rows kept as empty rows.
    bool readAll(int index, QVector<CellRow> *rows, QString *error);
};

// The reader for the file's kind (by its first bytes), opened; nullptr and *error
// when the file is neither kind or cannot be read.
std::unique_ptr<WorkbookReader> openWorkbook(const QString &path, QString *error,
                                             const ReaderLimits &limits = {});

std::unique_ptr<WorkbookReader> makeXlsxReader(const ReaderLimits &limits = {});
std::unique_ptr<WorkbookReader> makeXlsReader(const ReaderLimits &limits = {});

// A spreadsheet date serial (1900 system) as a date.
QDate serialToDate(double serial);

// The text a number format made of digit places and literals shows for v, when the
// format pads with zeros ("00000", 000"."000"."000"-"00); a null string for any other
// format (decimals, thousands, dates: the value's own text is kept then).
QString zeroPaddedText(double v, const QString &formatCode);

} // namespace tav::sheet

Q_DECLARE_METATYPE(tav::sheet::ShownNumber)
