/*
 * Reads, deletes, inserts and moves owed rows, with one code path serving the three tables by way
 * of owedTable. The lists and the single-row lookup share selectSql for the statement and readRows
 * for the result, so the column order of the two must stay the same. move turns one owed row into
 * a pending delivery through StockService and DeliveryRecorder::insertPendingIn, and repeats
 * itself if the row changed under it. moveAll calls move row by row, each in its own transaction,
 * so one failure leaves the earlier moves in place.
 */
#include "deliveries/owed/OwedItems.h"

#include "data/Db.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "data/Columns.h"
#include "stock/core/StockService.h"

#include <cmath>

namespace tav::deliveries {

namespace {
QString t(const QString &name) { return db::quoteIdentifier(name); }

// Both joins are LEFT so that an owed row still shows when its employee or its catalogue item no
// longer exists. The where text goes into the statement as it stands, so it must carry values as
// placeholders, as the callers here do with :vMat and :r.
QString selectSql(const ItemKind &kind, const QString &where)
{
    const OwedTable &o = owedTable(kind);
    return QStringLiteral("SELECT o.rid, o.Data, o.Hora, o.Matricula, e.Nome AS nomeempreg, o.%1 AS Codigo, c.Nome AS nome, "
                          "COALESCE(c.Quantidade, 0) AS noestoque, o.Quantidade, o.Ocorrencia, o.Local, o.Supervisor, %2 "
                          "FROM %3 o LEFT JOIN empregados e ON e.Matricula = o.Matricula "
                          "LEFT JOIN %4 c ON c.Codigo = o.%1 %5 ORDER BY o.Matricula, o.%1, o.rid")
        .arg(t(o.itemColumn), o.hasCanteiro ? QStringLiteral("o.Canteiro") : QStringLiteral("NULL AS Canteiro"),
             t(o.table), t(kind.catalogue), where);
}

QVector<OwedRow> readRows(db::Query &q)
{
    // The thirteen fields are read by position: a column added to or moved in selectSql needs the
    // same change here. A table without Canteiro selects NULL in that place, which keeps the count
    // equal for the three tables.
    QVector<OwedRow> out;
    while (q.next()) {
        OwedRow r;
        db::readFields(q, r.rid, r.data, r.hora, r.matricula, r.nomeEmpregado, r.codigo, r.nome, r.noestoque,
                r.quantidade, r.ocorrencia, r.local, r.supervisor, r.canteiro);
        out << r;
    }
    return out;
}
} // namespace

// The returned reference stays valid for the whole run, since the three entries are static. A kind
// that is neither tools nor EPI gets the insumosdep entry, so a further kind would need its own
// branch.
const OwedTable &owedTable(const ItemKind &kind)
{
    static const OwedTable tools{QStringLiteral("ferramentasdep"), QStringLiteral("Ferramenta"), false};
    static const OwedTable epis{QStringLiteral("epidep"), QStringLiteral("EPI"), true};
    static const OwedTable misc{QStringLiteral("insumosdep"), QStringLiteral("Insumo"), true};
    if (kind == itemkind::tools())
        return tools;
    if (kind == itemkind::epis())
        return epis;
    return misc;
}

// 2.5 becomes 2, 3.5 becomes 4 and 0.5 becomes 0, which move then reports as NothingToMove.
double OwedItems::arredonda(double q)
{
    return std::nearbyint(q); // the default rounding mode: halves to the even neighbour
}

// An empty list can mean no owed rows or a failed statement; a caller that must tell them apart
// passes ok.
QVector<OwedRow> OwedItems::doEmpregado(const ItemKind &kind, const QString &matricula, bool *ok) const
{
    db::Query q(m_db);
    const bool ran = q.run(selectSql(kind, QStringLiteral("WHERE o.Matricula = :vMat")), {{"vMat", matricula}});
    if (ok)
        *ok = ran;
    return ran ? readRows(q) : QVector<OwedRow>{};
}

BuiltQuery OwedItems::todasSql(const ItemKind &kind) const
{
    return {selectSql(kind, QString()), {}};
}

QVector<OwedRow> OwedItems::todas(const ItemKind &kind, bool *ok) const
{
    db::Query q(m_db);
    const bool ran = q.run(selectSql(kind, QString()));
    if (ok)
        *ok = ran;
    return ran ? readRows(q) : QVector<OwedRow>{};
}

// A database error gives the same default row (rid 0) as a row that is gone.
OwedRow OwedItems::linha(const ItemKind &kind, qint64 rid) const
{
    db::Query q(m_db);
    if (!q.run(selectSql(kind, QStringLiteral("WHERE o.rid = :r")), {{"r", rid}}))
        return {};
    const QVector<OwedRow> rows = readRows(q);
    return rows.isEmpty() ? OwedRow{} : rows.first();
}

int OwedItems::exclui(const ItemKind &kind, qint64 rid, QString *error) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM %1 WHERE rid = :r").arg(t(owedTable(kind).table)), {{"r", rid}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return -1;
    }
    // 0 here means another user had already removed the row, which is not treated as an error.
    return q.numRowsAffected();
}

