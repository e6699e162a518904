/*
 * Shows the rows of a report build as a flat table whose columns are fixed at construction.
 * setRows copies the rows and looks up once where each column's field sits in them; data then goes
 * from the view's column to the row's value through that index and shapes the value by the
 * column's kind. The index belongs to the current rows, so both change inside one model reset.
 */
#include "reports/custody/employee/RowsModel.h"

#include "platform/report/Format.h"

#include <QDate>
#include <QTime>

namespace tav::custody {

RowsModel::RowsModel(QVector<RowsColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RowsModel::setRows(const reporting::Linhas &rows)
{
    beginResetModel();
    m_rows = rows;
    m_index.clear();
    // The index follows the order of m_columns; a field the rows lack leaves its whole column
    // blank.
    for (const RowsColumn &c : m_columns)
        m_index << m_rows.coluna(c.campo);
    endResetModel();
}

void RowsModel::clear()
{
    // The columns and their titles stay; only the rows go.
    setRows(reporting::Linhas());
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int RowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString RowsModel::texto(const QVariant &v, RowsColumn::Mostra m)
{
    // Null has to leave first, or an empty number would show as 0.
    if (v.isNull() || !v.isValid())
        return QString();
    switch (m) {
    case RowsColumn::Data: return report::formatValue(v.toDate(), report::Format::Date);
    case RowsColumn::Hora: return v.toTime().toString(QStringLiteral("HH:mm"));
    // Fifteen significant digits hide binary noise and trailing zeros: 3.0 shows as 3, and 0.1 +
    // 0.2 as 0.3.
    case RowsColumn::Numero: return QString::number(v.toDouble(), 'g', 15);
    case RowsColumn::Dinheiro: return report::formatMoney(v.toDouble());
    case RowsColumn::Texto: break;
    }
    return v.toString();
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const RowsColumn &c = m_columns.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return c.mostra == RowsColumn::Numero || c.mostra == RowsColumn::Dinheiro
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const int col = m_index.value(index.column(), -1);
    if (col < 0)
        return {};
    const QVariant v = m_rows.linhas.at(index.row()).value(col);
    // Dates as dates: the grid shows and sizes them as every grid does.
    if (c.mostra == RowsColumn::Data && !v.isNull())
        return v.toDate();
    return texto(v, c.mostra);
}

QVariant RowsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).titulo;
    // Row headers and the other roles are left to Qt, which numbers the rows from 1.
    return QAbstractTableModel::headerData(section, o, role);
}

} // namespace tav::custody
