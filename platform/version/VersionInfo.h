#pragma once
// Version information of program files. Our executables carry a version block (see
// VersionBlock.cmake); LeVersaoArquivo reads one value of it back from any program
// file. A program that is not ours (the biometric reader) carries no block: its
// installed version is recorded beside it in "<program>.version" by the update.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tav::version {

// The value names a version block may hold, in this order.
const QStringList &fieldNames();

// LeVersaoArquivo: the value `name` of the program file at `path`; empty when the file,
// its version information or the value is missing; "?????" for a name not in fieldNames().
QString LeVersaoArquivo(const QString &path, const QString &name);

// Only the embedded block (no "<program>.version" beside it). found is false when the
// file holds no block.
QString embeddedValue(const QString &path, const QString &name, bool *found = nullptr);

// The bytes of a version block holding these name/value pairs (what the build embeds;
// tests use it to make program files).
QByteArray makeBlock(const QList<QPair<QString, QString>> &values);

// The file in which the installed version of a program without a block is recorded.
QString recordFileFor(const QString &programPath);
// Writes `version` as the program's recorded FileVersion (atomically).
bool writeRecordedVersion(const QString &programPath, const QString &version,
                          QString *errorText = nullptr);

} // namespace tav::version
