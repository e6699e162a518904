#pragma once
// Statements the interface waits on get an answer or fail within a limit. A guarded
// connection (the main program's) has its socket known here; a watch thread shuts it
// down when one of its statements waited longer than the limit, or at once when the
// keep-alive found that the server stopped answering. The blocked read then fails,
// the window is free again and the server rolls back what was open. Work that may
// legitimately wait long holds a LongWork for its time.
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <functional>

namespace tav::db {

// Called after each open of the connection: from then on its statements run through
// db::Query and db::Transaction are watched.
void guardReads(const QSqlDatabase &db);
void unguardReads(const QString &connectionName);
bool isGuarded(const QString &connectionName);

// The limit of one interface statement (25 s: the failure comes within 30 s).
void setReadLimitMs(int ms);
int readLimitMs();

// The keep-alive found the server silent: every guarded statement waiting since
// before `sinceMs` (a time of QDateTime::currentMSecsSinceEpoch) is ended now, unless
// long work is running. Callable from any thread.
int endStalledReads(qint64 sinceMs);

// A guarded statement of the connection was ended for want of an answer and the
// connection was not opened again since.
bool readEnded(const QString &connectionName);
// Called on the statement's thread right after an ended statement returned.
void setReadEndedHandler(std::function<void(const QString &connectionName)> handler);

// Opens again a connection whose read was ended (not inside a transaction of it);
// true when it is open and answering.
bool reopenEnded(const QString &connectionName, QString *error = nullptr);

// Long work (dated updates, backups, report builds, repairs, merges, whole-table
// corrections): while one lives, guarded statements wait up to its limit instead.
class LongWork {
public:
    explicit LongWork(int limitSec = 1800);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;
    // The longest limit of the long work running now, 0 when none.
    static qint64 activeLimitMs();

private:
    qint64 m_limitMs;
};

namespace detail {
// Db.cpp marks the statements and transactions of guarded connections.
class Watched {
public:
    Watched(const QString &connectionName, const QSqlDriver *driver);
    ~Watched();
    Watched(const Watched &) = delete;
    Watched &operator=(const Watched &) = delete;

private:
    QString m_name;
    bool m_guarded = false;
};
void transactionBegun(const QString &connectionName);
void transactionEnded(const QString &connectionName);
} // namespace detail

} // namespace tav::db
