/*
 * Reads and corrects the rows of one kind's pending table. The SQL is put together at run time:
 * table and column names come from the kind's ItemKindDelivery record and are quoted through t(),
 * while searched and written values go in as binds. Kinds without a CA get NULL in the CA columns,
 * so a result has the same column positions for every kind and can be read by position. The reads
 * tell of a failure through an inactive query, an error text or a default result; alteraLinha is
 * the one step in a transaction, where it locks the row, claims a changed asset number and then
 * updates.
 */
#include "deliveries/recording/PendingDeliveries.h"

#include "data/Db.h"
#include "data/status/UnitClaim.h"
#include "deliveries/rules/DeliveryRules.h"
#include "data/Columns.h"

#include <QVariant>

namespace tav::deliveries {
namespace {

// Table and column names cannot be bound as values, so they are quoted into the text.
QString t(const QString &name) { return db::quoteIdentifier(name); }
// " ab1 " becomes "%AB1%"; the column side of the test is upper-cased too, so case does not
// matter.
QString like(const QString &s) { return QLatin1Char('%') + s.trimmed().toUpper() + QLatin1Char('%'); }

} // namespace

QString PendingDeliveries::rowGoneMessage()
{
    return QStringLiteral("Esta entrega não está mais pendente (foi enviada ao termo, retornada ao estoque ou "
                          "excluída em outra estação); nada foi alterado.");
}

// Both joins are LEFT joins: a pending row whose employee or catalogue row is gone is still
// listed, with an empty name. The fixed "IS NOT NULL" test on the date leaves undated rows out
// even when all dates are asked for, and gives the later " AND ..." pieces a WHERE to follow.
BuiltQuery PendingDeliveries::filtroSql(const PendingFilter &f) const
{
    const ItemKindDelivery &d = itemkind::delivery(*m_kind);
    const bool epi = d.writesCA;
    BuiltQuery b;
    QString sql = QStringLiteral("SELECT p.%1 AS contador, p.%2 AS DataEntrega, p.Hora, p.Matricula, e.Nome, p.Codigo, "
                                 "c.Nome AS Descricao, p.Recibo, p.Quantidade, %3 AS CA, %4 AS DtVenceCA, p.Patrimonio, "
                                 "p.%5 AS DtDevolver, p.Local, p.Contrato, p.Motivo "
                                 "FROM %6 p LEFT JOIN empregados e ON e.Matricula = p.Matricula "
                                 "LEFT JOIN %7 c ON c.Codigo = p.Codigo WHERE p.%2 IS NOT NULL")
                      .arg(t(d.pendingCounter), t(d.pendingDate), epi ? QStringLiteral("p.CA") : QStringLiteral("NULL"),
                           epi ? QStringLiteral("p.DtVenceCA") : QStringLiteral("NULL"), t(d.returnDate),
                           t(d.pendingTable), t(m_kind->catalogue));
    // NULL and 0 both count as having no term yet.
    if (d.pendingHasTerm)
        sql += QStringLiteral(" AND (p.NumeroTermo IS NULL OR p.NumeroTermo = 0)");
    // Adds the condition and its bind together, or neither when the text is blank, so the
    // statement and the bind map stay in step. The column is pasted in as it stands; the calls
    // below pass fixed names.
    auto filter = [&](const QString &value, const QString &column, const QString &name) {
        if (value.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" AND UPPER(p.%1) LIKE :%2").arg(column, name);
        b.binds.insert(name, like(value));
    };
    filter(f.matricula, QStringLiteral("Matricula"), QStringLiteral("vMatr"));
    filter(f.codigo, QStringLiteral("Codigo"), QStringLiteral("vCodigo"));
    filter(f.patrimonio, QStringLiteral("Patrimonio"), QStringLiteral("vPatri"));
    filter(f.local, QStringLiteral("Local"), QStringLiteral("vLocal"));
    // Both ends are included: from 01/03 to 31/03 also tests true for those two dates. With todas
    // set, de and ate are ignored.
    if (!f.todas) {
        sql += QStringLiteral(" AND p.%1 >= :vDat AND p.%1 <= :vDet").arg(t(d.pendingDate));
        b.binds.insert(QStringLiteral("vDat"), f.de);
        b.binds.insert(QStringLiteral("vDet"), f.ate);
    }
    // Kinds with a term are grouped by contract and employee, newest first; the others by
    // employee, oldest first, then by code.
    if (d.pendingHasTerm)
        sql += QStringLiteral(" ORDER BY p.Contrato, p.Matricula, p.Data DESC");
    else
        sql += QStringLiteral(" ORDER BY p.Matricula, p.%1, p.Codigo").arg(t(d.pendingDate));
    b.sql = sql;
    return b;
}

db::Query PendingDeliveries::filtro(const PendingFilter &f) const
{
    const BuiltQuery b = filtroSql(f);
    db::Query q(m_db);
    q.run(b.sql, b.binds);
    return q;
}

// Builds one SELECT per table the item can be in and joins them with UNION. Each part must give
// the same six columns in the same order, since UNION needs equal counts and readFields reads by
// position. The first part names the columns, which is what ORDER BY Data refers to. The type
// labels are all padded to 16 characters.
QVector<HistoryRow> PendingDeliveries::historico(const QString &matricula, const QString &codigo, QString *error) const
{
    const ItemKindDelivery &d = itemkind::delivery(*m_kind);
    const bool epi = d.writesCA;
    const QString caCols = epi ? QStringLiteral("DtVenceCA, CA") : QStringLiteral("NULL, NULL");
    QStringList parts;
    parts << QStringLiteral("SELECT Quantidade, %1 AS Data, Hora, 'Para imprimir   ' AS Tipo, %2 FROM %3 "
                            "WHERE Matricula = :m1 AND Codigo = :c1")
                 .arg(t(d.pendingDate), caCols, t(d.pendingTable));
    QVariantMap binds{{"m1", matricula}, {"c1", codigo}};
    int n = 1;
    // Gives each further part its own bind names: the first uses :m1 and :c1, so the next one
    // added gets :m2 and :c2 in place of its %1 and %2. All of them carry the same employee and
    // code.
    auto add = [&](const QString &sql) {
        ++n;
        parts << sql.arg(QStringLiteral(":m%1").arg(n), QStringLiteral(":c%1").arg(n));
        binds.insert(QStringLiteral("m%1").arg(n), matricula);
        binds.insert(QStringLiteral("c%1").arg(n), codigo);
    };
    // When a kind keeps held items in the pending table itself, a second part over it would list
    // the same rows again under another label.
    if (kind().custodyTable != d.pendingTable)
        add(QStringLiteral("SELECT Quantidade, Data, Hora, 'Em poder        ', ") + caCols + QStringLiteral(" FROM ")
            + t(kind().custodyTable) + QStringLiteral(" WHERE Matricula = %1 AND Codigo = %2"));
    // The returns tables have code columns of their own names, taken from the kind's record.
    add(QStringLiteral("SELECT Quantidade, Data, Hora, 'Devol à imprimir', ") + caCols + QStringLiteral(" FROM ")
        + t(d.returnsPending) + QStringLiteral(" WHERE Matricula = %1 AND ") + t(d.returnsPendingCode)
        + QStringLiteral(" = %2"));
    // An empty table name means the kind has no returns history to read, and the part is left out.
    if (!d.returnsHistory.isEmpty())
        add(QStringLiteral("SELECT ") + t(d.returnsHistoryQuantity) + QStringLiteral(", Data, Hora, 'Devolução       ', ")
            + caCols + QStringLiteral(" FROM ") + t(d.returnsHistory) + QStringLiteral(" WHERE Matricula = %1 AND ")
            + t(d.returnsHistoryCode) + QStringLiteral(" = %2"));
    QVector<HistoryRow> rows;
    db::Query q(m_db);
    // The order applies to the whole union and goes by date alone, so rows of one day come in no
    // fixed order. *error is written only on a failure; a caller that tests it must pass it in
    // empty.
    if (!q.run(parts.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY Data DESC"), binds)) {
        if (error)
            *error = db::errorText(q.lastError());
        return rows;
    }
    while (q.next()) {
        HistoryRow h;
        db::readFields(q, h.quantidade, h.data, h.hora, h.tipo, h.dtVenceCA, h.ca);
        rows.push_back(h);
    }
    return rows;
}

// Works in two steps: the unit's code is looked up by number and location, then the number is
// sought among the available units of that code there. NotFound covers a failed read as well as no
// row. NotAvailable still carries the code, so the caller can tell which item it is.
PendingDeliveries::AssetSearch PendingDeliveries::procuraPatrimonio(const QString &patrimonio, const QString &local) const
{
    AssetSearch r;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Patrimonio = :p AND local = :l AND Patrimonio IS NOT NULL")
                   .arg(t(m_kind->unitsTable)),
               {{"p", patrimonio.trimmed()}, {"l", local}})
        || !q.next())
        return r;
    r.codigo = q.value(0).toString();
    // Held by someone, pending or otherwise taken: not available.
    UnitFilter f{r.codigo, local};
    r.result = patrimoniosDisponiveis(m_db, *m_kind, f).contains(patrimonio.trimmed()) ? AssetFound::Found
                                                                                        : AssetFound::NotAvailable;
    return r;
}

