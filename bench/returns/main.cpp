// Benchmark of returns on the benchmark database (bench/bench_server.sh load):
// the return screen's lists, one return, a whole holding, and N workstations
// returning at once, with the final check of stock, custody and pending returns.
// Prints one "name: value unit" line per figure. With --smoke it runs small on a
// tiny database of the test server and fails on any mismatch.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/ItemKindReturn.h"
#include "returns/core/HoldingsQuery.h"
#include "returns/core/ReturnRecorder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::returns;

namespace {

// Sizes of a full run; main hands app.sizes a smaller set for the small run. A worker process gets
// its row count through --own and finds the rows themselves by their tag.
struct Sizes {
    int workers = 8;
    int own = 250;     // rows each worker returns of its own employees
    // A row can be returned whole by one worker, so with 8 workers the 100 rows bring 800
    // attempts, of which 100 should succeed.
    int shared = 100;  // rows every worker tries
    int singles = 25;  // single returns timed
    int whole = 50;    // rows of the whole holding timed
    int runs = 5;
};

const ItemKind &kTools = itemkind::tools();
// The codes run from BR000001 to BR000020, padded to six digits. stockNow finds them by the prefix
// BR, so a new code must keep it.
QStringList items() // the 20 items every worker returns
{
    QStringList out;
    for (int i = 1; i <= 20; ++i)
        out << QStringLiteral("BR%1").arg(i, 6, 10, QLatin1Char('0'));
    return out;
}
QStringList locations()
{
    QStringList out;
    for (int i = 1; i <= 5; ++i)
        out << QStringLiteral("Bancada %1").arg(i);
    return out;
}
// Worker 3's employee 2 is BRW30002. Employees are not shared between workers, so only the item
// and location rows are contended for in these returns.
QString ownEmployee(int w, int e) { return QStringLiteral("BRW%1%2").arg(w).arg(e, 4, 10, QLatin1Char('0')); }
// Numbers 0 to 7 hold the rows the workers compete for, 8 the whole holding and 9 the single
// returns. Keeping 8 apart matters: recordingFigures expects its holding to be exactly the rows
// just seeded.
QString sharedEmployee(int e) { return QStringLiteral("BRS%1").arg(e, 5, 10, QLatin1Char('0')); }

bool exec(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }

// The custody rows this benchmark seeds, and the pending returns made of them.
// Every run removes them at its end (and an earlier run's, killed before it could):
// they all carry one term number, which no real custody does.
bool removeSeed(QSqlDatabase db)
{
    // The placeholders and their values are built once and serve both statements.
    QVariantMap binds;
    const QString in = bench::inPlaceholders(items(), &binds);
    // Custody rows are known by the motive seed() writes. The returns are requested with the
    // motive NORMAL, so the pending rows are matched by tag instead, such as BR482913-2-17. The
    // second delete runs only if the first succeeded.
    return exec(db, QStringLiteral("DELETE FROM envioferramenta WHERE Motivo = 'BANCADA' AND Codigo IN (%1)").arg(in), binds)
        && exec(db, QStringLiteral("DELETE FROM devolucao WHERE Ferramenta IN (%1) AND Patrimonio LIKE 'BR%-%'").arg(in), binds);
}

// Items, locations and employees of the benchmark (kept between runs); its items'
// state is set again at every run. The EPIs' flags come from the generator.
bool prepare(QSqlDatabase db, const Sizes &s)
{
    // Cleaning comes first, so rows left by a killed run cannot mix with the new ones. From here
    // on the first failure stops the remaining statements, as every step is joined with "ok &&".
    bool ok = removeSeed(db);
    // An existing item keeps its Quantidade: the update part resets just the other two columns.
    // Stock therefore carries over between runs, which is why concurrency compares differences and
    // not absolute quantities.
    for (const QString &c : items())
        ok = ok && exec(db, QStringLiteral("INSERT INTO itens (Codigo, Nome, Quantidade, Consumivel, UnitBase) "
                                           "VALUES (:c, 'Item de bancada', 0, 'N', 12.5) "
                                           "ON DUPLICATE KEY UPDATE Consumivel = 'N', UnitBase = 12.5"), {{"c", c}});
    for (const QString &l : locations())
        ok = ok && exec(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", l}});
    // Five employees per worker, matching the i % 5 with which concurrency hands out the rows.
    for (int w = 0; w < s.workers; ++w)
        for (int e = 0; e < 5; ++e)
            ok = ok && exec(db, QStringLiteral("INSERT IGNORE INTO empregados (Matricula, Nome, Empresa) VALUES (:m, 'Bancada', 'E')"),
                            {{"m", ownEmployee(w, e)}});
    for (int e = 0; e < 10; ++e)
        ok = ok && exec(db, QStringLiteral("INSERT IGNORE INTO empregados (Matricula, Nome, Empresa) VALUES (:m, 'Bancada', 'E')"),
                        {{"m", sharedEmployee(e)}});
    return ok;
}

// A custody row tagged by its asset number.
int seed(QSqlDatabase db, const QString &matricula, const QString &codigo, const QString &local, double q,
         const QString &tag, const QDate &data)
{
    db::Query ins(db);
    // The motive BANCADA is what removeSeed looks for, and the tag in Patrimonio is what ties a
    // custody row to its pending returns in the final check.
    if (!ins.run(QStringLiteral("INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Quantidade, Patrimonio, Local, "
                                "Motivo, valordia, NumeroResp) VALUES (:m, :c, :d, '08:00:00', :q, :p, :l, 'BANCADA', 1, 1)"),
                 {{"m", matricula}, {"c", codigo}, {"d", data}, {"q", q}, {"p", tag}, {"l", local}})) {
        std::fprintf(stderr, "seed: %s\n", qPrintable(ins.lastError().text()));
        // Zero stands for failure, since generated row numbers start at 1; concurrency tests for
        // it.
        return 0;
    }
    return ins.lastInsertId().toInt();
}

// Builds the request for one custody row, named by its contador. The quantity may be below what
// the row holds, which makes the return partial. The fixed hour 10:00 lies after the 08:00:00 that
// seed() gives the delivery.
SingleRequest single(int contador, const QString &matricula, const QString &codigo, double q, bool irrecoverable)
{
    SingleRequest r;
    r.kind = &kTools;
    r.matricula = matricula;
    r.usuario = QStringLiteral("bench");
    r.contador = contador;
    r.codigo = codigo;
    r.quantidade = q;
    r.data = QDate::currentDate();
    r.hora = QStringLiteral("10:00");
    r.motivo = QStringLiteral("NORMAL");
    r.irrecuperavel = irrecoverable;
    return r;
}

// ---------------------------------------------------------------- one worker

int worker(const db::Params &p, int w, const QString &run, const Sizes &s)
{
    QSqlDatabase db = db::connect(QStringLiteral("worker"), p);
    if (!db.isOpen())
        return 2;
    struct Row { int contador; QString matricula, codigo; double q; QString tag; };
    // Reads the rows whose tag matches the pattern, in contador order, so that all workers start
    // from the same list before shuffling.
    auto rows = [&](const QString &like) {
        QList<Row> out;
        db::Query q(db);
        q.run(QStringLiteral("SELECT contador, Matricula, Codigo, Quantidade, Patrimonio FROM envioferramenta "
                             "WHERE Patrimonio LIKE :t ORDER BY contador"), {{"t", like}});
        while (q.next())
            out << Row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
                       q.value(4).toString()};
        return out;
    };
    // The hyphen after the worker number keeps worker 1 from also taking the rows of worker 10.
    // QString::arg leaves the double percent sign as it is, and LIKE matches two wildcards like
    // one.
    const QList<Row> own = rows(QStringLiteral("%1-%2-%%").arg(run).arg(w));
    QList<Row> shared = rows(QStringLiteral("%1-S-%%").arg(run));
    // Every worker tries the shared rows in its own order, so they meet.
    QRandomGenerator gen(quint32(w + 1));
    // A Fisher-Yates shuffle. The generator is seeded with the worker number plus one, so the
    // orders differ between workers but repeat from run to run.
    for (int i = shared.size() - 1; i > 0; --i)
        shared.swapItemsAt(i, int(gen.bounded(i + 1)));
    ReturnRecorder rec(db);
    // A refusal is the expected end of a lost race for a shared row; failed counts the other
    // errors, and only those are printed to stderr.
    int ok = 0, refused = 0, failed = 0;
    // The longer list sets the rounds. With 250 own and 100 shared rows, the first 100 rounds do
    // one of each and the other 150 do own rows alone.
    const int n = std::max(own.size(), shared.size());
    for (int i = 0; i < n; ++i) {
        if (i < own.size()) {
            const Row &r = own[i];
            // Mixed: a fifth irrecoverable, a third partial, the rest whole.
            const bool irr = i % 5 == 0;
            // Own rows hold 4, so a partial return leaves 2.5 in custody. Row 0 and row 15 are
            // both partial and irrecoverable; row 5 is whole and irrecoverable.
            const double q = i % 3 == 0 ? 1.5 : r.q;
            // The nested conditional picks the counter itself, so the increment lands on exactly
            // one of the three.
            const Outcome o = rec.devolve(single(r.contador, r.matricula, r.codigo, q, irr));
            (o.ok ? ok : o.refused ? refused : failed)++;
            if (!o.ok && !o.refused)
                std::fprintf(stderr, "worker %d: %s\n", w, qPrintable(o.message));
        }
        if (i < shared.size()) {
            const Row &r = shared[i];
            // The full quantity is asked for, so after one worker's return nothing is left for the
            // others.
            const Outcome o = rec.devolve(single(r.contador, r.matricula, r.codigo, r.q, false));
            (o.ok ? ok : o.refused ? refused : failed)++;
            if (!o.ok && !o.refused)
                std::fprintf(stderr, "worker %d: %s\n", w, qPrintable(o.message));
        }
    }
    // The order is ok, refused, failed. Failures travel to the parent in this line, not in the
    // exit code, which stays 0.
    std::printf("%d %d %d\n", ok, refused, failed);
    return 0;
}

// ---------------------------------------------------------------- the figures

using bench::ms;

// Times the reading queries behind the screen without opening a window: first for all employees,
// then for the one with most EPI rows, then for a following page.
bool screenFigures(QSqlDatabase db, const Sizes &s)
{
    HoldingsQuery hq(db);
    const ItemKind *kinds[3] = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};
    // One opening is a count and a first page of 100 rows for each of the three kinds.
    auto open = [&](const QString &m) {
        for (const ItemKind *k : kinds) {
            hq.count(*k, m);
            hq.page(*k, m, 100);
        }
    };
    std::vector<double> all, one;
    open(kTodos); // warm-up
    for (int r = 0; r < s.runs; ++r) {
        QElapsedTimer t;
        t.start();
        open(kTodos);
        all.push_back(ms(t));
    }
    // The employee holding most.
    db::Query q(db);
    q.run(QStringLiteral("SELECT Matricula FROM envioepi GROUP BY Matricula ORDER BY COUNT(*) DESC LIMIT 1"));
    // With no EPI custody at all, a fixed number is used so that the queries still run.
    const QString m = q.next() ? q.value(0).toString() : QStringLiteral("00000001");
    open(m);
    for (int r = 0; r < s.runs; ++r) {
        QElapsedTimer t;
        t.start();
        open(m);
        one.push_back(ms(t));
    }
    // The counter is reset right before the call and read right after it, so the figure covers one
    // page() and leaves out count().
    db::resetStatementCount(db);
    hq.page(itemkind::epis(), m, 100);
    const qint64 perPage = db::statementCount(db);
    // A later page of every employee's list, read after the first.
    const auto first = hq.page(itemkind::epis(), kTodos, 100);
    std::vector<double> next;
    // If the first page failed or is empty there is no last row to continue from. The loop then
    // does nothing and the figure is not printed.
    for (int r = 0; first && !first->isEmpty() && r < s.runs; ++r) {
        QElapsedTimer t;
        t.start();
        hq.page(itemkind::epis(), kTodos, 100, HoldingsQuery::keyOf(first->last()));
        next.push_back(ms(t));
    }
    std::printf("returns_screen_open: %.1f ms\n", bench::median(all));
    std::printf("returns_screen_open_employee: %.1f ms\n", bench::median(one));
    std::printf("returns_statements_per_page: %lld statements\n", perPage);
    if (!next.empty())
        std::printf("returns_screen_next_page: %.1f ms\n", bench::median(next));
    return true;
}

