/*
 * Reads the consumables that employees hold and writes them off in the database. The reading
 * methods share listWhere, listBinds and listOrder, so the count, the list and the search for a
 * first row agree on which rows belong. A write-off reads its rows unlocked to learn what to lock,
 * then in one transaction locks employee and catalogue before the custody rows, compares them with
 * the first read and passes them to writeRowIn. Refusals by a rule and database errors travel in
 * separate variables until the Outcome is settled.
 */
#include "returns/consumables/ConsumableWriteOff.h"

#include "data/Db.h"
#include "data/ItemKindReturn.h"
#include "platform/Days.h"
#include "returns/core/HoldingsQuery.h"
#include "returns/core/ReturnLookups.h"
#include "stock/core/StockService.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tav::returns {
namespace {

// Table and column names vary with the kind and cannot be bound as parameters, so they are quoted
// as identifiers before going into the SQL text.
QString t(const QString &name) { return db::quoteIdentifier(name); }

// Shared by the check before the transaction and the repeated checks inside it, so a refusal reads
// the same wherever it arises.
const QString kSuperior = QStringLiteral("Quantidade superior a entrega!");
const QString kNaoInformada = QStringLiteral("Quantidade não informada!");
const QString kNegativa = QStringLiteral("Quantidade negativa não é possível!");
const QString kSemEmpregado = QStringLiteral("Não encontrado este empregado");

// The list's rows: consumable items, misc items only under a term.
QString listWhere(const ItemKind &kind, bool oneEmployee)
{
    QString w = QStringLiteral("c.Consumivel = :vconsu");
    if (itemkind::returns(kind).custodyNeedsTerm)
        w += QStringLiteral(" AND h.TermoI = :vtermo");
    if (oneEmployee)
        w += QStringLiteral(" AND h.Matricula = :vmatr");
    return w;
}

// Must mirror listWhere: a placeholder added there needs its value here under the same condition.
// Callers keep the pair in step by passing oneEmployee as matricula != kTodos, or by adding vmatr
// themselves.
QVariantMap listBinds(const ItemKind &kind, const QString &matricula)
{
    QVariantMap b{{"vconsu", QStringLiteral("S")}};
    if (itemkind::returns(kind).custodyNeedsTerm)
        b.insert(QStringLiteral("vtermo"), QStringLiteral("S"));
    if (matricula != kTodos)
        b.insert(QStringLiteral("vmatr"), matricula);
    return b;
}

QString listOrder(const ItemKind &kind, bool oneEmployee)
{
    // The counter closes the order, so rows with the same code and date still have a fixed
    // sequence. For one employee the leading h.Matricula would be constant and is left out.
    const QString k = QStringLiteral("h.") + t(kind.custodyCounter);
    return oneEmployee ? QStringLiteral("h.Codigo, h.Data, %1").arg(k) : QStringLiteral("h.Matricula, h.Codigo, h.Data, %1").arg(k);
}

// Custody rows first, walked in the list's index order (ix_consumiveis), so a page
// stops after its rows; or the consumable items first, when they hold few rows.
QString listFrom(const ItemKind &kind, bool custodyFirst = true)
{
    // STRAIGHT_JOIN makes MySQL read the left table first, so swapping the tables is what changes
    // the plan. Both texts number the tables alike, %1 for custody and %2 for the catalogue, so
    // one arg call serves either.
    return (custodyFirst ? QStringLiteral("FROM %1 h STRAIGHT_JOIN %2 c ON c.Codigo = h.Codigo ")
                         : QStringLiteral("FROM %2 c STRAIGHT_JOIN %1 h ON h.Codigo = c.Codigo "))
               .arg(t(kind.custodyTable), t(kind.catalogue))
        + QStringLiteral("LEFT JOIN empregados e ON e.Matricula = h.Matricula");
}

// Below this many rows a list of every employee is cheaper sorted than walked.
constexpr qint64 kSortedListRows = 5000;

// A row with its names: the custody columns, then employee and item name.
QString rowSelect(const ItemKind &kind) { return custodySelect(kind, QStringLiteral("h")) + QStringLiteral(", e.Nome, c.Nome"); }

ConsumableRow rowFrom(const QSqlQuery &q)
{
    ConsumableRow r;
    r.row = custodyFromQuery(q);
    // The names follow the custody columns in rowSelect, at 21 and 22 because custodySelect is
    // taken to give 21 columns, 0 to 20. A column added there shifts both.
    r.nomeEmpregado = q.value(21).toString();
    r.nomeItem = q.value(22).toString();
    return r;
}

// An absent result means the query failed, an empty list that nothing matched. Statements passed
// here must select through rowSelect, since rowFrom reads by position.
std::optional<QList<ConsumableRow>> rows(QSqlDatabase dbc, const QString &sql, const QVariantMap &binds)
{
    db::Query q(dbc);
    // Rows are read once from first to last, so the driver need not keep them for going back; Qt
    // wants this set before the query runs.
    q.setForwardOnly(true);
    if (!q.run(sql, binds))
        return std::nullopt;
    QList<ConsumableRow> out;
    while (q.next())
        out << rowFrom(q);
    return out;
}

// The rows by counter as they stand, unlocked: which employees and items to lock.
bool seenRows(QSqlDatabase dbc, const ItemKind &kind, const QList<int> &contadores, QHash<int, CustodyRow> *out,
              QSqlError *err, bool forUpdate)
{
    // An empty list counts as success without a query, because "IN ()" is not valid MySQL.
    if (contadores.isEmpty())
        return true;
    // Sorted and without duplicates, so {7, 3, 7} becomes {3, 7} with the placeholders :k0 and
    // :k1. The caller's list keeps its own order.
    QList<int> sorted = contadores;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QStringList ph;
    QVariantMap binds;
    for (int i = 0; i < sorted.size(); ++i) {
        ph << QStringLiteral(":k%1").arg(i);
        binds.insert(QStringLiteral("k%1").arg(i), sorted[i]);
    }
    db::Query q(dbc);
    // With forUpdate the rows are locked until the transaction ends; ordering by counter helps two
    // workstations take shared rows in the same sequence and not block each other crosswise.
    if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4) ORDER BY %3%5")
                   .arg(custodySelect(kind), t(kind.custodyTable), t(kind.custodyCounter), ph.join(QStringLiteral(", ")),
                        forUpdate ? QStringLiteral(" FOR UPDATE") : QString()),
               binds)) {
        *err = q.lastError();
        return false;
    }
    while (q.next()) {
        // A counter without a row is simply missing from the map, so callers have to test for
        // presence.
        const CustodyRow r = custodyFromQuery(q);
        out->insert(r.contador, r);
    }
    return true;
}

