#pragma once
// ConectaBase: the console's single connection, (re)opened on one company's settings
// at a time. A server that does not greet within the limit is "silent": the window
// then tells the two messages and the program ends.
#include "shell/settings/ZodiSettings.h"

#include <QSqlDatabase>
#include <QString>

namespace tav::console {

inline const QString kConnection = QStringLiteral("pranvesta");

struct ConnectResult {
    enum Status { Open, Failed, Silent } status = Failed;
    QString error; // the database's (or the port's) message when Failed
    bool ok() const { return status == Open; }
};

class ConsoleConnection {
public:
    // The limit of one connection (60 s); tests shorten it.
    void setLimitMs(int ms) { m_limitMs = ms; }
    int limitMs() const { return m_limitMs; }
    // Tests reach the server through its socket.
    void setSocket(const QString &socket) { m_socket = socket; }

    // Closes the connection and opens it on s: the port as a whole number, the
    // server's greeting within the limit, then the connection itself.
    ConnectResult connect(const zodi::ConnectionSettings &s);
    void close();
    QSqlDatabase db() const;
    bool isOpen() const;

    // The two messages of a silent server.
    static QString timeoutMessage();
    static QString notOpenedMessage(const QString &database);

private:
    int m_limitMs = 60000;
    QString m_socket;
};

} // namespace tav::console
