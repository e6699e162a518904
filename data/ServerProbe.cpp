/*
 * Finds out within a time limit whether a server sends its first bytes, and keeps two process-wide
 * sets of servers that did or did not. The probe neither reads nor fills the sets: the caller
 * looks a server up, probes it and notes the result.
 */
#include "data/ServerProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QSet>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace tav::db {
namespace {

// Guards both sets, which any thread may reach through the functions below.
QMutex g_mutex;
QSet<QString> g_silent;
QSet<QString> g_answering;

// One spelling per server, so " DB01 " with port 3306 is found again as "db01:3306" and a blank
// host as "localhost:3306".
QString key(const QString &host, int port)
{
    const QString h = host.trimmed().isEmpty() ? QStringLiteral("localhost") : host.trimmed().toLower();
    return h + QLatin1Char(':') + QString::number(port);
}

} // namespace

Probe probeServer(const QString &host, int port, int limitMs, const std::function<bool()> &cancelled)
{
    QElapsedTimer waited;
    waited.start();
    QTcpSocket socket;
    const QString h = host.trimmed().isEmpty() ? QStringLiteral("localhost") : host.trimmed();
    socket.connectToHost(h, quint16(port));
    // Only the application's own thread runs a nested event loop; elsewhere the socket's blocking
    // waits are used, and cancelled is not asked.
    const bool loopHere = QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    bool wasCancelled = false;
    if (loopHere) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        // A coarse timer may fire up to 5 % early: the limit is the user's to rely on.
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        QTimer poll;
        if (cancelled) {
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (cancelled()) {
                    wasCancelled = true;
                    loop.quit();
                }
            });
            poll.start(40);
        }
        deadline.start(qMax(1, limitMs));
        // connectToHost may already have failed, before the signals were connected; the loop would
        // then sit out the whole limit for nothing.
        if (socket.state() != QAbstractSocket::UnconnectedState && socket.bytesAvailable() == 0)
            loop.exec();
    } else {
        QElapsedTimer t;
        t.start();
        if (socket.waitForConnected(qMax(1, limitMs)))
            socket.waitForReadyRead(int(qMax<qint64>(1, limitMs - t.elapsed())));
    }
    // Received bytes count before anything else, so a greeting that arrives together with Escape
    // or the deadline is still an answer.
    if (socket.bytesAvailable() > 0)
        return Probe::Answered;
    if (wasCancelled)
        return Probe::Cancelled;
    // Whatever the socket says by then, a server that let the whole limit pass gave no answer.
    if (waited.elapsed() >= qint64(limitMs) - 50)
        return Probe::Silent;
    // UnknownSocketError is the value before any error and a timeout is only silence, so neither
    // counts as a failure.
    if (socket.error() != QAbstractSocket::UnknownSocketError
        && socket.error() != QAbstractSocket::SocketTimeoutError)
        return Probe::Failed;
    return Probe::Silent;
}

void noteSilentServer(const QString &host, int port)
{
    QMutexLocker lock(&g_mutex);
    g_silent.insert(key(host, port));
}

bool isSilentServer(const QString &host, int port)
{
    QMutexLocker lock(&g_mutex);
    return g_silent.contains(key(host, port));
}

void noteAnsweringServer(const QString &host, int port)
{
    QMutexLocker lock(&g_mutex);
    g_answering.insert(key(host, port));
}

bool isAnsweringServer(const QString &host, int port)
{
    QMutexLocker lock(&g_mutex);
    return g_answering.contains(key(host, port));
}

void forgetSilentServers()
{
    QMutexLocker lock(&g_mutex);
    g_silent.clear();
    g_answering.clear();
}

} // namespace tav::db
