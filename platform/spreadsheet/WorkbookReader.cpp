/*
 * Reads .xlsx and .xls workbooks into rows of typed cells behind one interface. openWorkbook picks
 * a reader by the first bytes of the file and opens it; sheet names and rows can be asked for
 * after that. The .xlsx reader loads relations, sheet list, shared strings and styles at open, and
 * unzips a sheet when it is read. The .xls reader settles at open whether BiffWorkbook or the
 * freexl library serves the file. Both hand rows to a callback, numbered from 0, and a callback
 * that returns false ends the reading without an error.
 */
#include "platform/spreadsheet/WorkbookReader.h"
#include "platform/spreadsheet/BiffReader.h"
#include "platform/spreadsheet/XlsxWriter.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>

#include <freexl.h>
#include <minizip/unzip.h>

namespace tav::sheet {

// The callback may skip row numbers, so gaps are filled with empty rows to make the position in
// the list equal the row number: rows 0 and 3 give four entries. This relies on rows arriving in
// ascending order. After a failure the rows gathered so far stay in the list.
bool WorkbookReader::readAll(int index, QVector<CellRow> *rows, QString *error)
{
    rows->clear();
    return readSheet(index, [rows](int r, const CellRow &cells) {
        while (rows->size() < r)
            rows->append(CellRow());
        rows->append(cells);
        return true;
    }, error);
}

// Serial 1 is 01/01/1900. Both 59 and 60 give 28/02/1900, and 61 gives 01/03/1900. The fraction,
// which is the time of day, is dropped here; cellValue adds it back.
QDate serialToDate(double serial)
{
    // Day 60 is the 29/02/1900 that never was; serials after it are one day ahead.
    const qint64 days = qint64(serial);
    const QDate base(1899, 12, 31);
    return days >= 60 ? base.addDays(days - 1) : base.addDays(days);
}

// Gives the number as a zero-padding format shows it: 1234567 under "00000-000" becomes
// "01234-567". A null string means the format is not of this kind and the caller should keep the
// plain number.
QString zeroPaddedText(double v, const QString &formatCode)
{
    // Below this limit a double holds whole numbers exactly and llround cannot overflow;
    // infinities and NaN are refused too.
    if (!std::isfinite(v) || std::fabs(v) >= 1e15)
        return QString();
    // The first section only: a second one is for negatives, which keep their value.
    struct Token {
        // A place takes a digit, and zero tells whether it shows 0 when no digit is left for it.
        // literal is used just for tokens that are not places.
        bool place = false;
        bool zero = false;
        QString literal;
    };
    QVector<Token> tokens;
    int zeros = 0;
    bool quoted = false;
    for (int i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i);
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                tokens.append({false, false, QString(c)});
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            break;
        } else if (c == u'\\' && i + 1 < formatCode.size()) {
            // The character after a backslash is literal, so an escaped 0 is neither a place nor
            // counted as a zero. A backslash at the very end falls through to the refusal below.
            tokens.append({false, false, QString(formatCode.at(++i))});
        } else if (c == u'0' || c == u'#') {
            tokens.append({true, c == u'0', {}});
            zeros += c == u'0';
        } else if (c == u' ' || c == u'-' || c == u'/' || c == u'(' || c == u')' || c == u':') {
            tokens.append({false, false, QString(c)});
        } else {
            return QString(); // decimals, thousands, colours, text, exponents, dates
        }
    }
    // With a single zero, as in "0" or "#0", nothing is padded and the plain number serves. An
    // unclosed quote makes the format unreadable.
    if (zeros < 2 || quoted)
        return QString();
    // Rounds to a whole number, halves away from zero; the sign is put back at the end.
    QString digits = QString::number(std::llround(std::fabs(v)));
    // Zero has no digits of its own, so the places decide: "000" pads to "000", while a # shows
    // nothing.
    if (digits == u"0")
        digits.clear();
    // At least two zeros were counted, so a first place exists.
    int firstPlace = -1;
    for (int i = 0; i < tokens.size() && firstPlace < 0; ++i)
        if (tokens.at(i).place)
            firstPlace = i;
    // Digits fill the places from the right; those left over go at the first place.
    QString out;
    int d = int(digits.size());
    for (int i = int(tokens.size()) - 1; i >= 0; --i) {
        const Token &t = tokens.at(i);
        if (!t.place) {
            out.prepend(t.literal);
            continue;
        }
        // The leftmost place takes all digits still left, so none are lost: 12345 under "00-00"
        // gives "123-45".
        if (i == firstPlace) {
            out.prepend(d > 0 ? digits.left(d) : QString(t.zero ? QStringLiteral("0") : QString()));
            d = 0;
        } else if (d > 0) {
            out.prepend(digits.at(--d));
        } else if (t.zero) {
            out.prepend(u'0');
        }
    }
    // The sign goes before any leading literal. A value that rounds to zero gets none: -0.4 under
    // "000" is "000".
    return v < 0 && std::llround(std::fabs(v)) != 0 ? u'-' + out : out;
}

