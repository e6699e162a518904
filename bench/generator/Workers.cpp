/*
 * Runs worker processes side by side and measures how many were inside their timed sections at
 * once. The parent queues argument lists, launches a process for each, and creates a shared go
 * file once the workers have left their ready files, have ended or have used up the waiting time.
 * A worker entering its first section writes its ready file and polls for the go file; on leaving,
 * it appends entry and exit times to its marks file. After the workers end, the parent reads these
 * marks, adds its own sections and sweeps over them for the largest overlap. The option helpers
 * carry the connection to the workers, with the password in the environment.
 */
#include "bench/generator/Workers.h"

#include "bench/generator/BenchCommon.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <utility>

namespace tav::bench {
namespace {

// Where a pool worker writes its marks and where the parent says "go".
constexpr const char *kMarksEnv = "TAVBENCH_MARKS";
constexpr const char *kGoEnv = "TAVBENCH_GO";
// A worker never waits longer than this for the others.
constexpr int kReadyWaitMs = 180000;

// One clock for all processes of the machine.
qint64 monotonicNs()
{
    timespec ts{};
    // The monotonic clock has one zero point for all processes and is not moved when the wall
    // clock is set, so times from different workers can be compared.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Set by the first timed section of this process; later sections start without waiting for the go
// file.
bool s_released = false;
// -1 means no section is open, so a leave without an enter writes no mark.
qint64 s_enteredAt = -1;

} // namespace

QString workerPassword() { return qEnvironmentVariable(kWorkerPasswordEnv); }

void addConnectionOptions(QCommandLineParser &cl)
{
    // Without --port the connection is the one bench_server.sh wrote ($BENCH_DIR/connection.env).
    cl.addOption({"host", "server host", "host", "127.0.0.1"});
    cl.addOption({"port", "server port", "port"});
    cl.addOption({"user", "user", "user", "tavbench"});
    cl.addOption({"password-file", "file holding the password", "file"});
    cl.addOption({"database", "database", "name", "tavelmor_bench"});
    cl.addOption({"worker", "(internal) run as worker n of the benchmark's pool", "n"});
}

bool connectionFromOptions(const QCommandLineParser &cl, db::Params *p, QString *error)
{
    p->host = cl.value("host");
    p->port = cl.value("port").toInt();
    p->user = cl.value("user");
    p->database = cl.value("database");
    // Tested before --port, because a worker gets its password through the environment and needs
    // neither the password file nor the saved connection.
    if (cl.isSet("worker")) {
        p->password = workerPassword();
        return true;
    }
    if (!cl.isSet("port"))
        return benchConnection(p, nullptr, error);
    if (cl.isSet("password-file")) {
        QFile f(cl.value("password-file"));
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(f.fileName());
            return false;
        }
        // Trimming drops the newline at the end of the file, and with it any blanks at either end
        // of the password.
        p->password = QString::fromUtf8(f.readAll()).trimmed();
    }
    return true;
}

QStringList connectionArgs(const db::Params &p)
{
    // The names must match those workerConnection looks up. The socket is not passed on, so
    // workers connect by host and port.
    return {QStringLiteral("--host"), p.host, QStringLiteral("--port"), QString::number(p.port), QStringLiteral("--user"), p.user,
            QStringLiteral("--database"), p.database};
}

db::Params workerConnection(const QStringList &args)
{
    auto arg = [&](const char *name) {
        // The value is the entry after the name; a name that is missing or last gives an empty
        // string, which makes the port 0.
        const qsizetype i = args.indexOf(QString::fromLatin1(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    db::Params p;
    p.host = arg("--host");
    p.port = arg("--port").toInt();
    p.user = arg("--user");
    p.database = arg("--database");
    p.password = workerPassword();
    return p;
}

void enterTimedSection()
{
    const QString marks = qEnvironmentVariable(kMarksEnv);
    if (marks.isEmpty())
        return;
    if (!s_released) {
        QFile ready(marks + QStringLiteral(".ready"));
        ready.open(QIODevice::WriteOnly);
        ready.close();
        const QString go = qEnvironmentVariable(kGoEnv);
        QElapsedTimer t;
        t.start();
        // Polls every 200 microseconds. After kReadyWaitMs the worker goes on without the go file,
        // so a lost parent cannot hold it forever.
        while (!go.isEmpty() && !QFile::exists(go) && t.elapsed() < kReadyWaitMs)
            QThread::usleep(200);
        s_released = true;
    }
    // Taken after the wait, so time spent waiting for the others is not part of the section.
    s_enteredAt = monotonicNs();
}

void leaveTimedSection()
{
    const QString marks = qEnvironmentVariable(kMarksEnv);
    if (marks.isEmpty() || s_enteredAt < 0)
        return;
    // Appending gives a process with several timed sections one line for each.
    QFile f(marks);
    if (f.open(QIODevice::Append))
        f.write(QByteArray::number(s_enteredAt) + ' ' + QByteArray::number(monotonicNs()) + '\n');
    s_enteredAt = -1;
}

WorkerPool::WorkerPool(const QString &program)
    : m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : program),
      m_env(QProcessEnvironment::systemEnvironment()),
      m_dir(std::make_unique<QTemporaryDir>())
{
}

WorkerPool::~WorkerPool()
{
    // Must finish before the members go: destroying a QProcess kills a process still running, and
    // m_dir takes the marks and go files with it.
    for (auto &p : m_procs)
        if (p && p->state() != QProcess::NotRunning)
            p->waitForFinished(-1);
}

// Defined here because the header only forward-declares QProcess and QTemporaryDir, whose full
// types the moves need.
WorkerPool::WorkerPool(WorkerPool &&) noexcept = default;
WorkerPool &WorkerPool::operator=(WorkerPool &&) noexcept = default;

void WorkerPool::setPassword(const QString &password, const char *env) { m_env.insert(QString::fromLatin1(env), password); }

void WorkerPool::setEnvironment(const QString &name, const QString &value) { m_env.insert(name, value); }

void WorkerPool::add(const QStringList &args) { m_args.push_back(args); }

QString WorkerPool::marksFile(int i) const { return QDir(m_dir->path()).filePath(QStringLiteral("marks%1").arg(i)); }

void WorkerPool::start()
{
    const QString go = QDir(m_dir->path()).filePath(QStringLiteral("go"));
    for (size_t i = 0; i < m_args.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = m_env;
        env.insert(QString::fromLatin1(kMarksEnv), marksFile(int(i)));
        env.insert(QString::fromLatin1(kGoEnv), go);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardInputFile(QProcess::nullDevice());
        p->start(m_program, m_args[i]);
        m_procs.push_back(std::move(p));
    }
    // Let them in together once every one is ready or gone; waiting on each in turn
    // also drains its output, so none blocks on a full pipe meanwhile.
    QElapsedTimer t;
    t.start();
    for (;;) {
        int waiting = 0;
        for (size_t i = 0; i < m_procs.size(); ++i) {
            QProcess *p = m_procs[i].get();
            // A process that failed to start is also NotRunning, so it does not hold up the rest.
            if (p->state() == QProcess::NotRunning || QFile::exists(marksFile(int(i)) + QStringLiteral(".ready")))
                continue;
            ++waiting;
            p->waitForFinished(2);
        }
        if (waiting == 0 || t.elapsed() > kReadyWaitMs)
            break;
    }
    QFile f(go);
    f.open(QIODevice::WriteOnly);
    f.close();
}

void WorkerPool::waitAll()
{
    // In turns, so every worker's output keeps being read and none blocks on a full pipe.
    for (bool running = true; running;) {
        running = false;
        for (auto &p : m_procs)
            if (p->state() != QProcess::NotRunning) {
                running = true;
                p->waitForFinished(5);
            }
    }
}

std::vector<std::pair<qint64, qint64>> WorkerPool::sections() const
{
    std::vector<std::pair<qint64, qint64>> out;
    for (int i = 0; i < size(); ++i) {
        QFile f(marksFile(i));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &l : f.readAll().split('\n')) {
            const QList<QByteArray> v = l.split(' ');
            // Drops the empty piece after the last newline, which splits into one part only.
            if (v.size() == 2)
                out.emplace_back(v[0].toLongLong(), v[1].toLongLong());
        }
    }
    // An own section that was entered but not left still has exit -1 and is skipped.
    for (const auto &s : m_own)
        if (s.second >= 0)
            out.push_back(s);
    return out;
}

void WorkerPool::enterOwnSection() { m_own.emplace_back(monotonicNs(), -1); }

void WorkerPool::leaveOwnSection()
{
    if (!m_own.empty() && m_own.back().second < 0)
        m_own.back().second = monotonicNs();
}

int WorkerPool::overlap() const
{
    std::vector<std::pair<qint64, int>> events; // time, +1 entry / -1 exit
    for (const auto &[in, out] : sections()) {
        events.emplace_back(in, +1);
        events.emplace_back(out, -1);
    }
    // An exit sorts before an entry at the same moment: touching is not overlapping.
    std::sort(events.begin(), events.end());
    // Running count over the sorted events: sections 10-20, 15-30 and 30-40 give 1, 2, 1, 0, 1, 0,
    // so the result is 2.
    int inside = 0, most = 0;
    for (const auto &e : events)
        most = std::max(most, inside += e.second);
    return most;
}

int WorkerPool::sumOfOutputs() const
{
    int sum = 0;
    // Reading empties the buffer, so a second call adds 0 for each worker; output that is not a
    // single integer also adds 0.
    for (const auto &pr : m_procs)
        sum += QString::fromLatin1(pr->readAllStandardOutput()).trimmed().toInt();
    return sum;
}

void WorkerPool::printOverlap(std::FILE *out, const QString &name) const
{
    std::fprintf(out, "%s_overlap_workers: %d workers\n", qPrintable(name), overlap());
}

} // namespace tav::bench
