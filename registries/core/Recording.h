#pragma once
// Steps the registries' recordings share inside a unit of work (db::inTransaction), and
// the lists their drop-downs show.
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariantMap>

namespace tav::db {
class Query;
}

namespace tav::registry {

// Runs sql on q; false with *e the server's refusal.
bool runOr(db::Query &q, const QString &sql, const QVariantMap &binds, QSqlError *e);
// Runs each statement in turn, bound to those of binds it names (":name"); false with
// *e at the first refusal.
bool runEach(QSqlDatabase db, const QStringList &statements, const QVariantMap &binds, QSqlError *e);
// Every value of column in table, in its order (a list table's drop-down).
QStringList columnValues(QSqlDatabase db, const QString &column, const QString &table);

} // namespace tav::registry
