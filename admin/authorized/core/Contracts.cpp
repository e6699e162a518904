/*
 * Rewrites the Contrato column of movement tables in three ways: by a range of term numbers, by
 * one employee and period, or from every employee's registered contract. The first two run all
 * their updates in one transaction, so a failure leaves nothing half changed. The registry run has
 * no common transaction and keeps the tables it finished before a failure. Each way returns a
 * ContractOutcome whose rows add up the counts of its statements, so a movement recorded in two
 * tables counts twice.
 */
#include "admin/authorized/core/Contracts.h"

#include "data/Db.h"
#include "data/ItemKind.h"

namespace tav::authorized {

namespace {
// A movement table and the column that dates its rows. Both names go into the SQL text unquoted,
// so only fixed identifiers belong in the lists below.
struct Dated {
    const char *table;
    const char *date;
};
// Section 2, in order.
const Dated kPeriod[] = {{"envioferramenta", "Data"}, {"ferramentas", "Data"}, {"histdev", "Data"},
                         {"histepi", "Data"},         {"devolveinsumos", "Data"}, {"devolucao", "Data"},
                         {"devolveepi", "Data"},      {"envioepi", "Data"},     {"aenviarepi", "DataCriacao"},
                         {"saidainsumos", "Data"},    {"historicoenvios", "Data"}};
// Section 3, in order.
const Dated kRegistry[] = {{"envioepi", "Data"},        {"envioferramenta", "Data"}, {"aenviarepi", "DataCriacao"},
                           {"ferramentas", "Data"},     {"historicoenvios", "Data"}, {"saidainsumos", "Data"}};
} // namespace

// An empty list can mean an empty registry or a failed read; only `ok` tells them apart.
QList<QPair<QString, QString>> Contracts::list(bool *ok) const
{
    QList<QPair<QString, QString>> rows;
    db::Query q(m_db);
    const bool read = q.run(QStringLiteral("SELECT Contrato, Descricao FROM contratos ORDER BY Contrato"));
    if (ok)
        *ok = read;
    while (read && q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

// The range is inclusive at both ends, and first greater than last matches no row yet still ends
// as ok with 0 rows. A kind without an item kind returns at once with ok false and no message.
ContractOutcome Contracts::byTermRange(CodeKind kind, int first, int last, const QString &contrato,
                                       ConsumableFilter filter)
{
    ContractOutcome out;
    const ItemKind *k = itemKindOf(kind);
    if (!k)
        return out;
    // Miscellaneous items number their terms in NumeroTermo of saidainsumos; tools and EPIs use
    // NumeroResp of their own custody table.
    const QString custody = kind == CodeKind::Misc ? QStringLiteral("saidainsumos") : k->custodyTable;
    const QString custodyTerm = kind == CodeKind::Misc ? QStringLiteral("NumeroTermo") : QStringLiteral("NumeroResp");
    QString cond;
    // The same condition is appended to both updates, so custody and history are filtered alike. A
    // movement whose code is no longer in the catalogue matches neither filter and is changed only
    // with All.
    if (filter != ConsumableFilter::All)
        cond = QStringLiteral(" AND codigo IN (SELECT Codigo FROM %1 WHERE consumivel %2 'S')")
                   .arg(db::quoteIdentifier(k->catalogue),
                        filter == ConsumableFilter::Consumable ? QStringLiteral("=") : QStringLiteral("<>"));
    const bool done = db::inTransaction(m_db, [&](QSqlError *err) {
        // Set inside the body so that a repeated run of it would not add to an earlier count.
        out.rows = 0;
        const QVariantMap b{{QStringLiteral("c"), contrato}, {QStringLiteral("a"), first}, {QStringLiteral("z"), last}};
        db::Query q1(m_db);
        if (!q1.run(QStringLiteral("UPDATE %1 SET Contrato = :c WHERE %2 BETWEEN :a AND :z%3")
                        .arg(db::quoteIdentifier(custody), custodyTerm, cond),
                    b)) {
            *err = q1.lastError();
            return false;
        }
        QVariantMap b2 = b;
        // The history holds all kinds in one table, so the kind's letter keeps a term of the same
        // number but another kind untouched. The custody update has no :t, hence the separate map.
        b2.insert(QStringLiteral("t"), QString(k->letter));
        db::Query q2(m_db);
        if (!q2.run(QStringLiteral("UPDATE historicoenvios SET Contrato = :c WHERE NumeroTermo BETWEEN :a AND :z "
                                   "AND Tipo = :t%1").arg(cond),
                    b2)) {
            *err = q2.lastError();
            return false;
        }
        // Qt gives -1 when the number of affected rows is unknown; that counts as 0 instead of
        // lowering the sum.
        out.rows = std::max(0, q1.numRowsAffected()) + std::max(0, q2.numRowsAffected());
        return true;
    }, &out.message);
    out.ok = done;
    return out;
}

// The number of progress steps of employeePeriod: 11 tables, reported as 0 to 10.
int Contracts::periodTableCount()
{
    return int(std::size(kPeriod));
}

ContractOutcome Contracts::employeePeriod(const QString &matricula, const QString &contrato, const QDate &de,
                                          const QDate &ate, const std::function<void(int)> &progress)
{
    ContractOutcome out;
    const bool done = db::inTransaction(m_db, [&](QSqlError *err) {
        out.rows = 0;
        db::Query own(m_db);
        // The registry row changes in the same transaction as the movements, so the two cannot
        // disagree after a failure. It is left out of rows, which counts movements only.
        if (!own.run(QStringLiteral("UPDATE empregados SET Contrato = :c WHERE Matricula = :m"),
                     {{QStringLiteral("c"), contrato}, {QStringLiteral("m"), matricula}})) {
            *err = own.lastError();
            return false;
        }
        for (int i = 0; i < int(std::size(kPeriod)); ++i) {
            const Dated &t = kPeriod[i];
            db::Query q(m_db);
            if (!q.run(QStringLiteral("UPDATE %1 SET Contrato = :c WHERE Matricula = :m AND %2 BETWEEN :de AND :ate")
                           .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.date)),
                       {{QStringLiteral("c"), contrato}, {QStringLiteral("m"), matricula},
                        {QStringLiteral("de"), de}, {QStringLiteral("ate"), ate}})) {
                *err = q.lastError();
                return false;
            }
            out.rows += std::max(0, q.numRowsAffected());
            // Called while the transaction is still open: even the last index does not mean the
            // changes are committed, and time spent in the callback prolongs the locks.
            if (progress)
                progress(i);
        }
        return true;
    }, &out.message);
    out.ok = done;
    // On failure the message stays as the transaction left it.
    if (done)
        out.message = QStringLiteral("Alterações realizadas");
    return out;
}

ContractOutcome Contracts::fromRegistry(const QDate &from, bool onlyEmpty)
{
    ContractOutcome out;
    // Starts as true and turns false only at a failing table; rows then still holds the count of
    // the tables finished before it.
    out.ok = true;
    for (int i = 0; i < int(std::size(kRegistry)); ++i) {
        const Dated &t = kRegistry[i];
        // One joined statement per table: atomic by itself, whatever its size.
        db::Query q(m_db);
        // The inner join passes over movements whose Matricula is not registered.
        if (!q.run(QStringLiteral("UPDATE %1 t JOIN empregados e ON e.Matricula = t.Matricula SET t.Contrato = e.Contrato "
                                  "WHERE e.Contrato IS NOT NULL AND t.%2 >= :d%3")
                       .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.date),
                            onlyEmpty ? QStringLiteral(" AND t.Contrato IS NULL") : QString()),
                   {{QStringLiteral("d"), from}})) {
            out.ok = false;
            // A failure at ferramentas gives step 3: envioepi, envioferramenta and aenviarepi are
            // already changed and stay so.
            out.step = i;
            out.message = QStringLiteral("A alteração parou em %1 (as tabelas anteriores foram alteradas): %2")
                              .arg(QString::fromLatin1(t.table), db::errorText(q.lastError()));
            return out;
        }
        out.rows += std::max(0, q.numRowsAffected());
    }
    return out;
}

} // namespace tav::authorized
