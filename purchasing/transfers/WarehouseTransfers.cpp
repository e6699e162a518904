/*
 * Keeps warehouse transfers as header rows in regtransfere and lines in transferencia, and moves
 * stock together with the lines. Saving or copying a line takes its quantity from the line's
 * location, while changing or deleting it first gives the stored quantity back. These writes run
 * inside db::inTransaction and follow one order: lock the header, lock locations and catalogue
 * rows, book the stock, then write the row. The read methods fill in item names and values for
 * display, and two report builders lay out rows that the caller passes in.
 */
#include "purchasing/transfers/WarehouseTransfers.h"

#include "data/Columns.h"
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/StoredValues.h"
#include "data/module/Calculated.h"
#include "platform/Days.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "purchasing/core/NumberedDocument.h"
#include "stock/core/StockService.h"

#include <QHash>
#include <QPainter>

#include <QSet>
#include <QVariant>
#include <algorithm>

namespace tav::transfers {

namespace {
const QString kNoLocation = QStringLiteral("Local de armazenagem não informada!");

using numbered::done;
using numbered::failed;
using numbered::nullIfEmpty;

// One map from column to member serves cabecalhos, cabecalho and salvaCabecalho, so reading and
// saving cannot drift apart on these fields.
const numbered::HeaderTable<TransferHeader> kHeaders{
    QStringLiteral("regtransfere"), QStringLiteral("Número de transferência inválido."),
    {{QStringLiteral("Destinatario"), &TransferHeader::destinatario}, {QStringLiteral("Endereco"), &TransferHeader::endereco},
     {QStringLiteral("NFOrigem"), &TransferHeader::nfOrigem}, {QStringLiteral("Fornecedor"), &TransferHeader::fornecedor},
     {QStringLiteral("Observacao"), &TransferHeader::observacao}}};

// The order must match the members listed in readLine, which reads by position. linhas selects the
// same nine columns first and adds its own from index 9 on, so a column added here shifts the
// indexes used there.
const char *kLineColumns = "AutoNumero, Numero, Codigo, Tipo, Qtdade, Local, NFOrigem, Fornecedor, Observacao";

TransferLine readLine(const QSqlQuery &q)
{
    TransferLine l;
    db::readFields(q, l.autoNumero, l.numero, l.codigo, l.tipo, l.qtdade, l.local, l.nfOrigem, l.fornecedor,
                          l.observacao);
    return l;
}

// The catalogue rows of `lines` that book, locked in ascending (table, code) order,
// after the locations' registry rows, so transfers of the same items queue.
bool lockForBooking(QSqlDatabase db, QList<TransferLine> lines, QSqlError *err, QString *refusal)
{
    // Lines that do not book are skipped before fromLetter is dereferenced, because books() is
    // what guarantees that the kind resolves.
    for (const TransferLine &l : lines)
        if (l.books() && !StockService::lockLocationIn(db, *itemkind::fromLetter(l.tipo), l.codigo, l.local, err, refusal))
            return false;
    // The list came in by value, so sorting leaves the caller's order alone. Within one catalogue,
    // codes B2 and A1 are locked as A1, then B2, whatever order the lines had. A kind that does
    // not resolve sorts under an empty name and is skipped by the loop below.
    std::sort(lines.begin(), lines.end(), [](const TransferLine &a, const TransferLine &b) {
        const QString ka = itemkind::fromLetter(a.tipo) ? itemkind::fromLetter(a.tipo)->catalogue : QString();
        const QString kb = itemkind::fromLetter(b.tipo) ? itemkind::fromLetter(b.tipo)->catalogue : QString();
        return ka != kb ? ka < kb : a.codigo < b.codigo;
    });
    for (const TransferLine &l : lines) {
        if (!l.books())
            continue;
        // The row lock lasts until the transaction ends. Finding no row is not an error here: book
        // decides what happens to an item missing from its catalogue.
        db::Query q(db);
        if (!q.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE")
                       .arg(db::quoteIdentifier(itemkind::fromLetter(l.tipo)->catalogue)),
                   {{QStringLiteral("c"), l.codigo}})) {
            *err = q.lastError();
            return false;
        }
    }
    return true;
}

// Moves q of the line's item at its location. An item gone from its catalogue
// still gives back at the location (its total cannot move); a deduction of it is
// refused.
bool book(QSqlDatabase db, const TransferLine &l, double q, QSqlError *err, QString *refusal)
{
    // Call this only for a line whose books() is true, or the dereference has nothing behind it. A
    // positive q adds stock and a negative q takes it: a line of 5 is booked as -5 when saved and
    // as +5 when given back.
    const ItemKind &k = *itemkind::fromLetter(l.tipo);
    db::Query f(db);
    if (!f.run(QStringLiteral("SELECT 1 FROM %1 WHERE Codigo = :c").arg(db::quoteIdentifier(k.catalogue)),
               {{QStringLiteral("c"), l.codigo}})) {
        *err = f.lastError();
        return false;
    }
    // Only the location row moves here, as there is no catalogue row to carry a total. The test is
    // on q and not on the line's quantity, so a line of -3 for a missing item also comes this way
    // when saved, since it books +3.
    if (!f.next() && q > 0)
        return StockService::lockLocationIn(db, k, l.codigo, l.local, err, refusal)
            && StockService::moveLocationRowIn(db, k, l.codigo, l.local, q, err);
    return StockService::movimentaEstoqueIn(db, k, l.codigo, l.local, q, err, refusal);
}

// Shared mode lets several stations save lines of one transfer at the same time, while exclusive
// mode waits for them and holds off new ones. On false, either err holds the SQL error or refusal
// holds the message for a header that does not exist.
bool lockHeader(QSqlDatabase db, int numero, bool exclusive, QSqlError *err, QString *refusal)
{
    db::Query h(db);
    if (!h.run(QStringLiteral("SELECT Numero FROM regtransfere WHERE Numero = :n %1")
                   .arg(exclusive ? QStringLiteral("FOR UPDATE") : QStringLiteral("LOCK IN SHARE MODE")),
               {{QStringLiteral("n"), numero}})) {
        *err = h.lastError();
        return false;
    }
    if (!h.next()) {
        *refusal = QStringLiteral("A transferência %1 não está gravada.").arg(numero);
        return false;
    }
    return true;
}

// False means that the statement failed. A row that does not exist returns true with *out empty,
// so callers must test *out separately.
bool readStored(QSqlDatabase db, int autoNumero, bool forUpdate, std::optional<TransferLine> *out, QSqlError *err)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT %1 FROM transferencia WHERE AutoNumero = :a%2")
                   .arg(QLatin1String(kLineColumns), forUpdate ? QStringLiteral(" FOR UPDATE") : QString()),
               {{QStringLiteral("a"), autoNumero}})) {
        *err = q.lastError();
        return false;
    }
    *out = q.next() ? std::optional<TransferLine>(readLine(q)) : std::nullopt;
    return true;
}

