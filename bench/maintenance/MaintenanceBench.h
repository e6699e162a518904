#pragma once
// Maintenance sending and returns on the benchmark database: the list of free units
// of an item with 1,000 units, one sending and one whole return, and N processes
// sending and taking back the same units and quantities at once, with a final check
// of stock, open rows and units. Its own items (codes 1999xxxx / 2999xxxx) and the
// location "BenchManut" are made before and removed after.
#include "data/Db.h"

#include <QString>
#include <cstdio>

namespace tav::bench {

struct MaintenanceBenchOptions {
    int runs = 20;          // timed repetitions per single figure (the median is printed)
    int processes = 8;      // concurrent workers
    int actions = 200;      // actions per worker
    int units = 1000;       // units of the listed item
    int sharedUnits = 40;   // numbered units the workers fight over
    QString program;        // this benchmark's executable, started once per worker
    bool reports = true;    // the asset register, history and overdue list figures
    bool pdf = true;        // ... with the asset register's PDF
};

// Runs every figure and prints one "name: value unit" line each; false on a failure
// of the run itself. The final check's mismatches are printed, not a failure.
bool runMaintenanceBench(const db::Params &params, const MaintenanceBenchOptions &o, FILE *out,
                         int *mismatches = nullptr);

// The asset register of every tool unit, the history's opening and the overdue
// lists (runMaintenanceBench calls it after its own items are gone).
bool runMaintenanceReportsBench(QSqlDatabase db, int runs, bool pdf, FILE *out);

// One worker process: `actions` random sends and returns of the shared items,
// seeded by `index`. Prints "done <ok> <refused> <errors>".
int runMaintenanceWorker(const db::Params &params, int index, int actions);

} // namespace tav::bench
