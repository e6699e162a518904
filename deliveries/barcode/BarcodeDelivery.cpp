/*
 * Builds a delivery list for an employee from barcode reads and records it as pending deliveries.
 * identifica accepts the employee; leCodigo or lePatrimonio then check a read and pass it to
 * admitOne, which appends a row of quantity 1 to m_rows. The panel methods edit a row and find it
 * again by its id, because the list is sorted after each append. registra takes the rows of one
 * kind, and recordRow moves the stock, claims the unit and writes the pending row in one
 * transaction per row. Recorded rows leave the list, the others stay.
 */
#include "deliveries/barcode/BarcodeDelivery.h"

#include "data/Db.h"
#include "data/session/Session.h"
#include "data/status/UnitClaim.h"
#include "data/status/UnitStatus.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "deliveries/rules/AvailableUnits.h"
#include "platform/Clock.h"
#include "stock/core/StockService.h"

#include <QVariant>
#include <algorithm>
#include <cmath>

namespace tav::deliveries {
namespace {

QString t(const QString &name) { return db::quoteIdentifier(name); }

bool isEpi(const ItemKind &k) { return k.letter == QChar('E'); }
bool isMisc(const ItemKind &k) { return k.letter == QChar('I'); }

Outcome timed(const QString &text) { return Outcome::refuse(text, Outcome::SelfClosing, 1000); }
Outcome plain(const QString &text) { return Outcome::refuse(text); }

// The not-registered box of both read modes.
QString naoCadastrado(const ItemKind &k)
{
    if (isEpi(k))
        return QStringLiteral("EPI não cadastrado!");
    if (isMisc(k))
        return QStringLiteral("Item não cadastrado!");
    return QStringLiteral("Ferramenta não cadastrada!");
}

QString semSaldo(const ItemKind &k, bool byCode)
{
    return byCode && isMisc(k) ? QStringLiteral("Quantidade insuficiente!")
                               : QStringLiteral("Quantidade insuficiente no estoque!");
}

status::ItemKind statusKind(const ItemKind &k)
{
    if (isEpi(k))
        return status::ItemKind::Epi;
    if (isMisc(k))
        return status::ItemKind::Misc;
    return status::ItemKind::Tool;
}

void setCounters(ReadResult *r, double s, double l, double saldo)
{
    r->countersChanged = true;
    r->qtEstoque = s;
    r->nesteEnvio = l;
    r->saldo = saldo;
}

// A read goes on with some text and a location; an empty field stays as it is.
bool readable(ReadResult *r, const QString &text, const QString &localBox)
{
    // Set before the tests, so a refused read also hands its text back. An empty read stops
    // without a message, a missing location stops with one, and both keep the field.
    r->fieldText = text;
    if (text.trimmed().isEmpty()) {
        r->clearField = false;
        return false;
    }
    if (localBox.trimmed().isEmpty()) {
        r->clearField = false;
        r->messages << plain(QStringLiteral("Local de armazenagem não informada!"));
        return false;
    }
    return true;
}

QTime readTime()
{
    // Cuts off the milliseconds, so a row holds whole seconds.
    const QTime n = now().time();
    return QTime(n.hour(), n.minute(), n.second());
}

} // namespace

QString BarcodeDelivery::quantidadeInvalida() { return QStringLiteral("Quantidade deve ser maior que 0!"); }

QString BarcodeDelivery::textoEntregas(int n)
{
    return QStringLiteral("Entregas de %1 ao empregado!").arg(n);
}

QString BarcodeDelivery::textoPendencia()
{
    return QStringLiteral("Existe pendência de informação do patrimônio para entrega. Dê duplo clique no item!");
}

// Linear search by id. The editing methods take -1 as a row that is gone and do nothing.
int BarcodeDelivery::indexOf(int rowId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == rowId)
            return i;
    return -1;
}

void BarcodeDelivery::removeRow(int rowId)
{
    const int i = indexOf(rowId);
    if (i >= 0)
        m_rows.removeAt(i);
}

