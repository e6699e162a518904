#pragma once
// Benchmark of the requests and the transfers to other warehouses: the windows'
// opening, "Consulta a receber" for all items, the request list of 500 lines, and
// workstations numbering requests and transfers and saving, changing, deleting and
// duplicating transfer lines of the same items and locations at once.
#include "bench/generator/BenchMain.h"
#include "data/Db.h"

#include <QString>
#include <cstdio>

namespace tav::bench {

struct RequestBenchOptions : WorkstationOptions {
    int operations = 150; // per workstation
    int transfers = 2000; // transfers of 5 lines the benchmark adds when the database has fewer
    bool windows = true;
};

bool runRequestBench(QSqlDatabase db, const db::Params &params, const RequestBenchOptions &o, std::FILE *out);

struct RequestTally {
    int done = 0, errors = 0;
};
RequestTally requestWorker(const db::Params &params, const QString &connection, quint64 seed, int operations);

} // namespace tav::bench
