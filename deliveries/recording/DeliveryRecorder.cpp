/*
 * Records a delivery: takes the quantity out of its location, claims the numbered unit and writes
 * the pending row, along with the rows of a composite's components. record is the entry that opens
 * the transaction; inside it lockIn takes the shared locks in a fixed order and fills Locked, and
 * recordIn then makes the changes from what Locked holds. The functions ending in In work inside a
 * transaction the caller already has, so other operations can combine them. Database errors travel
 * through err, while refusals travel as a reason and a text, and RecordResult::settle joins both
 * into the final status.
 */
#include "deliveries/recording/DeliveryRecorder.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/status/UnitClaim.h"
#include "deliveries/rules/DeliveryRules.h"
#include "data/Columns.h"
#include "stock/core/StockService.h"

#include <QSet>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace tav::deliveries {
namespace {

QString t(const QString &name) { return db::quoteIdentifier(name); }

// The key under which lockIn stores a component list and recordIn finds it. The separator keeps
// pairs apart that would otherwise run together: code 10 with asset 07 gives E10|07, code 100 with
// asset 7 gives E100|7.
QString componentKey(const ItemKind &kind, const QString &codigo, const QString &patrimonio)
{
    return QString(kind.letter) + codigo + QChar('|') + patrimonio;
}

status::ItemKind statusKind(const ItemKind &kind)
{
    if (kind.letter == QChar('E'))
        return status::ItemKind::Epi;
    if (kind.letter == QChar('I'))
        return status::ItemKind::Misc;
    return status::ItemKind::Tool;
}

// An empty text compared as '' (a null QString would bind NULL).
QString nn(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// Cuts the seconds, so 14:35:50 becomes 14:35:00, and turns an invalid time into midnight.
// insertPendingIn stores the result and findPendingIn searches with it; both must go on using the
// same cut or duplicates would no longer match.
QTime minuteOf(const QTime &h) { return h.isValid() ? QTime(h.hour(), h.minute()) : QTime(0, 0); }

// Lets a caller report an error and return false in one statement; err may be null here.
bool fail(QSqlError *err, const QSqlError &e)
{
    if (err)
        *err = e;
    return false;
}

} // namespace

// Marks a rule-based refusal. settle leaves this status alone, so the reason and text set inside
// the transaction reach the caller.
void RecordResult::refuse(Reason why, const QString &text)
{
    status = Refused;
    reason = why;
    message = text;
}

// Call it once the transaction has ended. A commit wins over whatever the status was, a refusal is
// kept, and anything else becomes a database failure.
void RecordResult::settle(bool committed, const QString &error)
{
    if (committed) {
        status = Recorded;
        reason = None;
        return;
    }
    if (status != Refused) {
        status = Failed;
        reason = Database;
        message = error;
        // The insert may have set the counter before the failure; it would point to a row that was
        // not kept.
        contador = 0;
    }
}

QString DeliveryRecorder::duplicateMessage()
{
    return QStringLiteral("Entrega do item não pode ser realizada. Tente novamente!");
}

// Returns an empty text when the values are acceptable, otherwise the text of the first check that
// fails. record calls it before opening a transaction, and recordIn calls it again for callers
// that enter there directly.
QString DeliveryRecorder::valuesRefusal(const DeliveryEntry &e)
{
    // An invalid day would be stored as a NULL date, and the row would drop out of
    // every period list; year 1 or 9999 out of them just the same. The return date and
    // the CA's validity follow from the registries (life, CA) and keep their own rules.
    if (!values::isQuantity(e.quantidade))
        return values::invalidQuantity();
    if (!values::isDate(e.data))
        return values::invalidDate();
    if (e.valordia && !values::isValue(*e.valordia))
        return values::invalidValue();
    return {};
}

// The return date to store when none is usable differs by kind: EPI rows get dataVazia(), the
// others NULL. For the others 1900-01-01 itself counts as no date, since the comparison is strict;
// 1900-01-02 is kept.
QVariant dataDevolverDaEntrega(const ItemKind &kind, const QDate &given)
{
    if (kind.letter == QChar('E'))
        return given.isValid() && given > dataVazia() ? given : dataVazia();
    if (given.isValid() && given > QDate(1900, 1, 1))
        return given;
    // A null variant that still carries the date type, bound as NULL.
    return QVariant(QMetaType(QMetaType::QDate));
}

// Success with an empty list is the normal answer for a kind without a composition table or a
// delivery without an asset number. The inner join also drops components whose code has no
// catalogue row, and the statement skips those with no location, as there is no place to take them
// from.
bool DeliveryRecorder::componentsOf(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo,
                                    const QString &patrimonio, QVector<Component> *out, QSqlError *err)
{
    out->clear();
    const ItemKindDelivery &d = itemkind::delivery(kind);
    if (d.compositionTable.isEmpty() || patrimonio.trimmed().isEmpty())
        return true;
    // The composite's own rows: its code and its asset number.
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT c.coditem, c.patitem, COALESCE(c.Quantidade, 0), i.Localizacao, i.%1, "
                              "%2, COALESCE(i.%3, 0), COALESCE(i.valordia, 0) FROM %4 c JOIN %5 i ON i.Codigo = c.coditem "
                              "WHERE c.Codigo = :c AND c.Patrimonio = :p AND c.coditem <> '' "
                              "AND COALESCE(i.Localizacao, '') <> '' ORDER BY c.Contador")
                   .arg(t(d.useColumn), d.writesUnidade ? QStringLiteral("i.Unidade") : QStringLiteral("NULL"),
                        t(kind.lifeColumn), t(d.compositionTable), t(kind.catalogue)),
               {{"c", codigo}, {"p", patrimonio}}))
        return fail(err, q.lastError());
    // The eight fields are read by position. Where the kind has no Unidade, the statement selects
    // NULL to hold its place. A NULL component quantity arrives as 0, and recordIn passes over it.
    while (q.next()) {
        Component c;
        db::readFields(q, c.codigo, c.patrimonio, c.quantidade, c.local, c.uso, c.unidade, c.vidaUtil, c.valordia);
        out->push_back(c);
    }
    return true;
}