// The keys match the placeholders of both kInsertLine and the UPDATE in gravaLinha, which adds
// only "a". A missing quantity is bound as a typed null, so it stays distinct from 0 in the table.
QVariantMap lineBinds(const TransferLine &l)
{
    return {{QStringLiteral("n"), l.numero},
            {QStringLiteral("c"), nullIfEmpty(l.codigo)},
            {QStringLiteral("t"), nullIfEmpty(l.tipo)},
            {QStringLiteral("q"), l.qtdade ? QVariant(*l.qtdade) : QVariant(QMetaType(QMetaType::Double))},
            {QStringLiteral("l"), nullIfEmpty(l.local)},
            {QStringLiteral("nf"), nullIfEmpty(l.nfOrigem)},
            {QStringLiteral("f"), nullIfEmpty(l.fornecedor)},
            {QStringLiteral("o"), nullIfEmpty(l.observacao)}};
}

// UltimoValor of many rows at once: the catalogue's UnitBase when above 0, else the
// item's last purchase price (one statement per kind with such items; none is asked
// for an item whose UnitBase decides).
template <typename Row>
void applyValues(QSqlDatabase db, QList<Row> &rows, const QList<QVariant> &unitBase)
{
    // unitBase runs parallel to rows: entry i belongs to row i. The letter is compared with an
    // explicit length of 1 because k is a single char with no terminator after it. Rows of another
    // kind keep the valor they had.
    for (const char k : {'F', 'E', 'I'}) {
        QStringList codes;
        // The negated test also catches a null UnitBase, which converts to 0. With UnitBase 12.50
        // the code is left out, while with 0, a negative number or null it is collected for the
        // purchase lookup.
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].tipo == QLatin1String(&k, 1) && !(unitBase.value(i).toDouble() > 0))
                codes << rows[i].codigo;
        codes.removeDuplicates();
        // With no codes to ask about, the query is skipped and the empty hash makes each lookup
        // below miss.
        const auto last = codes.isEmpty() ? QHash<QString, dm::calc::LastPurchase>()
                                          : dm::calc::lastPurchaseOf(db, k, codes);
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].tipo != QLatin1String(&k, 1))
                continue;
            // The lookup uses the folded code, so a difference in spelling that folding removes
            // does not lose the price. A miss passes an empty QVariant, leaving UnitBase alone to
            // decide.
            const auto p = last.constFind(dm::calc::fold(rows[i].codigo));
            rows[i].valor = dm::calc::ultimoValor(unitBase.value(i), p != last.cend() ? p->valor : QVariant());
        }
    }
}

// AutoNumero is absent because the database assigns it; gravaLinha reads it back with
// lastInsertId. duplica uses the same statement, so copied lines get numbers of their own.
const QString kInsertLine = QStringLiteral(
    "INSERT INTO transferencia (Numero, Codigo, Tipo, Qtdade, Local, NFOrigem, Fornecedor, Observacao) "
    "VALUES (:n, :c, :t, :q, :l, :nf, :f, :o)");
const QString kChanged = QStringLiteral("Este item foi excluído por outra estação; nada foi gravado.");
} // namespace

// Decides whether a line moves stock, and so guards the dereferences of qtdade and fromLetter
// elsewhere. It needs a code that is not blank, a one-letter kind that resolves, and a quantity
// that is present and not zero: -3 books, while 0 or a missing quantity does not.
bool TransferLine::books() const
{
    return !codigo.trimmed().isEmpty() && itemkind::fromLetter(tipo) && tipo.trimmed().size() == 1 && qtdade
        && *qtdade != 0;
}

