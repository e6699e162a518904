/*
 * Records the three steps of a loan's life: the lending, the cancel that deletes it and the return
 * that closes it. Each public method checks its request first, then does its work in one
 * transaction whose body reports back through captured variables: a refusal text for a broken
 * rule, the error for a failed statement. The outcome is built from these after the transaction
 * ends. Cancel and return read the loan twice, first without a lock to learn which location and
 * item to lock, then under its own lock to confirm that nothing changed in between.
 */
#include "loans/core/LoanRecorder.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/status/UnitClaim.h"
#include "loans/core/LoanStates.h"
#include "platform/Clock.h"
#include "returns/core/ReturnRecorder.h"
#include "stock/core/StockService.h"

#include <QHash>
#include <cmath>

namespace tav::loans {
namespace {

// Table names differ by item kind and cannot be bound as values, so they are quoted here before
// being joined into the SQL text.
QString t(const QString &name) { return db::quoteIdentifier(name); }

// Trims, then fills with zeros on the left: "123" with n = 8 gives "00000123". A longer text is
// kept whole, and an empty one becomes all zeros.
QString padded(const QString &s, int n) { return s.trimmed().rightJustified(n, QLatin1Char('0')); }

const QString kInvalidQuantity = QStringLiteral("Quantidade não é válida!");
const QString kHolderMissing = QStringLiteral("Titular não cadastrado");
const QString kLoanMissing = QStringLiteral("Empréstimo não localizado");
const QString kTermed =
    QStringLiteral("Empréstimo não pode ser cancelado, pois existe termo emitido. Deve ser feita a devolução.");

// An invalid date formats as an empty text, so the message then ends after "Data ".
QString returnedText(const QDate &d)
{
    return QStringLiteral("Devolução já efetuada para o item. Data ") + d.toString(QStringLiteral("dd/MM/yyyy"));
}

bool validQuantity(double q) { return values::isQuantity(q); }

// Letters other than E and F share the neutral wording, so a further kind would still get a usable
// message.
QString successText(const ItemKind &kind, const QString &codigo, const QString &nome)
{
    const QString head = kind.letter == QLatin1Char('E')   ? QStringLiteral("O EPI Código: ")
                         : kind.letter == QLatin1Char('F') ? QStringLiteral("A ferramenta Código: ")
                                                           : QStringLiteral("O item Código: ");
    return head + codigo + QStringLiteral(" foi registrado com sucesso \npara o funcionário ") + nome
         + QStringLiteral("\nApós efetuar todas as entregas poderá emitir o Termo de Responsabilidade.");
}

// The loan as read under its lock.
struct LoanRow {
    QString matricula, empresa, codigo, tipo, patrimonio, local;
    double quantidade = 0;
    // Kept as variants because NULL and 0 mean different things here: cancel refuses on a term
    // number of 0 but not on NULL.
    QVariant numResp, dataDevol, numDevol;
};

// False means that the statement failed and `err` is set. A missing loan is no failure: the result
// is true with `*found` false, and `*r` keeps what it held. With forUpdate the call belongs inside
// a transaction, or the lock would not outlast the statement.
bool readLoan(QSqlDatabase dbc, int numero, bool forUpdate, LoanRow *r, bool *found, QSqlError *err)
{
    db::Query q(dbc);
    // A NULL quantity reads as 0, which cancel then treats as nothing to give back to the stock.
    if (!q.run(QStringLiteral("SELECT Matricula, Empresa, Codigo, Tipo, Patrimonio, Local, COALESCE(Quantidade, 0), "
                              "NumResp, DataDevol, NumDevol FROM emprestimos WHERE Numero = :n%1")
                   .arg(forUpdate ? QStringLiteral(" FOR UPDATE") : QString()),
               {{"n", numero}})) {
        *err = q.lastError();
        return false;
    }
    *found = q.next();
    if (*found) {
        r->matricula = q.value(0).toString();
        r->empresa = q.value(1).toString();
        r->codigo = q.value(2).toString();
        r->tipo = q.value(3).toString();
        r->patrimonio = q.value(4).toString();
        r->local = q.value(5).toString();
        r->quantidade = q.value(6).toDouble();
        r->numResp = q.value(7);
        r->dataDevol = q.value(8);
        r->numDevol = q.value(9);
    }
    return true;
}

// Quantities are doubles, so they are compared with a tolerance: 0.1 + 0.2 and 0.3 count as the
// same, 1 and 1.001 do not.
bool sameQuantity(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Fills in the kind and message alone; `numero` stays 0 and `nomeItem` empty unless the caller
// sets them afterwards.
LoanOutcome outcome(LoanOutcome::Kind k, const QString &m)
{
    LoanOutcome o;
    o.kind = k;
    o.message = m;
    return o;
}


// The loan as the list showed it, read before the transaction: nothing when it was read,
// else the outcome to give (`missing` when it is gone).
std::optional<LoanOutcome> readSeen(QSqlDatabase dbc, int numero, LoanRow *seen, const LoanOutcome &missing)
{
    // This read takes no lock on purpose. The loan row comes last in the lock order, yet its
    // location and item code are needed to take the earlier locks.
    bool found = false;
    QSqlError readErr;
    if (!readLoan(dbc, numero, false, seen, &found, &readErr))
        return outcome(LoanOutcome::Error, db::errorText(readErr));
    if (!found)
        return missing;
    return std::nullopt;
}

// The loan read again under its lock: false on a failure (`err`) or when it is gone (`*gone`).
bool relockLoan(QSqlDatabase dbc, int numero, LoanRow *now, bool *gone, QSqlError *err)
{
    bool still = false;
    // When the statement fails `*gone` is left as it was, so callers must set it to false
    // beforehand.
    if (!readLoan(dbc, numero, true, now, &still, err))
        return false;
    *gone = !still;
    // For a vanished loan this returns false without touching `err`; `*gone` is what tells the two
    // cases apart.
    return still;
}
} // namespace

QString LoanRecorder::notFoundText(const ItemKind &kind)
{
    return kind.letter == QLatin1Char('E')   ? QStringLiteral("EPI não cadastrado!")
           : kind.letter == QLatin1Char('F') ? QStringLiteral("Ferramenta não cadastrada!")
                                             : QStringLiteral("Item não cadastrado!");
}

QString LoanRecorder::shortStockText(const ItemKind &kind)
{
    const QString head = kind.letter == QLatin1Char('E')   ? QStringLiteral("Não existem EPIs suficientes no estoque,")
                         : kind.letter == QLatin1Char('F') ? QStringLiteral("Não existem Ferramentas suficientes no estoque,")
                                                           : QStringLiteral("Não existem itens suficientes no estoque,");
    return head + QStringLiteral("\nRegistro cancelado. Verifique ...");
}

QString LoanRecorder::unitTakenText(const ItemKind &kind)
{
    return kind.letter == QLatin1Char('E') ? QStringLiteral("EPI com este patrimônio não está disponível")
                                           : QStringLiteral("Ferramenta com este patrimônio não está disponível");
}

// Takes the stock, claims the numbered unit if there is one and inserts the loan, all or nothing.
// The checks that need no database come first, so a bad quantity or date is refused before any
// lock is taken.
LoanOutcome LoanRecorder::lend(const LendRequest &r)
{
    if (!r.kind)
        return outcome(LoanOutcome::Error, QStringLiteral("Tipo de item não informado"));
    const ItemKind &kind = *r.kind;
    if (!validQuantity(r.quantidade))
        return outcome(LoanOutcome::Refused, kInvalidQuantity);
    // An unreadable date means today; a readable one out of range is refused.
    if (r.data.isValid() && !values::isDate(r.data))
        return outcome(LoanOutcome::Refused, values::invalidDate());
    // The padded forms are used for the lookups and for the inserted row alike, so an item typed
    // as "42" is found and stored as "00000042".
    const QString matricula = padded(r.matricula, 8);
    const QString codigo = padded(r.codigo, 8);
    const QString patrimonio = r.patrimonio.trimmed();
    // Worked out once, outside the transaction body, so the date and hour stored do not depend on
    // how long the locks are waited for.
    const returns::ReturnMoment when = returns::ReturnRecorder::moment(r.data, r.hora);

    // These variables carry the result out of the body. A false return with `refusal` filled is a
    // broken rule; with `refusal` empty it is a database error.
    LoanOutcome::Kind refusalKind = LoanOutcome::Refused;
    QString refusal, error, nomeTitular, nomeItem;
    int numero = 0;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Reset at the start of the body, so that nothing from an earlier pass could colour the
        // outcome if the body were run again.
        refusal.clear();
        refusalKind = LoanOutcome::Refused;
        if (!StockService::lockLocationIn(m_db, kind, codigo, r.local, err, &refusal))
            return false;
        // The entity, then the holder, in share mode: a deletion or a key change of
        // either waits for this loan, or this loan sees it gone.
        db::Query ent(m_db);
        if (!ent.run(QStringLiteral("SELECT 1 FROM ecorrelatas WHERE Codigo = :e LOCK IN SHARE MODE"),
                     {{"e", r.empresa}})) {
            *err = ent.lastError();
            return false;
        }
        if (!ent.next()) {
            refusalKind = LoanOutcome::ResetEntry; // the entry starts again, without a message
            // A single space, not an empty text: the code after the transaction takes an empty
            // refusal for a database error. It is trimmed there, so the window gets ResetEntry
            // with no message.
            refusal = QStringLiteral(" ");
            return false;
        }
        db::Query hol(m_db);
        if (!hol.run(QStringLiteral("SELECT Nome FROM funciconexo WHERE Matricula = :m AND Empresa = :e LOCK IN SHARE MODE"),
                     {{"m", matricula}, {"e", r.empresa}})) {
            *err = hol.lastError();
            return false;
        }
        if (!hol.next()) {
            refusal = kHolderMissing;
            return false;
        }
        nomeTitular = hol.value(0).toString();
        db::Query cat(m_db);
        // FOR UPDATE makes two lendings of the same item queue on this row, and the name read here
        // goes into the outcome.
        if (!cat.run(QStringLiteral("SELECT Nome FROM %1 WHERE Codigo = :c FOR UPDATE").arg(t(kind.catalogue)),
                     {{"c", codigo}})) {
            *err = cat.lastError();
            return false;
        }
        if (!cat.next()) {
            refusal = notFoundText(kind);
            return false;
        }
        nomeItem = cat.value(0).toString();
        bool insufficient = false;
        double saldo = 0;
        // Three failures can come out of this call. A shortage is turned into ResetEntry with the
        // kind's own text, another refusal keeps the text it came with, and a database failure
        // leaves `refusal` empty and is reported through `err`.
        if (!StockService::retiraDoLocalIn(m_db, kind, codigo, r.local, r.quantidade, err, &refusal, &insufficient,
                                           &saldo)) {
            if (insufficient) {
                refusalKind = LoanOutcome::ResetEntry;
                refusal = shortStockText(kind);
            }
            return false;
        }
        if (!patrimonio.isEmpty()) {
            // A misc item's text is a unit only when it names one; else a free reference.
            bool claim = kind.letter != QLatin1Char('I');
            if (!claim) {
                db::Query u(m_db);
                if (!u.run(QStringLiteral("SELECT 1 FROM %1 WHERE Codigo = :c AND Patrimonio = :p")
                               .arg(t(kind.unitsTable)),
                           {{"c", codigo}, {"p", patrimonio}})) {
                    *err = u.lastError();
                    return false;
                }
                claim = u.next();
            }
            if (claim) {
                // Claimed inside the same transaction as the stock and the loan row, so a failure
                // further down leaves the unit unclaimed too.
                const status::Claim c =
                    status::claimUnit(m_db, status::kindFromLetter(kind.letter), {codigo, patrimonio});
                if (!c.ok()) {
                    // A database failure must go to `err` and not to `refusal`, or the user would
                    // be told that the unit is unavailable.
                    if (c.refusal == status::Claim::DatabaseError) {
                        *err = c.error;
                        return false;
                    }
                    refusal = kind.letter == QLatin1Char('I') ? c.message() : unitTakenText(kind);
                    return false;
                }
            }
        }
        db::Query ins(m_db);
        // The CA belongs to kind E alone; for the other kinds a NULL is stored, whatever the
        // request carries.
        const bool epi = kind.letter == QLatin1Char('E');
        // The term and return columns are not named, so they take the table's defaults. Numero is
        // not named either and is read back after the insert.
        if (!ins.run(QStringLiteral("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Patrimonio, Quantidade, "
                                    "DataEntrega, Hora, Local, Motivo, Contrato, CA, PResponsa) VALUES (:m, :e, :c, :t, "
                                    ":p, :q, :d, :h, :l, :mo, :co, :ca, :u)"),
                     {{"m", matricula},
                      {"e", r.empresa},
                      {"c", codigo},
                      {"t", QString(kind.letter)},
                      {"p", patrimonio},
                      {"q", r.quantidade},
                      {"d", when.data},
                      {"h", when.hora},
                      {"l", r.local},
                      {"mo", r.motivo},
                      {"co", r.contrato},
                      {"ca", epi ? QVariant(r.ca) : QVariant(QMetaType(QMetaType::QString))},
                      {"u", r.usuario}})) {
            *err = ins.lastError();
            return false;
        }
        numero = ins.lastInsertId().toInt();
        return true;
    }, &error);
    if (!ok) {
        // A refusal is looked at before the error, since a refused body returns false without a
        // database error to show.
        if (!refusal.isEmpty())
            return outcome(refusalKind, refusal.trimmed());
        return outcome(LoanOutcome::Error, error);
    }
    LoanOutcome o = outcome(LoanOutcome::Done, successText(kind, codigo, nomeTitular));
    o.numero = numero;
    o.nomeItem = nomeItem;
    return o;
}