// Adds up what the list already holds of an item. Code and kind letter must both match, so the
// same code under another kind is not counted.
double BarcodeDelivery::nesteEnvio(const QString &codigo, QChar tipo) const
{
    double sum = 0;
    for (const CaptadoRow &r : m_rows)
        if (r.codigo == codigo && r.tipo == tipo)
            sum += r.quantidade;
    return sum;
}

bool BarcodeDelivery::hasUnit(QChar tipo, const QString &patrimonio) const
{
    for (const CaptadoRow &r : m_rows)
        if (r.tipo == tipo && r.patrimonio == patrimonio)
            return true;
    return false;
}

void BarcodeDelivery::sort()
{
    // Stable, so rows with the same name keep the order in which they were read.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const CaptadoRow &a, const CaptadoRow &b) { return a.nome < b.nome; });
}

int BarcodeDelivery::append(CaptadoRow row)
{
    // The id comes from a counter and not from the position, since sorting moves rows about.
    // removeRow does not wind the counter back, so the id held by an open panel does not pass to a
    // newer row.
    row.id = m_nextId++;
    m_rows.push_back(row);
    sort();
    return row.id;
}

Outcome BarcodeDelivery::alteraQuantidade(int rowId, double quantidade)
{
    const int i = indexOf(rowId);
    if (i < 0)
        return Outcome::pass();
    // NaN fails every comparison, so the test for <= 0 alone would let it through; isfinite stops
    // it, and infinity too. The stock is not looked at here, unlike in verificaQuantidade.
    if (!std::isfinite(quantidade) || quantidade <= 0)
        return plain(quantidadeInvalida());
    m_rows[i].quantidade = quantidade;
    return Outcome::pass();
}

QString BarcodeDelivery::encarregado(const QString &matricula) const
{
    db::Query q(m_db);
    // A failed query and an unknown employee both give an empty string, so the caller cannot tell
    // them apart.
    return q.run(QStringLiteral("SELECT Encarregado FROM empregados WHERE Matricula = :m"), {{"m", matricula}}) && q.next()
        ? q.value(0).toString()
        : QString();
}

QByteArray BarcodeDelivery::foto(const QString &matricula) const
{
    db::Query q(m_db);
    return q.run(QStringLiteral("SELECT Foto FROM empregados WHERE Matricula = :m"), {{"m", matricula}}) && q.next()
        ? q.value(0).toByteArray()
        : QByteArray();
}

EmployeeLookup BarcodeDelivery::identifica(const QString &text) const
{
    EmployeeLookup r;
    r.matricula = padCode(text);
    // An empty code is turned into eight zeros so that both end in the same silent stop: no
    // lookup, no message, and accepted not set.
    if (r.matricula.isEmpty())
        r.matricula = QStringLiteral("00000000");
    if (r.matricula == QLatin1String("00000000")) {
        r.stop = true;
        return r;
    }
    r.employee = carregaEmpregado(m_db, r.matricula);
    if (!r.employee.found) {
        r.clearField = true;
        r.message = Outcome::refuse(QStringLiteral("Empregado não encontrado!"), Outcome::SelfClosing, 3000);
        return r;
    }
    if (r.employee.demitido) {
        // A dismissed employee is not served here.
        r.clearField = true;
        r.message = Outcome::refuse(QStringLiteral("Este empregado está registrado como DEMITIDO."),
                                    Outcome::SelfClosing, 3000);
        return r;
    }
    r.accepted = true;
    return r;
}

