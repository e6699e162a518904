/*
 * Turns a kind letter and a piece of a name into item rows by picking one catalogue table and
 * running a single SELECT on it; an unknown kind runs no query.
 */
#include "data/pickers/ItemQuery.h"

#include "data/Db.h"

namespace tav {

QString ItemQuery::catalogueFor(const QString &kind)
{
    if (kind == QLatin1String("F"))
        return QStringLiteral("itens");
    if (kind == QLatin1String("E"))
        return QStringLiteral("epi");
    if (kind == QLatin1String("I"))
        return QStringLiteral("insumos");
    return QString();
}

QList<ItemRow> ItemQuery::list(const QString &kind, const QString &text, bool onlyConsumable) const
{
    QList<ItemRow> rows;
    const QString table = catalogueFor(kind);
    if (table.isEmpty())
        return rows;
    // A table name cannot be a bound value, so it is put in as text; catalogueFor yields only
    // fixed names or nothing.
    QString sql = QStringLiteral("SELECT Codigo, Nome, Quantidade, Unidade FROM %1 WHERE Nome LIKE :Nome").arg(table);
    // " par " becomes "%PAR%"; an empty text gives "%%", which matches each name that is not null.
    QVariantMap binds{{QStringLiteral("Nome"), QString(QLatin1Char('%') + text.trimmed().toUpper() + QLatin1Char('%'))}};
    if (onlyConsumable) {
        sql += QStringLiteral(" AND Consumivel = :vconsu");
        binds.insert(QStringLiteral("vconsu"), QStringLiteral("S"));
    }
    sql += QStringLiteral(" ORDER BY Nome, Codigo");
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(sql, binds))
        return rows;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2), q.value(3).toString()});
    return rows;
}

} // namespace tav
