/*
 * Keeps a silent server from blocking a database call without end. guardReads registers an open
 * connection, a Watched object marks a statement as in flight for its lifetime, and a background
 * thread shuts down the socket of one that outlasts the limit, which makes the blocked call
 * return. The Watched destructor then tells the handler, and reopenEnded can bring up a new
 * session. The links, long limits and handler are shared under g_mutex, which is not recursive.
 */
#include "data/ReadGuard.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace tav::db {

namespace detail {
bool startSession(QSqlDatabase db, QSqlError *error); // Db.cpp
}

namespace {

// The steady clock keeps a change of the system time from ending a statement early or late.
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The state of one guarded connection; being in g_links is what makes a connection guarded.
struct Link {
    int fd = -1;
    bool inFlight = false;
    qint64 since = 0;      // steady ms the statement began
    qint64 sinceEpoch = 0; // the same, as the keep-alive counts
    bool ended = false;    // ended since the last open
    bool endedNow = false; // ended during the statement in flight
    // Open transactions. A new session would lose their work, so reopenEnded refuses while this is
    // above 0.
    int transactions = 0;
};

std::mutex g_mutex;
std::condition_variable g_wake;
QHash<QString, Link> g_links;
// One entry per living LongWork, equal values included.
std::vector<qint64> g_longLimits;
std::atomic<int> g_limitMs{25000};
std::function<void(const QString &)> g_handler;

// The client library's socket of a connection; -1 when it cannot be known.
int socketOf(const QSqlDriver *driver)
{
    if (!driver)
        return -1;
    const QVariant h = driver->handle();
    // MYSQL* (its C name st_mysql*, as the driver declares it).
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return -1;
    // The variant holds the pointer itself, so its data is read as a pointer to a pointer; this
    // needs no client header.
    void *mysql = *static_cast<void *const *>(h.constData());
    if (!mysql)
        return -1;
    // The driver plugin brought the client library in; its public call gives the socket.
    using GetSocket = int (*)(void *);
    // Looked up once and kept, even when null. RTLD_NOLOAD finds only a library already in the
    // process, so a second client library is not loaded by mistake.
    static const GetSocket get = [] {
        for (const char *lib : {"libmariadb.so.3", "libmysqlclient.so.21"}) {
            if (void *h = ::dlopen(lib, RTLD_NOW | RTLD_NOLOAD))
                if (void *f = ::dlsym(h, "mysql_get_socket"))
                    return reinterpret_cast<GetSocket>(f);
        }
        return reinterpret_cast<GetSocket>(::dlsym(RTLD_DEFAULT, "mysql_get_socket"));
    }();
    return get ? get(mysql) : -1;
}

// The caller holds g_mutex. Long work can only lengthen the limit: with 25000 set, a LongWork of
// 60 s gives 60000 and one of 10 s leaves 25000.
qint64 currentLimitMs()
{
    qint64 limit = g_limitMs.load();
    for (qint64 l : g_longLimits)
        limit = std::max(limit, l);
    return limit;
}

// Caller holds g_mutex.
void end(Link &l)
{
    // shutdown wakes the blocked read but leaves the descriptor open; closing it remains the
    // client library's job.
    if (l.fd >= 0)
        ::shutdown(l.fd, SHUT_RDWR);
    l.ended = true;
    l.endedNow = true;
}

// One thread for the whole program, started with the first guarded connection.
class Watch {
public:
    Watch() : m_thread([this] { run(); }) {}
    ~Watch()
    {
        {
            // The lock must be released before join, because run() needs it to see m_stop and
            // leave its loop.
            std::lock_guard lock(g_mutex);
            m_stop = true;
        }
        g_wake.notify_all();
        m_thread.join();
    }

private:
    void run()
    {
        std::unique_lock lock(g_mutex);
        while (!m_stop) {
            // Gives up the mutex while waiting. With checks about every 100 ms, a limit of 25000
            // ends a statement at roughly 25000 to 25100 ms.
            g_wake.wait_for(lock, std::chrono::milliseconds(100));
            const qint64 now = steadyMs();
            const qint64 limit = currentLimitMs();
            for (Link &l : g_links)
                if (l.inFlight && !l.endedNow && now - l.since >= limit)
                    end(l);
        }
    }
    // Must stay declared before m_thread: members are built in this order, and the thread reads
    // the flag at once.
    bool m_stop = false;
    std::thread m_thread;
};

void startWatch()
{
    static Watch watch;
}

} // namespace

void guardReads(const QSqlDatabase &db)
{
    startWatch();
    std::lock_guard lock(g_mutex);
    Link &l = g_links[db.connectionName()];
    // Starts from a fresh state, clearing ended and the transaction count. Call it after the
    // connection is open, since the socket is taken from the driver's handle.
    l = Link{};
    l.fd = socketOf(db.driver());
}

