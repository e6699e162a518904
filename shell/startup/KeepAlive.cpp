/*
 * Puts a small question to the database from a thread and connection of its own, so a silent
 * server is noticed without blocking the window. tick() claims the shared busy flag and queues
 * ping() on the worker; ping opens the connection if needed, runs the query, frees the flag and
 * emits result, which onResult receives back on KeepAlive's thread. The change from answering to
 * silent is logged and reported once, and the first answer afterwards calls m_onAnswerAgain.
 * mainReadEnded reports a silence the same way, then asks for a check.
 */
#include "shell/startup/KeepAlive.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "shell/connection/Connection.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

namespace tav {

// Lives on the keep-alive thread, with the connection it opened there.
class KeepAliveWorker : public QObject {
    Q_OBJECT
public:
    KeepAliveWorker(db::Params params, QString usuario, std::shared_ptr<std::atomic<bool>> busy)
        : m_params(std::move(params)), m_usuario(std::move(usuario)), m_busy(std::move(busy))
    {
        // Qt keeps connections by name, so the number keeps those of two workers apart; the first
        // is "keepalive-1".
        static std::atomic<int> serial{0};
        m_name = QStringLiteral("keepalive-%1").arg(++serial);
    }
    ~KeepAliveWorker() override { db::disconnect(m_name); }

    void setUsuario(const QString &u)
    {
        QMutexLocker lock(&m_mutex);
        m_usuario = u;
    }

    void ping()
    {
        QString usuario;
        {
            // Copied under the lock and released before any network wait, so setUsuario does not
            // hang behind a stalled query.
            QMutexLocker lock(&m_mutex);
            usuario = m_usuario;
        }
        bool ok = false;
        QString reason;
        bool open = false;
        {
            // The false argument looks the connection up without opening it. The block drops this
            // handle before the same name is connected again.
            const QSqlDatabase current = QSqlDatabase::database(m_name, false);
            open = current.isValid() && current.isOpen();
        }
        if (!open) {
            QString err;
            int code = 0;
            QElapsedTimer t;
            t.start();
            open = db::connect(m_name, m_params, &err, &code).isOpen();
            if (!open) {
                // A failure within 250 ms of the limit counts as a timeout: with 10 seconds, from
                // 9750 ms on. An earlier one is explained by its error code.
                reason = t.elapsed() >= qint64(m_params.connectTimeoutSec) * 1000 - 250
                    ? connection::noAnswerReason(m_params, m_params.connectTimeoutSec)
                    : connection::failureReason(code, err, m_params);
            }
        }
        if (open) {
            bool lost = false;
            const qint64 asked = QDateTime::currentMSecsSinceEpoch();
            {
                // This block ends the query and its handle before db::disconnect gives up the
                // connection below.
                QElapsedTimer t;
                t.start();
                db::Query q(QSqlDatabase::database(m_name, false));
                // Only whether the statement runs matters; a user who is not found still proves
                // that the server answers.
                ok = q.run(QStringLiteral("select usuario from usuarios where usuario = :usua "),
                           {{QStringLiteral("usua"), usuario}});
                if (!ok) {
                    const int code = db::errorCode(q.lastError());
                    lost = db::isLostConnectionCode(code)
                        || t.elapsed() >= qint64(m_params.readTimeoutSec) * 1000 - 250;
                    // A statement refused for itself (a table missing): the server answers.
                    ok = !lost;
                }
            }
            if (lost) {
                // What waits on the main connection since before this question gets no answer either.
                db::endStalledReads(asked);
                // Opened again at the next tick.
                reason = connection::noAnswerReason(m_params, m_params.readTimeoutSec);
                db::disconnect(m_name);
            }
        }
        // Each path must reach this line, or later ticks would be dropped for good. It comes
        // before the signal so that a new tick is already possible when the result arrives.
        m_busy->store(false);
        emit result(ok, reason);
    }

signals:
    void result(bool ok, const QString &reason);

private:
    db::Params m_params;
    QString m_usuario;
    QString m_name;
    QMutex m_mutex;
    std::shared_ptr<std::atomic<bool>> m_busy;
};

KeepAlive::KeepAlive(db::Params params, QString usuario, Options options, QObject *parent)
    : QObject(parent), m_params(std::move(params)), m_options(std::move(options)),
      m_busy(std::make_shared<std::atomic<bool>>(false))
{
    // Changes this object's copy before the worker gets it, so connecting and reading each use the
    // keep-alive's own limit.
    m_params.connectTimeoutSec = m_options.readLimitSec;
    m_params.readTimeoutSec = m_options.readLimitSec;
    // Has no parent, because the thread may have to outlive this object when the destructor stops
    // waiting.
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("keep-alive"));
    m_worker = new KeepAliveWorker(m_params, std::move(usuario), m_busy);
    m_worker->moveToThread(m_thread);
    // The worker is deleted as its thread finishes, on that thread, where its connection must also
    // be closed.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &KeepAliveWorker::result, this, &KeepAlive::onResult, Qt::QueuedConnection);
    m_thread->start();
    m_lastMainPing = QDateTime::currentMSecsSinceEpoch();
}

