#pragma once
// The export of a chosen table to a new workbook (Button5Click) and the template
// (SpeedButton1Click). The export's columns are the checked fields in list order, so
// an exported workbook imports back with the same fields checked: row 1 their names,
// then the records in key order, read a page at a time (pictures never read). Texts
// are text cells (codes keep their zeros), numbers numbers, employee dates date
// cells shown dd/mm/yyyy; the value of an item is its UnitBase when above 0, else
// its last purchase price.
#include "importer/core/Fields.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav::importer {

struct ExportOutcome {
    bool ok = false;
    QString path;   // the workbook written (empty when the table had no row)
    int rows = 0;
    QString error;
};

// Writes the workbook to path.
ExportOutcome exportTable(QSqlDatabase db, const TableLayout &layout, const QVector<bool> &checked,
                          const QString &path, int pageRows = 1000);

// Row 1 holds the checked captions, asterisks kept.
bool writeTemplate(const TableLayout &layout, const QVector<bool> &checked, const QString &path,
                   QString *error = nullptr);

} // namespace tav::importer
