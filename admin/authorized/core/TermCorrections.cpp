/*
 * Corrects delivery and return terms directly in the database: it lists a term, deletes it or one
 * of its rows with or without stock, rebuilds custody from the history or the history from
 * custody, and rewrites dates, times and reasons. Delivery mode works on historicoenvios and the
 * kind's custody table, return mode on the kind's return rows. lookup supplies the TermRow that
 * the row methods take back. Each writing method does its work inside db::inTransaction and turns
 * the outcome into a TermResult through fromTransaction. Stock moves go through CatalogueLocks,
 * which locks the codes before any row is deleted.
 */
#include "admin/authorized/core/TermCorrections.h"

#include "admin/authorized/core/CorrectionSteps.h"
#include "data/Db.h"
#include "data/ItemKindReturn.h"
#include "data/StoredValues.h"
#include "data/status/UnitClaim.h"

#include <QRegularExpression>
#include <QVariant>

namespace tav::authorized {
namespace {

// Table and column names cannot be bound as parameters, so they are quoted here and put into the
// SQL text; values go through the binds.
QString q(const QString &name) { return db::quoteIdentifier(name); }

// An invalid date or time becomes a typed null, so that a comparison with <=> finds the rows whose
// column is NULL.
QVariant nv(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); }
QVariant nv(const QTime &t) { return t.isValid() ? QVariant(t) : QVariant(QMetaType::fromType<QTime>()); }

QString kindText(const ItemKind &kind) { return QString(kind.letter); }

// Where a term's rows stand (the delivery history, or the kind's return rows): the
// table, its row number, code, quantity and term columns, and the kind's condition.
struct TermRows {
    // termRows fills these fields by position and the deletions unpack them by position, so their
    // order must stay the same in all those places. kindCond begins with AND because it is
    // appended straight to a WHERE clause.
    QString table, number, code, qty, term, kindCond;
};
TermRows termRows(bool delivery, const ItemKindReturn &ret)
{
    // historicoenvios is shared between kinds, so a term number alone does not pick out a term
    // there and the Tipo condition is needed. The return rows are read without one.
    if (delivery)
        return {QStringLiteral("historicoenvios"), QStringLiteral("Contador"), QStringLiteral("Codigo"),
                QStringLiteral("Quantidade"), QStringLiteral("NumeroTermo"), QStringLiteral(" AND Tipo = :k")};
    return {ret.termRowsTable, ret.termRowsNumber, ret.termRowsCode, ret.termRowsQuantity, ret.termRowsTerm, QString()};
}

TermResult fromTransaction(bool ok, const QString &refusal, const QString &error)
{
    // A refusal wins over the database's text, so the user sees the rule that stopped the work. On
    // success both are ignored.
    TermResult r;
    r.ok = ok;
    if (!ok)
        r.error = !refusal.isEmpty() ? refusal : error;
    return r;
}

// Reads by position: both SELECTs in lookup must deliver these fifteen columns in this order.
TermRow readRow(const QSqlQuery &s)
{
    TermRow r;
    r.contador = s.value(0).toInt();
    r.codigo = s.value(1).toString();
    r.patrimonio = s.value(2).toString();
    r.data = s.value(3).toDate();
    r.contrato = s.value(4).toString();
    r.quantidade = s.value(5).toDouble();
    r.motivo = s.value(6).toString();
    r.numeroTermo = s.value(7).toInt();
    r.hora = s.value(8).toTime();
    r.recibo = s.value(9).toString();
    const QString tipo = s.value(10).toString();
    // An empty text has no first character to take, so it becomes a null QChar.
    r.tipo = tipo.isEmpty() ? QChar() : tipo.at(0);
    r.matricula = s.value(11).toString();
    r.local = s.value(12).toString();
    r.nome = s.value(13).toString();
    r.setor = s.value(14).toString();
    return r;
}

// The register row of the term, locked first so two administrators working on one
// term queue behind each other.
bool lockRegister(QSqlDatabase dbc, const ItemKind &kind, QChar tipo, int numero, QSqlError *err)
{
    db::Query reg(dbc);
    if (!reg.run(QStringLiteral("SELECT Numero FROM %1 WHERE Tipo = :t AND Numero = :n FOR UPDATE")
                     .arg(q(itemkind::returns(kind).registerTable)),
                 {{"t", QString(tipo)}, {"n", numero}})) {
        *err = reg.lastError();
        return false;
    }
    // A term without a register row passes too. That matters to recover, which may be about to
    // write that very row.
    return true;
}

} // namespace

// Gives a number for whatever was typed: ' 12 ' gives 12, while 'abc' or an empty text gives 1.
// Zero and negative numbers pass unchanged, unlike in operationNumber.
int TermCorrections::listedNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 1;
}