// Collects everything the entries will touch before taking the first lock, then locks locations,
// employees and catalogue rows in that order, each group sorted. Two workstations delivering
// overlapping items thus wait for one another instead of each holding what the other needs.
// Several entries may be passed at once, and sets remove their repeats. False with an empty
// refusal means a database error.
bool DeliveryRecorder::lockIn(QSqlDatabase dbc, const QVector<DeliveryEntry> &entries, const RecordOptions &options,
                              Locked *locked, QSqlError *err, QString *refusal, RecordResult::Reason *reason)
{
    QSet<QString> locais;
    QSet<QString> matriculas;
    QHash<QChar, QSet<QString>> codes;
    for (const DeliveryEntry &e : entries) {
        locais.insert(e.local);
        matriculas.insert(e.matricula);
        codes[e.kind->letter].insert(e.codigo);
        // The components have to be known now, because their locations and codes belong in the
        // same sorted passes as those of the main items.
        if (options.components) {
            QVector<Component> comps;
            if (!componentsOf(dbc, *e.kind, e.codigo, e.patrimonio, &comps, err))
                return false;
            for (const Component &c : comps) {
                locais.insert(c.local);
                codes[e.kind->letter].insert(c.codigo);
            }
            // recordIn works from this stored list, so it handles the same components whose rows
            // were locked here.
            locked->components.insert(componentKey(*e.kind, e.codigo, e.patrimonio), comps);
        }
    }
    // 0. the storage locations' registry rows, in share mode.
    QStringList sortedLocais(locais.begin(), locais.end());
    // A QSet has no defined order, so without the sort two transactions could lock the same rows
    // in opposite orders.
    std::sort(sortedLocais.begin(), sortedLocais.end());
    for (const QString &l : sortedLocais) {
        if (l.isEmpty())
            continue;
        // The query is run for its lock; whether a row came back is not looked at.
        db::Query q(dbc);
        if (!q.run(QStringLiteral("SELECT 1 FROM localizacao WHERE Localizacao = :l LOCK IN SHARE MODE"), {{"l", l}}))
            return fail(err, q.lastError());
    }
    // 1. the employees, in share mode.
    QStringList sortedMat(matriculas.begin(), matriculas.end());
    std::sort(sortedMat.begin(), sortedMat.end());
    for (const QString &m : sortedMat) {
        db::Query q(dbc);
        if (!q.run(QStringLiteral("SELECT Setor, Supervisores FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
                   {{"m", m}}))
            return fail(err, q.lastError());
        if (!q.next()) {
            if (refusal)
                *refusal = QStringLiteral("Empregado não cadastrado");
            if (reason)
                *reason = RecordResult::EmployeeMissing;
            return false;
        }
        // Sector and supervisors are kept so that the pending rows copy values read under the
        // lock.
        locked->employees.insert(m, {q.value(0).toString(), q.value(1).toString()});
    }
    // 2. the catalogue rows, for update, in code order per kind (kinds in F, E, I order).
    for (const ItemKind *k : itemkind::all()) {
        if (!codes.contains(k->letter))
            continue;
        // Main items and components of a kind share one list, so a code that is both is locked
        // once and in its sorted place.
        QStringList list(codes[k->letter].begin(), codes[k->letter].end());
        std::sort(list.begin(), list.end());
        for (const QString &c : list) {
            db::Query q(dbc);
            if (!q.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE").arg(t(k->catalogue)),
                       {{"c", c}}))
                return fail(err, q.lastError());
            if (!q.next()) {
                bool main = false;
                // A code missing from the catalogue stops the delivery if an entry names it; one
                // that came in just as a component does not. The kind is compared by address, so
                // each entry must point to the object that itemkind::all() lists, not to a copy.
                for (const DeliveryEntry &e : entries)
                    main = main || (e.kind == k && e.codigo == c);
                if (main) {
                    if (refusal)
                        *refusal = textsOf(*k).naoCadastrado;
                    if (reason)
                        *reason = RecordResult::ItemMissing;
                    return false;
                }
            }
        }
    }
    return true;
}

