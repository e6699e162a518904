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
std::unique_ptr<WorkbookReader> makeXlsReader();

// A spreadsheet date serial (1900 system) as a date.
QDate serialToDate(double serial);

} // namespace tav::sheet
