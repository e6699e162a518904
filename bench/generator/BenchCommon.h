#pragma once
// What every benchmark program needs: the connection to the benchmark database,
// a tiny database for its smoke test, medians and memory figures.
#include "bench/generator/Workers.h"
#include "data/Db.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QProcess;

namespace tav::bench {

double median(std::vector<double> v);
// The middle value, for an even count the upper one of the two; `empty` when there is none.
double upperMedian(std::vector<double> v, double empty);
// One figure on stdout: "name: value unit", two decimals.
void print(const char *name, double v, const char *unit);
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
// The same on the server `server` names (its account; its database is ignored): for a
// benchmark that changes so much that it needs a full-size database of its own.
bool freshDatabase(const db::Params &server, const QString &name, double scale, db::Params *params, QString *error);
void dropDatabase(const db::Params &server, const QString &name);

// The concurrent part of a benchmark: `workers` copies of this program started with
// "--worker N --run RUN", the connection and `extra`, the password in
// BENCH_WORKER_PASSWORD; each prints "ok refused failed". A worker that fails or
// prints anything else counts as one failure. secs: from the first start to the last end;
// overlap: the most workers inside their timed sections at once (WorkerPool).
struct WorkerTotals {
    int ok = 0, refused = 0, failed = 0;
    double secs = 0;
    int overlap = 0;
};
WorkerTotals runWorkers(int workers, const QString &run, const db::Params &p, const QStringList &extra);

// The delivery benchmarks' workers: `procs` copies of this program started with
// "--worker N arg", their stderr forwarded; the connection goes to them in the
// environment (exportConnection before the start, importConnection in the worker).
// They are started and let into their timed sections together (WorkerPool).
void exportConnection(const db::Params &p);
db::Params importConnection();
WorkerPool startWorkers(int procs, const QString &arg);
// A parallel run of this program on p: exportConnection, the clock started, worker i
// added with "--worker i" and extra(i), all started and waited for. The caller reads
// the clock where its figure ends.
struct PoolRun {
    WorkerPool pool;
    QElapsedTimer since;
};
// What such a run's figures say: the mismatches found, operations per second and the
// most workers inside their timed sections at once.
struct PoolFigures {
    int mismatches = 0;
    double perSec = 0;
    int overlap = 0;
};
PoolRun runWorkerPool(const db::Params &p, int procs, const std::function<QStringList(int)> &extra);
// Their parallel run on p: exportConnection, startWorkers, then every worker waited
// for, each one's line of `n` counts added to sum; failed: the workers that printed
// anything else. secs: from before the start until all were read.
struct CountedRun {
    WorkerPool pool;
    std::vector<int> sum;
    int failed = 0;
    double secs = 0;
};
CountedRun runCountingWorkers(const db::Params &p, int procs, const QString &arg, int n);
// The concurrency figure of a recording benchmark: setUp, runCountingWorkers, then
// check (the mismatches it counts in the database). When setUp fails nothing runs:
// the sums are 0 and mismatches -1.
struct CheckedRun {
    CountedRun run;
    int mismatches = -1;
    // count per second of the run, 0 when it did not run.
    double perSecond(double count) const { return mismatches < 0 ? 0 : count / run.secs; }
};
CheckedRun runCheckedWorkers(const std::function<bool()> &setUp, const db::Params &p, int procs, const QString &arg,
                             int n, const std::function<int(const CountedRun &)> &check);
// Under "--worker N ARG", the worker's whole run: work on its connection (it marks its
// own timed section), the counts it returns printed on one line; the exit code, -1 for
// the parent.
using CountingWork = std::function<std::vector<int>(QSqlDatabase db, int worker, int arg)>;
int runIfCountingWorker(const QStringList &args, const CountingWork &work);

// Milliseconds since the timer started.
inline double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }
// Median milliseconds of `runs` calls of f after one warm-up call (runs 0: the one call).
double timedMedian(int runs, const std::function<void()> &f);
// The same for a call that can fail: each failing call, the warm-up's too, adds one to *failures.
double timedMedian(int runs, const std::function<bool()> &f, int *failures);
// The first column of the statement's first row; empty when none or on failure.
QString firstValue(QSqlDatabase db, const QString &sql);
// The same as it came, the values bound; null when none or on failure.
QVariant queryValue(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {});
// The same as a number; -1 when none or on failure.
double queryNumber(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {});