// seenRows before the transaction; a read fault goes into the outcome.
bool seenBefore(QSqlDatabase dbc, const ItemKind &kind, const QList<int> &contadores, QHash<int, CustodyRow> *seen,
                Outcome *out)
{
    // On failure refused stays unset, which makes the window report a database error and not a
    // refusal.
    QSqlError e0;
    if (seenRows(dbc, kind, contadores, seen, &e0, false))
        return true;
    out->message = db::errorText(e0);
    return false;
}

// The outcome of a write-off of several rows, once its transaction is over.
void settleMany(Outcome *out, bool ok, const QString &refusal, const QString &error, int count)
{
    // The number of rows is published only for a settled success; a rolled back run must not
    // report rows it had counted on the way.
    if (settle(*out, ok, refusal, error))
        out->returned = count;
}

} // namespace

// ---------------------------------------------------------------- lists

ListStatement ConsumableLists::lista(const ItemKind &kind, const QString &matricula, qint64 rowsHeld)
{
    // Builds the statement for one tab without running it. Headers run parallel to the columns
    // apart from the last column, so a change to one list needs the same change in the other.
    const bool one = matricula != kTodos;
    ListStatement s;
    QStringList cols;
    const QChar l = kind.letter;
    // Misc items (letter I) take the term number from NumeroTermo, the other kinds from
    // NumeroResp; both land in the third column under the same header.
    if (l == QLatin1Char('I')) {
        cols = {"h.Matricula", "e.Nome", "h.NumeroTermo", "h.Data", "h.Hora", "h.Codigo", "c.Nome", "h.Quantidade", "h.Recibo",
                "h.Patrimonio", "h.Contrato", "h.Uso", "h.Motivo", "h.Local"};
        s.headers = {"Matrícula", "Nome", "Nº Termo", "Data", "Hora", "Código", "Item", "Qtdade", "Recibo", "Patrimonio",
                     "Contrato", "Uso", "Motivo", "Local"};
    } else {
        cols = {"h.Matricula", "e.Nome", "h.NumeroResp", "h.Data", "h.Hora", "h.Codigo", "c.Nome", "h.Quantidade", "h.Recibo"};
        s.headers = {"Matrícula", "Nome", "Nº Termo", "Data", "Hora", "Código",
                     l == QLatin1Char('E') ? QStringLiteral("EPI") : QStringLiteral("Ferramenta"), "Qtdade", "Recibo"};
        if (l == QLatin1Char('E')) {
            cols << "h.CA" << "h.DtVenceCA";
            s.headers << "CA" << "Dt Vcto CA";
        }
        cols << "h.Unidade" << "h.Motivo" << "h.Patrimonio" << "h.Local";
        s.headers << "Unid" << "Motivo" << "Patrimônio" << "Local";
    }
    // Appended last and without a header on purpose: the window takes the header count as the
    // position of this column and hides it.
    cols << QStringLiteral("h.") + t(kind.custodyCounter);
    // Custody comes first for one employee, for an unknown count (below zero) and from 5000 rows
    // up. An everybody list of 4999 rows starts from the catalogue instead and is sorted.
    s.sql = QStringLiteral("SELECT %1 %2 WHERE %3 ORDER BY %4")
                .arg(cols.join(QStringLiteral(", ")), listFrom(kind, one || rowsHeld < 0 || rowsHeld >= kSortedListRows),
                     listWhere(kind, one), listOrder(kind, one));
    s.binds = listBinds(kind, matricula);
    return s;
}

