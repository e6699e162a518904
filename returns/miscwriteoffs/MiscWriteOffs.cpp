/*
 * Reads what employees hold and what is in stock, and records write-offs against either one. On
 * the employee side, workingList turns holdings into editable rows with a proposed quantity and
 * unit value, and writeOffHoldings later takes such rows back and books them. Stock goes through
 * writeOffStock, which lowers a location's quantity instead of a holding. Both recordings check
 * the request first, then work inside one transaction and report through WriteOffResult whether
 * the request was refused, failed or was written. The remaining methods are look-ups for the
 * window's fields and three datasets, opened on first use and kept, for its tabs.
 */
#include "returns/miscwriteoffs/MiscWriteOffs.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/ItemKind.h"
#include "data/module/Calculated.h"
#include "platform/Clock.h"
#include "returns/core/ReturnRecorder.h"
#include "shell/formats/Formats.h"
#include "stock/core/StockService.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cfenv>
#include <cmath>

namespace tav::returns::misc {
namespace {

const ItemKind &kMisc() { return itemkind::miscellaneous(); }

// An empty text bound as '' (a null QString binds NULL).
QVariant text(const QString &s) { return s.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(s); }
// An invalid date becomes a null that still carries the date type, so the column receives NULL and
// not an invalid value.
QVariant orNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
// A real NULL, unlike text(), which turns an empty string into ''. Write-offs from stock bind it
// where there is no employee or contract.
const QVariant kNullText = QVariant(QMetaType(QMetaType::QString));

QString quantity(double v) { return fmt::number(v, 3); }

// The map must hold a value for each of the thirteen placeholders, including those that are to be
// NULL. On failure err carries the database error and the caller returns false from its
// transaction body.
bool insertWriteOff(QSqlDatabase db, const QVariantMap &v, QSqlError *err)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("INSERT INTO baixainsumos (Matricula, Codigo, Patrimonio, Data, Contrato, Quantidade, Motivo, "
                              "Fornecedor, NFRemessa, DataBaixa, DocumentoCompra, Local, Valor) VALUES "
                              "(:m, :c, :p, :d, :ct, :q, :mo, :f, :nf, :db, :doc, :l, :v)"),
               v)) {
        *err = q.lastError();
        return false;
    }
    return true;
}

// Adds the second record that consumable items get besides the one in baixainsumos. Its date is
// the write-off day chosen by the clerk, while its time is the moment of recording, so the two
// need not belong together when the day is not today.
bool insertConsumed(QSqlDatabase db, const QVariant &matricula, const QString &codigo, double q, const QDate &dataBaixa,
                    const QString &local, double valor, const QString &patrimonio, const QString &usuario, QSqlError *err)
{
    const QTime t = now().time();
    db::Query ins(db);
    if (!ins.run(QStringLiteral("INSERT INTO consumidos (Codigo, Matricula, Quantidade, Tipo, DataBaixa, Hora, Local, Valor, "
                                "Patrimonio, PResponsa) VALUES (:c, :m, :q, 'I', :d, :h, :l, :v, :p, :u)"),
                 {{"c", codigo}, {"m", matricula}, {"q", q}, {"d", orNull(dataBaixa)},
                  {"h", QTime(t.hour(), t.minute(), t.second())}, {"l", text(local)}, {"v", valor},
                  {"p", text(patrimonio)}, {"u", text(usuario)}})) {
        *err = ins.lastError();
        return false;
    }
    return true;
}

} // namespace

// Gives an empty string when nothing was skipped, so the caller can test the text itself.
// Otherwise a heading is followed by one line per row, which says either that the delivery no
// longer exists or how much is held against how much was asked for.
QString WriteOffResult::skippedText() const
{
    if (skipped.isEmpty())
        return QString();
    QString out = QStringLiteral("Os itens abaixo não foram baixados, pois a quantidade em poder do empregado é menor "
                                 "que a quantidade a baixar ou a entrega não existe mais:");
    for (const Skipped &s : skipped) {
        out += QStringLiteral("\nMatrícula %1 - %2 %3: ").arg(s.matricula, s.codigo, s.nome);
        out += s.gone ? QStringLiteral("entrega não encontrada")
                      : QStringLiteral("em poder %1, a baixar %2").arg(quantity(s.held), quantity(s.qtBaixar));
    }
    return out;
}

