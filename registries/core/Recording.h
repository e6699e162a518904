#pragma once
// Steps the registries' recordings share inside a unit of work (db::inTransaction), and
// the lists their drop-downs show.
#include "data/Db.h"

#include <QStringList>
#include <QVariantMap>

namespace tav::registry {

// Runs sql on q; false with *e the server's refusal.
bool runOr(db::Query &q, const QString &sql, const QVariantMap &binds, QSqlError *e);
// Runs each statement in turn, bound to those of binds it names (":name"); false with
// *e at the first refusal.
bool runEach(QSqlDatabase db, const QStringList &statements, const QVariantMap &binds, QSqlError *e);
// Every value of column in table, in its order (a list table's drop-down).
QStringList columnValues(QSqlDatabase db, const QString &column, const QString &table);

// A recording in one unit of work (db::inTransaction, *error its failure) whose outcome
// starts as failed each try; work sets it (false rolls back), and a finished work is done
// only once it has committed. work: bool(QSqlError *, Outcome &).
template <typename Outcome, typename Work>
Outcome recordOutcome(QSqlDatabase db, Outcome done, Outcome failed, Work &&work, QString *error)
{
    Outcome outcome = failed;
    const bool committed = db::inTransaction(db, [&](QSqlError *e) {
        outcome = failed;
        if (!work(e, outcome))
            return false;
        outcome = done;
        return true;
    }, error);
    if (!committed && outcome == done)
        outcome = failed;
    return outcome;
}

} // namespace tav::registry
