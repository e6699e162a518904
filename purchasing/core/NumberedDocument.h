#pragma once
// What the numbered stock documents (supplier requests, warehouse transfers) share:
// the "numbers are sequential" flag and the counter, their header rows read and saved
// by number from a description of the header table, the outcome of a recording and
// the plain look-ups their editors make.
#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "data/Db.h"

namespace tav::report {
struct BandContext;
struct Section;
struct Total;
}

namespace tav::numbered {

// What the header and the line of every numbered document have.
struct HeaderKey {
    int numero = 0;
    QDate data;
};
struct LineKey {
    int autoNumero = 0; // 0: not stored yet
    int numero = 0;
};

struct Outcome {
    bool ok = false;
    QString message;     // for the user when !ok
    bool exists = false; // saving a new header: that number is already in use
    int value = 0;       // a new number, a line's AutoNumero, the copies made
    explicit operator bool() const { return ok; }
};
Outcome failed(const QString &message);
Outcome done(int value = 0);

// "15", 8 -> "00000015"; a longer code stays as typed (trimmed).
QString padLeft(const QString &code, int width);

// NULL for an empty text or an invalid date, so empty fields are stored as NULL.
QVariant nullIfEmpty(const QString &s);
QVariant dateOrNull(const QDate &d);

// The parameter row's `flag` column (a fixed name from code) is "S".
bool sequential(QSqlDatabase db, const QString &flag);
// Takes the next number of the counter (spent even when the document is never saved).
Outcome takeNumber(QSqlDatabase db, const QString &counter);

// Runs sql on q; on failure *error (when given) gets the server's text.
bool runOrTell(db::Query &q, const QString &sql, const QVariantMap &binds, QString *error);

// A money total of a report: the field "Total" at xMm, its label before it.
report::Total moneyTotal(double xMm, double widthMm, const QString &label, double labelWidthMm);

// Supplier name by its stored code; nullopt when not registered.
std::optional<QString> supplierName(QSqlDatabase db, const QString &code);
// The first column of every row of sql (a fixed statement); empty on failure.
QStringList texts(QSqlDatabase db, const QString &sql);
// Runs one statement: done with the rows it touched, or the server's text.
Outcome execute(QSqlDatabase db, const QString &sql, const QVariantMap &binds);
// `columns` (a fixed list from code) of item `codigo` in the catalogue of kind `tipo`;
// nullopt when the kind or the item is missing.
std::optional<QVariantList> catalogueRow(QSqlDatabase db, const QString &tipo, const QString &codigo,
                                         const QString &columns);

// The line's notes ("Observacao") on line `line` of each record, wrapped in widthMm.
void addNotesCell(report::Section &s, double widthMm, int line);
// The bold "OBSERVAÇÕES" over the document's notes, wrapped in widthMm x heightMm.
void paintNotes(const report::BandContext &c, const QString &notes, double widthMm, double heightMm);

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

// A header table: Numero, Data, then text columns, each kept in a member of H; the
// supplier's name (nomeFornece) is read beside them. H has numero, data and nomeFornece.
template <typename H>
struct HeaderTable {
    QString table;     // a fixed name from code
    QString badNumber; // the refusal of a number that is not above 0
    QList<QPair<QString, QString H::*>> columns;
};

// The parts the statements of a header table are made of.
struct HeaderSql {
    QString select; // ... FROM table g LEFT JOIN fornecedores f, with a trailing space
    QString insert, update;
};
HeaderSql headerSql(const QString &table, const QStringList &columns);
// Inserts (isNew) or updates a header whose text values are in column order.
Outcome saveHeader(QSqlDatabase db, const QString &table, const QString &badNumber, const QStringList &columns,
                   int numero, const QDate &data, const QStringList &cells, bool isNew);

template <typename H>
QStringList columnNames(const HeaderTable<H> &t)
{
    QStringList out;
    for (const auto &c : t.columns)
        out << c.first;
    return out;
}

template <typename H>
H readHeaderRow(const HeaderTable<H> &t, const QSqlQuery &q)
{
    H h;
    h.numero = q.value(0).toInt();
    h.data = q.value(1).toDate();
    int i = 2;
    for (const auto &c : t.columns)
        h.*(c.second) = q.value(i++).toString();
    h.nomeFornece = q.value(i).toString();
    return h;
}

template <typename H>
QList<H> readHeaders(QSqlDatabase db, const HeaderTable<H> &t, QString *error)
{
    return readRows(db, headerSql(t.table, columnNames(t)).select + QStringLiteral("ORDER BY g.Numero"),
                    [&t](const QSqlQuery &q) { return readHeaderRow(t, q); }, error);
}

template <typename H>
std::optional<H> readHeader(QSqlDatabase db, const HeaderTable<H> &t, int numero)
{
    return readByNumber(db, headerSql(t.table, columnNames(t)).select + QStringLiteral("WHERE g.Numero = :n"), numero,
                        [&t](const QSqlQuery &q) { return readHeaderRow(t, q); });
}

// A new number already in use (duplicate key) comes back with `exists`.
template <typename H>
Outcome saveHeader(QSqlDatabase db, const HeaderTable<H> &t, const H &h, bool isNew)
{
    QStringList cells;
    for (const auto &c : t.columns)
        cells << h.*(c.second);
    return saveHeader(db, t.table, t.badNumber, columnNames(t), h.numero, h.data, cells, isNew);
}

} // namespace tav::numbered
