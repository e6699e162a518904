/*
 * Gives a test its own database. The constructor creates it over a short-lived admin connection,
 * then opens the named connection to it and, if asked, fills it from the SQL scripts. The SQL
 * helpers run on that named connection, so check isValid() before using them; connect() opens
 * further ones. The destructor closes them all and then drops the database.
 */
#include "tests/support/TestDatabase.h"

#include "data/SchemaScripts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <unistd.h>

namespace tav::test {
namespace {
int g_serial = 0;

QString dbDir()
{
    QString d = qEnvironmentVariable("TAVELMOR_TEST_DBDIR");
    if (d.isEmpty())
        qFatal("TAVELMOR_TEST_DBDIR is not set: run the tests through ctest");
    return d;
}
} // namespace

QString serverSocket() { return dbDir() + QStringLiteral("/mysqld.sock"); }

db::Params serverParams()
{
    db::Params p;
    p.host = QStringLiteral("127.0.0.1");
    QFile f(dbDir() + QStringLiteral("/port"));
    // Without the file the port keeps the default of db::Params.
    if (f.open(QIODevice::ReadOnly))
        p.port = QString::fromLatin1(f.readAll()).trimmed().toInt();
    p.user = QStringLiteral("tavtest");
    p.password = QStringLiteral("tavtest-pw");
    p.connectTimeoutSec = 10;
    return p;
}

QString sqlDir()
{
    const QString d = qEnvironmentVariable("TAVELMOR_SQL_DIR");
    return d.isEmpty() ? QStringLiteral("dbcreator/sql") : d;
}

TestDatabase::TestDatabase(const QString &connectionName, bool runScripts)
    : m_connection(connectionName)
{
    QString app = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toLower();
    app.replace(QLatin1Char('-'), QLatin1Char('_'));
    // For example t_tst_foo_4711_2 for the second database of tst-foo in process 4711; the pid
    // keeps programs running at once apart.
    m_name = QStringLiteral("t_%1_%2_%3").arg(app).arg(::getpid()).arg(++g_serial);

    QString err;
    {
        // The handle and its query must be gone before the connection is removed, as Qt requires,
        // hence the block that closes ahead of db::disconnect().
        QSqlDatabase admin = db::connect(m_connection + QStringLiteral("_admin"), serverParams(), &err);
        if (!admin.isOpen()) {
            m_error = QStringLiteral("test server: ") + err;
            qWarning("%s", qPrintable(m_error));
            return;
        }
        QSqlQuery q(admin);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(m_name));
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + db::quoteIdentifier(m_name))) {
            m_error = q.lastError().text();
            qWarning("%s", qPrintable(m_error));
            return;
        }
    }
    db::disconnect(m_connection + QStringLiteral("_admin"));

    QSqlDatabase d = db::connect(m_connection, params(), &err);
    if (!d.isOpen()) {
        m_error = err;
        qWarning("%s", qPrintable(m_error));
        return;
    }
    if (runScripts) {
        const schema::CreationReport r = schema::runCreationScripts(d, sqlDir());
        if (!r.ok()) {
            m_error = QStringLiteral("creation scripts: %1 failed, first: %2 %3")
                          .arg(r.failed).arg(r.firstError, r.readErrorFile);
            qWarning("%s", qPrintable(m_error));
            return;
        }
    }
    m_valid = true;
}

TestDatabase::~TestDatabase()
{
    // Connections go before the DROP. The list is read without its mutex, so other threads must be
    // done with connect() by now.
    for (const QString &c : m_extra)
        db::disconnect(c);
    db::disconnect(m_connection);
    QString err;
    {
        QSqlDatabase admin = db::connect(m_connection + QStringLiteral("_admin"), serverParams(), &err);
        if (admin.isOpen()) {
            QSqlQuery q(admin);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(m_name));
        }
    }
    db::disconnect(m_connection + QStringLiteral("_admin"));
}

// False: a closed connection is returned as it is, not reopened.
QSqlDatabase TestDatabase::db() const { return QSqlDatabase::database(m_connection, false); }

db::Params TestDatabase::params() const
{
    db::Params p = serverParams();
    p.database = m_name;
    return p;
}

QSqlDatabase TestDatabase::connect(const QString &connectionName) const
{
    {
        // Held for the list only, so threads can connect in parallel; the name goes in first, so
        // the destructor also disconnects one that failed to open.
        QMutexLocker lock(&m_extraMutex);
        m_extra << connectionName;
    }
    return db::connect(connectionName, params());
}

bool TestDatabase::exec(const QString &sql) const
{
    QSqlQuery q(db());
    if (!q.exec(sql)) {
        qWarning("SQL failed: %s\n  %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

QVariant TestDatabase::scalar(const QString &sql) const
{
    QSqlQuery q(db());
    // No row counts as a failure too, while a NULL result comes back as a null QVariant without a
    // warning.
    if (!q.exec(sql) || !q.next()) {
        qWarning("SQL failed: %s\n  %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return QVariant();
    }
    return q.value(0);
}

qint64 TestDatabase::count(const QString &table, const QString &where) const
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // A failed query gives 0 as well, since an invalid QVariant converts to 0.
    return scalar(sql).toLongLong();
}

bool TestDatabase::truncate(const QStringList &tables) const
{
    bool ok = true;
    // exec() stands before ok, so one failure does not keep the later tables from being emptied.
    for (const QString &t : tables)
        ok = exec(QStringLiteral("TRUNCATE TABLE ") + db::quoteIdentifier(t)) && ok;
    return ok;
}

} // namespace tav::test
