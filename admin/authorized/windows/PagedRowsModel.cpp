/*
 * Table model that holds only the rows loaded so far and gets more, page by page, from a callback
 * that takes an offset, a page size and an error text. reload() starts again from offset 0, and a
 * view asks for the rest through canFetchMore() and fetchMore(). Edits go to the save callback
 * first and reach the held row only if it accepts them.
 */
#include "admin/authorized/windows/PagedRowsModel.h"

#include "platform/Prompt.h"
#include "shell/formats/Formats.h"

#include <QDate>
#include <QTime>

namespace tav::authorized {

PagedRowsModel::PagedRowsModel(const QStringList &headers, Fetch fetch, QObject *parent)
    : QAbstractTableModel(parent), m_headers(headers), m_fetch(std::move(fetch))
{
}

void PagedRowsModel::setEditable(const QList<int> &columns, Save save)
{
    m_editable = columns;
    m_save = std::move(save);
}

void PagedRowsModel::reload()
{
    beginResetModel();
    m_rows.clear();
    m_atEnd = false;
    m_error.clear();
    const QList<QVariantList> page = m_fetch(0, m_pageSize, &m_error);
    m_rows = page;
    // A short page marks the end: with a page size of 100, 40 rows stop the loading, while exactly
    // 100 allow one more fetch, which may come back empty. An error also stops it until the next
    // reload().
    m_atEnd = page.size() < m_pageSize || !m_error.isEmpty();
    endResetModel();
}

int PagedRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int PagedRowsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

QVariant PagedRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // A row shorter than the headers gives an invalid value here, which shows as a blank cell.
    const QVariant v = m_rows.at(index.row()).value(index.column());
    // Editors get the raw value; the formatting below is only for display.
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::TextAlignmentRole && v.typeId() == QMetaType::Double)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return fmt::date(v.toDate());
    case QMetaType::QTime: return fmt::time(v.toTime());
    case QMetaType::Double: return fmt::number(v.toDouble(), 2);
    default: return v.toString();
    }
}

QVariant PagedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PagedRowsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_editable.contains(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool PagedRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_editable.contains(index.column()))
        return false;
    return store(index.row(), index.column(), value);
}

// Does not look at m_editable, unlike setData(), so code may save to a column that the grid keeps
// read-only. The callback receives the row as it was before the change.
bool PagedRowsModel::store(int row, int column, const QVariant &value)
{
    if (!m_save || row < 0 || row >= m_rows.size())
        return false;
    QString err;
    if (!m_save(m_rows.at(row), column, value, &err)) {
        error(err);
        return false;
    }
    m_rows[row][column] = value;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
    return true;
}

bool PagedRowsModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && !m_atEnd; }

void PagedRowsModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    // The count of held rows is the next offset, so the callback must return rows in a stable
    // order.
    const QList<QVariantList> page = m_fetch(int(m_rows.size()), m_pageSize, &m_error);
    m_atEnd = page.size() < m_pageSize || !m_error.isEmpty();
    // An empty page must not reach beginInsertRows(), whose last row would then lie before the
    // first. With 100 rows held and 40 new ones the range is 100 to 139.
    if (page.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + page.size() - 1));
    m_rows.append(page);
    endInsertRows();
}

} // namespace tav::authorized