// Gives the stock back and deletes the loan row. The stock is moved before the loan is locked, as
// the lock order demands, so the checks on the loan come after it and rely on the rollback to undo
// the movement.
LoanOutcome LoanRecorder::cancel(const CancelRequest &r)
{
    // What the list showed; the loan is read again under its lock below.
    LoanRow seen;
    if (const auto unread = readSeen(m_db, r.numero, &seen, outcome(LoanOutcome::Refused, kLoanMissing)))
        return *unread;
    // May be null for a type letter that is not known. The catalogue and stock steps are then
    // skipped, while the loan can still be cancelled.
    const ItemKind *kind = itemkind::fromLetter(seen.tipo);

    QString refusal, error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        QHash<QString, returns::CatalogueItem> items;
        if (!returns::ReturnRecorder::shareLocationIn(m_db, seen.local, err))
            return false;
        // Only the one code is asked for; whether `items` contains it afterwards decides if stock
        // is moved.
        if (kind && !returns::ReturnRecorder::lockCatalogueIn(m_db, *kind, {seen.codigo}, &items, err))
            return false;
        // An item gone from its catalogue closes its loan with no stock moved.
        if (kind && items.contains(seen.codigo) && seen.quantidade > 0
            && !StockService::movimentaEstoqueIn(m_db, *kind, seen.codigo, seen.local, seen.quantidade, err, &refusal))
            return false;
        // From here on each false return also undoes the stock movement above.
        LoanRow now;
        bool gone = false;
        if (!relockLoan(m_db, r.numero, &now, &gone, err)) {
            if (gone)
                refusal = kLoanMissing;
            return false;
        }
        // Any term number refuses, 0 included; then a return made without a term.
        if (!now.numResp.isNull() || !now.numDevol.isNull()) {
            refusal = kTermed;
            return false;
        }
        // Both term numbers are known to be NULL at this point, so what is left to find is a
        // return recorded by its date alone.
        if (stateOf(now.numResp, now.dataDevol, now.numDevol) != LoanState::Lent) {
            refusal = returnedText(now.dataDevol.toDate());
            return false;
        }
        // Changed since it was read (a key change or a rewrite): read it again.
        if (now.codigo != seen.codigo || now.local != seen.local || now.tipo != seen.tipo
            || !sameQuantity(now.quantidade, seen.quantidade)) {
            // The stock was credited by what the first read showed. If the loan went from 5 pieces
            // to 3 meanwhile, 5 were given back, so the whole cancel is dropped.
            refusal = kLoanMissing;
            return false;
        }
        db::Query del(m_db);
        // The row goes away altogether, so a second cancel of the same number finds no loan and
        // moves no stock.
        if (!del.run(QStringLiteral("DELETE FROM emprestimos WHERE Numero = :n"), {{"n", r.numero}})) {
            *err = del.lastError();
            return false;
        }
        return true;
    }, &error);
    if (ok)
        return outcome(LoanOutcome::Done, QString());
    if (!refusal.isEmpty())
        return outcome(LoanOutcome::Refused, refusal);
    return outcome(LoanOutcome::Error, error);
}

