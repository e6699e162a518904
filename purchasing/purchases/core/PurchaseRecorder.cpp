/*
 * Checks one purchase line and books it together with its stock movement, its numbered units and,
 * for an order, the request line. Both public calls end in record(), which tests the input before
 * it touches the database and then runs the work lambda in a transaction. Failures travel two
 * ways: database errors through a QSqlError, and refusals worded for the clerk through a string,
 * which wins when the result is filled. insertUnits() runs inside that same transaction and adds
 * to the counters of the same RecordResult.
 */
#include "purchasing/purchases/core/PurchaseRecorder.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/module/Calculated.h"
#include "registries/core/AssetNumbers.h"
#include "stock/core/StockService.h"

#include <QLocale>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace tav::purchases {
namespace {

// A blank string is bound as a typed null, so the column gets NULL and not an empty text. Other
// text is bound as it came, with its outer blanks.
QVariant text(const QString &s) { return s.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }
// An invalid QDate is how "no date" arrives here; it is bound as a typed null.
QVariant date(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); }

// Refusal for a line whose header row is no longer found when the transaction looks for it.
QString gone(const PurchaseLine &l)
{
    return QStringLiteral("A nota fiscal %1 do fornecedor %2 não está mais registrada (foi alterada ou excluída "
                          "em outra estação); a compra não foi registrada.")
        .arg(l.notaFiscal, l.fornecedor);
}

// Lets a step end with "return fail(err, q)": the query's error is copied out before the query
// object goes away. A null err is allowed.
bool fail(QSqlError *err, const db::Query &q)
{
    if (err)
        *err = q.lastError();
    return false;
}

} // namespace

// F and E have their own wording; any other letter falls through to the general one.
QString notRegisteredMessage(const ItemKind &kind)
{
    if (kind.letter == QLatin1Char('F'))
        return QStringLiteral("Ferramenta não cadastrada!");
    if (kind.letter == QLatin1Char('E'))
        return QStringLiteral("EPI não cadastrado!");
    return QStringLiteral("Item não cadastrado!");
}

QString confirmationMessage(const QString &nome, double quantidade)
{
    // Up to 15 significant digits without trailing zeros, in the default locale: 2.5 reads "2,5"
    // where the comma is the decimal sign. Both arguments go in with one arg() call, so a "%2"
    // inside the item's name is not replaced.
    return QStringLiteral("Registro da compra de: \n%1\nQuantidade: %2").arg(nome, QLocale().toString(quantidade, 'g', 15));
}

// "123" becomes "00000123". A blank code stays empty, which record() refuses, and a code longer
// than 8 characters is kept whole.
QString padCode(const QString &code)
{
    const QString c = code.trimmed();
    return c.isEmpty() ? c : c.rightJustified(8, QLatin1Char('0'));
}

// Cuts the unit list down before record() sees it; 0 as the request number means no request line
// is touched.
RecordResult PurchaseRecorder::registraCompra(const PurchaseLine &line)
{
    // Units only when unit 1 has a number, up to the whole part of the quantity.
    QVector<PurchaseUnit> units;
    if (!line.units.isEmpty() && !line.units.first().patrimonio.trimmed().isEmpty()) {
        const double whole = std::floor(line.quantidade);
        // Capped at 100 before the cast, so a huge quantity cannot overflow the int. Quantity 2.7
        // allows 2 units, 250 allows 100, and 0.5 or a negative quantity allows none.
        const int n = whole >= 1 ? int(std::min(whole, 100.0)) : 0;
        for (int i = 0; i < n && i < line.units.size(); ++i)
            units << line.units[i];
    }
    return record(line, units, 0);
}

// Hands over the units uncut, without the limit of 100; those with a blank number are dropped
// later by insertUnits(). An autoNumero of 0 or less leaves the request line alone.
RecordResult PurchaseRecorder::registraLinhaPedido(const PurchaseLine &line, int autoNumero)
{
    return record(line, line.units, autoNumero);
}

