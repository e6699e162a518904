#pragma once
// Database access shared by the four programs: connecting, counted statements,
// transactions with deadlock retry. A unit of work is whole or absent: once one of
// its statements failed, or the server ended its transaction, every later statement
// of it is refused and its commit rolls back. A lost connection fails the statement
// in hand; the next statement (or unit) outside a transaction opens it again.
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
    // The statement's error; a refusal of a failed unit, or a lost connection told
    // with the program's message (the server's error number kept).
    QSqlError lastError() const;
    // The caller handles a refusal of this statement (a duplicate key, a value the
    // column refuses) and goes on: the server undid that statement alone, so the unit
    // stays whole. A deadlock, a lock wait, a kill or a lost connection still fails it.
    void setRefusalHandled(bool handled) { m_refusalHandled = handled; }

private:
    bool admit();
    void settle(bool ok);
    QString m_connection;
    QSqlError m_error;
    bool m_refusalHandled = false;
};

// MariaDB error number of a failed statement, 0 when none.
int errorCode(const QSqlError &e);
// Deadlock (1213), lock wait timeout (1205) or a transaction the server ended: the
// whole operation can be run again.
bool isRetryable(const QSqlError &e);
// The connection to the server was lost (2006, 2013 and their kin).
bool isLostConnection(const QSqlError &e);
bool isLostConnectionCode(int code);
// "O servidor host:port parou de responder."
QString lostConnectionText(const QString &host, int port);
// A commit whose answer never came: the unit may or may not have been written.
bool isUncertain(const QSqlError &e);
bool isUncertain(const QString &errorText);
QString uncertainText();
// A transaction (db::Transaction) is open on the connection.
bool transactionOpen(const QSqlDatabase &db);
// The pause before try number attempt + 1 of a unit that lost a deadlock: growing,
// randomised so two workstations do not meet again at once.
int retryPauseMs(int attempt);
// Opens the connection again when it was lost and nothing is open on it; true when
// it is usable. Statements and units call it themselves.
bool reopenIfLost(const QSqlDatabase &db, QSqlError *error = nullptr);
// A message for the user: a refused value in the program's words (ErrorText.h), else the
// server's own text, without connection details.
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
    // Rolls back instead, and fails, when a statement of the unit failed or the
    // server ended the transaction (retryable when the cause is).
    bool commit();
    void rollback();
    QSqlError lastError() const { return m_error; }
    // The first failure inside the open unit; none while it is whole.
    QSqlError failure() const;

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

// Runs work inside a transaction, retrying the whole of it (work runs again from the
// top) on deadlock, lock wait or a transaction the server ended, up to `attempts`
// tries with a growing pause; a unit whose connection was lost before its commit was
// sent runs once more on the reopened connection. work returns true to commit; on
// false or a database error it rolls back. Returns true when committed; *error holds
// the last error otherwise (uncertainText() when the commit got no answer: never
// retried, the caller reads its rows again).
bool inTransaction(QSqlDatabase db, const std::function<bool(QSqlError *)> &work,
                   QString *error = nullptr, int attempts = 10);

namespace detail {
// Tests: run right before each COMMIT of a db::Transaction (to cut the connection there).
void setBeforeCommitHook(std::function<void(const QString &connectionName)> hook);
}

// `name` quoted as an identifier (backticks, inner backticks doubled).
QString quoteIdentifier(const QString &name);

} // namespace tav::db
