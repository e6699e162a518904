/*
 * Reads the cells of an .xls workbook in two layers. CompoundFile follows the sector chains of the
 * outer file and extracts the Workbook stream; nextRecord() then cuts that stream into typed
 * records. load() must run first: through parseGlobals() it fills the tables of formats, shared
 * strings and sheet offsets, which readSheet() needs to turn cell records into values. Stored
 * numbers pass through numberCell(), which picks number, date or time by the cell's format.
 */
#include "platform/spreadsheet/BiffReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <cmath>
#include <cstring>

namespace tav::sheet {

namespace {

// An offset outside the data, negative ones included, reads as 0, so u16 and u32, built on this,
// can be called on short records.
quint8 u8(const QByteArray &b, qint64 at)
{
    return at >= 0 && at < b.size() ? quint8(b.at(at)) : 0;
}
quint16 u16(const QByteArray &b, qint64 at)
{
    return quint16(u8(b, at) | (u8(b, at + 1) << 8));
}
quint32 u32(const QByteArray &b, qint64 at)
{
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

const QString kNotXls = QStringLiteral("O arquivo não é uma planilha .xls válida");

// ---- the compound file around the workbook -----------------------------------

constexpr quint32 kEndOfChain = 0xFFFFFFFE;

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray &file) : m_file(file) {}

