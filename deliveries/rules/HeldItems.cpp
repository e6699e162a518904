#include "deliveries/rules/HeldItems.h"

#include "data/Db.h"

#include <QVariant>

namespace tav::deliveries {

QString itensEmPoderSql(const ItemKind &kind)
{
    const bool epi = kind.letter == QChar('E');
    const bool misc = kind.letter == QChar('I');
    const ItemKindDelivery &d = itemkind::delivery(kind);
    const QString term = misc ? QStringLiteral("COALESCE(h.NumeroTermo, 0)") : QStringLiteral("COALESCE(h.NumeroResp, 0)");
    const QString life = QStringLiteral("h.%1").arg(db::quoteIdentifier(d.pendingLife));
    return QStringLiteral("SELECT h.Matricula, h.Codigo, c.Nome, h.Patrimonio, h.Contrato, %1, h.Local, "
                          "COALESCE(h.Quantidade, 0), COALESCE(h.valordia, 0), h.Data, %2, h.%3, "
                          "CASE WHEN h.Data IS NULL THEN NULL ELSE DATE_ADD(h.Data, INTERVAL COALESCE(%4, 0) DAY) END, "
                          "h.Hora, %5, COALESCE(%4, 0), h.Uso, h.Motivo, h.Recibo, h.Setor, %8, c.Unidade "
                          "FROM %6 h LEFT JOIN %7 c ON c.Codigo = h.Codigo WHERE h.Matricula = :m "
                          "ORDER BY h.Data, h.Hora, h.Codigo, h.Patrimonio")
        .arg(epi ? QStringLiteral("h.CA") : QStringLiteral("NULL"),
             epi ? QStringLiteral("h.DtVenceCA") : QStringLiteral("NULL"),
             db::quoteIdentifier(d.returnDate), life, term, db::quoteIdentifier(kind.custodyTable),
             db::quoteIdentifier(kind.catalogue), misc ? QStringLiteral("NULL") : QStringLiteral("h.Supervisor"));
}

QVector<HeldItem> itensEmPoder(QSqlDatabase dbc, const QString &matricula, const ItemKind *kind, bool *ok,
                               QSqlError *error)
{
    QVector<HeldItem> out;
    if (ok)
        *ok = true;
    QList<const ItemKind *> kinds;
    if (kind)
        kinds << kind;
    else
        kinds << &itemkind::epis() << &itemkind::tools() << &itemkind::miscellaneous();
    for (const ItemKind *k : kinds) {
        db::Query q(dbc);
        if (!q.run(itensEmPoderSql(*k), {{"m", matricula}})) {
            if (ok)
                *ok = false;
            if (error && !error->isValid())
                *error = q.lastError();
            continue;
        }
        while (q.next()) {
            HeldItem h;
            h.tipo = k->letter;
            h.matricula = q.value(0).toString();
            h.codigo = q.value(1).toString();
            h.nome = q.value(2).toString();
            h.patrimonio = q.value(3).toString();
            h.contrato = q.value(4).toString();
            h.ca = q.value(5).toString();
            h.local = q.value(6).toString();
            h.quantidade = q.value(7).toDouble();
            h.valordia = q.value(8).toDouble();
            h.data = q.value(9).toDate();
            h.dtVenceCA = q.value(10).toDate();
            h.dtDevolver = q.value(11).toDate();
            h.dtVenceVU = q.value(12).toDate();
            h.hora = q.value(13).toTime();
            h.numeroResp = q.value(14).toInt();
            h.vidaUtil = q.value(15).toInt();
            h.uso = q.value(16).toString();
            h.motivo = q.value(17).toString();
            h.recibo = q.value(18).toString();
            h.setor = q.value(19).toString();
            h.supervisor = q.value(20).toString();
            h.unidade = q.value(21).toString();
            out.push_back(h);
        }
    }
    return out;
}

} // namespace tav::deliveries