// Checks in a fixed order: catalogue entry, block, kit, then balance. The first one that fails
// ends the read with its message and adds nothing to the list.
ReadResult BarcodeDelivery::leCodigo(const ItemKind &kind, const QString &text, const QString &localBox,
                                     const EmployeeInfo &employee)
{
    ReadResult r;
    if (!readable(&r, text, localBox))
        return r;
    const QString codigo = padCode(text);
    r.fieldText = codigo;
    const ItemInfo item = carregaItem(m_db, kind, codigo);
    if (!item.found) {
        r.messages << timed(naoCadastrado(kind));
        return r;
    }
    // The location of a read is always the item's own; miscellaneous items take it
    // only once the block check passed.
    if (!isMisc(kind))
        r.local = item.localizacao;
    if (itemBloqueado(m_db, kind, codigo, employee.matricula).refused()) {
        r.messages << timed(textsOf(kind).bloqueado);
        return r;
    }
    if (isMisc(kind))
        r.local = item.localizacao;
    if (somenteKit(m_db, kind, employee, codigo).refused()) {
        r.messages << (isEpi(kind) ? plain(textsOf(kind).foraDoKit) : timed(textsOf(kind).foraDoKit));
        return r;
    }
    // The balance is taken at the item's own location, not at localBox, which only had to be
    // filled. A missing balance counts as 0, and !(s > 0) refuses NaN as well.
    const double s = saldoNoLocal(m_db, kind, codigo, item.localizacao).value_or(0);
    if (!(s > 0)) {
        r.messages << timed(semSaldo(kind, true));
        return r;
    }
    // A read by code leaves the asset number empty, and the location's balance serves as stock,
    // limit and displayed figure alike.
    admitOne(&r, kind, item, codigo, QString(), s, s, s);
    return r;
}

ReadResult BarcodeDelivery::lePatrimonio(const ItemKind &kind, const QString &text, const QString &localBox)
{
    ReadResult r;
    if (!readable(&r, text, localBox))
        return r;
    const QString pat = text.trimmed();
    const QString dupText = isEpi(kind) ? QStringLiteral("EPI com este patrimônio já está na lista de entrega!")
                          : isMisc(kind) ? QStringLiteral("Item com este patrimônio já está na lista de entrega!")
                                         : QStringLiteral("Ferramenta com este patrimônio já está na lista de entrega!");
    const QString notFound = isEpi(kind) ? QStringLiteral("EPI com este patrimônio não encontrada")
                           : isMisc(kind) ? QStringLiteral("Item diverso com este patrimônio não encontrada")
                                          : QStringLiteral("Ferramenta com este patrimônio não encontrada");
    // Tools test the list first, EPIs and miscellaneous items the unit table first.
    if (!isEpi(kind) && !isMisc(kind) && hasUnit(kind.letter, pat)) {
        r.messages << timed(dupText);
        return r;
    }
    QString codigo;
    {
        // The inner block ends the query before the status and stock lookups use the same
        // connection; only the code found is kept.
        db::Query q(m_db);
        if (!q.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Patrimonio = :p LIMIT 1").arg(t(kind.unitsTable)),
                   {{"p", pat}})) {
            r.messages << Outcome::refuse(db::errorText(q.lastError()), Outcome::ErrorBox);
            return r;
        }
        if (!q.next()) {
            r.clearField = false;
            r.messages << plain(notFound);
            return r;
        }
        codigo = q.value(0).toString();
    }
    if ((isEpi(kind) || isMisc(kind)) && hasUnit(kind.letter, pat)) {
        r.messages << timed(dupText);
        return r;
    }
    // The status is computed for this one unit. An empty text is answered as not registered, and
    // any text but ADisposicao refuses the read and is shown to the user as the reason.
    const status::UnitStatusResult st = status::UnitStatusService::computeOne(m_db, statusKind(kind), {codigo, pat});
    if (st.status.isEmpty()) {
        r.messages << timed(naoCadastrado(kind));
        return r;
    }
    if (st.status != status::texts::ADisposicao) {
        const QString what = isEpi(kind) ? QStringLiteral("EPI com o patrimônio ")
                           : isMisc(kind) ? QStringLiteral("Item com o patrimônio ")
                                          : QStringLiteral("Ferramenta com o patrimônio ");
        r.messages << plain(what + pat + QStringLiteral(" está com o status de ") + st.status + QStringLiteral(" "));
        return r;
    }
    const ItemInfo item = carregaItem(m_db, kind, codigo);
    if (!item.found) {
        r.messages << timed(naoCadastrado(kind));
        return r;
    }
    r.local = item.localizacao;
    const double s = saldoNoLocal(m_db, kind, codigo, item.localizacao).value_or(0);
    if (!(s > 0)) {
        r.messages << timed(QStringLiteral("Quantidade insuficiente no estoque!"));
        return r;
    }
    // Tools are admitted against the item's total stock, the others at the location.
    const double total = (isEpi(kind) || isMisc(kind)) ? s : item.quantidade;
    // Example for a tool with 1 at its location, 5 in total and 1 already on the list: the
    // quantity becomes 2, 5 - 2 = 3 admits it, and the balance handed back is 1 - 2 = -1. For a
    // miscellaneous item the stock figure shown is the item's total, while limit and balance use
    // the location.
    admitOne(&r, kind, item, codigo, pat, s, total, isMisc(kind) ? item.quantidade : s);
    return r;
}

