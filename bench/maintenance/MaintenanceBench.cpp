/*
 * Measures how fast units are listed, sent and returned, then lets several processes compete for
 * the same stock and checks that the books still balance. runMaintenanceBench drives it all: setUp
 * fills the tables under fixed codes, the single figures are timed on one connection, and a pool
 * of processes running runMaintenanceWorker follows. The workers share no memory with it, only the
 * database rows, and report back through one "done" line on their standard output. mismatches
 * compares the totals after the workers have ended, and cleanUp removes the rows before the
 * reports benchmark starts.
 */
#include "bench/maintenance/MaintenanceBench.h"

#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/Workers.h"
#include "data/ItemKind.h"
#include "maintenance/sending/MaintenanceRecorder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStringList>
#include <QVariant>

namespace tav::bench {
using namespace maintenance;

namespace {
// cleanUp deletes by these four keys, so real records must not use them.
const QString kLocal = QStringLiteral("BenchManut");
const QString kListed = QStringLiteral("19990001");  // tool with many units at the location
const QString kShared = QStringLiteral("19990002");  // tool whose units the workers fight over
const QString kPlain = QStringLiteral("29990001");   // EPI sent as plain quantities
// Large enough not to run out under the default load: 8 workers with 200 actions of at most 3
// pieces take 4,800 at the very most.
constexpr double kPlainStock = 100000;

bool exec(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }
double scalar(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return queryNumber(db, sql, b); }

// Deletes by key and not by what this run created, so it also clears the rows of a run that
// stopped halfway. It stops at the first statement that fails.
bool cleanUp(QSqlDatabase db)
{
    const QVariantMap b{{"a", kListed}, {"b", kShared}, {"c", kPlain}};
    for (const char *t : {"manutencao", "histmanut", "irrecuperavel", "indifer", "estoquef", "estoquee", "itens", "epi"})
        if (!exec(db, QStringLiteral("DELETE FROM %1 WHERE Codigo IN (:a, :b, :c)").arg(QLatin1String(t)), b))
            return false;
    return exec(db, QStringLiteral("DELETE FROM localizacao WHERE Localizacao = :l"), {{"l", kLocal}});
}

// Starts from a clean slate, then builds two tools with numbered units and one EPI held as a bare
// quantity. The order matters: the away rows at the end are selected from the unit rows inserted
// before them.
bool setUp(QSqlDatabase db, const MaintenanceBenchOptions &o)
{
    if (!cleanUp(db))
        return false;
    if (!exec(db, QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES (:l)"), {{"l", kLocal}}))
        return false;
    // Catalogue and location get the same quantity for an item. mismatches relies on that equal
    // start, so a change to one figure has to be made in the other too.
    if (!exec(db, QStringLiteral("INSERT INTO itens (Codigo, Nome, Unidade, Quantidade) VALUES (:a, 'Bench listada', "
                                 "'UN', :na), (:b, 'Bench disputada', 'UN', :nb)"),
              {{"a", kListed}, {"b", kShared}, {"na", o.units}, {"nb", o.sharedUnits}})
        || !exec(db, QStringLiteral("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES (:a, :l, :na), "
                                    "(:b, :l, :nb)"),
                 {{"a", kListed}, {"b", kShared}, {"l", kLocal}, {"na", o.units}, {"nb", o.sharedUnits}})
        || !exec(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, Unidade, Quantidade) VALUES (:c, 'Bench EPI', "
                                    "'UN', :q)"),
                 {{"c", kPlain}, {"q", kPlainStock}})
        || !exec(db, QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                 {{"c", kPlain}, {"l", kLocal}, {"q", kPlainStock}}))
        return false;
    // Unit rows and away rows are committed together, and a false from the commit makes the whole
    // set-up fail.
    db::Transaction t(db);
    for (const auto &[code, n, prefix] :
         {std::tuple{kListed, o.units, QStringLiteral("BL")}, {kShared, o.sharedUnits, QStringLiteral("BS")}}) {
        // All units of an item go into one INSERT, which spares a round trip per unit. The count
        // must be at least 1, since an empty VALUES list is not valid SQL.
        QStringList values;
        // The number is padded to five digits: prefix BL and i = 7 give BL00007. The worker and
        // the send loop build their unit codes in the same format, so the three must change
        // together.
        for (int i = 1; i <= n; ++i)
            values << QStringLiteral("('%1', '%2%3', '%4')").arg(code, prefix).arg(i, 5, 10, QLatin1Char('0')).arg(kLocal);
        // Fixed codes of our own: nothing from outside goes into this text.
        if (!exec(db, QStringLiteral("INSERT INTO indifer (Codigo, Patrimonio, local) VALUES ") + values.join(u',')))
            return false;
    }
    // Every tenth listed unit is away: the list has to leave it out.
    if (!exec(db, QStringLiteral("INSERT INTO manutencao (Codigo, Patrimonio, Tipo, Quantidade, Local) "
                                 "SELECT Codigo, Patrimonio, 'F', 1, local FROM indifer WHERE Codigo = :a "
                                 "AND MOD(CAST(SUBSTRING(Patrimonio, 3) AS UNSIGNED), 10) = 0"),
              {{"a", kListed}}))
        return false;
    return t.commit();
}

// Fills in what the sends have in common. An empty pat is used for items sent by quantity. The
// request keeps a pointer to kind, so the kind must outlive it.
SendRequest sendRequest(const ItemKind &kind, const QString &codigo, double q, const QString &pat)
{
    SendRequest r;
    r.kind = &kind;
    r.codigo = codigo;
    r.local = kLocal;
    r.quantidade = q;
    r.patrimonio = pat;
    r.defeito = QStringLiteral("bench");
    r.firma = QStringLiteral("Bench");
    r.prazo = 5;
    return r;
}

// The final check: every unit in at most one open row; each item's catalogue equals
// the sum of its locations and its start less what is still away.
int mismatches(QSqlDatabase db, int sharedUnits, FILE *out)
{
    // Run this only when no worker is active: the figures come from separate queries, and a change
    // between two of them would look like a mismatch.
    int bad = 0;
    // Counts units, not rows: a unit found in three rows adds 1 to the result.
    const double twice = scalar(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT Patrimonio FROM manutencao WHERE "
                                                   "Codigo = :b GROUP BY Patrimonio HAVING COUNT(*) > 1) d"),
                                {{"b", kShared}});
    bad += int(twice);
    // Covers the two items the workers touch. The listed tool would not balance here, because
    // setUp gives it away rows without lowering its stock.
    for (const auto &[kind, code, start] :
         {std::tuple{&itemkind::tools(), kShared, double(sharedUnits)}, {&itemkind::epis(), kPlain, kPlainStock}}) {
        const QVariantMap b{{"c", code}};
        const double cat = scalar(db, QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c").arg(kind->catalogue), b);
        const double locs = scalar(db, QStringLiteral("SELECT SUM(Quantidade) FROM %1 WHERE Codigo = :c").arg(kind->stockTable), b);
        const double away = scalar(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM manutencao WHERE Codigo = :c "
                                                      "AND DataSaida IS NULL"),
                                   b);
        // Written off at the firm: out of stock for good.
        const double off = scalar(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM irrecuperavel WHERE Codigo = :c"), b);
        // With a start of 40, 3 away and 2 written off, catalogue and locations must both be 35.
        // Two comparisons settle all three values, and the tolerance absorbs rounding in the sums
        // of doubles.
        if (std::abs(cat - locs) > 1e-6 || std::abs(cat - (start - away - off)) > 1e-6) {
            ++bad;
            std::fprintf(out, "# mismatch %s: catalogue %g, locations %g, start %g, away %g, written off %g\n",
                         qPrintable(code), cat, locs, start, away, off);
        }
    }
    return bad;
}

} // namespace

// Draws one of four numbers per action: 0 sends a numbered tool unit, 1 sends one to three EPI
// pieces, and 2 or 3 take something back. Sends and returns are thus about even, which keeps open
// rows coming and going.
int runMaintenanceWorker(const db::Params &params, int index, int actions)
{
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("worker"), params, &err);
    if (!db.isOpen()) {
        // Without a connection all actions are reported as errors, in the usual format, so the
        // parent's totals still add up.
        std::printf("done 0 0 %d\n", actions);
        return 1;
    }
    MaintenanceRecorder rec(db);
    // A seed per worker gives each its own stream of numbers. Runs can still differ, because the
    // number of draws per action depends on which rows the other workers have left.
    QRandomGenerator rnd(quint32(1000 + index));
    // The count is read from the table because the parent does not pass it on the command line.
    // The qMax below keeps the range valid if it is 0.
    const int shared = int(scalar(db, QStringLiteral("SELECT COUNT(*) FROM indifer WHERE Codigo = :b"), {{"b", kShared}}));
    int ok = 0, refused = 0, errors = 0;
    for (int i = 0; i < actions; ++i) {
        Outcome o;
        const int pick = rnd.bounded(4);
        if (pick == 0) {
            const QString pat = QStringLiteral("BS%1").arg(1 + rnd.bounded(qMax(shared, 1)), 5, 10, QLatin1Char('0'));
            o = rec.send(sendRequest(itemkind::tools(), kShared, 1, pat));
        } else if (pick == 1) {
            o = rec.send(sendRequest(itemkind::epis(), kPlain, 1 + rnd.bounded(3), {}));
        } else {
            // Take back a random open row of the shared items, whole or part.
            db::Query q(db);
            // 0 stands for no row found. Another worker may take the chosen row before execute
            // runs, so the outcome of execute decides what is counted.
            int cont = 0;
            if (q.run(QStringLiteral("SELECT Cont FROM manutencao WHERE Codigo IN (:b, :c) ORDER BY RAND(:s) LIMIT 1"),
                      {{"b", kShared}, {"c", kPlain}, {"s", rnd.bounded(1000000)}})
                && q.next())
                cont = q.value(0).toInt();
            // Nothing to take back counts as refused, so the three counters still add up to the
            // number of actions.
            if (!cont) {
                ++refused;
                continue;
            }
            // One return in five is a write-off. Independently of that, half of them ask for a
            // quantity of 1 and the other half for the whole row.
            const Action a = rnd.bounded(5) == 0 ? Action::WriteOff : Action::ReturnToStock;
            const std::optional<double> part = rnd.bounded(2) ? std::optional<double>(1.0) : std::nullopt;
            o = rec.execute(cont, a, part, QStringLiteral("bench"));
        }
        if (o.ok())
            ++ok;
        else if (o.kind == Outcome::Error)
            ++errors;
        else
            ++refused;
    }
    // The parent splits this line at the spaces and expects exactly four parts, the first being
    // "done".
    std::printf("done %d %d %d\n", ok, refused, errors);
    std::fflush(stdout);
    return 0;
}

bool runMaintenanceBench(const db::Params &params, const MaintenanceBenchOptions &o, FILE *out, int *mismatchesOut)
{
    QString err;
    QSqlDatabase db = bench::connectPrinted(QStringLiteral("bench_maintenance"), params);
    if (!db.isOpen())
        return false;
    if (!setUp(db, o))
        return false;
    MaintenanceRecorder rec(db);

    // With the default 1,000 units, setUp has 100 of them away, which leaves 900 free to list.
    std::vector<double> list;
    int listed = 0;
    for (int i = 0; i < o.runs; ++i) {
        QElapsedTimer t;
        t.start();
        listed = rec.availableUnits(itemkind::tools(), kListed, kLocal).size();
        list.push_back(t.nsecsElapsed() / 1e6);
    }
    std::fprintf(out, "maintenance_available_units: %d units\n", listed);
    std::fprintf(out, "maintenance_available_list_ms: %.2f ms\n", median(list));

    std::vector<double> sends, returns;
    for (int i = 0; i < o.runs; ++i) {
        // Numbers ending in 1 avoid the multiples of ten that setUp sent away: the passes use
        // BL00001, BL00011, BL00021. A pass needs an existing unit, so 1,000 units allow at most
        // 100 runs.
        const QString pat = QStringLiteral("BL%1").arg(i * 10 + 1, 5, 10, QLatin1Char('0'));
        QElapsedTimer t;
        t.start();
        const Outcome s = rec.send(sendRequest(itemkind::tools(), kListed, 1, pat));
        sends.push_back(t.nsecsElapsed() / 1e6);
        if (!s.ok()) {
            std::fprintf(stderr, "send refused: %s\n", qPrintable(s.message));
            return false;
        }
        // Takes the highest Cont as the row just sent, which holds as long as nothing else adds
        // rows; the workers start later. The restart after it keeps this look-up out of the
        // return's time.
        const int cont = int(scalar(db, QStringLiteral("SELECT MAX(Cont) FROM manutencao")));
        t.restart();
        const Outcome r = rec.execute(cont, Action::ReturnToStock, std::nullopt, {});
        returns.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok()) {
            std::fprintf(stderr, "return refused: %s\n", qPrintable(r.message));
            return false;
        }
    }
    std::fprintf(out, "maintenance_send_ms: %.2f ms\n", median(sends));
    std::fprintf(out, "maintenance_return_whole_ms: %.2f ms\n", median(returns));

