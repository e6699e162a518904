/*
 * Runs one benchmark program in two roles. startTermBench parses the command line and either does
 * a worker's whole run, returning its exit code, or opens the database for the parent and returns
 * -1. The parent's jobs go through startJobWorkers, which writes a text file per worker and
 * launches the program again with --worker; there openJobWorker and nextJob read that file back.
 * repeatTermRuns repeats the measured run and prints its figures, and TermBench::finish comes
 * last, as it removes the smoke database.
 */
#include "bench/generator/JobWorkers.h"
#include "bench/generator/BenchCommon.h"

#include "platform/report/Renderer.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace tav::bench {

void StderrPrompt::message(Kind, const QString &text, const QString &)
{
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
}

void addJobWorkerOptions(QCommandLineParser &cl)
{
    addConnectionOptions(cl);
    cl.addOption({"jobs", "(internal) the worker's jobs", "file"});
    cl.addOption({"pdf-dir", "(internal) where the worker's documents go", "dir"});
    cl.addOption({"socket", "(internal) socket", "path"});
}

db::Params jobWorkerConnection(const QCommandLineParser &cl)
{
    db::Params p;
    QString unused;
    connectionFromOptions(cl, &p, &unused); // a worker's: its options and its pool's password
    // Set after the shared options are read, so --socket has the last word, even when empty.
    p.socket = cl.value("socket");
    return p;
}

WorkerPool startJobWorkers(const QString &program, const QVector<QStringList> &jobs, const QString &dir, const db::Params &p)
{
    WorkerPool pool(program);
    pool.setPassword(p.password);
    pool.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (int pr = 0; pr < jobs.size(); ++pr) {
        const QString jf = QDir(dir).filePath(QStringLiteral("jobs%1.txt").arg(pr));
        QFile f(jf);
        // One job a line, in Latin-1 because nextJob decodes it so; fields are split at single
        // spaces, so none may contain one.
        if (f.open(QIODevice::WriteOnly))
            f.write(jobs[pr].join('\n').toLatin1());
        // Closed before the pool starts, so that buffered text is on disk when the worker reads
        // it.
        f.close();
        pool.add(QStringList{"--worker", QString::number(pr), "--jobs", jf, "--pdf-dir", dir, "--socket", p.socket}
                 + connectionArgs(p));
    }
    pool.start();
    return pool;
}

void addTermBenchOptions(QCommandLineParser &cl)
{
    cl.addOption({"smoke", "once, small, on a tiny test database"});
    cl.addOption({"runs", "runs per figure (the median is printed)", "n", "5"});
    cl.addOption({"procs", "workstations issuing at once", "n", "8"});
}

TermBenchRun termBenchRun(const QCommandLineParser &cl)
{
    TermBenchRun r;
    r.smoke = cl.isSet("smoke");
    // Text that is no number converts to 0 and so gives one run.
    r.runs = r.smoke ? 1 : std::max(1, cl.value("runs").toInt());
    r.procs = r.smoke ? 2 : cl.value("procs").toInt();
    return r;
}

int runIfJobWorker(const QCommandLineParser &cl, JobWorkerMain work)
{
    if (!cl.isSet("worker"))
        return -1;
    return work(jobWorkerConnection(cl), cl.value("jobs"), cl.value("pdf-dir"), cl.value("worker").toInt());
}

bool openTermBenchDatabase(const QCommandLineParser &cl, const QString &smokeName, db::Params *p, QSqlDatabase *db)
{
    QString err;
    const bool ready = cl.isSet("smoke") ? smokeDatabase(smokeName, 0.002, p, &err) : connectionFromOptions(cl, p, &err);
    if (!ready) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return false;
    }
    *db = db::connect(QStringLiteral("bench"), *p, &err);
    if (!db->isOpen()) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(err));
        return false;
    }
    return true;
}

bool openJobWorker(const db::Params &p, const QString &jobsFile, const QString &pdfDir, int id, int keep,
                   QSqlDatabase *db, QFile *jobs)
{
    QString err;
    *db = db::connect(QStringLiteral("w"), p, &err);
    if (!db->isOpen()) {
        std::fprintf(stderr, "worker %d: %s\n", id, qPrintable(err));
        return false;
    }
    // The handler outlives this function and captures by value, so the counter is shared: each
    // copy of the handler goes on with the same numbering.
    auto n = std::make_shared<int>(0);
    report::setPreviewHandler([=](const report::PreparedReport &r, QWidget *) {
        const int i = (*n)++;
        // With keep 3, worker 0 writes w0_0, w0_1, w0_2 and then w0_0 again, replacing the oldest.
        report::savePdf(r, QStringLiteral("%1/w%2_%3.pdf").arg(pdfDir).arg(id).arg(keep > 0 ? i % keep : i));
    });
    jobs->setFileName(jobsFile);
    return jobs->open(QIODevice::ReadOnly);
}