// Times returns without competition, so a refusal here is an error and ends the benchmark. Seeding
// takes place before each timer starts.
bool recordingFigures(QSqlDatabase db, const Sizes &s, const QString &run)
{
    const QStringList it = items(), loc = locations();
    ReturnRecorder rec(db);
    std::vector<double> singles;
    for (int i = 0; i < s.singles; ++i) {
        const QString m = sharedEmployee(9);
        const int c = seed(db, m, it[i % 20], loc[i % 5], 2, QStringLiteral("%1-X-%2").arg(run).arg(i), QDate::currentDate());
        QElapsedTimer t;
        t.start();
        // Odd rows return the whole 2 and even rows 1 of 2. Every fourth is irrecoverable, so
        // those are among the partial ones.
        const Outcome o = rec.devolve(single(c, m, it[i % 20], i % 2 ? 2.0 : 1.0, i % 4 == 0));
        singles.push_back(ms(t));
        if (!o.ok) {
            std::fprintf(stderr, "single: %s\n", qPrintable(o.message));
            return false;
        }
    }
    std::vector<double> whole;
    for (int r = 0; r < s.runs; ++r) {
        const QString m = sharedEmployee(8);
        // Quantities go 1, 2, 3 in turn and the dates step back a day per row, so 50 rows reach
        // back 49 days.
        for (int i = 0; i < s.whole; ++i)
            seed(db, m, it[i % 20], loc[i % 5], 1 + i % 3, QStringLiteral("%1-H%2-%3").arg(run).arg(r).arg(i),
                 QDate::currentDate().addDays(-i));
        // The request names no rows, just the employee and the kind. The check on o.returned below
        // confirms that the entire holding went back, which also leaves it empty for the next
        // round.
        MultiRequest rq;
        rq.kind = &kTools;
        rq.matricula = m;
        rq.usuario = QStringLiteral("bench");
        rq.data = QDate::currentDate();
        rq.motivo = QStringLiteral("NORMAL");
        QElapsedTimer t;
        t.start();
        const Outcome o = rec.devolveVarios(rq);
        whole.push_back(ms(t));
        if (!o.ok || o.returned != s.whole) {
            std::fprintf(stderr, "whole holding: %s (%d)\n", qPrintable(o.message), o.returned);
            return false;
        }
    }
    std::printf("return_single_ms: %.2f ms\n", bench::median(singles));
    std::printf("return_whole_holding_ms: %.1f ms\n", bench::median(whole));
    return true;
}