// Has no default, unlike listedNumber: falling back to term 1 would be harmless for a listing, but
// an operation would then change a term nobody asked for.
std::optional<int> TermCorrections::operationNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Numbers start at 1: a misc row with term 0 is still waiting for its term.
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

// Has three outcomes: a time, nothing typed (no value, invalid false) and unusable text (no value,
// invalid true). '7:05' gives 07:05:00. '25:00' fits the pattern but is no time of day, and '07:5'
// does not fit because the minutes need two digits; both are invalid.
std::optional<QTime> TermCorrections::typedTime(const QString &text, bool *invalid)
{
    if (invalid)
        *invalid = false;
    // Only the first character is looked at, so a text that starts with a space counts as nothing
    // typed. This test also protects at(0), which must not be called on an empty text.
    if (text.isEmpty() || text.at(0).isSpace())
        return std::nullopt;
    static const QRegularExpression hhmm(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const auto m = hhmm.match(text.trimmed());
    const QTime t = m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt(), 0) : QTime();
    if (!t.isValid()) {
        if (invalid)
            *invalid = true;
        return std::nullopt;
    }
    return t;
}

QString TermCorrections::invalidNumberText() { return QStringLiteral("Número não é válido"); }

QString TermCorrections::invalidTimeText()
{
    return QStringLiteral("Hora não é válida: informe horas e minutos (hh:mm).");
}

QString TermCorrections::lastSecondText()
{
    return QStringLiteral("A hora 23:59:59 não pode receber mais um segundo; nada foi alterado.");
}

QStringList TermCorrections::reasons(QSqlDatabase dbc)
{
    // A failed query gives an empty list, the same as a table without reasons.
    QStringList out;
    db::Query r(dbc);
    if (r.run(QStringLiteral("SELECT Motivo FROM motivos WHERE Motivo IS NOT NULL ORDER BY Motivo")))
        while (r.next())
            out << r.value(0).toString();
    return out;
}

// The header and the rows come from separate queries, so a term whose register row is missing
// still shows its rows, just without a header.
TermListing TermCorrections::lookup(TermMode mode, const ItemKind &kind, int numero)
{
    TermListing out;
    const ItemKindReturn &ret = itemkind::returns(kind);
    db::Query h(m_db);
    if (!h.run(QStringLiteral("SELECT r.Numero, r.Data, r.Matricula, e.Nome FROM %1 r "
                              "LEFT JOIN empregados e ON e.Matricula = r.Matricula "
                              "WHERE r.Tipo = :t AND r.Numero = :n")
                   .arg(q(ret.registerTable)),
               {{"t", mode == TermMode::Delivery ? QStringLiteral("R") : QStringLiteral("D")}, {"n", numero}})) {
        // This failure does not end the listing: the rows are still read, and ok stays false
        // whatever the second query gives.
        out.ok = false;
        out.error = db::errorText(h.lastError());
    } else if (h.next()) {
        TermHeader hd;
        // This is the letter of the item kind, not the register's own Tipo, which tells deliveries
        // (R) from returns (D).
        hd.tipo = kind.letter;
        hd.numero = h.value(0).toInt();
        hd.data = h.value(1).toDate();
        hd.matricula = h.value(2).toString();
        hd.nome = h.value(3).toString();
        out.header = hd;
    }

    QString sql;
    if (mode == TermMode::Delivery) {
        // The left joins keep the rows whose item or employee is no longer registered; their name
        // or sector simply comes back empty.
        sql = QStringLiteral("SELECT x.Contador, x.Codigo, x.Patrimonio, x.Data, x.Contrato, x.Quantidade, x.Motivo, "
                             "x.NumeroTermo, x.Hora, x.Recibo, x.Tipo, x.Matricula, x.Local, c.Nome, e.Setor "
                             "FROM historicoenvios x LEFT JOIN %1 c ON c.Codigo = x.Codigo "
                             "LEFT JOIN empregados e ON e.Matricula = x.Matricula "
                             "WHERE x.NumeroTermo = :n AND x.Tipo = :k ORDER BY x.Contador")
                  .arg(q(kind.catalogue));
    } else {
        // Only the misc return rows keep a receipt; the others list ten blanks.
        const QString recibo = ret.termHasVouchers ? QStringLiteral("'          '") : QStringLiteral("x.Recibo");
        // The bound :k stands in the place where the delivery query has x.Tipo, so that readRow
        // finds a letter there in both modes. The names are filled in by a single arg call with
        // several arguments, so text put in for one marker is not searched for further markers.
        sql = QStringLiteral("SELECT x.%1, x.%2, x.Patrimonio, x.Data, x.Contrato, x.%3, x.Motivo, x.%4, x.Hora, "
                             "%5, :k, x.Matricula, x.Local, c.Nome, e.Setor "
                             "FROM %6 x LEFT JOIN %7 c ON c.Codigo = x.%2 "
                             "LEFT JOIN empregados e ON e.Matricula = x.Matricula "
                             "WHERE x.%4 = :n ORDER BY x.%1")
                  .arg(q(ret.termRowsNumber), q(ret.termRowsCode), q(ret.termRowsQuantity), q(ret.termRowsTerm),
                       recibo, q(ret.termRowsTable), q(kind.catalogue));
    }
    db::Query m(m_db);
    if (!m.run(sql, {{"n", numero}, {"k", kindText(kind)}})) {
        out.ok = false;
        out.error = db::errorText(m.lastError());
        return out;
    }
    while (m.next())
        out.rows.append(readRow(m));
    return out;
}

