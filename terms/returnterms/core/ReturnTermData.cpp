/*
 * Reads from the database what a return term prints and, for misc items, works out the days and
 * the daily total. The statements take their table and column names from ReturnTermKind, so the
 * same methods serve EPIs, tools and misc items, while the employee, company and contract are
 * bound as values. The lines that pendingLines returns are then handed to contract and components,
 * which work on those rows instead of reading the pending table again. Apart from the connection,
 * no state is kept between calls.
 */
#include "terms/returnterms/core/ReturnTermData.h"

#include "data/Db.h"
#include "platform/Days.h"

#include <QSet>

namespace tav::terms {

namespace {

// The text is appended to an existing WHERE, hence the leading AND. Alias "p." gives " AND
// p.NumeroTermo IS NULL", and a null alias gives the bare column name.
QString pendingCondition(const ReturnTermKind &k, const QString &alias)
{
    // Misc returns stay in their table once termed; the others leave it.
    return k.kind == Kind::Misc ? QStringLiteral(" AND %1NumeroTermo IS NULL").arg(alias) : QString();
}

// Turns a typed null into an invalid QVariant, so a missing number has one form in ReturnLine
// whatever the column's type.
QVariant orNull(const QVariant &v) { return v.isNull() ? QVariant() : v; }

} // namespace

// Reads by position, so the query must already stand on a row and its select must keep columns 0
// to 24 in place: a column inserted among them shifts the later fields without any error. The use
// and the joined columns are left to the caller.
void readStoredFields(const QSqlQuery &q, ReturnLine &l)
{
    l.contador = q.value(0).toLongLong();
    l.matricula = q.value(1).toString();
    l.codigo = q.value(2).toString();
    l.data = q.value(3).toDate();
    l.hora = q.value(4).toTime();
    l.quantidade = q.value(5).toDouble();
    // The numbers kept as stored (a NULL stays one) and the texts, each run in column order.
    int i = 6;
    using L = ReturnLine;
    // i runs on through the three lists: 4 numbers take columns 6 to 9, 9 texts 10 to 18 and 4
    // numbers 19 to 22, which is why the fixed positions resume at 23. A member added to one list
    // moves the columns of those after it.
    for (QVariant L::*f : {&L::qtdPendente, &L::qtdPagas, &L::vale, &L::valorVale})
        l.*f = orNull(q.value(i++));
    for (QString L::*f : {&L::motivo, &L::motivoEntrega, &L::recibo, &L::reciboD, &L::presponsa, &L::local, &L::patrimonio,
                          &L::contrato, &L::ca})
        l.*f = q.value(i++).toString();
    for (QVariant L::*f : {&L::numeroResp, &L::valordia, &L::numdia, &L::totaldia})
        l.*f = orNull(q.value(i++));
    l.dataEntrega = q.value(23).toDate();
    l.horaEntrega = q.value(24).toTime();
}

QVector<PendingReturnEmployee> ReturnTermData::pendingEmployees(const ReturnTermKind &kind, bool *ok)
{
    QVector<PendingReturnEmployee> out;
    db::Query q(m_db);
    // DISTINCT runs inside the subquery, so an employee with several pending rows comes out once.
    // The left join keeps a Matricula that has no row in empregados, with an empty name. WHERE 1 =
    // 1 gives the optional AND something to follow.
    const bool ran = q.run(QStringLiteral("SELECT p.Matricula, e.Nome FROM (SELECT DISTINCT Matricula FROM %1 WHERE 1 = 1%2) p "
                                          "LEFT JOIN empregados e ON e.Matricula = p.Matricula ORDER BY e.Nome, p.Matricula")
                               .arg(kind.ret->pendingTable, pendingCondition(kind, QString())));
    // The list is empty both when the query fails and when nobody has pending returns; ok tells
    // the two apart.
    if (ok)
        *ok = ran;
    while (ran && q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
}

bool ReturnTermData::hasPending(const ReturnTermKind &kind, const QString &matricula)
{
    // A failed query also ends as false, so the caller cannot tell it from an employee with
    // nothing pending.
    db::Query q(m_db);
    return q.run(QStringLiteral("SELECT 1 FROM %1 WHERE Matricula = :m%2 LIMIT 1")
                     .arg(kind.ret->pendingTable, pendingCondition(kind, QString())),
                 {{QStringLiteral("m"), matricula}})
           && q.next();
}

QVector<ReturnLine> ReturnTermData::pendingLines(const ReturnTermKind &kind, const QString &matricula,
                                                 bool consultation, bool *ok)
{
    QVector<ReturnLine> out;
    const bool misc = kind.kind == Kind::Misc;
    const bool epi = kind.kind == Kind::Epi;
    // In the statement below the first arg call fills %1 to %9 in one pass and leaves %10 to the
    // second. Columns that a kind lacks are selected as NULL, so the positions read further down
    // are the same for every kind. The left joins keep a pending row without a catalogue or unit
    // match.
    const QString code = kind.ret->pendingCode;
    // 0..26: the pending row; 27..31: joined.
    QString sql = QStringLiteral("SELECT p.Contador, p.Matricula, p.%1, p.Data, p.Hora, p.Quantidade, p.%2, %3, p.Vale, "
                                 "p.ValorVale, p.Motivo, p.MotivoEntrega, p.Recibo, p.ReciboD, p.PResponsa, p.Local, "
                                 "p.Patrimonio, p.Contrato, %4, p.NumeroResp, p.valordia, p.numdia, p.totaldia, "
                                 "p.DataEntrega, p.HoraEntrega, %5, p.ultimovalor, "
                                 "c.Nome, c.Unidade, u.Descricao, c.UnitBase, %6 "
                                 "FROM %7 p LEFT JOIN %8 c ON c.Codigo = p.%1 "
                                 "LEFT JOIN %9 u ON u.Codigo = p.%1 AND u.Patrimonio = p.Patrimonio "
                                 "WHERE p.Matricula = :m%10")
                      .arg(code, kind.ret->pendingQuantity,
                           kind.ret->pendingHasPaid ? QStringLiteral("p.QtdPagas") : QStringLiteral("NULL"),
                           epi ? QStringLiteral("p.CA") : QStringLiteral("NULL"),
                           misc ? QStringLiteral("p.Uso") : QStringLiteral("NULL"),
                           misc ? QStringLiteral("c.valordia") : QStringLiteral("NULL"), kind.ret->pendingTable,
                           kind.term->catalogue, kind.term->unitsTable)
                      .arg(pendingCondition(kind, QStringLiteral("p.")));
    if (misc && consultation)
        sql += QStringLiteral(" ORDER BY p.Contrato, p.Data, p.%1, p.Contador").arg(code);
    else if (misc)
        sql += QStringLiteral(" ORDER BY p.Data, p.%1, p.Contador").arg(code);
    else
        sql += QStringLiteral(" ORDER BY p.Data, p.Hora, p.Contador");
    db::Query q(m_db);
    const bool ran = q.run(sql, {{QStringLiteral("m"), matricula}});
    if (ok)
        *ok = ran;
    while (ran && q.next()) {
        ReturnLine l;
        readStoredFields(q, l);
        l.uso = q.value(25).toString();
        l.nomeItem = q.value(27).toString();
        l.unidade = q.value(28).toString();
        l.descricao = q.value(29).toString();
        // EPIs and tools: the value the return stored; misc items: the item's base.
        l.ultimoValor = misc ? q.value(30).toDouble() : q.value(26).toDouble();
        if (misc) {
            l.valordiaItem = q.value(31).toDouble();
            // With either date missing the days are 0 and so is the total. For 3 days at 2.50 and
            // a quantity of 2, the total is 3 * 2.50 * 2 = 15.00.
            l.numdias = (l.dataEntrega.isValid() && l.data.isValid()) ? DiasEntre(l.dataEntrega, l.data) : 0;
            l.totaldiaria = l.numdias * l.valordiaItem * l.quantidade;
        }
        out.push_back(l);
    }
    return out;
}

// The column names are put into the text because SQL can bind values but not identifiers. A failed
// query or an unknown company leaves both texts empty.
ReturnTexts ReturnTermData::texts(const ReturnTermKind &kind, const QString &empresa)
{
    ReturnTexts t;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT %1, %2 FROM empresa WHERE Empresa = :e")
                  .arg(kind.standardTextColumn, kind.theftTextColumn),
              {{QStringLiteral("e"), empresa}})
        && q.next()) {
        t.standard = q.value(0).toString();
        t.theft = q.value(1).toString();
    }
    return t;
}

