// Figures of the administrator's corrections on the benchmark database
// (bench/bench_server.sh load): looking up the largest terms, deleting, recovering and
// re-dating a 50-row EPI term, the inconsistency query with 1 % of the pending rows
// made inconsistent, the first pages of the write-off lists, and eight processes
// correcting stock, terms and write-offs of ten items of their own at once. The rows
// the benchmark adds are removed again at the end. Medians of 5 runs; --smoke: a tiny
// database on the test server, one run.
#include "admin/authorized/core/Inconsistencies.h"
#include "admin/authorized/core/TermCorrections.h"
#include "admin/authorized/core/WriteOffCorrections.h"
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/ItemKindReturn.h"
#include "stock/core/StockService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <cstdio>

using namespace tav;
using namespace tav::authorized;

namespace {

using bench::median;
using bench::ms;

bool run(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }

// Bench terms and rows use numbers far above the generated ones.
constexpr int kTermBase = 900000000;
// Same value as kTermBase, but for row counters, which are separate columns from the term numbers.
// Cleaning up relies on both bases: whatever lies above them is deleted as the benchmark's.
constexpr int kRowBase = 900000000;
// Holder of every term seeded here. main adds this employee before the first term and removes it
// after the last figure.
const QString kEmp = QStringLiteral("99999990");
// Seeded stock is split evenly between these two, and the workers move items in either.
const QString kLocA = QStringLiteral("BENCH TERMFIX A"), kLocB = QStringLiteral("BENCH TERMFIX B");
// benchItem(3) is 9T000003. main skips codes starting with 9T when it picks a generated EPI, so
// the two never mix.
QString benchItem(int i) { return QStringLiteral("9T%1").arg(i, 6, 10, QLatin1Char('0')); }

// ---- the 50-row EPI term ----

bool seedEpiTerm(QSqlDatabase db, int numero, const QString &codigo, int rows, bool withHistory)
{
    // Without withHistory the term gets its header and its envioepi rows but no historicoenvios
    // rows, which is the state the recovery is timed on.
    QStringList hist, cust;
    for (int i = 0; i < rows; ++i) {
        // The rows share employee, item and date, so the time sets them apart: row 0 is at
        // 08:00:00 and row 49 at 08:00:49. Both tables get the same time for the same row.
        const QString hora = QTime(8, 0).addSecs(i).toString(QStringLiteral("HH:mm:ss"));
        hist << QStringLiteral("(%1, '%2', '%3', 'E', '2026-12-01', '%4', 1, %5, '%6', 'CA1')")
                    .arg(kRowBase + i)
                    .arg(kEmp, codigo, hora)
                    .arg(numero)
                    .arg(kLocA);
        cust << QStringLiteral("('%1', '%2', '2026-12-01', '%3', 1, %4, '%5', 'CA1')")
                    .arg(kEmp, codigo, hora)
                    .arg(numero)
                    .arg(kLocA);
    }
    // Stops at the first statement that fails and returns false; rows inserted before it stay
    // until removeEpiTerm is called.
    return run(db, QStringLiteral("INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('R', %1, "
                                  "'2026-12-01', '%2')")
                       .arg(numero)
                       .arg(kEmp))
        && (!withHistory
            || run(db, QStringLiteral("INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Data, Hora, "
                                      "Quantidade, NumeroTermo, Local, CA) VALUES ")
                           + hist.join(u',')))
        && run(db, QStringLiteral("INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp, Local, CA) "
                                  "VALUES ")
                       + cust.join(u','));
}

bool removeEpiTerm(QSqlDatabase db, int numero)
{
    // historicoenvios holds the deliveries of several kinds of item, told apart by Tipo, so the
    // number alone could hit another kind's term. The header goes last, after its rows.
    return run(db, QStringLiteral("DELETE FROM historicoenvios WHERE NumeroTermo = %1 AND Tipo = 'E'").arg(numero))
        && run(db, QStringLiteral("DELETE FROM envioepi WHERE NumeroResp = %1").arg(numero))
        && run(db, QStringLiteral("DELETE FROM registrode_epi WHERE Numero = %1").arg(numero));
}

// ---- the eight processes ----

constexpr int kItems = 10;
// Term numbers leave room for ten terms per item and four rows per term. Raising the terms above
// ten would make neighbouring items share numbers.
constexpr int kTermsPerItem = 6;   // 3 delivery, 3 return terms of 4 rows
// Like the terms, these are numbered in steps of ten per item, so ten is the limit here as well.
constexpr int kWriteOffsPerItem = 6; // 3 irrecoverable, 3 consumed rows
// Total stock of an item at the start, half of it in each location. The final check adds the
// workers' deltas to this figure.
constexpr double kStart = 1000;

// One correction to carry out. row is set for the two single-row kinds only; in the others it
// stays 0 and numero alone says what to delete.
struct Task {
    enum Kind { DeliveryTerm, ReturnTerm, DeliveryRow, ReturnRow, Irrecoverable, Consumed } kind;
    int item;
    int numero; // the term, or the write-off row
    int row = 0;
};

// Uses nothing random, so each worker builds the same list in the same order and can pick its
// share by index. An item has 4 whole terms, 4 single rows and 6 write-offs, 14 tasks, which makes
// 140 for the ten items.
QList<Task> tasks()
{
    QList<Task> out;
    for (int i = 0; i < kItems; ++i) {
        for (int t = 0; t < kTermsPerItem; ++t) {
            // Item 3, term 2 is 900001032. seedItems computes term and row numbers with the same
            // formulas, so a change in one place needs the same change in the other.
            const int numero = kTermBase + 1000 + i * 10 + t;
            const bool delivery = t < 3;
            // Terms 2 and 5, the third of each mode, lose two of their four rows. For item 3, term
            // 2 these are rows 900001128 and 900001129. The headers of these terms must outlive
            // the run, which eightProcesses checks.
            if (t % 3 == 2) {
                // Single rows of this term, the rest stays.
                for (int r = 0; r < 2; ++r)
                    out.append({delivery ? Task::DeliveryRow : Task::ReturnRow, i, numero, kRowBase + 1000 + (i * 10 + t) * 4 + r});
            } else {
                out.append({delivery ? Task::DeliveryTerm : Task::ReturnTerm, i, numero});
            }
        }
        // Numbers 0 to 2 are irrecoverable and 3 to 5 consumed, the same split as in seedItems.
        // Item 3, number 4 is the consumed row 900001034.
        for (int w = 0; w < kWriteOffsPerItem; ++w)
            out.append({w < 3 ? Task::Irrecoverable : Task::Consumed, i, kRowBase + 1000 + i * 10 + w});
    }
    return out;
}

bool seedItems(QSqlDatabase db)
{
    QStringList codes;
    for (int i = 0; i < kItems; ++i)
        codes << benchItem(i);
    if (!bench::removeItems(db, {QStringLiteral("epi"), QStringLiteral("estoquee")}, codes))
        return false;
    // The locations may exist already: main adds the first one for the 50-row term, and an
    // interrupted run may leave both. Deleting them first keeps the insert from adding them twice.
    if (!run(db, QStringLiteral("DELETE FROM localizacao WHERE Localizacao IN ('%1', '%2')").arg(kLocA, kLocB))
        || !run(db, QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES ('%1'), ('%2')").arg(kLocA, kLocB)))
        return false;
    for (int i = 0; i < kItems; ++i) {
        const QString c = benchItem(i);
        // Total 1000 in epi and 500 in each location, so each item starts balanced. The benchmark
        // would otherwise report a mismatch that no worker caused.
        if (!run(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao) VALUES ('%1', 'Bench %1', %2, "
                                    "'%3')")
                         .arg(c)
                         .arg(kStart)
                         .arg(kLocA))
            || !run(db, QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('%1', '%2', %3), "
                                       "('%1', '%4', %3)")
                            .arg(c, kLocA)
                            .arg(kStart / 2)
                            .arg(kLocB)))
            return false;
        QStringList hist, cust, ret, irr, cons;
        for (int t = 0; t < kTermsPerItem; ++t) {
            const int numero = kTermBase + 1000 + i * 10 + t;
            // Terms 0 to 2 are deliveries, registered as R, and 3 to 5 are returns, registered as
            // D.
            const bool delivery = t < 3;
            if (!run(db, QStringLiteral("INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('%1', %2, "
                                        "'2026-12-01', '%3')")
                             .arg(delivery ? "R" : "D")
                             .arg(numero)
                             .arg(kEmp)))
                return false;
            for (int r = 0; r < 4; ++r) {
                // The same formula as in tasks(): four counters per term, so no two terms share
                // one. Item 3, term 2 has 900001128 to 900001131.
                const int contador = kRowBase + 1000 + (i * 10 + t) * 4 + r;
                const QString hora = QTime(9, 0).addSecs(r).toString(QStringLiteral("HH:mm:ss"));
                // Quantities 1 to 4 make 10 a term. Odd rows lie in location A and even ones in B,
                // so deleting a whole term touches both: 6 in A and 4 in B. Differing quantities
                // also make a mixed-up row show in the total.
                const double q = 1 + r;
                if (delivery) {
                    // A delivered row is written twice, to the history with a counter and to
                    // envioepi without one. Item, time, quantity, term and location must agree in
                    // both.
                    hist << QStringLiteral("(%1, '%2', '%3', 'E', '2026-12-01', '%4', %5, %6, '%7')")
                                .arg(contador)
                                .arg(kEmp, c, hora)
                                .arg(q)
                                .arg(numero)
                                .arg(r % 2 ? kLocA : kLocB);
                    cust << QStringLiteral("('%1', '%2', '2026-12-01', '%3', %4, %5, '%6')")
                                .arg(kEmp, c, hora)
                                .arg(q)
                                .arg(numero)
                                .arg(r % 2 ? kLocA : kLocB);
                } else {
                    ret << QStringLiteral("(%1, '%2', '%3', %4, '2026-12-02', '%5', %6, '%7')")
                               .arg(contador)
                               .arg(kEmp, c)
                               .arg(q)
                               .arg(hora)
                               .arg(numero)
                               .arg(r % 2 ? kLocA : kLocB);
                }
            }
        }
        for (int w = 0; w < kWriteOffsPerItem; ++w) {
            // One layout serves both tables, since their columns come in the same order.
            // Quantities are 1 to 3 for the irrecoverable rows and 4 to 6 for the consumed ones.
            const QString row = QStringLiteral("(%1, 'E', '%2', %3, '%4')")
                                    .arg(kRowBase + 1000 + i * 10 + w)
                                    .arg(c)
                                    .arg(w + 1)
                                    .arg(w % 2 ? kLocA : kLocB);
            (w < 3 ? irr : cons) << row;
        }
        // Each list has rows for every item, 12 deliveries, 12 returns and 3 of each write-off, so
        // no VALUES clause is left empty.
        if (!run(db, QStringLiteral("INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Data, Hora, Quantidade, "
                                    "NumeroTermo, Local) VALUES ")
                         + hist.join(u','))
            || !run(db, QStringLiteral("INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp, Local) "
                                       "VALUES ")
                            + cust.join(u','))
            || !run(db, QStringLiteral("INSERT INTO histepi (Contador, Matricula, EPI, Quantidade, Data, Hora, NumeroDevol, "
                                       "Local) VALUES ")
                            + ret.join(u','))
            || !run(db, QStringLiteral("INSERT INTO irrecuperavel (Numero, Tipo, Codigo, Quantidade, Local) VALUES ")
                            + irr.join(u','))
            || !run(db, QStringLiteral("INSERT INTO consumidos (Contador, Tipo, Codigo, Quantidade, Local) VALUES ")
                            + cons.join(u',')))
            return false;
    }
    return true;
}

void removeItems(QSqlDatabase db)
{
    QStringList codes;
    for (int i = 0; i < kItems; ++i)
        codes << benchItem(i);
    // Qualified, because this function has the same name as the shared helper. Results are not
    // checked here: each step is tried even if one before it failed.
    bench::removeItems(db, {QStringLiteral("epi"), QStringLiteral("estoquee"), QStringLiteral("historicoenvios"),
                            QStringLiteral("envioepi"), QStringLiteral("irrecuperavel"), QStringLiteral("consumidos")},
                       codes);
    QVariantMap b;
    // histepi keeps the item code in the column EPI, so it needs a statement of its own.
    // inPlaceholders fills b while the arguments are evaluated; run takes b by reference and so
    // sees the filled map whichever argument comes first.
    run(db, QStringLiteral("DELETE FROM histepi WHERE EPI IN (%1)").arg(bench::inPlaceholders(codes, &b)), b);
    run(db, QStringLiteral("DELETE FROM registrode_epi WHERE Numero >= %1").arg(kTermBase));
    run(db, QStringLiteral("DELETE FROM localizacao WHERE Localizacao IN ('%1', '%2')").arg(kLocA, kLocB));
}

// One process: its share of the tasks (each task is tried by two processes), stock
// movements on every item and, on the first five items, adjustments. Prints one line
// per item: "item delta", the stock it moved besides the adjustments, and "ops n".
int worker(int n, int rounds)
{
    QString err;
    QSqlDatabase db = bench::connectPrinted(QStringLiteral("w%1").arg(n), bench::importConnection());
    if (!db.isOpen())
        return 1;
    // The three services share one connection, so within a process the movements and corrections
    // follow one another; the contention comes from the other processes.
    StockService stock(db);
    TermCorrections terms(db);
    WriteOffCorrections writeOffs(db);
    const ItemKind &epi = itemkind::epis();
    // A fixed seed per process: each worker repeats its own choices in each run of the benchmark,
    // and no two workers make the same sequence. How the processes interleave still varies.
    QRandomGenerator rnd(quint32(77 + n));
    QVector<double> delta(kItems, 0.0);
    int ops = 0;
    // Any refused operation ends the worker with exit code 1, which the parent counts as a
    // mismatch. A task that the partner process has already done must therefore still come back as
    // ok.
    auto failed = [&](const QString &what, const QString &e) {
        std::fprintf(stderr, "worker %d: %s: %s\n", n, qPrintable(what), qPrintable(e));
        return 1;
    };
    const QList<Task> all = tasks();
    for (int k = 0; k < all.size(); ++k) {
        const Task &t = all.at(k);
        // Workers 1 and 5 both take tasks 1, 5, 9 and so on, 35 of the 140 each. The pair meets on
        // the same rows, which is where a deletion counted twice would show.
        if (k % 4 != n % 4)
            continue; // processes n and n + 4 share each task
        // A counter's movements between the corrections.
        for (int m = 0; m < rounds; ++m) {
            const int i = int(rnd.bounded(kItems));
            // A whole quantity from -3 to 3, never 0.
            const double q = (rnd.bounded(2) ? 1.0 : -1.0) * double(1 + rnd.bounded(3));
            const StockResult r = stock.movimentaEstoque(epi, benchItem(i), rnd.bounded(2) ? kLocA : kLocB, q);
            if (!r.ok)
                return failed(QStringLiteral("move"), r.error);
            // Only items 5 to 9 keep a running sum. The first five are also adjusted to new
            // totals, after which a sum of movements says nothing about their stock.
            if (i >= kItems / 2)
                delta[i] += q;
            ++ops;
            // About one movement in four on the first five items is followed by an adjustment to a
            // total from 500 to 1499.
            if (i < kItems / 2 && rnd.bounded(4) == 0) {
                const StockResult a = stock.acertaEstoque(epi, benchItem(i), double(500 + rnd.bounded(1000)));
                if (!a.ok)
                    return failed(QStringLiteral("adjust"), a.error);
                ++ops;
            }
        }
        // What the service reports as moved in stock by this task. For the totals to come out, one
        // process of the pair must report the quantity and the other 0.
        double moved = 0;
        switch (t.kind) {
        case Task::DeliveryTerm:
        case Task::ReturnTerm: {
            const TermResult r = terms.deleteTerm(t.kind == Task::DeliveryTerm ? TermMode::Delivery : TermMode::Return,
                                                  epi, t.numero, true);
            if (!r.ok)
                return failed(QStringLiteral("term"), r.error);
            moved = r.moved;
            break;
        }
        case Task::DeliveryRow:
        case Task::ReturnRow: {
            // The row is given by its counter and item code; its other fields keep their defaults.
            TermRow row;
            row.contador = t.row;
            row.codigo = benchItem(t.item);
            const TermResult r = terms.deleteRow(t.kind == Task::DeliveryRow ? TermMode::Delivery : TermMode::Return,
                                                 epi, t.numero, row, true);
            if (!r.ok)
                return failed(QStringLiteral("row"), r.error);
            moved = r.moved;
            break;
        }
        case Task::Irrecoverable:
        case Task::Consumed: {
            const WriteOffResult r = t.kind == Task::Irrecoverable ? writeOffs.deleteIrrecoverable(t.numero)
                                                                   : writeOffs.deleteConsumed(t.numero);
            if (!r.ok)
                return failed(QStringLiteral("write-off"), r.error);
            moved = r.quantity;
            break;
        }
        }
        ++ops;
        // Same split as for the movements: the first five items are left out because of their
        // adjustments.
        if (t.item >= kItems / 2)
            delta[t.item] += moved;
    }
    // Prints one line for each item, with 0 for the first five. These lines and the "ops" line
    // have two fields each, and the parent tells them apart by the first one.
    for (int i = 0; i < kItems; ++i)
        std::printf("%d %.6f\n", i, delta[i]);
    std::printf("ops %d\n", ops);
    return 0;
}

// Seeds the items, lets eight processes correct them, then compares the stock left with what the
// processes say they moved. The items are removed again at the end.
bench::PoolFigures eightProcesses(const db::Params &p, QSqlDatabase db, int rounds)
{
    bench::PoolFigures e;
    if (!seedItems(db)) {
        // -1 marks a run that never started. main treats anything but 0 as a failure, so the exit
        // code shows it.
        e.mismatches = -1;
        return e;
    }
    const bench::PoolRun r = bench::runWorkerPool(p, 8, [&](int) { return QStringList{QStringLiteral("--rounds"), QString::number(rounds)}; });
    e.overlap = r.pool.overlap();
    QVector<double> delta(kItems, 0.0);
    long ops = 0;
    for (const auto &pr : r.pool) {
        // The output of a crashed or failed worker is not read, so its movements are missing from
        // delta and the items it touched may be counted as mismatches too.
        if (pr->exitStatus() != QProcess::NormalExit || pr->exitCode() != 0) {
            ++e.mismatches;
            continue;
        }
        for (const QByteArray &line : pr->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            // Skips the empty piece after the last line break.
            if (parts.size() != 2)
                continue;
            if (parts[0] == "ops")
                ops += parts[1].toLong();
            else
                delta[parts[0].toInt()] += parts[1].toDouble();
        }
    }
    // Taken before the checks below, so their queries do not lower the rate.
    const double secs = r.since.nsecsElapsed() / 1e9;
    StockService stock(db);
    for (int i = 0; i < kItems; ++i) {
        // All ten items must have a total equal to the sum of their locations. Items 5 to 9 must
        // also match the workers' account: a delta of 26 requires a total of 1026. Rounding to
        // four places absorbs the noise of adding doubles.
        const BalanceCheck b = stock.verificaEquilibrio(itemkind::epis(), benchItem(i));
        if (!b.ok || !b.balanced)
            ++e.mismatches; // the total unlike the sum of its locations
        else if (i >= kItems / 2 && roundTo4(b.total) != roundTo4(kStart + delta[i]))
            ++e.mismatches; // a movement or a deleted row counted twice or lost
    }
    // Every term, row and write-off the processes deleted is gone, and nothing else.
    const qint64 leftTerms = bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM registrode_epi WHERE Numero >= %1").arg(kTermBase)).toLongLong();
    // Of six terms per item four are deleted whole, so 20 headers must be left out of 60. The
    // query counts every number from kTermBase up, so the 50-row term has to be gone before this
    // runs.
    if (leftTerms != kItems * 2) // the two terms of each item that lost single rows only
        ++e.mismatches;
    e.perSec = ops / secs;
    removeItems(db);
    return e;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> app(argc, argv);
    // A worker must leave before openRun, since it works on the database its parent has already
    // prepared.
    if (const int i = int(app.args.indexOf(QStringLiteral("--worker"))); i >= 0) {
        // Kept until the worker returns, so it spans all its corrections.
        bench::TimedSection timed;
        return worker(app.args.value(i + 1).toInt(), app.args.value(app.args.indexOf(QStringLiteral("--rounds")) + 1).toInt());
    }
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_termfix_smoke"), 5, 0.001, QStringLiteral("main"));
    if (!ok)
        return 1;
    // IGNORE keeps a row left by an interrupted run instead of failing on it.
    run(db, QStringLiteral("INSERT IGNORE INTO empregados (Matricula, Empresa, Nome) VALUES ('%1', '001', 'Bench termfix')")
                .arg(kEmp));
    const ItemKind &epi = itemkind::epis();
    TermCorrections tc(db);

    // The term with the most rows of each kind and mode, looked up as the tab does.
    double lookupWorst = 0;
    for (const ItemKind *k : itemkind::all()) {
        const ItemKindReturn &r = itemkind::returns(*k);
        // Deliveries of all kinds share one history table and are picked by the kind's letter,
        // while returned rows lie in a table and column named by the kind. Rows without a term
        // number are left out by the > 0.
        const QVariant delivered = bench::queryValue(db, QStringLiteral("SELECT NumeroTermo FROM historicoenvios WHERE Tipo = :k AND "
                                                             "NumeroTermo > 0 GROUP BY NumeroTermo ORDER BY COUNT(*) DESC LIMIT 1"),
                                          {{"k", QString(k->letter)}});
        const QVariant returned = bench::queryValue(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 > 0 GROUP BY %1 ORDER BY COUNT(*) DESC "
                                                            "LIMIT 1")
                                                 .arg(r.termRowsTerm, r.termRowsTable));
        for (const auto &[mode, numero] : {std::pair{TermMode::Delivery, delivered.toInt()},
                                           std::pair{TermMode::Return, returned.toInt()}}) {
            std::vector<double> t;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer e;
                e.start();
                // A failed lookup is still timed and its error printed; it does not change the
                // exit code.
                const TermListing l = tc.lookup(mode, *k, numero);
                t.push_back(ms(e));
                if (!l.ok)
                    std::fprintf(stderr, "lookup: %s\n", qPrintable(l.error));
            }
            // Keeps the slowest median over all kinds and both modes, so the single figure printed
            // is the worst case.
            lookupWorst = std::max(lookupWorst, median(t));
        }
    }
    std::printf("term_lookup_ms: %.1f ms\n", lookupWorst);

    // A 50-row EPI term of a generated EPI: deleted with stock, recovered, re-dated.
    const QString code = bench::queryValue(db, QStringLiteral("SELECT Codigo FROM epi WHERE Codigo NOT LIKE '9T%' ORDER BY Codigo LIMIT 1")).toString();
    // The term's rows lie in this location, so it has to exist before the stock is given back to
    // it.
    if (code.isEmpty() || !run(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES ('%1')").arg(kLocA))) {
        std::fprintf(stderr, "no EPI to bench on\n");
        return 1;
    }
    std::vector<double> del, rec, dates;
    // Below the numbers of the eight processes, which start at kTermBase + 1000.
    const int numero = kTermBase + 1;
    for (int i = 0; i < runs; ++i) {
        // The previous pass ends with the term recovered and re-dated, so it has to go before the
        // same numbers are inserted again.
        removeEpiTerm(db, numero);
        if (!seedEpiTerm(db, numero, code, 50, true))
            return 1;
        QElapsedTimer e;
        e.start();
        TermResult r = tc.deleteTerm(TermMode::Delivery, epi, numero, true);
        del.push_back(ms(e));
        if (!r.ok)
            std::fprintf(stderr, "delete: %s\n", qPrintable(r.error));
        // The stock given back is taken out again: the bench leaves the item as it was.
        StockService(db).movimentaEstoque(epi, code, kLocA, -r.moved);

        // Puts the term back without its history, so the recovery has 50 rows to work from.
        // Seeding is outside the timing.
        if (!seedEpiTerm(db, numero, code, 50, false))
            return 1;
        e.restart();
        r = tc.recover(epi, numero);
        rec.push_back(ms(e));
        if (!r.ok)
            std::fprintf(stderr, "recover: %s\n", qPrintable(r.error));
        TermChange c;
        // The rows are seeded with 1 December, so each pass sets a new date: the first 2 December,
        // the fifth 6 December. The date stays valid up to 30 runs.
        c.data = QDate(2026, 12, 2 + i);
        c.hora = QTime(10, 0);
        c.motivo = QStringLiteral("Bench");
        e.restart();
        r = tc.changeAll(TermMode::Delivery, epi, numero, c);
        dates.push_back(ms(e));
        if (!r.ok)
            std::fprintf(stderr, "dates: %s\n", qPrintable(r.error));
    }
    // Also needed by eightProcesses, whose count of the terms left starts at kTermBase and would
    // include this one.
    removeEpiTerm(db, numero);
    std::printf("term_delete_with_stock_ms: %.1f ms\n", median(del));
    std::printf("term_recover_ms: %.1f ms\n", median(rec));
    std::printf("term_dates_all_ms: %.1f ms\n", median(dates));

    // 1 % of the pending rows made inconsistent (copies with unknown employee or item).
    double inconsistentWorst = 0;
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools()}) {
        const QString pending = itemkind::delivery(*k).pendingTable;
        const qint64 rows = bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(pending)).toLongLong();
        // At least 2, so that both sorts of inconsistency appear in a tiny database: 5000 pending
        // rows give 50 copies, 120 give 2 and not 1.
        const qint64 make = std::max<qint64>(2, rows / 100);
        // Copies the first rows under counters above kRowBase. Odd copies get an item code that
        // does not exist and even ones an employee that does not exist: copy 1 keeps its employee,
        // copy 2 its item. The original rows are not changed.
        run(db, QStringLiteral("INSERT INTO %1 (contador, Matricula, Codigo, Quantidade) SELECT %2 + seq, "
                               "IF(MOD(seq, 2) = 0, '99999991', Matricula), IF(MOD(seq, 2) = 1, '9TX00000', Codigo), "
                               "Quantidade FROM (SELECT contador, Matricula, Codigo, Quantidade, "
                               "ROW_NUMBER() OVER (ORDER BY contador) AS seq FROM %1) p WHERE seq <= %3")
                    .arg(pending)
                    .arg(kRowBase)
                    .arg(make));
        std::vector<double> t;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer e;
            e.start();
            const InconsistencyList l = pendingInconsistencies(db, *k);
            t.push_back(ms(e));
            // There are never more copies than rows to copy, hence the smaller of the two. More
            // lines than that are fine, since the data may hold inconsistent rows of its own.
            if (!l.ok || l.lines.size() < std::min(make, rows))
                std::fprintf(stderr, "inconsistencies: %s (%lld lines)\n", qPrintable(l.error), qlonglong(l.lines.size()));
        }
        // The copies are numbered from 1 up, so > matches them all. They go before the next kind
        // is measured.
        run(db, QStringLiteral("DELETE FROM %1 WHERE contador > %2").arg(pending).arg(kRowBase));
        inconsistentWorst = std::max(inconsistentWorst, median(t));
    }
    std::printf("inconsistency_query_ms: %.1f ms\n", inconsistentWorst);

    // The write-off tab's first pages, in every order of the irrecoverable list.
    std::vector<double> open;
    WriteOffCorrections w(db);
    for (int i = 0; i < runs; ++i) {
        double worst = 0;
        // Each order is timed with the first page of both lists, as opening the tab loads both.
        // The slowest order stands for the run, and the median is taken over the runs.
        for (int order = 0; order < irrecoverableOrders().size(); ++order) {
            QElapsedTimer e;
            e.start();
            QString err1, err2;
            w.irrecoverablePage(order, 0, 100, &err1);
            w.consumedPage(0, 100, &err2);
            worst = std::max(worst, ms(e));
        }
        open.push_back(worst);
    }
    std::printf("writeoff_tab_open_ms: %.1f ms\n", median(open));

    // Movements before each task: with 35 tasks a process makes 700 in a full run and 70 in a
    // smoke run, besides the adjustments.
    const bench::PoolFigures e = eightProcesses(p, db, app.smoke ? 2 : 20);
    std::printf("stock_corrections_8proc_mismatches: %d count\n", e.mismatches);
    std::printf("stock_corrections_8proc_overlap_workers: %d workers\n", e.overlap);
    std::printf("stock_corrections_8proc_per_s: %.0f ops/s\n", e.perSec);
    // Comes after the eight processes, whose terms belong to this employee too.
    run(db, QStringLiteral("DELETE FROM empregados WHERE Matricula = '%1'").arg(kEmp));
    app.dropSmoke();
    // The exit code depends on the concurrent run alone here; errors of the timed corrections
    // above are printed to stderr.
    return e.mismatches == 0 ? 0 : 1;
}
