/*
 * Does the database work of an item registry: new codes, searches, deletion, value lists and extra
 * stock entries. Table names and optional features come from m_kind, so the same methods serve
 * different kinds of item. Saving or deleting an extra entry also moves stock, in one transaction
 * that locks storage locations first, then the catalogue row, then the entry row; both methods
 * must keep that order. Refusals are collected as text and database errors as QSqlError, and the
 * caller's *error takes the refusal only if it is still empty.
 */
#include "registries/core/ItemRegistry.h"

#include "data/Db.h"
#include "registries/core/UnitSteps.h"
#include "data/module/Counters.h"
#include "shell/helpers/Helpers.h"
#include "stock/core/StockService.h"

#include <algorithm>

#include <QSet>

namespace tav::registry {
// Builds a "contains" pattern in which the typed wildcards stand for themselves: "50%" becomes
// "%50\%%". An empty text gives "%%", which matches any non-null value.
QString likeContains(const QString &text)
{
    QString out;
    for (QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return QLatin1Char('%') + out + QLatin1Char('%');
}

namespace {

bool fail(QString *error, const QSqlError &e)
{
    if (error)
        *error = db::errorText(e);
    return false;
}

} // namespace

// Pads to the 8 characters codes are stored with, so "12" becomes "00000012". A longer text is not
// cut, and an empty result of RemoveCaracteresEspeciais becomes eight zeros.
QString normalizeCode(const QString &typed, bool showMessage)
{
    return RemoveCaracteresEspeciais(typed, showMessage).rightJustified(8, QLatin1Char('0'));
}

// Reads the kind's flag in the first row of numeros; only "S" makes the code automatic. Callers
// have to look at outcome as well as error, because Manual and Duplicate come back without an
// error text.
NewCode ItemRegistry::novo()
{
    NewCode r;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT %1 FROM numeros ORDER BY registro LIMIT 1").arg(db::quoteIdentifier(m_kind.seqFlag)))) {
        r.error = db::errorText(q.lastError());
        return r;
    }
    // No row in numeros counts as manual numbering, the same as a flag other than "S".
    const bool automatic = q.next() && q.value(0).toString().trimmed().toUpper() == QLatin1String("S");
    if (!automatic) {
        r.outcome = NewCode::Manual;
        return r;
    }
    const counters::Result taken = counters::take(m_db, m_kind.counter);
    if (!taken.ok) {
        r.outcome = NewCode::CounterFailed;
        r.error = QStringLiteral("Não foi possível gravar a sequência!");
        return r;
    }
    r.codigo = QString::number(taken.value).rightJustified(8, QLatin1Char('0'));
    bool ok = false;
    // The counter can reach a code that someone typed by hand, so the new code is checked against
    // the catalogue. A duplicate is returned with its code and not replaced by the next number.
    const bool dup = exists(r.codigo, &ok);
    if (!ok) {
        r.error = QStringLiteral("Não foi possível gravar a sequência!");
        return r;
    }
    r.outcome = dup ? NewCode::Duplicate : NewCode::Automatic;
    return r;
}

// Returns false both when the code is absent and when the query failed; *ok separates the two, and
// novo relies on it so that a failed check is not taken for a free code.
bool ItemRegistry::exists(const QString &codigo, bool *ok)
{
    db::Query q(m_db);
    const bool ran = q.run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Codigo = :c").arg(m_kind.item->catalogue),
                           {{QStringLiteral("c"), codigo}})
        && q.next();
    if (ok)
        *ok = ran;
    return ran && q.value(0).toLongLong() > 0;
}

// Adds up the rows that refer to the item in the tables of deletionGuard, as one SELECT of counts
// joined by "+". Returns -1 on a database error, so callers must test the sign before reading the
// result as a count. The list needs at least one entry, since a bare SELECT is rejected by the
// server.
qint64 ItemRegistry::guardCount(const QString &codigo, QString *error)
{
    QStringList parts;
    for (const CodeRef &r : m_kind.deletionGuard) {
        QString where = QStringLiteral("%1 = :c").arg(db::quoteIdentifier(r.codeColumn));
        // A table with a kind column holds codes of several kinds, and the same code may exist in
        // more than one; the letter keeps the others out of the count.
        if (!r.kindColumn.isEmpty())
            where += QStringLiteral(" AND %1 = :t").arg(db::quoteIdentifier(r.kindColumn));
        parts << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2)").arg(db::quoteIdentifier(r.table), where);
    }
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" + ")),
               {{QStringLiteral("c"), codigo}, {QStringLiteral("t"), QString(m_kind.item->letter)}})
        || !q.next()) {
        fail(error, q.lastError());
        return -1;
    }
    return q.value(0).toLongLong();
}

