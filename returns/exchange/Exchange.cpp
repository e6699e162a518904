/*
 * Loads one employee's custody rows into a grid of ExchangeRow values, applies the clerk's bulk
 * edits to them in memory, and writes the marked ones back as an exchange. The grid helpers and
 * confere touch no database; linhas, irrecuperaveis and the employee lookups read it, and efetua
 * does the writing. Inside efetua a step that fails returns false with either a rule's text in
 * refusal or a database error in err, which ends the whole transaction, not just that row. The
 * rows may have gone stale since linhas built them, so efetua locks and compares each custody row
 * again before lowering it.
 */
#include "returns/exchange/Exchange.h"

#include "data/Db.h"
#include "data/ItemKindReturn.h"
#include "data/status/UnitClaim.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "platform/Clock.h"
#include "stock/core/StockService.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tav::returns {
namespace {

// Table and column names cannot be bound as SQL parameters, so they are quoted here before being
// spliced into a statement; values go through binds instead.
QString t(const QString &name) { return db::quoteIdentifier(name); }

const QString kGeral = QStringLiteral("Geral");
const QString kTroca = QStringLiteral("Troca");

// An infinite or NaN quantity counts as unmarked, so it never reaches the stock or custody
// arithmetic.
bool marked(const ExchangeRow &r) { return std::isfinite(r.trocar) && r.trocar > 0; }

status::ItemKind statusKind(const ItemKind &kind)
{
    if (kind.letter == QLatin1Char('E'))
        return status::ItemKind::Epi;
    if (kind.letter == QLatin1Char('I'))
        return status::ItemKind::Misc;
    return status::ItemKind::Tool;
}

// Formatting with four fixed decimals guarantees a point, so the pattern strips only decimal
// zeros: 2.5 goes "2.5000" to "2.5", and 10 goes "10.0000" to "10", not "1".
QString qty(double v) { return QString::number(v, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

// The condition is spliced in as SQL text, so callers pass only fixed text there and put values in
// binds. A failed query and an unknown employee both give nullopt; the caller cannot tell them
// apart.
std::optional<ExchangeEmployee> readEmployee(QSqlDatabase dbc, const QString &where, const QVariantMap &binds)
{
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT Matricula, Nome, Setor, Supervisores, Turma, Empresa, Foto FROM empregados WHERE ")
                   + where + QStringLiteral(" LIMIT 1"),
               binds)
        || !q.next())
        return std::nullopt;
    ExchangeEmployee e;
    e.matricula = q.value(0).toString();
    e.nome = q.value(1).toString();
    e.setor = q.value(2).toString();
    e.supervisores = q.value(3).toString();
    e.turma = q.value(4).toString();
    e.empresa = q.value(5).toString();
    e.foto = q.value(6).toByteArray();
    return e;
}

} // namespace

std::optional<ExchangeEmployee> Exchange::empregado(const QString &matricula)
{
    return readEmployee(m_db, QStringLiteral("Matricula = :m"), {{"m", matricula}});
}

// Tells apart employees who share a number in different companies. A null company would bind as
// SQL NULL, which equals nothing in a comparison, so both sides are turned into non-null text
// first.
std::optional<ExchangeEmployee> Exchange::empregado(const QString &matricula, const QString &empresa)
{
    return readEmployee(m_db, QStringLiteral("Matricula = :m AND COALESCE(Empresa, '') = :e"),
                        {{"m", matricula}, {"e", empresa.isNull() ? QStringLiteral("") : empresa}});
}

QString Exchange::primeiraMatricula()
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Matricula FROM empregados ORDER BY Matricula LIMIT 1")) && q.next())
        return q.value(0).toString();
    return QString();
}

// The strict comparison means the number given need not exist: with 100, 200 and 300 on file, 250
// gives 200 backwards and 300 forwards. A failed query also returns an empty string, just like
// reaching an end.
QString Exchange::vizinha(const QString &matricula, bool anterior)
{
    db::Query q(m_db);
    if (q.run(anterior ? QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula < :m ORDER BY Matricula DESC LIMIT 1")
                       : QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula > :m ORDER BY Matricula LIMIT 1"),
              {{"m", matricula}})
        && q.next())
        return q.value(0).toString();
    return QString();
}

