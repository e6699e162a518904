/*
 * Signs files and checks them against a detached signature kept in a file of its own. signFile()
 * reads the file whole, signs its bytes and writes the base64 text; verifyFile() decodes the key
 * and that text, reads the file and hands all three to verify(). sign() and verify() work on bytes
 * in memory and check key and signature lengths first, because libsodium receives bare pointers.
 */
#include "platform/signing/Signature.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

#include <cctype>

namespace tav::signing {

namespace {

// Update files are small; anything larger than this is not one of ours.
constexpr qint64 kMaxSigned = qint64(1) << 30;

bool ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// The size is checked before anything is read, so an oversized file costs no memory; a read that
// breaks off midway shows in the error state afterwards.
bool readAll(const QString &path, QByteArray *out, qint64 limit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > limit)
        return false;
    *out = f.readAll();
    return f.error() == QFile::NoError;
}

} // namespace

QString signatureFileFor(const QString &path) { return path + QStringLiteral(".sig"); }

KeyPair generateKeyPair()
{
    ensureSodium();
    KeyPair k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(k.publicKey.data()),
                        reinterpret_cast<unsigned char *>(k.secretKey.data()));
    return k;
}

// A wrong key length gives an empty array, which signFile() reports as a bad key.
QByteArray sign(const QByteArray &data, const QByteArray &secretKey)
{
    if (!ensureSodium() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return QByteArray();
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(data.constData()),
                         quint64(data.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return sig;
}

bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    if (!ensureSodium() || signature.size() != crypto_sign_BYTES
        || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(data.constData()), quint64(data.size()),
               reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

QByteArray decodeKey(const QString &base64, int expectedSize)
{
    const QByteArray text = base64.trimmed().toLatin1();
    // Hex is accepted too, as some tools print keys that way.
    if (text.size() == 2 * expectedSize) {
        // Length tells the two forms apart: 32 bytes are 64 hex digits but 44 base64 characters.
        // Text of the hex length that holds any other character falls through to base64.
        bool hex = true;
        for (char c : text)
            hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (hex)
            return QByteArray::fromHex(text);
    }
    const auto r = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.size() != expectedSize)
        return QByteArray();
    return r.decoded;
}

// The checks run from cheap to costly: the key, the signature file, then the data, which may be as
// large as 1 GiB. An unreadable or malformed signature file gives BadSignature, the same as a
// signature that does not match; Unreadable concerns the signed file alone.
Check verifyFile(const QString &path, const QString &publicKeyBase64, const QString &sigPath)
{
    if (publicKeyBase64.trimmed().isEmpty())
        return Check::NoKey;
    const QByteArray key = decodeKey(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    if (key.isEmpty())
        return Check::BadKey;
    const QString sp = sigPath.isEmpty() ? signatureFileFor(path) : sigPath;
    if (!QFileInfo(sp).isFile())
        return Check::MissingSignature;
    QByteArray sigText;
    if (!readAll(sp, &sigText, 4096))
        return Check::BadSignature;
    // Strict decoding rejects the line break that signFile() writes, so the text is trimmed first.
    // 64 bytes make 88 characters, far below the 4096 limit above.
    const auto sig = QByteArray::fromBase64Encoding(sigText.trimmed(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!sig || sig.decoded.size() != crypto_sign_BYTES)
        return Check::BadSignature;
    QByteArray data;
    if (!readAll(path, &data, kMaxSigned))
        return Check::Unreadable;
    return verify(data, sig.decoded, key) ? Check::Valid : Check::BadSignature;
}

bool signFile(const QString &path, const QByteArray &secretKey, QString *errorText)
{
    QByteArray data;
    if (!readAll(path, &data, kMaxSigned)) {
        if (errorText)
            *errorText = QStringLiteral("não foi possível ler %1").arg(path);
        return false;
    }
    const QByteArray sig = sign(data, secretKey);
    if (sig.isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("chave privada inválida");
        return false;
    }
    QSaveFile out(signatureFileFor(path));
    if (!out.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = out.errorString();
        return false;
    }
    // The write is not tested here because commit() fails if a write did. Until commit() succeeds,
    // an earlier signature file stays in place.
    out.write(sig.toBase64() + '\n');
    if (!out.commit()) {
        if (errorText)
            *errorText = out.errorString();
        return false;
    }
    return true;
}

} // namespace tav::signing
