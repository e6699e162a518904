/*
 * Two independent reads of the fornecedores table. One fills a list of code and name pairs
 * matching a typed fragment, and the other turns a single code into its name.
 */
#include "registries/core/SupplierSearch.h"

#include "data/Db.h"

namespace tav::suppliers {

bool search(QSqlDatabase db, const QString &text, QList<Supplier> *out, QString *error)
{
    out->clear();
    QString pattern;
    // Backslash is escaped along with the two wildcards because it is LIKE's own escape character:
    // the text 50%_a becomes 50\%\_A inside the pattern.
    for (QChar ch : text.trimmed().toUpper()) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += ch;
    }
    db::Query q(db);
    q.setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT Codigo, Nome FROM fornecedores WHERE UPPER(COALESCE(Nome, '')) LIKE :p "
                              "ORDER BY Nome, Codigo"),
               {{QStringLiteral("p"), QLatin1Char('%') + pattern + QLatin1Char('%')}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    while (q.next())
        out->push_back({q.value(0).toString(), q.value(1).toString()});
    return true;
}

QString nameOf(QSqlDatabase db, const QString &codigo)
{
    db::Query q(db);
    // A failed query and an unknown code both give an empty text, so a caller cannot tell them
    // apart.
    if (!q.run(QStringLiteral("SELECT Nome FROM fornecedores WHERE Codigo = :c"), {{QStringLiteral("c"), codigo}})
        || !q.next())
        return QString();
    return q.value(0).toString();
}

} // namespace tav::suppliers
