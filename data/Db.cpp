#include "data/Db.h"
#include "data/ReadGuard.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <QVariant>

namespace tav::db {
namespace {
QMutex g_countMutex;
QHash<QString, qint64> g_counts;

void countStatement(const QString &connection)
{
    QMutexLocker lock(&g_countMutex);
    ++g_counts[connection];
}

// What is open on each connection, as db::Transaction and ReadSnapshot began it. A
// new open of the connection starts a new generation: whatever the old one had open
// went with the old session.
struct OpenState {
    quint64 generation = 1;
    int transactions = 0;
    int snapshots = 0;
};
QMutex g_openMutex;
QHash<QString, OpenState> g_open;

void newSession(const QString &connection)
{
    QMutexLocker lock(&g_openMutex);
    OpenState &s = g_open[connection];
    s = OpenState{s.generation + 1, 0, 0};
}

enum class Opened { Transaction, Snapshot };

// Counts what was begun; returns its generation.
quint64 noteBegun(const QString &connection, Opened what)
{
    QMutexLocker lock(&g_openMutex);
    OpenState &s = g_open[connection];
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
}

OpenState openState(const QString &connection)
{
    QMutexLocker lock(&g_openMutex);
    return g_open.value(connection);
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
void startSession(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET NAMES utf8mb4"));
    q.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    q.exec(QStringLiteral("SET autocommit = 1"));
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
    if (errorCode)
        *errorCode = 0;
    detail::startSession(db);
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

bool Query::prepare(const QString &sql)
{
    detail::Watched watched(m_connection, driver());
    return QSqlQuery::prepare(sql);
}

bool Query::exec()
{
    countStatement(m_connection);
    detail::Watched watched(m_connection, driver());
    return QSqlQuery::exec();
}

bool Query::exec(const QString &sql)
{
    countStatement(m_connection);
    detail::Watched watched(m_connection, driver());
    return QSqlQuery::exec(sql);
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
    return c == 1213 || c == 1205;
}

QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    if (openState(m_db.connectionName()).snapshots > 0) {
        // BEGIN would commit the snapshot and its build would go on reading outside it.
        m_error = refusal(QStringLiteral("Uma leitura de relatório está aberta nesta conexão: "
                                         "nada pode ser gravado antes de ela terminar."));
        return;
    }
    {
        detail::Watched watched(m_db.connectionName(), m_db.driver());
        m_active = m_db.transaction();
    }
    if (!m_active) {
        m_error = m_db.lastError();
        return;
    }
    m_generation = noteBegun(m_db.connectionName(), Opened::Transaction);
    detail::transactionBegun(m_db.connectionName());
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    bool ok;
    {
        detail::Watched watched(m_db.connectionName(), m_db.driver());
        ok = m_db.commit();
        if (!ok) {
            m_error = m_db.lastError();
            m_db.rollback();
        }
    }
    noteEnded(m_db.connectionName(), Opened::Transaction, m_generation);
    detail::transactionEnded(m_db.connectionName());
    return ok;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    {
        detail::Watched watched(m_db.connectionName(), m_db.driver());
        m_db.rollback();
    }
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
        Query(m_db).exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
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
        Query(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    noteEnded(m_db.connectionName(), Opened::Snapshot, m_generation);
    detail::transactionEnded(m_db.connectionName());
}

bool inTransaction(QSqlDatabase db, const std::function<bool(QSqlError *)> &work,
                   QString *error, int attempts)
{
    QSqlError last;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Transaction tx(db);
        if (!tx.isActive()) {
            last = tx.lastError();
            break;
        }
        QSqlError err;
        const bool ok = work(&err);
        if (ok && err.type() == QSqlError::NoError) {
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
        if (!isRetryable(last))
            break;
        QThread::msleep(20 * (attempt + 1));
    }
    if (error)
        *error = errorText(last);
    return false;
}

QString quoteIdentifier(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

} // namespace tav::db