MiscWriteOffs::MiscWriteOffs(QSqlDatabase db) : m_db(std::move(db)) {}
// Defined here, where dm::Dataset is a complete type, which the deletion of the held datasets
// requires.
MiscWriteOffs::~MiscWriteOffs() = default;

// ---------------------------------------------------------------- the working list

std::optional<QList<WorkRow>> MiscWriteOffs::workingList(const ListFilter &f, QString *error)
{
    QString sql = QStringLiteral("SELECT s.Contador, s.Matricula, s.Codigo, i.Nome, s.Data, s.Patrimonio, s.Contrato, s.Uso, "
                                 "s.Motivo, s.Quantidade, s.Local, i.Codigo IS NOT NULL, i.UnitBase "
                                 "FROM saidainsumos s LEFT JOIN insumos i ON i.Codigo = s.Codigo "
                                 "WHERE s.Matricula IS NOT NULL");
    QVariantMap binds;
    // kTodos means no restriction. With it in both filters the list covers the holdings of all
    // employees.
    if (f.codigo != kTodos) {
        sql += QStringLiteral(" AND s.Codigo = :vCodigo");
        binds.insert(QStringLiteral("vCodigo"), f.codigo);
    }
    if (f.matricula != kTodos) {
        sql += QStringLiteral(" AND s.Matricula = :vmatricula");
        binds.insert(QStringLiteral("vmatricula"), f.matricula);
    }
    sql += QStringLiteral(" ORDER BY s.Contador");
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(sql, binds)) {
        if (error)
            *error = db::errorText(q.lastError());
        return std::nullopt;
    }
    QList<WorkRow> rows;
    QHash<QString, double> unitBase; // by folded code, items found only
    QHash<QString, QString> foldOf;
    QList<QString> keys;
    while (q.next()) {
        WorkRow r;
        r.contador = q.value(0).toInt();
        r.matricula = q.value(1).toString();
        r.codigo = q.value(2).toString();
        r.nome = q.value(3).toString();
        r.data = q.value(4).toDate();
        r.patrimonio = q.value(5).toString();
        r.contrato = q.value(6).toString();
        r.uso = q.value(7).toString();
        r.motivo = q.value(8).toString();
        r.quantidade = q.value(9).toDouble();
        // The whole holding is proposed for write-off; the clerk can then lower it, and
        // clampQtBaixar keeps it from going above quantidade.
        r.qtBaixar = r.quantidade;
        r.local = q.value(10).toString();
        // The note and purchase document of the filter are copied into each row, so they can
        // afterwards differ from row to row.
        r.nfRemessa = f.nfRemessa;
        r.documentoCompra = f.documentoCompra;
        if (q.value(11).toBool()) {
            // Codes are compared in folded form, so spellings that fold alike share one entry. The
            // first spelling met is kept in foldOf because the purchase look-up is given real
            // codes, not folded ones.
            const QString k = dm::calc::fold(r.codigo);
            if (!unitBase.contains(k)) {
                unitBase.insert(k, q.value(12).toDouble());
                foldOf.insert(k, r.codigo);
            }
        }
        rows.append(std::move(r));
    }
    // The last purchase price only of the items without a base value: one statement.
    QStringList needPrice;
    for (auto it = unitBase.cbegin(); it != unitBase.cend(); ++it)
        if (!(it.value() > 0))
            needPrice << foldOf.value(it.key());
    const auto last = needPrice.isEmpty() ? QHash<QString, dm::calc::LastPurchase>()
                                          : dm::calc::lastPurchaseOf(m_db, 'I', needPrice);
    QHash<QString, double> value;
    for (auto it = unitBase.cbegin(); it != unitBase.cend(); ++it) {
        const auto p = last.constFind(it.key());
        // An item without any purchase passes a null QVariant, leaving ultimoValor to decide from
        // the base value alone.
        value.insert(it.key(), dm::calc::ultimoValor(it.value(), p == last.cend() ? QVariant() : p->valor));
    }
    for (WorkRow &r : rows)
        r.valor = value.value(dm::calc::fold(r.codigo), 0.0);
    return rows;
}

// Gives the product in ten-thousandths as an integer. For example 2.5 × 3 is 7.5 and returns
// 75000; 0.03125 × 1 scales to 312.5, a tie, and returns the even 312.
qint64 MiscWriteOffs::product4(double valor, double quantidade)
{
    // The fixed-point conversion rounds to nearest, ties to even.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double scaled = std::nearbyint(valor * quantidade * 10000.0);
    std::fesetround(saved);
    return qint64(scaled);
}

