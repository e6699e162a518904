/*
 * Gives untermed deliveries back to stock, either from the pending table or from the counter's
 * list. pendentes and doBalcao bring both sources into the same line type for display.
 * retornaPendentes takes the chosen rows one by one through retornaPendente, which opens a
 * transaction and repeats it when the row changed meanwhile; retornaPendenteIn does the work
 * inside it: read, move stock, lock, compare, delete. The stock is moved before the row is locked,
 * so an outcome found after that point has to be rolled back. retornaDoBalcao leaves the work to
 * CounterList.
 */
#include "deliveries/backtostock/BackToStock.h"

#include "data/Db.h"
#include "deliveries/counter/CounterList.h"
#include "data/Columns.h"
#include "platform/Days.h"
#include "stock/core/StockService.h"

#include <QSet>

namespace tav::deliveries {

namespace {
QString t(const QString &name) { return db::quoteIdentifier(name); }

// The pending row's untermed test (misc items stay pending until their term number).
QString untermed(const ItemKind &kind)
{
    return itemkind::delivery(kind).pendingHasTerm ? QStringLiteral(" AND (NumeroTermo IS NULL OR NumeroTermo = 0)")
                                                   : QString();
}

struct Source {
    bool found = false;
    QString codigo, local;
    QVariant quantidade;
};

// Returns false only on a query error; a missing or already termed row is a success with
// out->found false. With lock set, the row stays locked until the caller's transaction ends.
bool readSource(QSqlDatabase dbc, const ItemKind &kind, int contador, bool lock, Source *out, QSqlError *err)
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT Codigo, Local, Quantidade FROM %1 WHERE %2 = :n%3%4")
                   .arg(t(d.pendingTable), t(d.pendingCounter), untermed(kind),
                        lock ? QStringLiteral(" FOR UPDATE") : QString()),
               {{"n", contador}})) {
        *err = q.lastError();
        return false;
    }
    *out = Source{};
    if (q.next()) {
        out->found = true;
        db::readFields(q, out->codigo, out->local, out->quantidade);
    }
    return true;
}
} // namespace

QString BackToStockLine::texto() const
{
    return QStringLiteral("%1 %2 %3 %4 %5 (%6)")
        .arg(shownDate(data), hora.toString(QStringLiteral("HH:mm")), codigo, nome,
             patrimonio, local);
}

QVector<BackToStockLine> BackToStock::pendentes(const ItemKind &kind, const QString &matricula, bool *ok) const
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    QString where = QStringLiteral("p.Matricula = :vMatr");
    if (d.pendingHasTerm)
        where += QStringLiteral(" AND p.Quantidade > 0 AND (p.NumeroTermo IS NULL OR p.NumeroTermo = 0)");
    db::Query q(m_db);
    // The inner join leaves out a pending row whose code has no catalogue entry. The row's counter
    // comes last in the order, so rows equal in name and asset number keep a fixed sequence.
    const bool ran = q.run(QStringLiteral("SELECT p.%1, p.%2, p.Hora, p.Codigo, p.Patrimonio, p.Quantidade, p.Local, c.Nome "
                                          "FROM %3 p JOIN %4 c ON c.Codigo = p.Codigo WHERE %5 "
                                          "ORDER BY c.Nome, p.Patrimonio, p.%1")
                               .arg(t(d.pendingCounter), t(d.pendingDate), t(d.pendingTable), t(kind.catalogue), where),
                           {{"vMatr", matricula}});
    if (ok)
        *ok = ran;
    QVector<BackToStockLine> out;
    while (ran && q.next()) {
        BackToStockLine l;
        db::readFields(q, l.contador, l.data, l.hora, l.codigo, l.patrimonio, l.quantidade, l.local, l.nome);
        out << l;
    }
    return out;
}

QVector<BackToStockLine> BackToStock::doBalcao(const CounterList &list, const ItemKind &kind, bool *ok)
{
    QVector<BackToStockLine> out;
    for (const CounterRow &r : list.linhas(&kind, ok)) {
        BackToStockLine l;
        l.contador = r.contador;
        l.data = r.data;
        l.hora = r.hora;
        l.codigo = r.codigo;
        l.nome = r.nome;
        l.patrimonio = r.patrimonio;
        l.local = r.local;
        l.quantidade = r.quantidade;
        out << l;
    }
    return out;
}

