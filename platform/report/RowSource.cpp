/*
 * Delivers report rows one at a time from a query, a model or a list. The query and model
 * constructors settle the field list, and next() sizes the caller's row to it and fills it in that
 * order. At the end next() returns false and leaves the row as it was.
 */
#include "platform/report/RowSource.h"

#include <QAbstractItemModel>
#include <QSqlRecord>

namespace tav::report {

QueryRowSource::QueryRowSource(QSqlQuery query) : m_query(std::move(query))
{
    const QSqlRecord rec = m_query.record();
    for (int i = 0; i < rec.count(); ++i)
        m_fields.append(rec.fieldName(i));
}

bool QueryRowSource::next(Values &row)
{
    if (!m_query.isActive() || !m_query.next())
        return false;
    const int n = m_fields.size();
    row.resize(n);
    for (int i = 0; i < n; ++i)
        row[i] = m_query.value(i);
    return true;
}

ModelRowSource::ModelRowSource(QAbstractItemModel *model, QStringList names)
    : m_model(model), m_fields(std::move(names))
{
    if (m_fields.isEmpty())
        for (int c = 0; c < model->columnCount(); ++c)
            m_fields.append(model->headerData(c, Qt::Horizontal).toString());
}

bool ModelRowSource::next(Values &row)
{
    // A model that loads lazily counts only the rows fetched so far, so another batch is asked for
    // before the end is believed.
    if (m_row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    if (m_row >= m_model->rowCount())
        return false;
    const int n = m_fields.size();
    row.resize(n);
    // EditRole gives the underlying value instead of the text formatted for display.
    for (int c = 0; c < n; ++c)
        row[c] = m_model->data(m_model->index(m_row, c), Qt::EditRole);
    ++m_row;
    return true;
}

bool ListRowSource::next(Values &row)
{
    if (m_pos >= m_rows.size())
        return false;
    // Sole owner of the rows: hand each over, so the reader does not keep a second copy.
    if (m_rows.isDetached())
        row = std::move(m_rows[m_pos++]);
    else
        row = m_rows.at(m_pos++);
    return true;
}

} // namespace tav::report