// Each row is rounded before it is added, so the total is the exact sum of the row amounts. Two
// rows of 0.03125 × 1 give 312 + 312 = 624, where rounding only the sum would give 625. It uses
// qtBaixar, not the quantity held.
qint64 MiscWriteOffs::totaliza(const QList<WorkRow> &rows)
{
    qint64 total = 0;
    for (const WorkRow &r : rows)
        total += product4(r.valor, r.qtBaixar);
    return total;
}

// Takes the scaled integer from totaliza: 75000 becomes 7.5 and is formatted with two decimals.
QString MiscWriteOffs::totalText(qint64 t) { return fmt::number(double(t) / 10000.0, 2); }

// Keeps the quantity between 0 and what is held: with 5 held, 7 becomes 5 and -2 becomes 0.
// Infinity and NaN also become 0, so an infinite entry does not turn into the whole holding.
double MiscWriteOffs::clampQtBaixar(double typed, double quantidade)
{
    if (!std::isfinite(typed) || typed < 0)
        return 0;
    return typed > quantidade ? quantidade : typed;
}

// Fills with zeros on the left: "42" with width 6 becomes "000042". A blank text stays empty
// instead of turning into a code of zeros, and a text longer than the width is not cut.
QString MiscWriteOffs::pad(const QString &t, int width)
{
    const QString s = t.trimmed();
    return s.isEmpty() ? s : s.rightJustified(width, QLatin1Char('0'));
}

// ---------------------------------------------------------------- look-ups

std::optional<QString> MiscWriteOffs::employeeName(const QString &matricula)
{
    db::Query q(m_db);
    // A matrícula may occur under more than one Empresa; ordering before LIMIT 1 makes the chosen
    // name the same on each call. A failed query and an unknown employee both return no value.
    if (!q.run(QStringLiteral("SELECT Nome FROM empregados WHERE Matricula = :m ORDER BY Empresa LIMIT 1"), {{"m", matricula}})
        || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// When the code is unknown or the query fails, the result keeps found as false, so callers must
// test it before using the other fields.
ItemInfo MiscWriteOffs::item(const QString &codigo)
{
    ItemInfo it;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Codigo, Nome, Localizacao, Consumivel, UnitBase FROM insumos WHERE Codigo = :c"),
               {{"c", codigo}})
        || !q.next())
        return it;
    it.found = true;
    it.codigo = q.value(0).toString();
    it.nome = q.value(1).toString();
    it.localizacao = q.value(2).toString();
    // Padding and letter case in the stored flag do not matter: " s" counts as consumable, and
    // anything other than S, NULL included, does not.
    it.consumivel = q.value(3).toString().trimmed().toUpper() == QLatin1String("S");
    // A positive base value wins and saves the purchase query; only without one is the last
    // purchase consulted. The stored code is used, not the text that was passed in.
    it.ultimoValor = q.value(4).toDouble() > 0 ? q.value(4).toDouble() : dm::calc::ultimoValor(m_db, 'I', it.codigo);
    return it;
}

std::optional<QString> MiscWriteOffs::supplierName(const QString &codigo)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Nome FROM fornecedores WHERE Codigo = :c"), {{"c", codigo}}) || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