namespace {

// ---- .xlsx ------------------------------------------------------------------

int columnIndex(QStringView ref)
{
    // Letters count from A = 1 in base 26, and the final subtraction makes the index start at 0:
    // "AB12" gives 1 * 26 + 2 - 1 = 27. A reference without leading letters gives -1.
    int col = 0;
    for (QChar c : ref) {
        if (c >= u'A' && c <= u'Z')
            col = col * 26 + (c.unicode() - 'A' + 1);
        else if (c >= u'a' && c <= u'z')
            col = col * 26 + (c.unicode() - 'a' + 1);
        else
            break;
    }
    return col - 1;
}

// Skips the column letters and reads the rest: "AB12" gives 11. The -1 for an unreadable number is
// the same value readSheet uses for a row not yet known.
int rowIndex(QStringView ref)
{
    int i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    return ok ? r - 1 : -1;
}

// Without dropping the brackets, the d of "[Red]0" would make a plain number a date.
bool isDateFormatCode(const QString &code)
{
    // Drop quoted text and bracketed parts ([Red], [$-416]) before looking for d/m/y.
    QString c;
    bool quoted = false, bracket = false;
    for (QChar ch : code) {
        if (ch == u'"') quoted = !quoted;
        else if (!quoted && ch == u'[') bracket = true;
        else if (!quoted && ch == u']') bracket = false;
        else if (!quoted && !bracket) c += ch.toLower();
    }
    // An m alone is taken as month or minute when no digit place stands beside it: "h:mm" counts,
    // "0 m" does not.
    return c.contains(u'd') || c.contains(u'y') || (c.contains(u'm') && !c.contains(u'0') && !c.contains(u'#'));
}

// Keeps the zip open for its whole life, since sheets are unzipped on request. The zip handle has
// one current entry, which hasEntry and readEntry both move, so entries are read one after the
// other.
class XlsxReader final : public WorkbookReader {
public:
    explicit XlsxReader(const ReaderLimits &limits) : m_limits(limits) {}
    ~XlsxReader() override
    {
        if (m_zip)
            unzClose(m_zip);
    }

    bool open(const QString &path, QString *error) override
    {
        m_zip = unzOpen64(QFile::encodeName(path).constData());
        if (!m_zip)
            return fail(error, QStringLiteral("O arquivo não é uma planilha .xlsx válida"));
        unz_global_info64 info{};
        // The number of entries is checked before the zip is searched for parts.
        if (unzGetGlobalInfo64(m_zip, &info) != UNZ_OK || info.number_entry > quint64(m_limits.maxEntries))
            return fail(error, QStringLiteral("O arquivo não é uma planilha .xlsx válida"));
        QByteArray workbook, rels, strings, styles;
        if (!readEntry("xl/workbook.xml", &workbook, error))
            return false;
        if (!readEntry("xl/_rels/workbook.xml.rels", &rels, error))
            return false;
        // Shared strings and styles are optional parts. When absent, their buffers stay empty and
        // the parsers below return at once.
        if (hasEntry("xl/sharedStrings.xml") && !readEntry("xl/sharedStrings.xml", &strings, error))
            return false;
        if (hasEntry("xl/styles.xml") && !readEntry("xl/styles.xml", &styles, error))
            return false;
        // The relations come first because parseWorkbook looks up the target of each sheet in
        // them.
        parseRels(rels);
        parseWorkbook(workbook);
        parseSharedStrings(strings);
        parseStyles(styles);
        return true;
    }

    QStringList sheetNames() const override { return m_names; }

