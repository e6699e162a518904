/*
 * Keeps the storage locations hidden from the logged user in one process-wide list and turns that
 * list into SQL conditions. FiltraLocaisPermitidos loads the list from the database and puts it in
 * force; the location and stock queries here then add its condition to their WHERE clause. Until
 * it has been loaded the list is empty and nothing is filtered. There is no lock around the shared
 * state.
 */
#include "data/locations/LocationFilter.h"

#include "data/Db.h"
#include "data/session/Session.h"

#include <QRegularExpression>

namespace tav {

namespace {
struct State {
    QStringList hidden;
    int generation = 0;
};

State &state()
{
    static State s;
    return s;
}

// The server's collation ignores case, accents and trailing blanks; this is close
// enough to tell a window whether a value it holds is hidden.
QString folded(const QString &s)
{
    QString k = s.normalized(QString::NormalizationForm_D);
    k.remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
    k = k.toCaseFolded();
    while (k.endsWith(QLatin1Char(' ')))
        k.chop(1);
    return k;
}
} // namespace

// An empty list means either nothing hidden or a failed query; whoever acts on it has to check ok.
QStringList LocationFilter::hiddenFor(const QSqlDatabase &db, const QString &user, bool *ok)
{
    QStringList out;
    db::Query q(db);
    const bool ran = q.run(QStringLiteral("SELECT Local FROM permiteloc WHERE Usuario = :usuario"),
                           {{QStringLiteral("usuario"), user}});
    if (ok)
        *ok = ran;
    if (!ran)
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Column "Local" with two hidden names gives "Local NOT IN (:oculto0, :oculto1)". With none the
// condition stays empty, since "NOT IN ()" is not valid SQL.
SqlCondition LocationFilter::condition(const QString &column, const QStringList &hidden, const QString &prefix)
{
    SqlCondition c;
    if (hidden.isEmpty())
        return c;
    QStringList names;
    for (int i = 0; i < hidden.size(); ++i) {
        const QString name = prefix + QString::number(i);
        names << QLatin1Char(':') + name;
        c.binds.insert(name, hidden.at(i));
    }
    c.sql = column + QStringLiteral(" NOT IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    return c;
}

QStringList LocationFilter::current() { return state().hidden; }

SqlCondition LocationFilter::currentCondition(const QString &column) { return condition(column, state().hidden); }

void LocationFilter::setCurrent(const QStringList &hidden)
{
    State &s = state();
    // An unchanged list keeps its generation, so windows do not reload for nothing. The comparison
    // includes the order of the names.
    if (s.hidden != hidden) {
        s.hidden = hidden;
        ++s.generation;
    }
}

bool LocationFilter::isHidden(const QString &location)
{
    const QString k = folded(location);
    for (const QString &h : std::as_const(state().hidden)) {
        if (folded(h) == k)
            return true;
    }
    return false;
}

int LocationFilter::generation() { return state().generation; }

QStringList LocationFilter::visibleLocations(const QSqlDatabase &db, bool *ok)
{
    QStringList out;
    const SqlCondition c = currentCondition(QStringLiteral("Localizacao"));
    db::Query q(db);
    // The constant 1 = 1 gives andClause() a WHERE to append to, whether or not there is a
    // condition.
    const bool ran = q.run(QStringLiteral("SELECT Localizacao FROM localizacao WHERE 1 = 1") + c.andClause()
                               + QStringLiteral(" ORDER BY Localizacao"),
                           c.binds);
    if (ok)
        *ok = ran;
    if (!ran)
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString LocationFilter::stockTableFor(const QString &kind)
{
    if (kind == QLatin1String("E"))
        return QStringLiteral("estoquee");
    if (kind == QLatin1String("F"))
        return QStringLiteral("estoquef");
    if (kind == QLatin1String("I"))
        return QStringLiteral("estoquei");
    return QString();
}

QList<LocationStock> LocationFilter::visibleStock(const QSqlDatabase &db, const QString &kind, const QString &codigo,
                                                  bool *ok)
{
    QList<LocationStock> out;
    const QString table = stockTableFor(kind);
    // An unknown kind is reported as a failure, not as an item without stock.
    if (ok)
        *ok = !table.isEmpty();
    if (table.isEmpty())
        return out;
    SqlCondition c = currentCondition(QStringLiteral("Local"));
    // Shares the map with the hidden names; those begin with "oculto", so the keys cannot collide.
    c.binds.insert(QStringLiteral("codigo"), codigo);
    db::Query q(db);
    const bool ran = q.run(QStringLiteral("SELECT Local, Quantidade FROM %1 WHERE Codigo = :codigo").arg(table)
                               + c.andClause() + QStringLiteral(" ORDER BY Local"),
                           c.binds);
    if (ok)
        *ok = ran;
    if (!ran)
        return out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toDouble()});
    return out;
}

bool FiltraLocaisPermitidos(const QSqlDatabase &db)
{
    bool ok = false;
    const QStringList hidden = LocationFilter::hiddenFor(db, session().UsuarioAtual, &ok);
    // Putting the empty list of a failed query in force would show every hidden location.
    if (!ok)
        return false;
    LocationFilter::setCurrent(hidden);
    return true;
}

} // namespace tav
