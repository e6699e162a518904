#pragma once
// Timer1's keep-alive off the interface thread: every tick asks the server, on a
// connection of its own with a short read limit, whether it still answers. A server
// that stops answering costs the window nothing; the user gets the connection's
// message with the reason, once, and again only after the server came back. The
// main connection is pinged too, now and then and only right after the server just
// answered, so a long idle day does not let the server drop it. When the server
// stops answering, a statement of the main connection still waiting for it is ended
// (db::endStalledReads), so the window is free again; the main connection is opened
// again as soon as the server answers.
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
    // Run when the server answers again after it stopped (the main connection reopens).
    void setOnAnswerAgain(std::function<void()> f) { m_onAnswerAgain = std::move(f); }
    // A statement of the main connection was ended for want of an answer: the user
    // is told as when the keep-alive itself finds no answer (once), and the server is
    // asked again at once.
    void mainReadEnded();

    bool answering() const { return m_answering; }
    int ticksDone() const { return m_done; }

signals:
    // After each tick: whether the server answered, and why not.
    void checked(bool ok, const QString &reason);

private:
    void onResult(bool ok, const QString &reason);
    void reportSilent(const QString &reason);

    db::Params m_params;
    Options m_options;
    QThread *m_thread = nullptr;
    KeepAliveWorker *m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_busy;
    std::function<void()> m_mainPing;
    std::function<void()> m_onAnswerAgain;
    qint64 m_lastMainPing = 0;
    bool m_answering = true;
    int m_done = 0;
};

} // namespace tav