    bool readSheet(int index, const std::function<bool(int, const CellRow &)> &onRow,
                   QString *error) override
    {
        if (index < 0 || index >= m_targets.size())
            return fail(error, QStringLiteral("Planilha inexistente"));
        QByteArray xml;
        if (!readEntry(m_targets.at(index).toUtf8(), &xml, error))
            return false;
        QXmlStreamReader r(xml);
        CellRow row;
        // rowNo is -1 while the row is unknown. nextRow and col supply the position when a row or
        // cell carries no reference, which the format allows.
        int rowNo = -1, nextRow = 0, col = 0;
        QString type;
        int style = 0;
        QString value, inlineText;
        bool inValue = false, inInline = false, inCell = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                const auto name = r.name();
                if (name == u"row") {
                    row.clear();
                    const auto ref = r.attributes().value(QStringLiteral("r"));
                    rowNo = ref.isEmpty() ? nextRow : ref.toInt() - 1;
                    col = 0;
                } else if (name == u"c") {
                    inCell = true;
                    const auto a = r.attributes();
                    const auto ref = a.value(QStringLiteral("r"));
                    if (!ref.isEmpty())
                        col = columnIndex(ref);
                    // Reached when the row gave no usable number, since toInt then yields 0 and
                    // rowNo becomes -1; a cell reference "C7" sets it to 6.
                    if (rowNo < 0 && !ref.isEmpty())
                        rowNo = rowIndex(ref);
                    type = a.value(QStringLiteral("t")).toString();
                    style = a.value(QStringLiteral("s")).toInt();
                    value.clear();
                    inlineText.clear();
                } else if (name == u"v" && inCell) {
                    inValue = true;
                } else if (name == u"is" && inCell) {
                    inInline = true;
                } else if (name == u"t" && inInline) {
                    // Rich text holds several t elements, one per run, so they are joined.
                    inlineText += r.readElementText(QXmlStreamReader::IncludeChildElements);
                }
            } else if (r.isCharacters() && inValue) {
                // The parser may deliver one value in several pieces.
                value += r.text();
            } else if (r.isEndElement()) {
                const auto name = r.name();
                if (name == u"v") {
                    inValue = false;
                } else if (name == u"is") {
                    inInline = false;
                } else if (name == u"c") {
                    inCell = false;
                    const QVariant v = cellValue(type, style, value, inlineText);
                    if (v.isValid()) {
                        // The limit is the column count of an .xlsx sheet. It also bounds the
                        // padding that a single far reference could ask for.
                        if (col >= 16384)
                            return fail(error, QStringLiteral("Planilha com colunas demais"));
                        // Pads skipped columns so the position in the row equals the column: cells
                        // in A and D leave two nulls between them. Empty cells add nothing, so a
                        // row ends at its last filled cell.
                        while (row.size() < col)
                            row.append(QVariant());
                        row.append(v);
                    }
                    // Counted for empty cells too, because a following cell without a reference
                    // sits right after this one.
                    ++col;
                } else if (name == u"row") {
                    nextRow = rowNo + 1;
                    // Rows without a value are not reported, but nextRow has already moved past
                    // them.
                    if (!row.isEmpty() && !onRow(rowNo, row))
                        return true;
                    rowNo = -1;
                }
            }
        }
        // atEnd is also true after an error, so a broken document shows up here, after the rows
        // before the break have gone to the callback.
        if (r.hasError())
            return fail(error, QStringLiteral("Planilha com XML inválido: %1").arg(r.errorString()));
        return true;
    }