// Locks from the outside in: the register row, then the catalogue rows if stock moves, then the
// term's own rows. Only then are the rows deleted one at a time and their stock moved, followed by
// the custody rows or vouchers and last the register row. Every step that fails returns false,
// which ends the work for the whole term.
TermResult TermCorrections::deleteTerm(TermMode mode, const ItemKind &kind, int numero, bool withStock)
{
    const ItemKindReturn &ret = itemkind::returns(kind);
    const bool delivery = mode == TermMode::Delivery;
    const auto [table, number, code, qty, term, kindCond] = termRows(delivery, ret);
    const QVariantMap binds{{"n", numero}, {"k", kindText(kind)}};

    QString refusal, error;
    int deleted = 0;
    double moved = 0;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Set at the start of the work and not only where they are declared, so that running it
        // again would not add to the counts of an earlier attempt.
        refusal.clear();
        deleted = 0;
        moved = 0;
        if (!lockRegister(m_db, kind, delivery ? QLatin1Char('R') : QLatin1Char('D'), numero, err))
            return false;
        CatalogueLocks locks(m_db, kind);
        if (withStock) {
            // The codes must be known before the catalogue can be locked, and the catalogue is
            // locked before the rows. So this first read takes no lock and serves only to collect
            // the codes.
            db::Query codes(m_db);
            if (!codes.run(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = :n%4")
                               .arg(q(code), q(table), q(term), kindCond),
                           binds)) {
                *err = codes.lastError();
                return false;
            }
            QStringList list;
            while (codes.next())
                list.append(codes.value(0).toString());
            if (!locks.lock(list, err))
                return false;
        }
        // Read again under lock: what another administrator deleted meanwhile is not
        // here and moves nothing.
        db::Query rows(m_db);
        if (!rows.run(QStringLiteral("SELECT %1, %2, Local, COALESCE(%3, 0) FROM %4 WHERE %5 = :n%6 ORDER BY %1 FOR UPDATE")
                          .arg(q(number), q(code), q(qty), q(table), q(term), kindCond),
                      binds)) {
            *err = rows.lastError();
            return false;
        }
        // The rows are copied out before the first DELETE, so that no other statement runs while
        // this result is still being read.
        struct Claimed { int n; QString code, local; double q; };
        QList<Claimed> claimed;
        while (rows.next())
            claimed.append({rows.value(0).toInt(), rows.value(1).toString(), rows.value(2).toString(),
                            rows.value(3).toDouble()});
        for (const Claimed &c : claimed) {
            db::Query del(m_db);
            if (!del.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :r").arg(q(table), q(number)), {{"r", c.n}})) {
                *err = del.lastError();
                return false;
            }
            // A row that did not go is neither counted nor given back to stock.
            if (del.numRowsAffected() != 1)
                continue;
            ++deleted;
            if (!withStock)
                continue;
            // Undoing a delivery puts the quantity back into stock, and undoing a return takes it
            // out again. A row of 3 moves +3 in the first case and -3 in the second.
            const double sign = delivery ? 1.0 : -1.0;
            bool movedIt = false;
            if (!locks.move(c.code, c.local, sign * c.q, &movedIt, err, &refusal))
                return false;
            // Only what move reports as done is added up. If a delivery has rows of 2 and 3 and
            // just the second is moved, the total is 3 although two rows were deleted.
            if (movedIt)
                moved += sign * c.q;
        }
        if (delivery) {
            db::Query cust(m_db);
            // Removes the term's custody rows in one statement, by term number. They are not
            // counted: rowsDeleted stands for the history rows alone.
            if (!cust.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :n").arg(q(kind.custodyTable), q(ret.custodyTerm)),
                          binds)) {
                *err = cust.lastError();
                return false;
            }
        } else if (ret.termHasVouchers) {
            // Misc vouchers carry the misc return term's number, another counter.
            db::Query vales(m_db);
            // The IS NULL test is needed because in SQL a NULL compared with <> is not true, so
            // vouchers without a Tipo would otherwise stay behind.
            if (!vales.run(QStringLiteral("DELETE FROM vales WHERE NumeroDevol = :n AND (Tipo IS NULL OR Tipo <> 'I')"),
                           binds)) {
                *err = vales.lastError();
                return false;
            }
        }
        db::Query reg(m_db);
        // A missing register row is no error here, since the number of rows affected is not looked
        // at. A term known only by its rows can thus be deleted too.
        if (!reg.run(QStringLiteral("DELETE FROM %1 WHERE Tipo = :t AND Numero = :n").arg(q(ret.registerTable)),
                     {{"t", delivery ? QStringLiteral("R") : QStringLiteral("D")}, {"n", numero}})) {
            *err = reg.lastError();
            return false;
        }
        return true;
    }, &error);
    TermResult r = fromTransaction(ok, refusal, error);
    r.rowsDeleted = deleted;
    r.moved = moved;
    return r;
}

