/*
 * Changes stock quantities so that an item's catalogue total and its per-location rows stay in
 * step within one transaction. The static functions ending in In do their work on a connection
 * whose transaction is already open, and return false with a database error or a refusal text. The
 * instance methods open the transaction themselves and turn the outcome into a StockResult. A
 * movement takes its locks in one order: the location's registry row, the catalogue row, then the
 * location's stock row. The plain read methods take no locks, and ajustaTotal stands apart as a
 * single statement on the total alone.
 */
#include "stock/core/StockService.h"

#include "data/Db.h"
#include "data/StoredValues.h"

#include <QLocale>
#include <QVariant>
#include <cfenv>
#include <cmath>

namespace tav {
namespace {

// A table name cannot be a bound value, so it goes into the SQL text quoted as an identifier.
QString t(const QString &table) { return db::quoteIdentifier(table); }

// A refusal text must not be empty: the transaction wrappers tell a refusal from a database error
// by whether this text was filled.
QString notFound(const QString &codigo)
{
    return QStringLiteral("Item %1 não está cadastrado; o estoque não foi movimentado.").arg(codigo);
}

QString unregistered(const QString &local)
{
    return QStringLiteral("O local de armazenagem \"%1\" não está cadastrado (pode ter sido excluído "
                          "por outra estação); o estoque não foi movimentado.")
        .arg(local);
}

} // namespace

double roundTo4(double v)
{
    // nearbyint follows the rounding mode, which is to-nearest-even by default.
    const int saved = std::fegetround();
    // Set explicitly because the thread may be running in another mode. 0.03125 scales to 312.5,
    // goes to the even 312 and returns 0.0312; 0.09375 scales to 937.5 and returns 0.0938.
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v * 10000.0) / 10000.0;
    // The mode belongs to the whole thread, so the caller's setting is put back.
    std::fesetround(saved);
    return r;
}

QString formatQuantity3(double v)
{
    // A fixed locale keeps the separators the same whatever the workstation's regional settings;
    // -0.5 gives "-0.500".
    QLocale c(QLocale::English, QLocale::UnitedStates);
    return c.toString(v, 'f', 3);
}

// Writes the location side only, so the caller must change the catalogue total by the same q or
// write the opposite change to another location. q is added, not stored: a row holding 5 with q =
// -2 ends at 3, and where no row exists one is made holding -2. The balance is not tested here, so
// a row may go below zero.
bool StockService::moveLocationRowIn(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo,
                                     const QString &local, double q, QSqlError *err)
{
    // The unique key (Codigo, Local) turns a second insert into a relative update.
    db::Query up(dbc);
    if (!up.run(QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade) VALUES (:c, :l, :q) "
                               "ON DUPLICATE KEY UPDATE Quantidade = COALESCE(Quantidade, 0) + VALUES(Quantidade)")
                    .arg(t(kind.stockTable)),
                {{"c", codigo}, {"l", local}, {"q", q}})) {
        if (err)
            *err = up.lastError();
        return false;
    }
    return true;
}

// True means the movement may go on. False has two meanings: *err is set when a query failed,
// *refusal when the location is unknown. The lock lasts until the transaction ends, so this has to
// be called inside an open one; otherwise the lock is gone as soon as the statement finishes.
bool StockService::lockLocationIn(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo,
                                  const QString &local, QSqlError *err, QString *refusal)
{
    // The empty name is no registry row: nothing can delete or rename it.
    if (local.isEmpty())
        return true;
    // In share mode: a deletion or rename of the location (which locks the row for
    // update first) waits for this movement, or this movement waits for it and
    // then sees the row gone.
    db::Query reg(dbc);
    // Share locks do not block one another, so several movements through the same location can
    // pass this point side by side.
    if (!reg.run(QStringLiteral("SELECT 1 FROM localizacao WHERE Localizacao = :l LOCK IN SHARE MODE"),
                 {{"l", local}})) {
        if (err)
            *err = reg.lastError();
        return false;
    }
    if (reg.next())
        return true;
    // No registry row: a stock row kept from before the registry keeps moving; a
    // new row under a name the registry does not have is refused.
    db::Query row(dbc);
    // Asks only whether the item already has a row under this name, whatever quantity it holds.
    if (!row.run(QStringLiteral("SELECT 1 FROM %1 WHERE Codigo = :c AND Local = :l").arg(t(kind.stockTable)),
                 {{"c", codigo}, {"l", local}})) {
        if (err)
            *err = row.lastError();
        return false;
    }
    if (row.next())
        return true;
    if (refusal)
        *refusal = unregistered(local);
    return false;
}

