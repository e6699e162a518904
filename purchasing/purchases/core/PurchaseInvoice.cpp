/*
 * Reads and changes purchase invoices and their lines. A header in notascompra is known by invoice
 * number plus supplier, and the lines in aquisicoes and comprainsumos repeat that pair and the
 * date, so changing them rewrites the three tables in one transaction. Header changes of that sort
 * lock the header row first; line edits lock locations, catalogue row and line, in that order, and
 * then move the stock. Outcome carries back the message for the clerk and, where there is one, the
 * stored header to show next.
 */
#include "purchasing/purchases/core/PurchaseInvoice.h"
#include "platform/report/Format.h"

#include "shell/helpers/FileOpener.h"

#include "data/Columns.h"
#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/module/Calculated.h"
#include "data/module/Supply.h"
#include "stock/core/StockService.h"
#include "purchasing/core/NumberedDocument.h"
#include "purchasing/purchases/core/PurchaseRecorder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <cfenv>
#include <cmath>

namespace tav::purchases {
namespace {

QString t(const QString &n) { return db::quoteIdentifier(n); }
// Blank text is bound as a typed NULL, so optional columns hold no empty strings. Text that is not
// blank goes in as typed, with its outer spaces.
QVariant text(const QString &s) { return s.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }
// An invalid QDate becomes a typed NULL, which is how an optional date is cleared.
QVariant date(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); }

bool isMisc(const ItemKind &k) { return k.letter == QLatin1Char('I'); }
QString itemColumn(const ItemKind &k) { return isMisc(k) ? QStringLiteral("Codigo") : QStringLiteral("Item"); }
QString quantityColumn(const ItemKind &k) { return isMisc(k) ? QStringLiteral("Quantidade") : QStringLiteral("Qtdade"); }
QString manufacturerColumn(const ItemKind &k) { return isMisc(k) ? QStringLiteral("fabricante") : QStringLiteral("Fabricante"); }
// The line rows of a kind: tools and EPIs share `aquisicoes`, told apart by Tipo.
QString kindCondition(const ItemKind &k) { return isMisc(k) ? QString() : QStringLiteral(" AND Tipo = :tipo"); }

// Rounds to a whole number with ties to even: 2.5 gives 2 and 3.5 gives 4. nearbyint follows the
// thread's current rounding mode, so the mode is set for the call and put back afterwards.
double nearestEven(double v)
{
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    return r;
}

// The column order is the contract with readHeader, which reads by position; change both together.
// The supplier's name comes from a subquery, so a header whose supplier is not in fornecedores is
// still returned, with no name.
const char *kSelectHeader = "SELECT n.NotaFiscal, n.Fornecedor, n.Data, n.DocumentoCompra, n.VenctoNota, n.CaminhoDocumento, "
                            "n.Contrato, n.Pedido, (SELECT f.Nome FROM fornecedores f WHERE f.Codigo = n.Fornecedor LIMIT 1) "
                            "FROM notascompra n";

NotaCompra readHeader(const QSqlQuery &q)
{
    NotaCompra h;
    db::readFields(q, h.notaFiscal, h.fornecedor, h.data, h.documentoCompra, h.venctoNota, h.caminhoDocumento,
                          h.contrato, h.pedido, h.nomeFornecedor);
    return h;
}

// The filter as bound conditions.
QString where(const HeaderFilter &f, QVariantMap *b, const QString &more = QString())
{
    // Returns the WHERE clause and adds its values to the caller's map. The names ffor and fdata
    // are kept apart from those the callers bind themselves (nf, kd, kn, kf, lim, off). An empty
    // filter with no extra condition gives an empty string, so the result can be appended as it
    // is.
    QStringList c;
    if (!f.fornecedor.isEmpty()) {
        c << QStringLiteral("n.Fornecedor = :ffor");
        b->insert(QStringLiteral("ffor"), f.fornecedor);
    }
    if (f.data.isValid()) {
        c << QStringLiteral("n.Data = :fdata");
        b->insert(QStringLiteral("fdata"), f.data);
    }
    if (!more.isEmpty())
        c << more;
    return c.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.join(QStringLiteral(" AND "));
}

// Comparing with NULL is never true in SQL, so headers without a date would be lost while
// stepping. They are given the earliest date instead, which agrees with MySQL sorting NULL first
// in ascending order.
const QString kOrderDate = QStringLiteral("COALESCE(n.Data, '0001-01-01')");

QString existsMessage(const QString &nf, const QString &forn)
{
    return QStringLiteral("A nota fiscal %1 do fornecedor %2 já está registrada: nada foi alterado e a tela passa "
                          "para ela.")
        .arg(nf, forn);
}

QString goneMessage() { return QStringLiteral("Esta nota fiscal não está mais registrada (foi alterada ou excluída em outra estação)."); }
QString lineGoneMessage() { return QStringLiteral("Esta compra não está mais registrada (foi alterada ou excluída em outra estação)."); }

// Returns false whatever happened, so a transaction body can store the error and leave in one
// statement.
bool fail(QSqlError *err, const QSqlQuery &q)
{
    if (err)
        *err = q.lastError();
    return false;
}

// An invoice's header row, for update; *found: it is still there. With goneRefusal, a
// header gone is refused in the clerk's words.
bool lockHeader(QSqlDatabase db, const QString &notaFiscal, const QString &fornecedor, bool *found, QSqlError *err,
                QString *goneRefusal = nullptr)
{
    // The row lock lasts until the surrounding transaction ends, so this has a use only inside
    // one. False means a database error or, with goneRefusal, a missing header; without
    // goneRefusal a missing header is a normal answer given through *found.
    db::Query lock(db);
    if (!lock.run(QStringLiteral("SELECT 1 FROM notascompra WHERE NotaFiscal = :n AND Fornecedor = :f FOR UPDATE"),
                  {{"n", notaFiscal}, {"f", fornecedor}}))
        return fail(err, lock);
    *found = lock.next();
    if (!*found && goneRefusal) {
        *goneRefusal = goneMessage();
        return false;
    }
    return true;
}

} // namespace

bool NotaCompra::sameKey(const NotaCompra &o) const
{
    // Compares folded values, the same way the rest of the code matches codes, so two spellings
    // that fold alike are one invoice.
    return dm::calc::fold(notaFiscal) == dm::calc::fold(o.notaFiscal) && dm::calc::fold(fornecedor) == dm::calc::fold(o.fornecedor);
}

