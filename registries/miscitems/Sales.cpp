/*
 * Registers, reads and deletes sales of single units, kept in vendas, with one row in vales per
 * instalment. The read methods run one query each and fill structs by column position. registra
 * and exclui do their writing inside one db::inTransaction callback, and both begin with the
 * buyer's row and then the stock. Inside a callback, false with *e filled means a database error,
 * while false with a text in refusal means the sale was turned down. settled() turns that pair
 * into the Result the caller sees.
 */
#include "registries/miscitems/Sales.h"

#include "data/Columns.h"
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/StoredValues.h"
#include "data/status/UnitClaim.h"
#include "platform/Clock.h"
#include "stock/core/StockService.h"

namespace tav::sales {
namespace {

// Used for three cases: no item or unit code given, a unit whose claim is refused, and a unit that
// already has a row in vendas.
const QString kNotAvailable = QStringLiteral("Patrimônio não disponível para venda!");
const QString kNoEmployee = QStringLiteral("Empregado não cadastrado!");

// An empty date or time is bound as a typed null, so the column gets NULL instead of an invalid
// value.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant timeOrNull(const QTime &t) { return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QTime)); }

// The order must match the field list in readSale, which reads by position. The prefixes v, e and
// u are the aliases set in fromClause, so the two strings are used together.
const char *kSaleColumns = "v.Contador, v.Codigo, v.Patrimonio, v.NotaFiscal, v.DtEmissao, v.CodFornece, v.Data, v.Hora, "
                           "v.Parcelado, v.intervalo, v.valor, v.Matricula, v.Local, v.Observacoes, e.Nome, u.Descricao";

Sale readSale(const QSqlQuery &q)
{
    Sale s;
    // Sixteen columns into sixteen fields, in the order of kSaleColumns. A column added in one
    // place without the other shifts each value after it.
    db::readFields(q, s.contador, s.codigo, s.patrimonio, s.notaFiscal, s.dtEmissao, s.codFornece, s.data, s.hora,
                   s.parcelado, s.intervalo, s.valor, s.matricula, s.local, s.observacoes, s.nomeEmpregado, s.descricao);
    return s;
}

// A unit's end: committed, or refused with the clerk's message instead of a database error.
Result settled(Result r, bool done, const QString &refusal)
{
    // A refusal text is ignored once the transaction is done. When it is not done and there is no
    // refusal, r.error stays as the transaction left it.
    if (done)
        r.ok = true;
    else if (!refusal.isEmpty())
        r.message = refusal;
    // Callers test message first and error after it, so a refusal must not carry a database text
    // along.
    if (done || !refusal.isEmpty())
        r.error.clear();
    return r;
}

QString fromClause()
{
    // LEFT JOINs keep a sale in the lists after its employee or unit row is gone; the name or
    // description is then NULL. The blanks at both ends matter, because callers join the columns,
    // this text and WHERE with nothing between them.
    return QStringLiteral(" FROM vendas v LEFT JOIN empregados e ON e.Matricula = v.Matricula "
                          "LEFT JOIN indiidi u ON u.Codigo = v.Codigo AND u.Patrimonio = v.Patrimonio ");
}

// The sale's vouchers not printed yet: same buyer, item, kind and unit.
bool deleteUnprinted(QSqlDatabase db, const QString &matricula, const QString &codigo, const QString &patrimonio,
                     QSqlError *e)
{
    // Printed vouchers stay, whatever happens to the sale. Finding no row to delete is a success
    // too, so only a failed statement returns false.
    db::Query q(db);
    if (!q.run(QStringLiteral("DELETE FROM vales WHERE Matricula = :m AND Item = :c AND Tipo = 'I' "
                              "AND Patrimonio = :p AND dataimpresso IS NULL"),
               {{QStringLiteral("m"), matricula}, {QStringLiteral("c"), codigo}, {QStringLiteral("p"), patrimonio}})) {
        *e = q.lastError();
        return false;
    }
    return true;
}

// The buyer's row in share mode: a number change or deletion waits for the sale.
bool lockEmployee(QSqlDatabase db, const QString &matricula, bool *found, QSqlError *e)
{
    // Two answers are kept apart: false means the query failed, while true with *found false means
    // there is no such employee. registra refuses in the second case and exclui carries on. The
    // lock lasts until the transaction ends, so call this only inside one.
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
               {{QStringLiteral("m"), matricula}})) {
        *e = q.lastError();
        return false;
    }
    *found = q.next();
    return true;
}

} // namespace

