#include "platform/spreadsheet/XlsxWriter.h"

#include <QFile>

#include <xlsxwriter.h>

namespace tav::sheet {

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

XlsxWriter::XlsxWriter(const QString &path) : m_path(path)
{
    m_book = workbook_new(QFile::encodeName(path).constData());
    if (m_book) {
        m_dateFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateFormat, "dd/mm/yyyy");
    }
}

XlsxWriter::~XlsxWriter()
{
    if (m_book)
        close(nullptr);
}

bool XlsxWriter::addSheet(const QString &name)
{
    if (!m_book)
        return false;
    QString n = name;
    // Characters a sheet name may not hold.
    for (QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        n.replace(bad, QLatin1Char('_'));
    n = n.left(31);
    const QByteArray utf8 = n.toUtf8();
    m_sheet = workbook_add_worksheet(m_book, n.isEmpty() ? nullptr : utf8.constData());
    if (!m_sheet) // a repeated name: let the library number it
        m_sheet = workbook_add_worksheet(m_book, nullptr);
    ++m_sheets;
    return m_sheet != nullptr;
}

void XlsxWriter::writeText(int row, int col, const QString &text)
{
    if (!m_sheet && !addSheet())
        return;
    if (text.isEmpty())
        return;
    if (worksheet_write_string(m_sheet, row - 1, col - 1, text.toUtf8().constData(), nullptr) != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWriter::writeNumber(int row, int col, double value)
{
    if (!m_sheet && !addSheet())
        return;
    if (worksheet_write_number(m_sheet, row - 1, col - 1, value, nullptr) != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWriter::writeDate(int row, int col, const QDate &date)
{
    if (!m_sheet && !addSheet())
        return;
    if (!date.isValid())
        return;
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0.0};
    if (worksheet_write_datetime(m_sheet, row - 1, col - 1, &dt, m_dateFormat) != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWriter::writeValue(int row, int col, const QVariant &value, DateMode dates)
{
    if (value.isNull() || !value.isValid())
        return;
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
            writeDate(row, col, value.toDateTime().date());
        else
            writeText(row, col, value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        break;
    case QMetaType::QTime:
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
    if (!m_book) {
        if (error)
            *error = QStringLiteral("Não foi possível criar a planilha %1").arg(m_path);
        return false;
    }
    if (m_sheets == 0)
        addSheet();
    const lxw_error rc = workbook_close(m_book);
    m_book = nullptr;
    m_sheet = nullptr;
    if (rc != LXW_NO_ERROR || m_failed) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}

} // namespace tav::sheet
