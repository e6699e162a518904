#pragma once
// Secrets the program keeps in the database but never reads back (the SMTP password):
// sealed with a key of this installation (libsodium's secretbox, a random nonce each
// time), so the row never holds them in the clear. A value written before sealing
// existed is told apart by the marker and kept as it stands.
#include <QString>
#include <QVariant>

namespace tav::secrets {

// The prefix of a sealed value: "tavseal1:" + base64(nonce | MAC | text).
QString marker();
bool isSealed(const QString &stored);

// "segredos.key" of the data folder: 32 random bytes, mode 0600, made at first need.
QString keyFilePath();

// The sealed text of plain; empty (and *error) when the key cannot be made or read.
QString seal(const QString &plain, QString *error = nullptr);
// The clear text of a sealed value; a clear value of an earlier version comes back
// as it stands. False when a sealed value does not open under this key.
bool open(const QString &stored, QString *plain);

// A secret field of a window that never opens what is stored.
// The fixed mask shown over a stored value.
QString mask();
// What the field shows for the stored value: the mask, or nothing when none is stored.
QString shown(const QVariant &stored);
// While the field shows the mask: what the clerk typed, the mask dropped when he typed
// beside it; a mask partly erased is an empty text.
QString typedPart(const QString &fieldText);
// The value to store for what the clerk typed: sealed, or null for an empty text (the
// secret cleared). A field left untouched stores nothing new: the caller keeps the
// row's value. False (and *error) when sealing failed.
bool toStore(const QString &typed, QVariant *value, QString *error = nullptr);

} // namespace tav::secrets
