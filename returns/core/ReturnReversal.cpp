/*
 * Lists an employee's pending returns and undoes them, one line or all of them. A reversal reads
 * its line twice: once without a lock, to learn which location, employee and item must be locked,
 * and again under lock inside the transaction, where the real decisions are made. The body ends
 * early by returning false, either with words in refusal (a rule) or with the server's error in
 * err, and settle turns that into the result. estornaTodos simply feeds the counters from linhas
 * to estorna.
 */
#include "returns/core/ReturnReversal.h"

#include "data/Db.h"
#include "data/ItemKindReturn.h"
#include "stock/core/StockService.h"

namespace tav::returns {
namespace {

// Table and column names vary by item kind and cannot be bound as parameters, so they are quoted
// and pasted into the SQL.
QString t(const QString &name) { return db::quoteIdentifier(name); }
// An invalid date becomes a typed NULL, which the null-safe <=> comparisons below can match
// against an empty column.
QVariant orNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
// A null QString would be bound as NULL, and COALESCE(column, '') = NULL is never true; a non-null
// empty string keeps rows without an asset number or contract findable.
QVariant text(const QString &s) { return s.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(s); }
QVariant orNull(const QTime &h) { return h.isValid() ? QVariant(h) : QVariant(QMetaType(QMetaType::QTime)); }

const QString kJaEstornada = QStringLiteral("Esta devolução já foi estornada ou o termo de devolução já foi emitido.");
const QString kSemBaixa = QStringLiteral("Baixa da devolução não encontrada: o estorno não foi feito.");
const QString kValePago = QStringLiteral("O vale desta devolução já foi pago: o estorno não é possível.");

} // namespace

QString ReturnReversal::pergunta(const QString &nomeItem)
{
    return QStringLiteral("Deseja realmente estornar devolução de \r") + nomeItem + QStringLiteral(" ?");
}

QString ReturnReversal::perguntaTodos(const QString &nomeEmpregado)
{
    return QStringLiteral("Deseja realmente estornar as devolução de \r") + nomeEmpregado + QStringLiteral(" ?");
}

// The LEFT JOIN keeps lines whose item is no longer in the catalogue, with an empty nome. Only the
// columns selected here are filled: delivery date, term and voucher fields of row.line stay at
// their defaults, so a row from this list is for display and for its counter, not for rebuilding
// custody.
QList<ReversalRow> ReturnReversal::linhas(const ItemKind &kind, const QString &matricula, bool *ok)
{
    const ItemKindReturn &r = itemkind::returns(kind);
    QList<ReversalRow> out;
    db::Query q(m_db);
    q.setForwardOnly(true);
    const bool ran = q.run(QStringLiteral("SELECT p.Contador, p.Matricula, p.%1, p.Local, p.Patrimonio, p.Contrato, p.Recibo, "
                                          "p.Motivo, p.Data, p.Hora, p.Quantidade, c.Nome FROM %2 p "
                                          "LEFT JOIN %3 c ON c.Codigo = p.%1 WHERE p.Matricula = :m "
                                          "ORDER BY p.Data, p.Hora, p.Contador")
                               .arg(t(r.pendingCode), t(r.pendingTable), t(kind.catalogue)),
                           {{"m", matricula}});
    if (ok)
        *ok = ran;
    while (ran && q.next()) {
        ReversalRow row;
        row.line.contador = q.value(0).toInt();
        row.line.matricula = q.value(1).toString();
        row.line.codigo = q.value(2).toString();
        row.line.local = q.value(3).toString();
        row.line.patrimonio = q.value(4).toString();
        row.line.contrato = q.value(5).toString();
        row.line.recibo = q.value(6).toString();
        row.line.motivo = q.value(7).toString();
        row.line.data = q.value(8).toDate();
        row.line.hora = q.value(9).isNull() ? QTime() : q.value(9).toTime();
        row.line.quantidade = q.value(10).toDouble();
        row.nome = q.value(11).toString();
        out << row;
    }
    return out;
}

// Takes the lowest Matricula of the first table that yields a row. A query that fails is passed
// over just like an empty table.
QString ReturnReversal::primeiraMatricula()
{
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
        db::Query q(m_db);
        if (q.run(QStringLiteral("SELECT Matricula FROM %1 ORDER BY Matricula LIMIT 1").arg(t(itemkind::returns(*k).pendingTable)))
            && q.next())
            return q.value(0).toString();
    }
    return QString();
}