// The checks come first and return before any statement runs, so their order decides which message
// the clerk sees when several fields are wrong.
RecordResult PurchaseRecorder::record(const PurchaseLine &line, const QVector<PurchaseUnit> &units, int autoNumero)
{
    RecordResult res;
    if (!line.kind) {
        res.error = QStringLiteral("Tipo de item inválido.");
        return res;
    }
    const ItemKind &kind = *line.kind;
    // From here on the padded code is used in every statement; line.codigo may still be the short
    // form the clerk typed.
    const QString codigo = padCode(line.codigo);
    if (codigo.isEmpty()) {
        res.error = QStringLiteral("Código não informado?");
        return res;
    }
    // Negative quantities correct the stock downwards, as the purchases allow.
    if (!values::isSignedQuantity(line.quantidade)) {
        res.error = values::invalidQuantity();
        return res;
    }
    // Only the size of the unit price is tested, so its sign does not lead to a refusal.
    if (!values::isValue(std::abs(line.valUnitario))) {
        res.error = values::invalidValue();
        return res;
    }
    if (!values::isOptionalDate(line.data) || !values::isOptionalDate(line.dataca)
        || !values::isOptionalDate(line.venctoNota)) {
        res.error = values::invalidDate();
        return res;
    }
    if (line.quantidade == 0) {
        res.error = QStringLiteral("Quantidade não informada!");
        return res;
    }
    if (line.local.trimmed().isEmpty()) {
        res.error = QStringLiteral("Local de armazenagem não informada!");
        return res;
    }
    const bool misc = kind.letter == QLatin1Char('I');
    bool anyUnit = false;
    // Counts a unit by the same test insertUnits() uses, so the asset lock is taken when there is
    // a number to look at and left out otherwise.
    for (const PurchaseUnit &u : units)
        anyUnit = anyUnit || !u.patrimonio.trimmed().isEmpty();

    // Lives outside the lambda because work can only return false and a QSqlError; the clerk's
    // message has to reach the code after the transaction.
    QString refusal;
    auto work = [&](QSqlError *err) -> bool {
        // Cleared on entry, so a run of work never adds to the counts or keeps the message of an
        // earlier one.
        refusal.clear();
        res.contador = 0;
        res.unitsInserted = res.unitsSkipped = 0;
        // 0. The header: a change of its number or supplier (which locks it for
        // update and moves its lines) waits for this line, or this line sees it gone.
        db::Query head(m_db);
        // A shared lock does not by itself keep two stations from booking lines of the same
        // invoice at once, as an exclusive one would.
        if (!head.run(QStringLiteral("SELECT 1 FROM notascompra WHERE NotaFiscal = :n AND Fornecedor = :f LOCK IN SHARE MODE"),
                      {{"n", line.notaFiscal}, {"f", line.fornecedor}}))
            return fail(err, head);
        if (!head.next()) {
            refusal = gone(line);
            return false;
        }
        // 0, 2, 3. Location registry row, catalogue row, per-location row.
        QString stockRefusal;
        // The stock moves before the line is inserted. If a later step returns false, the
        // transaction takes this movement back as well.
        if (!StockService::movimentaEstoqueIn(m_db, kind, codigo, line.local, line.quantidade, err, &stockRefusal)) {
            if (!stockRefusal.isEmpty()) {
                db::Query exists(m_db);
                // A stock refusal may just mean that the code does not exist. The catalogue is
                // asked, and an unknown code gets the kind's own message in place of the stock
                // service's text.
                const bool known = exists.run(QStringLiteral("SELECT 1 FROM %1 WHERE Codigo = :c").arg(db::quoteIdentifier(kind.catalogue)),
                                              {{"c", codigo}})
                                   && exists.next();
                refusal = known ? stockRefusal : notRegisteredMessage(kind);
            }
            return false;
        }
        db::Query name(m_db);
        if (!name.run(QStringLiteral("SELECT Nome FROM %1 WHERE Codigo = :c").arg(db::quoteIdentifier(kind.catalogue)),
                      {{"c", codigo}}))
            return fail(err, name);
        // Read for the caller's confirmation message; a missing row gives an empty name and does
        // not stop the booking.
        res.nome = name.next() ? name.value(0).toString() : QString();

        // 5. The line.
        QVariantMap b{{"nf", line.notaFiscal},        {"data", date(line.data)},       {"forn", line.fornecedor},
                      {"cod", codigo},                {"contrato", text(line.contrato)}, {"doc", text(line.documentoCompra)},
                      {"q", line.quantidade},         {"pedido", text(line.pedido)},   {"fab", text(line.fabricante)},
                      {"local", line.local},          {"valor", line.valUnitario}};
        // Extra column names and their placeholders are added as a pair to either INSERT. Without
        // the invoice document both stay empty and the two values are not bound, so names in the
        // SQL and in the map keep matching.
        QString cols, vals;
        if (line.withInvoiceDocument) {
            cols = QStringLiteral(", VenctoNota, CaminhoDocumento");
            vals = QStringLiteral(", :vencto, :caminho");
            b.insert(QStringLiteral("vencto"), date(line.venctoNota));
            b.insert(QStringLiteral("caminho"), text(line.caminhoDocumento));
        }
        QString sql;
        if (misc) {
            sql = QStringLiteral("INSERT INTO comprainsumos (NotaFiscal, Data, Fornecedor, Codigo, Contrato, DocumentoCompra, "
                                 "Quantidade, Pedido, fabricante, Local, ValUnitario, NFRemessa%1) VALUES (:nf, :data, :forn, "
                                 ":cod, :contrato, :doc, :q, :pedido, :fab, :local, :valor, :nfr%2)")
                      .arg(cols, vals);
            b.insert(QStringLiteral("nfr"), text(line.nfRemessa));
        } else {
            // The two tables name things differently: Item and Qtdade here are Codigo and
            // Quantidade in comprainsumos. The bind names are shared, so one map serves both.
            sql = QStringLiteral("INSERT INTO aquisicoes (NotaFiscal, Data, Fornecedor, Item, Contrato, DocumentoCompra, "
                                 "Qtdade, Pedido, Fabricante, Local, ValUnitario, Tipo, CA, Dataca%1) VALUES (:nf, :data, "
                                 ":forn, :cod, :contrato, :doc, :q, :pedido, :fab, :local, :valor, :tipo, :ca, :dataca%2)")
                      .arg(cols, vals);
            b.insert(QStringLiteral("tipo"), QString(kind.letter));
            const bool epi = kind.letter == QLatin1Char('E');
            // CA and its date are stored for letter E only; a value the caller left in them for a
            // tool is bound as null.
            b.insert(QStringLiteral("ca"), epi ? text(line.ca) : QVariant(QMetaType::fromType<QString>()));
            b.insert(QStringLiteral("dataca"), epi ? date(line.dataca) : QVariant(QMetaType::fromType<QDate>()));
        }
        db::Query ins(m_db);
        if (!ins.run(sql, b))
            return fail(err, ins);
        // The key the database gave the new row, taken from the query that inserted it.
        res.contador = ins.lastInsertId().toInt();

        // 5. The units: a number the item already has is skipped, as is a generated
        // one that any unit took meanwhile, and a number repeated in this line after
        // its first. Checked with one statement per kind of check, inserted in
        // multi-row statements.
        QString unitRefusal;
        // False with an empty unitRefusal means a database error, which is already in err.
        if (!insertUnits(line, codigo, kind, units, &res, err, &unitRefusal)) {
            refusal = unitRefusal;
            return false;
        }

        // 5. The request line received: its price and the supplier that delivered.
        if (autoNumero > 0) {
            db::Query req(m_db);
            // The join makes the update match nothing when the request's header is gone. Matching
            // no row is not an SQL error, so the purchase is still booked.
            if (!req.run(QStringLiteral("UPDATE requisita r JOIN regrequisita h ON h.Numero = r.Numero "
                                        "SET r.vlpagar = :v, r.Fornecedor = :f WHERE r.AutoNumero = :a"),
                         {{"v", line.valUnitario}, {"f", line.fornecedor}, {"a", autoNumero}}))
                return fail(err, req);
        }
        return true;
    };

    QString error;
    bool ok = false;
    if (anyUnit) {
        // The transaction runs wholly inside the lock's callback, so it has ended before the
        // callback returns. Lines without numbers do not wait for the lock.
        ok = assets::withAssetLock(m_db, [&](QString *e) { return db::inTransaction(m_db, work, e); }, &error);
    } else {
        ok = db::inTransaction(m_db, work, &error);
    }
    res.ok = ok;
    if (!ok) {
        // work may have set these before a later step failed; the rows they describe were undone
        // with the transaction.
        res.contador = 0;
        res.unitsInserted = res.unitsSkipped = 0;
        res.error = !refusal.isEmpty() ? refusal
                                       : QStringLiteral("A compra não foi registrada: %1").arg(error);
    }
    return res;
}

