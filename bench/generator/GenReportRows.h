#pragma once
// The rows the report windows and the console read and the rest of the generator
// does not write: see GenReportRows.cpp.
#include "bench/generator/BenchData.h"

#include <QSqlDatabase>
#include <QString>

namespace tav::bench {

// Run last, after the main data (it reads the catalogues, employees and history).
bool generateReportRows(QSqlDatabase db, const GeneratorOptions &options, QString *error = nullptr);

} // namespace tav::bench
