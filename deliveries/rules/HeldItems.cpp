/*
 * Reads what one employee holds, building a SELECT per item kind and appending the rows to one
 * list. The SELECT and the reader's field list are tied by position alone: both name 22 columns in
 * the same order, so a change to one needs the same change in the other.
 */
#include "deliveries/rules/HeldItems.h"

#include "data/Db.h"
#include "data/Columns.h"

#include <QVariant>

namespace tav::deliveries {

QString itensEmPoderSql(const ItemKind &kind)
{
    const bool epi = kind.letter == QChar('E');
    const bool misc = kind.letter == QChar('I');
    const ItemKindDelivery &d = itemkind::delivery(kind);
    const QString term = misc ? QStringLiteral("COALESCE(h.NumeroTermo, 0)") : QStringLiteral("COALESCE(h.NumeroResp, 0)");
    const QString life = QStringLiteral("h.%1").arg(db::quoteIdentifier(d.pendingLife));
    // A kind lacking the CA, its validity or the supervisor selects NULL there, which keeps the
    // later positions unchanged. The end of life is the delivery date plus the life in days: 01/03
    // with 30 gives 31/03. The LEFT JOIN keeps rows whose code is not in the catalogue.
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
            // When several kinds fail, the first error is kept; an error already set on entry
            // stays.
            if (error && !error->isValid())
                *error = q.lastError();
            continue;
        }
        while (q.next()) {
            HeldItem h;
            h.tipo = k->letter;
            db::readFields(q, h.matricula, h.codigo, h.nome, h.patrimonio, h.contrato, h.ca, h.local, h.quantidade,
                    h.valordia, h.data, h.dtVenceCA, h.dtDevolver, h.dtVenceVU, h.hora, h.numeroResp, h.vidaUtil,
                    h.uso, h.motivo, h.recibo, h.setor, h.supervisor, h.unidade);
            out.push_back(h);
        }
    }
    return out;
}

} // namespace tav::deliveries