// Neither opens nor commits a transaction. The error is written through err without a test, so the
// caller must pass a valid pointer.
bool OwedItems::insereIn(QSqlDatabase dbc, const ItemKind &kind, const OwedEntry &e, QSqlError *err)
{
    const OwedTable &o = owedTable(kind);
    db::Query q(dbc);
    QVariantMap binds{{"m", e.matricula}, {"c", e.codigo}, {"q", e.quantidade}, {"o", e.ocorrencia},
                      {"s", e.supervisor}, {"d", e.data}, {"h", e.hora}, {"l", e.local}};
    QString cols = QStringLiteral("Matricula, %1, Quantidade, Ocorrencia, Supervisor, Data, Hora, Local").arg(t(o.itemColumn));
    QString vals = QStringLiteral(":m, :c, :q, :o, :s, :d, :h, :l");
    // The column, its placeholder and its bind are added together, so the statement and the binds
    // agree for the table without Canteiro.
    if (o.hasCanteiro) {
        cols += QStringLiteral(", Canteiro");
        vals += QStringLiteral(", :ct");
        binds.insert(QStringLiteral("ct"), e.canteiro);
    }
    if (!q.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t(o.table), cols, vals), binds)) {
        *err = q.lastError();
        return false;
    }
    return true;
}

// The body returns false both for refusals and for database errors. The outcome set before the
// return, the error text and the changed flag tell the cases apart after the transaction ends.
OwedItems::MoveResult OwedItems::move(const ItemKind &kind, qint64 rid, const QDateTime &agora)
{
    MoveResult res;
    const OwedTable &o = owedTable(kind);
    // Returns false on a database error alone; a missing row is true with found at false. It is
    // called twice: unlocked to learn which location, employee and item to lock, then with FOR
    // UPDATE once those locks are held.
    const auto readOwed = [&](bool lock, bool *found, QString *mat, QString *cod, QString *loc, QVariant *q,
                              QSqlError *err) {
        db::Query r(m_db);
        if (!r.run(QStringLiteral("SELECT Matricula, %1, Local, Quantidade FROM %2 WHERE rid = :r%3")
                       .arg(t(o.itemColumn), t(o.table), lock ? QStringLiteral(" FOR UPDATE") : QString()),
                   {{"r", rid}})) {
            *err = r.lastError();
            return false;
        }
        *found = r.next();
        if (*found) {
            *mat = r.value(0).toString();
            *cod = r.value(1).toString();
            *loc = r.value(2).toString();
            *q = r.value(3);
        }
        return true;
    };

    // A further pass happens just when the owed row differed at the second read, because the locks
    // taken then belong to the old values. Every other result returns from within the loop.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool changed = false;
        QString error;
        res = MoveResult{};
        const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
            changed = false;
            // Failed is the starting outcome, so the database error paths below have only err to
            // fill in.
            res.outcome = MoveOutcome::Failed;
            bool found = false;
            QString mat, cod, loc;
            QVariant qv;
            if (!readOwed(false, &found, &mat, &cod, &loc, &qv, err))
                return false;
            if (!found) {
                res.outcome = MoveOutcome::Gone;
                return false;
            }
            const double owed = qv.toDouble();
            const double q = arredonda(owed);
            // Written as a negation so that a NaN is turned away too. A NULL quantity reads as 0
            // and ends here as well.
            if (!(q > 0)) {
                res.outcome = MoveOutcome::NothingToMove;
                return false;
            }
            QString refusal;
            if (!StockService::lockLocationIn(m_db, kind, cod, loc, err, &refusal)) {
                // A false return without a database error is a refusal by the stock rules, and its
                // text goes to the user. With an error set, the outcome stays Failed.
                if (err->type() == QSqlError::NoError) {
                    res.outcome = MoveOutcome::NotEnoughStock;
                    res.message = refusal;
                }
                return false;
            }
            // The employee in share mode: the pending row copies its sector and supervisors.
            db::Query emp(m_db);
            if (!emp.run(QStringLiteral("SELECT Setor, Supervisores FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
                         {{"m", mat}})) {
                *err = emp.lastError();
                return false;
            }
            if (!emp.next()) {
                res.outcome = MoveOutcome::EmployeeMissing;
                return false;
            }
            EmployeeRow employee{emp.value(0).toString(), emp.value(1).toString()};
            db::Query cat(m_db);
            if (!cat.run(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c FOR UPDATE").arg(t(kind.lifeColumn), t(kind.catalogue)),
                         {{"c", cod}})) {
                *err = cat.lastError();
                return false;
            }
            if (!cat.next()) {
                res.outcome = MoveOutcome::ItemMissing;
                return false;
            }
            // Read while the catalogue row is locked, for the pending row written further down.
            const QVariant vida = cat.value(0);
            bool insufficient = false;
            double saldo = 0;
            if (!StockService::retiraDoLocalIn(m_db, kind, cod, loc, q, err, &refusal, &insufficient, &saldo)) {
                if (err->type() == QSqlError::NoError) {
                    res.outcome = MoveOutcome::NotEnoughStock;
                    // A plain shortage leaves the message empty, the outcome being enough; another
                    // refusal brings its own text.
                    if (!insufficient)
                        res.message = refusal;
                }
                return false;
            }
            // Rounding down could otherwise let a row through: with 2.5 owed, q is 2, and a saldo
            // of 2 satisfies the withdrawal but not this test. The false return gives up the
            // withdrawal along with the transaction.
            if (owed > saldo) { // the owed quantity itself must be covered (3.5 owed, 3.5 held: moved)
                res.outcome = MoveOutcome::NotEnoughStock;
                return false;
            }
            bool still = false;
            QString mat2, cod2, loc2;
            QVariant qv2;
            if (!readOwed(true, &still, &mat2, &cod2, &loc2, &qv2, err))
                return false;
            if (!still) {
                res.outcome = MoveOutcome::Gone;
                return false;
            }
            // Stock was taken for the values of the first read, so a difference in any of the four
            // makes that work useless. The quantity is compared as stored, not rounded: 2.5
            // changed to 2 counts as a change although q would be 2 both times.
            if (mat2 != mat || cod2 != cod || loc2 != loc || qv2 != qv) {
                changed = true;
                return false;
            }
            DeliveryEntry e;
            e.kind = &kind;
            e.matricula = mat;
            e.codigo = cod;
            e.quantidade = q;
            e.motivo = QStringLiteral("Normal");
            e.uso = QStringLiteral("Normal");
            e.local = loc;
            e.data = agora.date();
            e.hora = agora.time();
            // Left unset for a NULL life, in which case insertPendingIn omits the life column.
            if (!vida.isNull())
                e.vidaUtil = vida.toInt();
            if (!DeliveryRecorder::insertPendingIn(m_db, e, employee, &res.contador, err))
                return false;
            // Shares the transaction with the insert above, so the item cannot end up both owed
            // and pending, or neither.
            db::Query del(m_db);
            if (!del.run(QStringLiteral("DELETE FROM %1 WHERE rid = :r").arg(t(o.table)), {{"r", rid}})) {
                *err = del.lastError();
                return false;
            }
            res.outcome = MoveOutcome::Moved;
            res.quantidade = q;
            return true;
        }, &error);
        if (ok)
            return res;
        if (!error.isEmpty()) {
            // Overrides whatever the body had set, including Moved when the error came after it,
            // such as at the commit.
            res.outcome = MoveOutcome::Failed;
            res.message = error;
            return res;
        }
        if (!changed)
            return res;
    }
    // Reached after five passes that each found the row changed.
    res.outcome = MoveOutcome::Failed;
    res.message = QStringLiteral("O registro foi alterado por outra estação. Tente novamente.");
    return res;
}