bool BackToStock::retornaPendenteIn(QSqlDatabase dbc, const ItemKind &kind, int contador, Outcome *outcome,
                                    QSqlError *err, QString *refusal)
{
    // Read first without a lock: the stock locks (location, catalogue, stock row) come
    // before the pending row's, as in every delivery; the row is then locked and
    // compared with what was read.
    Source before;
    if (!readSource(dbc, kind, contador, false, &before, err))
        return false;
    if (!before.found) {
        *outcome = Outcome::Gone;
        return true;
    }
    QString why;
    if (!StockService::movimentaEstoqueIn(dbc, kind, before.codigo, before.local, before.quantidade.toDouble(), err,
                                          &why)) {
        // The movement failed without a database error, which is how a refusal by the stock is
        // told from a failed query.
        if (err->type() == QSqlError::NoError) {
            *outcome = Outcome::Refused;
            if (refusal)
                *refusal = why;
        }
        return false;
    }
    Source locked;
    if (!readSource(dbc, kind, contador, true, &locked, err))
        return false;
    if (!locked.found) {
        *outcome = Outcome::Gone; // termed or taken back meanwhile: the movement is rolled back
        return false;
    }
    // The movement used the values read without a lock. If the quantity went from 2 to 1 in
    // between, 2 were put back for a row that now holds 1, so the movement has to be undone.
    if (locked.codigo != before.codigo || locked.local != before.local || locked.quantidade != before.quantidade) {
        *outcome = Outcome::Changed;
        return false;
    }
    const ItemKindDelivery &d = itemkind::delivery(kind);
    db::Query del(dbc);
    if (!del.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :n%3").arg(t(d.pendingTable), t(d.pendingCounter), untermed(kind)),
                 {{"n", contador}})) {
        *err = del.lastError();
        return false;
    }
    // The DELETE repeats the untermed test. Unless exactly one row went, the stock was raised with
    // no row removed for it, and false makes the caller roll back.
    if (del.numRowsAffected() != 1) {
        *outcome = Outcome::Gone;
        return false;
    }
    *outcome = Outcome::Returned;
    return true;
}

BackToStock::LineResult BackToStock::retornaPendente(const ItemKind &kind, int contador)
{
    LineResult res;
    // Only Changed leads to another attempt, five in all at most, each in a new transaction that
    // reads the row again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QString error, refusal;
        Outcome outcome = Outcome::Gone;
        const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
            outcome = Outcome::Gone;
            refusal.clear();
            return retornaPendenteIn(m_db, kind, contador, &outcome, err, &refusal);
        }, &error);
        res.outcome = outcome;
        if (ok)
            return res;
        // ok is false for database errors and for refusals alike; an error text marks the former.
        // Gone and Refused leave further down with failed still false, which lets a run go on to
        // its next line.
        if (!error.isEmpty()) {
            res.failed = true;
            res.message = error;
            return res;
        }
        if (outcome == Outcome::Changed)
            continue; // another workstation changed the row between the read and the lock
        res.message = refusal;
        return res;
    }
    res.failed = true;
    res.message = QStringLiteral("O registro foi alterado por outra estação. Tente novamente.");
    return res;
}

// Example: of rows 4, 7 and 9, if the stock refuses 7, returned is 2, skipped is 1 and ok stays
// true. A database error at 7 would leave 4 returned and 9 untouched.
BackToStock::RunResult BackToStock::retornaPendentes(const ItemKind &kind, const QVector<int> &contadores)
{
    RunResult run;
    for (int contador : contadores) {
        const LineResult r = retornaPendente(kind, contador);
        if (r.failed) {
            run.ok = false;
            run.failedContador = contador;
            run.error = r.message;
            return run;
        }
        if (r.outcome == Outcome::Returned) {
            ++run.returned;
        } else {
            ++run.skipped;
            if (r.outcome == Outcome::Refused && !r.message.isEmpty())
                run.refusals << r.message;
        }
    }
    return run;
}

BackToStock::RunResult BackToStock::retornaDoBalcao(CounterList &list, const ItemKind &kind, const QVector<int> &contadores)
{
    RunResult run;
    bool ok = true;
    // The list is read once, before the first row is given back. If that read fails, nothing is
    // returned and failedContador stays 0, as no single row is to blame.
    QSet<int> onList;
    for (const CounterRow &r : list.linhas(&kind, &ok))
        onList.insert(r.contador);
    if (!ok) {
        run.ok = false;
        run.error = QStringLiteral("Não foi possível ler a lista do balcão.");
        return run;
    }
    for (int contador : contadores) {
        if (!onList.contains(contador)) {
            ++run.skipped;
            continue;
        }
        QString error;
        if (!list.devolve(contador, &error)) {
            run.ok = false;
            run.failedContador = contador;
            run.error = error;
            return run;
        }
        ++run.returned;
    }
    return run;
}

} // namespace tav::deliveries
