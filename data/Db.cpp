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
} // namespace

namespace detail {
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
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        bindValue(QLatin1Char(':') + it.key(), it.value());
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
    {
        detail::Watched watched(m_db.connectionName(), m_db.driver());
        m_active = m_db.transaction();
    }
    if (!m_active)
        m_error = m_db.lastError();
    else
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
