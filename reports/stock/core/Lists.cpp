/*
 * Reads one-column lookup tables into string lists; both public functions hand a fixed statement
 * to one shared reader, which empties the list first.
 */
#include "reports/stock/core/Lists.h"

#include "data/Db.h"

namespace tav::stockreports {

namespace {
bool coluna(QSqlDatabase db, const QString &sql, QStringList *out)
{
    out->clear();
    db::Query q(db);
    if (!q.run(sql))
        return false;
    while (q.next())
        *out << q.value(0).toString();
    // next() also ends the loop on a read error, so a partial list returns false.
    return !q.lastError().isValid();
}
} // namespace

bool tiposMaterial(QSqlDatabase db, QStringList *out)
{
    return coluna(db, QStringLiteral("SELECT Tipo FROM tipomaterial ORDER BY Tipo"), out);
}

bool locais(QSqlDatabase db, QStringList *out)
{
    return coluna(db, QStringLiteral("SELECT localizacao FROM localizacao ORDER BY localizacao"), out);
}

} // namespace tav::stockreports