// "123" becomes "00000123". A longer text is not cut, and a blank one becomes all zeros, so
// callers test for empty before padding.
QString padMatricula(const QString &typed) { return typed.trimmed().rightJustified(8, QLatin1Char('0')); }
QString padFornecedor(const QString &typed) { return typed.trimmed().rightJustified(5, QLatin1Char('0')); }

Sale Sales::defaults(const QString &codigo, const QString &patrimonio, double ultimoValor)
{
    // contador stays 0, which marks the sale as not registered until registra has committed it.
    Sale s;
    s.codigo = codigo;
    s.patrimonio = patrimonio;
    s.parcelado = 1;
    s.intervalo = 30;
    s.valor = ultimoValor;
    s.data = today();
    // The trip through text drops the seconds: 14:37:52 becomes 14:37:00, the same precision as
    // the panel's field.
    s.hora = QTime::fromString(now().time().toString(QStringLiteral("HH:mm")), QStringLiteral("HH:mm"));
    db::Query q(m_db);
    // The unit's number is tested in the ON part, not in WHERE, so the item's location still
    // arrives when the unit has no row in indiidi. If the query fails or the item is unknown,
    // location and description stay empty and the other defaults are still returned.
    if (q.run(QStringLiteral("SELECT i.Localizacao, u.Descricao FROM insumos i LEFT JOIN indiidi u "
                             "ON u.Codigo = i.Codigo AND u.Patrimonio = :p WHERE i.Codigo = :c"),
              {{QStringLiteral("c"), codigo}, {QStringLiteral("p"), patrimonio}})
        && q.next()) {
        db::readFields(q, s.local, s.descricao);
    }
    return s;
}

