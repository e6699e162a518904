/*
 * Keeps the individual units of a catalogue item, identified by code and asset number, and
 * reconciles them with the stock quantities per location. The table names come from m_kind, so the
 * same statements serve tools, EPIs and miscellaneous items. Reads go through list(), which joins
 * the rows with their computed statuses; totals(), situation() and adjust() build on it. Writes
 * that span several steps run in one transaction, lock the rows they decide on before checking
 * them, and return false from the work to roll back. Outcomes such as Duplicate or Restricted are
 * set just before that return.
 */
#include "registries/core/Units.h"

#include "data/Columns.h"
#include "data/Db.h"
#include "registries/core/AssetNumbers.h"
#include "registries/core/UnitSteps.h"
#include "stock/core/StockService.h"

#include <QHash>
#include <QSet>

namespace tav::registry {
namespace {

// The order must match the arguments of readFields in readUnit, which takes the columns by
// position.
const char *kUnitColumns = "Codigo, Patrimonio, Descricao, NotaFiscal, CodFornece, Garantia, desmobilizado, local, Observa";

Unit readUnit(const QSqlQuery &q)
{
    Unit u;
    db::readFields(q, u.codigo, u.patrimonio, u.descricao, u.notaFiscal, u.codFornece, u.garantia, u.desmobilizado,
                   u.local, u.observa);
    return u;
}

// Insert and update both name the nine placeholders, so the whole map fits either statement. A
// placeholder added to one of them has to be added here and to the other.
QVariantMap unitBinds(const Unit &u)
{
    return {{QStringLiteral("c"), u.codigo},          {QStringLiteral("p"), u.patrimonio},
            {QStringLiteral("ds"), u.descricao},      {QStringLiteral("nf"), u.notaFiscal},
            {QStringLiteral("cf"), u.codFornece},     {QStringLiteral("g"), u.garantia},
            {QStringLiteral("dm"), u.desmobilizado},  {QStringLiteral("l"), u.local},
            {QStringLiteral("o"), u.observa}};
}

QString fmt2(double v) { return QString::number(v, 'f', 2); }

} // namespace

// On a failed query the list is empty and *error is set; on success *error is left as it was, so a
// caller that tests it must pass in an empty string.
QList<UnitWithStatus> Units::list(const QString &codigo, QString *error)
{
    QList<UnitWithStatus> out;
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c ORDER BY Patrimonio")
                   .arg(QLatin1String(kUnitColumns), m_kind.item->unitsTable),
               {{QStringLiteral("c"), codigo}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    QVector<status::UnitKey> keys;
    while (q.next()) {
        UnitWithStatus u;
        u.unit = readUnit(q);
        keys.push_back({u.unit.codigo, u.unit.patrimonio});
        out << u;
    }
    // Statuses are computed in one call for the whole list and matched back by index, which is why
    // keys are collected in row order. Should fewer results come back, the remaining units keep
    // their default status.
    const QVector<status::UnitStatusResult> st = status::UnitStatusService::compute(m_db, m_kind.statusKind, keys);
    for (int i = 0; i < out.size() && i < st.size(); ++i)
        out[i].status = st.at(i);
    return out;
}

// False covers both a failed query and a unit that is not there; *out is written just when a row
// was read.
bool Units::load(const QString &codigo, const QString &patrimonio, Unit *out)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c AND Patrimonio = :p")
                   .arg(QLatin1String(kUnitColumns), m_kind.item->unitsTable),
               {{QStringLiteral("c"), codigo}, {QStringLiteral("p"), patrimonio}})
        || !q.next())
        return false;
    *out = readUnit(q);
    return true;
}

