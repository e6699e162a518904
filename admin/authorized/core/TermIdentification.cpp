/*
 * Lists returned items from one of three history tables and links a return to the term number of
 * the delivery it came from. A fixed description of the chosen table supplies the table and column
 * names that the SQL texts are built from, while values are bound. Data runs from page() to a
 * chosen row, from that row to deliveries(), which offers candidate term numbers, and back through
 * setNumeroResp() by the row's key. The calls share only the database handle, so the same history
 * must be passed to them for one row.
 */
#include "admin/authorized/core/TermIdentification.h"

#include "data/Db.h"

namespace tav::authorized {

namespace {
// Names put into the SQL as text, since identifiers cannot be bound; they must stay fixed
// literals. The order entry carries the alias h of the listing query, and kind is the letter that
// deliveries() compares with Tipo.
struct History {
    const char *table, *key, *code, *quantity, *devol, *catalogue, *order, *kind;
};
const History &historyOf(ReturnHistory h)
{
    static const History epi{"histepi", "Contador", "EPI", "Quantidade", "NumeroDevol", "epi",
                             "h.Matricula, h.EPI, h.Data, h.Hora, h.Contrato", "E"};
    static const History tool{"histdev", "Cotador", "Ferramenta", "Quant", "NumeroDevol", "itens", "h.Matricula", "F"};
    static const History misc{"devolveinsumos", "Contador", "Codigo", "Quantidade", "NumeroTermo", "insumos",
                              "h.Matricula, h.Codigo, h.Data, h.Patrimonio, h.Contrato", "I"};
    switch (h) {
    case ReturnHistory::Epi: return epi;
    case ReturnHistory::Tool: return tool;
    default: return misc;
    }
}
} // namespace

QVector<ReturnRow> TermIdentification::page(ReturnHistory h, const TermFilter &f, int offset, int limit, bool *ok) const
{
    const History &t = historyOf(h);
    // The always-true condition lets each filter below append itself with AND, whichever of them
    // apply.
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantMap b{{QStringLiteral("off"), offset}, {QStringLiteral("lim"), limit}};
    if (f.which == TermFilter::Which::WithoutTerm)
        where += QStringLiteral(" AND h.NumeroResp IS NULL");
    else if (f.which == TermFilter::Which::WithTerm)
        where += QStringLiteral(" AND h.NumeroResp IS NOT NULL");
    if (f.matricula != QLatin1String("00000000")) {
        where += QStringLiteral(" AND h.Matricula = :m");
        b.insert(QStringLiteral("m"), f.matricula);
    }
    if (f.de.isValid() && f.ate.isValid()) {
        where += QStringLiteral(" AND h.Data >= :de AND h.Data <= :ate");
        b.insert(QStringLiteral("de"), f.de);
        b.insert(QStringLiteral("ate"), f.ate);
    }
    // The key last keeps the pages apart where the order has ties.
    const QString sql = QStringLiteral("SELECT h.%1, h.Matricula, h.Data, h.Hora, h.%2, c.Nome, h.%3, h.%4, h.NumeroResp "
                                       "FROM %5 h LEFT JOIN %6 c ON c.Codigo = h.%2%7 ORDER BY %8, h.%1 "
                                       "LIMIT :lim OFFSET :off")
                            .arg(QLatin1String(t.key), QLatin1String(t.code), QLatin1String(t.quantity),
                                 QLatin1String(t.devol), QLatin1String(t.table), QLatin1String(t.catalogue), where,
                                 QLatin1String(t.order));
    // The left join keeps a return whose code has left the catalogue; its description is then
    // empty. An empty list can mean no match or a failed read, which only ok tells apart.
    QVector<ReturnRow> rows;
    db::Query q(m_db);
    const bool read = q.run(sql, b);
    if (ok)
        *ok = read;
    while (read && q.next()) {
        ReturnRow r;
        r.key = q.value(0).toInt();
        r.matricula = q.value(1).toString();
        r.data = q.value(2).toDate();
        r.hora = q.value(3).toTime();
        r.codigo = q.value(4).toString();
        r.descricao = q.value(5).toString();
        r.quantidade = q.value(6).toDouble();
        r.numeroDevol = q.value(7);
        r.numeroResp = q.value(8);
        rows.append(r);
    }
    return rows;
}

bool TermIdentification::setNumeroResp(ReturnHistory h, int key, const QVariant &numero, QString *error) const
{
    const History &t = historyOf(h);
    db::Query q(m_db);
    // A null number is bound as a typed integer null, so clearing makes the row match the
    // NumeroResp IS NULL filter of page() again.
    if (!q.run(QStringLiteral("UPDATE %1 SET NumeroResp = :n WHERE %2 = :k").arg(QLatin1String(t.table), QLatin1String(t.key)),
               {{QStringLiteral("n"), numero.isNull() ? QVariant(QMetaType(QMetaType::Int)) : numero},
                {QStringLiteral("k"), key}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

QVector<DeliveryTerm> TermIdentification::deliveries(ReturnHistory h, const ReturnRow &row, bool *ok) const
{
    // Deliveries of every kind, misc items too, come from the delivery history.
    db::Query q(m_db);
    // The return's own day counts: a return of 10 May finds deliveries of 10 May and 3 May, but
    // not of 11 May. Contador puts the later of two deliveries on one day first.
    const bool read = q.run(QStringLiteral("SELECT Data, NumeroTermo FROM historicoenvios WHERE Data <= :d AND Codigo = :c "
                                           "AND Tipo = :t AND Matricula = :m ORDER BY Data DESC, Contador DESC"),
                            {{QStringLiteral("d"), row.data}, {QStringLiteral("c"), row.codigo},
                             {QStringLiteral("t"), QString::fromLatin1(historyOf(h).kind)},
                             {QStringLiteral("m"), row.matricula}});
    if (ok)
        *ok = read;
    QVector<DeliveryTerm> out;
    while (read && q.next())
        out.append({q.value(0).toDate(), q.value(1)});
    return out;
}

} // namespace tav::authorized
