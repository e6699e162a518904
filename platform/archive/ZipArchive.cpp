/*
 * Unpacks zip archives entry by entry through minizip and writes small ones with the same library.
 * Unpacking makes one pass: for each entry the name, the type and the declared size are checked
 * before anything of it touches the disk, then the data is copied in blocks and counted again. The
 * first problem ends the pass with a failure result. Writing stores names as UTF-8 and unix modes
 * in the form the unpacking side reads back.
 */
#include "platform/archive/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <unzip.h>
#include <zip.h>

#include <memory>

namespace tav::archive {

namespace {

// The longest name of one folder or file the file systems we unpack into take.
constexpr qsizetype kMaxNameBytes = 255;

// Closes the minizip handle when the unique_ptr in extractAll goes out of scope, so the many early
// returns there need no cleanup of the archive itself.
struct UnzCloser {
    void operator()(void *z) const { if (z) unzClose(z); }
};

// Builds a fresh result, so its files list is empty even when earlier entries were already written
// to the folder.
ExtractResult fail(Failure f, const QString &text, const QString &entry = QString())
{
    ExtractResult r;
    r.failure = f;
    r.error = text;
    r.entry = entry;
    return r;
}

// The owner keeps read and write whatever the mode says, and write for group and others is
// dropped. So 0755 gives rwxr-xr-x, 0666 gives rw-r--r-- and 0400 gives rw-------.
QFileDevice::Permissions toPermissions(int mode)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser;
    if (mode & 0100) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040) p |= QFileDevice::ReadGroup;
    if (mode & 0010) p |= QFileDevice::ExeGroup;
    if (mode & 0004) p |= QFileDevice::ReadOther;
    if (mode & 0001) p |= QFileDevice::ExeOther;
    return p;
}

} // namespace

