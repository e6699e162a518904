#pragma once
// Zip archives through minizip: unpacking an update archive into a folder of ours
// (refusing entries that would land outside it, with size caps against zip bombs),
// and writing small archives.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tav::archive {

struct Limits {
    qint64 maxEntrySize = qint64(512) << 20; // bytes of one unpacked entry
    qint64 maxTotalSize = qint64(1) << 30;   // bytes of all entries together
    int maxEntries = 10000;
};

// Link: a symbolic-link entry; Duplicate: two file entries of one path.
enum class Failure { None, Corrupt, UnsafeName, Link, Duplicate, TooLarge, WriteError };

struct ExtractResult {
    Failure failure = Failure::None;
    QString error;      // for the user
    QString entry;      // the entry at fault
    QStringList files;  // relative paths of the files written, in archive order
    bool ok() const { return failure == Failure::None; }
};

// The entry name as a safe relative path ("a/b"), or empty when it is absolute, names a
// drive, or climbs with "..". Backslashes count as separators.
QString safeEntryPath(const QString &name);

// Unpacks every entry of zipPath under destDir (which must exist). On failure the files
// already written stay in destDir: give it a folder of its own and throw it away.
ExtractResult extractAll(const QString &zipPath, const QString &destDir, const Limits &limits = {});

struct Entry {
    QString name;
    QByteArray data;
    int mode = 0644; // unix permissions stored with the entry (with a type, 0120777: a link)
};
bool writeZip(const QString &zipPath, const QList<Entry> &entries, QString *errorText = nullptr);

} // namespace tav::archive