void BarcodeDelivery::admitOne(ReadResult *r, const ItemKind &kind, const ItemInfo &item, const QString &codigo,
                               const QString &patrimonio, double s, double total, double shown)
{
    // l counts this read too. With s and total at 3 and two on the list, l is 3, and 3 - 3 = 0
    // admits the row with a balance of 0. The next read makes l 4, and 3 - 4 = -1 refuses it.
    const double l = nesteEnvio(codigo, kind.letter) + 1;
    if (total - l >= 0) {
        setCounters(r, shown, l, s - l);
        CaptadoRow row;
        row.codigo = codigo;
        row.nome = item.nome;
        row.tipo = kind.letter;
        row.data = today();
        row.hora = readTime();
        row.quantidade = 1;
        row.local = item.localizacao;
        row.patrimonio = patrimonio;
        append(row);
        r->added = true;
        return;
    }
    // A refused read takes itself out of the count again, so the counters describe the list as it
    // stands: in the example above, 3 on the list and a balance of 0.
    setCounters(r, shown, l - 1, s - (l - 1));
    r->messages << timed(QStringLiteral("Quantidade insuficiente no estoque!"));
}

// Collects what the panel of a row offers, without changing the list. *ok turns false without an
// error text when the row is gone or its letter is unknown, and with one when the query for units
// fails.
RowPanel BarcodeDelivery::abrePainel(int rowId, const QString &localBox, bool *ok, QString *error) const
{
    RowPanel p;
    if (ok)
        *ok = true;
    const int i = indexOf(rowId);
    const ItemKind *kind = i >= 0 ? itemkind::fromLetter(QString(m_rows.at(i).tipo)) : nullptr;
    if (!kind) {
        if (ok)
            *ok = false;
        return p;
    }
    const CaptadoRow &row = m_rows.at(i);
    p.rowId = row.id;
    p.tipo = row.tipo;
    p.codigo = row.codigo;
    if (isEpi(*kind)) {
        ItemInfo epi;
        epi.codigo = row.codigo; // no own CA: the default is the row's CA, else the first
        p.cas = listaCA(m_db, epi);
        if (!p.cas.choices.isEmpty()) {
            p.cas.defaultIndex = 0;
            const QString ca = row.ca.trimmed();
            if (ca.isEmpty()) {
                p.caBoxText = textoCA(p.cas.choices.first().ca, p.cas.choices.first().data);
            } else {
                // Missing dates on both sides become dataVazia(), so that two of them compare
                // equal. Without a match index 0 stays the default, while the box still shows the
                // row's own CA.
                const QDate validade = row.validade.isValid() ? row.validade : dataVazia();
                for (int k = 0; k < p.cas.choices.size(); ++k) {
                    const CaChoice &c = p.cas.choices.at(k);
                    if (c.ca == ca && (c.data.isValid() ? c.data : dataVazia()) == validade) {
                        p.cas.defaultIndex = k;
                        break;
                    }
                }
                p.caBoxText = row.validade.isValid() ? textoCA(row.ca, row.validade) : row.ca;
            }
            p.cas.boxText = p.caBoxText;
        }
    }
    // Free units at the location shown, less those the list already holds of the kind.
    UnitFilter f(row.codigo, localBox);
    for (const CaptadoRow &o : m_rows)
        if (o.tipo == row.tipo && !o.patrimonio.isEmpty())
            f.leaveOut << o.patrimonio;
    const BuiltQuery bq = patrimoniosDisponiveisSql(*kind, f);
    db::Query q(m_db);
    if (!q.run(bq.sql, bq.binds)) {
        if (ok)
            *ok = false;
        if (error)
            *error = db::errorText(q.lastError());
        return p;
    }
    while (q.next())
        p.units << q.value(QStringLiteral("Patrimonio")).toString();
    // The row's own unit was left out of the query together with the others on the list, so it is
    // added here once. A row without a unit adds an empty entry.
    p.units << row.patrimonio;
    p.unitText = row.patrimonio;
    // What the list holds of the item besides this row: with rows of 2 and 3, the panel of the
    // first gets 5 - 2 = 3. previous is the quantity verificaQuantidade falls back to.
    p.others = nesteEnvio(row.codigo, row.tipo) - row.quantidade;
    p.previous = row.quantidade;
    return p;
}