// A decimal value read into binary floating point misses its exact half by a hair
// (0.00015 * 10000 = 1.49999...): snapped to a millionth first, the tie is seen as one.
static double snapped(double v) { return std::round(v * 1e6) / 1e6; }

Money4 lineValue(double valUnitario, double quantidade)
{
    // Works in ten-thousandths and rounds twice, first the unit price and then the product. Price
    // 0.00015 and quantity 3: 1.49999... is snapped to 1.5, the tie goes to 2, and 2 * 3 gives 6,
    // which stands for 0.0006. Rounding just once at the end would give another total.
    const double v4 = nearestEven(snapped(valUnitario * 10000.0));
    return Money4(nearestEven(snapped(v4 * quantidade)));
}

// For display and arithmetic outside the totals; sums are better kept in Money4, where adding is
// exact.
double toDouble(Money4 m) { return double(m) / 10000.0; }

QString formatMoney(Money4 m)
{
    // Two decimals from the fixed-point value, ties to even as the totals.
    const qint64 cents = qint64(nearestEven(double(m) / 100.0));
    return report::formatMoney(double(cents) / 100.0);
}

const QList<InvoiceLine> &InvoiceLines::of(const ItemKind &k) const
{
    // A letter other than E or F falls to misc, the same choice loadLines makes for the totals.
    return k.letter == QLatin1Char('E') ? epis : k.letter == QLatin1Char('F') ? tools : misc;
}
QList<InvoiceLine> &InvoiceLines::of(const ItemKind &k)
{
    return k.letter == QLatin1Char('E') ? epis : k.letter == QLatin1Char('F') ? tools : misc;
}

QString documentFolder(const QString &caminho, const QString &dataFolder)
{
    // caminho is used as a plain prefix, so it has to bring its own ending slash; the slash is
    // added just for dataFolder. An empty caminho with dataFolder "/dados" gives
    // "/dados/DocumentoCompra".
    QString base = caminho.trimmed();
    if (base.isEmpty()) {
        base = dataFolder;
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
    }
    return base + QStringLiteral("DocumentoCompra");
}

namespace {
bool bareName(const QString &n)
{
    // Accepts a single file name without any path part, so that joining it to a folder stays
    // inside that folder. Two dots in a row are refused wherever they stand, which also turns away
    // a name such as "nota..pdf".
    return !n.isEmpty() && !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) && !n.contains(QLatin1String(".."))
        && n != QLatin1String(".");
}
} // namespace

QString documentToOpen(const QString &folder, const QString &stored, QString *why)
{
    // An empty result with an empty why means that no document is stored; an empty result with a
    // text means that it was refused or not found.
    if (why)
        why->clear();
    const QString name = stored.trimmed();
    if (name.isEmpty())
        return {};
    if (!bareName(name)) {
        if (why)
            *why = QStringLiteral("O documento \"%1\" não é um nome de arquivo da pasta de documentos de compra; "
                                  "ele não será aberto.").arg(name);
        return {};
    }
    const QFileInfo fi(QDir(folder).filePath(name));
    // exists() follows a link and is false when its target is missing. Asking isSymLink() too
    // sends such a link to the next check, where it is refused as not being a common file, rather
    // than reported as missing.
    if (!fi.exists() && !fi.isSymLink()) {
        if (why)
            *why = execFileMessage(ExecFileResult::FileNotFound);
        return {};
    }
    // Links, folders and files with execute permission are refused, because the path returned here
    // is meant to be opened.
    if (fi.isSymLink() || !fi.isFile() || fi.isExecutable()) {
        if (why)
            *why = QStringLiteral("O documento \"%1\" não é um arquivo comum; ele não será aberto.").arg(name);
        return {};
    }
    return fi.absoluteFilePath();
}

QString copyIntoFolder(const QString &folder, const QString &source, QString *why)
{
    if (why)
        why->clear();
    // Returns the bare name to be stored in the header, not the path; documentToOpen later joins
    // that name to the folder again. An empty result means that nothing was attached.
    const QFileInfo src(source);
    const QString name = src.fileName();
    if (!src.isFile() || !bareName(name)) {
        if (why)
            *why = QStringLiteral("O arquivo escolhido não pode ser anexado.");
        return {};
    }
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        if (why)
            *why = QStringLiteral("A pasta de documentos \"%1\" não pôde ser criada.").arg(folder);
        return {};
    }
    const QString target = dir.filePath(name);
    // A link whose target is missing still occupies the name, so it is checked apart from
    // exists().
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        // The same file chosen again is already there.
        if (QFileInfo(target).canonicalFilePath() == src.canonicalFilePath())
            return name;
        if (why)
            *why = QStringLiteral("Já existe na pasta de documentos outro arquivo com o nome \"%1\"; renomeie o arquivo "
                                  "antes de anexá-lo.").arg(name);
        return {};
    }
    // QFile::copy does not overwrite, so a file that appears under this name after the check above
    // makes the copy fail instead of being replaced.
    if (!QFile::copy(source, target)) {
        if (why)
            *why = QStringLiteral("O arquivo não pôde ser copiado para a pasta de documentos.");
        return {};
    }
    return name;
}

QString PurchaseInvoice::padSupplier(const QString &code)
{
    // "42" becomes "00042" and an empty code becomes "00000". Codes longer than five characters
    // are left whole, as rightJustified does not cut unless told to.
    return code.trimmed().rightJustified(5, QLatin1Char('0'));
}

