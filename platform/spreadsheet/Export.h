#pragma once
// The spreadsheet export of the windows: a new workbook with the title block, a
// heading row and one row per record, saved under the title and a timestamp and
// opened with the desktop's program. The file is kept.
#include "platform/spreadsheet/XlsxWriter.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QAbstractItemModel;

namespace tav::sheet {

struct TitleBlock {
    QString company;                              // row 1
    QString product = QStringLiteral("Tavelmor"); // row 2 ("Tavelmor" or "Almoxarifado")
    QString title;                                // row 3
    QStringList filters;                          // one row each, blank entries give blank rows
};

struct ExportTable {
    TitleBlock title;
    QStringList headings;
    // Fills the next record; false when there is none.
    std::function<bool(QVector<QVariant> &)> next;
    DateMode dates = DateMode::Text;
    QString sheetName;
    // How many records next gives, when known: from kStreamingRows on, the workbook
    // streams (XlsxWriter::Memory::Streaming).
    qint64 rowCount = -1;
};

constexpr qint64 kStreamingRows = 10000;

// A model that knows its fields' types gives, under this role, the value a cell holds
// (a TimeValue, a MoneyValue, a date; a null for an empty one): a database's time of
// day often arrives as a text. Without it, exportModel writes the edit value.
constexpr int kSheetValueRole = Qt::UserRole + 0x5E7;

struct ExportOptions {
    bool offersOfficeChoice = false; // the window has "Abrir com Open-Office"
    bool useOffice = false;          // ... and it is ticked
    QString folder;                  // empty: exportFolder()
    bool open = true;
};

struct ExportResult {
    bool ok = false;
    QString path;
    int cutCells = 0; // texts cut to the cell limit (the user was told)
};

// The folder exports land in: the one set by setExportFolder (a setting), else the
// user's documents folder.
QString exportFolder();
void setExportFolder(const QString &folder);
// A new file name in folder made of the title and a timestamp, within the 255 bytes
// a file name holds; never an existing file.
QString exportFileName(const QString &folder, const QString &title);

// Writes the title block rows, the headings and the records; first row 1.
// Returns the next free row.
int writeTable(XlsxWriter &writer, const ExportTable &table);

// The export rule; messages go through the prompt.
ExportResult exportaPlanilha(const ExportTable &table, const ExportOptions &options = {});

// A grid as it stands: row 1 the headings of the model, from row 2 one row per model
// row; binary (large-object) values are skipped. sheetName names the sheet.
ExportResult exportModel(const QAbstractItemModel &model, const QString &sheetName,
                         const QString &title, const ExportOptions &options = {});

} // namespace tav::sheet