// Closes the loan by filling its return columns, after sending the quantity back to its location
// or to the write-offs. Unlike cancel, it keeps the row.
LoanOutcome LoanRecorder::returnLoan(const ReturnRequest &r)
{
    if (r.motivo.trimmed().isEmpty())
        return outcome(LoanOutcome::Refused, QStringLiteral("Motivo não informado"));
    if (!values::isQuantityOrZero(r.paga))
        return outcome(LoanOutcome::Refused, values::invalidQuantity());
    if (!values::isValue(r.vale))
        return outcome(LoanOutcome::Refused, values::invalidValue());
    if (r.data.isValid() && !values::isDate(r.data))
        return outcome(LoanOutcome::Refused, values::invalidDate());
    LoanRow seen;
    // A loan that has vanished gives Gone with an empty message, where cancel gives Refused with a
    // text.
    if (const auto unread = readSeen(m_db, r.numero, &seen, outcome(LoanOutcome::Gone, QString())))
        return *unread;
    const ItemKind *kind = itemkind::fromLetter(seen.tipo);
    // Here the kind is required, because the catalogue lock and the destination both depend on it.
    if (!kind)
        return outcome(LoanOutcome::Refused, kLoanMissing);
    const returns::ReturnMoment when = returns::ReturnRecorder::moment(r.data, r.hora);
    // Rounded to 4 decimals: 12.34567 becomes 123456.7, rounds to 123457 and is stored as 12.3457.
    const double vale = std::round(r.vale * 10000.0) / 10000.0;

    QString refusal, error, nomeItem;
    bool gone = false;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        // Read after the transaction, ahead of the refusal. A stale true would turn another result
        // into Gone.
        gone = false;
        QHash<QString, returns::CatalogueItem> items;
        if (!returns::ReturnRecorder::shareLocationIn(m_db, seen.local, err))
            return false;
        if (!returns::ReturnRecorder::lockCatalogueIn(m_db, *kind, {seen.codigo}, &items, err))
            return false;
        // An item missing from the catalogue yields a default entry here, not a failure; the
        // return goes on.
        nomeItem = items.value(seen.codigo).nome;
        // The destination step works on a custody row, so the loan's code, holder number and asset
        // number are put into one.
        returns::CustodyRow row;
        row.codigo = seen.codigo;
        row.matricula = seen.matricula;
        row.patrimonio = seen.patrimonio;
        returns::Destination d;
        d.local = seen.local;
        // The entity code goes in as the write-off's `unidade`. The key changes in LoanRegistry
        // look for the loans' write-offs by that column.
        if (r.irrecuperavel) {
            d.kind = returns::Destination::Irrecoverable;
            d.defeito = r.defeito;
            d.dataBaixa = when.data;
            d.unidade = seen.empresa;
        }
        // An item gone from its catalogue closes its loan with no stock moved.
        const bool moves = r.irrecuperavel || items.contains(seen.codigo);
        // An irrecoverable return passes through here even when the item has left the catalogue,
        // because its write-off must still be recorded.
        if (moves
            && !returns::ReturnRecorder::destinationIn(m_db, *kind, row, seen.quantidade, when, r.motivo, r.usuario, d,
                                                       err, &refusal))
            return false;
        LoanRow now;
        if (!relockLoan(m_db, r.numero, &now, &gone, err))
            return false;
        // Tested before the plain date, so a loan with both a return term and a date is reported
        // by its term number.
        if (!now.numDevol.isNull()) {
            refusal = QStringLiteral("Devolução já efetuada para o item. Termo nº ") + now.numDevol.toString();
            return false;
        }
        if (!now.dataDevol.isNull()) {
            refusal = returnedText(now.dataDevol.toDate());
            return false;
        }
        // Two comparisons in one: against the first read, which the stock movement was based on,
        // and against what the window showed. Request fields left empty, or a quantity of 0, are
        // not compared. A code sent as "42" is padded first and so matches "00000042".
        if (now.codigo != seen.codigo || now.local != seen.local || now.tipo != seen.tipo
            || now.matricula != seen.matricula || now.empresa != seen.empresa
            || !sameQuantity(now.quantidade, seen.quantidade)
            || (!r.codigo.isEmpty() && padded(r.codigo, 8) != now.codigo)
            || (!r.local.isEmpty() && r.local != now.local)
            || (r.quantidade > 0 && !sameQuantity(r.quantidade, now.quantidade))) {
            refusal = kLoanMissing;
            return false;
        }
        db::Query u(m_db);
        // Setting DataDevol is what makes a second return, or a later cancel, refuse. NumDevol is
        // not touched by this step.
        if (!u.run(QStringLiteral("UPDATE emprestimos SET DataDevol = :d, HoraD = :h, Vale = :v, Paga = :p, "
                                  "Irrecuperavel = :i, Motivodevol = :mo WHERE Numero = :n"),
                   {{"d", when.data},
                    {"h", when.hora},
                    {"v", vale},
                    {"p", r.paga},
                    {"i", r.irrecuperavel ? QStringLiteral("S") : QStringLiteral("N")},
                    {"mo", r.motivo},
                    {"n", r.numero}})) {
            *err = u.lastError();
            return false;
        }
        return true;
    }, &error);
    if (ok) {
        LoanOutcome o = outcome(LoanOutcome::Done, QStringLiteral("Devolução total de ") + nomeItem
                                                       + QStringLiteral(" concluída"));
        o.nomeItem = nomeItem;
        return o;
    }
    // Checked first because a vanished loan leaves both `refusal` and `err` unfilled.
    if (gone)
        return outcome(LoanOutcome::Gone, QString());
    if (!refusal.isEmpty())
        return outcome(LoanOutcome::Refused, refusal);
    return outcome(LoanOutcome::Error, error);
}

} // namespace tav::loans