bool PurchaseInvoice::supplierKnown(const QString &code, QString *error)
{
    const QString c = padSupplier(code);
    // The all-zero code, which is also what an empty field pads to, is accepted without a row in
    // fornecedores.
    if (c == QLatin1String("00000"))
        return true;
    db::Query q(m_db);
    // False has two meanings: with *error filled the query failed, with *error untouched the
    // supplier does not exist. save and changeIdentity choose their message by that difference, so
    // they pass in an empty string.
    if (!q.run(QStringLiteral("SELECT 1 FROM fornecedores WHERE Codigo = :c LIMIT 1"), {{"c", c}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return q.next();
}

QList<NotaCompra> PurchaseInvoice::headers(const HeaderFilter &f, int offset, int limit, QString *error)
{
    // One page of headers in the order date, number, supplier. neighbour and lastHeader walk the
    // same order, so a change here has to be made there too, or stepping would no longer follow
    // the list.
    QList<NotaCompra> out;
    QVariantMap b{{"lim", limit}, {"off", offset}};
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(QString::fromLatin1(kSelectHeader) + where(f, &b)
                   + QStringLiteral(" ORDER BY n.Data, n.NotaFiscal, n.Fornecedor LIMIT :lim OFFSET :off"),
               b)) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next())
        out << readHeader(q);
    return out;
}

int PurchaseInvoice::headerCount(const HeaderFilter &f, QString *error)
{
    QVariantMap b;
    db::Query q(m_db);
    // Returns 0 on failure as well as for no match; error tells the two apart.
    if (!q.run(QStringLiteral("SELECT COUNT(*) FROM notascompra n") + where(f, &b), b) || !q.next()) {
        if (error)
            *error = db::errorText(q.lastError());
        return 0;
    }
    return q.value(0).toInt();
}

std::optional<NotaCompra> PurchaseInvoice::lastHeader(const HeaderFilter &f)
{
    QVariantMap b;
    db::Query q(m_db);
    // The list order turned round in its three columns, so the first row is the last header of the
    // list. A failed query also comes back as nullopt.
    if (!q.run(QString::fromLatin1(kSelectHeader) + where(f, &b)
                   + QStringLiteral(" ORDER BY n.Data DESC, n.NotaFiscal DESC, n.Fornecedor DESC LIMIT 1"),
               b)
        || !q.next())
        return std::nullopt;
    return readHeader(q);
}

std::optional<NotaCompra> PurchaseInvoice::neighbour(const HeaderFilter &f, const NotaCompra &from, int step)
{
    // Finds the next header by comparing keys rather than by position, so it still works when
    // other stations add or remove invoices, even when from itself is gone. A step above 0 goes
    // forward, any other value goes back.
    const bool up = step > 0;
    const QString gt = up ? QStringLiteral(">") : QStringLiteral("<");
    QVariantMap b{{"kd", from.data.isValid() ? QVariant(from.data) : QVariant(QDate(1, 1, 1))},
                  {"kn", from.notaFiscal},
                  {"kf", from.fornecedor}};
    // The three-part comparison written out: a later date, or the same date and a higher number,
    // or the same date and number and a higher supplier. From 2024-03-01, number 100, supplier
    // 00007, a step forward tries number 100 with supplier 00008 before number 101, and both
    // before 2024-03-02.
    const QString cond = QStringLiteral("(%1 %2 :kd OR (%1 = :kd AND (n.NotaFiscal %2 :kn OR (n.NotaFiscal = :kn AND "
                                        "n.Fornecedor %2 :kf))))")
                             .arg(kOrderDate, gt);
    const QString dir = up ? QString() : QStringLiteral(" DESC");
    db::Query q(m_db);
    // Going back, the sort must be descending as well; otherwise LIMIT 1 would give the first
    // header of the list and not the nearest one.
    if (!q.run(QString::fromLatin1(kSelectHeader) + where(f, &b, cond)
                   + QStringLiteral(" ORDER BY n.Data%1, n.NotaFiscal%1, n.Fornecedor%1 LIMIT 1").arg(dir),
               b)
        || !q.next())
        return std::nullopt;
    return readHeader(q);
}

std::optional<NotaCompra> PurchaseInvoice::find(const HeaderFilter &f, const QString &notaFiscal)
{
    QVariantMap b{{"nf", notaFiscal}};
    db::Query q(m_db);
    // Several suppliers may use the same invoice number; the first in list order that passes the
    // filter is returned.
    if (!q.run(QString::fromLatin1(kSelectHeader) + where(f, &b, QStringLiteral("n.NotaFiscal = :nf"))
                   + QStringLiteral(" ORDER BY n.Data, n.NotaFiscal, n.Fornecedor LIMIT 1"),
               b)
        || !q.next())
        return std::nullopt;
    return readHeader(q);
}

std::optional<NotaCompra> PurchaseInvoice::header(const QString &notaFiscal, const QString &fornecedor)
{
    db::Query q(m_db);
    // Reads by the full key and without a filter. The writing methods use it to return the header
    // as stored, supplier name included.
    if (!q.run(QString::fromLatin1(kSelectHeader) + QStringLiteral(" WHERE n.NotaFiscal = :nf AND n.Fornecedor = :f"),
               {{"nf", notaFiscal}, {"f", fornecedor}})
        || !q.next())
        return std::nullopt;
    return readHeader(q);
}

Outcome PurchaseInvoice::save(const NotaCompra &in, bool isNew)
{
    Outcome o;
    // Works on a copy so that the number and the supplier are brought to their stored form before
    // checks, statement and messages use them.
    NotaCompra h = in;
    if (h.notaFiscal.trimmed().isEmpty())
        h.notaFiscal = QStringLiteral("N/C");
    h.fornecedor = padSupplier(h.fornecedor);
    // An invoice without a day would drop out of every purchase list by period.
    if (!values::isDate(h.data) || !values::isOptionalDate(h.venctoNota)) {
        o.error = values::invalidDate();
        return o;
    }
    QString err;
    if (!supplierKnown(h.fornecedor, &err)) {
        o.error = err.isEmpty() ? QStringLiteral("Fornecedor não cadastrado!") : err;
        return o;
    }
    QVariantMap b{{"nf", h.notaFiscal},       {"f", h.fornecedor},           {"data", date(h.data)},
                  {"doc", text(h.documentoCompra)}, {"vencto", date(h.venctoNota)}, {"cam", text(h.caminhoDocumento)},
                  {"ct", text(h.contrato)},   {"ped", text(h.pedido)}};
    db::Query q(m_db);
    if (isNew) {
        if (q.run(QStringLiteral("INSERT INTO notascompra (NotaFiscal, Fornecedor, Data, DocumentoCompra, VenctoNota, "
                                 "CaminhoDocumento, Contrato, Pedido) VALUES (:nf, :f, :data, :doc, :vencto, :cam, :ct, :ped)"),
                  b)) {
            o.ok = true;
            o.moveTo = header(h.notaFiscal, h.fornecedor);
            return o;
        }
        // 1062 is MySQL's duplicate key error. Letting the insert decide, instead of looking
        // first, leaves no gap in which another station could add the same invoice. The stored
        // header is returned with the error so that the screen can move to it.
        if (db::errorCode(q.lastError()) == 1062) {
            o.moveTo = header(h.notaFiscal, h.fornecedor);
            o.error = existsMessage(h.notaFiscal, h.fornecedor);
            return o;
        }
        o.error = QStringLiteral("A nota fiscal não foi gravada: %1").arg(db::errorText(q.lastError()));
        return o;
    }
    // The update has no :data placeholder. The date is repeated in the purchase lines, so it is
    // changed through changeDate, which rewrites them as well; likewise number and supplier serve
    // here just as the key and change through changeIdentity.
    b.remove(QStringLiteral("data"));
    if (!q.run(QStringLiteral("UPDATE notascompra SET DocumentoCompra = :doc, VenctoNota = :vencto, CaminhoDocumento = :cam, "
                              "Contrato = :ct, Pedido = :ped WHERE NotaFiscal = :nf AND Fornecedor = :f"),
               b)) {
        o.error = QStringLiteral("A nota fiscal não foi gravada: %1").arg(db::errorText(q.lastError()));
        return o;
    }
    // No affected row is answered as a header that is gone, and the gone flag lets the caller tell
    // this from a database error.
    if (q.numRowsAffected() < 1) {
        o.error = goneMessage();
        o.gone = true;
        return o;
    }
    o.ok = true;
    o.moveTo = header(h.notaFiscal, h.fornecedor);
    return o;
}

Outcome PurchaseInvoice::changeIdentity(const NotaCompra &from, const QString &notaFiscalIn, const QString &fornecedorIn)
{
    Outcome o;
    // The same replacement and padding as in save, so that both ways of writing a key give the
    // same form.
    const QString nf = notaFiscalIn.trimmed().isEmpty() ? QStringLiteral("N/C") : notaFiscalIn;
    const QString forn = padSupplier(fornecedorIn);
    QString err;
    if (!supplierKnown(forn, &err)) {
        o.error = err.isEmpty() ? QStringLiteral("Fornecedor não cadastrado!") : err;
        return o;
    }
    // True when just the spelling changes, with both keys folding to the same values. The target
    // lookup is then left out, as it could find the very header being changed and refuse the
    // change.
    const bool samePair = dm::calc::fold(nf) == dm::calc::fold(from.notaFiscal) && dm::calc::fold(forn) == dm::calc::fold(from.fornecedor);
    QString refusal;
    bool exists = false;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *e) {
        // refusal and exists live outside the body, so they are reset at its start; should the
        // body run again, nothing from the earlier run is reported.
        refusal.clear();
        exists = false;
        // The header first, so lines recorded meanwhile (which hold it in share
        // mode) are all there when the lines move, and new ones wait.
        bool found = false;
        if (!lockHeader(m_db, from.notaFiscal, from.fornecedor, &found, e, &refusal))
            return false;
        if (!samePair) {
            if (!lockHeader(m_db, nf, forn, &found, e))
                return false;
            // The target key is taken. exists is noted apart from the message because the caller
            // should then be moved to that other invoice.
            if (found) {
                exists = true;
                refusal = existsMessage(nf, forn);
                return false;
            }
        }
        // One map serves the three updates: n and f are the new key, on and of the old one.
        const QVariantMap b{{"n", nf}, {"f", forn}, {"on", from.notaFiscal}, {"of", from.fornecedor}};
        db::Query head(m_db);
        if (!head.run(QStringLiteral("UPDATE notascompra SET NotaFiscal = :n, Fornecedor = :f "
                                     "WHERE NotaFiscal = :on AND Fornecedor = :of"),
                      b))
            return fail(e, head);
        // The lines are tied to the invoice by the repeated number and supplier, so both line
        // tables must follow in the same transaction or the lines would lose their header.
        for (const char *table : {"aquisicoes", "comprainsumos"}) {
            db::Query lines(m_db);
            if (!lines.run(QStringLiteral("UPDATE %1 SET NotaFiscal = :n, Fornecedor = :f WHERE NotaFiscal = :on AND "
                                          "Fornecedor = :of")
                               .arg(QLatin1String(table)),
                           b))
                return fail(e, lines);
        }
        return true;
    }, &err);
    if (ok) {
        o.ok = true;
        o.moveTo = header(nf, forn);
        return o;
    }
    // A refusal is already worded for the clerk and is shown as it is; a database error gets a
    // sentence in front.
    o.error = !refusal.isEmpty() ? refusal : QStringLiteral("A nota fiscal não foi alterada: %1").arg(err);
    // Read after the transaction has ended: the invoice that already holds the wanted key.
    if (exists)
        o.moveTo = header(nf, forn);
    return o;
}

