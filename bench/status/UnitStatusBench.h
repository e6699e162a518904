#pragma once
// Benchmark of the computed unit status: one page of 50 units per kind, every unit
// of every kind, and the same statements run by the mariadb client into /dev/null.
#include "data/Db.h"

#include <QSqlDatabase>
#include <cstdio>

namespace tav::bench {

struct UnitStatusBenchOptions {
    int runs = 5;
    QString client = QStringLiteral("mariadb"); // empty: skip the client timings
};

// Prints "name: value unit" lines to out; false when the database cannot be read.
bool runUnitStatusBench(QSqlDatabase db, const db::Params &params, const UnitStatusBenchOptions &options, std::FILE *out);

} // namespace tav::bench
