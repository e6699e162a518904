/*
 * Keeps one database connection, found by its fixed name, and moves it from one company's settings
 * to another's. connect drops whatever was open, checks the port, waits for the server's greeting
 * and then opens. A step that fails returns at once, and the connection stays closed.
 */
#include "console/core/ConsoleConnection.h"

#include "data/Db.h"
#include "data/ServerProbe.h"
#include "shell/formats/FieldRules.h"

namespace tav::console {

ConnectResult ConsoleConnection::connect(const zodi::ConnectionSettings &s)
{
    close();
    ConnectResult r;
    bool portOk = false;
    const int port = s.port.trimmed().toInt(&portOk);
    if (!portOk) {
        r.error = fieldrules::invalidNumberMessage(s.port);
        return r;
    }
    // With a socket set the greeting is not awaited, so Silent cannot be the result.
    if (m_socket.isEmpty()) {
        // The greeting is awaited with the event loop running; a silent server ends the
        // attempt instead of a blocking open that cannot be stopped.
        const db::Probe probe = db::probeServer(s.server, port, m_limitMs);
        if (probe == db::Probe::Silent || probe == db::Probe::Cancelled) {
            r.status = ConnectResult::Silent;
            return r;
        }
    }
    db::Params p;
    p.host = s.server;
    p.port = port;
    p.database = s.database;
    p.user = s.user;
    p.password = s.password;
    p.socket = m_socket;
    // Whole seconds, at least one: 60000 ms gives 60, while 500 ms divides to 0 and is raised to
    // 1.
    p.connectTimeoutSec = qMax(1, m_limitMs / 1000);
    QString error;
    QSqlDatabase d = db::connect(kConnection, p, &error);
    if (!d.isOpen()) {
        r.error = error;
        return r;
    }
    r.status = ConnectResult::Open;
    return r;
}

void ConsoleConnection::close() { db::disconnect(kConnection); }

// The false keeps the lookup from opening a closed connection by itself.
QSqlDatabase ConsoleConnection::db() const { return QSqlDatabase::database(kConnection, false); }

bool ConsoleConnection::isOpen() const
{
    return QSqlDatabase::contains(kConnection) && db().isOpen();
}

QString ConsoleConnection::timeoutMessage()
{
    return QStringLiteral("Esgotado o tempo para conexão a base de dados!");
}

QString ConsoleConnection::notOpenedMessage(const QString &database)
{
    return QStringLiteral("Base de dados ") + database + QStringLiteral(" não pode ser aberta!");
}

} // namespace tav::console