Outcome PurchaseInvoice::changeDate(const NotaCompra &from, const QDate &data)
{
    Outcome o;
    // Checked before the transaction, so an invalid day costs no lock and cannot reach the three
    // tables as NULL.
    if (!values::isDate(data)) {
        o.error = values::invalidDate();
        return o;
    }
    QString refusal, err;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *e) {
        refusal.clear();
        bool found = false;
        // The header is locked before the lines are touched, the same order as in changeIdentity
        // and remove, so these operations queue on one row instead of blocking each other
        // crosswise.
        if (!lockHeader(m_db, from.notaFiscal, from.fornecedor, &found, e, &refusal))
            return false;
        const QVariantMap b{{"d", date(data)}, {"n", from.notaFiscal}, {"f", from.fornecedor}};
        // The date is stored in the header and again in the lines. Updating the three tables
        // together keeps the lines in the same period as their invoice.
        for (const char *table : {"notascompra", "aquisicoes", "comprainsumos"}) {
            db::Query up(m_db);
            if (!up.run(QStringLiteral("UPDATE %1 SET Data = :d WHERE NotaFiscal = :n AND Fornecedor = :f").arg(QLatin1String(table)), b))
                return fail(e, up);
        }
        return true;
    }, &err);
    o.ok = ok;
    if (ok)
        o.moveTo = header(from.notaFiscal, from.fornecedor);
    else
        o.error = !refusal.isEmpty() ? refusal : QStringLiteral("A data não foi alterada: %1").arg(err);
    return o;
}