// Adds q to the catalogue total, then to the location row: with q = -3, a total of 10 and a
// location of 4 become 7 and 1. When the second write fails the total has already changed, which
// is why a false return obliges the caller to roll back.
bool StockService::movimentaEstoqueIn(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo,
                                      const QString &local, double q, QSqlError *err,
                                      QString *refusal)
{
    // Tested before the first query, so a bad number takes no lock.
    if (!values::isSignedQuantity(q)) {
        if (refusal)
            *refusal = values::invalidQuantity();
        return false;
    }
    if (!lockLocationIn(dbc, kind, codigo, local, err, refusal))
        return false;
    // The catalogue row first: every mover of an item locks it in the same order.
    db::Query cat(dbc);
    // This update takes the exclusive lock on the catalogue row, so movements of one item queue
    // here before they reach the location row.
    if (!cat.run(QStringLiteral("UPDATE %1 SET Quantidade = COALESCE(Quantidade, 0) + :q WHERE Codigo = :c")
                     .arg(t(kind.catalogue)),
                 {{"q", q}, {"c", codigo}})) {
        if (err)
            *err = cat.lastError();
        return false;
    }
    // An UPDATE that matches no row is not a database error, so a missing item shows only in this
    // count. Stopping here keeps a location row from being created for an item that has no total.
    if (cat.numRowsAffected() != 1) {
        if (refusal)
            *refusal = notFound(codigo);
        return false;
    }
    return moveLocationRowIn(dbc, kind, codigo, local, q, err);
}

// Opens its own transaction; a caller that already has one open on this connection uses
// movimentaEstoqueIn instead.
StockResult StockService::movimentaEstoque(const ItemKind &kind, const QString &codigo,
                                           const QString &local, double q)
{
    QString refusal, error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Cleared on entry so that, were the steps run again, a refusal left by an earlier run
        // could not be taken for the later outcome.
        refusal.clear();
        return movimentaEstoqueIn(m_db, kind, codigo, local, q, err, &refusal);
    }, &error);
    if (ok)
        return StockResult::success();
    // A refusal says in the user's words why nothing moved, so it is preferred to the
    // transaction's error text.
    return StockResult::failure(!refusal.isEmpty() ? refusal : error);
}

// Takes q from the origin and adds it to the destination, so the sum over the locations keeps its
// value: 5 and 1 become 3 and 3 for q = 2. The origin's balance is not compared with q, so moving
// 8 out of 5 leaves -3; transfereLocalIn with checkOrigin makes that comparison.
StockResult StockService::transfereLocal(const ItemKind &kind, const QString &codigo,
                                         const QString &origem, const QString &destino, double q)
{
    if (!values::isSignedQuantity(q))
        return StockResult::failure(values::invalidQuantity());
    QString refusal, error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        // Both registry rows are locked before the catalogue row and before anything is written,
        // so an unknown origin or destination stops the move while the quantities are untouched.
        if (!lockLocationIn(m_db, kind, codigo, origem, err, &refusal)
            || !lockLocationIn(m_db, kind, codigo, destino, err, &refusal))
            return false;
        // Lock the catalogue row (the same order as every movement) and make sure
        // the item exists; the total itself does not change.
        db::Query lock(m_db);
        if (!lock.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE").arg(t(kind.catalogue)),
                      {{"c", codigo}})) {
            *err = lock.lastError();
            return false;
        }
        if (!lock.next()) {
            refusal = notFound(codigo);
            return false;
        }
        // The && skips the second write when the first fails, and the false result tells
        // inTransaction not to keep half a move.
        return moveLocationRowIn(m_db, kind, codigo, origem, -q, err)
            && moveLocationRowIn(m_db, kind, codigo, destino, q, err);
    }, &error);
    if (ok)
        return StockResult::success();
    return StockResult::failure(!refusal.isEmpty() ? refusal : error);
}