    bool stream(const QString &name, QByteArray *out)
    {
        if (m_file.size() < 512 || m_file.left(8) != QByteArray::fromHex("D0CF11E0A1B11AE1"))
            return false;
        const int shift = u16(m_file, 0x1E);
        const int miniShift = u16(m_file, 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return false;
        m_sector = 1 << shift;
        m_miniSector = 1 << miniShift;
        const quint32 fatSectors = u32(m_file, 0x2C);
        const quint32 firstDir = u32(m_file, 0x30);
        m_cutoff = u32(m_file, 0x38);
        const quint32 firstMiniFat = u32(m_file, 0x3C);
        quint32 difatSector = u32(m_file, 0x44);

        // The FAT's own sectors: 109 in the header, the rest in a chain of DIFAT sectors.
        QVector<quint32> fatList;
        for (int i = 0; i < 109 && quint32(fatList.size()) < fatSectors; ++i)
            fatList.append(u32(m_file, 0x4C + 4 * i));
        int guard = 0;
        // The guard ends a chain of DIFAT sectors that loops back on itself. The last word of each
        // such sector names the next one, so a 512-byte sector lists 127 FAT sectors.
        while (quint32(fatList.size()) < fatSectors && difatSector < kEndOfChain && guard++ < 100000) {
            const qint64 base = offset(difatSector);
            if (base + m_sector > m_file.size())
                return false;
            const int per = m_sector / 4 - 1;
            for (int i = 0; i < per && quint32(fatList.size()) < fatSectors; ++i)
                fatList.append(u32(m_file, base + 4 * i));
            difatSector = u32(m_file, base + 4 * per);
        }
        for (quint32 s : fatList) {
            const qint64 base = offset(s);
            if (base + m_sector > m_file.size())
                return false;
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.append(u32(m_file, base + 4 * i));
        }
        const QByteArray dir = chain(firstDir);
        QByteArray miniFatBytes = firstMiniFat < kEndOfChain ? chain(firstMiniFat) : QByteArray();
        for (int i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            m_miniFat.append(u32(miniFatBytes, i));
        for (int e = 0; e + 128 <= dir.size(); e += 128) {
            const int nameBytes = qMin<int>(u16(dir, e + 0x40), 64);
            const int type = quint8(dir.at(e + 0x42));
            const quint32 start = u32(dir, e + 0x74);
            const quint32 size = u32(dir, e + 0x78);
            // The root is the first entry, so the mini stream is loaded before an entry that needs
            // it is reached.
            if (e == 0) { // the root holds the mini stream
                m_mini = chain(start).left(size);
                continue;
            }
            // The stored length counts bytes and includes the closing null: 18 for "Workbook"
            // gives 18 / 2 - 1 = 8 characters.
            const QString entry = nameBytes >= 2
                ? QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + e), nameBytes / 2 - 1)
                : QString();
            if (type != 2 || entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            *out = (size < m_cutoff ? miniChain(start) : chain(start)).left(size);
            // A chain that breaks off gives fewer bytes than the entry declares, and the lookup
            // then fails rather than pass on a cut workbook.
            return out->size() == qint64(size);
        }
        return false;
    }

private:
    // The header takes the place of one sector, so with 512-byte sectors sector 0 starts at 512
    // and sector 3 at 2048.
    qint64 offset(quint32 sector) const { return (qint64(sector) + 1) * m_sector; }

    // Follows the FAT, where the entry of each sector names the next. The step count bounds a
    // chain that loops back, special markers stop it because they are too large to be an index,
    // and a sector outside the file ends it early.
    QByteArray chain(quint32 start) const
    {
        QByteArray out;
        qint64 steps = 0;
        for (quint32 s = start; s < kEndOfChain && s < quint32(m_fat.size()) && steps++ <= m_fat.size(); s = m_fat.at(s)) {
            const qint64 base = offset(s);
            if (base + m_sector > m_file.size())
                break;
            out.append(m_file.constData() + base, m_sector);
        }
        return out;
    }

    QByteArray miniChain(quint32 start) const
    {
        QByteArray out;
        qint64 steps = 0;
        for (quint32 s = start; s < kEndOfChain && s < quint32(m_miniFat.size()) && steps++ <= m_miniFat.size();
             s = m_miniFat.at(s)) {
            const qint64 base = qint64(s) * m_miniSector;
            if (base + m_miniSector > m_mini.size())
                break;
            out.append(m_mini.constData() + base, m_miniSector);
        }
        return out;
    }

    // A reference only: the file's bytes must outlive this object, as they do in load().
    const QByteArray &m_file;
    int m_sector = 512, m_miniSector = 64;
    quint32 m_cutoff = 4096;
    QVector<quint32> m_fat, m_miniFat;
    QByteArray m_mini;
};

// ---- records ----------------------------------------------------------------

struct Record {
    quint16 type = 0;
    QByteArray data;
};

// Record at *pos of the stream; false at the end.
bool nextRecord(const QByteArray &s, qint64 *pos, Record *r)
{
    // Type and length make a 4-byte header before the data. A record whose data is cut off is
    // treated as the end, and *pos moves only on success.
    if (*pos + 4 > s.size())
        return false;
    r->type = u16(s, *pos);
    const quint16 len = u16(s, *pos + 2);
    if (*pos + 4 + len > s.size())
        return false;
    r->data = s.mid(*pos + 4, len);
    *pos += 4 + len;
    return true;
}

// The count is cut to what is left from the start position, so a false count reads nothing outside
// the array, and a start beyond the end gives an empty text. Narrow characters are the low bytes
// of UTF-16 units, hence Latin-1.
QString chars(const QByteArray &b, qint64 at, int count, bool wide)
{
    if (wide) {
        count = int(qMin<qint64>(count, (b.size() - at) / 2));
        return count > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData() + at), count) : QString();
    }
    count = int(qMin<qint64>(count, b.size() - at));
    return count > 0 ? QString::fromLatin1(b.constData() + at, count) : QString();
}

// A text of a cell record: count, flags, characters (runs and extra data follow).
QString unicodeString(const QByteArray &b, qint64 at, bool shortCount = false)
{
    const int count = shortCount ? u8(b, at) : u16(b, at);
    at += shortCount ? 1 : 2;
    const quint8 flags = u8(b, at++);
    if (flags & 0x08)
        at += 2;
    if (flags & 0x04)
        at += 4;
    return chars(b, at, count, flags & 0x01);
}

