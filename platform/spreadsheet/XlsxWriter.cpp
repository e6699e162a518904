/*
 * Builds an .xlsx through libxlsxwriter and puts it in place only when complete. The constructor
 * picks the temporary name and prepares the workbook and its cell formats; addSheet chooses the
 * sheet that the write methods fill, and a write that finds no sheet starts one. writeValue picks
 * the write method by the variant's type. A cell the library refuses sets m_failed, which is never
 * cleared, so close() then discards the file instead of renaming it.
 */
#include "platform/spreadsheet/XlsxWriter.h"

#include "platform/Days.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>

namespace tav::sheet {

QString dateText(const QDate &d)
{
    return shownDate(d);
}

QVariant timeValue(const QTime &time)
{
    return time.isValid() ? QVariant::fromValue(TimeValue{time}) : QVariant();
}

QVariant moneyValue(double value)
{
    return std::isfinite(value) ? QVariant::fromValue(MoneyValue{value}) : QVariant();
}

namespace {

// At most n UTF-16 units, never half of a surrogate pair.
QString leftWhole(const QString &s, int n)
{
    if (s.size() <= n)
        return s;
    QString r = s.left(n);
    // The cut may have parted a pair: "ab" plus an emoji is 4 units, and cut to 3 it would end in
    // a lone high surrogate, so the result is "ab".
    if (!r.isEmpty() && r.back().isHighSurrogate())
        r.chop(1);
    return r;
}

} // namespace

QString sheetName(const QString &name)
{
    QString n = name;
    for (QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        n.replace(bad, QLatin1Char('_'));
    // A name may hold an apostrophe, but neither begin nor end with one.
    auto trim = [](QString &s) {
        while (s.startsWith(QLatin1Char('\'')))
            s.remove(0, 1);
        while (s.endsWith(QLatin1Char('\'')))
            s.chop(1);
    };
    // Trimmed before the cut so that leading apostrophes don't use up the 31 units, and again
    // after it because the cut can leave an apostrophe last.
    trim(n);
    n = leftWhole(n, 31);
    trim(n);
    return n.trimmed().isEmpty() ? QStringLiteral("Planilha") : n;
}

QString escapeCellText(const QString &text)
{
    const bool literal = text.contains(QLatin1String("_x"), Qt::CaseInsensitive);
    const bool cr = text.contains(QLatin1Char('\r'));
    if (!literal && !cr)
        return text;
    QString r = text;
    if (literal) {
        // Only the leading underscore needs escaping: a typed "_x0041_" becomes "_x005F_x0041_",
        // which a reader decodes to "_" followed by plain "x0041_". This must run before the
        // carriage returns are replaced, or the "_x000D_" put in for them would be escaped too.
        static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
        r.replace(escape, QStringLiteral("_x005F_\\1"));
    }
    // XML readers turn a bare carriage return into a line feed.
    if (cr)
        r.replace(QLatin1Char('\r'), QStringLiteral("_x000D_"));
    return r;
}

QString unescapeCellText(const QString &text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString r;
    qsizetype from = 0;
    // Matches are taken from the original text, not from the result, so an underscore decoded from
    // "_x005F_" can't form a new escape with what follows it.
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        r += QStringView(text).mid(from, m.capturedStart() - from);
        r += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    r += QStringView(text).mid(from);
    return r;
}

XlsxWriter::XlsxWriter(const QString &path, Memory memory)
    : m_path(path), m_streaming(memory == Memory::Streaming)
{
    // A short name beside the final one: the final name may already be as long as
    // the file system allows.
    const QFileInfo fi(path);
    m_partPath = fi.dir().filePath(QStringLiteral(".tavelmor-%1.xlsx.part")
                                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    if (m_streaming) {
        m_tmpDir = QFile::encodeName(fi.absolutePath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpDir.data();
        m_book = workbook_new_opt(QFile::encodeName(m_partPath).constData(), &options);
    } else {
        m_book = workbook_new(QFile::encodeName(m_partPath).constData());
    }
    // The formats belong to the workbook, which frees them in workbook_close; they are made once
    // and shared by its sheets. A null m_book is reported later, by close().
    if (m_book) {
        m_dateFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateFormat, "dd/mm/yyyy");
        m_dateTimeFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateTimeFormat, "dd/mm/yyyy hh:mm");
        m_timeFormat = workbook_add_format(m_book);
        format_set_num_format(m_timeFormat, "hh:mm");
        m_moneyFormat = workbook_add_format(m_book);
        format_set_num_format(m_moneyFormat, "#,##0.00");
    }
}

XlsxWriter::~XlsxWriter()
{
    // A writer that goes out of scope unclosed still finishes its file and replaces the one at
    // m_path. The error text is lost, so a caller that must know the outcome calls close() itself.
    if (m_book)
        close(nullptr);
}

bool XlsxWriter::addSheet(const QString &name)
{
    if (!m_book)
        return false;
    // An empty name stays empty, so the library numbers the sheet itself instead of it becoming
    // "Planilha".
    const QString base = name.isEmpty() ? QString() : sheetName(name);
    QString n = base;
    // Names are unique regardless of case: a repeated one gets a number.
    for (int k = 2; !n.isEmpty() && m_sheetNames.contains(n, Qt::CaseInsensitive); ++k) {
        // Each try starts again from base, giving "Ano (2)" and then "Ano (3)". The base is
        // shortened to make room: of 31 units, 27 are kept before the 4 of " (2)".
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        n = leftWhole(base, 31 - int(suffix.size())) + suffix;
    }
    const QByteArray utf8 = n.toUtf8();
    m_sheet = workbook_add_worksheet(m_book, n.isEmpty() ? nullptr : utf8.constData());
    if (!m_sheet) // a name the library still refuses: its own numbering
        m_sheet = workbook_add_worksheet(m_book, nullptr);
    if (m_sheet && !n.isEmpty())
        m_sheetNames << n;
    ++m_sheets;
    return m_sheet != nullptr;
}

void XlsxWriter::writeText(int row, int col, const QString &text)
{
    if (!m_sheet && !addSheet())
        return;
    if (text.isEmpty())
        return;
    // Escaping can lengthen a text, one carriage return becoming 7 units, so the limit is checked
    // on the escaped form.
    QString t = escapeCellText(text);
    if (t.size() > kMaxCellText) {
        // Cut what was typed (never an escape in half) until the escaped text fits.
        int n = kMaxCellText;
        do {
            t = escapeCellText(leftWhole(text, n));
            n -= int(t.size()) - kMaxCellText;
        } while (t.size() > kMaxCellText);
        ++m_cut;
    }
    // Callers count from 1 and the library from 0: row 3, column 2 goes out as 2 and 1, cell B3.
    // An error is only remembered here; close() reports it.
    if (worksheet_write_string(m_sheet, row - 1, col - 1, t.toUtf8().constData(), nullptr) != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWriter::writeNumber(int row, int col, double value)
{
    if (!m_sheet && !addSheet())
        return;
    if (!std::isfinite(value))
        return; // NaN and infinity are not numbers a sheet holds
    if (worksheet_write_number(m_sheet, row - 1, col - 1, value, nullptr) != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWriter::writeDate(int row, int col, const QDate &date)
{
    if (!m_sheet && !addSheet())
        return;
    if (isEmptyDate(date)) // day zero is "no date": an empty cell, never -1
        return;
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0.0};
    if (worksheet_write_datetime(m_sheet, row - 1, col - 1, &dt, m_dateFormat) != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime &when)
{
    if (!m_sheet && !addSheet())
        return;
    if (!when.isValid() || isEmptyDate(when.date()))
        return;
    const QDate d = when.date();
    const QTime t = when.time();
    // The cell keeps seconds and milliseconds though its format shows only minutes: 14:30:15.250
    // passes 15.25 as seconds. No time zone conversion is made.
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    if (worksheet_write_datetime(m_sheet, row - 1, col - 1, &dt, m_dateTimeFormat) != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWriter::writeTime(int row, int col, const QTime &time)
{
    if (!m_sheet && !addSheet())
        return;
    if (!time.isValid())
        return;
    // The day's fraction, as a sheet keeps a time of day.
    if (worksheet_write_number(m_sheet, row - 1, col - 1, time.msecsSinceStartOfDay() / 86400000.0, m_timeFormat)
        != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWriter::writeMoney(int row, int col, double value)
{
    if (!m_sheet && !addSheet())
        return;
    if (!std::isfinite(value))
        return;
    // Nothing is rounded: 2.345 is stored whole and only shown with two decimals.
    if (worksheet_write_number(m_sheet, row - 1, col - 1, value, m_moneyFormat) != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWriter::writeValue(int row, int col, const QVariant &value, DateMode dates)
{
    if (value.isNull() || !value.isValid())
        return;
    // The wrapper types get their ids at run time, so they can't be case labels and are compared
    // before the switch.
    if (value.metaType() == QMetaType::fromType<TimeValue>()) {
        writeTime(row, col, value.value<TimeValue>().time);
        return;
    }
    if (value.metaType() == QMetaType::fromType<MoneyValue>()) {
        writeMoney(row, col, value.value<MoneyValue>().value);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        writeNumber(row, col, value.toDouble());
        break;
    case QMetaType::QDate:
        if (dates == DateMode::Value)
            writeDate(row, col, value.toDate());
        else
            writeText(row, col, dateText(value.toDate()));
        break;
    case QMetaType::QDateTime:
        if (dates == DateMode::Value)
            writeDateTime(row, col, value.toDateTime());
        else
            writeText(row, col, shownDateTime(value.toDateTime()));
        break;
    case QMetaType::QTime:
        // An invalid time gives an empty string, which writeText leaves as an empty cell.
        writeText(row, col, value.toTime().toString(QStringLiteral("hh:mm")));
        break;
    case QMetaType::Bool:
        writeText(row, col, value.toBool() ? QStringLiteral("S") : QStringLiteral("N"));
        break;
    default:
        writeText(row, col, value.toString());
    }
}

bool XlsxWriter::close(QString *error)
{
    // This is also the answer to a second call, since the first one clears m_book: close once and
    // keep the result.
    if (!m_book) {
        if (error)
            *error = QStringLiteral("Não foi possível criar a planilha %1").arg(m_path);
        return false;
    }
    if (m_sheets == 0)
        addSheet();
    // workbook_close frees the workbook even when it fails, so the pointers are cleared before the
    // result is looked at. That keeps the destructor from closing twice and makes later writes do
    // nothing.
    const lxw_error rc = workbook_close(m_book);
    m_book = nullptr;
    m_sheet = nullptr;
    const QByteArray part = QFile::encodeName(m_partPath);
    if (rc != LXW_NO_ERROR || m_failed) {
        // On either failure the temporary file goes and an earlier file at m_path stays as it was.
        std::remove(part.constData());
        if (error)
            *error = rc != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(rc))
                                        : QStringLiteral("Não foi possível gravar a planilha %1").arg(m_path);
        return false;
    }
    // rename() replaces an existing file in one step.
    if (std::rename(part.constData(), QFile::encodeName(m_path).constData()) != 0) {
        std::remove(part.constData());
        if (error)
            *error = QStringLiteral("Não foi possível gravar a planilha %1").arg(m_path);
        return false;
    }
    return true;
}

} // namespace tav::sheet
