#pragma once
// The write-offs of miscellaneous items the large database holds: `baixainsumos`
// rows (from holdings and from stock, over every supplier) and the `consumidos`
// rows of misc items booked as consumed, about 100k rows at scale 1.0.
#include "bench/generator/BenchData.h"

#include <QSqlDatabase>
#include <QString>

namespace tav::bench {

// Runs after the main generator (it reads the employees, items, suppliers and
// locations written). False (and *error) when a statement fails.
bool generateMiscWriteoffs(QSqlDatabase db, const GeneratorOptions &options, QString *error = nullptr);

} // namespace tav::bench
