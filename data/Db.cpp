#include "data/Db.h"
#include "data/NamedLock.h"
#include "data/ReadGuard.h"
#include "platform/UncertainWrite.h"

#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <mysql.h>

namespace tav::db {
namespace {
QMutex g_countMutex;
QHash<QString, qint64> g_counts;

void countStatement(const QString &connection)
{
    QMutexLocker lock(&g_countMutex);
    ++g_counts[connection];
}

// Error numbers of ours: the server ended the transaction under the unit (it goes on
// in autocommit otherwise), and a commit that got no answer.
const QString kEndedCode = QStringLiteral("ended");
const QString kUncertainCode = QStringLiteral("uncertain");

// What is open on each connection, as db::Transaction and ReadSnapshot began it. A
// new open of the connection starts a new generation: whatever the old one had open
// went with the old session.
struct OpenState {
    quint64 generation = 1;
    int transactions = 0;
    int snapshots = 0;
    bool failed = false; // a statement of the open transaction failed, or the server ended it
    QSqlError failure;   // the first of them
    bool lost = false;   // the session is gone; the next statement outside a unit reopens it
};
QMutex g_openMutex;
QHash<QString, OpenState> g_open;
std::function<void(const QString &)> g_beforeCommit;

void newSession(const QString &connection)
{
    QMutexLocker lock(&g_openMutex);
    OpenState &s = g_open[connection];
    s = OpenState{s.generation + 1};
}

enum class Opened { Transaction, Snapshot };

// Counts what was begun; returns its generation.
quint64 noteBegun(const QString &connection, Opened what)
{
    QMutexLocker lock(&g_openMutex);
    OpenState &s = g_open[connection];
    if (what == Opened::Transaction && s.transactions == 0) {
        s.failed = false;
        s.failure = QSqlError();
    }
    ++(what == Opened::Transaction ? s.transactions : s.snapshots);
    return s.generation;
}

void noteEnded(const QString &connection, Opened what, quint64 generation)
{
    QMutexLocker lock(&g_openMutex);
    const auto it = g_open.find(connection);
    if (it == g_open.end() || it->generation != generation)
        return;
    int &n = what == Opened::Transaction ? it->transactions : it->snapshots;
    if (n > 0)
        --n;
    if (it->transactions == 0) {
        it->failed = false;
        it->failure = QSqlError();
    }
}

OpenState openState(const QString &connection)
{
    QMutexLocker lock(&g_openMutex);
    return g_open.value(connection);
}

// Only what a statement needs to know before it runs.
struct Gate {
    quint64 generation = 1;
    bool inTransaction = false;
    bool busy = false; // a transaction or snapshot is open: never reopened under it
    bool failed = false;
    QSqlError failure;
    bool lost = false;
};

Gate gateOf(const QString &connection)
{
    QMutexLocker lock(&g_openMutex);
    const auto it = g_open.constFind(connection);
    if (it == g_open.cend())
        return {};
    Gate g{it->generation, it->transactions > 0, it->transactions > 0 || it->snapshots > 0, it->failed, {}, it->lost};
    if (it->failed)
        g.failure = it->failure;
    return g;
}

// The first failure of the open unit counts; the later ones are its consequence.
void noteFailed(const QString &connection, const QSqlError &e)
{
    QMutexLocker lock(&g_openMutex);
    OpenState &s = g_open[connection];
    if (s.transactions > 0 && !s.failed) {
        s.failed = true;
        s.failure = e;
    }
}

void noteLost(const QString &connection)
{
    QMutexLocker lock(&g_openMutex);
    g_open[connection].lost = true;
}

// What ends a unit, a read or a lock failed on a live session: the session is closed
// (the server rolls back what it held and frees its locks), and the next statement
// opens it again.
void dropSession(const QString &connection)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (db.isValid())
        db.close();
    noteLost(connection);
}

// The same after a failed statement: a lost session is only noted.
void settleFailedEnd(const QString &connection, const QSqlError &e)
{
    if (isLostConnection(e))
        noteLost(connection);
    else
        dropSession(connection);
}

MYSQL *handleOf(const QSqlDriver *drv)
{
    if (!drv || !drv->isOpen())
        return nullptr;
    const QVariant h = drv->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(h.constData());
}

// The server's own word, on its last answer, that a transaction is open. Unknown
// (true) when the handle cannot be reached.
bool serverInTransaction(const QSqlDriver *drv)
{
    MYSQL *m = handleOf(drv);
    if (!m)
        return true;
    unsigned int status = 0;
    if (mariadb_get_infov(m, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
        return true;
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

QSqlError endedError()
{
    return QSqlError(QString(),
                     QStringLiteral("O servidor encerrou a transação desta operação (conflito com outra "
                                    "estação); nada dela foi gravado."),
                     QSqlError::TransactionError, kEndedCode);
}

QSqlError uncertainError()
{
    return QSqlError(QString(), uncertainText(), QSqlError::TransactionError, kUncertainCode);
}

// A lost connection told with the program's message.
QSqlError told(const QSqlError &e, const QString &connection)
{
    if (!isLostConnection(e))
        return e;
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    return QSqlError(e.driverText(), lostConnectionText(db.hostName(), db.port()), e.type(), e.nativeErrorCode());
}

// What a statement after the unit's failure gets: the cause, with its error number,
// so the unit is retried when the cause can be.
QSqlError refusedAfter(const QSqlError &first)
{
    const QString cause = errorText(first);
    return QSqlError(QString(),
                     QStringLiteral("Um comando anterior desta operação falhou; nada dela será gravado.")
                         + (cause.isEmpty() ? QString() : QStringLiteral(" (") + cause + QLatin1Char(')')),
                     QSqlError::TransactionError, first.nativeErrorCode());
}

QSqlError refusal(const QString &text, const QString &code = QString())
{
    return QSqlError(QString(), text, QSqlError::TransactionError, code);
}
} // namespace

namespace detail {
// RowStream.cpp counts its statements here too.
void countStatement(const QString &connection)
{
    tav::db::countStatement(connection);
}

// What every opened connection starts with.
// A session that did not take them is closed again: its reads and writes would run
// with another character set or isolation than the program counts on.
bool startSession(QSqlDatabase db, QSqlError *error)
{
    newSession(db.connectionName()); // whatever was lost or open went with the old session
    QSqlQuery q(db);
    for (const char *sql : {"SET NAMES utf8mb4", "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED",
                            "SET autocommit = 1"}) {
        if (!q.exec(QString::fromLatin1(sql))) {
            if (error)
                *error = q.lastError();
            q.finish();
            db.close();
            return false;
        }
    }
    return true;
}
} // namespace detail

QSqlDatabase connect(const QString &connectionName, const Params &p, QString *error, int *errorCode)
{
    unguardReads(connectionName);
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    newSession(connectionName);
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setDatabaseName(p.database);
    db.setUserName(p.user);
    db.setPassword(p.password);
    QStringList options;
    options << QStringLiteral("CLIENT_FOUND_ROWS=1");
    const int timeout = p.connectTimeoutSec > 0 ? p.connectTimeoutSec : 60;
    options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(timeout);
    // Reads and writes get their own limits, so a server that stops answering does
    // not hang a workstation forever.
    const int io = p.readTimeoutSec > 0 ? p.readTimeoutSec : qMax(timeout, 600);
    options << QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(io);
    options << QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(io);
    if (!p.socket.isEmpty())
        options << QStringLiteral("UNIX_SOCKET=") + p.socket;
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        if (error)
            *error = errorText(db.lastError());
        if (errorCode)
            *errorCode = db::errorCode(db.lastError());
        return db;
    }
    QSqlError session;
    if (!detail::startSession(db, &session)) {
        if (error)
            *error = errorText(session);
        if (errorCode)
            *errorCode = db::errorCode(session);
        return db;
    }
    if (errorCode)
        *errorCode = 0;
    if (error)
        error->clear();
    return db;
}

void disconnect(const QString &connectionName)
{
    unguardReads(connectionName);
    newSession(connectionName);
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

qint64 statementCount(const QSqlDatabase &db)
{
    QMutexLocker lock(&g_countMutex);
    return g_counts.value(db.connectionName());
}

void resetStatementCount(const QSqlDatabase &db)
{
    QMutexLocker lock(&g_countMutex);
    g_counts.remove(db.connectionName());
}

Query::Query(const QSqlDatabase &db) : QSqlQuery(db), m_connection(db.connectionName()) {}

// Before a statement goes to the server: refused inside a unit that already failed
// or whose transaction the server ended; outside any unit, a lost connection is
// opened again first.
bool Query::admit()
{
    m_error = QSqlError();
    const Gate g = gateOf(m_connection);
    if (g.inTransaction) {
        if (g.failed) {
            m_error = refusedAfter(g.failure);
            return false;
        }
        if (!serverInTransaction(driver())) {
            noteFailed(m_connection, endedError());
            m_error = refusedAfter(endedError());
            return false;
        }
        return true;
    }
    if (g.lost && !g.busy) {
        QSqlError e;
        if (!reopenIfLost(QSqlDatabase::database(m_connection, false), &e)) {
            m_error = e;
            return false;
        }
    }
    return true;
}

// After it ran: a failure inside a unit fails the unit; a lost session is noted, so
// the next statement outside a unit reopens it.
void Query::settle(bool ok)
{
    const Gate g = gateOf(m_connection);
    if (ok) {
        // Its answer says the transaction is gone (an implicit commit, or ended under us).
        if (g.inTransaction && !serverInTransaction(driver()))
            noteFailed(m_connection, endedError());
        return;
    }
    const QSqlError e = QSqlQuery::lastError();
    const bool lost = isLostConnection(e);
    if (lost)
        noteLost(m_connection);
    if (!g.inTransaction)
        return;
    const int code = errorCode(e);
    const bool statementOnly = m_refusalHandled && !lost && !isRetryable(e) && code > 0 && code != 1317;
    if (!statementOnly)
        noteFailed(m_connection, told(e, m_connection));
}

QSqlError Query::lastError() const
{
    if (m_error.type() != QSqlError::NoError)
        return m_error;
    return told(QSqlQuery::lastError(), m_connection);
}

bool Query::prepare(const QString &sql)
{
    if (!admit())
        return false;
    bool ok;
    {
        detail::Watched watched(m_connection, driver());
        ok = QSqlQuery::prepare(sql);
    }
    settle(ok);
    return ok;
}

bool Query::exec()
{
    if (!admit())
        return false;
    countStatement(m_connection);
    bool ok;
    {
        detail::Watched watched(m_connection, driver());
        ok = QSqlQuery::exec();
    }
    settle(ok);
    return ok;
}

bool Query::exec(const QString &sql)
{
    if (!admit())
        return false;
    countStatement(m_connection);
    bool ok;
    {
        detail::Watched watched(m_connection, driver());
        ok = QSqlQuery::exec(sql);
    }
    settle(ok);
    return ok;
}

bool Query::run(const QString &sql, const QVariantMap &binds)
{
    if (!prepare(sql))
        return false;
    // A name written with its colon binds too: doubling it would leave the
    // placeholder unbound, and the statement would run on a null.
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), it.value());
    return exec();
}

int errorCode(const QSqlError &e)
{
    if (e.type() == QSqlError::NoError)
        return 0;
    bool ok = false;
    const int n = e.nativeErrorCode().toInt(&ok);
    return ok ? n : -1;
}

bool isRetryable(const QSqlError &e)
{
    const int c = errorCode(e);
    return c == 1213 || c == 1205 || e.nativeErrorCode() == kEndedCode;
}

bool isLostConnectionCode(int c)
{
    // Gone away, lost, lost at the handshake, the session killed, dropped for inactivity.
    return c == 2006 || c == 2013 || c == 2055 || c == 1927 || c == 4031;
}

bool isLostConnection(const QSqlError &e) { return isLostConnectionCode(errorCode(e)); }

QString lostConnectionText(const QString &host, int port)
{
    return QStringLiteral("O servidor %1:%2 parou de responder.").arg(host).arg(port);
}

QString uncertainText() { return uncertainWriteText(); } // the prompt shows it alone

bool isUncertain(const QSqlError &e) { return e.nativeErrorCode() == kUncertainCode; }
bool isUncertain(const QString &errorText) { return errorText.contains(uncertainText()); }

bool transactionOpen(const QSqlDatabase &db) { return gateOf(db.connectionName()).inTransaction; }

int retryPauseMs(int attempt)
{
    const int base = 20 << qBound(0, attempt, 6); // 20 ms, doubling up to 1.28 s
    return base / 2 + int(QRandomGenerator::global()->bounded(base));
}

bool reopenIfLost(const QSqlDatabase &database, QSqlError *error)
{
    const QString name = database.connectionName();
    const Gate g = gateOf(name);
    if (!g.lost)
        return true;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    const QSqlError lost(QString(), lostConnectionText(db.hostName(), db.port()), QSqlError::ConnectionError,
                         QStringLiteral("2006"));
    if (g.busy || !db.isValid()) {
        if (error)
            *error = lost;
        return false;
    }
    // A read the guard ended waits for the keep-alive: it reopens once the server answers.
    const bool guarded = isGuarded(name);
    if (guarded && readEnded(name)) {
        if (error)
            *error = lost;
        return false;
    }
    db.close();
    if (!db.open()) {
        if (error) {
            // The client library's own failures (no answer, refused, host unknown) say
            // no more than the program's message; what the server said is kept.
            const int code = errorCode(db.lastError());
            const QString why = code >= 2000 && code < 3000 ? QString() : errorText(db.lastError());
            *error = QSqlError(QString(), lost.databaseText() + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')),
                               QSqlError::ConnectionError, db.lastError().nativeErrorCode());
        }
        noteLost(name); // still lost: the next statement tries again
        return false;
    }
    QSqlError session;
    if (!detail::startSession(db, &session)) {
        if (error)
            *error = told(session, name);
        noteLost(name);
        return false;
    }
    if (guarded)
        guardReads(db);
    return true;
}

bool releaseLock(const QSqlDatabase &database, const QString &sql, const QVariantMap &binds, QString *error)
{
    QSqlError failed;
    {
        Query q(database);
        if (q.run(sql, binds))
            return true;
        failed = q.lastError();
    }
    if (error)
        *error = errorText(failed);
    const QString name = database.connectionName();
    if (!gateOf(name).busy) // inside a unit, its rollback fails the unit and its end settles it
        settleFailedEnd(name, failed);
    return false;
}

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    const QString name = m_db.connectionName();
    if (openState(name).snapshots > 0) {
        // BEGIN would commit the snapshot and its build would go on reading outside it.
        m_error = refusal(QStringLiteral("Uma leitura de relatório está aberta nesta conexão: "
                                         "nada pode ser gravado antes de ela terminar."));
        return;
    }
    if (!reopenIfLost(m_db, &m_error))
        return;
    {
        detail::Watched watched(name, m_db.driver());
        m_active = m_db.transaction();
    }
    if (!m_active) {
        m_error = m_db.lastError();
        if (isLostConnection(m_error)) {
            noteLost(name);
            m_error = told(m_error, name);
        }
        return;
    }
    m_generation = noteBegun(name, Opened::Transaction);
    detail::transactionBegun(name);
}