// Two paths share the same write step. A typed number is checked against the units of its own
// code, while a generated one must also be free everywhere and runs under the asset lock, so that
// two windows generating at the same time do not settle on the same number.
Units::SaveOutcome Units::insert(const Unit &u, bool generated, QString *error)
{
    SaveOutcome outcome = SaveOutcome::Failed;
    QString err;
    auto write = [&](QString *e) {
        return db::inTransaction(m_db, [&](QSqlError *dbErr) {
            // The check locks what it reads and shares a transaction with the INSERT, so the
            // answer still holds when the row is written.
            db::Query dup(m_db);
            if (!dup.run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Codigo = :c AND Patrimonio = :p FOR UPDATE")
                             .arg(m_kind.item->unitsTable),
                         {{QStringLiteral("c"), u.codigo}, {QStringLiteral("p"), u.patrimonio}})
                || !dup.next()) {
                *dbErr = dup.lastError();
                return false;
            }
            if (dup.value(0).toInt() > 0) {
                outcome = SaveOutcome::Duplicate;
                return false;
            }
            if (generated) {
                QString ferr;
                // A false answer has two meanings: with no text the number is in use, with a text
                // the check itself failed.
                if (!assets::isFreeEverywhere(m_db, u.patrimonio, &ferr)) {
                    outcome = ferr.isEmpty() ? SaveOutcome::Taken : SaveOutcome::Failed;
                    err = ferr;
                    return false;
                }
            }
            db::Query ins(m_db);
            if (!ins.run(QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio, Descricao, NotaFiscal, CodFornece, Garantia, "
                                        "desmobilizado, local, Observa) VALUES (:c, :p, :ds, :nf, :cf, :g, :dm, :l, :o)")
                             .arg(m_kind.item->unitsTable),
                         unitBinds(u))) {
                *dbErr = ins.lastError();
                return false;
            }
            // Set before the commit, so it is provisional until the transaction reports success.
            outcome = SaveOutcome::Saved;
            return true;
        }, e);
    };
    bool ok = false;
    if (generated)
        ok = assets::withAssetLock(m_db, write, &err);
    else
        ok = write(&err);
    // A commit or lock that fails after the INSERT leaves Saved behind; it is turned into Failed
    // here because nothing was stored.
    if (!ok && outcome == SaveOutcome::Saved)
        outcome = SaveOutcome::Failed;
    if (error) {
        *error = err;
        // Both outcomes show the user the same message, replacing whatever text the transaction
        // left.
        if (outcome == SaveOutcome::Duplicate || outcome == SaveOutcome::Taken)
            *error = duplicateMessage();
    }
    return outcome;
}

// Code and asset number serve just to find the row; changing the number goes through renumber(),
// which carries the dependent tables along. True tells that the statement ran, not that a row
// matched.
bool Units::update(const Unit &u, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("UPDATE %1 SET Descricao = :ds, NotaFiscal = :nf, CodFornece = :cf, Garantia = :g, "
                              "desmobilizado = :dm, local = :l, Observa = :o WHERE Codigo = :c AND Patrimonio = :p")
                   .arg(m_kind.item->unitsTable),
               unitBinds(u))) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

// Locks the unit, works out its status inside the same transaction, and deletes it together with
// its dependants unless the status forbids it. The lock comes first so that the unit row cannot
// change between the check and the deletion.
Units::DeleteOutcome Units::remove(const QString &codigo, const QString &patrimonio, QString *error)
{
    QString err;
    const DeleteOutcome outcome = recordOutcome(
        m_db, DeleteOutcome::Deleted, DeleteOutcome::Failed, [&](QSqlError *e, DeleteOutcome &out) {
        const QVariantMap b{{QStringLiteral("c"), codigo}, {QStringLiteral("p"), patrimonio}};
        db::Query lock(m_db);
        if (!runOr(lock, QStringLiteral("SELECT Patrimonio FROM %1 WHERE Codigo = :c AND Patrimonio = :p FOR UPDATE")
                             .arg(m_kind.item->unitsTable), b, e))
            return false;
        if (!lock.next()) {
            out = DeleteOutcome::NotFound;
            return false;
        }
        const QString st =
            status::UnitStatusService::computeOne(m_db, m_kind.statusKind, {codigo, patrimonio}, true, e).status;
        // Without this test a failed status computation would yield a text that matches none of
        // the forbidden ones, and the deletion would go ahead.
        if (e->isValid())
            return false;
        using namespace status::texts;
        // Both maintenance texts are listed because the kinds word that status differently.
        if (st == Reservada || st == EmUso || st == Emprestimo || st == EmManutencao || st == Manutencao || st == Venda) {
            out = DeleteOutcome::Restricted;
            err = restrictionMessage();
            return false;
        }
        // The dependants go before the unit itself, and a refusal by one statement makes the work
        // return false, which brings back the rows already deleted.
        QStringList statements;
        for (const CodeRef &d : m_kind.unitDependants)
            statements << QStringLiteral("DELETE FROM %1 WHERE %2 = :c AND Patrimonio = :p")
                              .arg(db::quoteIdentifier(d.table), db::quoteIdentifier(d.codeColumn));
        statements << QStringLiteral("DELETE FROM %1 WHERE Codigo = :c AND Patrimonio = :p").arg(m_kind.item->unitsTable);
        return runEach(m_db, statements, b, e);
    }, &err);
    if (error)
        *error = outcome == DeleteOutcome::Restricted ? restrictionMessage() : err;
    return outcome;
}

