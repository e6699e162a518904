#pragma once
// A list read a page at a time as its grid scrolls (the return screen's holdings, the
// voucher lists): its titles, the rows read so far and the next page when scrolled to.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <optional>

namespace tav::returns {

template <class Row> class PagedListModel : public QAbstractTableModel {
public:
    const Row &at(int row) const { return m_rows.at(row); }
    static int pageSize() { return 100; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_titles.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
            return m_titles.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && !m_atEnd; }
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid() || m_atEnd || m_rows.isEmpty())
            return;
        const std::optional<QList<Row>> page = pageAfter(m_rows.last());
        if (!page || page->isEmpty()) {
            m_atEnd = true;
            return;
        }
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page->size() - 1));
        m_rows += *page;
        endInsertRows();
        m_atEnd = page->size() < pageSize();
    }

protected:
    explicit PagedListModel(QObject *parent) : QAbstractTableModel(parent) {}
    // The page after the last row read; nothing when the statement failed.
    virtual std::optional<QList<Row>> pageAfter(const Row &last) = 0;

    QStringList m_titles;
    QList<Row> m_rows;
    bool m_atEnd = true;
};

} // namespace tav::returns