// Delivered on 1 March with a life of 30 days gives 31 March; an expected return on 20 March would
// win. A return date up to 1 January 1900 counts as none. Without a delivery date the return date
// stands alone, and with neither the result is invalid, which vencido treats as not due.
QDate Exchange::dataPadrao(const ExchangeRow &r)
{
    QDate d = r.data.isValid() ? r.data.addDays(r.vidaUtil) : QDate();
    if (r.dtDevolver.isValid() && r.dtDevolver > QDate(1900, 1, 1) && (!d.isValid() || r.dtDevolver < d))
        d = r.dtDevolver;
    return d;
}

// Runs one query per kind and appends the results, so a kind whose query fails is left out while
// the others still load. Callers must look at ok to know whether the list is complete.
QVector<ExchangeRow> Exchange::linhas(const QString &matricula, bool *ok)
{
    if (ok)
        *ok = true;
    QVector<ExchangeRow> out;
    const QString hhmm = now().time().toString(QStringLiteral("HH:mm"));
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
        const ItemKindReturn &r = itemkind::returns(*k);
        const ItemKindDelivery &d = itemkind::delivery(*k);
        db::Query q(m_db);
        // Kinds without a CA select NULL in its two places, so the column positions read below are
        // the same for each kind. The LEFT JOIN keeps custody rows whose item has left the
        // catalogue, with an empty name, and the counter as last sort key fixes the order of
        // otherwise equal rows.
        const bool ran = q.run(
            QStringLiteral("SELECT c.%1, c.Matricula, c.Data, c.Hora, c.Codigo, c.Patrimonio, c.Quantidade, c.Recibo, "
                           "c.Contrato, %2, %3, c.%4, c.Local, c.%5, c.%6, i.Nome FROM %7 c LEFT JOIN %8 i ON i.Codigo = c.Codigo "
                           "WHERE c.Matricula = :m ORDER BY c.Data, c.Hora, c.Codigo, c.Patrimonio, c.%1")
                .arg(t(k->custodyCounter), r.custodyHasCA ? QStringLiteral("c.CA") : QStringLiteral("NULL"),
                     r.custodyHasCA ? QStringLiteral("c.DtVenceCA") : QStringLiteral("NULL"), t(r.custodyTerm),
                     t(k->lifeColumn), t(d.returnDate), t(k->custodyTable), t(k->catalogue)),
            {{"m", matricula}});
        if (!ran) {
            if (ok)
                *ok = false;
            continue; // no rows of that kind
        }
        while (q.next()) {
            ExchangeRow row;
            row.kind = k;
            row.contador = q.value(0).toInt();
            row.matricula = q.value(1).toString();
            row.data = q.value(2).toDate();
            row.hora = q.value(3).isNull() ? QTime() : q.value(3).toTime();
            row.codigo = q.value(4).toString();
            row.patrimonio = q.value(5).toString();
            row.quantidade = q.value(6).toDouble();
            row.recibo = q.value(7).toString();
            row.contrato = q.value(8).toString();
            row.ca = q.value(9).toString();
            row.dtVenceCA = q.value(10).toDate();
            row.numeroResp = q.value(11).isNull() ? QVariant(0) : q.value(11);
            // efetua applies the same default to the locked custody row before comparing
            // locations; the two must stay alike, or rows with a blank location would be refused
            // as changed.
            row.local = q.value(12).toString().isEmpty() ? kGeral : q.value(12).toString();
            row.vidaUtil = q.value(13).toInt();
            row.dtDevolver = q.value(14).toDate();
            row.nome = q.value(15).toString();
            if (row.data.isValid())
                row.dtVenceVU = row.data.addDays(row.vidaUtil);
            // Must come after data, vidaUtil and dtDevolver are filled, since dataPadrao reads all
            // three.
            row.dtEntrega = dataPadrao(row);
            row.horaEntrega = hhmm;
            out << row;
        }
    }
    return out;
}

// Overwrites exchange dates and times typed by hand, on all rows and not just the marked ones.
void Exchange::alteraParaPadrao(QVector<ExchangeRow> &rows)
{
    const QString hhmm = now().time().toString(QStringLiteral("HH:mm"));
    for (ExchangeRow &r : rows) {
        r.horaEntrega = hhmm;
        if (r.data.isValid())
            r.dtVenceVU = r.data.addDays(r.vidaUtil);
        r.dtEntrega = dataPadrao(r);
    }
}

// An invalid date is ignored, so a blank field cannot wipe the dates already in the grid.
void Exchange::alteraData(QVector<ExchangeRow> &rows, const QDate &data)
{
    if (!data.isValid())
        return;
    for (ExchangeRow &r : rows)
        r.dtEntrega = data;
}