QStringList MiscWriteOffs::purchaseDocuments(const QString &fornecedor)
{
    QStringList out;
    db::Query q(m_db);
    q.setForwardOnly(true);
    // There is no DISTINCT, so a document stored on several purchase rows appears that many times.
    // A failed query gives an empty list, the same as a supplier without purchases.
    if (!q.run(QStringLiteral("SELECT DocumentoCompra FROM comprainsumos WHERE Fornecedor = :f ORDER BY DocumentoCompra"),
               {{"f", fornecedor}}))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList MiscWriteOffs::motivos()
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Motivo FROM motivos ORDER BY Motivo")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QStringList MiscWriteOffs::locations()
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// ---------------------------------------------------------------- recordings

WriteOffResult MiscWriteOffs::writeOffHoldings(const HoldingsWriteOff &rq)
{
    WriteOffResult res;
    if (rq.fornecedor.trimmed().isEmpty()) {
        res.refused = true;
        res.message = semFornecedor();
        return res;
    }
    // No day given is today; a day outside every period list is refused.
    if (rq.dataBaixa.isValid() && !values::isDate(rq.dataBaixa)) {
        res.refused = true;
        res.message = values::invalidDate();
        return res;
    }
    const QDate dataBaixa = rq.dataBaixa.isValid() ? rq.dataBaixa : today();
    // A row with nothing to write off is left alone, as is one with a negative quantity.
    QList<WorkRow> todo;
    for (const WorkRow &r : rq.rows)
        if (roundTo4(r.qtBaixar) > 0)
            todo.append(r);
    // All rows are checked before the transaction starts, so one invalid quantity or value refuses
    // the whole list and nothing is written.
    for (const WorkRow &r : todo)
        if (!values::isQuantity(r.qtBaixar) || !values::isValue(r.valor)) {
            res.refused = true;
            res.message = !values::isQuantity(r.qtBaixar) ? values::invalidQuantity() : values::invalidValue();
            return res;
        }
    // Nothing to write off counts as success with written left at 0, not as a refusal.
    if (todo.isEmpty()) {
        res.ok = true;
        return res;
    }
    QStringList matriculas, codes;
    QList<int> counters;
    for (const WorkRow &r : todo) {
        matriculas << r.matricula;
        codes << r.codigo;
        counters << r.contador;
    }
    // Employees and holdings are locked in sorted order. Two recordings that overlap then ask for
    // the shared rows in the same sequence, instead of each waiting for a row the other already
    // has.
    matriculas.removeDuplicates();
    std::sort(matriculas.begin(), matriculas.end());
    std::sort(counters.begin(), counters.end());
    const ItemKind &kind = kMisc();

    QString refusal;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // The body resets what it reports before doing anything, so its counts and messages
        // describe one run only, even if it is run again.
        res.skipped.clear();
        res.written = 0;
        refusal.clear();
        for (const QString &m : matriculas) {
            bool found = false;
            if (!ReturnRecorder::lockEmployeeIn(m_db, m, &found, nullptr, err))
                return false;
        }
        QHash<QString, CatalogueItem> items;
        if (!ReturnRecorder::lockCatalogueIn(m_db, kind, codes, &items, err))
            return false;
        // Holdings as they stand under lock, by Contador. One that is not found is simply absent
        // from the hash, which the loop below reads as a delivery that no longer exists.
        QHash<int, CustodyRow> locked;
        for (int c : counters) {
            CustodyRow row;
            bool found = false;
            if (!ReturnRecorder::lockCustodyIn(m_db, kind, c, &row, &found, err))
                return false;
            if (found)
                locked.insert(c, row);
        }
        for (const WorkRow &w : todo) {
            const auto it = locked.constFind(w.contador);
            // The working list may be out of date by now, so the test uses the locked quantity.
            // Both sides are rounded first: 0.1 + 0.2 is stored slightly above 0.3, and an
            // unrounded comparison would skip such a row although the holding covers it.
            if (it == locked.cend() || roundTo4(it->quantidade) < roundTo4(w.qtBaixar)) {
                Skipped s;
                s.contador = w.contador;
                s.matricula = w.matricula;
                s.codigo = w.codigo;
                s.nome = w.nome;
                s.qtBaixar = w.qtBaixar;
                s.gone = it == locked.cend();
                s.held = s.gone ? 0 : it->quantidade;
                res.skipped.append(s);
                continue;
            }
            const CustodyRow &row = *it;
            // Employee, item, asset, contract and location come from the locked holding; only the
            // quantity, value, note and purchase document come from the working row.
            if (!insertWriteOff(m_db,
                                {{"m", text(row.matricula)}, {"c", row.codigo}, {"p", text(row.patrimonio)},
                                 {"d", orNull(row.data)}, {"ct", text(row.contrato)}, {"q", w.qtBaixar},
                                 {"mo", text(rq.motivo)}, {"f", rq.fornecedor},
                                 {"nf", text(w.nfRemessa.isEmpty() ? rq.nfRemessa : w.nfRemessa)},
                                 {"db", dataBaixa}, {"doc", text(w.documentoCompra)}, {"l", text(row.local)},
                                 {"v", w.valor}},
                                err))
                return false;
            // Consumption is recorded only for items flagged as consumable in the catalogue rows
            // read under lock; an item without a catalogue row is written off without it.
            const auto item = items.constFind(row.codigo);
            if (item != items.cend() && item->consumivel
                && !insertConsumed(m_db, text(row.matricula), row.codigo, w.qtBaixar, dataBaixa, row.local, w.valor,
                                   row.patrimonio, rq.usuario, err))
                return false;
            bool deleted = false;
            // Lowering the holding comes last for each row. If it is turned down, refusal holds
            // the reason, and returning false also gives up the rows already handled.
            if (!ReturnRecorder::lowerCustodyIn(m_db, kind, row, w.qtBaixar, &deleted, err, &refusal))
                return false;
            ++res.written;
        }
        return true;
    }, &res.message);
    res.ok = ok;
    // After a failure nothing was kept, so the count and the skipped rows gathered on the way are
    // discarded. A reason in refusal replaces the database message and marks the result as
    // refused; without one, the result stays a plain failure.
    if (!ok) {
        res.written = 0;
        res.skipped.clear();
        if (!refusal.isEmpty()) {
            res.refused = true;
            res.message = refusal;
        }
    }
    return res;
}