// nullopt stands for "no sale" and for "query failed" alike; only *error tells them apart. It is
// written on failure only, so the caller must pass in an empty string. If a unit has several
// sales, the one with the lowest Contador is returned.
std::optional<Sale> Sales::saleOf(const QString &codigo, const QString &patrimonio, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT %1%2WHERE v.Codigo = :c AND v.Patrimonio = :p ORDER BY v.Contador LIMIT 1")
                   .arg(QLatin1String(kSaleColumns), fromClause()),
               {{QStringLiteral("c"), codigo}, {QStringLiteral("p"), patrimonio}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return readSale(q);
}

// An empty list can mean no sales or a failed query, again told apart by *error. The rows come
// ordered by unit number.
QList<Sale> Sales::salesOfItem(const QString &codigo, QString *error)
{
    QList<Sale> out;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT %1%2WHERE v.Codigo = :c ORDER BY v.Codigo, v.Patrimonio")
                   .arg(QLatin1String(kSaleColumns), fromClause()),
               {{QStringLiteral("c"), codigo}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next())
        out << readSale(q);
    return out;
}

// A blank number returns at once without a query. Any other is compared as given, neither trimmed
// nor padded, so callers pass the stored eight-digit form.
QList<Voucher> Sales::vouchersOf(const QString &matricula, QString *error)
{
    QList<Voucher> out;
    if (matricula.trimmed().isEmpty())
        return out;
    db::Query q(m_db);
    // Here v stands for vales, not vendas as in fromClause. The column order must match the
    // readFields call in the loop below.
    if (!q.run(QStringLiteral("SELECT v.Contador, v.Item, i.Nome, v.Data, v.Hora, v.NumeroDevol, v.ValorVale, v.DtVencto, "
                              "v.datapagto, v.dataimpresso, v.TipoVV, v.NParcela, v.Patrimonio FROM vales v "
                              "LEFT JOIN insumos i ON i.Codigo = v.Item WHERE v.Matricula = :m "
                              "ORDER BY v.Data, v.Contador"),
               {{QStringLiteral("m"), matricula}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next()) {
        Voucher v;
        db::readFields(q, v.contador, v.item, v.nomeItem, v.data, v.hora, v.numeroDevol, v.valorVale, v.dtVencto,
                       v.dataPagto, v.dataImpresso, v.tipoVV, v.nParcela, v.patrimonio);
        out << v;
    }
    return out;
}

// Steps are counted in days, not months: a first date of 31 January with 3 instalments and an
// interval of 30 gives 31 January, 2 March and 1 April in a year that is not a leap year. Zero
// instalments give an empty list.
QList<QDate> Sales::dueDates(const QDate &first, int parcelas, int intervalo)
{
    QList<QDate> out;
    // The offset is worked out in 64 bits, so a large count times a large interval does not
    // overflow an int.
    for (int k = 1; k <= parcelas; ++k)
        out << first.addDays(qint64(k - 1) * intervalo);
    return out;
}

// False also when the query fails. The number must already be padded, since it is compared as a
// whole.
bool Sales::employeeExists(const QString &matricula)
{
    db::Query q(m_db);
    return q.run(QStringLiteral("SELECT 1 FROM empregados WHERE Matricula = :m"), {{QStringLiteral("m"), matricula}}) && q.next();
}

// Same rules as employeeExists, with the supplier code padded to five.
bool Sales::supplierExists(const QString &codigo)
{
    db::Query q(m_db);
    return q.run(QStringLiteral("SELECT 1 FROM fornecedores WHERE Codigo = :c"), {{QStringLiteral("c"), codigo}}) && q.next();
}

// All checks on the input come first and return at the first failure, before a transaction is
// opened. Each return uses the comma operator: it sets the message and then returns r, whose ok is
// still false.
Result Sales::registra(Sale &sale, const QDate &vencimentoInicial, const std::function<bool()> &afterVouchers)
{
    Result r;
    if (!sale.data.isValid())
        return r.message = QStringLiteral("Data é um campo obrigatório"), r;
    if (sale.local.trimmed().isEmpty())
        return r.message = QStringLiteral("Local de armazenagem é um campo obrigatório"), r;
    if (sale.matricula.trimmed().isEmpty())
        return r.message = QStringLiteral("Empregado é um campo obrigatório"), r;
    // With 0 instalments no voucher is written, so no first due date is asked for.
    if (sale.parcelado > 0 && !vencimentoInicial.isValid())
        return r.message = QStringLiteral("Data vencto inicial é um campo obrigatório"), r;
    if (sale.codigo.isEmpty() || sale.patrimonio.isEmpty())
        return r.message = kNotAvailable, r;
    // The sale and every instalment's due day within the lists, the value one a money
    // column keeps; a negative number of instalments or interval is no plan.
    if (!values::isDate(sale.data) || !values::isOptionalDate(sale.dtEmissao))
        return r.message = values::invalidDate(), r;
    if (!values::isValue(sale.valor))
        return r.message = values::invalidValue(), r;
    if (sale.parcelado < 0 || sale.intervalo < 0)
        return r.message = QStringLiteral("Número de parcelas inválido."), r;
    // Testing the first and the last due date is enough, because the interval is not negative here
    // and the others lie between them. For 12 instalments of 30 days the last one is the first
    // date plus 330 days. This must stay after the test for negative numbers.
    if (sale.parcelado > 0
        && (!values::isDate(vencimentoInicial)
            || !values::isDate(vencimentoInicial.addDays(qint64(sale.parcelado - 1) * sale.intervalo))))
        return r.message = values::invalidDate(), r;

    // Both variables live outside the callback: refusal is needed by settled, and contador is
    // handed to the sale only once the transaction is done.
    QString refusal;
    int contador = 0;
    const bool done = db::inTransaction(m_db, [&](QSqlError *e) {
        // Emptied at the start, so that a text from an earlier run of the callback could not be
        // taken for the result of this one.
        refusal.clear();
        bool found = false;
        if (!lockEmployee(m_db, sale.matricula, &found, e))
            return false;
        // Returning false with *e untouched marks a refusal; settled then puts this text in
        // message.
        if (!found)
            return refusal = kNoEmployee, false;
        // The stock goes down before the unit is claimed. If the claim or a later step fails, the
        // rollback brings the stock back with the rest.
        if (!StockService::movimentaEstoqueIn(m_db, itemkind::miscellaneous(), sale.codigo, sale.local, -1, e, &refusal))
            return false;
        // Only units in one of these two statuses may be sold.
        const status::Claim c = status::claimUnit(m_db, status::ItemKind::Misc, {sale.codigo, sale.patrimonio},
                                                  {status::texts::ADisposicao, status::texts::Desmobilizado});
        // A failed claim has two meanings: a database error goes out through *e, while a unit in
        // another state becomes a message for the clerk.
        if (!c.ok()) {
            if (c.refusal == status::Claim::DatabaseError)
                *e = c.error;
            else
                refusal = kNotAvailable;
            return false;
        }
        // The status alone does not decide: a unit that already has a row in vendas is refused
        // too. The same query fetches the unit's Observa, which is copied to each voucher below.
        db::Query unit(m_db);
        if (!unit.run(QStringLiteral("SELECT u.Observa, (SELECT COUNT(*) FROM vendas v WHERE v.Codigo = u.Codigo "
                                     "AND v.Patrimonio = u.Patrimonio) FROM indiidi u WHERE u.Codigo = :c AND u.Patrimonio = :p"),
                      {{QStringLiteral("c"), sale.codigo}, {QStringLiteral("p"), sale.patrimonio}})) {
            *e = unit.lastError();
            return false;
        }
        if (!unit.next() || unit.value(1).toLongLong() > 0)
            return refusal = kNotAvailable, false;
        const QString observa = unit.value(0).toString();
        db::Query ins(m_db);
        if (!ins.run(QStringLiteral("INSERT INTO vendas (Codigo, Patrimonio, NotaFiscal, DtEmissao, CodFornece, Data, Hora, "
                                    "Parcelado, intervalo, valor, Matricula, Local, Observacoes) VALUES (:c, :p, :nf, :de, :cf, "
                                    ":d, :h, :n, :i, :v, :m, :l, :o)"),
                     {{QStringLiteral("c"), sale.codigo},
                      {QStringLiteral("p"), sale.patrimonio},
                      {QStringLiteral("nf"), sale.notaFiscal},
                      {QStringLiteral("de"), dateOrNull(sale.dtEmissao)},
                      {QStringLiteral("cf"), sale.codFornece},
                      {QStringLiteral("d"), sale.data},
                      {QStringLiteral("h"), timeOrNull(sale.hora)},
                      {QStringLiteral("n"), sale.parcelado},
                      {QStringLiteral("i"), sale.intervalo},
                      {QStringLiteral("v"), sale.valor},
                      {QStringLiteral("m"), sale.matricula},
                      {QStringLiteral("l"), sale.local},
                      {QStringLiteral("o"), sale.observacoes}})) {
            *e = ins.lastError();
            return false;
        }
        // The key belongs to the insert just run; the voucher inserts use query objects of their
        // own. It waits in contador, so a sale that is rolled back never carries a number.
        contador = ins.lastInsertId().toInt();
        // This has to run before the new vouchers are written. They are inserted without a
        // dataimpresso and match the same buyer, item and unit, so a later call could delete them
        // as well.
        if (!deleteUnprinted(m_db, sale.matricula, sale.codigo, sale.patrimonio, e))
            return false;
        // The test also keeps the division below from dividing by zero. A valor of 300 in 3
        // instalments gives three vouchers of 100.
        if (sale.parcelado > 0) {
            const double each = sale.valor / sale.parcelado;
            const QList<QDate> due = dueDates(vencimentoInicial, sale.parcelado, sale.intervalo);
            // The list counts from 0 and NParcela from 1: due.at(0) is the first due date and
            // belongs to instalment 1.
            for (int k = 0; k < due.size(); ++k) {
                db::Query v(m_db);
                if (!v.run(QStringLiteral("INSERT INTO vales (Matricula, Data, Hora, DtVencto, Item, Vale, ValorVale, Tipo, "
                                          "TipoVV, NParcela, NumeroDevol, Patrimonio, ObservPat) VALUES (:m, :d, :h, :dv, "
                                          ":c, 1, :vv, 'I', 'Venda', :k, 0, :p, :o)"),
                           {{QStringLiteral("m"), sale.matricula},
                            {QStringLiteral("d"), sale.data},
                            {QStringLiteral("h"), timeOrNull(sale.hora)},
                            {QStringLiteral("dv"), due.at(k)},
                            {QStringLiteral("c"), sale.codigo},
                            {QStringLiteral("vv"), each},
                            {QStringLiteral("k"), k + 1},
                            {QStringLiteral("p"), sale.patrimonio},
                            {QStringLiteral("o"), observa}})) {
                    *e = v.lastError();
                    return false;
                }
            }
        }
        // Called while the transaction is still open, so false undoes the sale, the stock move and
        // the vouchers together. An empty function is skipped.
        if (afterVouchers && !afterVouchers())
            return refusal = QStringLiteral("Venda interrompida."), false;
        return true;
    }, &r.error);
    // Set only after success; SalePanel takes a contador above 0 as a sale that can be deleted.
    if (done)
        sale.contador = contador;
    return settled(r, done, refusal);
}

// The sale is first read without a lock, only to learn the buyer, item and location, because those
// rows are locked or moved before the sale's own row. The values are compared again under the lock
// further down.
Result Sales::exclui(int contador)
{
    Result r;
    db::Query first(m_db);
    if (!first.run(QStringLiteral("SELECT Matricula, Codigo, Local FROM vendas WHERE Contador = :n"),
                   {{QStringLiteral("n"), contador}})) {
        r.error = db::errorText(first.lastError());
        return r;
    }
    if (!first.next())
        return r.message = QStringLiteral("Venda não encontrada."), r;
    const QString matricula = first.value(0).toString(), codigo = first.value(1).toString();
    QString local = first.value(2).toString();
    QString refusal;
    const bool done = db::inTransaction(m_db, [&](QSqlError *e) {
        refusal.clear();
        bool found = false;
        if (!lockEmployee(m_db, matricula, &found, e)) // a buyer since deleted does not stop it
            return false;
        // Puts one piece back at the location stored in the sale, the reverse of the -1 in
        // registra.
        if (!StockService::movimentaEstoqueIn(m_db, itemkind::miscellaneous(), codigo, local, 1, e, &refusal))
            return false;
        // FOR UPDATE holds the sale's row from here to the end, so what is compared next is also
        // what gets deleted.
        db::Query sale(m_db);
        if (!sale.run(QStringLiteral("SELECT Patrimonio, Matricula, Codigo, Local FROM vendas WHERE Contador = :n FOR UPDATE"),
                      {{QStringLiteral("n"), contador}})) {
            *e = sale.lastError();
            return false;
        }
        // Changed or gone meanwhile: the stock moved above would not match it.
        if (!sale.next() || sale.value(1).toString() != matricula || sale.value(2).toString() != codigo
            || sale.value(3).toString() != local)
            return refusal = QStringLiteral("Venda não encontrada."), false;
        const QString patrimonio = sale.value(0).toString();
        // Run only for the lock; the result is not read, so a missing unit row does not stop the
        // deletion.
        db::Query unit(m_db);
        if (!unit.run(QStringLiteral("SELECT Patrimonio FROM indiidi WHERE Codigo = :c AND Patrimonio = :p FOR UPDATE"),
                      {{QStringLiteral("c"), codigo}, {QStringLiteral("p"), patrimonio}})) {
            *e = unit.lastError();
            return false;
        }
        // Must come before the sale's row goes only in the sense of one transaction: buyer, item
        // and unit are already held in local variables. Vouchers already printed remain.
        if (!deleteUnprinted(m_db, matricula, codigo, patrimonio, e))
            return false;
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM vendas WHERE Contador = :n"), {{QStringLiteral("n"), contador}})) {
            *e = del.lastError();
            return false;
        }
        return true;
    }, &r.error);
    // A failed or refused deletion has no effect on the stock, since the +1 was part of the same
    // transaction.
    return settled(r, done, refusal);
}

} // namespace tav::sales