// Deletes the item with its dependent rows, or nothing. The callback names the reason in out
// before returning false, so NotFound and Restricted reach the caller as outcomes and not as
// database errors.
ItemRegistry::DeleteOutcome ItemRegistry::deleteItem(const QString &codigo, QString *error)
{
    QString err;
    const DeleteOutcome outcome = recordOutcome(
        m_db, DeleteOutcome::Deleted, DeleteOutcome::Failed, [&](QSqlError *e, DeleteOutcome &out) {
        db::Query lock(m_db);
        // Locks the catalogue row before counting references. saveExtraEntry and deleteExtraEntry
        // lock the same row, so they wait for a deletion in progress and the deletion waits for
        // them.
        if (!runOr(lock, QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE").arg(m_kind.item->catalogue),
                   {{QStringLiteral("c"), codigo}}, e))
            return false;
        if (!lock.next()) {
            out = DeleteOutcome::NotFound;
            return false;
        }
        QString gerr;
        const qint64 n = guardCount(codigo, &gerr);
        if (n != 0) {
            // A positive count means the item is still referred to; -1 means the count itself
            // failed, and only then is there a message to pass on.
            out = n > 0 ? DeleteOutcome::Restricted : DeleteOutcome::Failed;
            if (n < 0)
                err = gerr;
            return false;
        }
        // Dependent rows go first and the catalogue row last. bloqueio is shared between kinds, so
        // its rows are also matched by the kind's letter.
        QStringList statements{
            QStringLiteral("DELETE FROM %1 WHERE Codigo = :c").arg(m_kind.item->unitsTable),
            QStringLiteral("DELETE FROM bloqueio WHERE Codigo = :c AND Tipo = :t"),
            QStringLiteral("DELETE FROM %1 WHERE Codigo = :c").arg(m_kind.extraTable)};
        if (!m_kind.testsTable.isEmpty())
            statements << QStringLiteral("DELETE FROM %1 WHERE Codigo = :c").arg(m_kind.testsTable);
        if (m_kind.hasComposition)
            statements << QStringLiteral("DELETE FROM %1 WHERE Codigo = :c").arg(m_kind.compositionTable);
        statements << QStringLiteral("DELETE FROM %1 WHERE Codigo = :c").arg(m_kind.item->catalogue);
        return runEach(m_db, statements, {{QStringLiteral("c"), codigo}, {QStringLiteral("t"), QString(m_kind.item->letter)}}, e);
    }, &err);
    if (error)
        *error = err;
    return outcome;
}

// Tries three matches from strict to loose and stops at the first hit: the exact name, the answer
// as a padded code, then a name containing the answer. The third member of the result is true only
// for the loose match, so the caller can tell it from the others.
ItemRegistry::Search ItemRegistry::procurar(const QString &answer)
{
    Search s;
    const QString cat = m_kind.item->catalogue;
    // A failed read is told, not taken for "not found" (or for a later, looser match).
    auto failed = [&s](const db::Query &q) {
        s.error = db::errorText(q.lastError());
        return s;
    };
    db::Query q(m_db);
    // A quick test whether some name is equal by the table's own comparison; only then are all
    // such rows read to find the one with the same case.
    if (!q.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Nome = :n ORDER BY Codigo LIMIT 1").arg(cat),
               {{QStringLiteral("n"), answer}}))
        return failed(q);
    if (q.next()) {
        // The table compares without case; the exact name is checked here.
        db::Query exact(m_db);
        if (!exact.run(QStringLiteral("SELECT Codigo, Nome FROM %1 WHERE Nome = :n ORDER BY Codigo").arg(cat),
                       {{QStringLiteral("n"), answer}}))
            return failed(exact);
        while (exact.next())
            if (exact.value(1).toString() == answer)
                return {true, exact.value(0).toString(), false, {}};
    }
    // An answer of "12" that is nobody's exact name is looked up as code "00000012".
    const QString padded = answer.rightJustified(8, QLatin1Char('0'));
    db::Query c(m_db);
    if (!c.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c").arg(cat), {{QStringLiteral("c"), padded}}))
        return failed(c);
    if (c.next())
        return {true, c.value(0).toString(), false, {}};
    db::Query p(m_db);
    // Both sides are in upper case, so case does not matter here. Several matches give the first
    // by name and then by code; an empty answer that gets this far matches any non-null name.
    if (!p.run(QStringLiteral("SELECT Codigo FROM %1 WHERE UPPER(Nome) LIKE :p ORDER BY Nome, Codigo LIMIT 1").arg(cat),
               {{QStringLiteral("p"), likeContains(answer.toUpper())}}))
        return failed(p);
    if (p.next())
        return {true, p.value(0).toString(), true, {}};
    return s;
}

