#pragma once
// One list of the voucher window (not printed or printed vouchers of the filter),
// read a page at a time as the grid scrolls.
#include "returns/vouchers/VoucherBook.h"

#include <QAbstractTableModel>

namespace tav::vouchers {

class VoucherListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    VoucherListModel(QSqlDatabase db, Lista lista, QObject *parent = nullptr);

    // Reads the first page of the filter; an invalid filter (a date missing) or a
    // failed statement leaves the list empty.
    void reload(const Filtro &f, bool valid = true);
    void clear();
    const Vale &at(int row) const { return m_rows.at(row); }
    static int pageSize() { return 100; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    VoucherBook m_book;
    Lista m_lista;
    Filtro m_filtro;
    QStringList m_titles;
    QList<Vale> m_rows;
    bool m_atEnd = true;
};

} // namespace tav::vouchers
