#pragma once
// Reads the rows of one statement as the server sends them, for builds that keep a
// whole result in memory. QSqlQuery on this driver first copies the whole result
// into the client library and converts it afterwards; here each row is converted
// while the next ones are still on their way, so server and client work overlap.
// Every value comes out as QSqlQuery::value gives it for the same column (the same
// QMetaType, the same text, NULL as a null of the column's type, numbers by the
// connection's precision policy), so a caller can switch without a change of output.
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <memory>

namespace tav::db {

class RowStream {
public:
    explicit RowStream(const QSqlDatabase &db);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // False when the connection is not one this reader can stream from (then use
    // db::Query).
    static bool available(const QSqlDatabase &db);

    // Prepares sql, binds the name/value pairs (as db::Query::run does) and executes.
    // Counted and watched like a db::Query statement. False with lastError() set when
    // the statement is refused.
    bool run(const QString &sql, const QVariantMap &binds = {});
    const QStringList &fieldNames() const;
    // The next row into *row (resized to the columns). With `above` (the row this
    // stream gave just before), a text equal to the one above shares its copy.
    // False at the end of the rows, or on a failure: lastError() tells which.
    bool next(QVector<QVariant> *row, const QVector<QVariant> *above = nullptr);
    QSqlError lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tav::db
