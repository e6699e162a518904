#pragma once
// The employee and custody rows the people reports read and the rest of the
// generator does not write: see GenPeopleRows.cpp.
#include "bench/generator/BenchData.h"

#include <QSqlDatabase>
#include <QString>

namespace tav::bench {

// Run last (it reads the employees, their managements and the custody rows).
bool generatePeopleRows(QSqlDatabase db, const GeneratorOptions &options, QString *error = nullptr);

} // namespace tav::bench
