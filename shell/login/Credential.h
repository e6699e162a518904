#pragma once
// Stored credentials: user passwords (`usuarios.Senha`) as argon2id hashes, and the
// employees' signature codes (`empregados.AssinaturaDigital`) as salted fast hashes,
// because a signature is also looked up by value among all employees and a slow hash
// per employee would make that look-up take minutes. A value written before hashing
// existed (plain text) still matches once, exactly, and is hashed at that use.
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace tav::credential {

// Initialises libsodium once; false when it cannot be used.
bool init();

// argon2id, "$argon2id$..." (the salt travels inside the text).
QString hashPassword(const QString &plain);
// "$tavsig1$<salt hex>$<hash hex>": keyed BLAKE2b with a random 16-byte salt.
QString hashSignature(const QString &plain);

enum class Form { Empty, Password, Signature, Legacy };
Form formOf(const QString &stored);

// The typed value against a stored one, exactly (case and blanks count). A legacy
// plain value matches when equal; *legacy tells the caller to hash it now.
// An empty stored value never matches.
bool matches(const QString &stored, const QString &typed, bool *legacy = nullptr);

// The user row VerificaCredencial found.
struct UserRow {
    QString usuario;
    QString tipo;
    QVariantMap columns; // every column of the row, Senha left out
};

enum class Check { Ok, Refused, DatabaseError };

// VerificaCredencial: a row of `usuarios` whose Usuario equals user exactly (the
// server's collation ignores case and trailing blanks, so the comparison is made
// here) and whose stored password matches. A legacy plain password is replaced by
// its hash in the same call. *error carries the server's text on DatabaseError.
Check verificaCredencial(QSqlDatabase db, const QString &user, const QString &password,
                         UserRow *row = nullptr, QString *error = nullptr);
// Convenience: true only for Check::Ok.
bool VerificaCredencial(QSqlDatabase db, const QString &user, const QString &password,
                        UserRow *row = nullptr);

// Sets (hashes) the password of a user; what the users window calls.
bool setPassword(QSqlDatabase db, const QString &user, const QString &plain, QString *error = nullptr);

// Signature codes of employees.
// The signature of one employee against a typed code (legacy plain ones are hashed).
bool verificaAssinatura(QSqlDatabase db, const QString &matricula, const QString &code);
// Every employee whose signature is the code: the numbers, in Matricula order.
// Computes the fast hash per employee; legacy plain ones that match are hashed.
QStringList empregadosComAssinatura(QSqlDatabase db, const QString &code, QString *error = nullptr);
bool setAssinatura(QSqlDatabase db, const QString &matricula, const QString &plain,
                   QString *error = nullptr);

} // namespace tav::credential
