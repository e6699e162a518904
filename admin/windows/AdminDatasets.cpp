/*
 * Picks the data module's dataset when a module exists and returns one for the name, otherwise
 * builds one parented to the owner, then opens whichever it got.
 */
#include "admin/windows/AdminDatasets.h"

#include "data/module/DataModule3.h"

namespace tav::admin {

OwnedDataset::OwnedDataset(QSqlDatabase db, const QString &name, const QString &table, const QStringList &order,
                           QObject *owner, dm::Dataset *master, const QStringList &link)
{
    if (dm::DataModule3 *m = dm::DataModule3::current())
        m_ds = m->dataset(name);
    if (!m_ds) {
        m_ds = new dm::Dataset(db, name, table, owner);
        m_ds->setOrder(order);
        if (master)
            m_ds->setMaster(master, link, link);
        m_own = true;
    }
    // An already open dataset is left untouched and m_error stays empty.
    if (!m_ds->isOpen())
        m_ds->open(&m_error);
}

} // namespace tav::admin