bool nextJob(QFile &jobs, int fields, QStringList *job)
{
    while (!jobs.atEnd()) {
        *job = QString::fromLatin1(jobs.readLine()).trimmed().split(QLatin1Char(' '));
        // A line with another number of words is skipped silently; two spaces in a row count as an
        // empty word between them.
        if (job->size() == fields)
            return true;
    }
    return false;
}

QHash<QString, QList<qint64>> numbersByReceipt(QSqlDatabase db, const QString &sql, const QString &like)
{
    QHash<QString, QList<qint64>> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql.arg(like)))
        std::fprintf(stderr, "check: %s\n", qPrintable(q.lastError().text()));
    // After a failed statement next() is false, so the caller gets an empty map.
    while (q.next())
        out[q.value(0).toString()] << q.value(1).toLongLong();
    return out;
}

bool repeatTermRuns(const char *name, int runs, TermRunOnce once, QSqlDatabase db, const db::Params &p, int procs,
                    int termsPerProc, const QString &program)
{
    std::vector<double> thr;
    // An overlap of -1 means no run has been counted yet; after that the least one is kept.
    int repeated = 0, mismatches = 0, overlap = -1;
    for (int r = 0; r < runs; ++r) {
        TermRun c;
        // At second 1700000123 the remainder is 160123, so run 0 gets 1601230 and run 1, in the
        // same second, 1601231. The remainder keeps the number within an int and starts over after
        // about 46 hours.
        if (!once(db, p, int(QDateTime::currentSecsSinceEpoch() % 166000) * 10 + r, procs, termsPerProc, program, &c))
            return false;
        thr.push_back(c.terms / std::max(1e-9, c.seconds));
        repeated += c.repeated;
        mismatches += c.mismatches;
        overlap = overlap < 0 ? c.overlap : std::min(overlap, c.overlap);
    }
    std::printf("%s_throughput: %.1f terms/s\n", name, median(thr));
    std::printf("%s_repeated_numbers: %d\n", name, repeated);
    std::printf("%s_mismatches: %d\n", name, mismatches);
    std::printf("%s_overlap_workers: %d workers\n", name, overlap);
    return true;
}

int startTermBench(const QCoreApplication &app, QCommandLineParser &cl, const QList<QCommandLineOption> &own,
                   JobWorkerMain worker, const QString &smokeName, TermBench *out)
{
    cl.addHelpOption();
    addTermBenchOptions(cl);
    cl.addOptions(own);
    addJobWorkerOptions(cl);
    cl.process(app);
    // Static because the installed pointer is used after this function returns; installed before
    // the roles part, so it serves parent and worker.
    static StderrPrompt prompt;
    Prompt::install(&prompt);
    // A negative code means this is the parent, so a worker's own exit code must not be negative.
    if (const int code = runIfJobWorker(cl, worker); code >= 0)
        return code;
    const TermBenchRun run = termBenchRun(cl);
    out->smoke = run.smoke;
    out->runs = run.runs;
    out->procs = run.procs;
    out->smokeName = smokeName;
    return openTermBenchDatabase(cl, smokeName, &out->p, &out->db) ? -1 : 2;
}

// Both kinds of call advance the same m_next, so `free` needs an entry for each unshared job and
// each shared pair. With 50 terms per worker, job 4 of workers 2 and 3 has key 1 * 50 + 4 = 54:
// whichever asks first takes the next employee, the other finds it stored. j must stay below
// m_termsPerProc, or keys of different pairs would meet.
QString JobEmployees::of(int pr, int j, bool shared)
{
    if (!shared)
        return m_free.at(m_next++);
    const int key = (pr / 2) * m_termsPerProc + j;
    if (!m_shared.contains(key))
        m_shared.insert(key, m_free.at(m_next++));
    return m_shared.value(key);
}

int repeatedTakes(const QHash<QString, int> &takenCount)
{
    int repeated = 0;
    for (auto it = takenCount.cbegin(); it != takenCount.cend(); ++it)
        if (it.value() > 1)
            repeated += it.value() - 1;
    return repeated;
}

int TermBench::finish(int code)
{
    if (smoke) {
        // Qt wants no QSqlDatabase copy left when a connection is removed, so the member lets go
        // first.
        db = QSqlDatabase();
        db::disconnect(QStringLiteral("bench"));
        dropSmokeDatabase(smokeName);
    }
    return code;
}

bool execPrinted(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n  %s\n", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

qint64 countOf(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    // No row gives -1 as well, while a NULL in the first column reads as 0.
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace tav::bench