// Looks for a pending row of the same employee, item, asset number, date and minute. The quantity
// is not compared, so 2 and then 5 of an item within one minute still match. contador receives the
// lowest matching counter, or 0 when there is none.
bool DeliveryRecorder::findPendingIn(QSqlDatabase dbc, const DeliveryEntry &e, int *contador, QSqlError *err)
{
    const ItemKindDelivery &d = itemkind::delivery(*e.kind);
    QString sql = QStringLiteral("SELECT %3 FROM %1 WHERE Matricula = :m AND Codigo = :c AND %2 = :d AND Hora = :h "
                                 "AND COALESCE(Patrimonio, '') = :p")
                      .arg(t(d.pendingTable), t(d.pendingDate), t(d.pendingCounter));
    // The asset number is bound as '' rather than NULL, because the statement compares it with
    // COALESCE(Patrimonio, '') and an equality with NULL matches nothing.
    QVariantMap binds{{"m", e.matricula}, {"c", e.codigo}, {"d", e.data}, {"h", minuteOf(e.hora)},
                      {"p", nn(e.patrimonio)}};
    // For tables with a term, the contract must match as well, so the same item given under two
    // contracts in one minute is no duplicate.
    if (d.pendingHasTerm) {
        // TermoI " " and "N" as the window tests it; a row written without it counts too.
        sql += QStringLiteral(" AND COALESCE(Contrato, '') = :k AND COALESCE(TermoI, ' ') IN (' ', 'N')");
        binds.insert(QStringLiteral("k"), nn(e.contrato));
    }
    sql += QStringLiteral(" ORDER BY %1 LIMIT 1").arg(t(d.pendingCounter));
    db::Query q(dbc);
    if (!q.run(sql, binds))
        return fail(err, q.lastError());
    *contador = q.next() ? q.value(0).toInt() : 0;
    return true;
}

// A yes-or-no form of findPendingIn. duplicate is written only when the query succeeds; on false
// it keeps its former value.
bool DeliveryRecorder::isDuplicateIn(QSqlDatabase dbc, const DeliveryEntry &e, bool *duplicate, QSqlError *err)
{
    int contador = 0;
    if (!findPendingIn(dbc, e, &contador, err))
        return false;
    *duplicate = contador != 0;
    return true;
}