// Uses only contador and codigo from the row as it was listed. Quantity, location and the rest are
// read again under lock, so what goes back to stock is what is stored now. The register row is
// left in place, even when this was the term's last row.
TermResult TermCorrections::deleteRow(TermMode mode, const ItemKind &kind, int numero, const TermRow &row,
                                      bool withStock)
{
    const ItemKindReturn &ret = itemkind::returns(kind);
    const bool delivery = mode == TermMode::Delivery;
    const auto [table, number, code, qty, term, kindCond] = termRows(delivery, ret);

    QString refusal, error;
    bool gone = false;
    double moved = 0;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        gone = false;
        moved = 0;
        CatalogueLocks locks(m_db, kind);
        // The catalogue is locked before the row, the same order as in deleteTerm; two deletions
        // that took these locks in opposite orders could block each other.
        if (withStock && !locks.lock({row.codigo}, err))
            return false;
        db::Query cur(m_db);
        // The row number and the term must both match, so a row that no longer belongs to this
        // term counts as gone.
        if (!cur.run(QStringLiteral("SELECT %1, Local, COALESCE(%2, 0), Data, Hora, Matricula, Patrimonio FROM %3 "
                                    "WHERE %4 = :r AND %5 = :n%6 FOR UPDATE")
                         .arg(q(code), q(qty), q(table), q(number), q(term), kindCond),
                     {{"r", row.contador}, {"n", numero}, {"k", kindText(kind)}})) {
            *err = cur.lastError();
            return false;
        }
        if (!cur.next()) {
            gone = true; // deleted meanwhile: nothing to give back
            return true;
        }
        const QString rowCode = cur.value(0).toString();
        const QString local = cur.value(1).toString();
        const double quantity = cur.value(2).toDouble();
        // Kept as QVariant so that a NULL read here is bound as NULL again below. Converted to a
        // date or text, it would no longer match its custody row.
        const QVariant data = cur.value(3), hora = cur.value(4), matricula = cur.value(5),
                       patrimonio = cur.value(6);
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :r").arg(q(table), q(number)), {{"r", row.contador}})) {
            *err = del.lastError();
            return false;
        }
        if (delivery) {
            // One custody row for one history row: numbered units handed out together
            // differ only in their asset number.
            db::Query cust(m_db);
            // NULL and an empty text count as the same employee or asset number, while <=> lets a
            // NULL date or time match a NULL. Without LIMIT 1, two equal deliveries made at the
            // same moment would both lose their custody when only one history row is deleted.
            // Finding no custody row is not an error.
            if (!cust.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :n AND Codigo = :c AND Data <=> :d AND Hora <=> :h "
                                         "AND COALESCE(Matricula, '') = COALESCE(:m, '') "
                                         "AND COALESCE(Patrimonio, '') = COALESCE(:p, '') LIMIT 1")
                              .arg(q(kind.custodyTable), q(ret.custodyTerm)),
                          {{"n", numero}, {"c", rowCode}, {"d", data}, {"h", hora}, {"m", matricula},
                           {"p", patrimonio}})) {
                *err = cust.lastError();
                return false;
            }
        }
        if (withStock) {
            const double sign = delivery ? 1.0 : -1.0;
            bool movedIt = false;
            // Runs after the row is deleted, but in the same transaction: if the move fails or is
            // refused, the whole work is reported as failed and not only the stock part.
            if (!locks.move(rowCode, local, sign * quantity, &movedIt, err, &refusal))
                return false;
            if (movedIt)
                moved = sign * quantity;
        }
        return true;
    }, &error);
    TermResult r = fromTransaction(ok, refusal, error);
    // A row that was already gone is a success with nothingDone set and no rows counted, which
    // sets it apart from both a deletion and a failure.
    r.nothingDone = ok && gone;
    r.rowsDeleted = ok && !gone ? 1 : 0;
    r.moved = moved;
    return r;
}