// Moves a unit to another asset number in the units table and in the tables that refer to it, as
// one transaction. The unit must exist under the old number and the new one must be unused within
// the same code; other codes are not checked here.
Units::RenumberOutcome Units::renumber(const QString &codigo, const QString &oldNumber, const QString &newNumber,
                                       QString *error)
{
    QString err;
    const QString letter(m_kind.item->letter);
    const RenumberOutcome outcome = recordOutcome(
        m_db, RenumberOutcome::Renumbered, RenumberOutcome::Failed, [&](QSqlError *e, RenumberOutcome &out) {
        const QString units = m_kind.item->unitsTable;
        const QVariantMap b{{QStringLiteral("c"), codigo}, {QStringLiteral("o"), oldNumber}, {QStringLiteral("n"), newNumber}};
        db::Query lock(m_db);
        // Reads and locks both numbers with one statement. Changing 0001 to 0002 goes on when just
        // 0001 comes back; if 0002 comes back too, the outcome is Duplicate.
        if (!runOr(lock, QStringLiteral("SELECT Patrimonio FROM %1 WHERE Codigo = :c AND Patrimonio IN (:o, :n) FOR UPDATE").arg(units),
                   b, e))
            return false;
        bool hasOld = false, hasNew = false;
        while (lock.next()) {
            const QString p = lock.value(0).toString();
            if (p == oldNumber)
                hasOld = true;
            else
                hasNew = true;
        }
        if (!hasOld) {
            out = RenumberOutcome::NotFound;
            return false;
        }
        if (hasNew) {
            out = RenumberOutcome::Duplicate;
            return false;
        }
        QStringList statements{QStringLiteral("UPDATE %1 SET Patrimonio = :n WHERE Codigo = :c AND Patrimonio = :o").arg(units)};
        // Asset numbers are matched together with the code, since another item may carry the same
        // number. Tables shared between kinds are narrowed further by the kind's letter, so a
        // tool's change leaves an EPI's rows alone.
        for (const CodeRef &r : m_kind.renumber) {
            QString sql = QStringLiteral("UPDATE %1 SET Patrimonio = :n WHERE Patrimonio = :o AND %2 = :c")
                              .arg(db::quoteIdentifier(r.table), db::quoteIdentifier(r.codeColumn));
            if (!r.kindColumn.isEmpty())
                sql += QStringLiteral(" AND %1 = '%2'").arg(db::quoteIdentifier(r.kindColumn), letter);
            statements << sql;
        }
        // The composition table names its columns patitem and coditem, so it cannot go through the
        // loop above.
        if (m_kind.hasComposition)
            statements << QStringLiteral("UPDATE %1 SET patitem = :n WHERE coditem = :c AND patitem = :o")
                              .arg(m_kind.compositionTable);
        return runEach(m_db, statements, b, e);
    }, &err);
    if (error)
        *error = outcome == RenumberOutcome::Duplicate ? QStringLiteral("patrimônio já cadastrado!") : err;
    return outcome;
}