KeepAlive::~KeepAlive()
{
    // Comes first, so that a late result no longer reaches an object being destroyed.
    disconnect(m_worker, nullptr, this, nullptr);
    m_thread->quit();
    // A tick still waiting for a stalled server ends within its read limit; the
    // program does not wait for it beyond a moment.
    if (m_thread->wait(1500)) {
        delete m_thread;
    } else {
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
}

void KeepAlive::setUsuario(const QString &usuario) { m_worker->setUsuario(usuario); }

void KeepAlive::tick()
{
    bool expected = false;
    // Only the call that turns the flag from false to true queues a ping; ticks during a stalled
    // one are dropped, not piled up.
    if (!m_busy->compare_exchange_strong(expected, true))
        return;
    QMetaObject::invokeMethod(m_worker, &KeepAliveWorker::ping, Qt::QueuedConnection);
}

void KeepAlive::mainReadEnded()
{
    // Rounds up to whole seconds: 2500 ms is given as 3 and 3000 ms also as 3. A silence already
    // reported is not reported again.
    if (m_answering)
        reportSilent(connection::noAnswerReason(m_params, (db::readLimitMs() + 999) / 1000));
    tick();
}

void KeepAlive::reportSilent(const QString &reason)
{
    // Cleared before the message, so a failed result that arrives while it is open does not report
    // the same silence twice.
    m_answering = false;
    const QString text = connection::cannotOpenMessage();
    connection::appendErrorLog(m_options.logPath.isEmpty() ? paths::dataFile(QStringLiteral("LogErro.txt"))
                                                           : m_options.logPath,
                               text + QLatin1Char(' ') + reason, tav::now());
    emit checked(false, reason);
    if (m_options.showMessages)
        errorWithDetail(text, reason);
}

void KeepAlive::onResult(bool ok, const QString &reason)
{
    ++m_done;
    if (ok) {
        const bool wasSilent = !m_answering;
        m_answering = true;
        if (wasSilent && m_onAnswerAgain)
            m_onAnswerAgain();
        // The server answered this very moment: the main connection's own statement
        // cannot hang the window now.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // With an interval of 60000, an answer 30000 ms after the last main ping skips it and one
        // at 60000 runs it. The count starts at construction.
        if (m_mainPing && now - m_lastMainPing >= m_options.mainPingEveryMs) {
            m_lastMainPing = now;
            m_mainPing();
        }
    } else if (m_answering) {
        reportSilent(reason);
        // reportSilent has already emitted checked, so going on would emit it twice.
        return;
    }
    emit checked(ok, reason);
}

} // namespace tav

#include "KeepAlive.moc"