// Writes off a single item from one location. The stock is lowered first, so a refused movement
// ends the work before any record of the write-off is added.
WriteOffResult MiscWriteOffs::writeOffStock(const StockWriteOff &rq)
{
    WriteOffResult res;
    // Set in advance so that each check below only needs to supply its message and return; it is
    // cleared once all of them have passed.
    res.refused = true;
    if (rq.fornecedor.trimmed().isEmpty()) {
        res.message = semFornecedor();
        return res;
    }
    if (rq.local.trimmed().isEmpty()) {
        res.message = QStringLiteral("O local de armazenagem não foi indicado");
        return res;
    }
    // Tested on the rounded quantity, so an amount that rounds to zero is refused here. A positive
    // amount is still subject to the range check that follows.
    if (!std::isfinite(rq.quantidade) || roundTo4(rq.quantidade) <= 0) {
        res.message = QStringLiteral("Quantidade deve ser maior que zero.");
        return res;
    }
    if (!values::isQuantity(rq.quantidade)) {
        res.message = values::invalidQuantity();
        return res;
    }
    if (!values::isValue(rq.valor)) {
        res.message = values::invalidValue();
        return res;
    }
    if (rq.dataBaixa.isValid() && !values::isDate(rq.dataBaixa)) {
        res.message = values::invalidDate();
        return res;
    }
    res.refused = false;
    const QDate dataBaixa = rq.dataBaixa.isValid() ? rq.dataBaixa : today();
    QString refusal;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        // Location, catalogue and stock rows, locked in that order by the movement.
        if (!StockService::movimentaEstoqueIn(m_db, kMisc(), rq.codigo, rq.local, -rq.quantidade, err, &refusal))
            return false;
        db::Query c(m_db);
        if (!c.run(QStringLiteral("SELECT Consumivel FROM insumos WHERE Codigo = :c"), {{"c", rq.codigo}})) {
            *err = c.lastError();
            return false;
        }
        // An item row that is not found counts as not consumable.
        const bool consumivel = c.next() && c.value(0).toString().trimmed().toUpper() == QLatin1String("S");
        if (!insertWriteOff(m_db,
                            {{"m", kNullText}, {"c", rq.codigo}, {"p", text(rq.patrimonio)},
                             {"d", QVariant(QMetaType(QMetaType::QDate))}, {"ct", kNullText}, {"q", rq.quantidade},
                             {"mo", text(rq.motivo)}, {"f", rq.fornecedor}, {"nf", text(rq.nfRemessa)}, {"db", dataBaixa},
                             {"doc", text(rq.documentoCompra)}, {"l", rq.local}, {"v", rq.valor}},
                            err))
            return false;
        if (consumivel
            && !insertConsumed(m_db, kNullText, rq.codigo, rq.quantidade, dataBaixa, rq.local, rq.valor, rq.patrimonio,
                               rq.usuario, err))
            return false;
        return true;
    }, &res.message);
    res.ok = ok;
    if (ok) {
        res.written = 1;
    } else if (!refusal.isEmpty()) {
        res.refused = true;
        res.message = refusal;
    }
    return res;
}

// ---------------------------------------------------------------- the tabs' lists

dm::Dataset *MiscWriteOffs::holdingsList() { return openList(m_holdings, 0); }
dm::Dataset *MiscWriteOffs::stockList() { return openList(m_stock, 1); }
dm::Dataset *MiscWriteOffs::writtenOffList() { return openList(m_writtenOff, 2); }

