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

QString LimitsExceeded::sql(const ItemKind &kind)
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    const QString items = QStringLiteral("SELECT Codigo FROM %1 WHERE Limite > 0 AND COALESCE(Periodo, '') <> 'Sem limite'")
                              .arg(t(kind.catalogue));
    const QString pendingTermTest = d.pendingHasTerm ? QStringLiteral(" AND p.NumeroTermo IS NULL") : QString();
    return QStringLiteral(
               "SELECT x.Codigo, x.Matricula, e.Nome, c.Nome, c.Limite, c.Periodo, SUM(x.q) FROM ("
               "SELECT h.Codigo, h.Matricula, h.Quantidade AS q FROM historicoenvios h "
               "WHERE h.Tipo = :vTipo AND h.Data >= :vdata AND h.Codigo IN (%1) "
               "UNION ALL "
               "SELECT p.Codigo, p.Matricula, %2 AS q FROM %3 p "
               "WHERE p.%4 >= :vdata%5 AND p.Codigo IN (%1)"
               ") x JOIN %6 c ON c.Codigo = x.Codigo LEFT JOIN empregados e ON e.Matricula = x.Matricula "
               "GROUP BY x.Codigo, x.Matricula ORDER BY x.Codigo, x.Matricula")
        .arg(items, roundEven(QStringLiteral("p.Quantidade")), t(d.pendingTable), t(d.pendingDate), pendingTermTest,
             t(kind.catalogue));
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
    const bool ran = q.run(sql(kind), {{"vTipo", QString(kind.letter)}, {"vdata", desde}});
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