bool WarehouseTransfers::sequential()
{
    return numbered::sequential(m_db, QStringLiteral("SeqTransfere"));
}

Outcome WarehouseTransfers::novoNumero()
{
    return numbered::takeNumber(m_db, QStringLiteral("NumeroTransfere"));
}

QList<TransferHeader> WarehouseTransfers::cabecalhos(QString *error)
{
    return numbered::readHeaders(m_db, kHeaders, error);
}

std::optional<TransferHeader> WarehouseTransfers::cabecalho(int numero)
{
    return numbered::readHeader(m_db, kHeaders, numero);
}

Outcome WarehouseTransfers::salvaCabecalho(const TransferHeader &h, bool isNew)
{
    return numbered::saveHeader(m_db, kHeaders, h, isNew);
}

// Builds the line in memory; nothing is stored until gravaLinha receives it. The code is still
// empty, so books() is false and the line could be saved without moving stock.
TransferLine WarehouseTransfers::novaLinha(const TransferHeader &h)
{
    TransferLine l;
    l.numero = h.numero;
    l.tipo = QStringLiteral("E");
    l.fornecedor = h.fornecedor;
    l.nfOrigem = h.nfOrigem;
    return l;
}

// Stores a new line when autoNumero is 0 and otherwise replaces the stored one, booking the
// difference as two moves: the stored quantity back, then the new quantity out. The caller's line
// is changed only on success, when it receives its number.
Outcome WarehouseTransfers::gravaLinha(TransferLine &line)
{
    // A location is demanded only when stock will move, so an unfinished line can be saved without
    // one.
    if (line.books() && line.local.trimmed().isEmpty())
        return failed(kNoLocation);
    // A negative quantity adds stock, as the transfers allow; never more than the
    // column keeps.
    if (line.qtdade && !values::isSignedQuantity(*line.qtdade))
        return failed(values::invalidQuantity());
    QString refusal, error;
    int autoNumero = line.autoNumero;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Both are set afresh at the start of the lambda, so nothing from an earlier run would
        // remain if inTransaction ran it again.
        refusal.clear();
        autoNumero = line.autoNumero;
        // The shared lock conflicts with the exclusive one in excluiTransferencia, so a header
        // cannot be deleted while a line is being added to it.
        if (!lockHeader(m_db, line.numero, false, err, &refusal))
            return false;
        std::optional<TransferLine> before;
        if (line.autoNumero != 0) {
            // The stored line decides what goes back; read it to lock in order,
            // then again under its own lock.
            if (!readStored(m_db, line.autoNumero, false, &before, err))
                return false;
            if (!before) {
                refusal = kChanged;
                return false;
            }
        }
        // An edit may change the item or the location, so the new and the stored line are locked
        // together. Changing 5 of item A into 3 of item B touches both catalogue rows, and one
        // sorted call keeps their order.
        QList<TransferLine> touched{line};
        if (before)
            touched << *before;
        if (!lockForBooking(m_db, touched, err, &refusal))
            return false;
        // Another station may have changed or deleted the line while this one waited for locks.
        // The second read replaces before, so what goes back is the quantity stored now, not the
        // one seen earlier.
        if (before) {
            if (!readStored(m_db, line.autoNumero, true, &before, err))
                return false;
            if (!before) {
                refusal = kChanged;
                return false;
            }
            // Giving back comes before deducting. With 2 left at the location, a stored 5 and a
            // new 6, stock goes from 2 to 7 to 1; the other order would pass through -4.
            if (before->books() && !book(m_db, *before, *before->qtdade, err, &refusal))
                return false;
        }
        if (line.books() && !book(m_db, line, -*line.qtdade, err, &refusal))
            return false;
        db::Query w(m_db);
        if (line.autoNumero == 0) {
            if (!w.run(kInsertLine, lineBinds(line))) {
                *err = w.lastError();
                return false;
            }
            // The number is kept in a local until the transaction has succeeded, so a failed save
            // leaves the caller's line marked as new.
            autoNumero = w.lastInsertId().toInt();
            return true;
        }
        QVariantMap b = lineBinds(line);
        b.insert(QStringLiteral("a"), line.autoNumero);
        if (!w.run(QStringLiteral("UPDATE transferencia SET Numero = :n, Codigo = :c, Tipo = :t, Qtdade = :q, "
                                  "Local = :l, NFOrigem = :nf, Fornecedor = :f, Observacao = :o WHERE AutoNumero = :a"),
                   b)) {
            *err = w.lastError();
            return false;
        }
        return true;
    }, &error);
    // A refusal is a message written for the user and takes precedence; the database error is
    // shown only when no rule refused the work.
    if (!ok)
        return failed(!refusal.isEmpty() ? refusal : error);
    line.autoNumero = autoNumero;
    return done(autoNumero);
}