Outcome BarcodeDelivery::verificaQuantidade(const RowPanel &panel, double quantidade)
{
    const int i = indexOf(panel.rowId);
    if (i < 0)
        return Outcome::pass();
    CaptadoRow &row = m_rows[i];
    if (!std::isfinite(quantidade) || quantidade <= 0) {
        row.quantidade = panel.previous;
        return plain(quantidadeInvalida());
    }
    const ItemKind *kind = itemkind::fromLetter(QString(row.tipo));
    if (kind && carregaItem(m_db, *kind, row.codigo).found) {
        const double s = saldoNoLocal(m_db, *kind, row.codigo, row.local).value_or(0);
        // With a balance of 10 and 4 on other rows, 6 passes because 10 < 10 is false, while 7 is
        // refused and the row goes back to its previous quantity. panel.others was worked out when
        // the panel opened, so the panel must belong to the list as it is now.
        if (s < panel.others + quantidade) {
            row.quantidade = panel.previous;
            return timed(isMisc(*kind) ? QStringLiteral("Quantidade insuficiente!")
                                       : QStringLiteral("Quantidade insuficiente no estoque!"));
        }
    }
    row.quantidade = quantidade;
    return Outcome::pass();
}

Outcome BarcodeDelivery::verificaPatrimonioDigitado(const ItemKind &kind, const QString &answer) const
{
    const QString pat = answer.trimmed();
    if (pat.isEmpty())
        return Outcome::pass();
    const QString what = isEpi(kind) ? QStringLiteral("EPI") : isMisc(kind) ? QStringLiteral("Item")
                                                                            : QStringLiteral("Ferramenta");
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Codigo, Patrimonio FROM %1 WHERE Patrimonio = :p AND Patrimonio IS NOT NULL LIMIT 1")
                   .arg(t(kind.unitsTable)),
               {{"p", pat}}))
        return Outcome::refuse(db::errorText(q.lastError()), Outcome::ErrorBox);
    if (!q.next())
        return plain(what + QStringLiteral(" com este patrimônio não encontrada"));
    // Takes code and asset number as the table stores them, not as typed. The unit counts as
    // available when the status carries no matricula; lePatrimonio compares the status text
    // instead.
    const status::UnitStatusResult st = status::UnitStatusService::computeOne(
        m_db, statusKind(kind), {q.value(0).toString(), q.value(1).toString()});
    if (!st.matricula.isEmpty())
        return plain(what + QStringLiteral(" com este patrimônio não está disponível"));
    return Outcome::pass();
}