// Tries the numbers 1 to quantity and creates those not yet present, so quantity is the end of the
// range and not the count of new units. With quantity 5 and numbers 2 and 3 already there, three
// units are made and 3 is returned.
int Units::bulkCreate(const QString &codigo, int pcodigo, int width, bool hyphen, int quantity, const QString &local,
                      QString *error)
{
    int made = 0;
    QString err;
    const QString prefix = assets::prefixOf(codigo, pcodigo);
    const bool done = db::inTransaction(m_db, [&](QSqlError *e) {
        made = 0;
        db::Query lock(m_db);
        // Locking the catalogue row makes two bulk creations for the same code wait for each
        // other, so the second sees the numbers written by the first.
        if (!runOr(lock, QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE").arg(m_kind.item->catalogue),
                   {{QStringLiteral("c"), codigo}}, e))
            return false;
        // Existing numbers are kept trimmed and upper-cased, so a candidate differing from a
        // stored one just in case is skipped.
        QSet<QString> have;
        db::Query q(m_db);
        q.setForwardOnly(true);
        if (!runOr(q, QStringLiteral("SELECT Patrimonio FROM %1 WHERE Codigo = :c").arg(m_kind.item->unitsTable),
                   {{QStringLiteral("c"), codigo}}, e))
            return false;
        while (q.next())
            have.insert(q.value(0).toString().trimmed().toUpper());
        QStringList batch;
        // Writes the waiting numbers with one multi-row INSERT, code and location being bound once
        // for the whole statement. An empty batch returns true early, because VALUES without rows
        // is not valid SQL.
        auto flush = [&]() {
            if (batch.isEmpty())
                return true;
            QStringList rows;
            QVariantMap b{{QStringLiteral("c"), codigo}, {QStringLiteral("l"), local}};
            for (int i = 0; i < batch.size(); ++i) {
                rows << QStringLiteral("(:c, :p%1, 'N', :l)").arg(i);
                b.insert(QStringLiteral("p%1").arg(i), batch.at(i));
            }
            db::Query ins(m_db);
            if (!runOr(ins, QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio, desmobilizado, local) VALUES %2")
                                .arg(m_kind.item->unitsTable, rows.join(QLatin1Char(','))),
                       b, e))
                return false;
            made += int(batch.size());
            batch.clear();
            return true;
        };
        for (int k = 1; k <= quantity; ++k) {
            const QString candidate = assets::compose(prefix, true, hyphen, k, width);
            if (have.contains(candidate.toUpper()))
                continue;
            have.insert(candidate.toUpper());
            batch << candidate;
            // Batches of 500 keep the statement and its bind list bounded: 1200 new numbers go out
            // as 500, 500 and, through the last flush, 200.
            if (batch.size() >= 500 && !flush())
                return false;
        }
        return flush();
    }, &err);
    // Batches inserted before a failure are rolled back with the rest, so the count returns to
    // zero.
    if (!done) {
        made = 0;
        if (error)
            *error = err;
    }
    return made;
}

// A unit adds to at most one counter, and a status that matches none is left out, so the counters
// may sum to less than the number of units. The maintenance and test texts come from the kind
// because their wording differs. If the list fails, the counters stay at zero and *error is set.
StatusTotals Units::totals(const QString &codigo, QString *error)
{
    StatusTotals t;
    using namespace status::texts;
    for (const UnitWithStatus &u : list(codigo, error)) {
        const QString &s = u.status.status;
        if (s == EmUso) ++t.emUso;
        else if (s == Emprestimo) ++t.emprestimo;
        else if (s == m_kind.maintenanceStatus) ++t.manutencao;
        else if (s == m_kind.inTestStatus) ++t.emTeste;
        else if (s == Irrecuperavel) ++t.irrecuperavel;
        else if (s == ADisposicao) ++t.aDisposicao;
        else if (s == Reservada) ++t.reservada;
        else if (s == Desmobilizado) ++t.desmobilizado;
        else if (s == Venda) ++t.venda;
    }
    return t;
}

// A choice beginning with "Todas" returns the full list; another text must equal the status apart
// from surrounding blanks, with case counting.
QList<UnitWithStatus> Units::situation(const QString &codigo, const QString &situacao, QString *error)
{
    QList<UnitWithStatus> all = list(codigo, error);
    if (situacao.startsWith(QLatin1String("Todas")))
        return all;
    QList<UnitWithStatus> out;
    for (const UnitWithStatus &u : all)
        if (u.status.status.trimmed() == situacao.trimmed())
            out << u;
    return out;
}

