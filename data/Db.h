#pragma once
// Database access shared by the four programs: connecting, counted statements,
// transactions with deadlock retry.
#include "data/ReadGuard.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace tav::db {

struct Params {
    QString host = QStringLiteral("localhost");
    int port = 3306;
    QString database;
    QString user;
    QString password;
    QString socket;            // a Unix socket instead of TCP, when set
    int connectTimeoutSec = 60; // handed to the client library; a blocking open cannot be stopped otherwise
    int readTimeoutSec = 0;     // limit of one read (and write); 0: long enough for the largest report
};

// Opens (or reopens) the named connection: CLIENT_FOUND_ROWS (a matched row counts
// even when unchanged), utf8mb4, autocommit, READ COMMITTED. On failure returns an
// invalid/closed database and fills *error with the server's message.
// *errorCode gets the server's (or client library's) error number.
QSqlDatabase connect(const QString &connectionName, const Params &params, QString *error = nullptr,
                     int *errorCode = nullptr);
void disconnect(const QString &connectionName);

// Statements run through Query are counted per connection, so tests can see what a
// page or a window costs.
qint64 statementCount(const QSqlDatabase &db);
void resetStatementCount(const QSqlDatabase &db);

class Query : public QSqlQuery {
public:
    explicit Query(const QSqlDatabase &db);
    // Prepares sql; false (and lastError) when the statement is refused.
    bool prepare(const QString &sql);
    bool exec();
    bool exec(const QString &sql);
    // Prepares, binds name/value pairs and executes.
    bool run(const QString &sql, const QVariantMap &binds = {});

private:
    QString m_connection;
};

// MariaDB error number of a failed statement, 0 when none.
int errorCode(const QSqlError &e);
// Deadlock (1213) or lock wait timeout (1205): the whole operation can be run again.
bool isRetryable(const QSqlError &e);
// A message for the user: the server's own text, without connection details.
QString errorText(const QSqlError &e);

// Begins on construction, rolls back on destruction unless committed. Refused while a
// ReadSnapshot is open on the connection (beginning would silently end it).
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool isActive() const { return m_active; }
    bool commit();
    void rollback();
    QSqlError lastError() const { return m_error; }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    quint64 m_generation = 0;
    QSqlError m_error;
};

// A read-only, repeatable-read transaction on one connection: every statement run
// inside it (through db::Query) sees the database as it was when it began, so a
// report of several statements counts a row moved meanwhile by another workstation
// once, never twice or not at all. Refused while a transaction (or another snapshot)
// is open on that connection; a write inside it fails. The destructor ends it; the
// connection is then back to READ COMMITTED and autocommit.
class ReadSnapshot {
public:
    explicit ReadSnapshot(QSqlDatabase db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;
    bool isActive() const { return m_active; }
    QSqlError lastError() const { return m_error; }
    void end();

private:
    QSqlDatabase m_db;
    bool m_active = false;
    quint64 m_generation = 0;
    QSqlError m_error;
};

// Runs work inside a transaction, retrying the whole of it on deadlock or lock wait
// (a few times). work returns true to commit; on false or a database error it rolls
// back. Returns true when committed; *error holds the last error otherwise.
bool inTransaction(QSqlDatabase db, const std::function<bool(QSqlError *)> &work,
                   QString *error = nullptr, int attempts = 4);

// `name` quoted as an identifier (backticks, inner backticks doubled).
QString quoteIdentifier(const QString &name);

} // namespace tav::db
