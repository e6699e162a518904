/*
 * Reads single-column lists for the report filters through one shared helper, and upper-cases
 * filter text.
 */
#include "stock/replenishment/StockLists.h"

#include "data/Db.h"

namespace tav::stocklists {
namespace {
// A failed query returns an empty list, just as an empty table does, and NULL values are dropped.
QStringList column(const QSqlDatabase &db, const QString &sql)
{
    QStringList out;
    db::Query q(db);
    if (!q.run(sql))
        return out;
    while (q.next())
        if (!q.value(0).isNull())
            out << q.value(0).toString();
    return out;
}
} // namespace

QStringList locais(const QSqlDatabase &db)
{
    return column(db, QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao"));
}
QStringList tiposMaterial(const QSqlDatabase &db)
{
    return column(db, QStringLiteral("SELECT Tipo FROM tipomaterial ORDER BY Tipo"));
}
QStringList tiposUso(const QSqlDatabase &db)
{
    return column(db, QStringLiteral("SELECT TipoUso FROM tipo ORDER BY TipoUso"));
}
QStringList proprietarios(const QSqlDatabase &db)
{
    return column(db, QStringLiteral("SELECT nome FROM propriet ORDER BY nome"));
}
// Accented letters stay as typed, unlike with QString::toUpper(): "ação" becomes "AçãO".
QString upperAZ(const QString &text)
{
    QString out = text;
    for (QChar &ch : out)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 32);
    return out;
}
} // namespace tav::stocklists