// Counts with the same condition and binds as lista, so the number fits the rows shown. The
// employee table is left out because no condition uses it. An absent result means the count
// failed, not zero.
std::optional<qint64> ConsumableLists::conta(const ItemKind &kind, const QString &matricula)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT COUNT(*) FROM %1 h JOIN %2 c ON c.Codigo = h.Codigo WHERE %3")
                   .arg(t(kind.custodyTable), t(kind.catalogue), listWhere(kind, matricula != kTodos)),
               listBinds(kind, matricula))
        || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

// Gives the counter of the employee's first row for a code: the earliest date and, on equal dates,
// the lowest counter. An absent result covers both no match and a failed query.
std::optional<int> ConsumableLists::primeira(const ItemKind &kind, const QString &matricula, const QString &codigo)
{
    const bool one = matricula != kTodos;
    QVariantMap b = listBinds(kind, matricula);
    b.insert(QStringLiteral("vcod"), codigo);
    db::Query q(m_db);
    // Every employee's list never matches: the check looks for the row of "00000000".
    if (!one)
        b.insert(QStringLiteral("vmatr"), matricula);
    // The condition is built for one employee in either case, so :vmatr is always in the text and
    // must be bound; listBinds leaves it out for kTodos.
    if (!q.run(QStringLiteral("SELECT h.%1 %2 WHERE %3 AND h.Codigo = :vcod ORDER BY %4 LIMIT 1")
                   .arg(t(kind.custodyCounter), listFrom(kind), listWhere(kind, true), listOrder(kind, true)),
               b)
        || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

// Reads one custody row by its counter, without the consumable or term conditions of the lists.
// The left joins keep the row when its employee or item record is missing; the name is then empty.
std::optional<ConsumableRow> ConsumableLists::linha(const ItemKind &kind, int contador)
{
    const auto r = rows(m_db,
                        QStringLiteral("SELECT %1 FROM %2 h LEFT JOIN %3 c ON c.Codigo = h.Codigo LEFT JOIN empregados e "
                                       "ON e.Matricula = h.Matricula WHERE h.%4 = :k")
                            .arg(rowSelect(kind), t(kind.custodyTable), t(kind.catalogue), t(kind.custodyCounter)),
                        {{"k", contador}});
    if (!r || r->isEmpty())
        return std::nullopt;
    return r->first();
}

std::optional<QList<ConsumableRow>> ConsumableLists::linhasEmpregado(const ItemKind &kind, const QString &matricula,
                                                                     int limit)
{
    QVariantMap b = listBinds(kind, matricula);
    // Bound again here because the condition below is always the one for a single employee, while
    // listBinds omits the value for kTodos.
    b.insert(QStringLiteral("vmatr"), matricula);
    b.insert(QStringLiteral("lim"), limit);
    return rows(m_db,
                QStringLiteral("SELECT %1 %2 WHERE %3 ORDER BY %4 LIMIT :lim")
                    .arg(rowSelect(kind), listFrom(kind), listWhere(kind, true), listOrder(kind, true)),
                b);
}

std::optional<QList<ConsumableRow>> ConsumableLists::detentores(const ItemKind &kind, const QString &codigo)
{
    // Whether the item is consumable, and whether a misc row is under a term, plays no part.
    return rows(m_db,
                QStringLiteral("SELECT %1 FROM %2 h LEFT JOIN %3 c ON c.Codigo = h.Codigo LEFT JOIN empregados e "
                               "ON e.Matricula = h.Matricula WHERE h.Codigo = :c ORDER BY h.Matricula, h.%4")
                    .arg(rowSelect(kind), t(kind.custodyTable), t(kind.catalogue), t(kind.custodyCounter)),
                {{"c", codigo}});
}

QString ConsumableLists::textoMultipla(const ConsumableRow &r)
{
    return r.row.codigo + QLatin1Char(' ') + r.nomeItem + QLatin1Char(' ') + shownDate(r.row.data);
}

// The location follows the date in brackets, which helps tell apart two deliveries of the item to
// the same employee.
QString ConsumableLists::textoDetentor(const ConsumableRow &r)
{
    return r.row.matricula + QLatin1Char(' ') + r.nomeEmpregado + QLatin1Char(' ')
        + shownDate(r.row.data) + QLatin1Char('(') + r.row.local + QLatin1Char(')');
}

// ---------------------------------------------------------------- texts

QString ConsumableWriteOff::confirmaUma(const ItemKind &kind, const QString &nomeItem)
{
    // Letters E and F have wording of their own; every other letter gets the text for a general
    // item, so a new kind would show that text too.
    const QString head = kind.letter == QLatin1Char('E')   ? QStringLiteral("Confirma a baixa do EPI")
                         : kind.letter == QLatin1Char('F') ? QStringLiteral("Confirma a baixa da ferramenta")
                                                           : QStringLiteral("Confirma a baixa do item");
    return head + QStringLiteral(" \"") + nomeItem + QStringLiteral("\" ?");
}

QString ConsumableWriteOff::confirmaVarias(const ItemKind &kind, const QString &nomeEmpregado)
{
    const QString head = kind.letter == QLatin1Char('E')   ? QStringLiteral("Confirma a baixa do(s) EPI(s) de")
                         : kind.letter == QLatin1Char('F') ? QStringLiteral("Confirma a baixa da(s) ferramenta(s) de")
                                                           : QStringLiteral("Confirma a devolução do(s) item(ns) de");
    return head + QStringLiteral(" \"") + nomeEmpregado + QStringLiteral("\" ?");
}

QString ConsumableWriteOff::confirmaItem(const ItemKind &kind, const QString &codigo)
{
    const QString head = kind.letter == QLatin1Char('E')   ? QStringLiteral("Confirma a baixa do(s) EPI(s) de código")
                         : kind.letter == QLatin1Char('F') ? QStringLiteral("Confirma a baixa da(s) ferramenta(s) código")
                                                           : QStringLiteral("Confirma a devolução do(s) item(ns) de código");
    return head + QStringLiteral(" \"") + codigo + QStringLiteral("\" ?");
}

// Forwards to ReturnLookups, so the windows can take this text from the same class as the others.
QString ConsumableWriteOff::codigoNaoEncontrado(const ItemKind &kind) { return ReturnLookups::codigoNaoEncontrado(kind); }

// ---------------------------------------------------------------- write-offs

WriteOffCheck ConsumableWriteOff::confere(const SingleWriteOff &rq)
{
    // Tests a request without writing. The first test that applies decides the message, and a
    // result left as it was constructed means the write-off may go ahead.
    WriteOffCheck c;
    auto refuse = [&](const QString &m) {
        c.result = WriteOffCheck::Refused;
        c.message = m;
        return c;
    };
    // A value that is not finite becomes 0 and so ends as "not informed". Without this NaN would
    // pass the tests below, since its comparisons with numbers are false.
    const double q = std::isfinite(rq.quantidade) ? roundTo4(rq.quantidade) : 0.0;
    // Both sides are rounded alike, so a tiny difference in binary fractions does not refuse a
    // write-off of the full quantity.
    if (q > roundTo4(rq.held))
        return refuse(kSuperior);
    if (q == 0)
        return refuse(kNaoInformada);
    if (q < 0)
        return refuse(kNegativa);
    if (!rq.kind)
        return refuse(QStringLiteral("Tipo de item não informado."));
    // A tool or misc row without an employee is passed over; an EPI row's is sought (and missed).
    if (rq.matricula.isEmpty() && rq.kind->letter != QLatin1Char('E')) {
        // Skip is neither a pass nor an error: baixa turns it into a refusal without a message,
        // and the window closes its panel without asking.
        c.result = WriteOffCheck::Skip;
        return c;
    }
    const auto e = ReturnLookups(m_db).empregado(rq.matricula);
    // A blank registration is refused even if the lookup should return somebody.
    if (!e || rq.matricula.isEmpty())
        return refuse(kSemEmpregado);
    c.nomeEmpregado = e->nome;
    return c;
}

// Writes off quantity q of one locked row inside the caller's transaction. It first records where
// the quantity went, a pending return or a consumed entry, and then lowers the custody row. A
// false result leaves the reason in err or refusal, and the caller has to roll back.
bool ConsumableWriteOff::writeRowIn(const ItemKind &kind, const CustodyRow &row, double q, const CatalogueItem *item,
                                    bool toStock, const QString &usuario, QSqlError *err, QString *refusal)
{
    const ReturnMoment when = ReturnRecorder::moment(QDate(), QString()); // today, now
    // An item missing from the catalogue is recorded with value 0 and does not block the
    // write-off.
    const double valor = item ? item->ultimoValor : 0.0;
    if (toStock) {
        CatalogueItem it;
        if (item)
            it = *item;
        PendingRow p = ReturnRecorder::pendingFrom(kind, row, it, q, when, kRetornoBaixa, QString(), usuario, row.local);
        p.ultimoValor = valor;
        // The paid and pending figures come from the row before it is lowered: with 10 held and 4
        // returned, qtdPagas is 10 and qtdPendente is 6.
        p.qtdPagas = row.quantidade;
        p.qtdPendente = row.quantidade - q;
        p.vale = 0.0;
        p.valorVale = 0.0;
        if (!ReturnRecorder::insertPendingIn(m_db, kind, p, err))
            return false;
    } else {
        // The consumed row of a write-off names no term.
        CustodyRow r = row;
        // A null of type int, set on a copy. The original row keeps its term and is the one passed
        // to lowerCustodyIn below.
        r.termo = QVariant(QMetaType(QMetaType::Int));
        Destination d;
        d.kind = Destination::Consumed;
        d.local = row.local;
        d.valor = valor;
        if (!ReturnRecorder::destinationIn(m_db, kind, r, q, when, QString(), usuario, d, err, refusal))
            return false;
    }
    bool deleted = false;
    // Last, once the destination is recorded. Both happen in the same transaction, so a failure
    // here undoes that record too.
    return ReturnRecorder::lowerCustodyIn(m_db, kind, row, q, &deleted, err, refusal);
}

// Writes off part or the whole of one row. Locks are taken in a fixed order: location when stock
// is involved, employee, catalogue, stock, custody row. wholeRows takes the ones it needs in the
// same sequence, and changing it in one place invites deadlocks between workstations.
Outcome ConsumableWriteOff::baixa(const SingleWriteOff &rq)
{
    Outcome out;
    const WriteOffCheck chk = confere(rq);
    // The check runs again although the window has made it, because this method can be called
    // directly and rq.kind is dereferenced just below.
    if (chk.result != WriteOffCheck::Ok) {
        out.refused = true;
        out.message = chk.message;
        return out;
    }
    const ItemKind &kind = *rq.kind;
    const double q = rq.quantidade;

    // The row as the list saw it, unlocked: which location to take first.
    QHash<int, CustodyRow> seenMap;
    QSqlError e0;
    if (!seenRows(m_db, kind, {rq.contador}, &seenMap, &e0, false)) {
        out.message = db::errorText(e0);
        return out;
    }
    if (!seenMap.contains(rq.contador)) {
        out.refused = true; // written off elsewhere: nothing to say
        return out;
    }
    // A copy from before the transaction. It serves to choose the location and is compared later;
    // the quantity written off is tested against the locked row.
    const CustodyRow seen = seenMap.value(rq.contador);

    QString refusal, error;
    bool gone = false;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Cleared at the start of the body, so that a repeated run does not inherit the verdict of
        // the one before.
        refusal.clear();
        gone = false;
        // The location is needed only when the quantity goes back into stock; a consumed one moves
        // no stock here.
        if (rq.retornaEstoque && !ReturnRecorder::shareLocationIn(m_db, seen.local, err))
            return false;
        bool found = false;
        if (!ReturnRecorder::lockEmployeeIn(m_db, rq.matricula, &found, nullptr, err))
            return false;
        if (!found) {
            refusal = kSemEmpregado;
            return false;
        }
        QHash<QString, CatalogueItem> items;
        if (!ReturnRecorder::lockCatalogueIn(m_db, kind, {rq.codigo}, &items, err))
            return false;
        // Points into the local map, so items must not change while the pointer is in use. Null
        // means that the catalogue has no such code.
        const CatalogueItem *item = items.contains(rq.codigo) ? &items[rq.codigo] : nullptr;
        if (rq.retornaEstoque) {
            // An item missing from its catalogue still raises the location's stock.
            if (item ? !StockService::movimentaEstoqueIn(m_db, kind, rq.codigo, seen.local, q, err, &refusal)
                     : (!StockService::lockLocationIn(m_db, kind, rq.codigo, seen.local, err, &refusal)
                        || !StockService::moveLocationRowIn(m_db, kind, rq.codigo, seen.local, q, err)))
                return false;
        }
        // Read again under lock. Stock has already been raised at this point, so each refusal
        // below relies on the rollback to take that back.
        CustodyRow row;
        if (!ReturnRecorder::lockCustodyIn(m_db, kind, rq.contador, &row, &found, err))
            return false;
        // The row may have been deleted or changed since the unlocked read. The location matters
        // only for a return to stock, because the stock was raised at seen.local; if the row has
        // moved, that would be the wrong place.
        if (!found || row.matricula != rq.matricula || row.codigo != rq.codigo
            || (rq.retornaEstoque && row.local != seen.local)) {
            gone = true;
            return false;
        }
        // The quantity is compared with the present row: if 5 were held when the panel opened and
        // 2 are left, a request for 4 passes confere but is refused here.
        if (roundTo4(q) > roundTo4(row.quantidade)) {
            refusal = kSuperior; // another workstation wrote part of it off meanwhile
            return false;
        }
        return writeRowIn(kind, row, q, item, rq.retornaEstoque, rq.usuario, err, &refusal);
    }, &error);
    if (!ok) {
        // A vanished row is a refusal without text, a broken rule one with text. Only what is left
        // over is reported as a database error, with refused false.
        out.refused = gone || !refusal.isEmpty();
        out.message = gone ? QString() : !refusal.isEmpty() ? refusal : error;
        return out;
    }
    out.ok = true;
    out.returned = 1;
    return out;
}

