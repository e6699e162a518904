#pragma once
// Steps the registry recordings share inside one unit of work: the row they act on
// locked first, the test hook that may stop a unit after any of its statements, the
// statements run in turn, the outcome done only once committed; and the lists their
// drop-downs show.
#include "data/Db.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace tav::registry {

// Locks the row of `table` whose `keyColumn` is key (FOR UPDATE). False, *err set,
// when the statement fails; else *found tells whether the row is there and *value,
// when asked for, holds its `column` (the key column when none is named). The names
// come from code, never from input.
bool lockRow(QSqlDatabase db, const QString &table, const QString &keyColumn, const QVariant &key, bool *found,
             QSqlError *err, const QString &column = {}, QVariant *value = nullptr);

// One unit (db::inTransaction) that a test may stop after any statement: the work
// calls stepped(i) after statement i and gives up when it answers false; the unit
// then rolls back with `stopText` as its error.
class StoppableUnit {
public:
    StoppableUnit(std::function<bool(int index)> afterStatement, QString stopText)
        : m_after(std::move(afterStatement)), m_stopText(std::move(stopText))
    {
    }
    bool stepped(int index);
    // True when committed; else *error holds the database's text, or stopText.
    bool run(QSqlDatabase db, const std::function<bool(QSqlError *)> &work, QString *error);

private:
    std::function<bool(int)> m_after;
    QString m_stopText;
    bool m_stopped = false;
};

struct Removal {
    bool done = false;
    bool found = false;     // the row was there
    qint64 rowsMoved = 0;   // none unless done
    QString error;
};

// Removes a row with what holds it, as one unit a test may stop after any statement:
// the row locked first, then `work` given the row's `column` (the key column when
// none is named); work adds the rows it changes to *moved and calls unit.stepped(i)
// after statement i.
Removal removeRow(QSqlDatabase db, const std::function<bool(int index)> &afterStatement, const QString &table,
                  const QString &keyColumn, const QVariant &key, const QString &column,
                  const std::function<bool(const QVariant &value, StoppableUnit &unit, qint64 *moved, QSqlError *err)> &work);

// A registry's result from a removal: Done, NotFound (the row was gone) or Error.
template <class RegistryResult>
RegistryResult &settle(RegistryResult &r, const Removal &d)
{
    using Outcome = decltype(r.outcome);
    r.outcome = d.done ? Outcome::Done : (!d.found && d.error.isEmpty()) ? Outcome::NotFound : Outcome::Error;
    r.error = d.error;
    r.rowsMoved = d.rowsMoved;
    return r;
}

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
