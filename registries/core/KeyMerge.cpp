/*
 * Moves the rows of an origin key to an existing destination key in one unit of work. Both parent
 * rows are locked, values that both keys hold may refuse the merge, and the plan's own step runs
 * before any target is touched. Each target then loses its colliding origin rows before the rest
 * are rewritten with the key-change UPDATE, and the origin's parent row goes last. Any false
 * return undoes all of it, with the cause in a flag, in sharedValue or in err.
 */
#include "registries/core/KeyMerge.h"

#include "data/Db.h"
#include "registries/core/UnitSteps.h"

namespace tav::keychange {

namespace {
QString q(const QString &name) { return db::quoteIdentifier(name); }

// Deletes the origin's rows whose unique key the destination already holds.
QString collisionStatement(const MergeTarget &m)
{
    const Target &t = m.target;
    // The table is joined to itself, o being an origin row and d a destination row. For limite
    // with Matricula and Codigo, o is deleted when some d has Matricula = :novo and the same
    // Codigo. A NULL in a uniqueWith column matches nothing, so that row stays, as a MySQL unique
    // key allows repeated NULLs.
    QString on = QStringLiteral("d.%1 = :novo").arg(q(t.codeColumn));
    for (const QString &c : m.uniqueWith)
        on += QStringLiteral(" AND d.%1 = o.%1").arg(q(c));
    QString where = QStringLiteral("o.%1 = :antigo").arg(q(t.codeColumn));
    // The kind is tested on both sides: a destination row of another kind must not cause an origin
    // row to be deleted.
    if (!t.kindColumn.isEmpty()) {
        on += QStringLiteral(" AND d.%1 = :tipo").arg(q(t.kindColumn));
        where += QStringLiteral(" AND o.%1 = :tipo").arg(q(t.kindColumn));
    }
    return QStringLiteral("DELETE o FROM %1 o JOIN %1 d ON %2 WHERE %3").arg(q(t.table), on, where);
}
} // namespace

MergeResult merge(QSqlDatabase dbc, const MergePlan &plan, const QString &origin, const QString &destination,
                  const std::function<bool(int)> &afterStatement)
{
    MergeResult result;
    const QString parent = q(plan.parentTable);
    const QString key = q(plan.parentKey);
    registry::StoppableUnit unit(afterStatement, QStringLiteral("Agrupamento interrompido."));
    const bool committed = unit.run(dbc, [&](QSqlError *err) {
        result = MergeResult{};
        // Ascending key order, as every recording that locks two of them.
        const bool originFirst = origin.compare(destination, Qt::CaseInsensitive) < 0;
        // Merging "00000007" into "00000042", or the reverse, locks "00000007" first, so two such
        // merges queue up instead of each holding the row the other needs.
        for (const QString &k : originFirst ? QStringList{origin, destination} : QStringList{destination, origin}) {
            bool found = false;
            if (!registry::lockRow(dbc, plan.parentTable, plan.parentKey, k, &found, err))
                return false;
            if (!found) {
                (k == origin ? result.originMissing : result.destinationMissing) = true;
                return false;
            }
        }
        // One common value is enough to refuse. The lowest is fetched, so the user can be told
        // which one it is.
        for (const SharedValue &s : plan.refuseShared) {
            db::Query shared(dbc);
            if (!shared.run(QStringLiteral("SELECT o.%3 FROM %1 o JOIN %1 d ON d.%2 = :novo AND d.%3 = o.%3 "
                                           "WHERE o.%2 = :antigo ORDER BY o.%3 LIMIT 1")
                                .arg(q(s.table), q(s.codeColumn), q(s.valueColumn)),
                            {{QStringLiteral("novo"), destination}, {QStringLiteral("antigo"), origin}})) {
                *err = shared.lastError();
                return false;
            }
            if (shared.next()) {
                result.sharedValue = shared.value(0).toString();
                return false;
            }
        }
        // Runs again when the unit is retried, so anything the step keeps outside the database has
        // to start afresh on each call.
        if (plan.beforeTargets && !plan.beforeTargets(err))
            return false;
        for (int i = 0; i < plan.targets.size(); ++i) {
            const MergeTarget &m = plan.targets.at(i);
            QVariantMap b{{QStringLiteral("novo"), destination}, {QStringLiteral("antigo"), origin}};
            if (!m.target.kindColumn.isEmpty())
                b.insert(QStringLiteral("tipo"), m.target.kindValue);
            // If the origin has limits for codes A and B and the destination has one for A, the
            // origin's A is dropped and B rewritten: rowsDropped and rowsChanged each grow by 1.
            if (!m.uniqueWith.isEmpty()) {
                db::Query drop(dbc);
                if (!drop.run(collisionStatement(m), b)) {
                    *err = drop.lastError();
                    return false;
                }
                result.rowsDropped += std::max(0, drop.numRowsAffected());
            }
            db::Query up(dbc);
            if (!up.run(statementFor(m.target), b)) {
                *err = up.lastError();
                return false;
            }
            result.rowsChanged += std::max(0, up.numRowsAffected());
            if (!unit.stepped(i))
                return false;
        }
        // A failure here also undoes the target rows already moved.
        if (plan.deleteOrigin) {
            db::Query del(dbc);
            if (!del.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(parent, key), {{QStringLiteral("k"), origin}})) {
                *err = del.lastError();
                return false;
            }
        }
        return true;
    }, &result.error);
    result.ok = committed;
    if (result.originMissing || result.destinationMissing || !result.sharedValue.isEmpty())
        result.error.clear();
    return result;
}

} // namespace tav::keychange
