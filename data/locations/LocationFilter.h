#pragma once
// Storage locations hidden per user (table permiteloc). The filter of the logged user
// is kept here; the queries of the location table and of the stock-per-location tables
// add its condition, so a hidden location is absent from every list.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace tav {

// A piece of a WHERE clause with its bound values.
struct SqlCondition {
    QString sql;        // empty when there is nothing to filter
    QVariantMap binds;
    bool isEmpty() const { return sql.isEmpty(); }
    // " AND <sql>" or nothing, to append to a WHERE clause.
    QString andClause() const { return sql.isEmpty() ? QString() : QStringLiteral(" AND ") + sql; }
};

struct LocationStock {
    QString local;
    double quantidade = 0;
};

class LocationFilter {
public:
    // The locations hidden from user, in the table's order; *ok false when the query failed.
    static QStringList hiddenFor(const QSqlDatabase &db, const QString &user, bool *ok = nullptr);

    // "<column> NOT IN (:<prefix>0, ...)" with the values bound; empty for no location.
    // column is a fixed name from code, never outside input.
    static SqlCondition condition(const QString &column, const QStringList &hidden,
                                  const QString &prefix = QStringLiteral("oculto"));

    // The filter in force (set by FiltraLocaisPermitidos) and its condition on a column.
    static QStringList current();
    static SqlCondition currentCondition(const QString &column);
    static void setCurrent(const QStringList &hidden);
    static bool isHidden(const QString &location); // as the server compares
    // Grows at every change, so a window can tell that its lists are stale.
    static int generation();

    // Rows of localizacao the logged user may see, by name.
    static QStringList visibleLocations(const QSqlDatabase &db, bool *ok = nullptr);
    // Stock per location of an item of kind "F", "E" or "I" the user may see, by location.
    static QList<LocationStock> visibleStock(const QSqlDatabase &db, const QString &kind, const QString &codigo,
                                             bool *ok = nullptr);
    // The stock-per-location table of a kind letter; empty for anything else.
    static QString stockTableFor(const QString &kind);
};

// Reads the hidden locations of the logged user (session's UsuarioAtual) and puts them
// in force, replacing the previous user's: a user without rows sees every location.
// A failing query leaves the filter as it was and returns false.
bool FiltraLocaisPermitidos(const QSqlDatabase &db);

} // namespace tav