// Writes one pending row, for a main item, a component or an owed item being moved. It checks
// neither stock nor duplicates and claims no unit: the caller does that first, in the same
// transaction. The column list is built as it goes, since the kinds differ in table, column names
// and optional columns.
bool DeliveryRecorder::insertPendingIn(QSqlDatabase dbc, const DeliveryEntry &e, const EmployeeRow &employee,
                                       int *contador, QSqlError *err)
{
    const ItemKind &kind = *e.kind;
    const ItemKindDelivery &d = itemkind::delivery(kind);
    // The item's own columns come from its catalogue row, read under its lock.
    db::Query item(dbc);
    if (!item.run(QStringLiteral("SELECT %1, %2 FROM %3 WHERE Codigo = :c")
                      .arg(t(d.useColumn), d.writesUnidade ? QStringLiteral("Unidade") : QStringLiteral("NULL"),
                           t(kind.catalogue)),
                  {{"c", e.codigo}}))
        return fail(err, item.lastError());
    // Without a catalogue row the insert still goes ahead, with NULL for the values that would
    // have come from it.
    const bool found = item.next();
    const QVariant uso = found ? item.value(0) : QVariant();
    const QVariant unidade = found ? item.value(1) : QVariant();

    QStringList cols;
    QVariantMap binds;
    // The bind name is taken from the list size before the column is appended, so the first column
    // gets v0 and the second v1. The loop further down rebuilds the placeholders from the same
    // index; columns must therefore be added through add alone.
    auto add = [&](const QString &col, const QVariant &v) {
        const QString name = QStringLiteral("v%1").arg(cols.size());
        cols << col;
        binds.insert(name, v);
    };
    add(QStringLiteral("Codigo"), e.codigo);
    add(QStringLiteral("Quantidade"), e.quantidade);
    add(QStringLiteral("Matricula"), e.matricula);
    // A use given by the entry, such as the Normal that OwedItems::move sets, takes precedence
    // over the one in the catalogue.
    add(QStringLiteral("Uso"), e.uso ? QVariant(*e.uso) : uso);
    add(QStringLiteral("Motivo"), e.motivo);
    add(d.sectorColumn, employee.setor);
    // One flag governs two columns: a table that stores the unit of measure also stores the
    // supervisors.
    if (d.writesUnidade) {
        add(QStringLiteral("Unidade"), unidade);
        add(QStringLiteral("Supervisor"), employee.supervisores);
    }
    add(QStringLiteral("Patrimonio"), e.patrimonio);
    add(QStringLiteral("Recibo"), e.recibo);
    add(QStringLiteral("PResponsa"), e.usuario);
    add(QStringLiteral("Local"), e.local);
    // An absent optional value leaves its column out of the statement altogether, so the table's
    // own default applies instead of an explicit NULL. The CA and life columns below work the same
    // way.
    if (d.writesDailyValue && e.valordia)
        add(QStringLiteral("valordia"), *e.valordia);
    if (d.writesCA && e.ca) {
        add(QStringLiteral("CA"), *e.ca);
        // A CA without a valid expiry date is stored with dataVazia(), so the two columns are
        // written together or not at all.
        add(QStringLiteral("DtVenceCA"), e.dtVenceCA.isValid() ? e.dtVenceCA : dataVazia());
    }
    add(QStringLiteral("Contrato"), e.contrato);
    add(d.pendingDate, e.data);
    add(QStringLiteral("Hora"), minuteOf(e.hora));
    add(d.returnDate, dataDevolverDaEntrega(kind, e.dtDevolver));
    if (e.vidaUtil)
        add(d.pendingLife, *e.vidaUtil);

    QStringList quoted, params;
    for (int i = 0; i < cols.size(); ++i) {
        quoted << t(cols.at(i));
        params << QStringLiteral(":v%1").arg(i);
    }
    db::Query ins(dbc);
    if (!ins.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(t(d.pendingTable), quoted.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                 binds))
        return fail(err, ins.lastError());
    // The new row's auto-increment number. A caller with no use for it may pass null.
    if (contador)
        *contador = ins.lastInsertId().toInt();
    return true;
}

// Adds to an existing pending row instead of writing another. The sum is made by the database, so
// it does not depend on a quantity read earlier, and a NULL quantity counts as 0: adding 3 gives
// 3. Stock is not touched here.
bool DeliveryRecorder::mergeIntoPendingIn(QSqlDatabase dbc, const ItemKind &kind, int contador, double q,
                                          QSqlError *err)
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    db::Query up(dbc);
    if (!up.run(QStringLiteral("UPDATE %1 SET Quantidade = COALESCE(Quantidade, 0) + :q WHERE %2 = :n")
                    .arg(t(d.pendingTable), t(d.pendingCounter)),
                {{"q", q}, {"n", contador}}))
        return fail(err, up.lastError());
    return true;
}

