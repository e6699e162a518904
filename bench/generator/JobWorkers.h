#pragma once
// What the term benchmarks share to run workstations of their own program: each
// worker gets a file of jobs, a folder for its documents and the connection on its
// command line (the password in an environment variable), and answers every prompt
// on stderr.
#include "bench/generator/Workers.h"
#include "data/Db.h"
#include "platform/Prompt.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>
#include <functional>

class QCommandLineOption;
class QFile;
class QCommandLineParser;
class QCoreApplication;
class QProcess;

namespace tav::bench {

// Messages go to stderr, every question is answered Yes: a benchmark never waits
// for a dialog.
class StderrPrompt final : public Prompt {
public:
    void message(Kind, const QString &text, const QString &) override;
    Button question(const QString &, int, Button, const QString &) override { return Yes; }
    bool getText(const QString &, const QString &, QString *, bool) override { return false; }
    int choose(const QString &, const QString &, const QStringList &, int) override { return -1; }
};

// The start of a worker's run: its connection (the failure printed), each preview
// written to a PDF of its own in pdfDir (only the last `keep` of them kept; 0: all),
// the jobs file open. False: the worker leaves with 2.
bool openJobWorker(const db::Params &p, const QString &jobsFile, const QString &pdfDir, int id, int keep,
                   QSqlDatabase *db, QFile *jobs);
// The next line of the jobs file with `fields` words in *job; false at its end.
bool nextJob(QFile &jobs, int fields, QStringList *job);

// A term benchmark's check: the numbers of each receipt the statement gives (receipt,
// number: 0 while pending), %1 in it standing for the run's LIKE pattern; a failure printed.
QHash<QString, QList<qint64>> numbersByReceipt(QSqlDatabase db, const QString &sql, const QString &like);

// The concurrent figure of a term benchmark: `once` per run (numbered from the clock,
// so no two runs share their tags) fills a TermRun; terms per second (the median),
// repeated numbers and mismatches (summed) and the overlap (the least) printed as
// <name>_throughput, _repeated_numbers, _mismatches and _overlap_workers. False when a
// run failed.
struct TermRun {
    double seconds = 0;
    int terms = 0;
    int repeated = 0;
    int mismatches = 0;
    int overlap = 0;
};
using TermRunOnce = bool (*)(QSqlDatabase db, const db::Params &p, int run, int procs, int termsPerProc,
                            const QString &program, TermRun *res);
bool repeatTermRuns(const char *name, int runs, TermRunOnce once, QSqlDatabase db, const db::Params &p, int procs,
                    int termsPerProc, const QString &program);
// The employees of a term run's jobs, from `free` in turn: worker pr's job j takes the
// next one or, shared, the one it shares with the other worker of its pair (pr / 2).
class JobEmployees {
public:
    JobEmployees(const QStringList &free, int termsPerProc) : m_free(free), m_termsPerProc(termsPerProc) {}
    QString of(int pr, int j, bool shared);

private:
    QStringList m_free;
    int m_termsPerProc;
    int m_next = 0;
    QHash<int, QString> m_shared;
};
// The numbers taken more than once (counter:number -> times): each extra time.
int repeatedTakes(const QHash<QString, int> &takenCount);

// The harness's connection options (addConnectionOptions) and "--jobs", "--pdf-dir"
// and "--socket", which a worker is started with.
void addJobWorkerOptions(QCommandLineParser &cl);
// The worker's connection: the options above and the password its pool handed it.
db::Params jobWorkerConnection(const QCommandLineParser &cl);

// Starts one worker of `program` per list of jobs (jobs[n] written to a file in
// dir), offscreen, their stderr forwarded, let into their timed sections together;
// the caller waits for them.
WorkerPool startJobWorkers(const QString &program, const QVector<QStringList> &jobs, const QString &dir,
                           const db::Params &p);

// What a term benchmark's parent opens with: "--smoke", "--runs", "--procs" (default
// 8), before its own options and the worker's; then the database it runs on, a fresh
// tiny one named smokeName under --smoke, else the one the connection options name
// (connectionFromOptions), connected as "bench". On failure the message is printed
// and the caller leaves with 2.
void addTermBenchOptions(QCommandLineParser &cl);
// Under --smoke: once, two workstations; else --runs (at least one) and --procs.
struct TermBenchRun {
    bool smoke = false;
    int runs = 1;
    int procs = 2;
};
TermBenchRun termBenchRun(const QCommandLineParser &cl);
// Under --worker, the worker's whole run: work on its connection, jobs file, documents
// folder and number; its exit code. -1 for the parent.
using JobWorkerMain = int (*)(const db::Params &, const QString &jobsFile, const QString &pdfDir, int id);
int runIfJobWorker(const QCommandLineParser &cl, JobWorkerMain work);
bool openTermBenchDatabase(const QCommandLineParser &cl, const QString &smokeName, db::Params *p, QSqlDatabase *db);
// All of it at once: addTermBenchOptions, the program's own options and
// addJobWorkerOptions parsed, a StderrPrompt installed for the program's life, the
// worker's run under --worker, else the run's sizes and database. The exit code to
// leave with (the worker's, or 2 without a database); -1 to go on. Flat, so that a
// program names its parts in one binding.
struct TermBench {
    bool smoke = false;
    int runs = 1;
    int procs = 2;
    db::Params p;
    QSqlDatabase db;
    QString smokeName;
    // The end of the run: under --smoke the connection closed and the tiny database
    // dropped; code.
    int finish(int code);
};
int startTermBench(const QCoreApplication &app, QCommandLineParser &cl, const QList<QCommandLineOption> &own,
                   JobWorkerMain worker, const QString &smokeName, TermBench *out);

// A statement of the benchmark's own, its error printed; the first column of a
// statement's first row as a number, -1 on failure.
bool execPrinted(QSqlDatabase db, const QString &sql);
qint64 countOf(QSqlDatabase db, const QString &sql);

} // namespace tav::bench
