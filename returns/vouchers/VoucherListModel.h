#pragma once
// One list of the voucher window (not printed or printed vouchers of the filter),
// read a page at a time as the grid scrolls.
#include "returns/vouchers/VoucherBook.h"
#include "returns/windows/PagedListModel.h"

namespace tav::vouchers {

class VoucherListModel : public returns::PagedListModel<Vale> {
    Q_OBJECT
public:
    VoucherListModel(QSqlDatabase db, Lista lista, QObject *parent = nullptr);

    // Reads the first page of the filter; an invalid filter (a date missing) or a
    // failed statement leaves the list empty.
    void reload(const Filtro &f, bool valid = true);
    void clear();

    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::optional<QList<Vale>> pageAfter(const Vale &last) override;

    VoucherBook m_book;
    Lista m_lista;
    Filtro m_filtro;
};

} // namespace tav::vouchers