Outcome PurchaseInvoice::remove(const NotaCompra &h)
{
    Outcome o;
    QString refusal, err;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *e) {
        refusal.clear();
        bool found = false;
        // No goneRefusal is passed, because a missing header is no failure here: the wanted state
        // is already reached and the removal reports success.
        if (!lockHeader(m_db, h.notaFiscal, h.fornecedor, &found, e))
            return false;
        if (!found)
            return true; // already gone
        // Inside the delete: a line recorded meanwhile holds the header in share
        // mode, so it is committed and seen here, or it waits and then finds no header.
        db::Query lines(m_db);
        // Counts the lines that have an item in both tables. Rows without one do not block the
        // removal, and loadLines leaves them out as well. A count that cannot be read stops the
        // removal instead of passing for zero.
        if (!lines.run(QStringLiteral("SELECT (SELECT COUNT(*) FROM aquisicoes WHERE NotaFiscal = :n AND Fornecedor = :f "
                                      "AND Item IS NOT NULL) + (SELECT COUNT(*) FROM comprainsumos WHERE NotaFiscal = :n "
                                      "AND Fornecedor = :f AND Codigo IS NOT NULL)"),
                       {{"n", h.notaFiscal}, {"f", h.fornecedor}})
            || !lines.next())
            return fail(e, lines);
        if (lines.value(0).toLongLong() > 0) {
            refusal = QStringLiteral("Nota não pode ser excluída, antes deve excluir os itens da mesma!");
            return false;
        }
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM notascompra WHERE NotaFiscal = :n AND Fornecedor = :f"),
                     {{"n", h.notaFiscal}, {"f", h.fornecedor}}))
            return fail(e, del);
        return true;
    }, &err);
    o.ok = ok;
    if (!ok)
        o.error = !refusal.isEmpty() ? refusal : QStringLiteral("A nota fiscal não foi excluída: %1").arg(err);
    return o;
}

bool PurchaseInvoice::loadLines(const QString &notaFiscal, const QString &fornecedor, InvoiceLines *out, QString *error)
{
    *out = InvoiceLines();
    bool ok = true;
    // The call stands before "&& ok" so that a failure in one kind does not keep the others from
    // loading. With several failures, error holds the last one.
    for (const ItemKind *k : itemkind::all())
        ok = loadLines(*k, notaFiscal, fornecedor, out, error) && ok;
    return ok;
}

bool PurchaseInvoice::loadLines(const ItemKind &kind, const QString &notaFiscal, const QString &fornecedor,
                                InvoiceLines *out, QString *error)
{
    QList<InvoiceLine> &list = out->of(kind);
    // List and total of this kind are emptied before the query, so a failed load leaves no old
    // lines behind; the other two kinds are not touched.
    list.clear();
    Money4 &total = kind.letter == QLatin1Char('E') ? out->totalEPI
                    : kind.letter == QLatin1Char('F') ? out->totalFerramentas
                                                      : out->totalInsumos;
    total = 0;
    const bool misc = isMisc(kind);
    // The tables differ in three columns, so NULL fills the places a kind lacks. Both forms give
    // twelve columns in the same order, which readFields below relies on.
    const QString extra = misc ? QStringLiteral("NFRemessa, NULL, NULL") : QStringLiteral("NULL, CA, Dataca");
    QVariantMap b{{"n", notaFiscal}, {"f", fornecedor}};
    // Bound only where kindCondition adds :tipo to the statement; the two must change together.
    if (!misc)
        b.insert(QStringLiteral("tipo"), QString(kind.letter));
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT Contador, %1, %2, ValUnitario, Pedido, Contrato, Local, %3, Data, %4 FROM %5 "
                              "WHERE NotaFiscal = :n AND Fornecedor = :f AND %1 IS NOT NULL%6")
                   .arg(itemColumn(kind), quantityColumn(kind), manufacturerColumn(kind), extra, t(kind.purchaseTable),
                        kindCondition(kind)),
               b)) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    while (q.next()) {
        InvoiceLine l;
        db::readFields(q, l.contador, l.codigo, l.quantidade, l.valUnitario, l.pedido, l.contrato, l.local,
                              l.fabricante, l.data, l.nfRemessa, l.ca, l.dataca);
        // The total adds up the rounded line values, so it equals the sum of the figures shown
        // line by line. Rounding a sum of raw products could differ from it.
        l.valorTotal = lineValue(l.valUnitario, l.quantidade);
        total += l.valorTotal;
        list << l;
    }
    // Leaving here also keeps the IN list below from being empty, which would not be valid SQL.
    if (list.isEmpty())
        return true;
    bool ok = true;
    // Names and NCM: one statement.
    QStringList ph;
    QVariantMap cb;
    QSet<QString> seen;
    for (const InvoiceLine &l : list) {
        // The same item may stand on several lines; it is looked up once, under its folded code.
        const QString k = dm::calc::fold(l.codigo);
        if (seen.contains(k))
            continue;
        seen.insert(k);
        const QString p = QStringLiteral("c%1").arg(cb.size());
        ph << QLatin1Char(':') + p;
        cb.insert(p, l.codigo);
    }
    QHash<QString, QPair<QString, QString>> names;
    db::Query nq(m_db);
    nq.setForwardOnly(true);
    if (nq.run(QStringLiteral("SELECT Codigo, Nome, NCM FROM %1 WHERE Codigo IN (%2)").arg(t(kind.catalogue), ph.join(QStringLiteral(", "))), cb)) {
        while (nq.next())
            names.insert(dm::calc::fold(nq.value(0)), {nq.value(1).toString(), nq.value(2).toString()});
    } else {
        // From here on a failed lookup makes the result false but does not stop the method: the
        // lines stay in the list, just without the figures that lookup would have given.
        ok = false;
        if (error)
            *error = db::errorText(nq.lastError());
    }
    // Requested on the orders: one grouped statement.
    QStringList ors;
    QVariantMap rb{{"tipo", QString(kind.letter)}};
    QSet<QString> pairs;
    for (const InvoiceLine &l : list) {
        if (l.pedido.isNull())
            continue;
        // The separator keeps the two parts apart: code 1 with order 23 and code 12 with order 3
        // would both read 123 if simply joined. The same key is built again when the sums are
        // stored and when they are read.
        const QString k = dm::calc::fold(l.codigo) + QChar(0x1f) + dm::calc::fold(l.pedido);
        if (pairs.contains(k))
            continue;
        pairs.insert(k);
        // Taken after the insert, so the numbering starts at 1. One number names both placeholders
        // of a pair, giving c1 with p1 and c2 with p2.
        const int i = pairs.size();
        ors << QStringLiteral("(Codigo = :c%1 AND Pedido = :p%1)").arg(i);
        rb.insert(QStringLiteral("c%1").arg(i), l.codigo);
        rb.insert(QStringLiteral("p%1").arg(i), l.pedido);
    }
    QHash<QString, double> requested;
    // When no line has an order there is nothing to ask, and the parentheses of the statement
    // would be empty.
    if (!ors.isEmpty()) {
        db::Query rq(m_db);
        rq.setForwardOnly(true);
        // Several request rows for the same item and order are added up: rows of 10 and 5 give 15.
        // The supplier is not part of the condition, so requests made to other suppliers count
        // too.
        if (rq.run(QStringLiteral("SELECT Codigo, Pedido, SUM(Qtdade) FROM requisita WHERE Tipo = :tipo AND (%1) "
                                  "GROUP BY Codigo, Pedido")
                       .arg(ors.join(QStringLiteral(" OR "))),
                   rb)) {
            while (rq.next())
                requested.insert(dm::calc::fold(rq.value(0)) + QChar(0x1f) + dm::calc::fold(rq.value(1)), rq.value(2).toDouble());
        } else {
            ok = false;
            if (error)
                *error = db::errorText(rq.lastError());
        }
    }
    // Delivered on the orders, every invoice and supplier: the supply rule.
    QVector<dm::supply::RequestLine> req;
    // One request per line in the same order as list, so that figs[i] belongs to list[i]. The list
    // must therefore not be sorted or shortened before the figures are copied.
    for (const InvoiceLine &l : list)
        req << dm::supply::RequestLine{QString(kind.letter), l.pedido, l.codigo, QString(), 0, {}};
    QVector<dm::supply::Figures> figs;
    QString se;
    if (!dm::supply::figures(m_db, req, dm::supply::Scope::Any, &figs, &se)) {
        ok = false;
        if (error)
            *error = se;
    }
    for (int i = 0; i < list.size(); ++i) {
        InvoiceLine &l = list[i];
        // An item missing from the catalogue keeps its line, with an empty name.
        const auto n = names.constFind(dm::calc::fold(l.codigo));
        if (n != names.cend()) {
            l.nome = n->first;
            l.ncm = n->second;
        }
        // value() gives 0 for a pair that has no request.
        l.qtSolicitou = requested.value(dm::calc::fold(l.codigo) + QChar(0x1f) + dm::calc::fold(l.pedido));
        // figs may be shorter than the list when the figures could not be read; the quantity is
        // then 0.
        l.qtEntregue = i < figs.size() ? figs[i].qtdFornece : 0;
    }
    QCollator coll(QLocale(QLocale::Portuguese, QLocale::Brazil));
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorted last, because the names arrive only with the lookups above and figs is matched by
    // position. Lines with equal names keep the order in which they were read.
    std::stable_sort(list.begin(), list.end(), [&](const InvoiceLine &a, const InvoiceLine &b2) {
        return coll.compare(a.nome, b2.nome) < 0;
    });
    return ok;
}