void Exchange::alteraHora(QVector<ExchangeRow> &rows, const QString &hora)
{
    for (ExchangeRow &r : rows)
        r.horaEntrega = hora;
}

// Marks the full held quantity of due rows and leaves the others as they were. Without comRetorno,
// Retorna keeps whatever it already held.
void Exchange::trocasVencidos(QVector<ExchangeRow> &rows, bool comRetorno)
{
    const QDate hoje = today();
    for (ExchangeRow &r : rows)
        if (r.vencido(hoje)) {
            r.trocar = r.quantidade;
            if (comRetorno)
                r.retorna = r.quantidade;
        }
}

void Exchange::limpaTrocas(QVector<ExchangeRow> &rows)
{
    for (ExchangeRow &r : rows) {
        r.trocar = 0;
        r.retorna = 0;
    }
}

// Stops at the first row that breaks a rule. Comparisons use values rounded to four decimals, so
// floating-point noise such as 0.30000000000000004 against 0.3 does not cause a refusal.
QString Exchange::confere(const QVector<ExchangeRow> &rows)
{
    for (const ExchangeRow &r : rows) {
        if (!marked(r))
            continue;
        if (roundTo4(r.trocar) > roundTo4(r.quantidade))
            return QStringLiteral("Quantidade a trocar de %1 (%2) maior que a quantidade com o empregado (%3).")
                .arg(r.codigo, qty(r.trocar), qty(r.quantidade));
        // The finite test has to precede the comparison below: NaN compares false with everything
        // and would slip through it.
        if (!std::isfinite(r.retorna) || r.retorna < 0)
            return QStringLiteral("Quantidade que retorna ao estoque de %1 não pode ser negativa.").arg(r.codigo);
        if (roundTo4(r.retorna) > roundTo4(r.trocar))
            return QStringLiteral("Quantidade que retorna ao estoque de %1 (%2) maior que a quantidade a trocar (%3).")
                .arg(r.codigo, qty(r.retorna), qty(r.trocar));
    }
    return QString();
}

// With Trocar 3 and Retorna 1, two units stay out, so the row is listed unless the catalogue flags
// the item "S". An empty flag counts as not consumable, while a failed query or a missing
// catalogue row leaves the row out of the list.
QVector<ExchangeRow> Exchange::irrecuperaveis(const QVector<ExchangeRow> &rows)
{
    QVector<ExchangeRow> out;
    for (const ExchangeRow &r : rows) {
        if (!marked(r) || !r.kind || roundTo4(r.retorna) >= roundTo4(r.trocar))
            continue;
        db::Query q(m_db);
        if (q.run(QStringLiteral("SELECT Consumivel FROM %1 WHERE Codigo = :c").arg(t(r.kind->catalogue)),
                  {{"c", r.codigo}})
            && q.next() && q.value(0).toString().trimmed().toUpper() != QLatin1String("S"))
            out << r;
    }
    return out;
}

