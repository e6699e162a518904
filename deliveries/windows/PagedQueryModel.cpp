/*
 * Feeds a table view from a SQL query one page at a time. setQuery resets the model and loads the
 * first page; the view then asks canFetchMore and calls fetchMore as it scrolls. Both load through
 * readPage, which uses the number of rows already held as the offset. Each page runs the query
 * again, so pages join up correctly only if its ordering is the same every time.
 */
#include "deliveries/windows/PagedQueryModel.h"

#include "data/Db.h"

#include <QDate>
#include <QSqlRecord>
#include <QTime>

namespace tav::deliveries {

// At least 1: a size of 0 would report more rows while returning none.
PagedQueryModel::PagedQueryModel(QSqlDatabase db, int pageSize, QObject *parent)
    : QAbstractTableModel(parent), m_db(std::move(db)), m_pageSize(qMax(1, pageSize))
{
}

// Leaves m_rows alone, so the caller must add the page before the next read. On a failed run
// m_more keeps its old value and the callers clear it.
bool PagedQueryModel::readPage(QVector<QVector<QVariant>> *rows)
{
    QVariantMap binds = m_query.binds;
    binds.insert(QStringLiteral("pgLimit"), m_pageSize + 1); // one more tells whether a page follows
    binds.insert(QStringLiteral("pgOffset"), int(m_rows.size()));
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(m_query.sql + QStringLiteral(" LIMIT :pgLimit OFFSET :pgOffset"), binds))
        return false;
    if (m_fields.isEmpty()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            m_fields << rec.fieldName(i);
    }
    int n = 0;
    m_more = false;
    while (q.next()) {
        // With a page size of 50, 51 rows are requested; the 51st just sets m_more and is read
        // again as the first row at offset 50.
        if (++n > m_pageSize) {
            m_more = true;
            break;
        }
        QVector<QVariant> r(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            r[i] = q.value(i);
        rows->push_back(std::move(r));
    }
    return true;
}

// On failure the model ends up with no rows or columns. m_headers is kept, so captions set by
// position outlast a change of query.
bool PagedQueryModel::setQuery(const BuiltQuery &query)
{
    beginResetModel();
    m_query = query;
    m_fields.clear();
    m_rows.clear();
    QVector<QVector<QVariant>> page;
    const bool ok = readPage(&page);
    m_rows = std::move(page);
    if (!ok)
        m_more = false;
    endResetModel();
    return ok;
}

QVariant PagedQueryModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row][column];
}

int PagedQueryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int PagedQueryModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

QVariant PagedQueryModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return value(index.row(), index.column());
}

QVariant PagedQueryModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_fields.size())
        return QAbstractTableModel::headerData(section, o, role);
    // A column without a caption shows its field name.
    return section < m_headers.size() && !m_headers[section].isEmpty() ? m_headers[section] : m_fields[section];
}

bool PagedQueryModel::setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role)
{
    if (o != Qt::Horizontal || section < 0)
        return false;
    // Grows on demand, so captions can be set before any query has supplied columns.
    if (m_headers.size() <= section)
        m_headers.resize(section + 1);
    m_headers[section] = value.toString();
    emit headerDataChanged(o, section, section);
    return true;
}

bool PagedQueryModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_more; }

void PagedQueryModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    QVector<QVector<QVariant>> page;
    // Clearing m_more after a failure keeps the view from asking for the same page again and
    // again.
    if (!readPage(&page) || page.isEmpty()) {
        m_more = false;
        return;
    }
    // The page is read beforehand because the row range must be announced before inserting. The
    // range is inclusive: 50 rows added to 100 are 100 to 149.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
    m_rows += page;
    endInsertRows();
}

} // namespace tav::deliveries
