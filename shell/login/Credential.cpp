/*
 * Hashes and checks two kinds of stored secrets, user passwords and employee signature codes.
 * Checks go through matches, which picks the comparison from the prefix of the stored text. A
 * plain value that matches is reported as legacy, and the calling query function then replaces it
 * with a hash by an UPDATE guarded by the old value. The entry points run init before they use
 * libsodium, so callers have no set-up order to keep.
 */
#include "shell/login/Credential.h"

#include "data/Db.h"

#include <QByteArray>
#include <QSqlRecord>
#include <sodium.h>

namespace tav::credential {
namespace {

const QString kSigPrefix = QStringLiteral("$tavsig1$");
constexpr int kSaltBytes = 16;
constexpr int kSigBytes = 32;

// The salt goes in as the BLAKE2b key, so the same code held by two employees gives two different
// digests.
QByteArray sigDigest(const QByteArray &salt, const QByteArray &plain)
{
    QByteArray out(kSigBytes, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char *>(plain.constData()),
                       size_t(plain.size()),
                       reinterpret_cast<const unsigned char *>(salt.constData()),
                       size_t(salt.size()));
    return out;
}

// Parses "$tavsig1$salt$hash"; false when malformed.
bool splitSignature(const QString &stored, QByteArray *salt, QByteArray *digest)
{
    if (!stored.startsWith(kSigPrefix))
        return false;
    // With the prefix cut off, "$tavsig1$ab$cd" leaves "ab$cd", two parts; one more '$' would make
    // three and be refused.
    const QStringList parts = stored.mid(kSigPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 2)
        return false;
    *salt = QByteArray::fromHex(parts[0].toLatin1());
    *digest = QByteArray::fromHex(parts[1].toLatin1());
    // fromHex skips characters that are not hex digits, so digits lost to damage show only as a
    // wrong length. A good value has 32 digits of salt and 64 of hash.
    return salt->size() == kSaltBytes && digest->size() == kSigBytes;
}

// Takes the same time wherever the first difference lies, so timing does not tell how much agreed.
// sodium_memcmp reads the same length from both sides, hence the size test first.
bool constantEqual(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size()
        && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

bool init()
{
    // sodium_init gives 0 on the first success and 1 when it was already done, so both pass. The
    // static keeps the first answer for the whole run, a failure included.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QString hashPassword(const QString &plain)
{
    if (!init())
        return {};
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The output is zero-terminated ASCII that carries the cost settings beside the salt, so
    // verifying needs no other data. It can fail when the memory for the hash is not available;
    // the empty result then tells callers to leave the stored value alone.
    if (crypto_pwhash_str(out, p.constData(), quint64(p.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

QString hashSignature(const QString &plain)
{
    if (!init())
        return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Fills the whole buffer, which was left uninitialised for that reason. The finished text has
    // 9 + 32 + 1 + 64 = 106 characters, and the column must hold them all.
    randombytes_buf(salt.data(), size_t(salt.size()));
    return kSigPrefix + QString::fromLatin1(salt.toHex()) + QLatin1Char('$')
        + QString::fromLatin1(sigDigest(salt, plain.toUtf8()).toHex());
}

Form formOf(const QString &stored)
{
    if (stored.isEmpty())
        return Form::Empty;
    if (stored.startsWith(QLatin1String("$argon2id$")))
        return Form::Password;
    if (stored.startsWith(kSigPrefix))
        return Form::Signature;
    // Any other text counts as plain, so an unknown prefix is compared literally and is not an
    // error.
    return Form::Legacy;
}

bool matches(const QString &stored, const QString &typed, bool *legacy)
{
    // Cleared first, so the flag is right on every return path and a caller may reuse its
    // variable.
    if (legacy)
        *legacy = false;
    switch (formOf(stored)) {
    case Form::Empty:
        return false;
    case Form::Password: {
        if (!init())
            return false;
        const QByteArray s = stored.toLatin1();
        // UTF-8 as in hashPassword; with another encoding here, a password with accented letters
        // would stop matching its own hash.
        const QByteArray t = typed.toUtf8();
        return crypto_pwhash_str_verify(s.constData(), t.constData(), quint64(t.size())) == 0;
    }
    case Form::Signature: {
        QByteArray salt, digest;
        if (!init() || !splitSignature(stored, &salt, &digest))
            return false;
        return constantEqual(sigDigest(salt, typed.toUtf8()), digest);
    }
    case Form::Legacy:
        if (stored == typed) { // exact: case and blanks count
            if (legacy)
                *legacy = true;
            return true;
        }
        return false;
    }
    return false;
}

// Decides at the first row whose name is exactly user: a wrong password there is Refused and no
// later row is tried. *row is written only on Ok, and *error only on DatabaseError, which is kept
// apart so that a caller can tell a server failure from a wrong password.
Check verificaCredencial(QSqlDatabase db, const QString &user, const QString &password,
                         UserRow *row, QString *error)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT * FROM usuarios WHERE Usuario = :usuario"),
               {{QStringLiteral("usuario"), user}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return Check::DatabaseError;
    }
    while (q.next()) {
        const QSqlRecord rec = q.record();
        const QString name = rec.value(QStringLiteral("Usuario")).toString();
        if (name != user) // the collation matched it; we do not
            continue;
        const QString stored = rec.value(QStringLiteral("Senha")).toString();
        bool legacy = false;
        if (!matches(stored, password, &legacy))
            return Check::Refused;
        if (legacy) {
            const QString hashed = hashPassword(password);
            if (!hashed.isEmpty()) {
                // Only the row still holding that plain value, so a password changed
                // meanwhile at another workstation is not overwritten. Not made, the
                // plain value stays valid and the next login makes it: the login goes on.
                db::Query up(db);
                // BINARY compares byte by byte. Under a collation that ignores case, a password
                // changed meanwhile from "abc" to "ABC" would still equal :old and be overwritten.
                up.run(QStringLiteral("UPDATE usuarios SET Senha = :hash "
                                      "WHERE Usuario = :usuario AND BINARY Senha = BINARY :old"),
                       {{QStringLiteral("hash"), hashed},
                        {QStringLiteral("usuario"), name},
                        {QStringLiteral("old"), stored}});
            }
        }
        if (row) {
            row->usuario = name;
            row->tipo = rec.value(QStringLiteral("Tipo")).toString();
            row->columns.clear();
            for (int i = 0; i < rec.count(); ++i) {
                // Compared without regard to case, so the stored password stays out of the map
                // however the server spells the column name.
                if (rec.fieldName(i).compare(QLatin1String("Senha"), Qt::CaseInsensitive) != 0)
                    row->columns.insert(rec.fieldName(i), rec.value(i));
            }
        }
        return Check::Ok;
    }
    return Check::Refused;
}

bool VerificaCredencial(QSqlDatabase db, const QString &user, const QString &password, UserRow *row)
{
    return verificaCredencial(db, user, password, row) == Check::Ok;
}

bool setPassword(QSqlDatabase db, const QString &user, const QString &plain, QString *error)
{
    const QString hashed = hashPassword(plain);
    if (hashed.isEmpty()) {
        if (error)
            *error = QStringLiteral("hash");
        return false;
    }
    db::Query q(db);
    if (!q.run(QStringLiteral("UPDATE usuarios SET Senha = :hash WHERE Usuario = :usuario"),
               {{QStringLiteral("hash"), hashed}, {QStringLiteral("usuario"), user}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    // An unknown user affects no row and gives false with *error untouched. The fresh salt makes
    // the new text differ even when the password is the same, so setting it again still counts as
    // a change.
    return q.numRowsAffected() == 1;
}

namespace {
// Reports nothing back: the callers have already accepted the code, and their answer does not
// depend on the upgrade.
void upgradeSignature(QSqlDatabase db, const QString &matricula, const QString &old,
                      const QString &plain)
{
    const QString hashed = hashSignature(plain);
    if (hashed.isEmpty())
        return;
    // Not made, the plain code stays valid and the next check makes it.
    db::Query up(db);
    up.run(QStringLiteral("UPDATE empregados SET AssinaturaDigital = :hash "
                          "WHERE Matricula = :matricula AND BINARY AssinaturaDigital = BINARY :old"),
           {{QStringLiteral("hash"), hashed},
            {QStringLiteral("matricula"), matricula},
            {QStringLiteral("old"), old}});
}
} // namespace

// A failed query, an unknown number and a wrong code all return false, and the caller cannot tell
// them apart.
bool verificaAssinatura(QSqlDatabase db, const QString &matricula, const QString &code)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Matricula, AssinaturaDigital FROM empregados "
                              "WHERE Matricula = :matricula"),
               {{QStringLiteral("matricula"), matricula}}))
        return false;
    while (q.next()) {
        // The server may treat different texts as equal, so the number is compared again exactly,
        // as the user name is in verificaCredencial.
        if (q.value(0).toString() != matricula)
            continue;
        const QString stored = q.value(1).toString();
        bool legacy = false;
        if (!matches(stored, code, &legacy))
            return false;
        if (legacy)
            upgradeSignature(db, matricula, stored, code);
        return true;
    }
    return false;
}

QStringList empregadosComAssinatura(QSqlDatabase db, const QString &code, QString *error)
{
    QStringList found;
    // An empty code can match nothing, because matches refuses empty stored values; returning here
    // saves reading the table.
    if (code.isEmpty())
        return found;
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Matricula, AssinaturaDigital FROM empregados "
                              "WHERE AssinaturaDigital IS NOT NULL AND AssinaturaDigital <> '' "
                              "ORDER BY Matricula"))) {
        if (error)
            *error = db::errorText(q.lastError());
        return found;
    }
    // Upgrades are collected and made after the loop, so that no UPDATE runs on this connection
    // while the SELECT is still being read.
    QList<QPair<QString, QString>> toUpgrade;
    while (q.next()) {
        const QString stored = q.value(1).toString();
        bool legacy = false;
        // Each hash has its own salt, so the code cannot be hashed once and searched for in SQL;
        // it is hashed again for each row.
        if (matches(stored, code, &legacy)) {
            found << q.value(0).toString();
            if (legacy)
                toUpgrade.append({q.value(0).toString(), stored});
        }
    }
    for (const auto &[matricula, old] : toUpgrade)
        upgradeSignature(db, matricula, old, code);
    return found;
}

bool setAssinatura(QSqlDatabase db, const QString &matricula, const QString &plain, QString *error)
{
    const QString value = plain.isEmpty() ? QString() : hashSignature(plain);
    db::Query q(db);
    if (!q.run(QStringLiteral("UPDATE empregados SET AssinaturaDigital = :v WHERE Matricula = :m"),
               {{QStringLiteral("v"), value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value)},
                {QStringLiteral("m"), matricula}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    // Unlike a failed query, a false from here leaves *error untouched.
    return q.numRowsAffected() == 1;
}

} // namespace tav::credential