// Nothing marked is a success with zero rows exchanged, and a broken quantity rule is a refusal;
// both return before the transaction starts and take no locks. Otherwise the rows succeed or fail
// together, except that an item missing from its catalogue is skipped and reported without
// stopping the rest.
ExchangeOutcome Exchange::efetua(const ExchangeRequest &rq)
{
    ExchangeOutcome out;
    QVector<ExchangeRow> rows;
    // The kind is dereferenced for each row in the transaction, so rows without one are dropped
    // here.
    for (const ExchangeRow &r : rq.rows)
        if (marked(r) && r.kind)
            rows << r;
    if (rows.isEmpty()) {
        out.ok = true;
        return out;
    }
    if (const QString why = confere(rows); !why.isEmpty()) {
        out.refused = true;
        out.message = why;
        return out;
    }

    QString refusal, error;
    int count = 0;
    QStringList skipped;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // These live outside the lambda, so they are cleared on entry; a second run would
        // otherwise add to the count and codes of the first.
        refusal.clear();
        count = 0;
        skipped.clear();
        // 0. the locations, in share mode, in name order.
        QStringList locais;
        for (const ExchangeRow &r : rows)
            locais << r.local;
        // Each location is locked once and in sorted order: rows at B, A, B lock A and then B. Two
        // exchanges sharing locations then take them in the same sequence and do not deadlock on
        // each other.
        locais.removeDuplicates();
        std::sort(locais.begin(), locais.end());
        for (const QString &l : locais)
            if (!ReturnRecorder::shareLocationIn(m_db, l, err))
                return false;
        // 1. the employee, in share mode.
        bool found = false;
        deliveries::EmployeeRow employee;
        // Also brings back the employee's sector and supervisors, which are handed on to the new
        // delivery's insert further down.
        if (!ReturnRecorder::lockEmployeeIn(m_db, rq.matricula, &found, nullptr, err, &employee.setor,
                                            &employee.supervisores))
            return false;
        if (!found) {
            refusal = QStringLiteral("Empregado não encontrado");
            return false;
        }
        // 2. the catalogue rows, kinds in F, E, I order, codes ascending.
        QHash<QChar, QHash<QString, CatalogueItem>> items;
        QHash<QString, std::pair<QString, QDate>> caOf; // EPI code -> registry CA, Validade
        for (const ItemKind *k : itemkind::all()) {
            QStringList codes;
            for (const ExchangeRow &r : rows)
                if (r.kind == k)
                    codes << r.codigo;
            if (codes.isEmpty())
                continue;
            if (!ReturnRecorder::lockCatalogueIn(m_db, *k, codes, &items[k->letter], err))
                return false;
            // The new delivery carries the CA now in the registry, not the one the old custody row
            // was delivered with, so it is read here and not taken from the grid.
            if (k->letter == QLatin1Char('E')) {
                for (const QString &c : codes) {
                    db::Query q(m_db);
                    if (!q.run(QStringLiteral("SELECT CA, Validade FROM epi WHERE Codigo = :c"), {{"c", c}})) {
                        *err = q.lastError();
                        return false;
                    }
                    if (q.next())
                        caOf.insert(c, {q.value(0).toString(), q.value(1).toDate()});
                }
            }
        }
        for (const ExchangeRow &r : rows) {
            const ItemKind &kind = *r.kind;
            // This lookup comes before the row's first write, so skipping leaves its stock, unit
            // and custody untouched.
            const auto it = items[kind.letter].constFind(r.codigo);
            if (it == items[kind.letter].cend()) {
                if (!skipped.contains(r.codigo))
                    skipped << r.codigo; // gone from the catalogue: the row is skipped
                continue;
            }
            const CatalogueItem &item = it.value();
            // An emptied date or time takes today and now.
            const ReturnMoment when = ReturnRecorder::moment(r.dtEntrega, r.horaEntrega);
            // 3. stock: the new delivery out, what returns back in, at the row's location.
            if (!StockService::movimentaEstoqueIn(m_db, kind, r.codigo, r.local, -r.trocar, err, &refusal))
                return false;
            if (r.retorna > 0 && !StockService::movimentaEstoqueIn(m_db, kind, r.codigo, r.local, r.retorna, err, &refusal))
                return false;
            // 4. the numbered unit: it must still be with this employee.
            if (!r.patrimonio.isEmpty()) {
                const status::Claim c = status::claimUnit(m_db, statusKind(kind), {r.codigo, r.patrimonio},
                                                          {status::texts::EmUso, status::texts::Reservada});
                // A database error goes to err and any other failed claim to refusal, so the
                // caller can tell a rule from a fault.
                if (c.refusal == status::Claim::DatabaseError) {
                    *err = c.error;
                    return false;
                }
                if (!c.ok()) {
                    refusal = c.message();
                    return false;
                }
                // A unit whose status names no employee passes; only one that names somebody else
                // is refused.
                if (!c.status.matricula.isEmpty() && c.status.matricula != rq.matricula) {
                    refusal = QStringLiteral("Patrimônio %1 não está com o empregado!").arg(r.patrimonio);
                    return false;
                }
            }
            // 5. the grid row's own custody row, locked, with its current quantity.
            CustodyRow held;
            // The counter finds the row, but the grid may be old, so employee, code, location and
            // asset number must all still match what the clerk saw.
            bool heldFound = false;
            if (!ReturnRecorder::lockCustodyIn(m_db, kind, r.contador, &held, &heldFound, err))
                return false;
            const QString heldLocal = held.local.isEmpty() ? kGeral : held.local;
            if (!heldFound || held.matricula != rq.matricula || held.codigo != r.codigo || heldLocal != r.local
                || held.patrimonio != r.patrimonio) {
                refusal = QStringLiteral("A entrega de %1 %2 não está mais com o empregado. Carregue o empregado novamente.")
                              .arg(r.codigo, item.nome);
                return false;
            }
            // Repeats the check of confere against the locked quantity. If the grid loaded 5 and
            // another session has since lowered the row to 3, a Trocar of 4 passes confere but is
            // refused here.
            if (roundTo4(r.trocar) > roundTo4(held.quantidade)) {
                refusal = QStringLiteral("Quantidade a trocar de %1 (%2) maior que a quantidade com o empregado (%3).")
                              .arg(r.codigo, qty(r.trocar), qty(held.quantidade));
                return false;
            }
            held.local = r.local; // the rows written name the grid's location
            // The new delivery, pending its custody term.
            deliveries::DeliveryEntry e;
            e.kind = &kind;
            e.matricula = rq.matricula;
            e.codigo = r.codigo;
            e.quantidade = r.trocar;
            e.motivo = kTroca;
            e.uso = QStringLiteral("Individual");
            e.patrimonio = r.patrimonio;
            e.contrato = r.contrato;
            e.local = r.local;
            e.recibo = rq.recibo;
            e.usuario = rq.usuario;
            e.data = when.data;
            e.hora = when.hora;
            e.vidaUtil = r.vidaUtil;
            if (kind.letter == QLatin1Char('E')) {
                const auto ca = caOf.value(r.codigo);
                e.ca = ca.first;
                e.dtVenceCA = ca.second;
            }
            if (!deliveries::DeliveryRecorder::insertPendingIn(m_db, e, employee, nullptr, err))
                return false;
            // The pending returns: what comes back (marked with its location), and the rest
            // written off as irrecoverable or consumed.
            const double resto = roundTo4(r.trocar - std::max(0.0, r.retorna));
            if (r.retorna > 0) {
                const PendingRow p = ReturnRecorder::pendingFrom(kind, held, item, r.retorna, when, kTroca, QString(),
                                                                 rq.usuario, r.local);
                if (!ReturnRecorder::insertPendingIn(m_db, kind, p, err))
                    return false;
                // Records the return in the kind's own table; the stock itself was already raised
                // in step 3. The fixed words of the description take 32 of its 50 characters, so
                // employee number and receipt share 18, and a longer pair loses the end of the
                // receipt.
                db::Query ret(m_db);
                if (!ret.run(QStringLiteral("INSERT INTO %1 (Codigo, Data, Descricao, Quantidade, Local) "
                                            "VALUES (:c, :d, :ds, :q, :l)")
                                 .arg(t(itemkind::returns(kind).returnToStockTable)),
                             {{"c", r.codigo}, {"d", when.data},
                              {"ds", (QStringLiteral("Troca retorno matrícula ") + rq.matricula + QStringLiteral(" recibo ")
                                      + rq.recibo).left(50)},
                              {"q", r.retorna}, {"l", r.local}})) {
                    *err = ret.lastError();
                    return false;
                }
            }
            if (resto > 0) {
                const PendingRow p = ReturnRecorder::pendingFrom(kind, held, item, resto, when, kTroca, QString(), rq.usuario,
                                                                 item.consumivel ? kConsumivel : kIrrecuperavel);
                if (!ReturnRecorder::insertPendingIn(m_db, kind, p, err))
                    return false;
                // Consumable items go out as Consumed with the plain exchange reason. Others go
                // out as Irrecoverable with the clerk's reason cut to 45 characters, or the
                // exchange reason when none was given.
                Destination d;
                d.kind = item.consumivel ? Destination::Consumed : Destination::Irrecoverable;
                d.local = r.local;
                d.defeito = rq.observacao.defeito;
                d.valor = item.ultimoValor;
                d.dataBaixa = when.data;
                const QString motivo = item.consumivel ? kTroca
                    : rq.observacao.motivo.isEmpty() ? kTroca : rq.observacao.motivo.left(45);
                if (!ReturnRecorder::destinationIn(m_db, kind, held, resto, when, motivo, rq.usuario, d, err, &refusal))
                    return false;
            }
            bool deleted = false;
            // Lowered by the whole Trocar, since both the returned and the written-off part leave
            // the old delivery. It comes last because the pending rows and the destination above
            // are built from held as it was locked.
            if (!ReturnRecorder::lowerCustodyIn(m_db, kind, held, r.trocar, &deleted, err, &refusal))
                return false;
            ++count;
        }
        return true;
    }, &error);
    // The count and skipped codes are copied only after this passes, so a failed run does not
    // report rows that were rolled back.
    if (!settle(out, ok, refusal, error))
        return out;
    out.exchanged = count;
    out.skipped = skipped;
    return out;
}

} // namespace tav::returns
