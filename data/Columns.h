#pragma once
// A row read into a struct's fields: the columns in the order the SELECT names them,
// each converted as QVariant's to...() does for the field's type, so a reader names
// its fields and not their positions.
//
//     Unit u;
//     db::readFields(q, u.codigo, u.patrimonio, u.descricao); // columns 0, 1, 2
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>

namespace tav::db {

namespace detail {
inline void take(const QVariant &v, QString &x) { x = v.toString(); }
inline void take(const QVariant &v, int &x) { x = v.toInt(); }
inline void take(const QVariant &v, qlonglong &x) { x = v.toLongLong(); }
inline void take(const QVariant &v, double &x) { x = v.toDouble(); }
inline void take(const QVariant &v, bool &x) { x = v.toBool(); }
inline void take(const QVariant &v, QDate &x) { x = v.toDate(); }
inline void take(const QVariant &v, QTime &x) { x = v.toTime(); }
inline void take(const QVariant &v, QDateTime &x) { x = v.toDateTime(); }
inline void take(const QVariant &v, QVariant &x) { x = v; }
// An optional number stays unset on NULL.
inline void take(const QVariant &v, std::optional<double> &x)
{
    if (!v.isNull())
        x = v.toDouble();
}
} // namespace detail

// Column `first` into the first field, the next column into the next, and so on.
template <class... Fields>
void readFieldsFrom(const QSqlQuery &q, int first, Fields &...fields)
{
    int column = first;
    (detail::take(q.value(column++), fields), ...);
}

template <class... Fields>
void readFields(const QSqlQuery &q, Fields &...fields)
{
    readFieldsFrom(q, 0, fields...);
}

} // namespace tav::db
