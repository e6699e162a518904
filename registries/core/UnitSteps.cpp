/*
 * Building blocks for recordings that change several tables together. A removal locks its row,
 * hands the value read from it to the caller's work, and counts as done once the transaction
 * commits. Database refusals travel upward through a QSqlError, while a false return with that
 * error left empty means a refusal by rule, a missing row or a requested stop.
 */
#include "registries/core/UnitSteps.h"

#include "data/Db.h"

namespace tav::registry {

// The lock lasts as long as the surrounding transaction, so this belongs inside a unit of work. A
// missing row still returns true, with *found false and *value untouched.
bool lockRow(QSqlDatabase db, const QString &table, const QString &keyColumn, const QVariant &key, bool *found,
             QSqlError *err, const QString &column, QVariant *value)
{
    db::Query lock(db);
    if (!lock.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :chave FOR UPDATE")
                      .arg(db::quoteIdentifier(column.isEmpty() ? keyColumn : column), db::quoteIdentifier(table),
                           db::quoteIdentifier(keyColumn)),
                  {{QStringLiteral("chave"), key}})) {
        *err = lock.lastError();
        return false;
    }
    *found = lock.next();
    if (*found && value)
        *value = lock.value(0);
    return true;
}

bool StoppableUnit::stepped(int index)
{
    if (!m_after || m_after(index))
        return true;
    m_stopped = true;
    return false;
}

// The stopped flag is cleared inside the work so that a repeated try starts afresh. The stop text
// fills in just when no other error text was reported.
bool StoppableUnit::run(QSqlDatabase db, const std::function<bool(QSqlError *)> &work, QString *error)
{
    const bool committed = db::inTransaction(db, [&](QSqlError *e) {
        m_stopped = false;
        return work(e);
    }, error);
    if (!committed && m_stopped && error && error->isEmpty())
        *error = m_stopText;
    return committed;
}

Removal removeRow(QSqlDatabase db, const std::function<bool(int)> &afterStatement, const QString &table,
                  const QString &keyColumn, const QVariant &key, const QString &column,
                  const std::function<bool(const QVariant &, StoppableUnit &, qint64 *, QSqlError *)> &work)
{
    Removal d;
    StoppableUnit unit(afterStatement, QStringLiteral("Exclusão interrompida."));
    // A missing row returns false with no error set; settle() reads that pair, not found and no
    // text, as NotFound rather than Error.
    d.done = unit.run(db, [&](QSqlError *err) {
        d.found = false;
        d.rowsMoved = 0;
        QVariant value;
        if (!lockRow(db, table, keyColumn, key, &d.found, err, column, &value) || !d.found)
            return false;
        return work(value, unit, &d.rowsMoved, err);
    }, &d.error);
    // A rollback undoes what the work counted, so the count goes back to zero.
    if (!d.done)
        d.rowsMoved = 0;
    return d;
}

bool runOr(db::Query &q, const QString &sql, const QVariantMap &binds, QSqlError *e)
{
    if (q.run(sql, binds))
        return true;
    *e = q.lastError();
    return false;
}

// A statement receives just the binds whose ":name" text occurs in it, so one map can serve
// statements with different placeholders. Earlier statements stay executed on a refusal; undoing
// them is left to the caller's transaction.
bool runEach(QSqlDatabase db, const QStringList &statements, const QVariantMap &binds, QSqlError *e)
{
    for (const QString &sql : statements) {
        QVariantMap b;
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
    QStringList out;
    db::Query q(db);
    if (q.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(column, table)))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

} // namespace tav::registry