namespace {
QStringList ordersWithOpenLines(QSqlDatabase db, const QString &sql, const QVariantMap &b)
{
    QStringList out;
    db::Query q(db);
    q.setForwardOnly(true);
    if (!q.run(sql, b))
        return out;
    // The statement must return kind, order, code, supplier and requested quantity in this order,
    // as the columns are read by position. Both openOrders overloads do so.
    QVector<dm::supply::RequestLine> lines;
    while (q.next())
        lines << dm::supply::RequestLine{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                         q.value(3).toString(), q.value(4).toDouble(), {}};
    QVector<dm::supply::Figures> figs;
    // Scope::Own is asked here, where loadLines asks Scope::Any.
    dm::supply::figures(db, lines, dm::supply::Scope::Own, &figs);
    QSet<QString> listed;
    for (int i = 0; i < lines.size(); ++i) {
        // One open line is enough to list an order: with lines of 10 requested and 10 supplied,
        // and 10 requested and 4 supplied, the second one brings it in. Rows without an order
        // number have nothing to list.
        if (figs[i].qtdFornece >= lines[i].qtdade || lines[i].pedido.isEmpty())
            continue;
        const QString k = dm::calc::fold(lines[i].pedido);
        // An order appears once, in the spelling met first, and the result keeps the ORDER BY
        // Pedido of the statement.
        if (!listed.contains(k)) {
            listed.insert(k);
            out << lines[i].pedido;
        }
    }
    return out;
}
} // namespace

QStringList PurchaseInvoice::openOrders(const QString &fornecedor)
{
    // Looks at the supplier's requests of all kinds; the overload below narrows them to one item.
    return ordersWithOpenLines(m_db, QStringLiteral("SELECT Tipo, Pedido, Codigo, Fornecedor, Qtdade FROM requisita "
                                                    "WHERE Fornecedor = :f ORDER BY Pedido"),
                               {{"f", fornecedor}});
}

QStringList PurchaseInvoice::openOrders(const QString &fornecedor, const ItemKind &kind, const QString &codigo)
{
    return ordersWithOpenLines(m_db, QStringLiteral("SELECT Tipo, Pedido, Codigo, Fornecedor, Qtdade FROM requisita "
                                                    "WHERE Fornecedor = :f AND Tipo = :t AND Codigo = :c ORDER BY Pedido"),
                               {{"f", fornecedor}, {"t", QString(kind.letter)}, {"c", codigo}});
}

namespace {
QStringList distinctColumn(QSqlDatabase db, const QString &sql)
{
    QStringList out;
    db::Query q(db);
    q.setForwardOnly(true);
    // A failed query gives an empty list and no message; the lists built from it are simply
    // shorter.
    if (q.run(sql))
        while (q.next())
            if (!q.value(0).isNull())
                out << q.value(0).toString();
    return out;
}
void sortNames(QStringList *l)
{
    // The collator places accented letters beside their plain forms, where a plain comparison of
    // code points would put them after z.
    QCollator coll(QLocale(QLocale::Portuguese, QLocale::Brazil));
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(l->begin(), l->end(), [&](const QString &a, const QString &b) { return coll.compare(a, b) < 0; });
}
} // namespace