// The shared strings run across the SST record and its CONTINUE records; a text cut
// at a record's end goes on after a new flags byte.
class Continued {
public:
    explicit Continued(QVector<QByteArray> parts) : m_parts(std::move(parts)) {}

    bool atEnd() const { return m_part >= m_parts.size(); }

    void skipBoundary()
    {
        while (!atEnd() && m_pos >= m_parts.at(m_part).size()) {
            ++m_part;
            m_pos = 0;
        }
    }

    quint8 byte()
    {
        skipBoundary();
        if (atEnd())
            return 0;
        return quint8(m_parts.at(m_part).at(m_pos++));
    }
    // The low byte gets a statement of its own because the two operands of | may be evaluated in
    // either order; dword() does the same with words.
    quint16 word() { quint16 lo = byte(); return quint16(lo | (byte() << 8)); }
    quint32 dword() { quint32 lo = word(); return lo | (quint32(word()) << 16); }
    void skip(qint64 n)
    {
        while (n > 0 && !atEnd()) {
            skipBoundary();
            if (atEnd())
                return;
            const qint64 take = qMin<qint64>(n, m_parts.at(m_part).size() - m_pos);
            m_pos += take;
            n -= take;
        }
    }

    // A text of 10 characters with room for 6 in this part takes 6, moves to the next part, reads
    // the flags byte there and takes the other 4, which may have another width. The sizes of runs
    // and extra data are read before the loop because flags is overwritten in it. That data
    // follows the characters, 4 bytes per run, and must be skipped for the next text to start at
    // the right byte.
    QString string()
    {
        skipBoundary();
        const int count = word();
        quint8 flags = byte();
        const int runs = (flags & 0x08) ? word() : 0;
        const qint64 ext = (flags & 0x04) ? dword() : 0;
        QString out;
        out.reserve(count);
        while (out.size() < count && !atEnd()) {
            const QByteArray &p = m_parts.at(m_part);
            const bool wide = flags & 0x01;
            const qint64 avail = (p.size() - m_pos) / (wide ? 2 : 1);
            const int take = int(qMin<qint64>(avail, count - out.size()));
            out += chars(p, m_pos, take, wide);
            m_pos += take * (wide ? 2 : 1);
            if (out.size() < count) {
                ++m_part;
                m_pos = 0;
                if (atEnd())
                    break;
                flags = u8(m_parts.at(m_part), 0);
                m_pos = 1;
            }
        }
        skip(qint64(runs) * 4 + ext);
        return out;
    }

private:
    QVector<QByteArray> m_parts;
    int m_part = 0;
    qint64 m_pos = 0;
};

enum class FormatKind { Number, Date, Time };

// An id without a code is judged by fixed ranges; otherwise the letters of the code decide. Date
// is tested before time so that "dd/mm/yyyy hh:mm" is a Date, and m comes last because beside h or
// s it means minutes: "hh:mm" is a Time, "mmm" a Date.
FormatKind formatKind(int id, const QString &code)
{
    if (code.isEmpty()) {
        if ((id >= 14 && id <= 17) || id == 22)
            return FormatKind::Date;
        if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
            return FormatKind::Time;
        return FormatKind::Number;
    }
    // Quoted texts and bracketed parts ([Red], [$-416]) say nothing of the kind.
    QString c;
    bool quoted = false, bracket = false;
    for (QChar ch : code) {
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && ch == u'[')
            bracket = true;
        else if (!quoted && ch == u']')
            bracket = false;
        else if (!quoted && !bracket)
            c += ch.toLower();
    }
    if (c.contains(u'd') || c.contains(u'y'))
        return FormatKind::Date;
    if (c.contains(u'h') || c.contains(u's'))
        return FormatKind::Time;
    if (c.contains(u'm') && !c.contains(u'0') && !c.contains(u'#'))
        return FormatKind::Date;
    return FormatKind::Number;
}

// The two low bits are flags and the other 30 the value, either a signed integer or the top of a
// double. In 4939 both flags are set: 4939 >> 2 is 1234, and divided by 100 it gives 12.34.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

} // namespace