Transaction::~Transaction() { rollback(); }

QSqlError Transaction::failure() const
{
    const OpenState s = openState(m_db.connectionName());
    if (s.generation != m_generation)
        return endedError(); // the session it was open on is gone
    return s.failed ? s.failure : QSqlError();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    const QString name = m_db.connectionName();
    // Nothing of a unit that failed part-way is kept, whatever its work made of the failure.
    QSqlError failed = failure();
    if (failed.type() == QSqlError::NoError && !serverInTransaction(m_db.driver()))
        failed = endedError();
    if (failed.type() != QSqlError::NoError) {
        rollback();
        m_error = failed;
        return false;
    }
    if (g_beforeCommit)
        g_beforeCommit(name);
    m_active = false;
    bool ok;
    {
        detail::Watched watched(name, m_db.driver());
        ok = m_db.commit();
        if (!ok) {
            m_error = m_db.lastError();
            if (isLostConnection(m_error)) {
                // COMMIT went out and no answer came back: written or not, nobody knows.
                noteLost(name);
                m_error = uncertainError();
            } else if (!m_db.rollback()) {
                settleFailedEnd(name, m_db.lastError()); // nothing of it may stay open
            }
        }
    }
    noteEnded(name, Opened::Transaction, m_generation);
    detail::transactionEnded(name);
    return ok;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    bool ended;
    QSqlError e;
    {
        detail::Watched watched(m_db.connectionName(), m_db.driver());
        ended = m_db.rollback();
        if (!ended)
            e = m_db.lastError();
    }
    if (!ended)
        settleFailedEnd(m_db.connectionName(), e); // nothing of it may stay open
    noteEnded(m_db.connectionName(), Opened::Transaction, m_generation);
    detail::transactionEnded(m_db.connectionName());
}

