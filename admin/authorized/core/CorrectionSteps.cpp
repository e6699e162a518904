/*
 * Locks catalogue rows and moves stock on them for a correction. Both move and exists go through
 * lock, which remembers by normalised code what it found. One object serves one transaction, since
 * the row locks end with it while the remembered codes do not.
 */
#include "admin/authorized/core/CorrectionSteps.h"

#include "data/Db.h"
#include "stock/core/StockService.h"

#include <QVariant>
#include <algorithm>

namespace tav::authorized {

bool CatalogueLocks::lock(QStringList codes, QSqlError *err)
{
    // One common order keeps two corrections from each waiting for a row the other holds, so pass
    // all codes in one call before the first move.
    std::sort(codes.begin(), codes.end(), [](const QString &a, const QString &b) { return key(a) < key(b); });
    for (const QString &c : codes) {
        // " a1" and "A1" share one key and are read once.
        if (m_found.contains(key(c)) || m_missing.contains(key(c)))
            continue;
        db::Query lock(m_db);
        if (!lock.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE")
                          .arg(db::quoteIdentifier(m_kind.catalogue)),
                      {{"c", c}})) {
            *err = lock.lastError();
            return false;
        }
        (lock.next() ? m_found : m_missing).insert(key(c));
    }
    return true;
}

bool CatalogueLocks::exists(const QString &code, QSqlError *err, bool *found)
{
    if (!lock({code}, err))
        return false;
    *found = m_found.contains(key(code));
    return true;
}

bool CatalogueLocks::move(const QString &code, const QString &local, double q, bool *moved, QSqlError *err,
                          QString *refusal)
{
    *moved = false;
    bool found = false;
    if (!exists(code, err, &found))
        return false;
    if (!found)
        return true;
    if (!StockService::movimentaEstoqueIn(m_db, m_kind, code, local, q, err, refusal))
        return false;
    *moved = true;
    return true;
}

} // namespace tav::authorized