    // N processes at once, each with its own connection.
    if (o.processes > 0 && !o.program.isEmpty()) {
        WorkerPool procs(o.program);
        // The program reads the password from this variable when --host is given, as it is below,
        // so both places must use the same name.
        procs.setPassword(params.password, "TAVELMOR_BENCH_PASSWORD");
        for (int i = 0; i < o.processes; ++i)
            procs.add({QStringLiteral("--worker"), QString::number(i), QStringLiteral("--actions"), QString::number(o.actions),
                       QStringLiteral("--host"), params.host, QStringLiteral("--port"), QString::number(params.port),
                       QStringLiteral("--user"), params.user, QStringLiteral("--database"), params.database});
        // The clock also covers starting the processes and their connecting, so a small number of
        // actions lowers the rate.
        QElapsedTimer wall;
        wall.start();
        procs.start();
        procs.waitAll();
        int ok = 0, refused = 0, errors = 0;
        for (const auto &p : procs) {
            const QStringList parts = QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(u' ');
            if (parts.size() == 4 && parts[0] == QLatin1String("done")) {
                ok += parts[1].toInt();
                refused += parts[2].toInt();
                errors += parts[3].toInt();
            } else {
                // A worker without a readable result counts with all its actions as errors. With 8
                // workers of 200 actions the sum therefore stays 1,600.
                errors += o.actions;
                std::fprintf(stderr, "a worker failed (exit %d)\n", p->exitCode());
            }
        }
        // Taken before the final check, so those queries do not weigh on the rate.
        const double secs = wall.nsecsElapsed() / 1e9;
        const int bad = mismatches(db, o.sharedUnits, out);
        std::fprintf(out, "maintenance_%dproc_actions_per_s: %.1f actions/s\n", o.processes,
                     (ok + refused + errors) / secs);
        std::fprintf(out, "maintenance_%dproc_recorded: %d actions\n", o.processes, ok);
        std::fprintf(out, "maintenance_%dproc_refused: %d actions\n", o.processes, refused);
        std::fprintf(out, "maintenance_%dproc_errors: %d actions\n", o.processes, errors);
        std::fprintf(out, "maintenance_%dproc_mismatches: %d mismatches\n", o.processes, bad);
        procs.printOverlap(out, QStringLiteral("maintenance_%1proc").arg(o.processes));
        // Worker errors are added to the mismatches here. The caller's variable stays untouched
        // when no processes were run.
        if (mismatchesOut)
            *mismatchesOut = bad + errors;
    }
    std::fprintf(out, "maintenance_peak_rss: %.1f MB\n", peakRssMb());
    // The benchmark's own items go first, so that the register and the lists below are measured
    // without them.
    cleanUp(db);
    return !o.reports || runMaintenanceReportsBench(db, o.runs, o.pdf, out);
}

} // namespace tav::bench