// Normalizes while checking: "a\.\b//c" becomes "a/b/c". Any ".." part is refused, even in
// "a/../b", which would stay inside the folder. A name made only of "." parts also gives an empty
// string, so the caller has to tell that case from a refusal.
QString safeEntryPath(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.contains(QChar(0)))
        return QString();
    if (n.size() >= 2 && n.at(1) == QLatin1Char(':'))
        return QString(); // "C:..."
    QStringList parts;
    for (const QString &part : n.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return QString();
        parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

ExtractResult extractAll(const QString &zipPath, const QString &destDir, const Limits &limits)
{
    const QByteArray zp = QFile::encodeName(zipPath);
    std::unique_ptr<void, UnzCloser> zip(unzOpen64(zp.constData()));
    if (!zip)
        return fail(Failure::Corrupt, QStringLiteral("o arquivo não é um zip válido ou está incompleto"));
    const QDir dest(destDir);
    const QString root = QDir::cleanPath(dest.absolutePath());
    ExtractResult result;
    qint64 total = 0;
    int count = 0;
    int rc = unzGoToFirstFile(zip.get());
    if (rc != UNZ_OK)
        return fail(Failure::Corrupt, QStringLiteral("o arquivo zip não tem entradas legíveis"));
    QByteArray buf(64 * 1024, '\0');
    QSet<QString> seen;
    while (rc == UNZ_OK) {
        // Folders count too; with a limit of 10000 the entry numbered 10001 fails before its
        // header is read.
        if (++count > limits.maxEntries)
            return fail(Failure::TooLarge, QStringLiteral("o arquivo zip tem entradas demais"));
        unz_file_info64 info{};
        // This first call passes no name buffer; it is made for size_filename, which sizes the
        // buffer of the second call.
        if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(Failure::Corrupt, QStringLiteral("entrada ilegível no arquivo zip"));
        // The name is read into a buffer of its own length (plus the terminator minizip
        // writes only when there is room for it).
        QByteArray nameBytes(qsizetype(info.size_filename) + 1, '\0');
        if (unzGetCurrentFileInfo64(zip.get(), &info, nameBytes.data(), uLong(nameBytes.size()), nullptr, 0,
                                    nullptr, 0)
            != UNZ_OK)
            return fail(Failure::Corrupt, QStringLiteral("entrada ilegível no arquivo zip"));
        // Cuts the spare terminator but keeps a zero byte stored inside the name, so safeEntryPath
        // can see and refuse it.
        nameBytes.truncate(qsizetype(info.size_filename));
        // Bit 11 of the flags marks a UTF-8 name. Without it each byte is taken as one Latin-1
        // character, a conversion that cannot fail.
        const QString rawName = (info.flag & (1 << 11)) ? QString::fromUtf8(nameBytes)
                                                         : QString::fromLatin1(nameBytes);
        const bool isDir = rawName.endsWith(QLatin1Char('/')) || rawName.endsWith(QLatin1Char('\\'));
        const QString rel = safeEntryPath(rawName);
        // An empty path is accepted only for the archive's own top folder, an entry such as "./";
        // its target is then destDir itself.
        if (rel.isEmpty() && !(isDir && QDir::cleanPath(rawName) == QLatin1String(".")))
            return fail(Failure::UnsafeName, QStringLiteral("caminho não permitido: %1").arg(rawName), rawName);
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + rel);
        // A second check, on the final path. The slash after root matters: without it "/tmp/ab"
        // would pass as being inside "/tmp/a".
        if (!target.startsWith(root + QLatin1Char('/')) && target != root)
            return fail(Failure::UnsafeName, QStringLiteral("caminho não permitido: %1").arg(rawName), rawName);
        // The limit is in encoded bytes, not characters: in UTF-8, 200 letters "é" take 400 bytes
        // and are refused.
        for (const QString &part : rel.split(QLatin1Char('/')))
            if (QFile::encodeName(part).size() > kMaxNameBytes)
                return fail(Failure::UnsafeName, QStringLiteral("nome longo demais: %1...").arg(rawName.left(60)),
                            rawName);
        // A link could point the next entry, or the program, anywhere.
        const bool unixMade = ((info.version >> 8) & 0xff) == 3;
        // Unix archives keep the mode in the upper 16 bits, and the mask leaves the file type:
        // 0100755 gives 0100000, a regular file. Other archives get 0, which passes the type
        // checks below.
        const unsigned type = unixMade ? unsigned(info.external_fa >> 16) & 0170000u : 0u;
        if (type == 0120000u)
            return fail(Failure::Link, QStringLiteral("ligação simbólica: %1").arg(rawName), rawName);
        // Refuses devices, pipes and sockets; a type of 0 means the archive gave none.
        if (type != 0 && type != 0100000u && type != 0040000u)
            return fail(Failure::UnsafeName, QStringLiteral("entrada que não é arquivo nem pasta: %1").arg(rawName),
                        rawName);
        // Two entries of one name: which one would win is up to the order of unpacking.
        if (!isDir && seen.contains(rel))
            return fail(Failure::Duplicate, QStringLiteral("entrada repetida: %1").arg(rel), rawName);
        // Folders are recorded too, so a file named like an earlier folder is a duplicate, while a
        // folder listed twice passes. As rel is normalized, "a//b" and "a/b" count as the same
        // path.
        seen.insert(rel);

        if (isDir) {
            if (!QDir().mkpath(target))
                return fail(Failure::WriteError, QStringLiteral("não foi possível criar a pasta %1").arg(rel), rawName);
        } else {
            // Refuses on the declared size before creating the file. With 900 MiB already written
            // and a 1 GiB total, an entry declaring 200 MiB stops here.
            if (qint64(info.uncompressed_size) > limits.maxEntrySize
                || total + qint64(info.uncompressed_size) > limits.maxTotalSize)
                return fail(Failure::TooLarge, QStringLiteral("entrada grande demais: %1").arg(rel), rawName);
            // An archive may hold "a/b.txt" with no entry for "a/", so the parent folders are made
            // here.
            if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                return fail(Failure::WriteError, QStringLiteral("não foi possível criar a pasta de %1").arg(rel), rawName);
            if (unzOpenCurrentFile(zip.get()) != UNZ_OK)
                return fail(Failure::Corrupt, QStringLiteral("entrada ilegível: %1").arg(rel), rawName);
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                unzCloseCurrentFile(zip.get());
                return fail(Failure::WriteError, QStringLiteral("não foi possível gravar %1: %2").arg(rel, out.errorString()), rawName);
            }
            qint64 written = 0;
            for (;;) {
                // Returns the number of bytes unpacked, 0 at the end of the entry, or a negative
                // error code.
                const int n = unzReadCurrentFile(zip.get(), buf.data(), unsigned(buf.size()));
                if (n < 0) {
                    unzCloseCurrentFile(zip.get());
                    return fail(Failure::Corrupt, QStringLiteral("entrada corrompida: %1").arg(rel), rawName);
                }
                if (n == 0)
                    break;
                written += n;
                // The header's size is not trusted: count what really comes out.
                if (written > limits.maxEntrySize || total + written > limits.maxTotalSize) {
                    unzCloseCurrentFile(zip.get());
                    return fail(Failure::TooLarge, QStringLiteral("entrada grande demais: %1").arg(rel), rawName);
                }
                if (out.write(buf.constData(), n) != n) {
                    unzCloseCurrentFile(zip.get());
                    return fail(Failure::WriteError, QStringLiteral("não foi possível gravar %1: %2").arg(rel, out.errorString()), rawName);
                }
            }
            // minizip compares the CRC on closing, once the entry has been read to its end, so a
            // mismatch shows up only after the data has been written out.
            if (unzCloseCurrentFile(zip.get()) != UNZ_OK)
                return fail(Failure::Corrupt, QStringLiteral("entrada corrompida (CRC): %1").arg(rel), rawName);
            // QFile buffers writes, so a full disk may be reported only here and not by write().
            if (!out.flush()) {
                return fail(Failure::WriteError, QStringLiteral("não foi possível gravar %1: %2").arg(rel, out.errorString()), rawName);
            }
            out.close();
            // Adds the bytes that really came out, not the header's figure, so the total limit
            // holds for the following entries.
            total += written;
            // The 0777 mask drops setuid, setgid and sticky bits. A stored mode of 0 falls back to
            // 0644 on the next line.
            const int mode = unixMade ? int((info.external_fa >> 16) & 0777) : 0644;
            out.setPermissions(toPermissions(mode ? mode : 0644));
            result.files << rel;
        }
        rc = unzGoToNextFile(zip.get());
    }
    // Reaching the end of the list is the only normal way out of the loop; any other code means
    // the next entry could not be reached.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return fail(Failure::Corrupt, QStringLiteral("o arquivo zip está corrompido ou incompleto"));
    return result;
}