// Gives the stored quantity back and removes the line in one transaction. A line that no longer
// exists counts as success, so deleting it from two stations returns its stock once.
Outcome WarehouseTransfers::excluiLinha(int autoNumero)
{
    QString refusal, error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        std::optional<TransferLine> before;
        if (!readStored(m_db, autoNumero, false, &before, err))
            return false;
        if (!before)
            return true; // already gone: nothing to give back
        // The first read is needed to learn which header and item to lock; the last one repeats it
        // under the row's own lock. The chain stops at the first failure, so the final read
        // happens only with the other locks held.
        if (!lockHeader(m_db, before->numero, false, err, &refusal) || !lockForBooking(m_db, {*before}, err, &refusal)
            || !readStored(m_db, autoNumero, true, &before, err))
            return false;
        // Someone else removed the line while the locks were awaited and has already given its
        // stock back; booking it again would count it twice.
        if (!before)
            return true;
        if (before->books() && !book(m_db, *before, *before->qtdade, err, &refusal))
            return false;
        db::Query w(m_db);
        if (!w.run(QStringLiteral("DELETE FROM transferencia WHERE AutoNumero = :a"), {{QStringLiteral("a"), autoNumero}})) {
            *err = w.lastError();
            return false;
        }
        return true;
    }, &error);
    return ok ? done(autoNumero) : failed(!refusal.isEmpty() ? refusal : error);
}

// Removes the lines of a transfer that lack a code, a quantity other than zero, or one of the
// three kinds. It does no booking, so the condition must stay limited to lines that moved no
// stock; widening it would lose quantities that still have to go back.
Outcome WarehouseTransfers::limpaLinhas(int numero)
{
    return numbered::execute(m_db, QStringLiteral("DELETE FROM transferencia WHERE Numero = :n AND (Codigo IS NULL OR "
                                                  "TRIM(Codigo) = '' OR Qtdade IS NULL OR Qtdade = 0 OR Tipo IS NULL OR "
                                                  "Tipo NOT IN ('E', 'F', 'I'))"),
                             {{QStringLiteral("n"), numero}});
}

QList<TransferLine> WarehouseTransfers::linhas(int numero, QString *error)
{
    // Each catalogue is joined only for its own letter, so the CASE expressions pick the one that
    // can match. The last column, the catalogue's own code, is there to show whether the item was
    // found: it stays null when the join matched nothing, even though the line has a code.
    QList<TransferLine> out;
    db::Query q(m_db);
    if (!numbered::runOrTell(q, QStringLiteral("SELECT t.AutoNumero, t.Numero, t.Codigo, t.Tipo, t.Qtdade, t.Local, t.NFOrigem, "
                                               "t.Fornecedor, t.Observacao, f.Nome, "
                                               "CASE t.Tipo WHEN 'F' THEN i.Nome WHEN 'E' THEN e.Nome WHEN 'I' THEN s.Nome END, "
                                               "CASE t.Tipo WHEN 'F' THEN i.NCM WHEN 'E' THEN e.NCM WHEN 'I' THEN s.NCM END, "
                                               "CASE t.Tipo WHEN 'F' THEN i.Quantidade WHEN 'E' THEN e.Quantidade WHEN 'I' THEN s.Quantidade END, "
                                               "CASE t.Tipo WHEN 'F' THEN i.UnitBase WHEN 'E' THEN e.UnitBase WHEN 'I' THEN s.UnitBase END, "
                                               "CASE t.Tipo WHEN 'F' THEN i.Codigo WHEN 'E' THEN e.Codigo WHEN 'I' THEN s.Codigo END "
                                               "FROM transferencia t LEFT JOIN fornecedores f ON f.Codigo = t.Fornecedor "
                                               "LEFT JOIN itens i ON t.Tipo = 'F' AND i.Codigo = t.Codigo "
                                               "LEFT JOIN epi e ON t.Tipo = 'E' AND e.Codigo = t.Codigo "
                                               "LEFT JOIN insumos s ON t.Tipo = 'I' AND s.Codigo = t.Codigo "
                                               "WHERE t.Numero = :n ORDER BY t.AutoNumero"),
                                {{QStringLiteral("n"), numero}}, error))
        return out;
    QList<QVariant> bases;
    while (q.next()) {
        TransferLine l = readLine(q);
        l.nomeFornece = q.value(9).toString();
        // Testing the joined code and not the name tells a missing item from one whose name is
        // null.
        l.itemFound = !q.value(14).isNull();
        if (l.itemFound) {
            l.nomeItem = q.value(10).toString();
            l.ncm = q.value(11).toString();
            l.estoque = q.value(12).toDouble();
        }
        // Appended for missing items too, as applyValues pairs bases and lines by index.
        bases << q.value(13);
        out << l;
    }
    applyValues(m_db, out, bases);
    return out;
}