// Copies the catalogue's VidaUtil into the item's rows of each table in revalidate. Without a
// catalogue row the subquery yields NULL, and that is what gets written. Returns false if one
// update failed; with several failures *error keeps the last.
bool ItemRegistry::revalidaVidaUtil(const QString &codigo, QString *error)
{
    // Each statement on its own, as before: a failing one does not stop the other.
    bool all = true;
    for (const QString &table : m_kind.revalidate) {
        db::Query q(m_db);
        if (!q.run(QStringLiteral("UPDATE %1 SET vidautil = (SELECT VidaUtil FROM %2 WHERE Codigo = :c) WHERE Codigo = :c")
                       .arg(table, m_kind.item->catalogue),
                   {{QStringLiteral("c"), codigo}})) {
            all = false;
            fail(error, q.lastError());
        }
    }
    return all;
}

// An empty result means either that no unit has this number or that the read failed; only *error
// tells which. If several items hold the number, the lowest code is returned.
QString ItemRegistry::itemOfAsset(const QString &patrimonio, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Patrimonio = :p ORDER BY Codigo LIMIT 1").arg(m_kind.item->unitsTable),
               {{QStringLiteral("p"), patrimonio.trimmed()}})) {
        fail(error, q.lastError());
        return QString();
    }
    return q.next() ? q.value(0).toString() : QString();
}

keychange::Result ItemRegistry::changeCode(const QString &oldCode, const QString &newCode)
{
    return keychange::run(m_db, m_kind.codeChangePlan(), oldCode, newCode);
}

// The switch has no default, so compilers that check enum switches can point at a new Lookup value
// without a case. The return after it gives an empty list for a value outside the enum.
QStringList ItemRegistry::lookup(Lookup which)
{
    switch (which) {
    case Lookup::Unidade: return columnValues(m_db, QStringLiteral("Unidade"), QStringLiteral("unidade"));
    case Lookup::TipoMaterial: return columnValues(m_db, QStringLiteral("Tipo"), QStringLiteral("tipomaterial"));
    case Lookup::TipoUso: return columnValues(m_db, QStringLiteral("TipoUso"), QStringLiteral("tipo"));
    case Lookup::Localizacao: return columnValues(m_db, QStringLiteral("Localizacao"), QStringLiteral("localizacao"));
    case Lookup::Proprietario: return columnValues(m_db, QStringLiteral("nome"), QStringLiteral("propriet"));
    }
    return {};
}

// Pairs hold the code first and the group name second. A failed read gives the same empty list as
// an empty table.
QList<QPair<QString, QString>> ItemRegistry::epiGroups()
{
    QList<QPair<QString, QString>> out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT codigo, grupo FROM grupoepi ORDER BY grupo")))
        while (q.next())
            out << qMakePair(q.value(0).toString(), q.value(1).toString());
    return out;
}

