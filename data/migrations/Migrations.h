#pragma once
// The dated schema migrations run at every start of the main program against
// every database the workstation knows. Each database records inside itself, by
// number, which statements of the list it has applied, so a database added later,
// skipped once or cut off in the middle gets exactly what it lacks.
#include <QSqlDatabase>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace tav::migrations {

struct Statement {
    int number = 0;     // 1-based position in the list; the record keys on it
    QString date;       // "dd/mm/yyyy"
    QString sql;        // run as written
    QStringList before; // run first (NULLs to '' before a column becomes NOT NULL)
};

// The list, in order. Dates never decrease.
const QVector<Statement> &list();
// The list as the window shows it: date + statement per line, then the end line "*".
QStringList listLines();
// The date of the last statement of the list.
QString newestDate();

// The table inside each database that records the statements applied.
inline const QString kRecordTable = QStringLiteral("atualizacaotabelas");
bool ensureRecordTable(QSqlDatabase db, QString *error = nullptr);
QSet<int> appliedNumbers(QSqlDatabase db, QString *error = nullptr);

// One database to migrate (a block of Configura.cfg or the settings file's database).
struct Target {
    QString name;
    QString host;
    QString database;
    QString port;
    QString user;
    QString password;
};

struct DatabaseRun {
    enum Status {
        Migrated,  // reached the list (statements may have failed)
        Skipped,   // no database name
        BadPort,   // the port is not a number
        Refused,   // the server refused (wrong password, unknown database, no server)
        TimedOut,  // the server did not answer within the limit
        NoRecord,  // the record table could not be made; nothing run
        Cancelled  // the user skipped it (Escape) while its server was being waited for
    } status = Skipped;
    QString name;
    int applied = 0;         // statements that ran now
    int alreadyThere = 0;    // failed because their object was already so; recorded
    int failed = 0;          // failed otherwise; tried again next time
    int skipped = 0;         // recorded before
    QString error;           // first error, the server's text
};

struct RunOptions {
    QString connectionName = QStringLiteral("atualizacao");
    int limitMs = 60000;     // handed to the driver in whole seconds
    QString socket;
    // Called after each list line of each database: (done, total).
    std::function<void(int, int)> progress;
    // Called before each database is tried (the window says which).
    std::function<void(const Target &)> trying;
    // Asked while a server is waited for; true skips that database.
    std::function<bool()> skipRequested;
};

struct RunResult {
    QVector<DatabaseRun> databases;
    QString lastDateSeen;    // empty when no database reached the list
};

// Runs what the database lacks on an open connection.
DatabaseRun migrateDatabase(QSqlDatabase db, const QString &name = QString(),
                            const std::function<void()> &step = {});
// Connects to each target on its own connection, with its limit, and migrates it.
// A server that did not answer within the limit is noted (db::noteSilentServer) and
// not tried again in this start, for this list or the connection step after it.
RunResult run(const QVector<Target> &targets, const RunOptions &options = {});

// Errors that mean "already in that state": the statement counts as applied.
bool isAlreadyApplied(int errorCode);

} // namespace tav::migrations