ReadSnapshot::ReadSnapshot(QSqlDatabase db) : m_db(std::move(db))
{
    const QString name = m_db.connectionName();
    const OpenState open = openState(name);
    const QString busy = QStringLiteral("Leitura consistente recusada: há uma transação aberta nesta conexão.");
    if (open.transactions > 0 || open.snapshots > 0) {
        m_error = refusal(busy);
        return;
    }
    Query q(m_db);
    // Without SESSION the level holds for the next transaction only; the session
    // stays READ COMMITTED. The server refuses it (1568) inside a transaction begun
    // around the helpers, which keeps that case refused too.
    if (!q.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"))) {
        m_error = errorCode(q.lastError()) == 1568 ? refusal(busy, QStringLiteral("1568")) : q.lastError();
        return;
    }
    if (!q.exec(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"))) {
        m_error = q.lastError();
        // The next transaction would otherwise still be repeatable read.
        Query reset(m_db);
        if (!reset.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")))
            settleFailedEnd(name, reset.lastError());
        return;
    }
    m_active = true;
    m_generation = noteBegun(name, Opened::Snapshot);
    detail::transactionBegun(name);
}

ReadSnapshot::~ReadSnapshot() { end(); }

void ReadSnapshot::end()
{
    if (!m_active)
        return;
    m_active = false;
    Query q(m_db);
    // Nothing was written: COMMIT and ROLLBACK end it alike; a failed COMMIT (a lost
    // connection) is followed by a ROLLBACK so no snapshot stays open on a live one.
    if (!q.exec(QStringLiteral("COMMIT"))) {
        m_error = q.lastError();
        Query rollback(m_db);
        if (!rollback.exec(QStringLiteral("ROLLBACK")))
            settleFailedEnd(m_db.connectionName(), rollback.lastError());
    }
    noteEnded(m_db.connectionName(), Opened::Snapshot, m_generation);
    detail::transactionEnded(m_db.connectionName());
}

bool inTransaction(QSqlDatabase db, const std::function<bool(QSqlError *)> &work,
                   QString *error, int attempts)
{
    QSqlError last;
    bool reopened = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Transaction tx(db);
        if (!tx.isActive()) {
            last = tx.lastError();
            // Lost before anything was sent: once more on a connection opened again.
            if (isLostConnection(last) && !reopened) {
                reopened = true;
                --attempt;
                continue;
            }
            break;
        }
        QSqlError err;
        const bool ok = work(&err);
        // A statement that failed inside decides, whatever the work made of it.
        const QSqlError failed = tx.failure();
        if (failed.type() != QSqlError::NoError) {
            last = failed;
            tx.rollback();
            // The work saw a refusal (a duplicate key) and refused on its own: its call.
            if (!ok && err.type() == QSqlError::NoError && !isRetryable(failed) && !isLostConnection(failed)) {
                if (error)
                    error->clear();
                return false;
            }
        } else if (ok && err.type() == QSqlError::NoError) {
            if (tx.commit())
                return true;
            last = tx.lastError();
        } else {
            last = err;
            tx.rollback();
            if (err.type() == QSqlError::NoError) {
                if (error)
                    error->clear();
                return false; // refused by the work itself, not by the database
            }
        }
        if (isUncertain(last))
            break; // never run twice what may have been written
        if (isLostConnection(last) && !reopened) {
            reopened = true;
            --attempt;
            continue;
        }
        if (!isRetryable(last))
            break;
        if (attempt + 1 < attempts)
            QThread::msleep(retryPauseMs(attempt));
    }
    if (error)
        *error = errorText(told(last, db.connectionName()));
    return false;
}

namespace detail {
void setBeforeCommitHook(std::function<void(const QString &)> hook) { g_beforeCommit = std::move(hook); }
} // namespace detail

QString quoteIdentifier(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

} // namespace tav::db