QStringList PurchaseInvoice::manufacturers(const ItemKind &kind)
{
    // The spellings are those the database tells apart; no folding is done here, unlike in
    // manufacturersWithSuppliers.
    QStringList l = distinctColumn(m_db, QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL")
                                             .arg(manufacturerColumn(kind), t(kind.purchaseTable)));
    sortNames(&l);
    return l;
}

QStringList PurchaseInvoice::manufacturersWithSuppliers(const ItemKind &kind)
{
    // Supplier names go in first, so when a manufacturer folds to the same value the supplier's
    // spelling is the one kept.
    QStringList out = distinctColumn(m_db, QStringLiteral("SELECT Nome FROM fornecedores"));
    QSet<QString> have;
    for (const QString &s : out)
        have.insert(dm::calc::fold(s));
    // Adds the names not yet present and records each added one, which also removes repeats within
    // the list being added.
    auto add = [&](const QStringList &more) {
        for (const QString &s : more)
            if (!have.contains(dm::calc::fold(s))) {
                have.insert(dm::calc::fold(s));
                out << s;
            }
    };
    add(distinctColumn(m_db, QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL")
                                 .arg(manufacturerColumn(kind), t(kind.purchaseTable))));
    // For kind E the manufacturers noted in retornoepi are offered too.
    if (kind.letter == QLatin1Char('E'))
        add(distinctColumn(m_db, QStringLiteral("SELECT DISTINCT fabricante FROM retornoepi WHERE fabricante IS NOT NULL")));
    // Sorting comes at the end because the sources were appended one after the other.
    sortNames(&out);
    return out;
}

