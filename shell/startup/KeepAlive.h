#pragma once
// Timer1's keep-alive off the interface thread: every tick asks the server, on a
// connection of its own with a short read limit, whether it still answers. A server
// that stops answering costs the window nothing; the user gets the connection's
// message with the reason, once, and again only after the server came back. The
// main connection is pinged too, now and then and only right after the server just
// answered, so a long idle day does not let the server drop it.
#include "data/Db.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace tav {

class KeepAliveWorker;

class KeepAlive : public QObject {
    Q_OBJECT
public:
    struct Options {
        int readLimitSec = 8;            // one answer of the keep-alive statement
        qint64 mainPingEveryMs = 300000; // the main connection's own keep-alive
        QString logPath;                 // "LogErro.txt" in the data folder when empty
        bool showMessages = true;
    };
    KeepAlive(db::Params params, QString usuario, Options options, QObject *parent = nullptr);
    KeepAlive(db::Params params, QString usuario, QObject *parent = nullptr)
        : KeepAlive(std::move(params), std::move(usuario), Options{}, parent) {}
    ~KeepAlive() override;

    // One tick of Timer1: returns at once; a tick while the last one still waits is dropped.
    void tick();
    void setUsuario(const QString &usuario);
    // The main connection's statement (startup::keepAlive), run on this thread.
    void setMainPing(std::function<void()> ping) { m_mainPing = std::move(ping); }

    bool answering() const { return m_answering; }
    int ticksDone() const { return m_done; }

signals:
    // After each tick: whether the server answered, and why not.
    void checked(bool ok, const QString &reason);

private:
    void onResult(bool ok, const QString &reason);

    db::Params m_params;
    Options m_options;
    QThread *m_thread = nullptr;
    KeepAliveWorker *m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_busy;
    std::function<void()> m_mainPing;
    qint64 m_lastMainPing = 0;
    bool m_answering = true;
    int m_done = 0;
};

} // namespace tav
