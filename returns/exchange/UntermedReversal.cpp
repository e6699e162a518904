/*
 * Lists the deliveries of an employee that still wait for a term and takes them back one by one.
 * Table and column names come from the description of the item kind, so one query and one reversal
 * path serve the different kinds. estornaGeral() repeats estorna(), which leaves the stock work to
 * BackToStock and translates its answer for the caller.
 */
#include "returns/exchange/UntermedReversal.h"

#include "data/Db.h"
#include "deliveries/backtostock/BackToStock.h"

namespace tav::returns {
namespace {
// Identifiers cannot be bound as query values, so they are put into the SQL text in quoted form.
QString t(const QString &name) { return db::quoteIdentifier(name); }
} // namespace

QString UntermedReversal::naoPendente(const QString &codigo)
{
    return QStringLiteral("A entrega de %1 não está mais aguardando termo; nada foi estornado.").arg(codigo);
}

QVector<UntermedRow> UntermedReversal::linhas(const ItemKind &kind, const QString &matricula, bool *ok) const
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    // This flag drives three differences: the filter on the term number, the unit taken from the
    // catalogue instead of the pending row, and NULL in place of the sector. The NULL keeps the
    // column positions equal, so the fixed indexes below fit each kind.
    const bool misc = d.pendingHasTerm;
    QString where = QStringLiteral("p.Matricula = :m");
    if (misc)
        where += QStringLiteral(" AND (p.NumeroTermo IS NULL OR p.NumeroTermo = 0)");
    db::Query q(m_db);
    // The left join keeps rows whose item is missing from the catalogue; they appear with an empty
    // name.
    const bool ran = q.run(
        QStringLiteral("SELECT p.%1, p.Matricula, p.%2, p.Hora, p.Codigo, p.Patrimonio, c.Nome, %3, p.Motivo, %4, "
                       "p.Local, p.Quantidade, p.%5 FROM %6 p LEFT JOIN %7 c ON c.Codigo = p.Codigo WHERE %8 "
                       "ORDER BY p.Codigo, p.%1")
            .arg(t(d.pendingCounter), t(d.pendingDate), misc ? QStringLiteral("c.Unidade") : QStringLiteral("p.Unidade"),
                 misc ? QStringLiteral("NULL") : QStringLiteral("p.") + t(d.sectorColumn), t(d.pendingLife),
                 t(d.pendingTable), t(kind.catalogue), where),
        {{"m", matricula}});
    if (ok)
        *ok = ran;
    QVector<UntermedRow> out;
    // A failed query gives an empty list, the same as an employee with nothing pending; only *ok
    // tells the two apart.
    while (ran && q.next()) {
        UntermedRow r;
        r.contador = q.value(0).toInt();
        r.matricula = q.value(1).toString();
        r.data = q.value(2).toDate();
        r.hora = q.value(3).isNull() ? QTime() : q.value(3).toTime();
        r.codigo = q.value(4).toString();
        r.patrimonio = q.value(5).toString();
        r.nome = q.value(6).toString();
        r.unidade = q.value(7).toString();
        r.motivo = q.value(8).toString();
        r.setor = q.value(9).toString();
        r.local = q.value(10).toString();
        r.quantidade = q.value(11).toDouble();
        // Kept as a QVariant so that a NULL life stays different from 0.
        r.vidaUtil = q.value(12);
        out << r;
    }
    return out;
}

UntermedResult UntermedReversal::estorna(const ItemKind &kind, int contador, const QString &codigoVisto)
{
    using deliveries::BackToStock;
    UntermedResult res;
    // The code, for the message of a row no longer pending.
    QString codigo = codigoVisto;
    // Read before the reversal, because a successful one removes the row.
    if (codigo.isEmpty()) {
        const ItemKindDelivery &d = itemkind::delivery(kind);
        db::Query q(m_db);
        if (q.run(QStringLiteral("SELECT Codigo FROM %1 WHERE %2 = :n").arg(t(d.pendingTable), t(d.pendingCounter)),
                  {{"n", contador}})
            && q.next())
            codigo = q.value(0).toString();
    }
    const BackToStock::LineResult r = BackToStock(m_db).retornaPendente(kind, contador);
    if (r.failed) {
        res.failed = true;
        res.message = r.message;
        return res;
    }
    switch (r.outcome) {
    case BackToStock::Outcome::Returned:
        res.ok = true;
        break;
    // A refusal sets none of the three flags; only the message tells about it.
    case BackToStock::Outcome::Refused:
        res.message = r.message;
        break;
    default:
        res.gone = true;
        res.message = naoPendente(codigo);
        break;
    }
    return res;
}

UntermedRun UntermedReversal::estornaGeral(const ItemKind &kind, const QVector<int> &contadores)
{
    UntermedRun run;
    // With counters 7, 8 and 9, a refusal at 8 adds a message and 9 is still tried. A database
    // error at 8 ends the run: 7 stays reversed and 9 is not touched.
    for (int contador : contadores) {
        const UntermedResult r = estorna(kind, contador);
        if (r.failed) {
            run.failed = true;
            run.error = r.message;
            return run;
        }
        if (r.ok)
            ++run.reversed;
        else if (!r.message.isEmpty())
            run.messages << r.message;
    }
    return run;
}

} // namespace tav::returns
