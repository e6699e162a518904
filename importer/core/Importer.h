#pragma once
// The import of one workbook into the table of a choice (Button3Click).
//
// The whole sheet is read and checked first; nothing is written when it cannot be
// read. Then, in one transaction: the look-up tables are completed (each table read
// once, by the values the sheet names), and the records are written in ascending key
// order by multi-row statements; a statement that fails runs again row by row to
// find its row, and that row is left out while the others are written. In the
// protected mode a record whose key exists (also one another workstation added
// meanwhile) is listed, not touched. A deadlock runs the whole import again; any
// other failure of the run writes nothing. Cells reach the statements only as bound
// values; table and column names come from the field tables.
#include "importer/core/Fields.h"
#include "platform/spreadsheet/WorkbookReader.h"

#include <QSqlDatabase>
#include <QVector>
#include <functional>

namespace tav::importer {

struct SheetRow {
    int sheetRow = 0;        // 2 for the first data row
    QVector<QString> texts;  // per field of the list; null where the field is unchecked
};

// Reads the first sheet: row 1 skipped, column n = the n-th checked field, up to the
// first empty key (units: any of the three) or the first blank row.
bool readRows(const QString &path, const TableLayout &layout, const QVector<bool> &checked,
              QVector<SheetRow> *rows, QString *error);
// The same from rows already in memory (index 0 is row 1).
QVector<SheetRow> rowsFrom(const QVector<sheet::CellRow> &cells, const TableLayout &layout,
                           const QVector<bool> &checked);

struct Listed {      // a record not inserted (TblInconsiste)
    QString registro;
    QString tipo;
    QString descricao;
};

struct LeftOut {     // a row that could not be written
    int sheetRow = 0;
    QString key;
    QString reason;
};

struct Options {
    bool protect = true; // "Não sobreescrever registros na importação"
    int batchRows = 1000; // rows per statement (fewer when the row has many columns)
};

struct Result {
    bool ok = false;       // read, written and committed
    QString error;         // why nothing was written
    int rowsRead = 0;
    int written = 0;
    int attempts = 0;      // 1 unless a deadlock ran it again
    QVector<Listed> listed;   // sorted by Registro
    QVector<LeftOut> leftOut; // in sheet order
    QStringList writtenKeys;  // keys of the records written (units: code + "/" + asset)
    QStringList listedKeys;   // keys found existing in the protected mode
};

Result importRows(QSqlDatabase db, const TableLayout &layout, const QVector<bool> &checked,
                  const QVector<SheetRow> &rows, const Options &options = {});
Result importWorkbook(QSqlDatabase db, const QString &path, const TableLayout &layout,
                      const QVector<bool> &checked, const Options &options = {});

// "Importação finalizada", with the rows left out (the first 20 and a count).
QString finishedMessage(const Result &r);

} // namespace tav::importer
