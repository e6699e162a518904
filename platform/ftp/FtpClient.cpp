/*
 * Runs FTP requests over a single libcurl easy handle: a folder listing that proves the login, a
 * size query and a download. Each request calls prepare() to clear the previous options, builds
 * its URL from the account and then sets its own callbacks. The handle keeps its live connection
 * between requests, so transfers made after connectToServer() can reuse the login. Changing the
 * account or disconnecting replaces the handle. Connecting and downloading leave a message on
 * failure, while remoteSize() only answers -1.
 */
#include "platform/ftp/FtpClient.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <curl/curl.h>

namespace tav::ftp {

namespace {

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The escaped text belongs to libcurl, so it is copied and then released with curl_free(). A "/"
// inside the segment becomes %2F and cannot split it into two path parts.
QByteArray escapeSegment(CURL *c, const QString &s)
{
    const QByteArray u = s.toUtf8();
    char *e = curl_easy_escape(c, u.constData(), int(u.size()));
    QByteArray r(e);
    curl_free(e);
    return r;
}

// Reports the whole block as taken, because libcurl treats a smaller count as a write error.
size_t discard(char *, size_t size, size_t n, void *) { return size * n; }

// A short write returns 0, which ends the transfer with CURLE_WRITE_ERROR; download() relies on
// that code to report the file's error instead of libcurl's.
size_t toFile(char *data, size_t size, size_t n, void *user)
{
    auto *f = static_cast<QSaveFile *>(user);
    const qint64 len = qint64(size * n);
    return f->write(data, len) == len ? size_t(len) : 0;
}

struct ProgressCtx {
    const Client::Progress *progress;
    qint64 expected;
};

// A nonzero result makes libcurl abort, so the caller's "continue" (true) is turned into 0. While
// libcurl has no total, it passes 0 and the expected size stands in.
int onProgress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *ctx = static_cast<ProgressCtx *>(user);
    if (!ctx->progress || !*ctx->progress)
        return 0;
    const qint64 total = dltotal > 0 ? qint64(dltotal) : ctx->expected;
    return (*ctx->progress)(qint64(dlnow), total) ? 0 : 1;
}

} // namespace

Client::Client()
{
    // A function-local static is built once, before the first handle is created.
    static GlobalInit init;
    m_curl = curl_easy_init();
}

Client::~Client()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
}

void Client::setAccount(const Account &a)
{
    m_account = a;
    // The open connection is logged in with the former account, so it cannot serve the new one.
    disconnectFromServer();
}

QByteArray Client::urlFor(const QString &name) const
{
    CURL *c = static_cast<CURL *>(m_curl);
    QByteArray url = "ftp://";
    QString host = m_account.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // IPv6 address
    // Escaping also encodes the brackets and colons of an IPv6 address, so they are put back:
    // "::1" ends as [::1].
    url += escapeSegment(c, host).replace("%5B", "[").replace("%5D", "]").replace("%3A", ":");
    url += ':' + QByteArray::number(m_account.port > 0 ? m_account.port : 21) + '/';
    // Every part is escaped, so a name never reaches the server as a command.
    for (const QString &seg : m_account.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        url += escapeSegment(c, seg) + '/';
    if (!name.isEmpty())
        url += escapeSegment(c, name);
    return url;
}

void Client::prepare()
{
    CURL *c = static_cast<CURL *>(m_curl);
    // The reset clears the options, including pointers to a finished download's locals, but keeps
    // live connections.
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // libcurl copies string options, so these temporaries may die at the end of the statement.
    curl_easy_setopt(c, CURLOPT_USERNAME, m_account.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_account.password.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m_account.connectTimeoutSec));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_account.stallTimeoutSec));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_account.stallTimeoutSec));
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    // Sends one CWD for the complete folder path instead of one for each segment.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
}

bool Client::connectToServer()
{
    disconnectFromServer();
    m_error.clear();
    if (!m_curl) {
        m_error = QStringLiteral("cliente FTP indisponível");
        return false;
    }
    if (m_account.host.trimmed().isEmpty()) {
        m_error = QStringLiteral("servidor de atualização não configurado");
        return false;
    }
    CURL *c = static_cast<CURL *>(m_curl);
    prepare();
    const QByteArray url = urlFor(QString());
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // The names themselves are thrown away; a listing that succeeds shows that the login and the
    // folder work.
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        m_error = QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }
    m_connected = true;
    return true;
}

void Client::disconnectFromServer()
{
    m_connected = false;
    if (m_curl) {
        // A fresh handle drops the cached control connection.
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
        m_curl = curl_easy_init();
    }
}

qint64 Client::remoteSize(const QString &name)
{
    CURL *c = static_cast<CURL *>(m_curl);
    prepare();
    const QByteArray url = urlFor(name);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Asks for the file's details without transferring its content.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    if (curl_easy_perform(c) != CURLE_OK)
        return -1;
    curl_off_t len = -1;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) != CURLE_OK)
        return -1;
    return qint64(len);
}

bool Client::download(const QString &name, const QString &localPath, const Progress &progress)
{
    m_error.clear();
    CURL *c = static_cast<CURL *>(m_curl);
    // QSaveFile writes to a temporary file beside the target, so an existing file stays untouched
    // until commit().
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("não foi possível gravar %1: %2").arg(localPath, out.errorString());
        return false;
    }
    prepare();
    const QByteArray url = urlFor(name);
    // The context and the output file are passed to libcurl by address and must outlive
    // curl_easy_perform().
    ProgressCtx ctx{&progress, 0};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, toFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ctx);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        m_error = rc == CURLE_WRITE_ERROR
            ? QStringLiteral("não foi possível gravar %1: %2").arg(localPath, out.errorString())
            : QString::fromUtf8(curl_easy_strerror(rc));
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        m_error = QStringLiteral("não foi possível gravar %1: %2").arg(localPath, out.errorString());
        return false;
    }
    return true;
}

} // namespace tav::ftp
