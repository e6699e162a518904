#pragma once
// Benchmark of the purchases on the benchmark database: the invoice window's opening
// and its move to the next invoice, the statements of a 200-line invoice, one line
// with 100 units, an order of 200 lines received at once, and workstations recording
// lines of the same items and locations at once (with units and generated numbers).
#include "bench/generator/BenchMain.h"
#include "data/Db.h"

#include <QString>
#include <cstdio>

namespace tav::bench {

struct PurchaseBenchOptions : WorkstationOptions {
    int lines = 200;      // per workstation
    int orderLines = 200;
    bool windows = true;  // time the invoice window (needs a QApplication)
};

bool runPurchaseBench(QSqlDatabase db, const db::Params &params, const PurchaseBenchOptions &o, std::FILE *out);

struct PurchaseTally {
    int done = 0, refused = 0, errors = 0;
};
// One workstation of the concurrency figure.
PurchaseTally purchaseWorker(const db::Params &params, const QString &connection, quint64 seed, int lines);

} // namespace tav::bench
