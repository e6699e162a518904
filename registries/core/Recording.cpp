/*
 * Small query helpers for the registries: the first two pass a server error up through e so that
 * the enclosing unit can roll back, while the list reader reports none.
 */
#include "registries/core/Recording.h"

namespace tav::registry {

bool runOr(db::Query &q, const QString &sql, const QVariantMap &binds, QSqlError *e)
{
    if (q.run(sql, binds))
        return true;
    *e = q.lastError();
    return false;
}

bool runEach(QSqlDatabase db, const QStringList &statements, const QVariantMap &binds, QSqlError *e)
{
    for (const QString &sql : statements) {
        QVariantMap b;
        // With binds novo and tipo, a statement that names just :novo gets novo alone.
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            if (sql.contains(QLatin1Char(':') + it.key()))
                b.insert(it.key(), it.value());
        db::Query q(db);
        if (!runOr(q, sql, b, e))
            return false;
    }
    return true;
}

QStringList columnValues(QSqlDatabase db, const QString &column, const QString &table)
{
    // A failed query gives an empty list, the same as an empty table.
    QStringList out;
    db::Query q(db);
    if (q.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(column, table)))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

} // namespace tav::registry