// Compares, location by location, the units in stock with the quantity the stock table holds. When
// the item's ajustapat is "S" the difference is posted as a stock movement; otherwise nothing
// moves, and for EPIs a message describes the mismatch. The whole pass is one transaction, so a
// refused movement undoes the earlier ones.
AdjustResult Units::adjust(const QString &codigo)
{
    AdjustResult result;
    QString err;
    const bool done = db::inTransaction(m_db, [&](QSqlError *e) {
        result = AdjustResult{};
        // The storage locations' registry rows first, in share mode (CONTRACTS.md's
        // order: location, then catalogue row); the pass below moves only these.
        db::Query locs(m_db);
        if (!runOr(locs, QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao LOCK IN SHARE MODE"), {}, e))
            return false;
        db::Query item(m_db);
        if (!runOr(item, QStringLiteral("SELECT ajustapat FROM %1 WHERE Codigo = :c FOR UPDATE").arg(m_kind.item->catalogue),
                   {{QStringLiteral("c"), codigo}}, e))
            return false;
        if (!item.next()) {
            err = QStringLiteral("Item não cadastrado!");
            return false;
        }
        const bool ajusta = item.value(0).toString().trimmed().toUpper() == QLatin1String("S");
        // Units in stock per location (status in one batch), every unit per location.
        QHash<QString, int> inStock, anyUnit;
        // Locations are matched by trimmed, upper-cased text; this map keeps the spelling found in
        // the stock table so that a movement names the location as its stock row does.
        QHash<QString, QString> spelling;
        QString lerr;
        for (const UnitWithStatus &u : list(codigo, &lerr)) {
            const QString key = u.unit.local.trimmed().toUpper();
            anyUnit[key] += 1;
            // Units on loan or in use count in anyUnit but not here, and that difference later
            // protects their location from being emptied.
            if (u.status.status == status::texts::ADisposicao || u.status.status == status::texts::Desmobilizado)
                inStock[key] += 1;
        }
        // A failed list looks like an item without units; going on would let the pass clear the
        // stock of the registered locations.
        if (!lerr.isEmpty()) {
            err = lerr;
            return false;
        }
        QHash<QString, double> stock;
        db::Query s(m_db);
        if (!runOr(s, QStringLiteral("SELECT Local, SUM(COALESCE(Quantidade, 0)) FROM %1 WHERE Codigo = :c GROUP BY Local")
                          .arg(m_kind.item->stockTable),
                   {{QStringLiteral("c"), codigo}}, e))
            return false;
        while (s.next()) {
            // Added up rather than assigned, because spellings that the database groups apart can
            // share one key.
            stock[s.value(0).toString().trimmed().toUpper()] += s.value(1).toDouble();
            spelling.insert(s.value(0).toString().trimmed().toUpper(), s.value(0).toString());
        }
        double totalUnits = 0, totalStock = 0;
        QSet<QString> done;
        while (locs.next()) {
            const QString local = locs.value(0).toString();
            const QString key = local.trimmed().toUpper();
            // Two registry rows that differ just in case or blanks share a key; handling both
            // would post the same change twice.
            if (done.contains(key))
                continue;
            done.insert(key);
            const int count = inStock.value(key);
            const double sum = stock.value(key);
            totalUnits += count;
            AdjustLine line{local, count, sum, false};
            double change = 0;
            if (count > 0) {
                totalStock += sum;
                // The sum is a floating-point number, so differences up to 1e-9 count as equal.
                // With 5 units against a quantity of 3 the change is +2; with 3 units against 4.5
                // it is -1.5.
                if (std::abs(sum - count) > 1e-9) {
                    if (ajusta)
                        change = count - sum;
                    else if (m_kind.isEpi)
                        result.messages << local + QStringLiteral(": quantidades patrimônio ") + fmt2(count)
                                               + QStringLiteral("  x localização ") + fmt2(sum)
                                               + QStringLiteral(" estão incompatíveis!");
                }
            } else if (ajusta && anyUnit.value(key) == 0 && std::abs(sum) > 1e-9) {
                // A location with a quantity but no unit at all is brought to zero: 4 in stock
                // gives a change of -4. If its units are merely out, count is 0 but anyUnit is
                // not, and the quantity stays.
                change = -sum;
            }
            if (change != 0) {
                QString refusal;
                const QString where = spelling.value(key, local);
                if (!StockService::movimentaEstoqueIn(m_db, *m_kind.item, codigo, where, change, e, &refusal)) {
                    err = refusal;
                    return false;
                }
                line.adjusted = true;
            }
            // Locations without units in stock appear just when they were changed. The quantity in
            // a line is the one found before the movement.
            if (count > 0 || line.adjusted)
                result.lines << line;
        }
        // The stock total covers just locations with units in stock, at their quantities before
        // adjustment. With 5 units against 3 in one place and 4 loose pieces in another without
        // units, the difference is 2.
        result.difference = totalUnits - totalStock;
        return true;
    }, &err);
    // Lines and messages collected before a failure stay in the result although their movements
    // were rolled back, so ok has to be read first.
    result.ok = done;
    result.error = err;
    return result;
}

} // namespace tav::registry