// A statement of the benchmark's own: prepared with its values (runPrinted) or sent as
// it stands (execAsIs, for what cannot be prepared); on failure the statement and the
// error are printed to stderr.
bool runPrinted(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {});
bool execAsIs(QSqlDatabase db, const QString &sql);

// A statement with its bound values written in, for the mariadb client. Only for the
// benchmark's own values (codes, numbers and dates of this program), never outside input.
QString withValuesWrittenIn(const QString &sql, const QVariantMap &binds);

// The mariadb client on the benchmark's database, for the ratio figures: its account
// sits in an owner-only option file in `dir`, removed when the object goes.
class MariadbClient {
public:
    MariadbClient(const db::Params &p, const QString &dir);
    ~MariadbClient();
    MariadbClient(const MariadbClient &) = delete;
    MariadbClient &operator=(const MariadbClient &) = delete;
    // Milliseconds of one run of the statements, their output thrown away; < 0 on failure.
    double runOnce(const QStringList &sqls);
    // The median of `runs` runs after a warm-up; < 0 when any failed.
    double run(int runs, const QStringList &sqls);

private:
    db::Params m_p;
    QString m_cnf;
};

// The mariadb client as one process on p's database, for the figures that time the
// client itself: the account on its command line (--no-defaults, the user, `socket` or
// else p's socket, else host and port), the password in MYSQL_PWD, then `args`;
// `script` on its stdin unless empty; its output thrown away. ms: from its start until
// it ended (or timeoutMs passed, -1: no limit); exitCode -1 when it did not start or
// end. Its errors are printed to stderr.
struct ClientRun {
    double ms = -1;
    int exitCode = -1;
    bool started = false;
    bool ok() const { return exitCode == 0; }
};
ClientRun runMariadb(const db::Params &p, const QString &socket, const QStringList &args, const QString &script = QString(),
                     int timeoutMs = 120000);

// Seconds the client program takes for the statements in file (its account in the
// option file `defaults`), output to /dev/null; < 0 on failure.
double clientFileRun(const QString &client, const QString &defaults, const QString &database, const QString &file);

// The first n employees still employed, by number.
QStringList activeEmployees(QSqlDatabase db, int n);

// ":c0,:c1,..." for an IN list of `values`, each added to `binds` ("c0" -> values[0]).
QString inPlaceholders(const QStringList &values, QVariantMap *binds);

// Deletes the rows of `codes` from each of `tables` (names from the caller's fixed list);
// a failing statement is printed to stderr.
bool removeItems(QSqlDatabase db, const QStringList &tables, const QStringList &codes);

// The delivery benchmarks' own items at one location: an EPI, a numbered tool and a
// numbered misc item made of one component, every unit at the location.
struct DeliveryItems {
    QString local, epi, tool, misc, part;
    QString label; // last word of the names ("Luva <label>")
    QChar prefix;  // units <prefix>F001... of the tool and <prefix>I001... of the misc item
    int units = 12;
    double epiStock = 60, miscStock = 12, partStock = 8;
};
// Removes an earlier run's rows of the items (from the stock, unit and delivery tables
// and from `extraTables`) and seeds them again with their initial stock.
bool seedDeliveryItems(QSqlDatabase db, const DeliveryItems &items, const QStringList &extraTables = {});
// The final check of a run on them: each item's catalogue and location stock against
// its initial stock less what is pending (and what `held` says is held elsewhere), the
// location never below 0 and, with sumOverLocations, the locations adding up to the
// catalogue; no unit of the tool or the misc item pending twice. The mismatches, each
// printed to stderr.
int checkDeliveryItems(QSqlDatabase db, const DeliveryItems &items, bool sumOverLocations,
                       const std::function<double(const QString &code)> &held = {});
// Counts an expectation that does not hold, printed to stderr.
void expectEqual(int *bad, const QByteArray &what, double got, double want);

// The median milliseconds of `runs` calls of f after a warm-up, each after an untimed
// `before`; *statements: the statements of the last call.
double timedStatements(QSqlDatabase db, int runs, const std::function<void()> &before, const std::function<void()> &f,
                       qint64 *statements);

} // namespace tav::bench
