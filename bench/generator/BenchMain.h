#pragma once
// What a benchmark program's main() opens with: Qt without a screen, the application,
// --smoke and the runs it gives, the options' values, and the database it runs on (a
// fresh tiny one under --smoke, else the one bench_server.sh loaded).
#include "data/Db.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QCommandLineOption;
class QCommandLineParser;

namespace tav::bench {

// Offscreen, unless the environment names a platform: no benchmark needs a screen.
void useOffscreen();

// The database of a run: under smoke a fresh one named smokeName on the tests' server,
// filled at scale (smokeDatabase), else the large one (benchConnection, its socket in
// *socket). False, the message printed, when there is none.
bool benchDatabase(bool smoke, const QString &smokeName, double scale, db::Params *p, QString *socket = nullptr);
// A connection of the benchmark's own; closed, the message printed, when it fails.
QSqlDatabase connectPrinted(const QString &connection, const db::Params &p);

// A benchmark with options: --help, the connection options (addConnectionOptions),
// "--runs" (runs per figure, default 5) and the program's own, parsed; the connection
// they name in *p. False, the message printed, when there is none.
bool parseBenchOptions(const QCoreApplication &app, QCommandLineParser &cl, const QList<QCommandLineOption> &own,
                       db::Params *p);
// Under --worker (such a program as one workstation of its concurrency figure): work
// inside its timed section, the counts it returns printed on one line; the exit code,
// -1 for the parent.
int runIfOptionWorker(const QCommandLineParser &cl, const std::function<std::vector<int>()> &work);

// What a run opens with (ProgramArgs::openRun): the connection "bench" (none when
// ok is false or no connection was asked for), its parameters and socket, the runs
// per figure, and whether the database is there (and connected).
struct BenchRun {
    QSqlDatabase db;
    db::Params p;
    QString socket;
    int runs = 1;
    bool ok = false;
};

// What every workstation benchmark's options hold.
struct WorkstationOptions {
    int runs = 5;
    int processes = 8;
    QString self; // the benchmark program, started once per workstation
};
// The opening of a workstation benchmark: parseBenchOptions (parseFailure when it
// fails); under --worker the worker's run (runIfOptionWorker); else the connection
// "bench" in *db (1 when it fails) and --runs, --processes and this program in *o.
// The exit code, -1 to go on.
int startWorkstationBench(const QCoreApplication &app, QCommandLineParser &cl, const QList<QCommandLineOption> &own,
                          db::Params *p, const std::function<std::vector<int>()> &work, QSqlDatabase *db,
                          WorkstationOptions *o, int parseFailure = 1);

// The arguments of a benchmark program.
class ProgramArgs {
public:
    explicit ProgramArgs(const QStringList &args);
    const QStringList args;
    const bool smoke;
    bool has(const QString &option) const { return args.contains(option); }
    // The argument after option; def when it is missing or last.
    QString value(const QString &option, const QString &def = QString()) const;
    int intValue(const QString &option, int def) const;
    // The program's sizes: smokeSizes under --smoke, else S's own; then the value of
    // each option given into its member.
    template <class S>
    S sizes(const S &smokeSizes, std::initializer_list<std::pair<const char *, int S::*>> options) const
    {
        S s = smoke ? smokeSizes : S{};
        for (const auto &[option, member] : options)
            s.*member = intValue(QString::fromLatin1(option), s.*member);
        return s;
    }
    // smokeRuns under --smoke, else full.
    int runs(int full, int smokeRuns = 1) const { return smoke ? smokeRuns : full; }
    // benchDatabase and connectPrinted of the run: the connection, closed on failure.
    QSqlDatabase open(const QString &smokeName, db::Params *p, QString *socket = nullptr, double scale = 0.001,
                      const QString &connection = QStringLiteral("bench")) const;
    // The whole opening of a run: runs(fullRuns), benchDatabase and, unless connection
    // is empty, connectPrinted; the failure printed. finish(code) ends it.
    BenchRun openRun(const QString &smokeName, int fullRuns, double scale = 0.001,
                     const QString &connection = QStringLiteral("bench"));
    // The end of a run on that database: the connection "bench" closed and, under
    // --smoke, the tiny database dropped; code.
    int finish(const QString &smokeName, int code) const;
    // The same for the run openRun opened.
    int finish(int code) const { return finish(m_smokeName, code); }
    // Under --smoke, the tiny database openRun made dropped.
    void dropSmoke() const;
    // The whole run on that database: body on the connection "bench", which is closed
    // afterwards, and the tiny database dropped under --smoke. body's exit code;
    // `failure` when there is no database.
    using Body = std::function<int(QSqlDatabase db, const db::Params &p, const QString &socket)>;
    int runOnDatabase(const QString &smokeName, int failure, const Body &body, double scale = 0.001) const;

private:
    QString m_smokeName;
};

namespace detail {
struct Offscreen {
    Offscreen() { useOffscreen(); }
};
} // namespace detail

// The application (QApplication, QGuiApplication or QCoreApplication), made offscreen,
// with its arguments.
template <class App>
class Program : private detail::Offscreen, public App, public ProgramArgs {
public:
    Program(int &argc, char **argv) : App(argc, argv), ProgramArgs(App::arguments()) {}
};

} // namespace tav::bench