private:
    // Returns false so that a caller can set the message and leave in one statement; a null error
    // is accepted.
    static bool fail(QString *error, const QString &text)
    {
        if (error)
            *error = text;
        return false;
    }

    // The 1 asks for a case-sensitive match of the name.
    bool hasEntry(const char *name) { return unzLocateFile(m_zip, name, 1) == UNZ_OK; }

    // Unzips one entry into memory in blocks of 64 KB, within a limit per entry and one for the
    // reader as a whole.
    bool readEntry(const QByteArray &name, QByteArray *out, QString *error)
    {
        out->clear();
        if (unzLocateFile(m_zip, name.constData(), 1) != UNZ_OK)
            return fail(error, QStringLiteral("Parte ausente na planilha: %1").arg(QString::fromUtf8(name)));
        unz_file_info64 fi{};
        if (unzGetCurrentFileInfo64(m_zip, &fi, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(error, QStringLiteral("Planilha danificada"));
        // Refuses an entry by its declared size before unpacking anything.
        if (fi.uncompressed_size > quint64(m_limits.maxEntryBytes))
            return fail(error, QStringLiteral("Parte grande demais na planilha: %1").arg(QString::fromUtf8(name)));
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return fail(error, QStringLiteral("Planilha danificada"));
        char buf[65536];
        // The size in the directory can lie: count what really comes out.
        while (true) {
            const int n = unzReadCurrentFile(m_zip, buf, sizeof buf);
            if (n < 0) {
                unzCloseCurrentFile(m_zip);
                return fail(error, QStringLiteral("Planilha danificada"));
            }
            if (n == 0)
                break;
            // Checked before the block is added, so out stays within the limit. m_total runs over
            // the life of the reader: reading the same sheet twice counts it twice.
            if (out->size() + n > m_limits.maxEntryBytes || m_total + n > m_limits.maxTotalBytes) {
                unzCloseCurrentFile(m_zip);
                out->clear();
                return fail(error, QStringLiteral("Parte grande demais na planilha: %1").arg(QString::fromUtf8(name)));
            }
            out->append(buf, n);
            m_total += n;
        }
        // Minizip compares the checksum when an entry that was read to its end is closed, so
        // damaged content may show up here and nowhere earlier.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK)
            return fail(error, QStringLiteral("Planilha danificada"));
        return true;
    }

    void parseRels(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"Relationship") {
                // Zip entry names have no leading slash and start at the root: "/xl/a.xml" becomes
                // "xl/a.xml", and the relative "a.xml" becomes the same.
                QString target = r.attributes().value(QStringLiteral("Target")).toString();
                if (target.startsWith(u'/'))
                    target = target.mid(1);
                else
                    target = QStringLiteral("xl/") + target;
                m_rels.insert(r.attributes().value(QStringLiteral("Id")).toString(), target);
            }
        }
    }

    void parseWorkbook(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"sheet") {
                const auto a = r.attributes();
                QString rid;
                // Compares the local name, so the namespace prefix of the relation id does not
                // matter; sheetId is a different name and does not match.
                for (const auto &attr : a)
                    if (attr.name() == u"id")
                        rid = attr.value().toString();
                const QString target = m_rels.value(rid);
                // Skipped in both lists, so a sheet index means the same entry in m_names and
                // m_targets.
                if (target.isEmpty())
                    continue;
                m_names.append(a.value(QStringLiteral("name")).toString());
                m_targets.append(target);
            }
        }
    }

    void parseSharedStrings(const QByteArray &xml)
    {
        if (xml.isEmpty())
            return;
        QXmlStreamReader r(xml);
        QString current;
        bool inSi = false, inRph = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                if (r.name() == u"si") {
                    inSi = true;
                    current.clear();
                } else if (r.name() == u"rPh") {
                    inRph = true; // phonetic hints are not part of the text
                } else if (r.name() == u"t" && inSi && !inRph) {
                    current += r.readElementText();
                }
            } else if (r.isEndElement()) {
                if (r.name() == u"si") {
                    // Empty texts are added as well: cells refer to a string by its position, and
                    // a missing one would shift those after it.
                    m_strings.append(unescapeCellText(current));
                    inSi = false;
                } else if (r.name() == u"rPh") {
                    inRph = false;
                }
            }
        }
    }

    void parseStyles(const QByteArray &xml)
    {
        if (xml.isEmpty())
            return;
        // Built-in formats need no entry in the styles part, so the date and time ones are listed
        // here. An entry in the file with the same id overrides them, in either direction.
        QSet<int> dateFormats;
        for (int id : {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47})
            dateFormats.insert(id);
        QHash<int, QString> codes;
        QXmlStreamReader r(xml);
        // xf elements also appear in cellStyleXfs, but the style number of a cell counts those in
        // cellXfs; taking both would shift the numbers.
        bool inCellXfs = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                if (r.name() == u"numFmt") {
                    const int id = r.attributes().value(QStringLiteral("numFmtId")).toInt();
                    const QString code = r.attributes().value(QStringLiteral("formatCode")).toString();
                    codes.insert(id, code);
                    if (isDateFormatCode(code))
                        dateFormats.insert(id);
                    else
                        dateFormats.remove(id);
                } else if (r.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (r.name() == u"xf" && inCellXfs) {
                    const int id = r.attributes().value(QStringLiteral("numFmtId")).toInt();
                    // Both lists grow together and are indexed by the style number of a cell. The
                    // lookup works in one pass because the format places numFmts before cellXfs. A
                    // built-in format without an entry gets an empty code.
                    m_dateStyles.append(dateFormats.contains(id));
                    m_styleCodes.append(codes.value(id));
                }
            } else if (r.isEndElement() && r.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
    }

    // Turns the raw text of a cell into a typed value by its type attribute, and by its style when
    // it is a number. An invalid result means an empty cell, which readSheet leaves out.
    QVariant cellValue(const QString &type, int style, const QString &value, const QString &inlineText) const
    {
        // The value is a position in the shared strings; one that is unreadable or out of range
        // gives an empty cell.
        if (type == u"s") {
            bool ok = false;
            const int i = value.toInt(&ok);
            return ok && i >= 0 && i < m_strings.size() ? QVariant(m_strings.at(i)) : QVariant();
        }
        if (type == u"inlineStr")
            return inlineText.isEmpty() ? QVariant() : QVariant(unescapeCellText(inlineText));
        if (value.isEmpty())
            return QVariant();
        // Texts computed by formulas and error values are both handed on as text.
        if (type == u"str" || type == u"e")
            return value;
        if (type == u"b")
            return value == u"1";
        bool ok = false;
        const double d = value.toDouble(&ok);
        // Something that should be a number but cannot be read as one is kept as text.
        if (!ok)
            return value;
        if (style >= 0 && style < m_dateStyles.size() && m_dateStyles.at(style)) {
            const QDate date = serialToDate(d);
            const double frac = d - qint64(d);
            // A fraction of up to 1e-9 of a day, under a tenth of a millisecond, is taken as
            // floating-point noise and gives a plain date. Otherwise it is rounded to the
            // millisecond: 0.5 becomes 43200000 ms, so serial 61.5 is 01/03/1900 at 12:00.
            if (frac > 1e-9)
                return QDateTime(date, QTime(0, 0).addMSecs(qint64(frac * 86400000.0 + 0.5)));
            return date;
        }
        // Dates were handled above, so this concerns plain numbers. Formats without a code of
        // their own in the file, and those zeroPaddedText refuses, fall through to the bare
        // number.
        if (m_limits.shownNumbers && style >= 0 && style < m_styleCodes.size() && !m_styleCodes.at(style).isEmpty()) {
            const QString shown = zeroPaddedText(d, m_styleCodes.at(style));
            if (!shown.isNull())
                return QVariant::fromValue(ShownNumber{d, shown});
        }
        return d;
    }

    ReaderLimits m_limits;
    unzFile m_zip = nullptr;
    // Bytes unpacked so far, over all entries; compared with maxTotalBytes.
    qint64 m_total = 0;
    QHash<QString, QString> m_rels;
    // m_names and m_targets run in parallel, one entry per sheet; m_strings is indexed by the
    // number in a shared-string cell.
    QStringList m_names, m_targets, m_strings;
    QVector<bool> m_dateStyles;
    QStringList m_styleCodes; // custom number format of each cell format
};