// Gives Found or NotFound only; whether the unit is free is not tested here, unlike in
// procuraPatrimonio. If several units share the number, the first row the database returns
// decides.
PendingDeliveries::AssetSearch PendingDeliveries::codigoDoPatrimonio(const QString &patrimonio) const
{
    AssetSearch r;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Patrimonio = :p").arg(t(m_kind->unitsTable)),
              {{"p", patrimonio.trimmed()}})
        && q.next()) {
        r.result = AssetFound::Found;
        r.codigo = q.value(0).toString();
    }
    return r;
}

// The scope picks the WHERE, and one UPDATE does the rest. Selected uses contador and ignores
// codigo; the other two use codigo, ignore contador and reach the pending rows of every employee.
// The kind must be one that writes a CA, as the CA columns are read elsewhere here only for those.
int PendingDeliveries::corrigeCA(CaScope scope, int contador, const QString &codigo, const QString &ca,
                                 const QDate &validade) const
{
    const ItemKindDelivery &d = itemkind::delivery(*m_kind);
    QString where;
    QVariantMap binds{{"ca", ca.trimmed()}, {"dt", validade}};
    switch (scope) {
    case CaScope::Selected:
        // The chosen row only, by its counter.
        where = QStringLiteral("%1 = :n").arg(t(d.pendingCounter));
        binds.insert(QStringLiteral("n"), contador);
        break;
    // NULL and the empty string both count as no CA, so rows that already have one keep it.
    case CaScope::SameCodeWithoutCA:
        where = QStringLiteral("Codigo = :c AND (CA IS NULL OR CA = '')");
        binds.insert(QStringLiteral("c"), codigo);
        break;
    case CaScope::SameCodeAll:
        where = QStringLiteral("Codigo = :c");
        binds.insert(QStringLiteral("c"), codigo);
        break;
    }
    db::Query q(m_db);
    if (!q.run(QStringLiteral("UPDATE %1 SET CA = :ca, DtVenceCA = :dt WHERE %2").arg(t(d.pendingTable), where), binds))
        return -1;
    return q.numRowsAffected();
}