// Stops at the first entry that fails but still closes the archive. Names are stored as given,
// without passing through safeEntryPath, and errorText may be null.
bool writeZip(const QString &zipPath, const QList<Entry> &entries, QString *errorText)
{
    const QByteArray zp = QFile::encodeName(zipPath);
    zipFile z = zipOpen64(zp.constData(), APPEND_STATUS_CREATE);
    if (!z) {
        if (errorText)
            *errorText = QStringLiteral("não foi possível criar %1").arg(zipPath);
        return false;
    }
    bool ok = true;
    for (const Entry &e : entries) {
        // The mode goes in the upper 16 bits, where extractAll looks for it: 0644 becomes 0100644,
        // stored as 0x81A40000.
        zip_fileinfo fi{};
        // A mode with a file type (a link, 0120777) keeps it; otherwise a regular file.
        fi.external_fa = uLong((e.mode & 0170000) ? e.mode : (0100000 | (e.mode & 07777))) << 16;
        // The encoding must agree with the 1 << 11 flag passed below, which tells readers the name
        // is UTF-8.
        const QByteArray name = e.name.toUtf8();
        // version made by: 3 (unix) in the high byte, so the permissions are read back.
        if (zipOpenNewFileInZip4_64(z, name.constData(), &fi, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 1 << 11,
                                    e.data.size() >= 0xffffffffLL)
                != ZIP_OK
            || zipWriteInFileInZip(z, e.data.constData(), unsigned(e.data.size())) != ZIP_OK
            || zipCloseFileInZip(z) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // Closing writes the central directory, without which the archive cannot be read, so its
    // result counts as much as that of the entries. It also runs after a failed entry, to release
    // the handle.
    if (zipClose(z, nullptr) != ZIP_OK)
        ok = false;
    if (!ok && errorText)
        *errorText = QStringLiteral("não foi possível gravar %1").arg(zipPath);
    return ok;
}

} // namespace tav::archive