OwedItems::MoveAllResult OwedItems::moveAll(const ItemKind &kind, const QDateTime &agora)
{
    MoveAllResult all;
    const OwedTable &o = owedTable(kind);
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT rid FROM %1 ORDER BY Matricula, %2, rid").arg(t(o.table), t(o.itemColumn)))) {
        all.errors << db::errorText(q.lastError());
        return all;
    }
    // The numbers are collected before the first move, because move deletes from the table being
    // listed. Rows added afterwards wait for the next call, and rows removed meanwhile count as
    // gone.
    QVector<qint64> rids;
    while (q.next())
        rids << q.value(0).toLongLong();
    // A shortage does not stop the loop. With 5 held at one location and rows owing 4, 3 and 1 of
    // the same item, the first moves, the second is kept and the third takes the last unit.
    for (qint64 rid : rids) {
        const MoveResult r = move(kind, rid, agora);
        switch (r.outcome) {
        case MoveOutcome::Moved: ++all.moved; break;
        case MoveOutcome::Gone: ++all.gone; break;
        case MoveOutcome::Failed: ++all.kept; all.errors << r.message; break;
        // Shortages, missing items or employees and quantities rounding to zero stay owed without
        // an entry in errors.
        default: ++all.kept; break;
        }
    }
    return all;
}

} // namespace tav::deliveries
