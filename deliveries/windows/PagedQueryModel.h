#pragma once
// A read-only grid model over a domain statement, read a page at a time (the
// statement with LIMIT/OFFSET), so a long list opens with its first rows only.
#include "deliveries/rules/AvailableUnits.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>

namespace tav::deliveries {

class PagedQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PagedQueryModel(QSqlDatabase db, int pageSize = 100, QObject *parent = nullptr);

    // Runs the statement again from its first page; false on a database error (the
    // list is then empty).
    bool setQuery(const BuiltQuery &query);
    int fieldIndex(const QString &name) const { return m_fields.indexOf(name); }
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

private:
    bool readPage(QVector<QVector<QVariant>> *rows);

    QSqlDatabase m_db;
    int m_pageSize;
    BuiltQuery m_query;
    QStringList m_fields;
    QStringList m_headers;
    QVector<QVector<QVariant>> m_rows;
    bool m_more = false;
};

} // namespace tav::deliveries
