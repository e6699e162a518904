/*
 * Turns the printed lines of a return term into database rows, all inside one transaction lambda.
 * The pending rows are claimed before history, vouchers, consumed marks and the register row are
 * written, so a line taken by another station stops the term early. The lambda gives up by
 * returning false and leaves either a refusal text for the user or a database error behind. After
 * the transaction, the outcome is turned into the result and its message.
 */
#include "terms/returnterms/core/ReturnTermRecorder.h"

#include "data/Db.h"
#include "returns/core/ReturnRecorder.h"
#include "terms/core/TermRegistration.h"

#include <algorithm>

namespace tav::terms {

using namespace recording;

namespace {

// A null of whatever type becomes a null Double, so the column is bound as a number; other values
// pass unchanged.
QVariant nullNumber(const QVariant &v) { return v.isNull() ? QVariant(QMetaType(QMetaType::Double)) : v; }

// Used for both ways of claiming, the stamped misc rows and the deleted EPI or tool rows.
const QString kGone = QStringLiteral("Um ou mais itens deste termo já não estão pendentes (termo emitido ou devolução "
                                     "estornada em outra estação). O termo não foi gravado; imprima-o novamente.");

} // namespace

// The number is chosen by the caller and written as given to the claimed or history rows, the
// vouchers, the consumed marks and the register. On failure ok stays false and message is filled;
// conflict tells a lost pending row from other failures.
ReturnRecordResult ReturnTermRecorder::registra(const ReturnTermKind &kind, int numero, const QString &matricula,
                                                const QVector<ReturnLine> &printed, const QString &observacoes)
{
    ReturnRecordResult res;
    const Moment at = moment();
    const QDate today = at.today;
    const QTime now = at.now;
    const bool misc = kind.kind == Kind::Misc;
    const ItemKindReturn &ret = *kind.ret;

    // Works on a sorted copy, so the caller's print order is untouched. With keys in ascending
    // order, two stations recording overlapping terms go for the shared rows in the same order,
    // which makes a deadlock less likely.
    QVector<ReturnLine> lines = printed;
    std::sort(lines.begin(), lines.end(),
              [](const ReturnLine &a, const ReturnLine &b) { return a.contador < b.contador; });

    QString refusal;
    QString dbError;
    const bool committed = db::inTransaction(m_db, [&](QSqlError *err) {
        // Cleared at the start of the lambda, so a repeated run could not report the refusal or
        // conflict of an earlier one.
        refusal.clear();
        res.conflict = false;
        // 1. The employee stays while the term is written.
        if (!holdEmployeeIn(m_db, matricula, &refusal, err))
            return false;
        // 5. Each printed row claimed, in key order.
        if (misc) {
            for (const ReturnLine &l : lines) {
                db::Query q(m_db);
                // Check and claim are one statement: NumeroTermo IS NULL lets the stamp succeed
                // only while no term holds the row, so there is no gap between reading and
                // writing. The days and daily values are stored along with it because a reprint
                // reads them back from this row.
                if (!q.run(QStringLiteral("UPDATE devolveinsumos SET NumeroTermo = :n, numdia = :d, totaldia = :t, "
                                          "valordia = :v WHERE Contador = :k AND Matricula = :m AND NumeroTermo IS NULL"),
                           {{QStringLiteral("n"), numero},
                            {QStringLiteral("d"), l.numdias},
                            {QStringLiteral("t"), l.totaldiaria},
                            {QStringLiteral("v"), l.valordiaItem},
                            {QStringLiteral("k"), l.contador},
                            {QStringLiteral("m"), matricula}})) {
                    *err = q.lastError();
                    return false;
                }
                // No affected row means the line is gone, belongs to another employee or already
                // carries a number. Returning false also undoes the stamps of the earlier lines:
                // if the third of five lines fails here, the first two become pending again.
                if (q.numRowsAffected() != 1) {
                    res.conflict = true;
                    refusal = kGone;
                    return false;
                }
            }
        } else {
            QVector<qint64> keys;
            keys.reserve(lines.size());
            for (const ReturnLine &l : lines)
                keys.push_back(l.contador);
            bool all = true;
            // The inner %1 is deliberate: arg puts the table name in for %1 and a literal "%1" for
            // %2, which leaves "... Contador IN (%1)" as the place for the key list.
            if (!claimByKeysIn(m_db,
                               QStringLiteral("DELETE FROM %1 WHERE Matricula = :m AND Contador IN (%2)")
                                   .arg(ret.pendingTable, QStringLiteral("%1")),
                               {{QStringLiteral("m"), matricula}}, keys, &all, err))
                return false;
            // The statement ran, but not every printed row was still there. This is a conflict
            // rather than a database error, so err is left alone and refusal carries the text.
            if (!all) {
                res.conflict = true;
                refusal = kGone;
                return false;
            }
            // History rows.
            QVector<QVariantList> history;
            history.reserve(lines.size());
            for (const ReturnLine &l : lines) {
                // Values are matched to the column list below by position alone. There are 24 in
                // both, and EPIs append CA to both for 25; a field added or moved here must be
                // added or moved there too.
                history.push_back({l.matricula, nullable(l.data), nullable(l.hora), l.codigo, nullText(l.motivo),
                                   nullText(l.motivoEntrega), l.quantidade, nullText(l.recibo), nullText(l.reciboD),
                                   l.numeroResp, nullText(l.presponsa), nullText(l.local), nullNumber(l.valordia),
                                   l.numdia, nullNumber(l.totaldia), nullable(l.dataEntrega),
                                   nullable(l.horaEntrega), nullNumber(l.qtdPagas), nullNumber(l.vale),
                                   nullNumber(l.qtdPendente), nullNumber(l.valorVale), nullText(l.patrimonio),
                                   nullText(l.contrato), numero});
                if (kind.kind == Kind::Epi)
                    history.back() << nullText(l.ca);
            }
            // The code and quantity columns have different names in the history tables, so they
            // come from the kind's record.
            QStringList cols{QStringLiteral("Matricula"), QStringLiteral("Data"), QStringLiteral("Hora"),
                             ret.historyCode, QStringLiteral("Motivo"), QStringLiteral("MotivoEntrega"),
                             ret.historyQuantity, QStringLiteral("Recibo"), QStringLiteral("ReciboD"),
                             QStringLiteral("NumeroResp"), QStringLiteral("PResponsa"), QStringLiteral("Local"),
                             QStringLiteral("valordia"), QStringLiteral("numdia"), QStringLiteral("totaldia"),
                             QStringLiteral("DataEntrega"), QStringLiteral("HoraEntrega"), QStringLiteral("QtdPagas"),
                             QStringLiteral("Vale"), QStringLiteral("QtdPendente"), QStringLiteral("ValorVale"),
                             QStringLiteral("Patrimonio"), QStringLiteral("Contrato"), QStringLiteral("NumeroDevol")};
            if (kind.kind == Kind::Epi)
                cols << QStringLiteral("CA");
            if (!insertRowsIn(m_db, ret.historyTable, cols, history, err))
                return false;
        }
        // Vouchers of the rows to be paid.
        QVector<QVariantList> vouchers;
        for (const ReturnLine &l : lines) {
            // Lines without a positive voucher amount create no voucher; a term with none skips
            // the insert altogether.
            if (l.valeValue() <= 0)
                continue;
            // A line without a valid date takes today's. The same value fills Data and DtVencto,
            // so the voucher falls due on its own date.
            const QVariant data = l.data.isValid() ? l.data : today;
            vouchers.push_back({l.matricula, numero, data, data, l.hora.isValid() ? l.hora : now, l.vale,
                                nullNumber(l.valorVale), kind.letter(), QStringLiteral("Vale"), l.codigo, 0});
        }
        if (!vouchers.isEmpty()
            && !insertRowsIn(m_db, QStringLiteral("vales"),
                             {QStringLiteral("Matricula"), QStringLiteral("NumeroDevol"), QStringLiteral("Data"),
                              QStringLiteral("DtVencto"), QStringLiteral("Hora"), QStringLiteral("Vale"),
                              QStringLiteral("ValorVale"), QStringLiteral("Tipo"), QStringLiteral("TipoVV"),
                              QStringLiteral("Item"), QStringLiteral("NParcela")},
                             vouchers, err))
            return false;
        // The consumed mark: only the return's own consumed row, only while unmarked.
        for (const ReturnLine &l : lines) {
            // Returns to other places have no consumed row to mark.
            if (l.local != returns::kConsumivel)
                continue;
            // The search key is rebuilt from the printed line because, for EPIs and tools, the
            // pending row has already been deleted in this transaction.
            returns::PendingLine p;
            p.matricula = l.matricula;
            p.codigo = l.codigo;
            p.data = l.data;
            p.hora = l.hora;
            p.quantidade = l.quantidade;
            p.patrimonio = l.patrimonio;
            p.local = l.local;
            returns::WriteOff found;
            if (!returns::ReturnRecorder::findWriteOffIn(m_db, *kind.item, p, true, &found, err))
                return false;
            // Finding another sort of write-off, or none, is not an error; the line is just left
            // unmarked.
            if (found.kind != returns::WriteOff::Consumed)
                continue;
            db::Query q(m_db);
            // The affected rows are not checked: a row that already bears a number keeps it, and
            // the term is still recorded.
            if (!q.run(QStringLiteral("UPDATE consumidos SET numerodevol = :n WHERE Contador = :k "
                                      "AND (numerodevol IS NULL OR numerodevol = 0)"),
                       {{QStringLiteral("n"), numero}, {QStringLiteral("k"), found.key}})) {
                *err = q.lastError();
                return false;
            }
        }
        // The register's "D" row; an existing one (a counter set back) is refused by its key.
        return insertRegisterIn(m_db, ret.registerTable, QStringLiteral("D"), numero, today, matricula,
                                semQuebras(observacoes), err);
    }, &dbError);

    if (committed) {
        res.ok = true;
        return res;
    }
    const QString head = QStringLiteral("O termo de devolução nº %1 não foi gravado.").arg(numero);
    // A refusal explains more to the user than a database error, so it wins when it is set. With
    // neither, the message is the first sentence alone, without a trailing line break.
    const QString reason = !refusal.isEmpty() ? refusal : dbError;
    res.message = reason.isEmpty() ? head : head + QLatin1Char('\n') + reason;
    return res;
}

} // namespace tav::terms