// Looks up a description only when all lines share one non-null contract. Two lines of contract 10
// give one value and go on to the query; 10 and 20 give two, and a null on any line, or an empty
// list, ends in DIVERSOS as well.
QString ReturnTermData::contract(const QVector<ReturnLine> &lines)
{
    const QString diversos = QStringLiteral("DIVERSOS");
    QSet<QString> seen;
    bool hasNull = false;
    for (const ReturnLine &l : lines) {
        if (l.contrato.isNull())
            hasNull = true;
        else
            seen.insert(l.contrato);
    }
    // A distinct count over the rows: an empty contract counts as one value.
    if (seen.size() + (hasNull ? 1 : 0) != 1 || hasNull)
        return diversos;
    // A code with no row in contratos falls back to DIVERSOS too.
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Descricao FROM contratos WHERE Contrato = :c"),
               {{QStringLiteral("c"), *seen.cbegin()}})
        || !q.next())
        return diversos;
    return q.value(0).toString();
}

ComponentMap ReturnTermData::components(const ReturnTermKind &kind, const QVector<ReturnLine> &lines)
{
    // A kind without a components table gets an empty map before any statement is run.
    if (kind.componentsTable.isEmpty())
        return {};
    QVector<TermLine> keys;
    keys.reserve(lines.size());
    for (const ReturnLine &l : lines) {
        TermLine t;
        t.codigo = l.codigo;
        t.patrimonio = l.patrimonio;
        keys.push_back(t);
    }
    // One statement for the whole term (the custody terms' reader).
    return TermData(m_db).components(*kind.term, keys, ComponentRule::ByPatitem);
}

} // namespace tav::terms
