#pragma once
// What the numbered stock documents (supplier requests, warehouse transfers) share:
// the "numbers are sequential" flag, their header rows read and saved by number, and
// the plain look-ups their editors make.
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "data/Db.h"

namespace tav::numbered {

// NULL for an empty text or an invalid date, so empty fields are stored as NULL.
QVariant nullIfEmpty(const QString &s);
QVariant dateOrNull(const QDate &d);

// The parameter row's `flag` column (a fixed name from code) is "S".
bool sequential(QSqlDatabase db, const QString &flag);

// Supplier name by its stored code; nullopt when not registered.
std::optional<QString> supplierName(QSqlDatabase db, const QString &code);

// Every row of sql, each made by read(query); *error gets the server's text on failure.
template <typename Read>
auto readRows(QSqlDatabase db, const QString &sql, Read read, QString *error)
    -> QList<decltype(read(std::declval<const QSqlQuery &>()))>
{
    QList<decltype(read(std::declval<const QSqlQuery &>()))> out;
    db::Query q(db);
    if (!q.run(sql)) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next())
        out << read(q);
    return out;
}

// The first row of sql with `:n` bound to numero; nullopt when none or on failure.
template <typename Read>
auto readByNumber(QSqlDatabase db, const QString &sql, int numero, Read read)
    -> std::optional<decltype(read(std::declval<const QSqlQuery &>()))>
{
    db::Query q(db);
    if (!q.run(sql, {{QStringLiteral("n"), numero}}) || !q.next())
        return std::nullopt;
    return read(q);
}

// Runs a header's insert (isNew) or update. The outcome carries the number on
// success; a new number already in use (duplicate key) comes back with `exists`.
template <typename Outcome>
Outcome saveHeader(QSqlDatabase db, const QString &sql, const QVariantMap &binds, bool isNew, int numero)
{
    Outcome o;
    db::Query q(db);
    if (!q.run(sql, binds)) {
        o.message = db::errorText(q.lastError());
        o.exists = isNew && db::errorCode(q.lastError()) == 1062;
        return o;
    }
    o.ok = true;
    o.value = numero;
    return o;
}

} // namespace tav::numbered