// Gives back the stock of all booking lines, then deletes the lines and the header together. If
// any step fails, the lambda returns false and the transfer is not reported as deleted. Unlike
// excluiLinha, a transfer that is already gone is refused.
Outcome WarehouseTransfers::excluiTransferencia(int numero)
{
    QString refusal, error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        // The header in exclusive mode: no line of it can be saved meanwhile.
        if (!lockHeader(m_db, numero, true, err, &refusal))
            return false;
        db::Query q(m_db);
        if (!q.run(QStringLiteral("SELECT %1 FROM transferencia WHERE Numero = :n ORDER BY AutoNumero")
                       .arg(QLatin1String(kLineColumns)),
                   {{QStringLiteral("n"), numero}})) {
            *err = q.lastError();
            return false;
        }
        QList<TransferLine> lines;
        while (q.next())
            lines << readLine(q);
        if (!lockForBooking(m_db, lines, err, &refusal))
            return false;
        // Lines are booked one by one, so an item that appears twice, with 2 and 3, gets both
        // back, 5 in total.
        for (const TransferLine &l : lines)
            if (l.books() && !book(m_db, l, *l.qtdade, err, &refusal))
                return false;
        // Lines go before their header, so no line refers to a deleted header in between.
        db::Query w(m_db);
        if (!w.run(QStringLiteral("DELETE FROM transferencia WHERE Numero = :n"), {{QStringLiteral("n"), numero}})
            || !w.run(QStringLiteral("DELETE FROM regtransfere WHERE Numero = :n"), {{QStringLiteral("n"), numero}})) {
            *err = w.lastError();
            return false;
        }
        return true;
    }, &error);
    return ok ? done(numero) : failed(!refusal.isEmpty() ? refusal : error);
}

// Copies the lines of transfer referencia into transfer numero, adding to whatever lines it
// already has. The copies deduct stock again from the locations named in the source lines, and on
// success the Outcome carries the number of copies, not a transfer number.
Outcome WarehouseTransfers::duplica(int numero, const QString &referencia)
{
    bool isInt = false;
    // Text such as "12a", or an empty field, leaves isInt false and is refused before the database
    // is touched.
    const int ref = referencia.trimmed().toInt(&isInt);
    if (!isInt)
        return failed(QStringLiteral("Número inválido de transferência referência!"));
    if (ref == numero)
        return failed(QStringLiteral("Impossível transferir para referências iguais!"));
    QString refusal, error;
    int copies = 0;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        copies = 0;
        if (!lockHeader(m_db, numero, false, err, &refusal))
            return false;
        db::Query q(m_db);
        if (!q.run(QStringLiteral("SELECT %1 FROM transferencia WHERE Numero = :n ORDER BY AutoNumero")
                       .arg(QLatin1String(kLineColumns)),
                   {{QStringLiteral("n"), ref}})) {
            // The user sees this text in place of the SQL error, because a refusal takes
            // precedence at the end.
            refusal = QStringLiteral("Impossível obter informações da transferência referência!");
            return false;
        }
        QList<TransferLine> lines;
        while (q.next())
            lines << readLine(q);
        if (lines.isEmpty()) {
            refusal = QStringLiteral("Nenhum item na transferência referência!");
            return false;
        }
        if (!lockForBooking(m_db, lines, err, &refusal))
            return false;
        // The loop variable is a copy on purpose, since its numero is redirected to the target.
        // Its old autoNumero does no harm because kInsertLine does not use it. Lines that do not
        // book are copied as well and counted: lines of 4, 1 and no quantity deduct 5 and give 3
        // copies.
        for (TransferLine l : lines) {
            l.numero = numero;
            if (l.books() && !book(m_db, l, -*l.qtdade, err, &refusal))
                return false;
            db::Query w(m_db);
            if (!w.run(kInsertLine, lineBinds(l))) {
                *err = w.lastError();
                return false;
            }
            ++copies;
        }
        return true;
    }, &error);
    return ok ? done(copies) : failed(!refusal.isEmpty() ? refusal : error);
}

// Lists recipient and address pairs, so a recipient used with two addresses appears twice. Search
// text takes precedence: adicionaLocais matters only when busca is blank. In that case, storage
// locations join the list with an empty address, unless a recipient of the same name is already
// there.
QList<Destination> WarehouseTransfers::destinos(const QString &busca, bool adicionaLocais, QString *error)
{
    QList<Destination> out;
    db::Query q(m_db);
    const QString texto = busca.trimmed().toUpper();
    bool ok;
    if (!texto.isEmpty())
        ok = q.run(QStringLiteral("SELECT DISTINCT Destinatario, Endereco FROM regtransfere WHERE "
                                  "UPPER(Destinatario) LIKE :b ORDER BY Destinatario"),
                   {{QStringLiteral("b"), QStringLiteral("%") + texto + QStringLiteral("%")}});
    else if (adicionaLocais)
        ok = q.run(QStringLiteral("SELECT Destinatario, Endereco FROM (SELECT DISTINCT Destinatario, Endereco FROM "
                                  "regtransfere UNION SELECT Localizacao, '' FROM localizacao l WHERE NOT EXISTS "
                                  "(SELECT 1 FROM regtransfere g WHERE g.Destinatario = l.Localizacao)) x "
                                  "ORDER BY Destinatario"));
    else
        ok = q.run(QStringLiteral("SELECT DISTINCT Destinatario, Endereco FROM regtransfere ORDER BY Destinatario"));
    if (!ok) {
        // The caller may pass no error pointer; it then sees only an empty list.
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next())
        out << Destination{q.value(0).toString(), q.value(1).toString()};
    return out;
}

QStringList WarehouseTransfers::destinatarios()
{
    return numbered::texts(m_db, QStringLiteral("SELECT DISTINCT Destinatario FROM regtransfere WHERE Destinatario "
                                                "IS NOT NULL ORDER BY Destinatario"));
}

