/*
 * Gives one parent row a new key and rewrites that key in the target tables, as a single unit of
 * work. The order matters: required rows are read first, then the old and the new parent key are
 * locked, and only when these checks pass is the parent row renamed and each target updated in
 * list order. A refusal sets a flag in the Result and leaves err alone, while a database failure
 * fills err; both return false, which undoes the unit. The UPDATE text of a target is built apart
 * from the run, because the merge uses the same text.
 */
#include "registries/core/KeyChange.h"

#include "data/Db.h"
#include "registries/core/UnitSteps.h"

namespace tav::keychange {

QString statementFor(const Target &t)
{
    // For {"aquisicoes", "Item", "Tipo", "F"} the text, names quoted, is UPDATE aquisicoes SET
    // Item = :novo WHERE Item = :antigo AND Tipo = :tipo.
    QString sql = QStringLiteral("UPDATE %1 SET %2 = :novo WHERE %2 = :antigo")
                      .arg(db::quoteIdentifier(t.table), db::quoteIdentifier(t.codeColumn));
    // Callers bind :tipo under this same test, so that the binds and the placeholders match.
    if (!t.kindColumn.isEmpty())
        sql += QStringLiteral(" AND %1 = :tipo").arg(db::quoteIdentifier(t.kindColumn));
    // The condition goes in as written, so one that holds an OR needs its own parentheses.
    if (!t.condition.isEmpty())
        sql += QStringLiteral(" AND ") + t.condition;
    return sql;
}

Result run(QSqlDatabase db, const Plan &plan, const QString &oldKey, const QString &newKey,
           const std::function<bool(int)> &afterStatement)
{
    Result result;
    const QString parent = db::quoteIdentifier(plan.parentTable);
    const QString key = db::quoteIdentifier(plan.parentKey);
    QString kindWhere;
    QVariantMap kindBind;
    if (!plan.parentKindColumn.isEmpty()) {
        kindWhere = QStringLiteral(" AND %1 = :tipo").arg(db::quoteIdentifier(plan.parentKindColumn));
        kindBind.insert(QStringLiteral("tipo"), plan.parentKindValue);
    }
    registry::StoppableUnit unit(afterStatement, QStringLiteral("Troca de código interrompida."));
    const bool committed = unit.run(db, [&](QSqlError *err) {
        // A deadlock makes the work run again, and the flags and row count of the abandoned try
        // must not reach the next one.
        result = Result{};
        auto bindsWith = [&](const QString &name, const QVariant &v) {
            QVariantMap b = kindBind;
            b.insert(name, v);
            return b;
        };
        for (int i = 0; i < plan.required.size(); ++i) {
            const RequiredRow &rr = plan.required.at(i);
            db::Query need(db);
            if (!need.run(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :v LOCK IN SHARE MODE")
                              .arg(db::quoteIdentifier(rr.table), db::quoteIdentifier(rr.column)),
                          {{QStringLiteral("v"), rr.value}})) {
                *err = need.lastError();
                return false;
            }
            if (!need.next()) {
                result.requiredMissing = i;
                return false;
            }
        }
        db::Query lockOld(db);
        if (!lockOld.run(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :k%3 FOR UPDATE").arg(key, parent, kindWhere),
                         bindsWith(QStringLiteral("k"), oldKey))) {
            *err = lockOld.lastError();
            return false;
        }
        if (!lockOld.next()) {
            result.notFound = true;
            return false;
        }
        db::Query lockNew(db);
        if (!lockNew.run(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :k%3 FOR UPDATE").arg(key, parent, kindWhere),
                         bindsWith(QStringLiteral("k"), newKey))) {
            *err = lockNew.lastError();
            return false;
        }
        if (lockNew.next()) {
            // The tables ignore case, accents and trailing blanks: a new key that only
            // respells the old one finds the old row itself, which is no duplicate.
            const QString stored = lockOld.value(0).toString();
            // With "abc" stored, a change to "ABC" finds "abc" in both queries, so the rename goes
            // on; a new key that finds a row stored as "xyz" is a duplicate. The two extra next()
            // calls require that each query found exactly one row.
            const bool sameRow = lockNew.value(0).toString() == stored && !lockOld.next() && !lockNew.next();
            if (!sameRow) {
                result.duplicate = true;
                return false;
            }
        }
        db::Query up(db);
        QVariantMap b = kindBind;
        b.insert(QStringLiteral("novo"), newKey);
        b.insert(QStringLiteral("antigo"), oldKey);
        if (!up.run(QStringLiteral("UPDATE %1 SET %2 = :novo WHERE %2 = :antigo%3").arg(parent, key, kindWhere), b)) {
            // READ COMMITTED takes no gap lock for the missing new key: another
            // workstation may have taken it since, which the key itself refuses.
            if (db::errorCode(up.lastError()) == 1062) {
                // 1062 is MySQL's duplicate entry error. It is reported as a taken key, not as a
                // database error.
                result.duplicate = true;
                return false;
            }
            *err = up.lastError();
            return false;
        }
        for (int i = 0; i < plan.targets.size(); ++i) {
            const Target &t = plan.targets.at(i);
            QVariantMap tb{{QStringLiteral("novo"), newKey}, {QStringLiteral("antigo"), oldKey}};
            if (!t.kindColumn.isEmpty())
                tb.insert(QStringLiteral("tipo"), t.kindValue);
            db::Query q(db);
            if (!q.run(statementFor(t), tb)) {
                *err = q.lastError();
                return false;
            }
            // Qt gives -1 when the count is unknown, which must not lower the total. A row changed
            // through two targets of the same table counts twice.
            result.rowsChanged += std::max(0, q.numRowsAffected());
            if (!unit.stepped(i))
                return false;
        }
        return true;
    }, &result.error);
    result.ok = committed;
    // These refusals are told by their flags, so callers look at the flags before reading an empty
    // error as success.
    if (result.duplicate || result.notFound || result.requiredMissing >= 0)
        result.error.clear();
    return result;
}

} // namespace tav::keychange