// Puts a delivery from the history back into custody. The listed row gives only the history number
// and the employee to lock; the values written come from historicoenvios, except Setor, which is
// read from the employee's present record. Stock is not touched.
TermResult TermCorrections::insertCustody(const ItemKind &kind, const TermRow &row)
{
    const ItemKindReturn &ret = itemkind::returns(kind);
    const bool misc = ret.custodyNeedsTerm;
    QString refusal, error;
    bool nothing = false;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        nothing = false;
        // The employee in share mode, as every custody writer.
        db::Query emp(m_db);
        if (!emp.run(QStringLiteral("SELECT Setor FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
                     {{"m", row.matricula}})) {
            *err = emp.lastError();
            return false;
        }
        // An employee who is no longer registered leaves the sector null, and the work goes on.
        const QVariant setor = emp.next() ? emp.value(0) : QVariant(QMetaType::fromType<QString>());
        db::Query hist(m_db);
        if (!hist.run(QStringLiteral("SELECT Matricula, Codigo, Data, Hora, Patrimonio, Contrato, Motivo, Recibo, "
                                     "Quantidade, CA, VidaUtil, DtVenceCA, NumeroTermo, Local FROM historicoenvios "
                                     "WHERE Contador = :r AND Tipo = :k"),
                      {{"r", row.contador}, {"k", kindText(kind)}})) {
            *err = hist.lastError();
            return false;
        }
        if (!hist.next()) {
            nothing = true; // the history row went meanwhile
            return true;
        }
        // The keys are the bind names shared by the check and both INSERTs below, and the numbers
        // follow the column order of the SELECT above. A column added in the middle there shifts
        // every value after it.
        const QVariantMap v{{"m", hist.value(0)}, {"c", hist.value(1)}, {"d", hist.value(2)}, {"h", hist.value(3)},
                            {"p", hist.value(4)}, {"ct", hist.value(5)}, {"mo", hist.value(6)},
                            {"re", hist.value(7)}, {"q", hist.value(8)}, {"ca", hist.value(9)},
                            {"vu", hist.value(10)}, {"dv", hist.value(11)}, {"n", hist.value(12)},
                            {"l", hist.value(13)}, {"s", setor}};
        db::Query has(m_db);
        // The delivery counts as already in custody when employee, date, time, code and asset
        // number agree, and for kinds with custodyNeedsTerm the contract as well. The comparisons
        // treat NULL as equal to NULL; with a plain = such a row would never be found and would be
        // inserted twice.
        if (!has.run(QStringLiteral("SELECT 1 FROM %1 WHERE Matricula <=> :m AND Data <=> :d AND Hora <=> :h "
                                    "AND Codigo <=> :c AND COALESCE(Patrimonio, '') = COALESCE(:p, '')%2 LIMIT 1")
                         .arg(q(kind.custodyTable), misc ? QStringLiteral(" AND Contrato <=> :ct") : QString()),
                     v)) {
            *err = has.lastError();
            return false;
        }
        if (has.next()) {
            nothing = true;
            return true;
        }
        const QString patrimonio = hist.value(4).toString().trimmed();
        // A numbered unit has to be claimed before it is put in custody, in the same transaction
        // as the insert; items without a number skip this. The number is trimmed only for this
        // test, and the claim receives it as stored.
        if (!patrimonio.isEmpty()) {
            const status::Claim c = status::claimUnit(m_db, status::kindFromLetter(kind.letter),
                                                      {hist.value(1).toString(), hist.value(4).toString()});
            if (!c.ok()) {
                // The message is shown in every case, but err is filled only when the database
                // itself failed. For the other refusals there is no database error to pass on.
                refusal = c.message();
                if (c.refusal == status::Claim::DatabaseError)
                    *err = c.error;
                return false;
            }
        }
        QString sql;
        // This table needs its own statement because its columns differ: the term number goes into
        // NumeroTermo here and into NumeroResp in the other one.
        if (misc) {
            // TermoI "S": the row is held under its printed term.
            sql = QStringLiteral("INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Patrimonio, Contrato, Motivo, "
                                 "Recibo, Setor, Quantidade, NumeroTermo, vidautil, Local, TermoI) VALUES (:m, :c, :d, :h, "
                                 ":p, :ct, :mo, :re, :s, :q, :n, :vu, :l, 'S')");
        } else {
            // The two extra columns and their two values are switched on by the same flag. They
            // have to be added or left out together, otherwise the column list and the value list
            // would differ in length.
            const bool ca = ret.custodyHasCA;
            sql = QStringLiteral("INSERT INTO %1 (Matricula, Codigo, Data, Hora, Patrimonio, Contrato, Motivo, Recibo, "
                                 "Quantidade, Setor, VidaUtil, NumeroResp, Local%2) VALUES (:m, :c, :d, :h, :p, :ct, :mo, "
                                 ":re, :q, :s, :vu, :n, :l%3)")
                      .arg(q(kind.custodyTable), ca ? QStringLiteral(", CA, DtVenceCA") : QString(),
                           ca ? QStringLiteral(", :ca, :dv") : QString());
        }
        db::Query ins(m_db);
        if (!ins.run(sql, v)) {
            *err = ins.lastError();
            return false;
        }
        return true;
    }, &error);
    TermResult r = fromTransaction(ok, refusal, error);
    // Covers both quiet endings: the history row has gone, or the custody row is already there.
    r.nothingDone = ok && nothing;
    return r;
}