// ---- .xls -------------------------------------------------------------------

class XlsReader final : public WorkbookReader {
public:
    explicit XlsReader(const ReaderLimits &limits) : m_limits(limits) {}
    ~XlsReader() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    // After a successful open either m_own or m_handle is set, not both, and readSheet chooses its
    // path by m_own.
    bool open(const QString &path, QString *error) override
    {
        if (m_limits.shownNumbers) {
            // The library gives no cell formats: our reader reads them, the library
            // stays for a workbook ours does not take.
            auto own = std::make_unique<BiffWorkbook>();
            own->setShownNumbers(true);
            // Not passed on: the library still gets its turn, and a final refusal writes its own
            // message.
            QString ownError;
            if (own->load(path, &ownError)) {
                m_own = std::move(own);
                m_names = m_own->sheetNames();
                return true;
            }
        }
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK || !m_handle) {
            // A handle left by a failed open is closed and cleared, so the destructor does not
            // close it a second time.
            if (m_handle) {
                freexl_close(m_handle);
                m_handle = nullptr;
            }
            // The library says yes and gives nothing for a workbook holding an empty
            // text cell: our own reader takes those (and gives its own refusal).
            m_own = std::make_unique<BiffWorkbook>();
            // When shown numbers were asked for, this repeats the load that failed above, this
            // time with the caller's error to fill.
            if (!m_own->load(path, error)) {
                m_own.reset();
                return false;
            }
            m_names = m_own->sheetNames();
            return true;
        }
        unsigned int count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name);
            // A sheet without a readable name still gets an entry, so positions in m_names match
            // the sheet numbers of the library.
            m_names.append(name ? QString::fromUtf8(name) : QString());
        }
        return true;
    }

    QStringList sheetNames() const override { return m_names; }

    bool readSheet(int index, const std::function<bool(int, const CellRow &)> &onRow,
                   QString *error) override
    {
        if (m_own) {
            QMap<int, CellRow> rows;
            if (!m_own->readSheet(index, &rows, error))
                return false;
            // The whole sheet is in memory by now; QMap iterates by ascending key, so rows reach
            // the callback in order.
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                if (!onRow(it.key(), it.value()))
                    return true;
            return true;
        }
        // The library reads from its active worksheet, so selecting must come before asking for
        // dimensions or cells.
        if (index < 0 || index >= m_names.size()
            || freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK) {
            if (error)
                *error = QStringLiteral("Planilha inexistente");
            return false;
        }
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &cols) != FREEXL_OK) {
            if (error)
                *error = QStringLiteral("Planilha danificada");
            return false;
        }
        for (unsigned int r = 0; r < rows; ++r) {
            CellRow row;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK) {
                    // A cell that cannot be read becomes a null, which keeps the later cells in
                    // their columns.
                    row.append(QVariant());
                    continue;
                }
                switch (v.type) {
                // Widened to double, so that whole and fractional numbers arrive as one type, as
                // they do from .xlsx.
                case FREEXL_CELL_INT: row.append(double(v.value.int_value)); break;
                case FREEXL_CELL_DOUBLE: row.append(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: row.append(QString::fromUtf8(v.value.text_value)); break;
                case FREEXL_CELL_DATE:
                    // The library gives dates and times as text, so they are parsed back into Qt
                    // types.
                    row.append(QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd")));
                    break;
                case FREEXL_CELL_DATETIME:
                    row.append(QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
                    break;
                case FREEXL_CELL_TIME:
                    row.append(QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("hh:mm:ss")));
                    break;
                default: row.append(QVariant());
                }
            }
            // Drops trailing nulls, so a row ends at its last filled cell as in the .xlsx reader.
            // A row left empty is not reported, while r keeps the true row number.
            while (!row.isEmpty() && !row.last().isValid())
                row.removeLast();
            if (!row.isEmpty() && !onRow(int(r), row))
                return true;
        }
        return true;
    }