void unguardReads(const QString &connectionName)
{
    std::lock_guard lock(g_mutex);
    g_links.remove(connectionName);
}

bool isGuarded(const QString &connectionName)
{
    std::lock_guard lock(g_mutex);
    return g_links.contains(connectionName);
}

// Zero or a negative value restores 25000.
void setReadLimitMs(int ms) { g_limitMs.store(ms > 0 ? ms : 25000); }
int readLimitMs() { return g_limitMs.load(); }

// Ends statements that began at or before sinceMs, in milliseconds since the epoch, without
// waiting for the limit, and returns how many.
int endStalledReads(qint64 sinceMs)
{
    std::lock_guard lock(g_mutex);
    if (!g_longLimits.empty())
        return 0; // long work keeps its own limit
    int n = 0;
    for (Link &l : g_links)
        if (l.inFlight && !l.endedNow && l.sinceEpoch <= sinceMs) {
            end(l);
            ++n;
        }
    return n;
}

// Stays true after the statement is over, until guardReads registers the connection again.
bool readEnded(const QString &connectionName)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_links.constFind(connectionName);
    return it != g_links.cend() && it->ended;
}

void setReadEndedHandler(std::function<void(const QString &)> handler)
{
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

// True only when a new session is up. False also covers having nothing to reopen, and then *error
// is left untouched.
bool reopenEnded(const QString &connectionName, QString *error)
{
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_links.constFind(connectionName);
        if (it == g_links.cend() || !it->ended || it->transactions > 0)
            return false;
        // Once closed, the descriptor number may be given to another file or socket, so the watch
        // must not be able to shut it down any more.
        g_links.remove(connectionName); // its socket goes with the close below
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid())
        return false;
    db.close();
    if (!db.open()) {
        if (error)
            *error = db.lastError().databaseText().trimmed();
        // Still ended: the next answer of the server tries again.
        std::lock_guard lock(g_mutex);
        // Creates a new entry with no socket, kept so that readEnded stays true and a later call
        // passes the check above.
        Link &l = g_links[connectionName];
        l.ended = true;
        return false;
    }
    QSqlError session;
    if (!detail::startSession(db, &session)) {
        if (error)
            *error = session.databaseText().trimmed();
        std::lock_guard lock(g_mutex);
        g_links[connectionName].ended = true; // the next answer of the server tries again
        return false;
    }
    // Takes g_mutex itself, so no lock may be held here.
    guardReads(db);
    return true;
}

// Less than 1 second counts as 1. The widening to qint64 comes before the multiplication, so a
// large limit does not overflow int.
LongWork::LongWork(int limitSec) : m_limitMs(qint64(std::max(1, limitSec)) * 1000)
{
    std::lock_guard lock(g_mutex);
    g_longLimits.push_back(m_limitMs);
}

LongWork::~LongWork()
{
    std::lock_guard lock(g_mutex);
    // Removes one entry only; another LongWork with the same limit keeps its own.
    const auto it = std::find(g_longLimits.begin(), g_longLimits.end(), m_limitMs);
    if (it != g_longLimits.end())
        g_longLimits.erase(it);
}

// 0 means no long work is running; the ordinary limit is left out.
qint64 LongWork::activeLimitMs()
{
    std::lock_guard lock(g_mutex);
    qint64 limit = 0;
    for (qint64 l : g_longLimits)
        limit = std::max(limit, l);
    return limit;
}

namespace detail {

Watched::Watched(const QString &connectionName, const QSqlDriver *driver) : m_name(connectionName)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_links.find(connectionName);
    if (it == g_links.end())
        return;
    m_guarded = true;
    // Read again each time: the connection may have been opened anew meanwhile.
    it->fd = socketOf(driver);
    it->inFlight = true;
    // Only the mark of this statement is cleared; ended keeps telling that the session was cut
    // earlier.
    it->endedNow = false;
    it->since = steadyMs();
    it->sinceEpoch = QDateTime::currentMSecsSinceEpoch();
}

Watched::~Watched()
{
    if (!m_guarded)
        return;
    std::function<void(const QString &)> handler;
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_links.find(m_name);
        // The connection may have been unguarded while the statement ran.
        if (it == g_links.end())
            return;
        it->inFlight = false;
        if (!it->endedNow)
            return;
        it->endedNow = false;
        // Copied under the lock and called after it is released, so the handler may itself call
        // readEnded or reopenEnded.
        handler = g_handler;
    }
    if (handler)
        handler(m_name);
}

void transactionBegun(const QString &connectionName)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_links.find(connectionName);
    if (it != g_links.end())
        ++it->transactions;
}

void transactionEnded(const QString &connectionName)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_links.find(connectionName);
    // guardReads may have reset the count since the transaction began, so it must not drop below
    // 0.
    if (it != g_links.end() && it->transactions > 0)
        --it->transactions;
}

} // namespace detail

} // namespace tav::db