// Closes the open releases of this employee for this item by dating them with the delivery.
// Finding none is a success too. Rows that already have a date are left as they are, so repeating
// the call does not overwrite it.
bool DeliveryRecorder::closeReleasesIn(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo,
                                       const QString &matricula, const QDate &data, int *closed, QSqlError *err)
{
    db::Query up(dbc);
    if (!up.run(QStringLiteral("UPDATE dideduzov SET DataDevolve = :d WHERE Tipo = :t AND Codigo = :c "
                               "AND Matricula = :m AND DataDevolve IS NULL"),
                {{"d", data}, {"t", QString(kind.letter)}, {"c", codigo}, {"m", matricula}}))
        return fail(err, up.lastError());
    // Adds to the count instead of setting it, because recordIn passes the same counter for the
    // main item and each component; it must start at 0.
    if (closed)
        *closed += up.numRowsAffected();
    return true;
}

// Needs the Locked that lockIn filled in this same transaction for this entry and these options.
// Missing data would not be noticed: the employee would come out blank and the component list
// empty. A false return can follow stock already taken, so the caller must roll back. Refusals go
// to r and database errors to err.
bool DeliveryRecorder::recordIn(QSqlDatabase dbc, const DeliveryEntry &e, const Locked &locked,
                                const RecordOptions &options, RecordResult *r, QSqlError *err)
{
    const ItemKind &kind = *e.kind;
    const EmployeeRow employee = locked.employees.value(e.matricula);
    QString refusal = valuesRefusal(e);
    if (!refusal.isEmpty()) {
        r->refuse(RecordResult::Invalid, refusal);
        return false;
    }
    // 3. stock at the location, checked again under its lock.
    if (options.belowZero) {
        // With belowZero set the quantity goes out as a negative movement, and no sufficiency test
        // is made here. Otherwise retiraDoLocalIn below can refuse for lack of stock.
        if (!StockService::movimentaEstoqueIn(dbc, kind, e.codigo, e.local, -e.quantidade, err, &refusal)) {
            if (!refusal.isEmpty())
                r->refuse(RecordResult::Invalid, refusal);
            return false;
        }
    } else {
        bool insufficient = false;
        double saldo = 0;
        if (!StockService::retiraDoLocalIn(dbc, kind, e.codigo, e.local, e.quantidade, err, &refusal,
                                           &insufficient, &saldo)) {
            if (err && err->type() != QSqlError::NoError)
                return false;
            // Kept in the result so that the caller can show the balance next to the refusal.
            r->saldo = saldo;
            if (insufficient)
                r->refuse(RecordResult::NotEnoughStock, saldoLocal(kind, saldo, e.quantidade).text);
            else
                r->refuse(RecordResult::Invalid, refusal);
            return false;
        }
    }
    // EntregaDuplicada after SaldoLocal, as the window tells them; the catalogue lock
    // makes a second workstation's row of the same minute visible here.
    if (options.checkDuplicate) {
        bool dup = false;
        if (!isDuplicateIn(dbc, e, &dup, err))
            return false;
        if (dup) {
            r->refuse(RecordResult::Duplicate, duplicateMessage());
            return false;
        }
    }
    // 4. the unit, claimed and its state computed again under its row lock.
    if (!e.patrimonio.isEmpty()) {
        const status::Claim c = status::claimUnit(dbc, statusKind(kind), {e.codigo, e.patrimonio});
        if (!c.ok()) {
            if (c.refusal == status::Claim::DatabaseError)
                return fail(err, c.error);
            r->refuse(RecordResult::UnitTaken, c.message());
            return false;
        }
    }
    // The components: each from its own location, its unit claimed before any row is
    // written (a component's status follows its composite's pending row otherwise).
    QVector<DeliveryEntry> accepted;
    if (options.components) {
        const QVector<Component> comps = locked.components.value(componentKey(kind, e.codigo, e.patrimonio));
        for (const Component &c : comps) {
            // Starts as a copy of the main entry, so the component shares its employee, date,
            // hour, reason and contract. The code, asset number, quantity, location, life and
            // daily value are then replaced by its own.
            DeliveryEntry ce = e;
            ce.codigo = c.codigo;
            ce.patrimonio = c.patrimonio;
            ce.quantidade = c.quantidade;
            ce.local = c.local;
            ce.vidaUtil = c.vidaUtil;
            ce.valordia = c.valordia;
            // The CA belongs to the main item; with it cleared, insertPendingIn writes neither CA
            // column for the component.
            ce.ca.reset();
            if (c.quantidade <= 0)
                continue;
            // Tested before the stock is touched, so a component already pending is skipped
            // without being taken out a second time. With a writer the pending table is not
            // consulted and dup stays false.
            bool dup = false;
            if (!options.writer && !isDuplicateIn(dbc, ce, &dup, err))
                return false;
            if (dup)
                continue;
            // A component short at its own location is left out without a word.
            bool insufficient = false;
            double saldo = 0;
            QString compRefusal;
            QSqlError compErr;
            if (!StockService::retiraDoLocalIn(dbc, kind, ce.codigo, ce.local, ce.quantidade, &compErr, &compRefusal,
                                               &insufficient, &saldo)) {
                // The separate error object tells a shortage, which skips this component, from a
                // database error, which ends the whole delivery. A skipped component thus leaves
                // nothing in err.
                if (compErr.type() != QSqlError::NoError)
                    return fail(err, compErr);
                continue;
            }
            if (!ce.patrimonio.isEmpty()) {
                const status::Claim claim = status::claimUnit(dbc, statusKind(kind), {ce.codigo, ce.patrimonio});
                if (claim.refusal == status::Claim::DatabaseError)
                    return fail(err, claim.error);
                // The withdrawal came before the claim, so a refused unit has to be undone by hand
                // while the delivery goes on: 10 held, 2 taken, 2 returned, 10 again. Unlike the
                // main item's unit, a component's unit being taken does not refuse the delivery.
                if (!claim.ok()) {
                    // The stock goes back: the component stays where it is.
                    if (!StockService::movimentaEstoqueIn(dbc, kind, ce.codigo, ce.local, ce.quantidade, err,
                                                          &compRefusal))
                        return false;
                    continue;
                }
            }
            // What gets here has its stock taken and its unit, if it has one, claimed; the row is
            // all that remains to be written.
            accepted.push_back(ce);
        }
    }
    // 5. the rows.
    if (options.writer) {
        if (!options.writer(e, false, employee, &r->contador, err))
            return false;
        for (const DeliveryEntry &ce : accepted) {
            int contador = 0;
            if (!options.writer(ce, true, employee, &contador, err))
                return false;
            ++r->components;
        }
        return true;
    }
    if (!insertPendingIn(dbc, e, employee, &r->contador, err))
        return false;
    // The release is closed with the delivery date, in the same transaction as the row that
    // fulfils it.
    if (!closeReleasesIn(dbc, kind, e.codigo, e.matricula, e.data, &r->releasesClosed, err))
        return false;
    for (const DeliveryEntry &ce : accepted) {
        int contador = 0;
        if (!insertPendingIn(dbc, ce, employee, &contador, err))
            return false;
        if (!closeReleasesIn(dbc, kind, ce.codigo, ce.matricula, ce.data, &r->releasesClosed, err))
            return false;
        ++r->components;
    }
    return true;
}