ReversalResult ReturnReversal::estorna(const ItemKind &kind, int contador)
{
    ReversalResult out;
    const ItemKindReturn &kr = itemkind::returns(kind);
    PendingLine seen;
    bool found = false;
    QSqlError e0;
    // This read takes no lock, because the location, employee and catalogue rows must be locked
    // before the line itself; it only supplies the keys for those locks.
    if (!ReturnRecorder::readPendingLineIn(m_db, kind, contador, false, &seen, &found, &e0)) {
        out.message = db::errorText(e0);
        return out;
    }
    if (!found) {
        out.refused = true;
        out.message = kJaEstornada;
        return out;
    }
    QString refusal, error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // settle reports a refusal whenever this text is not empty, so each run of the body has to
        // start without words left from an earlier one.
        refusal.clear();
        if (!ReturnRecorder::shareLocationIn(m_db, seen.local, err))
            return false;
        bool empFound = false;
        QString setor, supervisores;
        if (!ReturnRecorder::lockEmployeeIn(m_db, seen.matricula, &empFound, nullptr, err, &setor, &supervisores))
            return false;
        if (!empFound) {
            refusal = QStringLiteral("Matrícula não encontrada");
            return false;
        }
        QHash<QString, CatalogueItem> items;
        if (!ReturnRecorder::lockCatalogueIn(m_db, kind, {seen.codigo}, &items, err))
            return false;
        // The catalogue row is required even when the quantity only goes back to an existing
        // custody row; a new row also takes its life and unit from it.
        if (!items.contains(seen.codigo)) {
            refusal = ReturnRecorder::itemNaoEncontrado(kind);
            return false;
        }
        const CatalogueItem &item = items[seen.codigo];
        // Claim the line: the one statement that can take it from another workstation.
        PendingLine line;
        bool lineFound = false;
        if (!ReturnRecorder::readPendingLineIn(m_db, kind, contador, true, &line, &lineFound, err))
            return false;
        // The locks above were chosen from the first read. If the line now names another item or
        // location, they cover the wrong rows, so the reversal stops rather than lock out of
        // order.
        if (!lineFound || line.codigo != seen.codigo || line.local != seen.local) {
            refusal = kJaEstornada;
            return false;
        }
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM %1 WHERE Contador = :k").arg(t(kr.pendingTable)), {{"k", contador}})) {
            *err = del.lastError();
            return false;
        }
        if (del.numRowsAffected() != 1) {
            refusal = kJaEstornada;
            return false;
        }
        // Where the quantity went: the marker names a write-off row, anything else a location.
        WriteOff wo;
        const bool writtenOff = line.local == kIrrecuperavel || line.local == kConsumivel;
        // For a written-off return the line's Local holds only the marker. The place the item
        // really left is in the write-off row, so without that row the custody Local could not be
        // restored.
        if (writtenOff) {
            if (!ReturnRecorder::findWriteOffIn(m_db, kind, line, true, &wo, err))
                return false;
            if (wo.kind == WriteOff::None) {
                refusal = kSemBaixa;
                return false;
            }
        }
        // The voucher of the return; a paid one stays, and so does the return.
        db::Query vale(m_db);
        // The term number narrows the search only when the line has one; with a NULL
        // termoDevolucao, employee, item, moment and kind letter are enough. The date and hour use
        // <=> so that empty ones still match.
        if (!vale.run(QStringLiteral("SELECT Contador, datapagto FROM vales WHERE Matricula = :m AND Item = :c AND Data <=> :d "
                                     "AND Hora <=> :h AND Tipo = :t AND (:n IS NULL OR NumeroDevol = :n2) "
                                     "ORDER BY Contador LIMIT 1 FOR UPDATE"),
                      {{"m", line.matricula}, {"c", line.codigo}, {"d", orNull(line.data)}, {"h", orNull(line.hora)},
                       {"t", QString(kind.letter)}, {"n", line.termoDevolucao}, {"n2", line.termoDevolucao}})) {
            *err = vale.lastError();
            return false;
        }
        int valeKey = 0;
        if (vale.next()) {
            // A filled datapagto means paid. Refusing here also gives up the delete of the line
            // made above, as the transaction does not commit.
            if (!vale.value(1).isNull()) {
                refusal = kValePago;
                return false;
            }
            valeKey = vale.value(0).toInt();
        }
        // The sign is negative because the return had added to stock: a return of 3 takes 3 out of
        // line.local. A written-off quantity skips this step. StockService can refuse the movement
        // with its own words.
        if (!writtenOff
            && !StockService::movimentaEstoqueIn(m_db, kind, line.codigo, line.local, -line.quantidade, err, &refusal))
            return false;
        // Back into the custody row of the delivery, or a new one dated as the delivery.
        const QString local = writtenOff ? wo.local : line.local;
        // These keys identify the delivery, not the return: dataEntrega and horaEntrega are
        // compared, and an empty asset number matches both NULL and ''.
        QString where = QStringLiteral("Matricula = :m AND Codigo = :c AND Data <=> :d AND Hora <=> :h "
                                       "AND COALESCE(Patrimonio, '') = :p");
        QVariantMap keys{{"m", line.matricula}, {"c", line.codigo}, {"d", orNull(line.dataEntrega)},
                         {"h", orNull(line.horaEntrega)}, {"p", text(line.patrimonio)}};
        // For these kinds the contract is part of the match too, so the quantity is not added to a
        // row of another contract.
        if (kr.custodyNeedsTerm) {
            where += QStringLiteral(" AND COALESCE(Contrato, '') = :ct");
            keys.insert(QStringLiteral("ct"), text(line.contrato));
        }
        db::Query cust(m_db);
        // If several rows match, the one with the lowest counter receives the whole quantity.
        if (!cust.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 LIMIT 1 FOR UPDATE")
                          .arg(t(kind.custodyCounter), t(kind.custodyTable), where),
                      keys)) {
            *err = cust.lastError();
            return false;
        }
        db::Query w(m_db);
        if (cust.next()) {
            // A partial return left this row behind: with 2 still held and 3 returned, it goes
            // back to 5. COALESCE counts an empty quantity as 0, since NULL + 3 would stay NULL.
            if (!w.run(QStringLiteral("UPDATE %1 SET Quantidade = COALESCE(Quantidade, 0) + :q WHERE %2 = :k")
                           .arg(t(kind.custodyTable), t(kind.custodyCounter)),
                       {{"q", line.quantidade}, {"k", cust.value(0)}})) {
                *err = w.lastError();
                return false;
            }
        } else {
            // The return had emptied and deleted the row, so it is rebuilt. Delivery data come
            // from the pending line, but the sector, supervisors, life and unit are the present
            // ones of the employee and the catalogue.
            QStringList cols = {QStringLiteral("Matricula"), QStringLiteral("Codigo"), QStringLiteral("Patrimonio"),
                                QStringLiteral("Contrato"), QStringLiteral("Data"), QStringLiteral("Hora"),
                                QStringLiteral("Setor"), kr.custodyTerm, kind.lifeColumn, QStringLiteral("Motivo"),
                                QStringLiteral("Recibo"), QStringLiteral("Local"), QStringLiteral("Quantidade")};
            QVariantList vals = {line.matricula, line.codigo, line.patrimonio, line.contrato, orNull(line.dataEntrega),
                                 orNull(line.horaEntrega), setor, line.numeroResp, item.vidaUtil, line.motivoEntrega,
                                 line.recibo, local, line.quantidade};
            if (kr.custodyHasSupervisor) {
                cols << QStringLiteral("Supervisor") << QStringLiteral("Unidade");
                vals << supervisores << item.unidade;
            }
            // A CA expiry is written only when later than 1900-01-01; that day itself, anything
            // earlier and an invalid date all become NULL.
            if (kr.custodyHasCA) {
                cols << QStringLiteral("CA") << QStringLiteral("DtVenceCA");
                vals << line.ca
                     << (line.dtVenceCA.isValid() && line.dtVenceCA > QDate(1900, 1, 1) ? QVariant(line.dtVenceCA)
                                                                                         : QVariant(QMetaType(QMetaType::QDate)));
            }
            if (kr.custodyNeedsTerm) {
                cols << QStringLiteral("TermoI");
                vals << QStringLiteral("S");
            }
            QVariantMap binds;
            const QString insert = insertInto(kind.custodyTable, cols, vals, &binds);
            if (!w.run(insert, binds)) {
                *err = w.lastError();
                return false;
            }
        }
        // wo.key is a Contador in consumidos but a Numero in irrecuperavel, so wo.kind must choose
        // the table.
        if (wo.kind != WriteOff::None) {
            db::Query d(m_db);
            const bool done = wo.kind == WriteOff::Consumed
                ? d.run(QStringLiteral("DELETE FROM consumidos WHERE Contador = :k"), {{"k", wo.key}})
                : d.run(QStringLiteral("DELETE FROM irrecuperavel WHERE Numero = :k"), {{"k", wo.key}});
            if (!done) {
                *err = d.lastError();
                return false;
            }
        }
        // Zero means no voucher was found; any other key belongs to an unpaid one, still locked by
        // the select above.
        if (valeKey) {
            db::Query d(m_db);
            if (!d.run(QStringLiteral("DELETE FROM vales WHERE Contador = :k"), {{"k", valeKey}})) {
                *err = d.lastError();
                return false;
            }
        }
        return true;
    }, &error);
    settle(out, ok, refusal, error);
    return out;
}

// Each line commits by itself, so one that fails leaves the earlier reversals in place. The
// skipped count includes database errors as well as refusals.
int ReturnReversal::estornaTodos(const ItemKind &kind, const QString &matricula, int *refused)
{
    int done = 0, skipped = 0;
    for (const ReversalRow &r : linhas(kind, matricula)) {
        if (estorna(kind, r.line.contador).ok)
            ++done;
        else
            ++skipped;
    }
    if (refused)
        *refused = skipped;
    return done;
}

} // namespace tav::returns
