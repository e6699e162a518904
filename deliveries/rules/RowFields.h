#pragma once
// A result row read into fields in one call: the n-th field takes the n-th column,
// converted as the field's type asks (the same QVariant conversion the readers used
// one by one), so a reader names its fields in the order of its SELECT.
#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <QVariant>
#include <type_traits>

namespace tav::deliveries {
namespace rowfields {

template <typename T>
void take(const QVariant &v, T &field)
{
    if constexpr (std::is_same_v<T, QString>)
        field = v.toString();
    else if constexpr (std::is_same_v<T, int>)
        field = v.toInt();
    else if constexpr (std::is_same_v<T, qint64>)
        field = v.toLongLong();
    else if constexpr (std::is_same_v<T, double>)
        field = v.toDouble();
    else if constexpr (std::is_same_v<T, QDate>)
        field = v.toDate();
    else if constexpr (std::is_same_v<T, QTime>)
        field = v.toTime();
    else if constexpr (std::is_same_v<T, QVariant>)
        field = v;
    else
        static_assert(!sizeof(T), "no column conversion for this field's type");
}

} // namespace rowfields

// The current row's columns 0, 1, ... into fields, in order.
template <typename... Fields>
void readRow(const QSqlQuery &q, Fields &...fields)
{
    int column = 0;
    (rowfields::take(q.value(column++), fields), ...);
}

} // namespace tav::deliveries
