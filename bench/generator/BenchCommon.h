#pragma once
// What every benchmark program needs: the connection to the benchmark database,
// a tiny database for its smoke test, medians and memory figures.
#include "data/Db.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tav::bench {

double median(std::vector<double> v);
// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when unreadable.
long procStatusKb(const char *key);
inline double peakRssMb() { return procStatusKb("VmHWM:") / 1024.0; }

// The large database that bench_server.sh loaded ($BENCH_DIR/connection.env).
// socket: the server's socket, for the mariadb client.
bool benchConnection(db::Params *params, QString *socket, QString *error);

// A fresh database on the ctest fixture's server, made by the creation scripts and
// filled by the generator at scale (the smoke tests' tiny data).
bool smokeDatabase(const QString &name, double scale, db::Params *params, QString *error);
void dropSmokeDatabase(const QString &name);

// The concurrent part of a benchmark: `workers` copies of this program started with
// "--worker N --run RUN", the connection and `extra`, the password in
// BENCH_WORKER_PASSWORD; each prints "ok refused failed". A worker that fails or
// prints anything else counts as one failure. secs: from the first start to the last end.
struct WorkerTotals {
    int ok = 0, refused = 0, failed = 0;
    double secs = 0;
};
WorkerTotals runWorkers(int workers, const QString &run, const db::Params &p, const QStringList &extra);

} // namespace tav::bench
