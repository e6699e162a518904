#pragma once
// The data module's dataset of a table, opened; or, where the program runs without
// the module (a window built alone), one of the window's own.
#include "data/module/Dataset.h"

#include <memory>

namespace tav::admin {

class OwnedDataset {
public:
    // name: the module's dataset (Tblusuarios); table and order for one of our own.
    // An own detail follows master by the link columns (same names on both sides).
    OwnedDataset(QSqlDatabase db, const QString &name, const QString &table, const QStringList &order,
                 QObject *owner, dm::Dataset *master = nullptr, const QStringList &link = {});
    dm::Dataset *get() const { return m_ds; }
    dm::Dataset *operator->() const { return m_ds; }
    bool own() const { return m_own; }
    QString error() const { return m_error; }

private:
    dm::Dataset *m_ds = nullptr;
    bool m_own = false;
    QString m_error;
};

} // namespace tav::admin