// Reads the location's balance under lock, compares it with q and hands -q to movimentaEstoqueIn.
// *insufficient turns true only when the balance was read and is too small, which separates that
// case from a bad number, an unknown item or a database error. *saldo is written only once the
// balance has been read.
bool StockService::retiraDoLocalIn(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo,
                                   const QString &local, double q, QSqlError *err, QString *refusal,
                                   bool *insufficient, double *saldo)
{
    if (insufficient)
        *insufficient = false;
    // The amount is negated further down, so it has to arrive as a positive one; a signed quantity
    // would turn a withdrawal into an entry.
    if (!values::isQuantity(q)) {
        if (refusal)
            *refusal = values::invalidQuantity();
        return false;
    }
    // The registry row, the catalogue row, then the location's row, as every movement.
    if (!lockLocationIn(dbc, kind, codigo, local, err, refusal))
        return false;
    db::Query cat(dbc);
    // Locked before the balance is read: a second withdrawal of the same item waits here and then
    // finds the reduced balance.
    if (!cat.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE").arg(t(kind.catalogue)),
                 {{"c", codigo}})) {
        if (err)
            *err = cat.lastError();
        return false;
    }
    if (!cat.next()) {
        if (refusal)
            *refusal = notFound(codigo);
        return false;
    }
    db::Query row(dbc);
    // A locking read returns the latest committed quantity, whereas a plain SELECT could answer
    // from a snapshot taken earlier in the transaction.
    if (!row.run(QStringLiteral("SELECT COALESCE(Quantidade, 0) FROM %1 WHERE Codigo = :c AND Local = :l FOR UPDATE")
                     .arg(t(kind.stockTable)),
                 {{"c", codigo}, {"l", local}})) {
        if (err)
            *err = row.lastError();
        return false;
    }
    const double have = row.next() ? row.value(0).toDouble() : 0.0;
    if (saldo)
        *saldo = have;
    // Taking exactly what is there is allowed: 5 out of 5 leaves 0, while 5.5 is refused. Where
    // the location has no row the balance is 0, so a positive amount is refused.
    if (q > have) {
        if (insufficient)
            *insufficient = true;
        // The two-argument form of arg fills both places in one pass, so a "%2" inside a location
        // name is left as it is.
        if (refusal)
            *refusal = QStringLiteral("Saldo insuficiente no local %1: %2.").arg(local, formatQuantity3(have));
        return false;
    }
    // Asks for the registry and catalogue locks again; this transaction already holds them, so it
    // does not wait for them.
    return movimentaEstoqueIn(dbc, kind, codigo, local, -q, err, refusal);
}

// The steps of transfereLocal for a caller with its own transaction, plus the optional test of the
// origin. With checkOrigin false, *insufficient stays false, *saldo is left untouched and the
// origin may go below zero.
bool StockService::transfereLocalIn(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo,
                                    const QString &origem, const QString &destino, double q, bool checkOrigin,
                                    QSqlError *err, QString *refusal, bool *insufficient, double *saldo)
{
    if (insufficient)
        *insufficient = false;
    if (!values::isSignedQuantity(q)) {
        if (refusal)
            *refusal = values::invalidQuantity();
        return false;
    }
    // The registry rows, the catalogue row, then the origin's row, as every movement.
    if (!lockLocationIn(dbc, kind, codigo, origem, err, refusal)
        || !lockLocationIn(dbc, kind, codigo, destino, err, refusal))
        return false;
    db::Query cat(dbc);
    if (!cat.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE").arg(t(kind.catalogue)),
                 {{"c", codigo}})) {
        if (err)
            *err = cat.lastError();
        return false;
    }
    if (!cat.next()) {
        if (refusal)
            *refusal = notFound(codigo);
        return false;
    }
    if (checkOrigin) {
        db::Query row(dbc);
        if (!row.run(QStringLiteral("SELECT COALESCE(Quantidade, 0) FROM %1 WHERE Codigo = :c AND Local = :l FOR UPDATE")
                         .arg(t(kind.stockTable)),
                     {{"c", codigo}, {"l", origem}})) {
            if (err)
                *err = row.lastError();
            return false;
        }
        const double have = row.next() ? row.value(0).toDouble() : 0.0;
        if (saldo)
            *saldo = have;
        // A move may empty the origin: with 4 there, 4 passes and 4.5 is refused before either row
        // is written.
        if (q > have) {
            if (insufficient)
                *insufficient = true;
            if (refusal)
                *refusal = QStringLiteral("Saldo insuficiente no local %1: %2.").arg(origem, formatQuantity3(have));
            return false;
        }
    }
    // The catalogue total is left alone because -q and q cancel out, which also holds when both
    // names are the same location.
    return moveLocationRowIn(dbc, kind, codigo, origem, -q, err)
        && moveLocationRowIn(dbc, kind, codigo, destino, q, err);
}

