/*
 * Reads custody rows with their employee and item names and turns them into the rows of the return
 * lists. page, count and first share the listWhere condition, so they agree on which rows belong
 * to the list; keyOf turns the last row of one page into the key from which page reads on.
 * linhasEscolha and porTermo apply conditions of their own. Nothing but the connection is kept
 * between calls.
 */
#include "returns/core/HoldingsQuery.h"

#include "data/Db.h"
#include "data/ItemKindReturn.h"
#include "data/module/Calculated.h"
#include "platform/Clock.h"
#include "platform/Days.h"

namespace tav::returns {
namespace {

QString t(const QString &name) { return db::quoteIdentifier(name); }

// The list's rows: returnable items only, misc items under a term.
QString listWhere(const ItemKind &kind, bool oneEmployee)
{
    // Callers must bind vconsu, itermo and vmatr under the same conditions as here. A NULL
    // Consumivel fails this comparison too, so such a row is not listed.
    QString w = QStringLiteral("c.Consumivel <> :vconsu");
    if (itemkind::returns(kind).custodyNeedsTerm)
        w += QStringLiteral(" AND h.TermoI = :itermo");
    if (oneEmployee)
        w += QStringLiteral(" AND h.Matricula = :vmatr");
    return w;
}

// The LEFT JOIN keeps a custody row whose employee is missing from empregados; its name is then
// empty.
QString listFrom(const ItemKind &kind)
{
    // The custody rows first, walked in the list's index order, so a page stops after
    // its rows instead of sorting every returnable row held.
    return QStringLiteral("FROM %1 h STRAIGHT_JOIN %2 c ON c.Codigo = h.Codigo LEFT JOIN empregados e ON e.Matricula = h.Matricula")
        .arg(t(kind.custodyTable), t(kind.catalogue));
}

HoldingRow holdingFrom(const ItemKind &kind, const QSqlQuery &q, const QDate &today)
{
    HoldingRow r;
    r.row = custodyFromQuery(q);
    // The columns of custodySelect take indexes 0 to 20, so the joined ones start at 21; a column
    // added there moves these indexes.
    r.nomeEmpregado = q.value(21).toString();
    r.nomeItem = q.value(22).toString();
    r.vidaPadrao = q.value(23);
    r.vidaUso = dm::calc::daysBetween(today, r.row.data);
    const int life = r.row.vidaUtil.toInt();
    // A life of 180 with 200 days in use gives -20, so overdue rows go negative; a null or zero
    // life gives 0, the same as a life just used up.
    r.vidaResta = !r.row.vidaUtil.isNull() && life > 0 ? life - r.vidaUso : 0;
    Q_UNUSED(kind);
    return r;
}

} // namespace

// The fields match the columns of page's ORDER BY; a new sort column needs a field here as well.
HoldingKey HoldingsQuery::keyOf(const HoldingRow &r)
{
    return HoldingKey{r.row.data, r.row.matricula, r.row.codigo, r.row.contador};
}

// For one employee, the page after 10/05/2024, code A1, counter 7 starts with that day's A1 rows
// of counter 8 or more, then that day's later codes, earlier dates and undated rows. Rows added or
// removed before the key do not shift the page, as they would with an OFFSET.
std::optional<QList<HoldingRow>> HoldingsQuery::page(const ItemKind &kind, const QString &matricula, int limit,
                                                     const std::optional<HoldingKey> &after)
{
    const bool one = matricula != kTodos;
    QVariantMap binds{{"vconsu", QStringLiteral("S")}, {"lim", limit}};
    if (itemkind::returns(kind).custodyNeedsTerm)
        binds.insert(QStringLiteral("itermo"), QStringLiteral("S"));
    if (one)
        binds.insert(QStringLiteral("vmatr"), matricula);
    QString where = listWhere(kind, one);
    const QString ctr = QStringLiteral("h.") + t(kind.custodyCounter);
    if (after) {
        // After the last row in (Data desc, [Matricula], Codigo, counter); rows without
        // a date come last.
        QString tail = QStringLiteral("(h.Codigo > :kc OR (h.Codigo = :kc2 AND %1 > :kk))").arg(ctr);
        // With every employee listed, Matricula sorts before the code, so code and counter decide
        // only within the same Matricula.
        if (!one)
            tail = QStringLiteral("(h.Matricula > :km OR (h.Matricula = :km2 AND %1))").arg(tail);
        binds.insert(QStringLiteral("kc"), after->codigo);
        binds.insert(QStringLiteral("kc2"), after->codigo);
        binds.insert(QStringLiteral("kk"), after->contador);
        binds.insert(QStringLiteral("km"), after->matricula);
        binds.insert(QStringLiteral("km2"), after->matricula);
        // MySQL sorts NULL last in descending order, and a comparison with NULL is not true, so
        // undated rows must be asked for explicitly; once the key itself is undated, only undated
        // rows remain.
        if (after->data.isValid()) {
            where += QStringLiteral(" AND (h.Data < :kd OR h.Data IS NULL OR (h.Data = :kd2 AND %1))").arg(tail);
            binds.insert(QStringLiteral("kd"), after->data);
            binds.insert(QStringLiteral("kd2"), after->data);
        } else {
            where += QStringLiteral(" AND h.Data IS NULL AND %1").arg(tail);
        }
        if (one) {
            binds.remove(QStringLiteral("km"));
            binds.remove(QStringLiteral("km2"));
        }
    }
    // Must stay in step with the condition built from the key. The counter at the end separates
    // rows equal in the other columns, which a page break could otherwise skip or repeat.
    const QString order = one ? QStringLiteral("h.Data DESC, h.Codigo, %1").arg(ctr)
                              : QStringLiteral("h.Data DESC, h.Matricula, h.Codigo, %1").arg(ctr);
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT %1, e.Nome, c.Nome, c.%2 %3 WHERE %4 ORDER BY %5 LIMIT :lim")
                   .arg(custodySelect(kind, QStringLiteral("h")), t(kind.lifeColumn), listFrom(kind), where, order),
               binds))
        return std::nullopt;
    QList<HoldingRow> out;
    // One date for the whole page, so its rows agree even when midnight passes during the read.
    const QDate d = today();
    while (q.next())
        out << holdingFrom(kind, q, d);
    return out;
}

