/*
 * Serves a list of rows to a table view, with column titles, right-aligned columns and header
 * fonts kept apart from the rows. setRows replaces the content as a whole, while titles, alignment
 * and fonts stay. Lookups outside the data give an invalid QVariant rather than an error, so rows
 * may be shorter than the header.
 */
#include "data/pickers/RowsModel.h"

namespace tav {

RowsModel::RowsModel(QStringList headers, QObject *parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers))
{
}

void RowsModel::setRows(QVector<QVector<QVariant>> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QVariant RowsModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // value() covers a column beyond the end of a short row; the row index needs the explicit
    // check above because at() requires a valid one.
    return m_rows.at(row).value(column);
}

// A valid parent means a cell, and cells in a flat table have no children, hence 0.
int RowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int RowsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && m_rightAligned.contains(index.column()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_headers.value(section);
    if (role == Qt::TextAlignmentRole && m_rightAligned.contains(section))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::FontRole)
        return m_headerFonts.value(section);
    return {};
}

// Accepts only fonts for horizontal titles and returns false for the rest; a title text cannot be
// changed this way.
bool RowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::FontRole)
        return false;
    m_headerFonts.insert(section, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace tav