// Copies the quantity of a history row to custody, taking the history as the right side. With 5 in
// the history and 2 in custody, custody becomes 5; stock stays as it is. The custody row is found
// by term, code, date and time as listed, because the history number is not part of its condition.
TermResult TermCorrections::reconcileQuantity(const ItemKind &kind, int numero, const TermRow &row)
{
    const ItemKindReturn &ret = itemkind::returns(kind);
    QString error;
    int changed = 0;
    bool gone = false;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        gone = false;
        db::Query hist(m_db);
        if (!hist.run(QStringLiteral("SELECT Quantidade FROM historicoenvios WHERE Contador = :r AND Tipo = :k"),
                      {{"r", row.contador}, {"k", kindText(kind)}})) {
            *err = hist.lastError();
            return false;
        }
        // Without the history row there is no quantity to copy, so custody is left alone.
        if (!hist.next()) {
            gone = true;
            return true;
        }
        db::Query up(m_db);
        if (!up.run(QStringLiteral("UPDATE %1 SET Quantidade = :q WHERE %2 = :n AND Codigo = :c AND Hora <=> :h "
                                   "AND Data <=> :d")
                        .arg(q(kind.custodyTable), q(ret.custodyTerm)),
                    {{"q", hist.value(0)}, {"n", numero}, {"c", row.codigo}, {"h", nv(row.hora)}, {"d", nv(row.data)}})) {
            *err = up.lastError();
            return false;
        }
        changed = up.numRowsAffected();
        return true;
    }, &error);
    TermResult r = fromTransaction(ok, QString(), error);
    // A missing history row and an update that changed no custody row are reported alike, as a
    // success with nothing done.
    r.nothingDone = ok && (gone || changed == 0);
    return r;
}

