/*
 * Builds a single SELECT over a kind's units table, where each reason a unit is not free adds its
 * own condition, and then runs it. The builder only assembles text and named binds and touches no
 * database. Table names pass through the quoting helper, while codes, locations and asset numbers
 * travel as binds.
 */
#include "deliveries/rules/AvailableUnits.h"

#include "data/Db.h"

#include <QVariant>

namespace tav::deliveries {
namespace {

QString t(const QString &name) { return db::quoteIdentifier(name); }

// The extra text lands inside the subquery, so it must start with AND and name the tested table as
// x; u is the outer unit row.
QString notExists(const QString &table, const QString &extra = QString())
{
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 x WHERE x.Codigo = u.Codigo AND x.Patrimonio = u.Patrimonio%2)")
        .arg(t(table), extra);
}

} // namespace

BuiltQuery patrimoniosDisponiveisSql(const ItemKind &kind, const UnitFilter &f)
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    BuiltQuery b;
    b.binds.insert(QStringLiteral("c"), f.codigo);
    b.binds.insert(QStringLiteral("t"), QString(kind.letter));
    QString sql = QStringLiteral("SELECT u.Patrimonio FROM %1 u WHERE u.Codigo = :c").arg(t(kind.unitsTable));
    if (f.byLocal) {
        sql += QStringLiteral(" AND u.local = :l");
        b.binds.insert(QStringLiteral("l"), f.local);
    }
    if (f.decommissionedTest)
        sql += QStringLiteral(" AND COALESCE(u.desmobilizado, '') <> 'S'");
    QString keep;
    if (!f.keepPatrimonio.isEmpty()) {
        keep = QStringLiteral(" AND x.Patrimonio <> :k");
        b.binds.insert(QStringLiteral("k"), f.keepPatrimonio);
    }
    // Pending rows (for miscellaneous items termed ones too: they are the custody).
    sql += notExists(d.pendingTable, keep);
    // When both names are the same table, a second test without the keep exception would drop the
    // very unit that keepPatrimonio is meant to hold on offer.
    if (kind.custodyTable != d.pendingTable)
        sql += notExists(kind.custodyTable);
    const QString byKind = QStringLiteral(" AND x.Tipo = :t");
    sql += notExists(QStringLiteral("manutencao"), byKind);
    sql += notExists(QStringLiteral("emprestimos"), byKind + QStringLiteral(" AND x.DataDevol IS NULL"));
    sql += notExists(QStringLiteral("irrecuperavel"), byKind);
    // With openCheckByDate a row counts as open only while its Data is null; otherwise the mere
    // presence of a row excludes the unit.
    sql += notExists(d.openCheckTable, d.openCheckByDate ? QStringLiteral(" AND x.Data IS NULL") : QString());
    // On a counter's list in progress (its stock already taken).
    sql += notExists(itemkind::counterWorkTable(), byKind);
    // Each left-out unit gets its own bind, so two of them add :o0 and :o1.
    for (int i = 0; i < f.leaveOut.size(); ++i) {
        const QString name = QStringLiteral("o%1").arg(i);
        sql += QStringLiteral(" AND u.Patrimonio <> :%1").arg(name);
        b.binds.insert(name, f.leaveOut.at(i));
    }
    sql += QStringLiteral(" ORDER BY u.Patrimonio");
    b.sql = sql;
    return b;
}

QStringList patrimoniosDisponiveis(QSqlDatabase dbc, const ItemKind &kind, const UnitFilter &filter)
{
    QStringList out;
    const BuiltQuery b = patrimoniosDisponiveisSql(kind, filter);
    db::Query q(dbc);
    if (!q.run(b.sql, b.binds))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace tav::deliveries
