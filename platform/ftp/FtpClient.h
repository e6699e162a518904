#pragma once
// A small FTP client over libcurl: passive mode, login at connection, downloads into a
// file of ours (written whole or not at all), size of a remote file, progress.
#include <QString>
#include <functional>

namespace tav::ftp {

struct Account {
    QString host;
    int port = 21;
    QString user;
    QString password;
    QString folder; // remote folder holding the files; empty: the login folder
    int connectTimeoutSec = 15;
    int stallTimeoutSec = 30; // a transfer slower than 1 byte/s for this long fails
};

class Client {
public:
    Client();
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    void setAccount(const Account &a);
    const Account &account() const { return m_account; }

    // Logs in and lists the remote folder; false with errorText when that fails. The
    // connection is kept for the next transfers.
    bool connectToServer();
    void disconnectFromServer();
    bool isConnected() const { return m_connected; }

    // Size in bytes of a file of the remote folder, -1 when unknown.
    qint64 remoteSize(const QString &name);

    // Progress of a transfer: bytes so far, total (0 when unknown). Return false to abort.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // Downloads a file of the remote folder to localPath (replacing it only when the
    // whole file arrived).
    bool download(const QString &name, const QString &localPath, const Progress &progress = {});

    QString errorText() const { return m_error; }

private:
    QByteArray urlFor(const QString &name) const;
    void prepare();

    Account m_account;
    void *m_curl = nullptr;
    bool m_connected = false;
    QString m_error;
};

} // namespace tav::ftp