// Works in the opposite direction to insertCustody and on the whole term: custody rows without a
// counterpart in the history are written there. Rows already in the history are left as they are,
// so running it again adds no duplicates. Stock is not touched.
TermResult TermCorrections::recover(const ItemKind &kind, int numero)
{
    const ItemKindReturn &ret = itemkind::returns(kind);
    const bool misc = ret.custodyNeedsTerm;
    const bool ca = ret.custodyHasCA;
    QString error;
    int inserted = 0;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        inserted = 0;
        if (!lockRegister(m_db, kind, QLatin1Char('R'), numero, err))
            return false;
        db::Query cust(m_db);
        // Where the kind has no CA column a NULL takes its place, so the positions read below hold
        // for every kind. The ORDER BY is more than cosmetic: it puts the newest row last, and the
        // register takes its employee and date from that one.
        if (!cust.run(QStringLiteral("SELECT Matricula, Codigo, Data, Hora, Patrimonio, Contrato, Motivo, Recibo, "
                                     "Quantidade, %1, Local FROM %2 WHERE %3 = :n%4 ORDER BY Data, Hora, %5")
                          .arg(ca ? QStringLiteral("CA") : QStringLiteral("NULL"), q(kind.custodyTable),
                               q(ret.custodyTerm),
                               misc ? QStringLiteral(" AND TermoI = 'S' AND Data IS NOT NULL") : QString(),
                               q(kind.custodyCounter)),
                      {{"n", numero}})) {
            *err = cust.lastError();
            return false;
        }
        QList<QVariantMap> rows;
        // Each map carries the term number and the kind's letter as well, so it can serve both the
        // check and the INSERT without further binds.
        while (cust.next())
            rows.append({{"m", cust.value(0)}, {"c", cust.value(1)}, {"d", cust.value(2)}, {"h", cust.value(3)},
                         {"p", cust.value(4)}, {"ct", cust.value(5)}, {"mo", cust.value(6)}, {"re", cust.value(7)},
                         {"q", cust.value(8)}, {"ca", cust.value(9)}, {"l", cust.value(10)}, {"k", kindText(kind)},
                         {"n", numero}});
        for (const QVariantMap &v : rows) {
            db::Query has(m_db);
            if (!has.run(QStringLiteral("SELECT 1 FROM historicoenvios WHERE Matricula <=> :m AND Data <=> :d "
                                        "AND Hora <=> :h AND Codigo <=> :c AND Contrato <=> :ct AND Tipo = :k LIMIT 1"),
                         v)) {
                *err = has.lastError();
                return false;
            }
            if (has.next())
                continue;
            db::Query ins(m_db);
            if (!ins.run(QStringLiteral("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Hora, Patrimonio, "
                                        "Contrato, Motivo, Recibo, Quantidade, CA, NumeroTermo, Local) VALUES (:m, :c, :k, "
                                        ":d, :h, :p, :ct, :mo, :re, :q, :ca, :n, :l)"),
                         v)) {
                *err = ins.lastError();
                return false;
            }
            ++inserted;
        }
        // Without custody rows there is no employee or date to take, so the register stays as it
        // was.
        if (rows.isEmpty())
            return true;
        // The register holds the print: the newest custody row gives its employee and date.
        const QVariantMap &newest = rows.last();
        db::Query reg(m_db);
        // Creates the register row if it is missing and otherwise updates its employee and date,
        // which needs a unique key over Tipo and Numero. This also happens when each custody row
        // was already in the history.
        if (!reg.run(QStringLiteral("INSERT INTO %1 (Tipo, Numero, Matricula, Data) VALUES ('R', :n, :m, :d) "
                                    "ON DUPLICATE KEY UPDATE Matricula = VALUES(Matricula), Data = VALUES(Data)")
                         .arg(q(ret.registerTable)),
                     {{"n", numero}, {"m", newest.value("m")}, {"d", newest.value("d")}})) {
            *err = reg.lastError();
            return false;
        }
        return true;
    }, &error);
    TermResult r = fromTransaction(ok, QString(), error);
    r.rowsDeleted = 0;
    // Judged by the history rows inserted; the register may have been written all the same.
    r.nothingDone = ok && inserted == 0;
    return r;
}

namespace {

// "SET Data = :d, Hora = :h, Motivo = :mo" for what the change holds.
QString setClause(const TermChange &c, bool withTimeAndReason)
{
    // The result is empty when nothing in the change applies to the table, which runUpdates has to
    // test for.
    QStringList parts;
    if (c.data)
        parts << QStringLiteral("Data = :d");
    if (withTimeAndReason && c.hora)
        parts << QStringLiteral("Hora = :h");
    if (withTimeAndReason && c.motivo)
        parts << QStringLiteral("Motivo = :mo");
    return parts.join(QStringLiteral(", "));
}

// The names must match those in setClause, and they stand for the new values. changeRow therefore
// binds the old time and date as oh and od; under the same names the new values would overwrite
// them and the condition would look for the wrong row.
QVariantMap changeBinds(const TermChange &c)
{
    QVariantMap b;
    if (c.data)
        b.insert("d", *c.data);
    if (c.hora)
        b.insert("h", *c.hora);
    if (c.motivo)
        b.insert("mo", *c.motivo);
    return b;
}

// One UPDATE to run. The condition goes into the statement as it stands, so whoever builds it must
// quote the column names taken from the kind.
struct Update {
    QString table;
    QString where;   // with :n and the row's own binds
    bool allColumns; // the register takes the date only
};

// Runs the updates in list order with one set of binds for them all and stops at the first
// failure. The map is taken by value because the new values are added to it.
bool runUpdates(QSqlDatabase dbc, const QList<Update> &updates, const TermChange &change, QVariantMap binds,
                QSqlError *err)
{
    const QVariantMap values = changeBinds(change);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        binds.insert(it.key(), it.value());
    for (const Update &u : updates) {
        const QString set = setClause(change, u.allColumns);
        // A change of the time alone leaves the register with nothing to set, and an UPDATE with
        // an empty SET would be a syntax error.
        if (set.isEmpty())
            continue;
        db::Query up(dbc);
        if (!up.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(q(u.table), set, u.where), binds)) {
            *err = up.lastError();
            return false;
        }
    }
    return true;
}

} // namespace

