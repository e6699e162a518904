#pragma once
// Each test program gets fresh databases on the private test server, made by the
// four creation scripts, and dropped again at the end.
#include "data/Db.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace tav::test {

// The test server's account (host, port, user, password; no database).
db::Params serverParams();
QString serverSocket();
QString sqlDir();

class TestDatabase {
public:
    // Creates a database named after the test program; runScripts=false leaves it empty.
    explicit TestDatabase(const QString &connectionName = QStringLiteral("test"),
                          bool runScripts = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QSqlDatabase db() const;
    const QString &name() const { return m_name; }
    db::Params params() const; // the server's account with this database
    // Another connection to the same database (a second workstation).
    QSqlDatabase connect(const QString &connectionName) const;

    // Runs sql; prints the error and returns false when it fails.
    bool exec(const QString &sql) const;
    QVariant scalar(const QString &sql) const;
    qint64 count(const QString &table, const QString &where = QString()) const;
    // Empties the tables (cheaper than a new database between the cases of a test).
    bool truncate(const QStringList &tables) const;

private:
    QString m_connection;
    QString m_name;
    bool m_valid = false;
    QString m_error;
    mutable QStringList m_extra;
    mutable QMutex m_extraMutex; // tests open connections from several threads at once
};

} // namespace tav::test