void BarcodeDelivery::fechaPainel(const RowPanel &panel, const QString &unitText, const QDate &devolucao, int caIndex)
{
    const int i = indexOf(panel.rowId);
    if (i < 0)
        return;
    CaptadoRow &row = m_rows[i];
    row.patrimonio = unitText.trimmed();
    // A date that is invalid or not later than dataVazia() is stored as dataVazia(), so the row
    // has a single form for no return date.
    row.dataDevolucao = devolucao.isValid() && devolucao > dataVazia() ? devolucao : dataVazia();
    if (!panel.cas.choices.isEmpty()) {
        // An index out of range, such as -1 for no selection, falls back to the default the panel
        // was opened with. The list of choices is not empty here, so there is an entry to take.
        const int k = caIndex >= 0 && caIndex < panel.cas.choices.size() ? caIndex : qMax(0, panel.cas.defaultIndex);
        const CaChoice &c = panel.cas.choices.at(k);
        row.ca = c.ca;
        row.validade = dtVenceCA(c.data, today(), CaValidity::LaterThanToday);
    }
}

// Writes back the unit alone; the row's return date and CA stay as they were.
void BarcodeDelivery::fechaMoldura(const RowPanel &panel, const QString &unitText)
{
    const int i = indexOf(panel.rowId);
    if (i >= 0)
        m_rows[i].patrimonio = unitText.trimmed();
}

bool BarcodeDelivery::recordRow(const ItemKind &kind, const CaptadoRow &row, const RecordContext &context,
                                const EmployeeInfo &employee, QString *message)
{
    const ItemInfo item = carregaItem(m_db, kind, row.codigo);
    const GroupLimits g = limiteGrupoCargo(m_db, kind, item, employee.cargo);
    // The group found for the employee's post is also left in the session, so each row that gets
    // here overwrites the value of the one before, even if it is then refused.
    session().GrupoCargoAtual = g.grupo;

    DeliveryEntry e;
    e.kind = &kind;
    e.matricula = context.matricula;
    e.codigo = row.codigo;
    e.quantidade = row.quantidade;
    e.motivo = context.motivo;
    e.patrimonio = row.patrimonio;
    e.local = row.local;
    e.contrato = employee.contrato;
    e.usuario = context.usuario;
    e.data = row.data.isValid() ? row.data : today();
    e.hora = row.hora.isValid() ? row.hora : now().time();
    e.dtDevolver = row.dataDevolucao;
    e.vidaUtil = g.vidaUtil;
    if (item.valordia > 0)
        e.valordia = item.valordia;
    if (isEpi(kind)) {
        e.ca = row.ca;
        e.dtVenceCA = row.validade.isValid() ? row.validade : dataVazia();
    }
    // Runs before the transaction opens, so an entry with bad values takes no locks and moves no
    // stock.
    if (const QString why = DeliveryRecorder::valuesRefusal(e); !why.isEmpty()) {
        if (message)
            *message = why;
        return false;
    }
    const ItemKindDelivery &d = itemkind::delivery(kind);
    QString refusal;
    QString error;
    // Locks come first, then the stock movement, the unit claim and the pending row. A false
    // return at any step fails the transaction, so stock does not leave without a pending row to
    // account for it.
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        DeliveryRecorder::Locked locked;
        RecordResult::Reason reason = RecordResult::None;
        RecordOptions opts;
        opts.belowZero = true;
        if (!DeliveryRecorder::lockIn(m_db, {e}, opts, &locked, err, &refusal, &reason))
            return false;
        // No stock check: the reads admitted the quantity; the location may go below 0.
        if (!StockService::movimentaEstoqueIn(m_db, kind, e.codigo, e.local, -e.quantidade, err, &refusal))
            return false;
        if (!e.patrimonio.isEmpty()) {
            const status::Claim c = status::claimUnit(m_db, statusKind(kind), {e.codigo, e.patrimonio});
            // A database error goes to err and any other cause to refusal, which keeps the two
            // apart for the message built at the end.
            if (!c.ok()) {
                if (c.refusal == status::Claim::DatabaseError)
                    *err = c.error;
                else
                    refusal = c.message();
                return false;
            }
        }
        // Tools and EPIs add to a pending row of the same employee, item, unit, day
        // and minute; miscellaneous items always get a row of their own.
        int merge = 0;
        if (!isMisc(kind)) {
            db::Query q(m_db);
            // FOR UPDATE holds the row found, so it cannot change before the quantity is added to
            // it. COALESCE and the empty-string bind let a missing asset number match both NULL
            // and ''; comparing with a bound NULL would match nothing.
            if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE Matricula = :m AND Codigo = :c AND %3 = :d AND Hora = :h "
                                      "AND COALESCE(Patrimonio, '') = :p ORDER BY %1 LIMIT 1 FOR UPDATE")
                           .arg(t(d.pendingCounter), t(d.pendingTable), t(d.pendingDate)),
                       {{"m", e.matricula}, {"c", e.codigo}, {"d", today()},
                        {"h", QTime(now().time().hour(), now().time().minute())},
                        {"p", e.patrimonio.isNull() ? QStringLiteral("") : e.patrimonio}})) {
                *err = q.lastError();
                return false;
            }
            if (q.next())
                merge = q.value(0).toInt();
        }
        // merge is still 0 when no row was found, or when the kind does not merge, and a new
        // pending row is inserted instead.
        if (merge)
            return DeliveryRecorder::mergeIntoPendingIn(m_db, kind, merge, e.quantidade, err);
        const EmployeeRow emp = locked.employees.value(e.matricula);
        int contador = 0;
        return DeliveryRecorder::insertPendingIn(m_db, e, emp, &contador, err);
    }, &error);
    // The refusal has priority; the transaction's error text is used when no step gave a reason of
    // its own.
    if (!ok && message)
        *message = refusal.isEmpty() ? error : refusal;
    return ok;
}

