/*
 * Steps through the lending companies from one of two sources. dataset() is asked on each call: if
 * it gives the shared dataset, the move or read goes there; otherwise m_names and m_index serve,
 * filled by first() on first use.
 */
#include "loans/terms/core/LendingCompany.h"

#include "data/Db.h"
#include "data/module/DataModule3.h"

namespace tav::loans {

LendingCompany::LendingCompany(QSqlDatabase db) : m_db(std::move(db)) {}

// Null means "use the own list": no module, a module on another connection, or a dataset that
// fails to open. A closed dataset is opened here.
dm::Dataset *LendingCompany::dataset() const
{
    dm::DataModule3 *module = dm::DataModule3::current();
    if (!module || module->database().connectionName() != m_db.connectionName())
        return nullptr;
    dm::Dataset *d = module->dataset(QStringLiteral("TblEmpresa"));
    if (d && !d->isOpen() && !d->open())
        return nullptr;
    return d;
}

bool LendingCompany::first()
{
    if (dm::Dataset *d = dataset())
        return d->first();
    // m_read is set before the query, so next(), prior() and name() do not repeat a failed read.
    m_names.clear();
    m_index = 0;
    m_read = true;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Empresa FROM empresa ORDER BY Empresa")))
        return false;
    while (q.next())
        m_names << q.value(0).toString();
    return !m_names.isEmpty();
}

bool LendingCompany::next()
{
    if (dm::Dataset *d = dataset())
        return d->next();
    if (!m_read)
        first();
    if (m_index + 1 >= m_names.size())
        return false;
    ++m_index;
    return true;
}

bool LendingCompany::prior()
{
    if (dm::Dataset *d = dataset())
        return d->prior();
    if (!m_read)
        first();
    if (m_index <= 0)
        return false;
    --m_index;
    return true;
}

QString LendingCompany::name()
{
    if (dm::Dataset *d = dataset())
        return d->isEmpty() ? QString() : d->value(QStringLiteral("Empresa")).toString();
    if (!m_read)
        first();
    return m_index < m_names.size() ? m_names.at(m_index) : QString();
}

} // namespace tav::loans