std::optional<qint64> HoldingsQuery::count(const ItemKind &kind, const QString &matricula)
{
    const bool one = matricula != kTodos;
    QVariantMap binds{{"vconsu", QStringLiteral("S")}};
    if (itemkind::returns(kind).custodyNeedsTerm)
        binds.insert(QStringLiteral("itermo"), QStringLiteral("S"));
    if (one)
        binds.insert(QStringLiteral("vmatr"), matricula);
    // empregados is left out of the count: page joins it with a LEFT JOIN, which drops no row.
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT COUNT(*) FROM %1 h JOIN %2 c ON c.Codigo = h.Codigo WHERE %3")
                   .arg(t(kind.custodyTable), t(kind.catalogue), listWhere(kind, one)),
               binds)
        || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

// Expects one real employee; kTodos is compared as an ordinary Matricula here. With the code
// fixed, date and counter alone give the same order as page.
std::optional<HoldingRow> HoldingsQuery::first(const ItemKind &kind, const QString &matricula, const QString &codigo)
{
    QVariantMap binds{{"vconsu", QStringLiteral("S")}, {"vmatr", matricula}, {"cod", codigo}};
    if (itemkind::returns(kind).custodyNeedsTerm)
        binds.insert(QStringLiteral("itermo"), QStringLiteral("S"));
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT %1, e.Nome, c.Nome, c.%2 %3 WHERE %4 AND h.Codigo = :cod "
                              "ORDER BY h.Data DESC, h.%5 LIMIT 1")
                   .arg(custodySelect(kind, QStringLiteral("h")), t(kind.lifeColumn), listFrom(kind),
                        listWhere(kind, true), t(kind.custodyCounter)),
               binds)
        || !q.next())
        return std::nullopt;
    return holdingFrom(kind, q, today());
}

std::optional<QList<HoldingsQuery::Line>> HoldingsQuery::linhasEscolha(const ItemKind &kind, const QString &matricula)
{
    const bool misc = kind.letter == QLatin1Char('I');
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT %1, c.Nome FROM %2 h JOIN %3 c ON c.Codigo = h.Codigo "
                              "WHERE h.Matricula = :vMatr AND c.Consumivel <> :vconsu%4 ORDER BY c.Nome, h.Patrimonio, h.%5")
                   .arg(custodySelect(kind, QStringLiteral("h")), t(kind.custodyTable), t(kind.catalogue),
                        misc ? QStringLiteral(" AND h.Quantidade > 0") : QString(), t(kind.custodyCounter)),
               {{"vMatr", matricula}, {"vconsu", QStringLiteral("S")}}))
        return std::nullopt;
    QList<Line> out;
    while (q.next()) {
        Line l;
        l.row = custodyFromQuery(q);
        // This statement selects no employee name, so the item name is column 21 here, not 22.
        l.nome = q.value(21).toString();
        // Only kind F gets a space before the bracket: asset 55 at OBRA ends as "55 (OBRA)", for
        // other kinds as "55(OBRA)".
        const QString local = kind.letter == QLatin1Char('F') ? QStringLiteral(" (") + l.row.local + QLatin1Char(')')
                                                              : QStringLiteral("(") + l.row.local + QLatin1Char(')');
        l.text = shownDate(l.row.data) + QLatin1Char(' ')
            + l.row.hora.toString(QStringLiteral("hh:mm")) + QLatin1Char(' ') + l.row.codigo + QLatin1Char(' ') + l.nome
            + QLatin1Char(' ') + l.row.patrimonio + local;
        out << l;
    }
    return out;
}