QList<DoneRow> WarehouseTransfers::realizadas(const DoneFilter &f, QString *error)
{
    QList<DoneRow> out;
    // The condition that is always true lets each filter below append its own AND, in any
    // combination.
    QString where = QStringLiteral("WHERE 1 = 1");
    QVariantMap b;
    if (!f.todo) {
        where += QStringLiteral(" AND g.Data >= :de AND g.Data <= :ate");
        b.insert(QStringLiteral("de"), f.de);
        b.insert(QStringLiteral("ate"), f.ate);
    }
    if (!f.destinatario.isEmpty() && !f.destinatario.left(5).startsWith(QLatin1String("Todos"))) {
        where += QStringLiteral(" AND g.Destinatario = :d");
        b.insert(QStringLiteral("d"), f.destinatario);
    }
    if (!f.tipo.isEmpty()) {
        where += QStringLiteral(" AND t.Tipo = :t");
        b.insert(QStringLiteral("t"), f.tipo);
    }
    // The names and UnitBase come from one statement per kind present afterwards:
    // joining the three catalogues to every line of every transfer costs more than
    // reading the few items they hold.
    db::Query q(m_db);
    // The rows are read once from first to last, so the driver need not keep them for going back.
    // The inner join means that a transfer without lines yields no row.
    q.setForwardOnly(true);
    if (!numbered::runOrTell(q, QStringLiteral("SELECT g.Numero, g.Data, g.Destinatario, g.Endereco, t.Codigo, t.Tipo, t.Qtdade "
                                               "FROM regtransfere g JOIN transferencia t ON t.Numero = g.Numero ")
                                    + where + QStringLiteral(" ORDER BY g.Destinatario, g.Data, g.Numero, t.AutoNumero"),
                                b, error))
        return out;
    while (q.next())
        out << DoneRow{q.value(0).toInt(),    q.value(1).toDate(),    q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString(), q.value(5).toString(), QString(),             q.value(6).toDouble()};
    // Kind and code as the server compares them (t.Tipo = 'F' holds for "f" too).
    QVector<QString> kinds, codes;
    // kinds and codes stay parallel to out, so the folded values are computed once per row and
    // reused by index in the loops below.
    kinds.reserve(out.size());
    codes.reserve(out.size());
    for (const DoneRow &r : out) {
        kinds << dm::calc::fold(r.tipo);
        codes << dm::calc::fold(r.codigo);
    }
    struct Catalogued {
        QString nome;
        QVariant unitBase;
    };
    QHash<QString, QHash<QString, Catalogued>> byKind; // folded letter -> folded code -> row
    for (const ItemKind *k : {&itemkind::tools(), &itemkind::epis(), &itemkind::miscellaneous()}) {
        const QString letter = dm::calc::fold(QString(k->letter));
        QStringList wanted;
        QSet<QString> seen;
        // Codes that fold alike are asked for once, in the first spelling met, which keeps the IN
        // list as short as the distinct items.
        for (int i = 0; i < out.size(); ++i)
            if (kinds[i] == letter && !out[i].codigo.isNull() && !seen.contains(codes[i])) {
                seen.insert(codes[i]);
                wanted << out[i].codigo;
            }
        QHash<QString, Catalogued> &found = byKind[letter];
        constexpr int kChunk = 5000;
        // Each statement takes at most 5000 codes: 12000 codes need three, with 5000, 5000 and
        // 2000. Placeholder names restart at c0 in each one. With no codes the loop does not run,
        // so an empty IN () is never sent.
        for (int from = 0; from < wanted.size(); from += kChunk) {
            QStringList ph;
            QVariantMap cb;
            for (int i = from; i < std::min<int>(wanted.size(), from + kChunk); ++i) {
                ph << QStringLiteral(":c%1").arg(i - from);
                cb.insert(QStringLiteral("c%1").arg(i - from), wanted[i]);
            }
            db::Query c(m_db);
            c.setForwardOnly(true);
            if (!c.run(QStringLiteral("SELECT Codigo, Nome, UnitBase FROM %1 WHERE Codigo IN (%2)")
                           .arg(db::quoteIdentifier(k->catalogue), ph.join(QLatin1Char(','))),
                       cb)) {
                // One failed catalogue query discards the whole result, so the caller does not get
                // a list with some names silently absent.
                if (error)
                    *error = db::errorText(c.lastError());
                return {};
            }
            while (c.next())
                found.insert(dm::calc::fold(c.value(0)), {c.value(1).toString(), c.value(2)});
        }
    }
    QList<QVariant> bases;
    bases.reserve(out.size());
    for (int i = 0; i < out.size(); ++i) {
        // A row without a code, or with a kind outside the three catalogues, ends at cend. That
        // test has to come first below, because kind may be dereferenced only when it points at an
        // entry; the default iterator then goes unused.
        const auto kind = out[i].codigo.isNull() ? byKind.cend() : byKind.constFind(kinds[i]);
        const auto it = kind == byKind.cend() ? QHash<QString, Catalogued>::const_iterator() : kind->constFind(codes[i]);
        if (kind != byKind.cend() && it != kind->cend()) {
            out[i].nomeItem = it->nome;
            bases << it->unitBase;
        } else {
            // An empty entry keeps bases aligned with out; applyValues then falls back to the last
            // purchase price for that row.
            bases << QVariant();
        }
    }
    applyValues(m_db, out, bases);
    return out;
}

