/*
 * Collects the pending deliveries of one item kind that point at an employee or a catalogue item
 * that cannot be found. One query finds the rows without an employee and a second those without an
 * item; both feed a single list, in which the text from unidentifiedText stands for the missing
 * name. The list is sorted once both have been read, and a database error travels in the result
 * and not as an exception.
 */
#include "admin/authorized/core/Inconsistencies.h"

#include "data/Db.h"

#include <QVariant>
#include <algorithm>

namespace tav::authorized {

QString unidentifiedText() { return QStringLiteral("Não identificado"); }

InconsistencyList pendingInconsistencies(QSqlDatabase dbc, const ItemKind &kind)
{
    InconsistencyList out;
    const QString pending = db::quoteIdentifier(itemkind::delivery(kind).pendingTable);
    const QString catalogue = db::quoteIdentifier(kind.catalogue);
    db::Query employees(dbc);
    if (!employees.run(QStringLiteral("SELECT p.Matricula, p.Codigo, p.Quantidade, c.Nome FROM %1 p "
                                      "LEFT JOIN %2 c ON c.Codigo = p.Codigo "
                                      "WHERE NOT EXISTS (SELECT 1 FROM empregados e WHERE e.Matricula = p.Matricula)")
                           .arg(pending, catalogue))) {
        // If this query fails the second is not attempted, and the list goes back empty with the
        // error.
        out.ok = false;
        out.error = db::errorText(employees.lastError());
        return out;
    }
    while (employees.next())
        out.lines.append({employees.value(0).toString(), unidentifiedText(), employees.value(1).toString(),
                          employees.value(3).toString(), employees.value(2).toDouble()});
    db::Query items(dbc);
    if (!items.run(QStringLiteral("SELECT p.Matricula, e.Nome, p.Codigo, p.Quantidade FROM %1 p "
                                  "LEFT JOIN empregados e ON e.Matricula = p.Matricula "
                                  "WHERE NOT EXISTS (SELECT 1 FROM %2 c WHERE c.Codigo = p.Codigo)")
                       .arg(pending, catalogue))) {
        // The rows found by the first query stay in the list, and are still sorted, beside this
        // error.
        out.ok = false;
        out.error = db::errorText(items.lastError());
    } else {
        while (items.next())
            out.lines.append({items.value(0).toString(), items.value(1).toString(), items.value(2).toString(),
                              unidentifiedText(), items.value(3).toDouble()});
    }
    // Stable, because the rows of the first query all carry the same name: they compare equal and
    // so keep the order in which they were read.
    std::stable_sort(out.lines.begin(), out.lines.end(),
                     [](const InconsistencyLine &a, const InconsistencyLine &b) {
                         return QString::localeAwareCompare(a.nome, b.nome) < 0;
                     });
    return out;
}

} // namespace tav::authorized
