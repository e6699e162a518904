/*
 * Prepares the database and options a benchmark needs, then closes or drops what was opened. Two
 * routes lead to an open connection: startWorkstationBench for programs with parsed options, and
 * ProgramArgs for those that scan their arguments directly. ProgramArgs goes through
 * benchDatabase, where the smoke flag picks a fresh small database or the loaded one, and then
 * connects by name. Errors go to stderr where they occur, so callers only pass on a code. A smoke
 * database lives until finish or dropSmoke is called with the same name it was created under.
 */
#include "bench/generator/BenchMain.h"
#include "bench/generator/BenchCommon.h"

#include "bench/generator/Workers.h"

#include <QCommandLineParser>
#include <cstdio>

namespace tav::bench {

// Must run before the application object is built, because Qt reads the variable then; Program
// ensures this by listing Offscreen as its first base. An empty variable counts as unset.
void useOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Under smoke, *socket is left untouched, so a caller's fresh QString stays empty.
bool benchDatabase(bool smoke, const QString &smokeName, double scale, db::Params *p, QString *socket)
{
    QString err;
    if (!(smoke ? smokeDatabase(smokeName, scale, p, &err) : benchConnection(p, socket, &err))) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return false;
    }
    return true;
}

bool parseBenchOptions(const QCoreApplication &app, QCommandLineParser &cl, const QList<QCommandLineOption> &own,
                       db::Params *p)
{
    cl.addHelpOption();
    addConnectionOptions(cl);
    cl.addOption({"runs", "runs per figure (the median is printed)", "n", "5"});
    cl.addOptions(own);
    // process() ends the program itself on --help or an unknown option, so false from here means
    // only that the connection options failed.
    cl.process(app);
    QString err;
    if (!connectionFromOptions(cl, p, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return false;
    }
    return true;
}

int runIfOptionWorker(const QCommandLineParser &cl, const std::function<std::vector<int>()> &work)
{
    if (!cl.isSet("worker"))
        return -1;
    enterTimedSection();
    const std::vector<int> counts = work();
    leaveTimedSection();
    QStringList line;
    for (const int c : counts)
        line << QString::number(c);
    // Stdout carries the counts in the order work returned them, separated by spaces: {12, 3, 0}
    // prints "12 3 0".
    std::printf("%s\n", qPrintable(line.join(QChar(' '))));
    return 0;
}

int startWorkstationBench(const QCoreApplication &app, QCommandLineParser &cl, const QList<QCommandLineOption> &own,
                          db::Params *p, const std::function<std::vector<int>()> &work, QSqlDatabase *db,
                          WorkstationOptions *o, int parseFailure)
{
    if (!parseBenchOptions(app, cl, own, p))
        return parseFailure;
    // Comes before the connection is made, so a worker leaves *db and *o untouched and work has to
    // open what it uses.
    if (const int code = runIfOptionWorker(cl, work); code >= 0)
        return code;
    *db = connectPrinted(QStringLiteral("bench"), *p);
    if (!db->isOpen())
        return 1;
    o->runs = cl.value("runs").toInt();
    o->processes = cl.value("processes").toInt();
    o->self = QCoreApplication::applicationFilePath();
    return -1;
}

QSqlDatabase connectPrinted(const QString &connection, const db::Params &p)
{
    QString err;
    QSqlDatabase db = db::connect(connection, p, &err);
    if (!db.isOpen())
        std::fprintf(stderr, "connect: %s\n", qPrintable(err));
    return db;
}

ProgramArgs::ProgramArgs(const QStringList &a)
    : args(a), smoke(a.contains(QStringLiteral("--smoke")))
{
}

QString ProgramArgs::value(const QString &option, const QString &def) const
{
    const int i = int(args.indexOf(option));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
}

// def covers a missing or empty value only; text that is not a number gives 0, as toInt does.
int ProgramArgs::intValue(const QString &option, int def) const
{
    const QString v = value(option);
    return v.isEmpty() ? def : v.toInt();
}

QSqlDatabase ProgramArgs::open(const QString &smokeName, db::Params *p, QString *socket, double scale,
                               const QString &connection) const
{
    if (!benchDatabase(smoke, smokeName, scale, p, socket))
        return QSqlDatabase();
    return connectPrinted(connection, *p);
}

BenchRun ProgramArgs::openRun(const QString &smokeName, int fullRuns, double scale, const QString &connection)
{
    // Stored before anything can fail, since finish(code) and dropSmoke later take the name from
    // here.
    m_smokeName = smokeName;
    BenchRun r;
    r.runs = runs(fullRuns);
    if (!benchDatabase(smoke, smokeName, scale, &r.p, &r.socket))
        return r;
    if (!connection.isEmpty())
        r.db = connectPrinted(connection, r.p);
    // With no connection asked for, ok means only that the database is there.
    r.ok = connection.isEmpty() || r.db.isOpen();
    return r;
}

void ProgramArgs::dropSmoke() const
{
    if (smoke)
        dropSmokeDatabase(m_smokeName);
}

int ProgramArgs::finish(const QString &smokeName, int code) const
{
    // The connection is closed before the database under it is dropped.
    db::disconnect(QStringLiteral("bench"));
    if (smoke)
        dropSmokeDatabase(smokeName);
    return code;
}

int ProgramArgs::runOnDatabase(const QString &smokeName, int failure, const Body &body, double scale) const
{
    db::Params p;
    QString socket;
    if (!benchDatabase(smoke, smokeName, scale, &p, &socket))
        return failure;
    // Starts as failure, so a connection that does not open still goes through finish and the
    // smoke database is dropped.
    int code = failure;
    {
        // The inner block destroys this handle before finish closes the connection; Qt expects no
        // QSqlDatabase copy to outlive its connection's removal, so body should not keep one.
        QSqlDatabase db = connectPrinted(QStringLiteral("bench"), p);
        if (db.isOpen())
            code = body(db, p, socket);
    }
    return finish(smokeName, code);
}

} // namespace tav::bench
