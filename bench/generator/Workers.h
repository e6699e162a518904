#pragma once
// The worker harness of the concurrency benchmarks: the parent starts every worker
// process before it waits for any, lets them into their timed section together once
// all are ready, and reads afterwards when each entered and left it, so the figures
// say how many really ran at once.
//
// A worker marks its timed section with TimedSection (or enterTimedSection /
// leaveTimedSection); outside a pool both do nothing.
#include "data/Db.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

class QCommandLineParser;
class QProcess;
class QTemporaryDir;

namespace tav::bench {

// The environment variable the pool hands the password in (never the command line).
inline constexpr const char *kWorkerPasswordEnv = "BENCH_WORKER_PASSWORD";
// The password a pool worker was given.
QString workerPassword();

// A benchmark program's connection options: --host, --port, --user, --password-file,
// --database and --worker n (run as that worker of a pool).
void addConnectionOptions(QCommandLineParser &cl);
// The connection they name: a worker's with the password its pool handed it; without
// --port the one bench_server.sh wrote; else the password of --password-file.
bool connectionFromOptions(const QCommandLineParser &cl, db::Params *p, QString *error);
// The connection options of a worker's command line (the password goes apart), and
// the connection a worker reads back from its arguments and its pool's password.
QStringList connectionArgs(const db::Params &p);
db::Params workerConnection(const QStringList &args);

// Worker side. The first entry waits until the parent lets all workers in.
void enterTimedSection();
void leaveTimedSection();
struct TimedSection {
    TimedSection() { enterTimedSection(); }
    ~TimedSection() { leaveTimedSection(); }
    TimedSection(const TimedSection &) = delete;
    TimedSection &operator=(const TimedSection &) = delete;
};

// A workstation's run on a connection of its own: body(db, tally), the connection
// removed afterwards. When it cannot connect, all its operations count as errors.
template <class Tally, class Body>
Tally onOwnConnection(const db::Params &params, const QString &connection, int operations, Body body)
{
    Tally t;
    {
        QSqlDatabase db = db::connect(connection, params);
        if (!db.isOpen()) {
            t.errors = operations;
            return t;
        }
        body(db, t);
    }
    db::disconnect(connection);
    return t;
}

// Parent side.
class WorkerPool {
public:
    using Processes = std::vector<std::unique_ptr<QProcess>>;

    // program: empty for this program itself.
    explicit WorkerPool(const QString &program = QString());
    ~WorkerPool();
    WorkerPool(WorkerPool &&) noexcept;
    WorkerPool &operator=(WorkerPool &&) noexcept;

    void setPassword(const QString &password, const char *env = kWorkerPasswordEnv);
    void setEnvironment(const QString &name, const QString &value);
    // Workers' stdout is read by the caller (readAllStandardOutput); stderr is forwarded.
    void add(const QStringList &args);

    // Starts every worker, then waits until each is ready at its timed section (or has
    // ended) and lets them all in at once.
    void start();
    // Waits for every worker to end (start() first), reading all their outputs meanwhile.
    void waitAll();

    int size() const { return int(m_procs.size()); }
    QProcess *process(int i) const { return m_procs[size_t(i)].get(); }
    Processes::const_iterator begin() const { return m_procs.begin(); }
    Processes::const_iterator end() const { return m_procs.end(); }

    // After the workers ended: the largest number of workers inside their timed
    // sections at the same moment.
    int overlap() const;
    // After the workers ended: the sum of the one number each printed (its output read).
    int sumOfOutputs() const;
    // "<name>_overlap_workers: K workers".
    void printOverlap(std::FILE *out, const QString &name) const;
    // The parent's own timed section, when it works as one more workstation.
    void enterOwnSection();
    void leaveOwnSection();

private:
    QString marksFile(int i) const;
    // Every timed section the workers (and the parent) reported: entry, exit.
    std::vector<std::pair<qint64, qint64>> sections() const;

    QString m_program;
    QProcessEnvironment m_env;
    std::vector<QStringList> m_args;
    Processes m_procs;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::pair<qint64, qint64>> m_own;
};

} // namespace tav::bench