// Common course of the two multiple write-offs, which differ in two callbacks: lockHeads locks
// employees and catalogue, kept decides whether a locked row is still the one the user marked. The
// rows go out whole and as consumed, never back to stock. One failing row undoes the others.
Outcome ConsumableWriteOff::wholeRows(const ItemKind &kind, const QList<int> &contadores, const QString &usuario,
                                      const HeadsLock &lockHeads, const RowKept &kept)
{
    Outcome out;
    QHash<int, CustodyRow> seen;
    if (!seenBefore(m_db, kind, contadores, &seen, &out))
        return out;
    QString refusal, error;
    int count = 0;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        count = 0;
        QHash<QString, CatalogueItem> items;
        if (!lockHeads(seen, &items, &refusal, err))
            return false;
        QHash<int, CustodyRow> locked;
        // Locked after the heads, and restricted to the counters found in the first read. The
        // result is the state that counts from here on.
        if (!seenRows(m_db, kind, seen.keys(), &locked, err, true))
            return false;
        for (int k : contadores) {
            const auto it = locked.constFind(k);
            // Gone, or no longer as seen: nothing written for it.
            if (it == locked.cend() || !kept(*it, seen.value(k)))
                continue;
            const CatalogueItem *item = items.contains(it->codigo) ? &items[it->codigo] : nullptr;
            // The whole of what the row holds now, not what the panel read.
            if (!writeRowIn(kind, *it, it->quantidade, item, false, usuario, err, &refusal))
                return false;
            // Taking the row out makes a counter given twice count once: the second pass no longer
            // finds it. This has to follow the last use of the iterator, which the removal
            // invalidates.
            locked.remove(k);
            ++count;
        }
        return true;
    }, &error);
    // Skipped rows do not make the run fail; they show only in a count lower than the number of
    // marks.
    settleMany(&out, ok, refusal, error, count);
    return out;
}