// found stays false both when the row is gone and when the read fails. The SELECT order must match
// the readFields call below.
PendingRow PendingDeliveries::linha(int contador) const
{
    const ItemKindDelivery &d = itemkind::delivery(*m_kind);
    PendingRow r;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT %1, Matricula, Codigo, Patrimonio, Recibo, %2, Local, %3, %4, %5, Hora FROM %6 "
                              "WHERE %1 = :n")
                   .arg(t(d.pendingCounter), d.writesCA ? QStringLiteral("CA") : QStringLiteral("NULL"),
                        t(d.pendingDate), t(d.returnDate), d.writesCA ? QStringLiteral("DtVenceCA") : QStringLiteral("NULL"),
                        t(d.pendingTable)),
               {{"n", contador}})
        || !q.next())
        return r;
    r.found = true;
    db::readFields(q, r.contador, r.matricula, r.codigo, r.patrimonio, r.recibo, r.ca, r.local, r.data, r.dtDevolver,
            r.dtVenceCA, r.hora);
    return r;
}

// The edit runs in one transaction. Returning false with *err untouched marks a refusal, already
// told in result; a database failure fills *err instead.
RecordResult PendingDeliveries::alteraLinha(const PendingRow &edited) const
{
    const ItemKindDelivery &d = itemkind::delivery(*m_kind);
    RecordResult result;
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Should the body run more than once, no refusal of an earlier run is left over.
        result = RecordResult();
        db::Query cur(m_db);
        // FOR UPDATE holds the row until the transaction ends, so it cannot be sent to a term or
        // deleted between this check and the UPDATE, and the asset number compared below stays the
        // current one.
        if (!cur.run(QStringLiteral("SELECT Patrimonio, Codigo FROM %1 WHERE %2 = :n FOR UPDATE")
                         .arg(t(d.pendingTable), t(d.pendingCounter)),
                     {{"n", edited.contador}})) {
            *err = cur.lastError();
            return false;
        }
        if (!cur.next()) {
            result.status = RecordResult::Refused;
            result.reason = RecordResult::Invalid;
            result.message = rowGoneMessage();
            return false;
        }
        const QString before = cur.value(0).toString();
        const QString codigo = cur.value(1).toString();
        // Only a new, non-empty number is claimed: from "123" to "123" or to empty there is no
        // claim, from "123" to "124" unit 124 is claimed. The code comes from the locked row, not
        // from the edited fields.
        if (!edited.patrimonio.isEmpty() && edited.patrimonio != before) {
            const status::ItemKind sk = status::kindFromLetter(m_kind->letter);
            const status::Claim c = status::claimUnit(m_db, sk, {codigo, edited.patrimonio});
            // A failed claim query goes out as a database error, apart from a unit that is taken,
            // which is a refusal with its own message.
            if (c.refusal == status::Claim::DatabaseError) {
                *err = c.error;
                return false;
            }
            if (!c.ok()) {
                result.status = RecordResult::Refused;
                result.reason = RecordResult::UnitTaken;
                result.message = c.message();
                return false;
            }
        }
        // Employee, code, quantity and location are not among the written columns; changes to them
        // in edited are ignored.
        QString sql = QStringLiteral("UPDATE %1 SET %2 = :d, Hora = :h, Recibo = :r, %3 = :dv, Patrimonio = :p")
                          .arg(t(d.pendingTable), t(d.pendingDate), t(d.returnDate));
        // An invalid return date is bound as a null of date type, which clears the column.
        QVariantMap binds{{"d", edited.data}, {"h", edited.hora}, {"r", edited.recibo},
                          {"dv", edited.dtDevolver.isValid() ? QVariant(edited.dtDevolver) : QVariant(QMetaType(QMetaType::QDate))},
                          {"p", edited.patrimonio}, {"n", edited.contador}};
        if (d.writesCA) {
            sql += QStringLiteral(", CA = :ca, DtVenceCA = :dc");
            binds.insert(QStringLiteral("ca"), edited.ca);
            binds.insert(QStringLiteral("dc"), edited.dtVenceCA.isValid() ? QVariant(edited.dtVenceCA)
                                                                          : QVariant(QMetaType(QMetaType::QDate)));
        }
        sql += QStringLiteral(" WHERE %1 = :n").arg(t(d.pendingCounter));
        db::Query up(m_db);
        if (!up.run(sql, binds)) {
            *err = up.lastError();
            return false;
        }
        result.contador = edited.contador;
        return true;
    }, &error);
    // Recorded is set only once the transaction has succeeded. A refusal keeps its reason and
    // message; whatever else stopped it, a failed commit included, becomes Failed with the
    // database's text.
    if (ok) {
        result.status = RecordResult::Recorded;
    } else if (result.status != RecordResult::Refused) {
        result.status = RecordResult::Failed;
        result.reason = RecordResult::Database;
        result.message = error;
    }
    return result;
}

} // namespace tav::deliveries
