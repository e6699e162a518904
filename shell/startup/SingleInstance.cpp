/*
 * Decides by a connection attempt whether this process is the first instance. The constructor
 * probes the socket name; if somebody answers, it creates no server and only notifyFirst is of
 * use. Otherwise it listens, and a received raise message becomes raiseRequested. A probe sends no
 * data, so it raises nothing.
 */
#include "shell/startup/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtGlobal>

namespace tav {

namespace {
const QByteArray kRaise = "raise\n";
}

QString SingleInstance::defaultName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QStringLiteral("user");
    return QStringLiteral("tavelmor-dezaduroruv-") + user;
}

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(300)) {
        m_other = true;
        probe.disconnectFromServer();
        return;
    }
    m_server = new QLocalServer(this);
    // Limits the socket to the same user; Qt requires it to be set before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left by an instance that died: nobody answered, so take it over.
        QLocalServer::removeServer(m_name);
        m_server->listen(m_name);
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains(kRaise))
                    emit raiseRequested();
            });
        }
    });
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::notifyFirst(int timeoutMs) const
{
    QLocalSocket s;
    s.connectToServer(m_name);
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write(kRaise);
    // The write is only buffered, so this waits until the bytes have gone out before
    // disconnecting.
    const bool ok = s.waitForBytesWritten(timeoutMs);
    s.disconnectFromServer();
    return ok;
}

} // namespace tav