private:
    ReaderLimits m_limits;
    const void *m_handle = nullptr;
    // Null while the library serves the workbook.
    std::unique_ptr<BiffWorkbook> m_own;
    QStringList m_names;
};

} // namespace

// The reader comes back unopened: open must succeed before names or rows are asked for.
// openWorkbook does both steps.
std::unique_ptr<WorkbookReader> makeXlsxReader(const ReaderLimits &limits)
{
    return std::make_unique<XlsxReader>(limits);
}

std::unique_ptr<WorkbookReader> makeXlsReader(const ReaderLimits &limits)
{
    return std::make_unique<XlsReader>(limits);
}

// Goes by the content of the file, not its extension, so a renamed workbook still opens. Returns
// null with the message in error when the file cannot be read, has neither signature or is refused
// by its reader.
std::unique_ptr<WorkbookReader> openWorkbook(const QString &path, QString *error, const ReaderLimits &limits)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Não foi possível abrir o arquivo %1").arg(path);
        return nullptr;
    }
    // Eight bytes cover the longer of the two signatures; a shorter file simply fails to match it.
    const QByteArray head = f.read(8);
    f.close();
    std::unique_ptr<WorkbookReader> reader;
    if (head.startsWith("PK\x03\x04"))
        reader = makeXlsxReader(limits);
    else if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        reader = makeXlsReader(limits);
    else {
        if (error)
            *error = QStringLiteral("O arquivo não é uma planilha .xlsx nem .xls");
        return nullptr;
    }
    // The reader has already set the message; returning null destroys it and closes what it had
    // opened.
    if (!reader->open(path, error))
        return nullptr;
    return reader;
}

} // namespace tav::sheet