// What the item and location rows hold now.
QHash<QString, double> stockNow(QSqlDatabase db)
{
    // Location stock is keyed like "BR000001|Bancada 1" and the item's total like "BR000001|*".
    // The toStock map in concurrency uses the same keys.
    QHash<QString, double> out;
    db::Query q(db);
    q.run(QStringLiteral("SELECT Codigo, Local, Quantidade FROM estoquef WHERE Codigo LIKE 'BR%'"));
    while (q.next())
        out.insert(q.value(0).toString() + QLatin1Char('|') + q.value(1).toString(), q.value(2).toDouble());
    db::Query c(db);
    c.run(QStringLiteral("SELECT Codigo, Quantidade FROM itens WHERE Codigo LIKE 'BR%'"));
    while (c.next())
        out.insert(c.value(0).toString() + QStringLiteral("|*"), c.value(1).toDouble());
    return out;
}

// Seeds the rows, notes the stock, runs the workers and compares. It returns false only when
// seeding fails; what the comparison found goes out through clean, so the caller has to test both.
bool concurrency(QSqlDatabase db, const db::Params &p, const Sizes &s, const QString &run, bool *clean)
{
    const QStringList it = items(), loc = locations();
    QHash<QString, double> seeded; // tag -> quantity
    const QDate d = QDate::currentDate();
    for (int w = 0; w < s.workers; ++w)
        for (int i = 0; i < s.own; ++i) {
            const QString tag = QStringLiteral("%1-%2-%3").arg(run).arg(w).arg(i);
            const double q = 4;
            // Row 47 gets employee 2, item BR000008 and Bancada 3. The workers all use the same
            // 100 pairs of item and location, so they meet on the same stock rows.
            if (!seed(db, ownEmployee(w, i % 5), it[i % 20], loc[(i / 20) % 5], q, tag, d))
                return false;
            seeded.insert(tag, q);
        }
    for (int i = 0; i < s.shared; ++i) {
        const QString tag = QStringLiteral("%1-S-%2").arg(run).arg(i);
        if (!seed(db, sharedEmployee(i % 8), it[i % 20], loc[i % 5], 3, tag, d))
            return false;
        seeded.insert(tag, 3);
    }
    // Must come after recordingFigures, whose returns put stock into the same items, and before
    // the workers start.
    const QHash<QString, double> before = stockNow(db);

    const bench::WorkerTotals wt = bench::runWorkers(s.workers, run, p, {QStringLiteral("--own"), QString::number(s.own)});
    int ok = wt.ok, refused = wt.refused, failed = wt.failed;
    const double secs = wt.secs;

    // The check: custody + pending = seeded per row; shared rows once; stock rose by
    // exactly what went to it, per item and location and in the totals.
    int mismatches = failed;
    QHash<QString, double> custody, pending;
    QHash<QString, int> pendingRows;
    QHash<QString, double> toStock;
    db::Query c(db);
    c.run(QStringLiteral("SELECT Patrimonio, Quantidade FROM envioferramenta WHERE Patrimonio LIKE :t"),
          {{"t", run + QStringLiteral("-%")}});
    while (c.next())
        custody[c.value(0).toString()] += c.value(1).toDouble();
    db::Query pq(db);
    pq.run(QStringLiteral("SELECT Patrimonio, Quantidade, Local, Ferramenta FROM devolucao WHERE Patrimonio LIKE :t"),
           {{"t", run + QStringLiteral("-%")}});
    while (pq.next()) {
        const QString tag = pq.value(0).toString();
        // The pattern also matches the single and whole-holding returns of this run, tagged -X-
        // and -H. Their stock is already in the first snapshot, so counting them would make the
        // expected rise too large.
        if (!seeded.contains(tag))
            continue;
        pending[tag] += pq.value(1).toDouble();
        pendingRows[tag]++;
        const QString local = pq.value(2).toString();
        // In these two cases Local holds a marker in place of a location, and the quantity is not
        // expected in stock.
        if (local != kIrrecuperavel && local != kConsumivel) {
            toStock[pq.value(3).toString() + QLatin1Char('|') + local] += pq.value(1).toDouble();
            toStock[pq.value(3).toString() + QStringLiteral("|*")] += pq.value(1).toDouble();
        }
    }
    for (auto i = seeded.cbegin(); i != seeded.cend(); ++i) {
        // A partial own row gives 2.5 + 1.5 - 4 = 0. A row gone from custody reads as 0, so a
        // whole return gives 0 + 4 - 4.
        if (std::abs(custody.value(i.key()) + pending.value(i.key()) - i.value()) > 1e-6)
            ++mismatches;
        // No pending row means that nobody returned it, two that it was returned twice.
        if (i.key().contains(QStringLiteral("-S-")) && pendingRows.value(i.key()) != 1)
            ++mismatches;
    }
    const QHash<QString, double> after = stockNow(db);
    QSet<QString> keys;
    for (auto i = after.cbegin(); i != after.cend(); ++i)
        keys.insert(i.key());
    // The expected keys are added to the found ones, so stock that should have arrived at a
    // location without any row is noticed too.
    for (auto i = toStock.cbegin(); i != toStock.cend(); ++i)
        keys.insert(i.key());
    // A key without an expected return must be unchanged, and one missing from the first snapshot
    // counts from 0.
    for (const QString &k : keys)
        if (std::abs(after.value(k) - before.value(k) - toStock.value(k)) > 1e-6)
            ++mismatches;
    std::printf("returns_concurrent_per_s: %.1f returns/s\n", ok / secs);
    std::printf("returns_concurrent_ok: %d returns\n", ok);
    std::printf("returns_refused: %d returns\n", refused);
    std::printf("returns_concurrent_mismatches: %d mismatches\n", mismatches);
    std::printf("returns_concurrent_overlap_workers: %d workers\n", wt.overlap);
    // A full run expects 8 * 250 + 100 = 2100 returns, the small one 3 * 30 + 20 = 110.
    const int expectedOk = s.workers * s.own + s.shared;
    if (ok != expectedOk)
        std::fprintf(stderr, "returned %d, expected %d\n", ok, expectedOk);
    *clean = mismatches == 0 && ok == expectedOk;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> app(argc, argv);
    Sizes s = app.sizes(Sizes{.workers = 3, .own = 30, .shared = 20, .singles = 5, .whole = 10, .runs = 1}, {{"--workers", &Sizes::workers}});
    // The benchmark starts this same program as its workers, so this branch must come before the
    // database is prepared; otherwise every worker would seed and clean up as well.
    if (app.has(QStringLiteral("--worker"))) {
        const db::Params p = bench::workerConnection(app.args);
        s.own = app.value(QStringLiteral("--own")).toInt();
        // A named object, so it lives until worker() has returned.
        bench::TimedSection timed;
        return worker(p, app.value(QStringLiteral("--worker")).toInt(), app.value(QStringLiteral("--run")), s);
    }

    return app.runOnDatabase(QStringLiteral("bench_returns_smoke"), 1, [&](QSqlDatabase db, const db::Params &p, const QString &) {
        if (!prepare(db, s)) {
            std::fprintf(stderr, "cannot prepare\n");
            return 1;
        }
        bool clean = false;
        // The prefix BR and the hyphen added in the tags are what removeSeed matches. The number
        // repeats after about eleven and a half days, by which time prepare has removed the older
        // rows.
        const QString run = QStringLiteral("BR") + QString::number(QDateTime::currentSecsSinceEpoch() % 1000000);
        const bool done = screenFigures(db, s) && recordingFigures(db, s, run) && concurrency(db, p, s, run, &clean);
        // removeSeed stands first so that it runs even when a figure failed.
        return removeSeed(db) && done && clean ? 0 : 1;
    });
}
