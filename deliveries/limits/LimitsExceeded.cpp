#include "deliveries/limits/LimitsExceeded.h"

#include "data/Db.h"
#include "deliveries/rules/DeliveryRules.h"

#include <cmath>

namespace tav::deliveries {

namespace {
QString t(const QString &name) { return db::quoteIdentifier(name); }

// Half to even in SQL, for a pending row's quantity: an exact half goes to the even
// neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2), everything else to the nearest.
QString roundEven(const QString &col)
{
    return QStringLiteral("(CASE WHEN %1 - FLOOR(%1) = 0.5 THEN 2 * FLOOR((%1 + 0.5) / 2) ELSE ROUND(%1) END)").arg(col);
}
} // namespace

double arredondaPar(double v) { return std::nearbyint(v); }

QString LimitsExceeded::sql(const ItemKind &kind, bool incluirIguais)
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    const QString pendingTermTest = d.pendingHasTerm ? QStringLiteral(" AND p.NumeroTermo IS NULL") : QString();
    const QString limit = QStringLiteral("(SELECT %1 FROM %2 l WHERE l.Codigo = %3 AND l.Limite > 0 AND "
                                         "COALESCE(l.Periodo, '') <> 'Sem limite')")
                              .arg(roundEven(QStringLiteral("l.Limite")), t(kind.catalogue));
    const QString over = QStringLiteral("%1 %2 ").arg(roundEven(QStringLiteral("total")),
                                                      incluirIguais ? QStringLiteral(">=") : QStringLiteral(">"));
    const QString pendingRows = QStringLiteral("FROM %1 p WHERE p.%2 >= :vdata%3").arg(t(d.pendingTable), t(d.pendingDate), pendingTermTest);
    // Each employee's history of an item summed in the order of the (Tipo, Codigo,
    // Matricula) index, its pending rows (few) added from a grouped derived table and
    // the limit compared per group, so only the pairs over the limit go on to the
    // joins; then the pairs with pending rows and no history in the period.
    return QStringLiteral(
               "SELECT a.Codigo, a.Matricula, e.Nome, c.Nome, c.Limite, c.Periodo, a.total FROM ("
               "SELECT h.Codigo, h.Matricula, SUM(h.Quantidade) + COALESCE(MAX(pp.q), 0) AS total FROM historicoenvios h "
               "LEFT JOIN (SELECT p.Codigo, p.Matricula, SUM(%1) AS q %2 GROUP BY p.Codigo, p.Matricula) pp "
               "ON pp.Codigo = h.Codigo AND pp.Matricula <=> h.Matricula "
               "WHERE h.Tipo = :vTipo AND h.Data >= :vdata GROUP BY h.Codigo, h.Matricula HAVING %3%4 "
               "UNION ALL "
               "SELECT p.Codigo, p.Matricula, SUM(%1) AS total %2 AND NOT EXISTS (SELECT 1 FROM historicoenvios h "
               "WHERE h.Tipo = :vTipo AND h.Codigo = p.Codigo AND h.Matricula <=> p.Matricula AND h.Data >= :vdata) "
               "GROUP BY p.Codigo, p.Matricula HAVING %3%5"
               ") a JOIN %6 c ON c.Codigo = a.Codigo LEFT JOIN empregados e ON e.Matricula = a.Matricula "
               "ORDER BY a.Codigo, a.Matricula")
        .arg(roundEven(QStringLiteral("p.Quantidade")), pendingRows, over, limit.arg(QStringLiteral("h.Codigo")),
             limit.arg(QStringLiteral("p.Codigo")), t(kind.catalogue));
}

QDate LimitsExceeded::primeiraData() const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT MIN(Data) AS data FROM historicoenvios")) || !q.next())
        return {};
    return q.value(0).toDate();
}

QVector<LimitRow> LimitsExceeded::consulta(const ItemKind &kind, const QDate &desde, bool incluirIguais, bool *ok) const
{
    QVector<LimitRow> out;
    db::Query q(m_db);
    const bool ran = q.run(sql(kind, incluirIguais), {{"vTipo", QString(kind.letter)}, {"vdata", desde}});
    if (ok)
        *ok = ran;
    while (ran && q.next()) {
        LimitRow r;
        r.codigo = q.value(0).toString();
        r.matricula = q.value(1).toString();
        r.empregado = q.value(2).toString();
        r.item = q.value(3).toString();
        r.limite = arredondaPar(q.value(4).toDouble());
        r.periodicidade = diasDoPeriodo(q.value(5).toString(), PeriodTable::LimitsReport);
        r.entregas = q.value(6).toDouble();
        const double e = arredondaPar(r.entregas);
        if (e > r.limite || (incluirIguais && e == r.limite))
            out << r;
    }
    return out;
}

QString LimitsExceeded::totDias(const QDate &desde, const QDate &hoje)
{
    return QStringLiteral("Tot dias: ") + QString::number(desde.isValid() ? std::llabs(desde.daysTo(hoje)) : 0);
}

QString LimitsExceeded::nomeDoTipo(const ItemKind &kind)
{
    if (kind == itemkind::tools())
        return QStringLiteral("Ferramentas");
    if (kind == itemkind::epis())
        return QStringLiteral("EPI");
    return QStringLiteral("Itens diversos");
}

} // namespace tav::deliveries
