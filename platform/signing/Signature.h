#pragma once
// Detached Ed25519 signatures (libsodium) of update files. A signature file holds the
// 64-byte signature in base64 on one line; keys are kept in base64 too.
#include <QByteArray>
#include <QString>

namespace tav::signing {

// The signature file that goes with `path`.
QString signatureFileFor(const QString &path);

struct KeyPair {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};
KeyPair generateKeyPair();

// Signature of data (64 bytes); empty when the key is not a secret key.
QByteArray sign(const QByteArray &data, const QByteArray &secretKey);
bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

enum class Check { Valid, NoKey, BadKey, MissingSignature, BadSignature, Unreadable };

// Checks the file at path against signatureFileFor(path), or sigPath when given.
Check verifyFile(const QString &path, const QString &publicKeyBase64,
                 const QString &sigPath = QString());

// Writes signatureFileFor(path) for the file; false with *errorText on failure.
bool signFile(const QString &path, const QByteArray &secretKey, QString *errorText = nullptr);

// Decodes a base64 key; empty when it is not valid base64 of the expected size.
QByteArray decodeKey(const QString &base64, int expectedSize);

} // namespace tav::signing