// Records a single entry in a transaction of its own. Incomplete or invalid entries are turned
// away before it opens, so they take no locks; the kind pointer in particular must be tested
// first, as lockIn and recordIn follow it without a check.
RecordResult DeliveryRecorder::record(const DeliveryEntry &entry, const RecordOptions &options)
{
    RecordResult result;
    if (!entry.kind || entry.codigo.isEmpty() || entry.matricula.isEmpty()) {
        result.refuse(RecordResult::Invalid, QStringLiteral("Entrega incompleta."));
        return result;
    }
    if (const QString refusal = valuesRefusal(entry); !refusal.isEmpty()) {
        result.refuse(RecordResult::Invalid, refusal);
        return result;
    }
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Begins anew with each run of the body, so a repeated run would not carry over counts or
        // a refusal from the one before.
        result = RecordResult();
        Locked locked;
        QString refusal;
        RecordResult::Reason reason = RecordResult::None;
        if (!lockIn(m_db, {entry}, options, &locked, err, &refusal, &reason)) {
            // An empty refusal means lockIn stopped on a database error; the status is then left
            // for settle to turn into Failed.
            if (!refusal.isEmpty())
                result.refuse(reason, refusal);
            return false;
        }
        if (!recordIn(m_db, entry, locked, options, &result, err)) {
            // A legacy unique key on the pending table turns a duplicate into 1062.
            if (err->type() != QSqlError::NoError && db::errorCode(*err) == 1062) {
                // Gives the user the same text as the duplicate check in recordIn. Clearing the
                // error afterwards makes this end as a refusal, not as a database failure.
                result.refuse(RecordResult::Duplicate, duplicateMessage());
                *err = QSqlError();
            }
            return false;
        }
        return true;
    }, &error);
    // Runs after the commit or rollback, since Recorded may be reported only once the commit has
    // succeeded.
    result.settle(ok, error);
    return result;
}

} // namespace tav::deliveries