// insufficient and saldo are copied into the result on failure too, so the caller can tell the
// user how much the location held.
StockResult StockService::retiraDoLocal(const ItemKind &kind, const QString &codigo, const QString &local, double q)
{
    QString refusal, error;
    bool insufficient = false;
    double saldo = 0;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        return retiraDoLocalIn(m_db, kind, codigo, local, q, err, &refusal, &insufficient, &saldo);
    }, &error);
    StockResult r = ok ? StockResult::success() : StockResult::failure(!refusal.isEmpty() ? refusal : error);
    r.insufficient = insufficient;
    r.saldo = saldo;
    return r;
}

std::optional<double> StockService::saldoNoLocal(const ItemKind &kind, const QString &codigo,
                                                 const QString &local)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT COALESCE(Quantidade, 0) FROM %1 WHERE Codigo = :c AND Local = :l")
                   .arg(t(kind.stockTable)),
               {{"c", codigo}, {"l", local}}))
        return std::nullopt;
    // A missing row and a NULL quantity both read 0; nullopt is kept for a read that failed.
    return q.next() ? q.value(0).toDouble() : 0.0;
}

std::optional<double> StockService::totalizaLocais(const ItemKind &kind, const QString &codigo)
{
    db::Query q(m_db);
    // SUM without GROUP BY yields one row even for an item with no stock rows, so the absence of a
    // result row means the read failed, not that the sum is 0.
    if (!q.run(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = :c")
                   .arg(t(kind.stockTable)),
               {{"c", codigo}})
        || !q.next())
        return std::nullopt;
    return q.value(0).toDouble();
}

// found stays false both for an unknown code and for a failed query; the caller cannot tell the
// two apart from the result.
StockItem StockService::item(const ItemKind &kind, const QString &codigo)
{
    StockItem it;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Codigo, Nome, COALESCE(Quantidade, 0), Localizacao FROM %1 WHERE Codigo = :c")
                  .arg(t(kind.catalogue)),
              {{"c", codigo}})
        && q.next()) {
        it.found = true;
        it.codigo = q.value(0).toString();
        it.nome = q.value(1).toString();
        it.quantidade = q.value(2).toDouble();
        it.localizacao = q.value(3).toString();
    }
    return it;
}

// An empty list means the item has no per-location rows, while nullopt means they could not be
// read.
std::optional<QList<LocationStockRow>> StockService::linhas(const ItemKind &kind, const QString &codigo)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Local, COALESCE(Quantidade, 0), observa FROM %1 WHERE Codigo = :c ORDER BY Local")
                   .arg(t(kind.stockTable)),
               {{"c", codigo}}))
        return std::nullopt;
    QList<LocationStockRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toString()});
    return rows;
}

// The query starts from a one-row subquery, so it returns a row even when the catalogue lacks the
// item: itemFound is then false and total 0, while somaLocais still counts rows left under that
// code.
BalanceCheck StockService::verificaEquilibrio(const ItemKind &kind, const QString &codigo)
{
    BalanceCheck b;
    db::Query q(m_db);
    // One statement, so both figures come from the same moment.
    if (!q.run(QStringLiteral("SELECT c.Codigo IS NOT NULL, COALESCE(c.Quantidade, 0), "
                              "(SELECT COALESCE(SUM(s.Quantidade), 0) FROM %2 s WHERE s.Codigo = :c) "
                              "FROM (SELECT 1) one LEFT JOIN %1 c ON c.Codigo = :c")
                   .arg(t(kind.catalogue), t(kind.stockTable)),
               {{"c", codigo}})
        || !q.next()) {
        b.error = db::errorText(q.lastError());
        return b;
    }
    b.ok = true;
    b.itemFound = q.value(0).toBool();
    b.total = q.value(1).toDouble();
    b.somaLocais = q.value(2).toDouble();
    // Rounding both sides first removes binary remainders: 0.1 + 0.2 and 0.3 compare equal, while
    // 10.0001 and 10 still differ.
    b.balanced = roundTo4(b.total) == roundTo4(b.somaLocais);
    return b;
}

StockResult StockService::ajustaTotal(const ItemKind &kind, const QString &codigo, double mostrado,
                                      double digitado)
{
    if (!values::isSignedQuantity(mostrado) || !values::isSignedQuantity(digitado))
        return StockResult::failure(values::invalidQuantity());
    // Shown 10 and typed 12 give +2. If another workstation took 3 out meanwhile, the stored 7
    // becomes 9, not 12.
    const double delta = digitado - mostrado;
    db::Query q(m_db);
    // One relative statement is atomic by itself, so no transaction is opened. The location rows
    // are not touched, so their sum can differ from the total afterwards.
    if (!q.run(QStringLiteral("UPDATE %1 SET Quantidade = COALESCE(Quantidade, 0) + :d WHERE Codigo = :c")
                   .arg(t(kind.catalogue)),
               {{"d", delta}, {"c", codigo}}))
        return StockResult::failure(db::errorText(q.lastError()));
    if (q.numRowsAffected() != 1)
        return StockResult::failure(notFound(codigo));
    return StockResult::success();
}