// Writes off several rows of one employee. The employee must still exist, otherwise the whole run
// is refused, unlike in baixaItem.
Outcome ConsumableWriteOff::baixaVarias(const ItemKind &kind, const QString &matricula, const QList<int> &contadores,
                                        const QString &usuario)
{
    const auto lockHeads = [&](const QHash<int, CustodyRow> &seen, QHash<QString, CatalogueItem> *items,
                               QString *refusal, QSqlError *err) {
        bool found = false;
        if (!ReturnRecorder::lockEmployeeIn(m_db, matricula, &found, nullptr, err))
            return false;
        if (!found) {
            *refusal = kSemEmpregado;
            return false;
        }
        // The codes come from the unlocked read. A row whose code has changed since is not covered
        // by these locks, and the condition below leaves it out.
        QStringList codes;
        for (const CustodyRow &r : seen)
            codes << r.codigo;
        return ReturnRecorder::lockCatalogueIn(m_db, kind, codes, items, err);
    };
    // Still the employee's, and still the item seen.
    return wholeRows(kind, contadores, usuario, lockHeads, [&](const CustodyRow &now, const CustodyRow &seen) {
        return now.matricula == matricula && now.codigo == seen.codigo;
    });
}

// Writes off one item for several employees. Here the code is fixed and the employees come from
// the rows read, the reverse of baixaVarias.
Outcome ConsumableWriteOff::baixaItem(const ItemKind &kind, const QString &codigo, const QList<int> &contadores,
                                      const QString &usuario)
{
    const auto lockHeads = [&](const QHash<int, CustodyRow> &seen, QHash<QString, CatalogueItem> *items, QString *,
                               QSqlError *err) {
        QStringList employees;
        for (const CustodyRow &r : seen)
            employees << r.matricula;
        employees.removeDuplicates();
        // Sorted so that two workstations writing off items of the same people lock them in the
        // same order; unsorted, each could wait for an employee the other already holds.
        std::sort(employees.begin(), employees.end());
        for (const QString &m : employees) {
            bool found = false; // a row of a missing employee is written off all the same
            if (!ReturnRecorder::lockEmployeeIn(m_db, m, &found, nullptr, err))
                return false;
        }
        return ReturnRecorder::lockCatalogueIn(m_db, kind, {codigo}, items, err);
    };
    // Still the item, and still the employee seen.
    Outcome out = wholeRows(kind, contadores, usuario, lockHeads, [&](const CustodyRow &now, const CustodyRow &seen) {
        // A row now in another employee's name is skipped: that employee was perhaps not among
        // those locked, and it is no longer the holder the user marked.
        return now.codigo == codigo && now.matricula == seen.matricula;
    });
    // Success carries a text here, which the dialog shows; baixaVarias sets none, and its window
    // simply closes the panel.
    if (out.ok)
        out.message = QStringLiteral("Baixa realizada!");
    return out;
}

} // namespace tav::returns