QStringList WarehouseTransfers::locais()
{
    return numbered::texts(m_db, QStringLiteral("SELECT Localizacao FROM localizacao WHERE Localizacao IS NOT NULL "
                                                "ORDER BY Localizacao"));
}

std::optional<WarehouseTransfers::Item> WarehouseTransfers::item(const QString &tipo, const QString &codigo)
{
    // The column list fixes the positions read below: 0 is the name, 1 the NCM and 2 the quantity.
    const auto row = numbered::catalogueRow(m_db, tipo, codigo, QStringLiteral("Nome, NCM, Quantidade"));
    if (!row)
        return std::nullopt;
    return Item{row->at(0).toString(), row->at(1).toString(), row->at(2).toDouble()};
}

std::optional<QString> WarehouseTransfers::nomeFornecedor(const QString &codigo)
{
    return numbered::supplierName(m_db, codigo);
}

namespace {
// An unknown letter comes back as it is, so the group heading still shows what was stored.
QString kindTitle(const QString &t)
{
    if (t == QLatin1String("F"))
        return QStringLiteral("FERRAMENTAS");
    if (t == QLatin1String("E"))
        return QStringLiteral("EQUIPAMENTO DE PROTEÇÃO");
    if (t == QLatin1String("I"))
        return QStringLiteral("ITENS DIVERSOS");
    return t;
}
} // namespace

// Builds the printable sheet of one transfer from the header and lines it is given; the only thing
// it reads from the database is the sender. Names and values must already be in the lines, as
// linhas fills them.
report::Report WarehouseTransfers::ficha(const TransferHeader &h, const QList<TransferLine> &lines)
{
    using namespace report;
    Report rep;
    rep.name = QStringLiteral("Relato");
    QStringList sender;
    {
        // A failed query or an empty table leaves sender empty, and the sheet is still built with
        // a blank sender. The third part is joined as district-city/state, for instance
        // "Centro-Santos/SP".
        db::Query q(m_db);
        if (q.run(QStringLiteral("SELECT Empresa, Endereco, Bairro, Cidade, UF, CNPJ, CentroCusto FROM empresa "
                                 "ORDER BY Empresa LIMIT 1"))
            && q.next())
            sender << q.value(0).toString() << q.value(1).toString()
                   << q.value(2).toString().trimmed() + QStringLiteral("-") + q.value(3).toString().trimmed()
                          + QStringLiteral("/") + q.value(4).toString().trimmed()
                   << QStringLiteral("CNPJ nº ") + q.value(5).toString() << q.value(6).toString();
    }
    rep.header.lines << QStringLiteral("NÚMERO: %1    DATA: %2").arg(h.numero).arg(shownDate(h.data))
                     << QStringLiteral("REMETENTE: ") + sender.join(QStringLiteral(" · "))
                     << QStringLiteral("DESTINATÁRIO: ") + h.destinatario + QStringLiteral(" · ") + h.endereco;
    // The names match the values pushed below by position, while cells and groups refer to them by
    // name. A field added to one list must go into the other at the same place.
    const QStringList fields{"Tipo", "Codigo", "NomeItem", "NCM", "Qtdade", "Valor", "Total", "Fornecedor",
                             "NFOrigem", "Local", "Observacao", "Grupo"};
    QVector<Values> values;
    // Numbers the runs of equal kinds: E, E, F, E gives 1, 1, 2, 3, so the last E forms a group of
    // its own. The isEmpty test opens group 1 even when the first kind is empty and therefore
    // equal to last.
    int grupo = 0;
    QString last;
    for (const TransferLine &l : lines) {
        // A new kind group each time the kind changes from one line to the next.
        if (values.isEmpty() || l.tipo != last)
            ++grupo;
        last = l.tipo;
        values.push_back({l.tipo, l.codigo, l.nomeItem, l.ncm, l.qtdade.value_or(0), l.valor, l.total(),
                          l.fornecedor + QStringLiteral(" ") + l.nomeFornece, l.nfOrigem, l.local,
                          l.observacao.isEmpty() ? QString() : QStringLiteral("COMENTÁRIOS: ") + l.observacao, grupo});
    }
    Section &s = rep.addSection(std::make_shared<ListRowSource>(fields, values));
    // The numbers are start and width: NOME starts at 18, where CÓDIGO ends, and its width of 70
    // brings it to 88, where NCM starts. Widening one column means moving those after it.
    s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 18)
        .field(QStringLiteral("NOME"), QStringLiteral("NomeItem"), 18, 70)
        .field(QStringLiteral("NCM"), QStringLiteral("NCM"), 88, 18)
        .field(QStringLiteral("QTDADE"), QStringLiteral("Qtdade"), 106, 18, Align::Right, Format::Decimal2)
        .field(QStringLiteral("VALOR"), QStringLiteral("Valor"), 124, 24, Align::Right, Format::Money)
        .field(QStringLiteral("TOTAL"), QStringLiteral("Total"), 148, 24, Align::Right, Format::Money);
    s.column(QStringLiteral("FORNECEDOR"), 0, 18, Align::Left, 1);
    s.cell(QStringLiteral("Fornecedor"), 18, 100, Align::Left, Format::Text, 1);
    s.column(QStringLiteral("NF Origem"), 118, 18, Align::Left, 1);
    s.cell(QStringLiteral("NFOrigem"), 136, 30, Align::Left, Format::Text, 1);
    s.column(QStringLiteral("ESTOQUE ORIGEM"), 0, 28, Align::Left, 2);
    s.cell(QStringLiteral("Local"), 28, 100, Align::Left, Format::Text, 2);
    numbered::addNotesCell(s, 180, 3);
    s.ruleBetweenRecords = true;
    Group g;
    // Grouping goes by the run number and not by the kind, while the heading still shows the
    // kind's title.
    g.key = [](const Record &r) { return r.value(QStringLiteral("Grupo")); };
    g.header = [](const Record &r) { return QStringLiteral("Tipo ---- ") + kindTitle(r.value(QStringLiteral("Tipo")).toString()); };
    // Uses the start and width of the TOTAL column, 148 and 24, so the sums line up under it. The
    // grand total is a copy with only its label changed; moving the column means changing both
    // places.
    const Total parcial = numbered::moneyTotal(148, 24, QStringLiteral("Total parcial.............."), 50);
    g.totals = {parcial};
    s.groups = {g};
    Total geral = parcial;
    geral.label = QStringLiteral("Total ..............");
    s.totals = {geral};
    Band end;
    end.heightMm = 34;
    // The texts are copied because paint runs later, when h, a reference to the caller's header,
    // may no longer exist.
    const QString obsText = h.observacao, dest = h.destinatario;
    end.paint = [obsText, dest](const BandContext &c) {
        numbered::paintNotes(c, obsText, 180, 8);
        // Draws two signature blocks side by side, at x 0 and 95. Each rule is 75 wide and inset
        // by 5, so the rules run from 5 to 80 and from 100 to 175; the second block carries the
        // recipient's name.
        for (int i = 0; i < 2; ++i) {
            const double x = i * 95.0;
            c.painter->drawText(c.mm(x, 16, 85, 4), Qt::AlignCenter, QStringLiteral("_____/_____/______"));
            c.painter->drawLine(c.mm(x + 5, 27, 75, 0).topLeft(), c.mm(x + 5, 27, 75, 0).topRight());
            c.painter->drawText(c.mm(x, 28, 85, 4), Qt::AlignCenter,
                                i == 0 ? QStringLiteral("RESPONSÁVEL PELA TRANSFERÊNCIA") : dest);
        }
    };
    rep.summaryBands.push_back(end);
    return rep;
}