// Writes absolute figures, unlike the relative movements: the count replaces whatever total is
// stored once the lock is held. A count of 10 with 7 in the other locations stores 3 in the
// default one; a count of 5 would store -2 there.
StockResult StockService::acertaEstoque(const ItemKind &kind, const QString &codigo, double contado)
{
    if (!values::isSignedQuantity(contado))
        return StockResult::failure(values::invalidQuantity());
    QString refusal, error;
    double stored = 0;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        // The default location is read first so its registry row can be locked
        // before the catalogue row, as every movement does.
        db::Query peek(m_db);
        // Read without a lock, so the default location may have changed by the time the catalogue
        // row is locked; the second read below settles it.
        if (!peek.run(QStringLiteral("SELECT COALESCE(Localizacao, '') FROM %1 WHERE Codigo = :c").arg(t(kind.catalogue)),
                      {{"c", codigo}})) {
            *err = peek.lastError();
            return false;
        }
        if (!peek.next()) {
            refusal = notFound(codigo);
            return false;
        }
        QString local = peek.value(0).toString();
        if (!lockLocationIn(m_db, kind, codigo, local, err, &refusal))
            return false;
        db::Query cat(m_db);
        // From here until the transaction ends the catalogue row is locked, so neither the total
        // nor the default location can change under the steps that follow.
        if (!cat.run(QStringLiteral("SELECT COALESCE(Localizacao, '') FROM %1 WHERE Codigo = :c FOR UPDATE")
                         .arg(t(kind.catalogue)),
                     {{"c", codigo}})) {
            *err = cat.lastError();
            return false;
        }
        // The item can have been deleted between the two reads.
        if (!cat.next()) {
            refusal = notFound(codigo);
            return false;
        }
        if (cat.value(0).toString() != local) {
            // Changed meanwhile: the new default location is the one to adjust.
            local = cat.value(0).toString();
            if (!lockLocationIn(m_db, kind, codigo, local, err, &refusal))
                return false;
        }
        db::Query total(m_db);
        if (!total.run(QStringLiteral("UPDATE %1 SET Quantidade = :q WHERE Codigo = :c").arg(t(kind.catalogue)),
                       {{"q", contado}, {"c", codigo}})) {
            *err = total.lastError();
            return false;
        }
        // The other locations, locked so a transfer between them cannot slip in
        // between the sum and the write.
        db::Query others(m_db);
        // The default location's own row stays out of the sum because its quantity is about to be
        // replaced.
        if (!others.run(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = :c AND Local <> :l "
                                       "FOR UPDATE")
                            .arg(t(kind.stockTable)),
                        {{"c", codigo}, {"l", local}})
            || !others.next()) {
            *err = others.lastError();
            return false;
        }
        const double rest = others.value(0).toDouble();
        db::Query row(m_db);
        // The update stores the value instead of adding to it, as contado - rest is already the
        // full quantity for this row.
        if (!row.run(QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade) VALUES (:c, :l, :q) "
                                    "ON DUPLICATE KEY UPDATE Quantidade = VALUES(Quantidade)")
                         .arg(t(kind.stockTable)),
                     {{"c", codigo}, {"l", local}, {"q", contado - rest}})) {
            *err = row.lastError();
            return false;
        }
        db::Query back(m_db);
        // Read back because the column may keep fewer decimals than the number sent; the caller
        // gets the total as stored.
        if (!back.run(QStringLiteral("SELECT COALESCE(Quantidade, 0) FROM %1 WHERE Codigo = :c").arg(t(kind.catalogue)),
                      {{"c", codigo}})
            || !back.next()) {
            *err = back.lastError();
            return false;
        }
        stored = back.value(0).toDouble();
        return true;
    }, &error);
    if (!ok)
        return StockResult::failure(!refusal.isEmpty() ? refusal : error);
    StockResult r = StockResult::success();
    // Here saldo carries the item's total, not the balance of one location.
    r.saldo = stored;
    return r;
}

} // namespace tav