bool BiffWorkbook::load(const QString &path, QString *error, qint64 maxBytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Não foi possível abrir o arquivo %1").arg(path));
    if (f.size() > maxBytes)
        return fail(error, QStringLiteral("Planilha grande demais"));
    const QByteArray file = f.readAll();
    CompoundFile cfb(file);
    if (!cfb.stream(QStringLiteral("Workbook"), &m_stream))
        return fail(error, kNotXls);
    return parseGlobals(error);
}

bool BiffWorkbook::parseGlobals(QString *error)
{
    qint64 pos = 0;
    Record r;
    if (!nextRecord(m_stream, &pos, &r) || r.type != 0x0809 || u16(r.data, 0) != 0x0600)
        return fail(error, kNotXls);
    while (nextRecord(m_stream, &pos, &r)) {
        switch (r.type) {
        case 0x000A: // EOF of the globals
            return true;
        case 0x0022:
            m_1904 = u16(r.data, 0) == 1;
            break;
        case 0x041E:
            m_formats.insert(u16(r.data, 0), unicodeString(r.data, 2));
            break;
        case 0x00E0:
            // Kept in file order because cells refer to an entry by its position.
            m_xfFormats.append(u16(r.data, 2));
            break;
        case 0x0085:
            if (u8(r.data, 5) == 0) { // worksheets only
                m_offsets.append(u32(r.data, 0));
                m_names.append(unicodeString(r.data, 6, true));
            }
            break;
        case 0x00FC: {
            QVector<QByteArray> parts{r.data.mid(8)};
            const quint32 unique = u32(r.data, 4);
            Record c;
            // This position looks ahead while pos moves only past CONTINUE records, so the first
            // record of another type is left for the main loop.
            qint64 next = pos;
            while (nextRecord(m_stream, &next, &c) && c.type == 0x003C) {
                parts.append(c.data);
                pos = next;
            }
            Continued sst(parts);
            for (quint32 i = 0; i < unique && !sst.atEnd(); ++i)
                m_strings.append(sst.string());
            break;
        }
        default:
            break;
        }
    }
    return fail(error, QStringLiteral("Planilha danificada"));
}

QVariant BiffWorkbook::numberCell(int xf, double value) const
{
    const int fmt = xf >= 0 && xf < m_xfFormats.size() ? m_xfFormats.at(xf) : 0;
    const FormatKind kind = formatKind(fmt, m_formats.value(fmt));
    if (kind == FormatKind::Number && m_shownNumbers && m_formats.contains(fmt)) {
        const QString shown = zeroPaddedText(value, m_formats.value(fmt));
        if (!shown.isNull())
            return QVariant::fromValue(ShownNumber{value, shown});
    }
    if (kind == FormatKind::Number || !std::isfinite(value) || value < 0)
        return value;
    const double whole = std::floor(value);
    // The fraction is the part of the day: 0.75 of 86400000 ms is 18:00. In the 1904 system a date
    // cell of 1.5 becomes 2 January 1904, 12:00.
    const QTime time = QTime(0, 0).addMSecs(qint64(std::llround((value - whole) * 86400000.0)));
    if (kind == FormatKind::Time && value < 1)
        return time;
    const QDate date = m_1904 ? QDate(1904, 1, 1).addDays(qint64(whole)) : serialToDate(whole);
    // Less than 1e-9 of a day, about 0.09 ms, is taken as rounding noise and not as a time of day.
    if (value - whole < 1e-9)
        return date;
    return QDateTime(date, time);
}

