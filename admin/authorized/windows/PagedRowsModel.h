#pragma once
// A read-on-demand list for the grids of the authorized modifications: rows come in
// pages from a domain call as the grid scrolls; chosen columns can be edited in place
// and are saved through another domain call.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace tav::authorized {

class PagedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Values of the rows from offset, at most limit; the values past the headers'
    // count are kept (the row's key) but not shown.
    using Fetch = std::function<QList<QVariantList>(int offset, int limit, QString *error)>;
    using Save = std::function<bool(const QVariantList &row, int column, const QVariant &value, QString *error)>;

    PagedRowsModel(const QStringList &headers, Fetch fetch, QObject *parent = nullptr);
    void setEditable(const QList<int> &columns, Save save);
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }

    void reload();
    QVariantList rowValues(int row) const { return m_rows.value(row); }
    // Saves one value of a row (also of a column the grid does not edit); the
    // failure is shown.
    bool store(int row, int column, const QVariant &value);
    QString lastError() const { return m_error; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QStringList m_headers;
    Fetch m_fetch;
    Save m_save;
    QList<int> m_editable;
    QList<QVariantList> m_rows;
    int m_pageSize = 100;
    bool m_atEnd = false;
    QString m_error;
};

} // namespace tav::authorized
