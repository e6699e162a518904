/*
 * Seals secrets for storage and opens them again with a key kept in a file of the data folder.
 * toStore() turns typed text into a stored value through seal(); seal() and open() both get the
 * key from key(), which creates the file when it is missing. Values sealed under a lost key file
 * cannot be opened again. The mask functions work without the key.
 */
#include "platform/secrets/SealedSecret.h"

#include "platform/Paths.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav::secrets {

namespace {

QMutex g_keyMutex;

bool ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Asks for one byte more than a key has, so a file that is too long comes back as 33 bytes and is
// refused like a short one.
bool readKey(const QString &path, QByteArray *key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *key = f.read(crypto_secretbox_KEYBYTES + 1);
    return key->size() == int(crypto_secretbox_KEYBYTES);
}

// The key of this data folder, made when missing. O_EXCL: of two programs making it
// at once one writes it, the other reads it.
bool key(QByteArray *out, QString *error)
{
    QMutexLocker lock(&g_keyMutex);
    if (!ensureSodium()) {
        if (error)
            *error = QStringLiteral("A biblioteca de criptografia não pôde ser iniciada.");
        return false;
    }
    const QString path = keyFilePath();
    const QByteArray name = QFile::encodeName(path);
    if (readKey(path, out))
        return true;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // The file appeared since the first read, or was there with a wrong length. The second
        // read accepts the former; the latter ends in the error, so an existing key file is never
        // overwritten.
        if (errno == EEXIST && readKey(path, out))
            return true;
        if (error)
            *error = QStringLiteral("A chave \"%1\" não pôde ser criada ou lida.").arg(path);
        return false;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR); // whatever the umask
    QByteArray k(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(k.data(), size_t(k.size()));
    bool ok = ::write(fd, k.constData(), size_t(k.size())) == k.size();
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    // A partial file is removed, as O_EXCL would otherwise block each later attempt to make the
    // key.
    if (!ok) {
        ::unlink(name.constData());
        if (error)
            *error = QStringLiteral("A chave \"%1\" não pôde ser gravada.").arg(path);
        return false;
    }
    *out = k;
    return true;
}

} // namespace

QString marker() { return QStringLiteral("tavseal1:"); }

bool isSealed(const QString &stored) { return stored.startsWith(marker()); }

QString keyFilePath() { return paths::dataFile(QStringLiteral("segredos.key")); }

QString seal(const QString &plain, QString *error)
{
    QByteArray k;
    if (!key(&k, error))
        return QString();
    const QByteArray text = plain.toUtf8();
    // The layout is 24 bytes of nonce, 16 of MAC, then the text: 5 bytes of text give a box of 45,
    // which is 60 characters in base64 and 69 with the marker.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + text.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(text.constData()),
                          size_t(text.size()), nonce, reinterpret_cast<const unsigned char *>(k.constData()));
    sodium_memzero(k.data(), size_t(k.size()));
    return marker() + QString::fromLatin1(box.toBase64());
}

bool open(const QString &stored, QString *plain)
{
    if (!isSealed(stored)) {
        *plain = stored;
        return true;
    }
    const QByteArray box = QByteArray::fromBase64(stored.mid(marker().size()).toLatin1());
    // 40 bytes is the smallest box, that of an empty text; anything shorter would make the text
    // size below negative.
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return false;
    QByteArray k;
    if (!key(&k, nullptr))
        return false;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    const qsizetype sealedSize = box.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray text(sealedSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(text.data()), nonce + crypto_secretbox_NONCEBYTES,
                                               size_t(sealedSize), nonce, reinterpret_cast<const unsigned char *>(k.constData()))
        == 0;
    sodium_memzero(k.data(), size_t(k.size()));
    if (ok)
        *plain = QString::fromUtf8(text);
    return ok;
}

QString mask() { return QStringLiteral("********"); }

QString shown(const QVariant &stored) { return stored.isNull() || stored.toString().isEmpty() ? QString() : mask(); }

// With the eight-star mask, "********abc" and "abc********" both give "abc". A run of one to seven
// stars counts as what is left of the mask and gives an empty text; other text passes unchanged.
QString typedPart(const QString &fieldText)
{
    const QString m = mask();
    if (fieldText.startsWith(m))
        return fieldText.mid(m.size());
    if (fieldText.endsWith(m))
        return fieldText.left(fieldText.size() - m.size());
    return fieldText == m.left(fieldText.size()) && !fieldText.isEmpty() ? QString() : fieldText;
}

bool toStore(const QString &typed, QVariant *value, QString *error)
{
    if (typed.isEmpty()) {
        *value = QVariant();
        return true;
    }
    // On success seal() returns at least the marker, so an empty result can only mean failure.
    const QString sealed = seal(typed, error);
    if (sealed.isEmpty())
        return false;
    *value = sealed;
    return true;
}

} // namespace tav::secrets