// Sorts the units into fresh and skipped ones, then inserts the fresh ones in batches. Skipping is
// no failure: true can mean that nothing was inserted. On false either refusal or err tells why,
// and the caller must undo the transaction, since earlier batches may already be in.
bool PurchaseRecorder::insertUnits(const PurchaseLine &line, const QString &codigo, const ItemKind &kind,
                                   const QVector<PurchaseUnit> &units, RecordResult *res, QSqlError *err,
                                   QString *refusal)
{
    // The pointer leads into the caller's units vector, which must not change during the call;
    // patrimonio is the trimmed number that is stored.
    struct Candidate {
        const PurchaseUnit *unit;
        QString patrimonio;
    };
    // The tables compare numbers without case, accents and trailing blanks: so does fold.
    QVector<Candidate> all;
    QSet<QString> inLine;
    QStringList generated, typed;
    for (const PurchaseUnit &u : units) {
        const QString pat = u.patrimonio.trimmed();
        if (pat.isEmpty())
            continue;
        // With "ab1" and then "AB1" in one line, the first is kept and the second is counted as
        // skipped.
        const QString key = dm::calc::fold(pat);
        if (inLine.contains(key)) {
            ++res->unitsSkipped;
            continue;
        }
        inLine.insert(key);
        all.push_back({&u, pat});
        (u.gerado ? generated : typed) << pat;
    }
    if (all.isEmpty())
        return true;

    QSet<QString> taken;
    // Generated numbers are tested against every unit table, typed ones further down only against
    // the units of this item. This check reports its failure as text, so it goes out through
    // refusal.
    if (!generated.isEmpty()) {
        QStringList found;
        QString e;
        if (!assets::takenEverywhere(m_db, generated, &found, &e)) {
            *refusal = e;
            return false;
        }
        for (const QString &p : found)
            taken.insert(dm::calc::fold(p));
    }
    const QString ut = db::quoteIdentifier(kind.unitsTable);
    constexpr int kChunk = 500;
    // 1200 typed numbers take three queries of 500, 500 and 200. Placeholder names start again at
    // p0 in each.
    for (int from = 0; from < typed.size(); from += kChunk) {
        QStringList ph;
        QVariantMap b{{"c", codigo}};
        for (int i = from; i < std::min<int>(typed.size(), from + kChunk); ++i) {
            ph << QStringLiteral(":p%1").arg(i - from);
            b.insert(QStringLiteral("p%1").arg(i - from), typed[i]);
        }
        db::Query has(m_db);
        has.setForwardOnly(true);
        if (!has.run(QStringLiteral("SELECT Patrimonio FROM %1 WHERE Codigo = :c AND Patrimonio IN (%2)")
                         .arg(ut, ph.join(QLatin1Char(','))),
                     b))
            return fail(err, has);
        // The stored spelling may differ from the typed one, so it is folded before it joins the
        // set.
        while (has.next())
            taken.insert(dm::calc::fold(has.value(0).toString()));
    }

    // Keeps the order in which the units were typed.
    QVector<Candidate> fresh;
    for (const Candidate &c : all) {
        if (taken.contains(dm::calc::fold(c.patrimonio)))
            ++res->unitsSkipped;
        else
            fresh.push_back(c);
    }

    const QString columns = QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio, Descricao, Garantia, Observa, CodFornece, "
                                           "NotaFiscal, desmobilizado, local) VALUES ")
                                .arg(ut);
    // One unit at a time, a key another workstation inserted after the check skipped.
    auto oneByOne = [&](int from, int to) -> bool {
        for (int i = from; i < to; ++i) {
            const PurchaseUnit &u = *fresh[i].unit;
            db::Query unit(m_db);
            unit.setRefusalHandled(true); // a duplicate is skipped below
            if (!unit.run(columns + QStringLiteral("(:c, :p, :d, :g, :o, :f, :n, 'N', :l)"),
                          {{"c", codigo}, {"p", fresh[i].patrimonio}, {"d", text(u.descricao)}, {"g", text(u.garantia)},
                           {"o", text(u.observa)}, {"f", line.fornecedor}, {"n", line.notaFiscal}, {"l", line.local}})) {
                // 1062 is MySQL's duplicate key error. Any other error ends the whole booking.
                if (db::errorCode(unit.lastError()) != 1062)
                    return fail(err, unit);
                ++res->unitsSkipped; // InnoDB undid the failed statement only
                continue;
            }
            ++res->unitsInserted;
        }
        return true;
    };
    // 450 fresh units go in as batches of 200, 200 and 50.
    constexpr int kRows = 200;
    for (int from = 0; from < fresh.size(); from += kRows) {
        const int to = std::min<int>(fresh.size(), from + kRows);
        QStringList rows;
        QVariantMap b{{"c", codigo}, {"f", line.fornecedor}, {"n", line.notaFiscal}, {"l", line.local}};
        for (int i = from; i < to; ++i) {
            const int k = i - from;
            const PurchaseUnit &u = *fresh[i].unit;
            // Code, supplier, invoice and location are the same for the whole batch and bound
            // once; the four unit values carry the row's number k within the batch.
            rows << QStringLiteral("(:c, :p%1, :d%1, :g%1, :o%1, :f, :n, 'N', :l)").arg(k);
            b.insert(QStringLiteral("p%1").arg(k), fresh[i].patrimonio);
            b.insert(QStringLiteral("d%1").arg(k), text(u.descricao));
            b.insert(QStringLiteral("g%1").arg(k), text(u.garantia));
            b.insert(QStringLiteral("o%1").arg(k), text(u.observa));
        }
        db::Query ins(m_db);
        ins.setRefusalHandled(true); // a duplicate goes in unit by unit below
        if (ins.run(columns + rows.join(QLatin1Char(',')), b)) {
            res->unitsInserted += to - from;
            continue;
        }
        // A duplicate key undoes this statement only: then row by row.
        if (db::errorCode(ins.lastError()) != 1062)
            return fail(err, ins);
        // Retries the same range. If one number in a batch of 200 was taken meanwhile, 199 are
        // inserted and 1 is skipped.
        if (!oneByOne(from, to))
            return false;
    }
    return true;
}

} // namespace tav::purchases
