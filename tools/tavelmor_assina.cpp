// Signs update files for publication: the programs accept an update archive (or a
// program in the network folder) only with a signature made by the site's key.
//   tavelmor-assina gerar-chaves CHAVE_PRIVADA      makes a key pair, prints the public key
//   tavelmor-assina assinar CHAVE_PRIVADA ARQUIVO... writes ARQUIVO.sig beside each file
//   tavelmor-assina verificar CHAVE_PUBLICA ARQUIVO... checks ARQUIVO.sig
#include "platform/signing/Signature.h"

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>

#include <cstdio>

using namespace tav::signing;

// Picks one of three commands by the first argument; the second is a key whose form depends on the
// command. Generating and signing take the path of the private key file, while verifying takes the
// base64 public key itself, as printed by the generating run. Signing and verifying go on to the
// next file after a failure and exit with 1 if one or more failed. Wrong usage exits with 2.
static int usage()
{
    std::fputs("uso: tavelmor-assina gerar-chaves CHAVE_PRIVADA\n"
               "     tavelmor-assina assinar CHAVE_PRIVADA ARQUIVO...\n"
               "     tavelmor-assina verificar CHAVE_PUBLICA_BASE64 ARQUIVO...\n",
               stderr);
    return 2;
}

// Gives an empty array when the file can't be opened, the same value main tests for after
// decoding, so both cases end in one message. The read is capped at 1024 bytes, ample for a
// 64-byte key: 88 base64 characters plus the line end.
static QByteArray readSecretKey(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return decodeKey(QString::fromLatin1(f.read(1024)), 64);
}

int main(int argc, char **argv)
{
    // argc counts the program name too, so 3 means a command and its key argument, all that
    // gerar-chaves needs; the other commands need a fourth.
    if (argc < 3)
        return usage();
    const QString cmd = QString::fromLocal8Bit(argv[1]);
    const QString keyArg = QString::fromLocal8Bit(argv[2]);

    if (cmd == QLatin1String("gerar-chaves")) {
        // Replacing a private key would lose it for good, and new signatures would no longer match
        // the public key already given out.
        if (QFile::exists(keyArg)) {
            std::fprintf(stderr, "o arquivo %s já existe; não foi substituído\n", argv[2]);
            return 1;
        }
        const KeyPair k = generateKeyPair();
        QSaveFile f(keyArg);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "não foi possível gravar %s\n", argv[2]);
            return 1;
        }
        // Set before the write, so the owner-only access is requested while the file is still
        // empty.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(k.secretKey.toBase64() + '\n');
        // QSaveFile remembers a failed write and makes commit return false, so this one test
        // covers both steps. The public key is printed only once its private half is in place.
        if (!f.commit()) {
            std::fprintf(stderr, "não foi possível gravar %s\n", argv[2]);
            return 1;
        }
        std::printf("%s\n", k.publicKey.toBase64().constData());
        return 0;
    }
    if (argc < 4)
        return usage();

    if (cmd == QLatin1String("assinar")) {
        const QByteArray secret = readSecretKey(keyArg);
        if (secret.isEmpty()) {
            std::fprintf(stderr, "chave privada inválida: %s\n", argv[2]);
            return 1;
        }
        int rc = 0;
        for (int i = 3; i < argc; ++i) {
            QString err;
            const QString file = QString::fromLocal8Bit(argv[i]);
            if (signFile(file, secret, &err)) {
                std::printf("%s\n", qPrintable(signatureFileFor(file)));
            } else {
                std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(err));
                rc = 1;
            }
        }
        return rc;
    }
    if (cmd == QLatin1String("verificar")) {
        int rc = 0;
        for (int i = 3; i < argc; ++i) {
            const Check c = verifyFile(QString::fromLocal8Bit(argv[i]), keyArg);
            // Check::Valid keeps this starting text. A value added to Check needs its own case, or
            // this text would be printed although rc becomes 1.
            const char *text = "assinatura válida";
            switch (c) {
            case Check::Valid: break;
            case Check::NoKey:
            case Check::BadKey: text = "chave pública inválida"; break;
            case Check::MissingSignature: text = "sem assinatura"; break;
            case Check::BadSignature: text = "assinatura não confere"; break;
            case Check::Unreadable: text = "arquivo ilegível"; break;
            }
            std::printf("%s: %s\n", argv[i], text);
            if (c != Check::Valid)
                rc = 1;
        }
        return rc;
    }
    return usage();
}
