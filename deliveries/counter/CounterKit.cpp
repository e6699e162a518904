/*
 * Builds the kit lines of one employee for one item kind. It reads the employee's kit name first,
 * then runs a single grouped query over the kind's kit table, with subqueries that fetch each
 * code's name and the quantity held. An unknown employee or a blank kit name gives no lines and
 * still counts as success, while a failed statement gives no lines and sets *ok to false.
 */
#include "deliveries/counter/CounterKit.h"

#include "data/Db.h"

#include <QVariant>
#include <cmath>

namespace tav::deliveries {

QVector<KitLine> kitDoEmpregado(QSqlDatabase dbc, const ItemKind &kind, const QString &matricula, bool *ok)
{
    QVector<KitLine> out;
    if (ok)
        *ok = true;
    db::Query emp(dbc);
    if (!emp.run(QStringLiteral("SELECT kitvincula FROM empregados WHERE Matricula = :m"), {{QStringLiteral("m"), matricula}})) {
        if (ok)
            *ok = false;
        return out;
    }
    if (!emp.next() || emp.value(0).toString().trimmed().isEmpty())
        return out;
    const QString kit = emp.value(0).toString();
    const ItemKindDelivery &d = itemkind::delivery(kind);
    // Each kind keeps its code under its own column name in its kit table, so the quoted column is
    // spliced into the text; the values go in as bound parameters.
    const QString code = QStringLiteral("k.") + db::quoteIdentifier(d.kitCodeColumn);
    const bool epi = kind.letter == QChar('E');
    const QString tipo = epi ? QStringLiteral("COALESCE(k.tipo, '')") : QStringLiteral("''");
    // A blank tipo takes the name from epi by code. With a tipo set, the same column holds a group
    // code, and LIMIT 1 keeps the subquery to one row, because MySQL rejects a scalar subquery
    // that returns more.
    const QString nome = epi ? QStringLiteral("CASE WHEN COALESCE(k.tipo, '') = '' THEN (SELECT n.Nome FROM epi n WHERE n.Codigo = %1) "
                                              "ELSE (SELECT g.grupo FROM grupoepi g WHERE g.codigo = %1 LIMIT 1) END")
                                   .arg(code)
                             : QStringLiteral("(SELECT n.Nome FROM %1 n WHERE n.Codigo = %2)")
                                   .arg(db::quoteIdentifier(kind.catalogue), code);
    // One line per code (and tipo); what is held is every held row of the code.
    const QString sql =
        QStringLiteral("SELECT %1, %2, SUM(COALESCE(k.Quantidade, 0)), %3, "
                       "(SELECT COALESCE(SUM(h.Quantidade), 0) FROM %4 h WHERE h.Matricula = :m AND h.Codigo = %1) "
                       "FROM %5 k WHERE k.NomeKit = :kit GROUP BY %1, %2 ORDER BY %1, %2")
            .arg(code, tipo, nome, db::quoteIdentifier(kind.custodyTable), db::quoteIdentifier(d.kitTable));
    db::Query q(dbc);
    if (!q.run(sql, {{QStringLiteral("m"), matricula}, {QStringLiteral("kit"), kit}})) {
        if (ok)
            *ok = false;
        return out;
    }
    while (q.next()) {
        KitLine l;
        l.codigo = q.value(0).toString();
        l.tipo = q.value(1).toString();
        l.qtKit = q.value(2).toDouble();
        l.nome = q.value(3).toString();
        // Rounded to the nearest whole, halves away from zero: 2.5 held becomes 3.
        l.qtPoder = int(std::lround(q.value(4).toDouble()));
        out.push_back(l);
    }
    return out;
}

} // namespace tav::deliveries