// Lays out the rows given, grouped by recipient; periodo is only printed and filters nothing.
// realizadas orders its rows by recipient first, which brings each recipient's rows here together.
report::Report WarehouseTransfers::relatorioRealizadas(const QList<DoneRow> &rows, const QString &periodo)
{
    using namespace report;
    Report rep;
    rep.name = QStringLiteral("Relato");
    rep.header.lines << QStringLiteral("PERÍODO: ") + periodo;
    const QStringList fields{"Destinatario", "Endereco", "Data", "Numero", "Tipo", "Codigo", "NomeItem", "Qtdade",
                             "Valor", "Total"};
    QVector<Values> values;
    for (const DoneRow &r : rows)
        values.push_back({r.destinatario, r.endereco, r.data, r.numero, r.tipo, r.codigo, r.nomeItem, r.qtdade,
                          r.valor, r.total()});
    Section &s = rep.addSection(std::make_shared<ListRowSource>(fields, values));
    s.field(QStringLiteral("DATA"), QStringLiteral("Data"), 0, 18, Align::Left, Format::Date)
        .field(QStringLiteral("NÚMERO"), QStringLiteral("Numero"), 18, 14, Align::Right, Format::Integer)
        .field(QStringLiteral("TIPO"), QStringLiteral("Tipo"), 34, 10)
        .field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 44, 18)
        .field(QStringLiteral("DESCRIÇÃO"), QStringLiteral("NomeItem"), 62, 60)
        .field(QStringLiteral("QTDADE"), QStringLiteral("Qtdade"), 122, 16, Align::Right, Format::Decimal2)
        .field(QStringLiteral("VALOR"), QStringLiteral("Valor"), 138, 20, Align::Right, Format::Money)
        .field(QStringLiteral("TOTAL"), QStringLiteral("Total"), 158, 22, Align::Right, Format::Money);
    Group g;
    // The address is not part of the key, so transfers to one recipient at different addresses
    // share a group, and its heading shows the address of a single record.
    g.key = [](const Record &r) { return r.value(QStringLiteral("Destinatario")); };
    g.header = [](const Record &r) {
        return QStringLiteral("ALMOXARIFADO: ") + r.value(QStringLiteral("Destinatario")).toString()
            + QStringLiteral("    ENDEREÇO: ") + r.value(QStringLiteral("Endereco")).toString();
    };
    // The same total serves each group and the whole report, placed at 158 with width 22 to sit
    // under the TOTAL column.
    const Total t = numbered::moneyTotal(158, 22, QStringLiteral("Total..................."), 40);
    g.totals = {t};
    s.groups = {g};
    s.totals = {t};
    return rep;
}

} // namespace tav::transfers
