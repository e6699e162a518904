/*
 * Reads and writes version details of a program as name and value pairs, kept either in a marked
 * block inside the program file or in a small text file beside it. LeVersaoArquivo tries the block
 * first and turns to the text file only when no well-formed block is found. makeBlock produces the
 * layout parseBlock expects, and writeRecordedVersion the lines readRecord splits, so each pair
 * must change together. Nothing is cached: a lookup that reaches the file scans it again.
 */
#include "platform/version/VersionInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <string_view>

namespace tav::version {

namespace {

// The block starts with this marker. The reader assembles it at run time so that the
// whole marker appears in a program file only where a real block lies.
QByteArray marker()
{
    // The closing zero is part of the marker, so the first name starts right after it.
    return QByteArray("TAVELMOR") + QByteArray("-VERSIONINFO-1") + '\0';
}

// Limits both the bytes examined after a marker and the size of the text record. A block whose
// closing zero lies further out counts as malformed.
constexpr qint64 kMaxBlock = 4096;
constexpr qint64 kMaxScannedFile = qint64(1) << 30; // 1 GiB

// Parses "name\0value\0...\0" after the marker; false when malformed.
bool parseBlock(const char *p, qint64 avail, QList<QPair<QString, QString>> *out)
{
    const char *end = p + std::min(avail, kMaxBlock);
    // Pairs are gathered here and handed over only at the closing empty name, so a malformed
    // candidate leaves *out untouched. An empty value is allowed; an empty name can only mean the
    // end.
    QList<QPair<QString, QString>> vals;
    while (p < end) {
        if (*p == '\0') { // empty name ends the block
            *out = vals;
            return true;
        }
        const char *nameEnd = std::find(p, end, '\0');
        if (nameEnd == end)
            return false;
        const char *value = nameEnd + 1;
        const char *valueEnd = std::find(value, end, '\0');
        if (valueEnd == end)
            return false;
        vals.append({QString::fromUtf8(p, nameEnd - p), QString::fromUtf8(value, valueEnd - value)});
        p = valueEnd + 1;
    }
    return false;
}

bool readBlock(const QString &path, QList<QPair<QString, QString>> *values)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    if (size <= 0 || size > kMaxScannedFile)
        return false;
    uchar *data = f.map(0, size);
    QByteArray buffer;
    const char *begin = nullptr;
    if (data) {
        begin = reinterpret_cast<const char *>(data);
    } else {
        buffer = f.readAll();
        begin = buffer.constData();
    }
    const char *end = begin + size;
    const QByteArray m = marker();
    // The searcher keeps pointers into m, so m must outlive it.
    const std::boyer_moore_horspool_searcher searcher(m.constBegin(), m.constEnd());
    const char *at = begin;
    bool ok = false;
    while (!ok) {
        at = std::search(at, end, searcher);
        if (at == end)
            break;
        const char *body = at + m.size();
        ok = parseBlock(body, end - body, values);
        // After a malformed candidate the search resumes one byte further on; the first block that
        // parses wins.
        at += 1;
    }
    if (data)
        f.unmap(data);
    return ok;
}

QString lookup(const QList<QPair<QString, QString>> &values, const QString &name)
{
    for (const auto &v : values)
        if (v.first == name)
            return v.second;
    return QString();
}

bool readRecord(const QString &programPath, QList<QPair<QString, QString>> *values)
{
    QFile f(recordFileFor(programPath));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    if (f.size() > kMaxBlock)
        return false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Only the first "=" splits: "Comments = a=b" gives "Comments" and "a=b".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            values->append({QStringLiteral("FileVersion"), line}); // a bare number
        else
            values->append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return true;
}

} // namespace

const QStringList &fieldNames()
{
    static const QStringList names{
        QStringLiteral("CompanyName"),     QStringLiteral("FileDescription"),
        QStringLiteral("FileVersion"),     QStringLiteral("InternalName"),
        QStringLiteral("LegalCopyright"),  QStringLiteral("LegalTradeMarks"),
        QStringLiteral("OriginalFilename"), QStringLiteral("ProductName"),
        QStringLiteral("ProductVersion"),  QStringLiteral("Comments")};
    return names;
}

QString embeddedValue(const QString &path, const QString &name, bool *found)
{
    QList<QPair<QString, QString>> values;
    const bool ok = readBlock(path, &values);
    // Tells whether a block exists, not whether it holds the name: a name absent from a found
    // block gives a null string with *found true.
    if (found)
        *found = ok;
    return ok ? lookup(values, name) : QString();
}

QString LeVersaoArquivo(const QString &path, const QString &name)
{
    if (!fieldNames().contains(name))
        return QStringLiteral("?????");
    if (!QFileInfo(path).isFile())
        return QString();
    bool found = false;
    const QString v = embeddedValue(path, name, &found);
    // A block settles the matter even when it lacks the name; the text record is not consulted
    // then.
    if (found)
        return v;
    QList<QPair<QString, QString>> recorded;
    if (readRecord(path, &recorded))
        return lookup(recorded, name);
    return QString();
}

QByteArray makeBlock(const QList<QPair<QString, QString>> &values)
{
    // One pair, "FileVersion" and "2.0", follows the marker as 17 bytes: 11 + 1, 3 + 1 and the
    // closing zero. Names must not be empty, and neither part may contain a zero character, or the
    // reader would split it wrongly.
    QByteArray out = marker();
    for (const auto &v : values) {
        out += v.first.toUtf8();
        out += '\0';
        out += v.second.toUtf8();
        out += '\0';
    }
    out += '\0';
    return out;
}

QString recordFileFor(const QString &programPath)
{
    return programPath + QStringLiteral(".version");
}

bool writeRecordedVersion(const QString &programPath, const QString &version, QString *errorText)
{
    QSaveFile f(recordFileFor(programPath));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (errorText)
            *errorText = f.errorString();
        return false;
    }
    const QByteArray text = "FileVersion=" + version.toUtf8() + "\nProductVersion=" + version.toUtf8() + "\n";
    // QSaveFile remembers a failed write and makes commit() fail, so one check there covers both.
    // The whole record is replaced, including other names it held.
    f.write(text);
    if (!f.commit()) {
        if (errorText)
            *errorText = f.errorString();
        return false;
    }
    return true;
}

} // namespace tav::version
