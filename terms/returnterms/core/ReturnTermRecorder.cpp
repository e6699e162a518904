#include "terms/returnterms/core/ReturnTermRecorder.h"

#include "data/Db.h"
#include "platform/Clock.h"
#include "returns/core/ReturnRecorder.h"

#include <algorithm>

namespace tav::terms {

namespace {

QVariant nullable(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant nullable(const QTime &t) { return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QTime)); }
QVariant nullText(const QString &s) { return s.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
QVariant nullNumber(const QVariant &v) { return v.isNull() ? QVariant(QMetaType(QMetaType::Double)) : v; }

bool insertRows(QSqlDatabase db, const QString &table, const QStringList &columns, const QVector<QVariantList> &rows,
                QSqlError *err)
{
    constexpr int chunk = 100;
    for (int start = 0; start < rows.size(); start += chunk) {
        const int end = std::min<int>(rows.size(), start + chunk);
        QStringList tuples;
        QVariantMap binds;
        for (int r = start; r < end; ++r) {
            QStringList marks;
            for (int c = 0; c < columns.size(); ++c) {
                const QString name = QStringLiteral("v%1_%2").arg(r - start).arg(c);
                marks << QLatin1Char(':') + name;
                binds.insert(name, rows.at(r).at(c));
            }
            tuples << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        db::Query q(db);
        if (!q.run(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                       .arg(table, columns.join(QStringLiteral(", ")), tuples.join(QLatin1Char(','))),
                   binds)) {
            *err = q.lastError();
            return false;
        }
    }
    return true;
}

const QString kGone = QStringLiteral("Um ou mais itens deste termo já não estão pendentes (termo emitido ou devolução "
                                     "estornada em outra estação). O termo não foi gravado; imprima-o novamente.");

} // namespace

ReturnRecordResult ReturnTermRecorder::registra(const ReturnTermKind &kind, int numero, const QString &matricula,
                                                const QVector<ReturnLine> &printed, const QString &observacoes)
{
    ReturnRecordResult res;
    const QDateTime moment = tav::now();
    const QDate today = moment.date();
    const QTime now = QTime(moment.time().hour(), moment.time().minute(), moment.time().second());
    const bool misc = kind.kind == Kind::Misc;
    const ItemKindReturn &ret = *kind.ret;

    QVector<ReturnLine> lines = printed;
    std::sort(lines.begin(), lines.end(),
              [](const ReturnLine &a, const ReturnLine &b) { return a.contador < b.contador; });

    QString refusal;
    QString dbError;
    const bool committed = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        res.conflict = false;
        // 1. The employee stays while the term is written.
        {
            db::Query q(m_db);
            if (!q.run(QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
                       {{QStringLiteral("m"), matricula}})) {
                *err = q.lastError();
                return false;
            }
            if (!q.next()) {
                refusal = QStringLiteral("Matrícula não encontrada");
                return false;
            }
        }
        // 5. Each printed row claimed, in key order.
        if (misc) {
            for (const ReturnLine &l : lines) {
                db::Query q(m_db);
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
                if (q.numRowsAffected() != 1) {
                    res.conflict = true;
                    refusal = kGone;
                    return false;
                }
            }
        } else {
            for (int start = 0; start < lines.size(); start += 200) {
                const int end = std::min<int>(lines.size(), start + 200);
                QStringList marks;
                QVariantMap b{{QStringLiteral("m"), matricula}};
                for (int i = start; i < end; ++i) {
                    const QString name = QStringLiteral("k%1").arg(i - start);
                    marks << QLatin1Char(':') + name;
                    b.insert(name, lines.at(i).contador);
                }
                db::Query q(m_db);
                if (!q.run(QStringLiteral("DELETE FROM %1 WHERE Matricula = :m AND Contador IN (%2)")
                               .arg(ret.pendingTable, marks.join(QLatin1Char(','))),
                           b)) {
                    *err = q.lastError();
                    return false;
                }
                // Keys are distinct: as many rows as keys means one row each.
                if (q.numRowsAffected() != end - start) {
                    res.conflict = true;
                    refusal = kGone;
                    return false;
                }
            }
            // History rows.
            QVector<QVariantList> history;
            history.reserve(lines.size());
            for (const ReturnLine &l : lines) {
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
            if (!insertRows(m_db, ret.historyTable, cols, history, err))
                return false;
        }
        // Vouchers of the rows to be paid.
        QVector<QVariantList> vouchers;
        for (const ReturnLine &l : lines) {
            if (l.valeValue() <= 0)
                continue;
            const QVariant data = l.data.isValid() ? l.data : today;
            vouchers.push_back({l.matricula, numero, data, data, l.hora.isValid() ? l.hora : now, l.vale,
                                nullNumber(l.valorVale), kind.letter(), QStringLiteral("Vale"), l.codigo, 0});
        }
        if (!vouchers.isEmpty()
            && !insertRows(m_db, QStringLiteral("vales"),
                           {QStringLiteral("Matricula"), QStringLiteral("NumeroDevol"), QStringLiteral("Data"),
                            QStringLiteral("DtVencto"), QStringLiteral("Hora"), QStringLiteral("Vale"),
                            QStringLiteral("ValorVale"), QStringLiteral("Tipo"), QStringLiteral("TipoVV"),
                            QStringLiteral("Item"), QStringLiteral("NParcela")},
                           vouchers, err))
            return false;
        // The consumed mark: only the return's own consumed row, only while unmarked.
        for (const ReturnLine &l : lines) {
            if (l.local != returns::kConsumivel)
                continue;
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
            if (found.kind != returns::WriteOff::Consumed)
                continue;
            db::Query q(m_db);
            if (!q.run(QStringLiteral("UPDATE consumidos SET numerodevol = :n WHERE Contador = :k "
                                      "AND (numerodevol IS NULL OR numerodevol = 0)"),
                       {{QStringLiteral("n"), numero}, {QStringLiteral("k"), found.key}})) {
                *err = q.lastError();
                return false;
            }
        }
        // The register's "D" row; an existing one (a counter set back) is refused by its key.
        {
            db::Query q(m_db);
            if (!q.run(QStringLiteral("INSERT INTO %1 (Tipo, Numero, Data, Matricula, Observacoes) "
                                      "VALUES ('D', :n, :d, :m, :o)")
                           .arg(ret.registerTable),
                       {{QStringLiteral("n"), numero},
                        {QStringLiteral("d"), today},
                        {QStringLiteral("m"), matricula},
                        {QStringLiteral("o"), semQuebras(observacoes)}})) {
                *err = q.lastError();
                return false;
            }
        }
        return true;
    }, &dbError);

    if (committed) {
        res.ok = true;
        return res;
    }
    const QString head = QStringLiteral("O termo de devolução nº %1 não foi gravado.").arg(numero);
    const QString reason = !refusal.isEmpty() ? refusal : dbError;
    res.message = reason.isEmpty() ? head : head + QLatin1Char('\n') + reason;
    return res;
}

} // namespace tav::terms