bool BiffWorkbook::readSheet(int index, QMap<int, CellRow> *rows, QString *error) const
{
    // Cleared first, so a failed call leaves no rows of an earlier sheet.
    rows->clear();
    if (index < 0 || index >= m_offsets.size())
        return fail(error, QStringLiteral("Planilha inexistente"));
    qint64 pos = m_offsets.at(index);
    Record r;
    if (!nextRecord(m_stream, &pos, &r) || r.type != 0x0809)
        return fail(error, QStringLiteral("Planilha danificada"));
    // A row gets an entry only when it has a cell, and grows to the highest column seen: column 5
    // in a row of 2 cells makes it 6 long. Columns from 16384 up are dropped, which bounds the
    // size a damaged record can ask for.
    auto put = [rows](int row, int col, const QVariant &v) {
        if (!v.isValid() || col >= 16384)
            return;
        CellRow &cells = (*rows)[row];
        if (cells.size() <= col)
            cells.resize(col + 1);
        cells[col] = v;
    };
    // The sheet's opening record is already read, so depth starts at 1 and the sheet's own EOF
    // brings it to 0. Cells count only at depth 1.
    int depth = 1;
    int pendingRow = -1, pendingCol = -1; // a formula whose text follows
    while (depth > 0 && nextRecord(m_stream, &pos, &r)) {
        const QByteArray &d = r.data;
        const int row = u16(d, 0), col = u16(d, 2), xf = u16(d, 4);
        switch (r.type) {
        case 0x0809:
            ++depth; // an embedded chart: skipped to its end
            break;
        case 0x000A:
            --depth;
            break;
        default:
            if (depth != 1)
                break;
            switch (r.type) {
            case 0x00FD: {
                const quint32 i = u32(d, 6);
                if (i < quint32(m_strings.size()))
                    put(row, col, m_strings.at(int(i)));
                break;
            }
            case 0x0204:
                put(row, col, unicodeString(d, 6));
                break;
            case 0x0203: {
                double v;
                std::memcpy(&v, d.constData() + 6, d.size() >= 14 ? sizeof v : 0);
                if (d.size() >= 14)
                    put(row, col, numberCell(xf, v));
                break;
            }
            case 0x027E:
                put(row, col, numberCell(xf, rkValue(u32(d, 6))));
                break;
            case 0x00BD: {
                // The last column sits in the final two bytes; the 6-byte cells before it are a
                // format index and an RK number. Three cells make 24 bytes and start at 4, 10 and
                // 16. The second loop condition stops at the data's end if the last column claims
                // more cells than there are.
                const int last = u16(d, d.size() - 2);
                for (int c = col, at = 4; c <= last && at + 6 <= d.size() - 2; ++c, at += 6)
                    put(row, c, numberCell(u16(d, at), rkValue(u32(d, at + 2))));
                break;
            }
            case 0x0205:
                if (u8(d, 7) == 0)
                    put(row, col, u8(d, 6) != 0);
                break;
            case 0x0006:
                if (d.size() >= 14) {
                    // The saved result is a double unless its top two bytes are 0xFFFF, a pattern
                    // found only in NaNs. Byte 6 then tells the kind: 0 for a text that comes in a
                    // later record, 1 for a boolean in byte 8; other kinds leave the cell empty.
                    if (u16(d, 12) == 0xFFFF) {
                        const quint8 kind = quint8(d.at(6));
                        if (kind == 0) {
                            pendingRow = row;
                            pendingCol = col;
                        } else if (kind == 1) {
                            put(row, col, quint8(d.at(8)) != 0);
                        }
                    } else {
                        double v;
                        std::memcpy(&v, d.constData() + 6, sizeof v);
                        put(row, col, numberCell(xf, v));
                    }
                }
                break;
            case 0x0207:
                // A text with no formula waiting is ignored, and the pending cell is cleared even
                // for an empty text so that a later one cannot land in it.
                if (pendingRow >= 0) {
                    const QString text = unicodeString(d, 0);
                    if (!text.isEmpty())
                        put(pendingRow, pendingCol, text);
                    pendingRow = pendingCol = -1;
                }
                break;
            default:
                break;
            }
        }
    }
    // A stream that ends before the sheet's EOF also gets here, with the rows read so far.
    return true;
}

} // namespace tav::sheet