QHash<QString, QList<PurchaseInvoice::Unit>> PurchaseInvoice::units(const ItemKind &kind, const QString &notaFiscal,
                                                                    const QString &fornecedor, QString *error)
{
    QHash<QString, QList<Unit>> out;
    db::Query q(m_db);
    q.setForwardOnly(true);
    // The units tables name the supplier CodFornece. The return date is read for kind I; for the
    // others NULL takes its place, so the column positions stay the same and the date comes out
    // invalid.
    if (!q.run(QStringLiteral("SELECT Codigo, Patrimonio, Descricao, %1 FROM %2 WHERE NotaFiscal = :n AND CodFornece = :f "
                              "ORDER BY Codigo, Patrimonio")
                   .arg(isMisc(kind) ? QStringLiteral("DtDevolucao") : QStringLiteral("NULL"), t(kind.unitsTable)),
               {{"n", notaFiscal}, {"f", fornecedor}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next())
        out[dm::calc::fold(q.value(0))].append(Unit{q.value(1).toString(), q.value(2).toString(), q.value(3).toDate()});
    return out;
}

namespace {
// The part of a purchase line that decides the stock movement, plus the invoice key needed to
// reach its units.
struct StoredLine {
    bool found = false;
    QString codigo, local, notaFiscal, fornecedor;
    double quantidade = 0;
};

bool readLine(QSqlDatabase db, const ItemKind &kind, int contador, bool lock, StoredLine *out, QSqlError *err)
{
    db::Query q(db);
    QVariantMap b{{"k", contador}};
    if (!isMisc(kind))
        b.insert(QStringLiteral("tipo"), QString(kind.letter));
    // Contador picks the row, and the kind condition makes sure that a tool is not read as an EPI
    // from the table they share. With lock the row stays held until the transaction ends.
    if (!q.run(QStringLiteral("SELECT %1, %2, Local, NotaFiscal, Fornecedor FROM %3 WHERE Contador = :k%4%5")
                   .arg(itemColumn(kind), quantityColumn(kind), t(kind.purchaseTable), kindCondition(kind),
                        lock ? QStringLiteral(" FOR UPDATE") : QString()),
               b))
        return fail(err, q);
    // A row without an item counts as not found. A missing row is still a successful read: false
    // is returned just for a database error.
    out->found = q.next() && !q.value(0).isNull();
    if (out->found)
        db::readFields(q, out->codigo, out->quantidade, out->local, out->notaFiscal, out->fornecedor);
    return true;
}

bool sameStored(const StoredLine &a, const StoredLine &b)
{
    // Compares what the stock movement depends on: item, quantity and location. A price or
    // contract changed elsewhere does not count as a difference. Exact comparison of the
    // quantities is right, as both were read from the same column.
    return a.found == b.found && dm::calc::fold(a.codigo) == dm::calc::fold(b.codigo) && a.quantidade == b.quantidade
        && a.local == b.local;
}

// The location rows (share mode) and the catalogue row (for update), in the order of
// every movement, before the line row is locked.
bool lockForLine(QSqlDatabase db, const ItemKind &kind, const StoredLine &s, const QString &newLocal, QSqlError *err,
                 QString *refusal)
{
    QStringList locals{s.local};
    if (newLocal != s.local)
        locals << newLocal;
    // Locations are locked in sorted order. Without it, one station moving a line from A to B and
    // another moving one from B to A could each hold the row the other waits for.
    std::sort(locals.begin(), locals.end());
    for (const QString &l : locals)
        if (!StockService::lockLocationIn(db, kind, s.codigo, l, err, refusal))
            return false;
    db::Query cat(db);
    // Holding the catalogue row for update makes movements of the same item wait for one another.
    // The item must still be registered, or the change is refused.
    if (!cat.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE").arg(t(kind.catalogue)), {{"c", s.codigo}}))
        return fail(err, cat);
    if (!cat.next()) {
        *refusal = notRegisteredMessage(kind);
        return false;
    }
    return true;
}

// The line as stored, locked after its location and catalogue rows (a new location's
// too); refused when it is gone or another station changed it since it was read.
bool lockStoredLine(QSqlDatabase db, const ItemKind &kind, int contador, const std::optional<QString> &newLocal,
                    StoredLine *locked, QSqlError *er, QString *refusal)
{
    // The first read takes no lock: it is needed to learn which location and item to lock, and
    // locking the line now would break the common order. The line may change before its own lock
    // is taken, so it is read again and compared.
    StoredLine seen;
    if (!readLine(db, kind, contador, false, &seen, er))
        return false;
    if (!seen.found) {
        *refusal = lineGoneMessage();
        return false;
    }
    // Without a new location the stored one is passed twice, and lockForLine then locks it once.
    if (!lockForLine(db, kind, seen, newLocal.value_or(seen.local), er, refusal))
        return false;
    if (!readLine(db, kind, contador, true, locked, er))
        return false;
    if (!sameStored(seen, *locked)) {
        *refusal = QStringLiteral("Esta compra foi alterada em outra estação; abra-a de novo.");
        return false;
    }
    return true;
}
} // namespace

Outcome PurchaseInvoice::saveLine(const ItemKind &kind, int contador, const LineEdit &e)
{
    Outcome o;
    // Just the emptiness check ignores outer spaces; the location is stored and compared as it was
    // given.
    if (e.local.trimmed().isEmpty()) {
        o.error = QStringLiteral("Local de armazenagem não informada!");
        return o;
    }
    // A line may correct the stock downwards (a negative quantity), never by more than
    // a quantity column keeps.
    if (!values::isSignedQuantity(e.quantidade)) {
        o.error = values::invalidQuantity();
        return o;
    }
    // The limit is applied to the size of the price, so a negative unit price within the range
    // passes.
    if (!values::isValue(std::abs(e.valUnitario))) {
        o.error = values::invalidValue();
        return o;
    }
    // dtDevolucao is itself optional: absent means leave the units alone, while present with an
    // empty date is allowed and clears the date.
    if (!values::isOptionalDate(e.dataca) || (e.dtDevolucao && !values::isOptionalDate(*e.dtDevolucao))) {
        o.error = values::invalidDate();
        return o;
    }
    QString refusal, err;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *er) {
        refusal.clear();
        StoredLine locked;
        // From here on the old quantity and location come from the locked row, not from what the
        // screen showed, so the difference is taken from the real stored state.
        if (!lockStoredLine(m_db, kind, contador, e.local, &locked, er, &refusal))
            return false;
        QVariantMap b{{"k", contador},       {"ct", text(e.contrato)}, {"ped", text(e.pedido)},
                      {"fab", text(e.fabricante)}, {"local", e.local}, {"v", e.valUnitario},
                      {"q", e.quantidade}};
        QString more;
        // The extra columns exist only in the table of their kind, so the text and its bound
        // values are added together.
        if (isMisc(kind)) {
            more = QStringLiteral(", NFRemessa = :nfr");
            b.insert(QStringLiteral("nfr"), text(e.nfRemessa));
        } else if (kind.letter == QLatin1Char('E')) {
            more = QStringLiteral(", CA = :ca, Dataca = :dataca");
            b.insert(QStringLiteral("ca"), text(e.ca));
            b.insert(QStringLiteral("dataca"), date(e.dataca));
        }
        db::Query up(m_db);
        if (!up.run(QStringLiteral("UPDATE %1 SET Contrato = :ct, Pedido = :ped, %2 = :fab, Local = :local, "
                                   "ValUnitario = :v, %3 = :q%4 WHERE Contador = :k")
                        .arg(t(kind.purchaseTable), manufacturerColumn(kind), quantityColumn(kind), more),
                    b))
            return fail(er, up);
        // The difference against the stored line.
        QString stockRefusal;
        // With the location unchanged, just the difference moves: 10 stored and 7 typed gives -3.
        // An edit of price or contract gives 0 and moves no stock.
        if (locked.local == e.local) {
            const double diff = e.quantidade - locked.quantidade;
            if (diff != 0 && !StockService::movimentaEstoqueIn(m_db, kind, locked.codigo, e.local, diff, er, &stockRefusal)) {
                refusal = stockRefusal;
                return false;
            }
        } else {
            // With a new location the full old quantity leaves the old place and the full new one
            // enters the other: 10 at A changed to 7 at B gives -10 at A and +7 at B. If either
            // movement is refused the body returns false, so one cannot stand without the other.
            if (!StockService::movimentaEstoqueIn(m_db, kind, locked.codigo, locked.local, -locked.quantidade, er, &stockRefusal)
                || !StockService::movimentaEstoqueIn(m_db, kind, locked.codigo, e.local, e.quantidade, er, &stockRefusal)) {
                refusal = stockRefusal;
                return false;
            }
        }
        if (isMisc(kind) && e.dtDevolucao) {
            db::Query units(m_db);
            // The return date belongs to the units, not to the line, so it is set on the units of
            // this item on this invoice. The key comes from the locked row; an empty date is
            // written as NULL.
            if (!units.run(QStringLiteral("UPDATE indiidi SET DtDevolucao = :d WHERE NotaFiscal = :n AND CodFornece = :f "
                                          "AND Codigo = :c"),
                           {{"d", date(*e.dtDevolucao)}, {"n", locked.notaFiscal}, {"f", locked.fornecedor}, {"c", locked.codigo}}))
                return fail(er, units);
        }
        return true;
    }, &err);
    o.ok = ok;
    if (!ok)
        o.error = QStringLiteral("A compra não foi gravada e o estoque não foi movimentado: %1")
                      .arg(!refusal.isEmpty() ? refusal : err);
    return o;
}

Outcome PurchaseInvoice::deleteLine(const ItemKind &kind, int contador)
{
    Outcome o;
    QString refusal, err;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *er) {
        refusal.clear();
        StoredLine locked;
        // nullopt says that the line stays where it is, so its stored location is the one to lock.
        // The lock also proves that the line exists in this kind, which is why the DELETE can go
        // by Contador alone.
        if (!lockStoredLine(m_db, kind, contador, std::nullopt, &locked, er, &refusal))
            return false;
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM %1 WHERE Contador = :k").arg(t(kind.purchaseTable)), {{"k", contador}}))
            return fail(er, del);
        QString stockRefusal;
        // Takes back what the line had put into stock: a line of 5 moves -5, and a correction line
        // of -2 moves +2. This runs in the same transaction as the DELETE, so a refused movement
        // makes the deletion fail too.
        if (!StockService::movimentaEstoqueIn(m_db, kind, locked.codigo, locked.local, -locked.quantidade, er, &stockRefusal)) {
            refusal = stockRefusal;
            return false;
        }
        return true;
    }, &err);
    o.ok = ok;
    if (!ok)
        o.error = QStringLiteral("A compra não foi excluída: %1").arg(!refusal.isEmpty() ? refusal : err);
    return o;
}

} // namespace tav::purchases