// Goes from the term to its employee, then the item, then the custody row, and stops at the first
// step that finds nothing. What earlier steps filled stays in the result, so callers must test
// error before using row.
HoldingsQuery::TermLookup HoldingsQuery::porTermo(const ItemKind &kind, int termo, const QString &codigo)
{
    TermLookup r;
    const ItemKindReturn &kr = itemkind::returns(kind);
    const bool misc = kind.letter == QLatin1Char('I');
    db::Query q(m_db);
    // Several issued misc rows can carry one term number, so the lowest Contador decides the
    // employee; other kinds read a register row of Tipo 'R'.
    bool ran = misc ? q.run(QStringLiteral("SELECT Matricula FROM saidainsumos WHERE NumeroTermo = :n ORDER BY Contador LIMIT 1"),
                            {{"n", termo}})
                    : q.run(QStringLiteral("SELECT Matricula FROM %1 WHERE Tipo = 'R' AND Numero = :n LIMIT 1").arg(t(kr.registerTable)),
                            {{"n", termo}});
    if (!ran || !q.next()) {
        r.error = kind.letter == QLatin1Char('E') ? QStringLiteral("Termo de EPI não encontrado!")
            : kind.letter == QLatin1Char('F')     ? QStringLiteral("Termo de Ferramenta não encontrado!")
                                                  : QStringLiteral("Termo de itens diversos não encontrado!");
        return r;
    }
    r.matricula = q.value(0).toString();
    db::Query e(m_db);
    if (!e.run(QStringLiteral("SELECT Nome FROM empregados WHERE Matricula = :m"), {{"m", r.matricula}}) || !e.next()) {
        r.error = QStringLiteral("Empregado não encontrado!");
        return r;
    }
    r.nomeEmpregado = e.value(0).toString();
    db::Query c(m_db);
    if (!c.run(QStringLiteral("SELECT Codigo, Nome, Localizacao, Unidade, Consumivel, %1, UnitBase FROM %2 WHERE Codigo = :c")
                   .arg(t(kind.lifeColumn), t(kind.catalogue)),
               {{"c", codigo}})
        || !c.next()) {
        r.error = kind.letter == QLatin1Char('E') ? QStringLiteral("EPI não cadastrado!")
            : kind.letter == QLatin1Char('F')     ? QStringLiteral("Ferramenta não cadastrada!")
                                                  : QStringLiteral("Item não cadastrado!");
        return r;
    }
    r.item.codigo = c.value(0).toString();
    r.item.nome = r.nomeItem = c.value(1).toString();
    r.item.localizacao = c.value(2).toString();
    r.item.unidade = c.value(3).toString();
    // Consumables are not refused here; the flag only passes on whether the item is one, reading "
    // s" as "S".
    r.item.consumivel = c.value(4).toString().trimmed().toUpper() == QLatin1String("S");
    r.item.vidaUtil = c.value(5);
    r.item.ultimoValor = dm::calc::ultimoValor(m_db, kind.letter.toLatin1(), r.item.codigo);
    // Misc items are held under a term once the term marked them "S".
    db::Query h(m_db);
    // When the employee holds several rows of the item under this term, the one with the lowest
    // counter is returned.
    if (!h.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :n AND Matricula = :m AND Codigo = :c%4 ORDER BY %5 LIMIT 1")
                   .arg(custodySelect(kind), t(kind.custodyTable), t(kr.custodyTerm),
                        misc ? QStringLiteral(" AND TermoI = 'S'") : QString(), t(kind.custodyCounter)),
               {{"n", termo}, {"m", r.matricula}, {"c", codigo}})
        || !h.next()) {
        r.error = kind.letter == QLatin1Char('E') ? QStringLiteral("Envio de EPI não encontrado!")
            : kind.letter == QLatin1Char('F')     ? QStringLiteral("Envio de Ferramenta não encontrado!")
                                                  : QStringLiteral("Envio de Item não encontrado!");
        return r;
    }
    r.row = custodyFromQuery(h);
    return r;
}

} // namespace tav::returns