// A date to write must be a day of the program's years, a time a time of day.
static QString refusedChange(const TermChange &change)
{
    // The date is checked first, so if both are wrong the user sees the text about the date. The
    // reason is not checked here.
    if (change.data && !values::isDate(*change.data))
        return values::invalidDate();
    if (change.hora && !change.hora->isValid())
        return TermCorrections::invalidTimeText();
    return {};
}

// Gives every row of a term the same new date, time or reason; what the change does not hold stays
// as it is. The check comes before the transaction, so a refused change has not touched the
// database.
TermResult TermCorrections::changeAll(TermMode mode, const ItemKind &kind, int numero, const TermChange &change)
{
    if (const QString refusal = refusedChange(change); !refusal.isEmpty())
        return fromTransaction(false, refusal, QString());
    const ItemKindReturn &ret = itemkind::returns(kind);
    QList<Update> updates;
    // The misc register keeps its date: it holds the print's, not the delivery's.
    const bool touchRegister = !ret.custodyNeedsTerm;
    if (mode == TermMode::Delivery) {
        if (touchRegister)
            updates << Update{ret.registerTable, QStringLiteral("Tipo = 'R' AND Numero = :n"), false};
        // History and custody are changed together because deleteRow, insertCustody and
        // reconcileQuantity pair their rows by date and time. If only one side changed, those
        // methods would no longer find the other.
        updates << Update{kind.custodyTable, QStringLiteral("%1 = :n").arg(q(ret.custodyTerm)), true}
                << Update{QStringLiteral("historicoenvios"), QStringLiteral("NumeroTermo = :n AND Tipo = :k"), true};
    } else {
        if (touchRegister)
            updates << Update{ret.registerTable, QStringLiteral("Tipo = 'D' AND Numero = :n"), false};
        updates << Update{ret.termRowsTable, QStringLiteral("%1 = :n").arg(q(ret.termRowsTerm)), true};
    }
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        return runUpdates(m_db, updates, change, {{"n", numero}, {"k", kindText(kind)}}, err);
    }, &error);
    return fromTransaction(ok, QString(), error);
}

// Changes one row of a term. The register is left out because its single date stands for the whole
// term and not for one row.
TermResult TermCorrections::changeRow(TermMode mode, const ItemKind &kind, int numero, const TermRow &row,
                                      const TermChange &change)
{
    if (const QString refusal = refusedChange(change); !refusal.isEmpty())
        return fromTransaction(false, refusal, QString());
    const ItemKindReturn &ret = itemkind::returns(kind);
    QList<Update> updates;
    if (mode == TermMode::Delivery) {
        // The history row is found by its number, but custody only by term, code and the moment
        // shown in the listing. The row passed in must therefore still hold the old date and time,
        // not the new ones.
        updates << Update{kind.custodyTable,
                          QStringLiteral("%1 = :n AND Codigo = :c AND Hora <=> :oh AND Data <=> :od").arg(q(ret.custodyTerm)),
                          true}
                << Update{QStringLiteral("historicoenvios"),
                          QStringLiteral("NumeroTermo = :n AND Tipo = :k AND Codigo = :c AND Contador = :r"), true};
    } else {
        // The old date and time are in the condition although the row number is there too: if the
        // moment was changed after the listing, the row no longer matches and is left alone.
        updates << Update{ret.termRowsTable,
                          QStringLiteral("%1 = :n AND %2 = :c AND Hora <=> :oh AND Data <=> :od AND %3 = :r")
                              .arg(q(ret.termRowsTerm), q(ret.termRowsCode), q(ret.termRowsNumber)),
                          true};
    }
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        return runUpdates(m_db, updates, change,
                          {{"n", numero}, {"k", kindText(kind)}, {"c", row.codigo}, {"oh", nv(row.hora)},
                           {"od", nv(row.data)}, {"r", row.contador}},
                          err);
    }, &error);
    return fromTransaction(ok, QString(), error);
}

// Moves one row a second later, so 10:15:30 becomes 10:15:31. QTime::addSecs wraps round at
// midnight, so 23:59:59 would become 00:00:00 of the same date and land at the start of the day;
// that is why it is refused, as is a row without a time.
TermResult TermCorrections::addSecond(TermMode mode, const ItemKind &kind, int numero, const TermRow &row)
{
    if (!row.hora.isValid() || row.hora == QTime(23, 59, 59)) {
        TermResult r;
        r.error = row.hora.isValid() ? lastSecondText()
                                     : QStringLiteral("O item não tem hora registrada; nada foi alterado.");
        return r;
    }
    // Only the time is set, so date and reason stay as they are. changeRow does the matching and,
    // for a delivery, writes the new time to custody and history together.
    TermChange c;
    c.hora = row.hora.addSecs(1);
    return changeRow(mode, kind, numero, row, c);
}

} // namespace tav::authorized