PassResult BarcodeDelivery::registra(const ItemKind &kind, const RecordContext &context)
{
    PassResult p;
    if (m_rows.isEmpty())
        return p;
    const EmployeeInfo employee = carregaEmpregado(m_db, context.matricula);
    if (!employee.found) {
        p.employeeMissing = true;
        return p;
    }
    // Only rows of the requested kind are gathered; those of other kinds stay on the list until
    // registra is called for them.
    QVector<int> ids;
    for (const CaptadoRow &r : m_rows)
        if (r.tipo == kind.letter)
            ids << r.id;
    for (int id : ids) {
        const int i = indexOf(id);
        if (i < 0)
            continue;
        const CaptadoRow row = m_rows.at(i);
        const ItemInfo item = carregaItem(m_db, kind, row.codigo);
        // An item that cannot be loaded is passed over without a message or a count, and its row
        // stays on the list.
        if (!item.found)
            continue;
        // With sopatri set, a quantity other than 1 ends the whole pass, while a missing asset
        // number skips that row alone, and only if the item has units.
        if (context.sopatri) {
            if (row.quantidade != 1) {
                p.messages << plain(QStringLiteral("Quantidade deve ser 1 (uma)!"));
                p.stopped = true;
                break;
            }
            if (row.patrimonio.trimmed().isEmpty() && temUnidades(m_db, kind, row.codigo)) {
                p.messages << plain(QStringLiteral("Patrimônio do item ") + item.nome
                                    + QStringLiteral(" deve ser informado!"));
                continue;
            }
        }
        if (!std::isfinite(row.quantidade) || row.quantidade <= 0) {
            p.messages << plain(quantidadeInvalida());
            continue;
        }
        QString message;
        if (!recordRow(kind, row, context, employee, &message)) {
            // The row stays, uncounted, with what went wrong.
            p.messages << Outcome::refuse(item.nome + QStringLiteral(": ") + message, Outcome::ErrorBox);
            continue;
        }
        // Marked only after the transaction succeeded, so a failed row can be tried again. Removal
        // waits until the loop is over, which leaves positions alone while rows are being worked
        // on.
        m_rows[i].gravado = true;
        ++p.recorded;
    }
    // Also reached after an early stop, so rows recorded before it leave the list and are not
    // recorded a second time by the next call.
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [](const CaptadoRow &r) { return r.gravado; }),
                 m_rows.end());
    return p;
}

} // namespace tav::deliveries