// Builds the dataset on the first call and returns the same one afterwards without reading again,
// so later changes appear only if the caller refreshes it. The slot keeps ownership: the pointer
// must not be deleted and is valid only as long as the slot holds that dataset.
dm::Dataset *MiscWriteOffs::openList(std::unique_ptr<dm::Dataset> &slot, int which)
{
    if (slot)
        return slot.get();
    using dm::FieldType;
    using namespace dm::calc;
    const QString C = QStringLiteral("Codigo");
    if (which == 0) {
        slot = std::make_unique<dm::Dataset>(m_db, QStringLiteral("TblSaidasInsumos"), QStringLiteral("saidainsumos"));
        slot->setOrder({QStringLiteral("Matricula"), QStringLiteral("Data"), QStringLiteral("Hora"), C,
                        QStringLiteral("Patrimonio")});
        // The calculated fields are declared here and filled by the calculators added below, so
        // the names in both places must match.
        slot->addCalculated(QStringLiteral("nomeempregado"), FieldType::Text, 60);
        slot->addCalculated(QStringLiteral("nome"), FieldType::Text, 50);
        slot->addCalculator(lookupField(QStringLiteral("empregados"), {QStringLiteral("Matricula")},
                                        {QStringLiteral("Matricula")}, {QStringLiteral("Nome")},
                                        {QStringLiteral("nomeempregado")}));
        slot->addCalculator(lookupField(QStringLiteral("insumos"), {C}, {C}, {QStringLiteral("Nome")}, {QStringLiteral("nome")}));
    } else if (which == 1) {
        slot = std::make_unique<dm::Dataset>(m_db, QStringLiteral("TblInsumos"), QStringLiteral("insumos"));
        slot->setOrder({C});
        // The purchase figures of catalogueFigures: UltimoValor needs UltimovalorF.
        slot->addCalculated(QStringLiteral("UltimovalorF"), FieldType::Money);
        slot->addCalculated(QStringLiteral("UltimoValor"), FieldType::Money);
        slot->addCalculated(QStringLiteral("Codigo_fornecedor"), FieldType::Text, 5);
        slot->addCalculated(QStringLiteral("NomeFornecedor"), FieldType::Text, 50);
        slot->addCalculated(QStringLiteral("NF_R"), FieldType::Text, 10);
        slot->addCalculated(QStringLiteral("Documento"), FieldType::Text, 15);
        slot->addCalculator(catalogueFigures('I'));
    } else {
        slot = std::make_unique<dm::Dataset>(m_db, QStringLiteral("TblBaixaInsumos"), QStringLiteral("baixainsumos"));
        slot->setOrder({QStringLiteral("Contador")});
        slot->addCalculated(QStringLiteral("nomeempregado"), FieldType::Text, 60, dm::FieldKind::Lookup);
        slot->addCalculated(QStringLiteral("nomeitem"), FieldType::Text, 50, dm::FieldKind::Lookup);
        slot->addCalculated(QStringLiteral("nomefornecedor"), FieldType::Text, 50, dm::FieldKind::Lookup);
        slot->addCalculator(lookupField(QStringLiteral("empregados"), {QStringLiteral("matricula")},
                                        {QStringLiteral("Matricula")}, {QStringLiteral("nome")},
                                        {QStringLiteral("nomeempregado")}));
        slot->addCalculator(lookupField(QStringLiteral("insumos"), {QStringLiteral("codigo")}, {C}, {QStringLiteral("nome")},
                                        {QStringLiteral("nomeitem")}));
        // The first field list names the key in the looked-up table and the second the field of
        // this list: fornecedores.codigo is matched with Fornecedor of the write-off.
        slot->addCalculator(lookupField(QStringLiteral("fornecedores"), {QStringLiteral("codigo")},
                                        {QStringLiteral("Fornecedor")}, {QStringLiteral("nome")},
                                        {QStringLiteral("nomefornecedor")}));
    }
    slot->setPageSize(100);
    QString err;
    if (slot->open(&err)) // a list that cannot open stays empty
        slot->first();    // the first page, as the window shows
    // The pointer is returned even when opening failed, and the slot stays filled, so the next
    // call hands back the same dataset without another attempt to open it.
    return slot.get();
}

} // namespace tav::returns::misc