// The first entry does not come from the table, so the list has it even when the read fails or no
// colour is stored.
QStringList ItemRegistry::colours()
{
    QStringList out{QStringLiteral("Não aplicável")};
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT DISTINCT Cor FROM epi WHERE Cor IS NOT NULL AND Cor <> '' ORDER BY Cor")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// Returns the item's entries by date, with Numero deciding within a day. An empty list can also
// mean a failed read, which *error tells.
QList<ExtraEntry> ItemRegistry::extraEntries(const QString &codigo, QString *error)
{
    QList<ExtraEntry> out;
    const bool epi = m_kind.isEpi;
    db::Query q(m_db);
    // The last three columns are asked for only when the kind is EPI. The values are read by
    // position below, so new columns belong after Local or the indexes must follow.
    if (!q.run(QStringLiteral("SELECT Numero, Data, Codigo, Quantidade, Descricao, Local%1 FROM %2 WHERE Codigo = :c "
                              "ORDER BY Data, Numero")
                   .arg(epi ? QStringLiteral(", CA, dataca, fabricante") : QString(), m_kind.extraTable),
               {{QStringLiteral("c"), codigo}})) {
        fail(error, q.lastError());
        return out;
    }
    while (q.next()) {
        ExtraEntry e;
        e.numero = q.value(0).toInt();
        e.data = q.value(1).toDate();
        e.codigo = q.value(2).toString();
        e.quantidade = q.value(3).toDouble();
        e.descricao = q.value(4).toString();
        e.local = q.value(5).toString();
        if (epi) {
            e.ca = q.value(6).toString();
            e.dataca = q.value(7).toDate();
            e.fabricante = q.value(8).toString();
        }
        out << e;
    }
    return out;
}

namespace {

// The storage locations' registry rows in share mode, in name order, before the
// catalogue row is locked (CONTRACTS.md's order). A name the entry meanwhile changed
// to is locked later by the movement itself.
bool lockLocationsFirst(QSqlDatabase db, const ItemKind &kind, const QString &codigo, QStringList places,
                        QSqlError *e, QString *refusal)
{
    // Blank names are not locations to lock.
    places.removeAll(QString());
    // Each transaction takes its locations in the same order. Otherwise one entry moving stock
    // from A to B and another from B to A could each hold what the other waits for.
    std::sort(places.begin(), places.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QString last;
    for (const QString &p : std::as_const(places)) {
        // After the sort, equal names are neighbours, so comparing with the last one is enough:
        // "geral" and "Geral" are locked once.
        if (!last.isNull() && p.compare(last, Qt::CaseInsensitive) == 0)
            continue;
        last = p;
        if (!StockService::lockLocationIn(db, kind, codigo, p, e, refusal))
            return false;
    }
    return true;
}

// Where an extra entry moves stock: its own location, the item's when it has none
// ("Geral" when the item has none either), and the one it held before. Read without
// locks, only to take the location locks first.
QStringList entryPlaces(QSqlDatabase db, const registry::RegistryKind &k, const QString &codigo, const QString &local,
                        int numero, QSqlError *e, bool *ok)
{
    QStringList out;
    db::Query item(db);
    *ok = item.run(QStringLiteral("SELECT Localizacao FROM %1 WHERE Codigo = :c").arg(k.item->catalogue),
                   {{QStringLiteral("c"), codigo}});
    if (!*ok) {
        *e = item.lastError();
        return out;
    }
    QString itemLocal = item.next() ? item.value(0).toString().trimmed() : QString();
    if (itemLocal.isEmpty())
        itemLocal = QStringLiteral("Geral");
    // Entry 7 being moved from "A" to "B" gives {"B", "A"}. An item missing from the catalogue
    // gives "Geral" here; saveExtraEntry finds out about it later, under the lock.
    out << (local.trimmed().isEmpty() ? itemLocal : local);
    if (numero > 0) {
        db::Query old(db);
        *ok = old.run(QStringLiteral("SELECT Local FROM %1 WHERE Numero = :n").arg(k.extraTable),
                      {{QStringLiteral("n"), numero}});
        if (!*ok) {
            *e = old.lastError();
            return out;
        }
        // A blank old location adds nothing, because saving then treats the new location as the
        // old one.
        if (old.next() && !old.value(0).toString().trimmed().isEmpty())
            out << old.value(0).toString();
    }
    return out;
}

} // namespace

// Inserts the entry when numero is 0 or less, otherwise updates it, and moves stock by the
// difference in the same transaction, so entry and stock change together or not at all. On success
// the caller's entry receives the new number and the location actually used; on failure it stays
// as it was.
bool ItemRegistry::saveExtraEntry(ExtraEntry &entry, QString *error)
{
    QString err;
    ExtraEntry saved = entry;
    const bool done = db::inTransaction(m_db, [&](QSqlError *e) {
        // Starts from the caller's values whenever the callback runs, so nothing filled in by an
        // earlier run is carried over.
        saved = entry;
        bool read = false;
        const QStringList places = entryPlaces(m_db, m_kind, saved.codigo, saved.local, saved.numero, e, &read);
        if (!read)
            return false;
        QString refused;
        if (!lockLocationsFirst(m_db, *m_kind.item, saved.codigo, places, e, &refused)) {
            err = refused;
            return false;
        }
        // Then the catalogue row: every entry of the item waits here.
        db::Query item(m_db);
        if (!item.run(QStringLiteral("SELECT Localizacao FROM %1 WHERE Codigo = :c FOR UPDATE").arg(m_kind.item->catalogue),
                      {{QStringLiteral("c"), saved.codigo}})) {
            *e = item.lastError();
            return false;
        }
        if (!item.next()) {
            err = QStringLiteral("Item não cadastrado!");
            return false;
        }
        QString itemLocal = item.value(0).toString().trimmed();
        if (itemLocal.isEmpty())
            itemLocal = QStringLiteral("Geral");
        // The resolved location is also what gets stored, so the row names the place where the
        // stock went.
        if (saved.local.trimmed().isEmpty())
            saved.local = itemLocal;
        double oldQ = 0;
        QString oldLocal;
        if (saved.numero > 0) {
            db::Query old(m_db);
            // Reads the old quantity under a lock, so the difference is taken from what is stored
            // now and not from what a window loaded earlier. Matching the code as well refuses a
            // number that belongs to another item.
            if (!old.run(QStringLiteral("SELECT Quantidade, Local FROM %1 WHERE Numero = :n AND Codigo = :c FOR UPDATE")
                             .arg(m_kind.extraTable),
                         {{QStringLiteral("n"), saved.numero}, {QStringLiteral("c"), saved.codigo}})) {
                *e = old.lastError();
                return false;
            }
            if (!old.next()) {
                err = QStringLiteral("Registro de entrada não encontrado!");
                return false;
            }
            oldQ = old.value(0).toDouble();
            oldLocal = old.value(1).toString();
            if (oldLocal.trimmed().isEmpty())
                oldLocal = saved.local; // filling an empty location moves nothing
        }
        QString refusal;
        auto move = [&](const QString &local, double q) {
            // A zero quantity needs no stock movement, for instance when only the description
            // changed.
            if (qFuzzyIsNull(q))
                return true;
            return StockService::movimentaEstoqueIn(m_db, *m_kind.item, saved.codigo, local, q, e, &refusal);
        };
        // Changing 10 to 15 in the same place moves +5. Changing it while going from "A" to "B"
        // moves -10 at "A" and +15 at "B". A new entry has oldQ 0 and takes the last branch with
        // its whole quantity.
        const bool sameLocal = saved.numero > 0 && oldLocal.compare(saved.local, Qt::CaseInsensitive) == 0;
        if (saved.numero > 0 && !sameLocal) {
            if (!move(oldLocal, -oldQ))
                return err = refusal, false;
            if (!move(saved.local, saved.quantidade))
                return err = refusal, false;
        } else if (!move(saved.local, saved.quantidade - oldQ)) {
            return err = refusal, false;
        }
        const bool epi = m_kind.isEpi;
        QVariantMap b{{QStringLiteral("d"), saved.data}, {QStringLiteral("c"), saved.codigo},
                      {QStringLiteral("q"), saved.quantidade}, {QStringLiteral("ds"), saved.descricao},
                      {QStringLiteral("l"), saved.local}};
        // These values are bound only when the statement below names their placeholders.
        if (epi) {
            b.insert(QStringLiteral("ca"), saved.ca);
            b.insert(QStringLiteral("dca"), saved.dataca);
            b.insert(QStringLiteral("f"), saved.fabricante);
        }
        db::Query w(m_db);
        if (saved.numero > 0) {
            b.insert(QStringLiteral("n"), saved.numero);
            if (!w.run(QStringLiteral("UPDATE %1 SET Data = :d, Quantidade = :q, Descricao = :ds, Local = :l%2 "
                                      "WHERE Numero = :n AND Codigo = :c")
                           .arg(m_kind.extraTable,
                                epi ? QStringLiteral(", CA = :ca, dataca = :dca, fabricante = :f") : QString()),
                       b)) {
                *e = w.lastError();
                return false;
            }
        } else {
            if (!w.run(QStringLiteral("INSERT INTO %1 (Data, Codigo, Quantidade, Descricao, Local%2) "
                                      "VALUES (:d, :c, :q, :ds, :l%3)")
                           .arg(m_kind.extraTable, epi ? QStringLiteral(", CA, dataca, fabricante") : QString(),
                                epi ? QStringLiteral(", :ca, :dca, :f") : QString()),
                       b)) {
                *e = w.lastError();
                return false;
            }
            // The generated number goes into the copy and reaches the caller only if the
            // transaction succeeds.
            saved.numero = w.lastInsertId().toInt();
        }
        return true;
    }, error ? error : nullptr);
    // A message already set for a database error is kept; the refusal text fills *error only when
    // it is empty.
    if (done)
        entry = saved;
    else if (error && error->isEmpty())
        *error = err;
    return done;
}

// Takes the entry's quantity back out of stock and deletes the row in one transaction. If the
// stock movement is refused, the row stays. An entry that no longer exists counts as success, so
// deleting twice does no harm.
bool ItemRegistry::deleteExtraEntry(int numero, QString *error)
{
    QString err;
    const bool done = db::inTransaction(m_db, [&](QSqlError *e) {
        db::Query row(m_db);
        // Read without a lock, just to learn the item: the locations and the catalogue row have to
        // be locked before the entry row, as in saveExtraEntry.
        if (!row.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Numero = :n").arg(m_kind.extraTable),
                     {{QStringLiteral("n"), numero}})) {
            *e = row.lastError();
            return false;
        }
        if (!row.next())
            return true; // already gone
        const QString codigo = row.value(0).toString();
        bool read = false;
        // The empty location makes entryPlaces include the item's own one, which is needed if the
        // entry's location turns out to be blank.
        const QStringList places = entryPlaces(m_db, m_kind, codigo, QString(), numero, e, &read);
        if (!read)
            return false;
        QString refused;
        if (!lockLocationsFirst(m_db, *m_kind.item, codigo, places, e, &refused)) {
            err = refused;
            return false;
        }
        db::Query item(m_db);
        if (!item.run(QStringLiteral("SELECT Localizacao FROM %1 WHERE Codigo = :c FOR UPDATE").arg(m_kind.item->catalogue),
                      {{QStringLiteral("c"), codigo}})) {
            *e = item.lastError();
            return false;
        }
        // Unlike saving, deleting goes on when the catalogue row is missing, with "Geral" as the
        // fallback location.
        QString itemLocal = item.next() ? item.value(0).toString().trimmed() : QString();
        if (itemLocal.isEmpty())
            itemLocal = QStringLiteral("Geral");
        db::Query old(m_db);
        if (!old.run(QStringLiteral("SELECT Quantidade, Local FROM %1 WHERE Numero = :n FOR UPDATE").arg(m_kind.extraTable),
                     {{QStringLiteral("n"), numero}})) {
            *e = old.lastError();
            return false;
        }
        // The entry may have been deleted while this transaction waited for the locks; its stock
        // must not be taken out a second time.
        if (!old.next())
            return true;
        QString local = old.value(1).toString();
        if (local.trimmed().isEmpty())
            local = itemLocal;
        QString refusal;
        const double q = old.value(0).toDouble();
        // The sign is reversed: an entry of 10 moves -10, and one of zero skips the stock call and
        // is simply deleted.
        if (!qFuzzyIsNull(q) && !StockService::movimentaEstoqueIn(m_db, *m_kind.item, codigo, local, -q, e, &refusal)) {
            err = refusal;
            return false;
        }
        db::Query d(m_db);
        if (!d.run(QStringLiteral("DELETE FROM %1 WHERE Numero = :n").arg(m_kind.extraTable), {{QStringLiteral("n"), numero}})) {
            *e = d.lastError();
            return false;
        }
        return true;
    }, error);
    if (!done && error && error->isEmpty())
        *error = err;
    return done;
}

// Merges names from three tables, suppliers first, then purchases, then returns in retornoepi.
// Each source is sorted by itself, so the whole list is not.
QStringList ItemRegistry::extraManufacturers()
{
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QString &sql) {
        db::Query q(m_db);
        // A source that cannot be read is left out without a message, and the others are still
        // used.
        if (!q.run(sql))
            return;
        while (q.next()) {
            const QString v = q.value(0).toString();
            // Names that differ only in case or outer blanks count as one, and the first spelling
            // found is kept: "Abc " followed by "ABC" leaves "Abc ".
            const QString key = v.trimmed().toUpper();
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            out << v;
        }
    };
    add(QStringLiteral("SELECT Nome FROM fornecedores WHERE Nome IS NOT NULL ORDER BY Nome"));
    add(QStringLiteral("SELECT DISTINCT Fabricante FROM aquisicoes WHERE Fabricante IS NOT NULL ORDER BY Fabricante"));
    add(QStringLiteral("SELECT DISTINCT fabricante FROM retornoepi WHERE fabricante IS NOT NULL ORDER BY fabricante"));
    return out;
}

} // namespace tav::registry
