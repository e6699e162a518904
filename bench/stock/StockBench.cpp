/*
 * Times the stock screens' work and then checks that concurrent moves keep the stock consistent.
 * The timed parts run one after another on the caller's connection: minimum stock, inventory,
 * purchase history and, if asked for, the transfer window. The last part seeds one bench item in
 * three locations, lets worker processes move it about, adds up the tallies they print and
 * compares the tables with the recorded moves. Seeding must come before the workers and the check
 * after all have ended, because the check relies on the seeded quantities. A failed inventory
 * build, failed seeding or a mismatch makes the result false.
 */
#include "bench/stock/StockBench.h"

#include "bench/generator/BenchCommon.h"
#include "bench/generator/Workers.h"
#include "data/ItemKind.h"
#include "stock/history/PurchaseHistory.h"
#include "stock/inventory/StockInventory.h"
#include "stock/locations/LocationTransfers.h"
#include "stock/locations/TransferWindow.h"
#include "stock/replenishment/MinimumStock.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

namespace tav::bench {
namespace {

// transferWorker draws indexes from 0 to 2 into this list, so it must keep three names. A shorter
// list would be read past its end, and a fourth place would never see a move.
const QStringList kPlaces{QStringLiteral("Bench Local 1"), QStringLiteral("Bench Local 2"), QStringLiteral("Bench Local 3")};


// Shared by the timed runs, the worst case and the logged run, so that their figures describe the
// same choice of inputs.
MinimumInputs readEverything()
{
    MinimumInputs in;
    in.pulaPoder = in.pulaManutencao = in.pulaSolicitados = false;
    return in;
}

// The statements one computation sent, as the server logged them (values written in).
QStringList loggedStatements(QSqlDatabase db, const std::function<void()> &work)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
    // Emptied first, so that what is read back comes from this call of work. The log settings are
    // global: the whole server is logged meanwhile, and the account needs the rights to change
    // them.
    q.exec(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
    q.exec(QStringLiteral("SET GLOBAL general_log = 1"));
    work();
    q.exec(QStringLiteral("SET GLOBAL general_log = 0"));
    QStringList out;
    // Other connections land in the same table, hence the filter on this connection's id. Both
    // command types are needed, because prepared statements are logged as Execute when they run.
    if (q.exec(QStringLiteral("SELECT argument FROM mysql.general_log WHERE thread_id = CONNECTION_ID() "
                              "AND command_type IN ('Query', 'Execute') ORDER BY event_time")))
        while (q.next()) {
            const QString s = QString::fromUtf8(q.value(0).toByteArray());
            // Keeps the reads alone, so that replaying the list through the client changes no
            // data.
            if (s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && !s.contains(QLatin1String("general_log")))
                out << s;
        }
    q.exec(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
    return out;
}

// Puts the bench item into a known state, whatever an earlier run left. The catalogue quantity is
// set to the sum of the places, so 20 in each of three places gives 60, which is the balance
// checkMoves tests afterwards. The first failing statement ends it with false.
bool seedMoves(QSqlDatabase db, double perPlace)
{
    db::Query q(db);
    for (const QString &l : kPlaces)
        if (!q.run(QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", l}}))
            return false;
    // Old transfloc rows must go as well: checkMoves adds up all recorded moves of the item, and
    // leftovers would shift the expected quantity of each place.
    if (!q.run(QStringLiteral("DELETE FROM estoquee WHERE Codigo = :c"), {{"c", QString::fromLatin1(kBenchItem)}})
        || !q.run(QStringLiteral("DELETE FROM transfloc WHERE codigo = :c"), {{"c", QString::fromLatin1(kBenchItem)}})
        || !q.run(QStringLiteral("DELETE FROM epi WHERE Codigo = :c"), {{"c", QString::fromLatin1(kBenchItem)}})
        || !q.run(QStringLiteral("INSERT INTO epi (Codigo, Nome, Unidade, Quantidade) VALUES (:c, 'Bench EPI', 'UN', :q)"),
                  {{"c", QString::fromLatin1(kBenchItem)}, {"q", perPlace * kPlaces.size()}}))
        return false;
    for (const QString &l : kPlaces)
        if (!q.run(QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                   {{"c", QString::fromLatin1(kBenchItem)}, {"l", l}, {"q", perPlace}}))
            return false;
    return true;
}

// Total unchanged, catalogue = sum of the locations, and each location = its start
// plus what the recorded moves brought minus what they took.
int checkMoves(QSqlDatabase db, double perPlace, std::FILE *out)
{
    // Counts failed checks: one for the total, one for the sum of the places and one for each
    // place. The small tolerance absorbs rounding in the doubles.
    int bad = 0;
    const QString c = QString::fromLatin1(kBenchItem);
    db::Query q(db);
    q.run(QStringLiteral("SELECT Quantidade FROM epi WHERE Codigo = :c"), {{"c", c}});
    // A missing row gives -1, which cannot match the seeded total and so counts as a mismatch.
    const double total = q.next() ? q.value(0).toDouble() : -1;
    if (std::abs(total - perPlace * kPlaces.size()) > 1e-6)
        ++bad;
    q.run(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM estoquee WHERE Codigo = :c"), {{"c", c}});
    const double sum = q.next() ? q.value(0).toDouble() : -1;
    if (std::abs(sum - total) > 1e-6)
        ++bad;
    for (const QString &l : kPlaces) {
        q.run(QStringLiteral("SELECT (SELECT COALESCE(SUM(Quantidade), 0) FROM estoquee WHERE Codigo = :c AND Local = :l), "
                             "(SELECT COALESCE(SUM(Quantidade), 0) FROM transfloc WHERE codigo = :c AND LDestino = :l), "
                             "(SELECT COALESCE(SUM(Quantidade), 0) FROM transfloc WHERE codigo = :c AND LOrigem = :l)"),
              {{"c", c}, {"l", l}});
        // A place seeded with 20 that received 5 and gave 3 must hold 22. Corrected moves count
        // with their present quantity and deleted ones not at all, so the stock has to have
        // followed those changes too.
        if (!q.next() || std::abs(q.value(0).toDouble() - (perPlace + q.value(1).toDouble() - q.value(2).toDouble())) > 1e-6)
            ++bad;
    }
    std::fprintf(stderr, "moves check: total %.3f, locations %.3f\n", total, sum);
    Q_UNUSED(out);
    return bad;
}

} // namespace

// Makes a random mix of new, corrected and deleted moves on a connection of its own and tallies
// the outcomes. The seed fixes the random sequence, though what is drawn for also depends on which
// moves succeed.
MoveTally transferWorker(const db::Params &params, const QString &connection, quint64 seed, int moves)
{
    return onOwnConnection<MoveTally>(params, connection, moves, [&](QSqlDatabase db, MoveTally &t) {
        LocationTransfers lt(db);
        QRandomGenerator rng(seed);
        const ItemKind &k = itemkind::epis();
        const QString c = QString::fromLatin1(kBenchItem);
        // The numbers of the moves this worker recorded and has not deleted. Corrections and
        // deletions pick from these, so workers never touch each other's records, only the same
        // stock.
        std::vector<int> mine;
        for (int i = 0; i < moves; ++i) {
            // 0 to 5 makes a new move, 6 and 7 correct one, 8 and 9 delete one. With nothing
            // recorded yet only a new move is possible, and bounded must not be asked for an index
            // into an empty list.
            const int op = mine.empty() ? 0 : int(rng.bounded(10));
            if (op < 6) { // a new move
                // Adding 1 or 2 before the remainder means the destination always differs from the
                // origin: from place 2 with a draw of 1 it is (2 + 1 + 1) % 3 = 1.
                const int a = int(rng.bounded(3)), b = (a + 1 + int(rng.bounded(2))) % 3;
                const double q = 1 + rng.bounded(5);
                const TransferOutcome out = lt.transfere(k, c, kPlaces[a], kPlaces[b], q, QDate::currentDate(),
                                                         QTime::currentTime(), QStringLiteral("bench"));
                if (out.ok) {
                    ++t.done;
                    mine.push_back(out.contador);
                    if (out.saldo - q < -1e-9)
                        ++t.negative; // the origin held less than it gave
                } else if (out.insufficient) {
                    // Expected when the origin has run out, so it is tallied apart from errors.
                    ++t.refused;
                } else {
                    ++t.errors;
                }
                continue;
            }
            const size_t at = rng.bounded(quint32(mine.size()));
            // The record is read again for each change, because altera and exclui are given the
            // stored state. No other worker deletes it, so a missing one is an error.
            const auto rec = lt.registro(mine[at]);
            if (!rec) {
                ++t.errors;
                continue;
            }
            TransferOutcome out;
            if (op < 8) { // a correction of the quantity or the destination
                // The copy differs from the stored record in its quantity alone, which becomes 1
                // to 3. altera gets both, the state as read and the state wanted.
                TransferRecord ed = *rec;
                ed.quantidade = 1 + rng.bounded(3);
                out = lt.altera(*rec, ed);
            } else {
                // The number leaves the list only once the deletion succeeded; after a failure the
                // move can still be picked again.
                out = lt.exclui(*rec);
                if (out.ok)
                    mine.erase(mine.begin() + long(at));
            }
            if (out.ok)
                ++t.done;
            else
                ++t.errors;
        }
    });
}

bool runStockBench(QSqlDatabase db, const db::Params &params, const StockBenchOptions &o, std::FILE *out)
{
    const int runs = std::max(1, o.runs);
    // Minimum stock: "Consultar", all kinds, nothing skipped.
    {
        MinimumStock m(db);
        std::vector<double> secs, gaps;
        int statements = 0;
        for (int r = 0; r <= runs; ++r) { // the first run warms up
            QElapsedTimer t, gap;
            double longest = 0;
            t.start();
            gap.start();
            // Measures the longest wait before a progress call, the time in which a user's cancel
            // would go unnoticed. The stretch after the last call is not part of it.
            m.filtro(readEverything(), [&](const ItemKind &, int, int) {
                longest = std::max(longest, gap.nsecsElapsed() / 1e6);
                gap.restart();
                return true;
            });
            if (r == 0)
                continue;
            secs.push_back(t.nsecsElapsed() / 1e9);
            gaps.push_back(longest);
            statements = m.statementsLastRun();
        }
        // Counted before the worst case below, which runs on the same object and replaces its
        // rows.
        int listed = 0;
        for (const ItemKind *k : itemkind::all())
            listed += int(m.rows(*k).size());
        // The worst case: every item of the three catalogues at its minimum (changed
        // inside a transaction that is rolled back, so only this connection sees it).
        {
            std::vector<double> all;
            QSqlQuery tx(db);
            if (db.transaction()) {
                // A quantity of 5 gets a minimum of 100005, and an empty one counts as 0 and gets
                // 100000, so that stock falls below its minimum throughout. filtro sees the
                // uncommitted values because m uses this same connection.
                for (const char *sql : {"UPDATE epi SET EstoqueMinimo = COALESCE(Quantidade, 0) + 100000",
                                        "UPDATE itens SET EstoqueMinimo = COALESCE(Quantidade, 0) + 100000",
                                        "UPDATE insumos SET Minimo = COALESCE(Quantidade, 0) + 100000"})
                    tx.exec(QString::fromLatin1(sql));
                for (int r = 0; r < runs; ++r) {
                    QElapsedTimer t;
                    t.start();
                    m.filtro(readEverything(), {});
                    all.push_back(t.nsecsElapsed() / 1e9);
                }
                int rows = 0;
                // Without a transaction the changes would stay in the tables, so the whole part is
                // left out when none can be started.
                for (const ItemKind *k : itemkind::all())
                    rows += int(m.rows(*k).size());
                db.rollback();
                std::fprintf(out, "minimum_consultar_every_item: %.3f s\n", median(all));
                std::fprintf(out, "minimum_rows_listed_every_item: %d rows\n", rows);
                std::fprintf(out, "minimum_statements_per_pass_every_item: %d statements\n", m.statementsLastRun() / 3);
            }
        }
        std::fprintf(out, "minimum_consultar: %.3f s\n", median(secs));
        std::fprintf(out, "minimum_statements_per_pass: %d statements\n", statements / 3);
        std::fprintf(out, "minimum_rows_listed: %d rows\n", listed);
        std::fprintf(out, "minimum_cancel_gap_max: %.1f ms\n", median(gaps));
        if (!o.client.isEmpty()) {
            // Runs after the rollback, so the client is given the statements for the real minimums
            // and its time compares with secs, not with the worst case.
            const QStringList sql = loggedStatements(db, [&] { m.filtro(readEverything(), {}); });
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("minimum.sql")), defaults = dir.filePath(QStringLiteral("client.cnf"));
            QFile f(file), d(defaults);
            if (f.open(QIODevice::WriteOnly) && d.open(QIODevice::WriteOnly)) {
                for (const QString &s : sql)
                    f.write((s + QStringLiteral(";\n")).toUtf8());
                f.close();
                d.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                QString cnf = QStringLiteral("[client]\nuser=%1\npassword=\"%2\"\n").arg(params.user, params.password);
                cnf += params.socket.isEmpty() ? QStringLiteral("host=%1\nport=%2\n").arg(params.host).arg(params.port)
                                               : QStringLiteral("socket=%1\n").arg(params.socket);
                d.write(cnf.toUtf8());
                // Closing flushes the buffered text. Both file objects are still alive while the
                // client runs, so without it the client could find the files incomplete.
                d.close();
                std::vector<double> cs;
                // Warm-up run, its time dropped like that of the first run above.
                clientFileRun(o.client, defaults, params.database, file);
                for (int r = 0; r < runs; ++r)
                    cs.push_back(clientFileRun(o.client, defaults, params.database, file));
                const double client = median(cs);
                std::fprintf(out, "minimum_consultar_client: %.3f s\n", client);
                std::fprintf(out, "minimum_client_statements: %lld statements\n", qlonglong(sql.size()));
                // 0.30 s here against 0.20 s in the client gives 1.50. A client time that is not
                // positive prints 0.00 instead of dividing by it.
                std::fprintf(out, "minimum_consultar_ratio: %.2f x\n", client > 0 ? median(secs) / client : 0.0);
            }
        }
    }
    // Inventory: each kind, all locations, each location apart.
    for (const ItemKind *k : itemkind::all()) {
        StockInventory inv(db);
        InventoryInputs in;
        in.kind = k;
        std::vector<double> secs;
        const char *name = k->letter == QLatin1Char('E') ? "epis" : k->letter == QLatin1Char('F') ? "tools" : "misc";
        for (int r = 0; r <= runs; ++r) {
            QElapsedTimer t;
            t.start();
            QString error;
            if (!inv.build(in, &error)) {
                // A failed build lists nothing: its time and rows are no figures.
                std::fprintf(stderr, "inventory %s failed: %s\n", name, qPrintable(error));
                return false;
            }
            if (r)
                secs.push_back(t.nsecsElapsed() / 1e9);
        }
        std::fprintf(out, "inventory_build_%s: %.3f s\n", name, median(secs));
        std::fprintf(out, "inventory_statements_%s: %d statements\n", name, inv.statementsLastBuild());
        std::fprintf(out, "inventory_rows_%s: %lld rows\n", name, qlonglong(inv.rows().size()));
    }
    std::fprintf(out, "inventory_peak_rss: %.1f MB\n", peakRssMb());
    // Purchase history: one page per keystroke of "Código item".
    {
        PurchaseHistory h(db);
        PurchaseListModel model;
        HistoryInputs in;
        std::tie(in.de, in.ate) = h.periodo();
        std::vector<double> ms;
        for (int r = 0; r <= runs; ++r) {
            // Each step adds a character, as typing would, beginning with the empty field. Five
            // timed runs give 25 samples, and the median is taken over all of them together.
            for (const char *typed : {"", "1", "10", "100", "1000"}) {
                in.codigoItem = QString::fromLatin1(typed);
                QElapsedTimer t;
                t.start();
                h.gerar(in, &model);
                if (r)
                    ms.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        std::fprintf(out, "history_gerar_keystroke: %.1f ms\n", median(ms));
        // runs is at least 1, so there are samples and the iterator can be dereferenced.
        std::fprintf(out, "history_gerar_keystroke_max: %.1f ms\n", *std::max_element(ms.begin(), ms.end()));
    }
    // The moves window, opened as the menu opens it.
    if (o.windows) {
        std::vector<double> ms;
        for (int r = 0; r <= runs; ++r) {
            QElapsedTimer t;
            t.start();
            // The clock covers construction only: the window is destroyed at the end of the pass,
            // after the time has been read.
            auto w = std::make_unique<TransferWindow>(db);
            if (r)
                ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::fprintf(out, "transfers_open: %.1f ms\n", median(ms));
    }
    // Workstations moving one item between three locations at once.
    {
        const double perPlace = 20; // low enough that origins run out and moves are refused
        if (!seedMoves(db, perPlace)) {
            std::fprintf(stderr, "cannot seed the moves\n");
            return false;
        }
        QElapsedTimer t;
        t.start();
        MoveTally sum;
        WorkerPool pool(o.self);
        pool.setPassword(params.password);
        for (int i = 0; i < o.processes; ++i)
            pool.add(QStringList{QStringLiteral("--worker"), QString::number(i + 1), QStringLiteral("--moves"), QString::number(o.moves)}
                     + connectionArgs(params));
        pool.start();
        pool.waitAll();
        for (const auto &p : pool) {
            // A worker prints four numbers in the order done, refused, errors, negative: "80 15 5
            // 0" adds 80 moves done, 15 refused and 5 errors.
            const QStringList f = QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
            if (p->exitCode() == 0 && f.size() == 4) {
                sum.done += f[0].toInt();
                sum.refused += f[1].toInt();
                sum.errors += f[2].toInt();
                sum.negative += f[3].toInt();
            } else {
                // A worker that failed or printed something else has no usable tally, so all the
                // moves it was given count as errors.
                sum.errors += o.moves;
            }
        }
        const double secs = t.nsecsElapsed() / 1e9;
        // Joins the faults found in the tables with the overdrawn origins the workers saw, as a
        // later move may have refilled a place and hidden the latter from the tables.
        const int mismatches = checkMoves(db, perPlace, out) + sum.negative;
        std::fprintf(out, "transfers_concurrent_moves: %d moves\n", sum.done);
        std::fprintf(out, "transfers_concurrent_refused: %d moves\n", sum.refused);
        std::fprintf(out, "transfers_concurrent_errors: %d moves\n", sum.errors);
        // A refusal is a finished request too and counts here, while errors do not: 180 done and
        // 20 refused in 4 s make 50.0. The time includes starting the processes.
        std::fprintf(out, "transfers_concurrent_throughput: %.1f moves/s\n", secs > 0 ? (sum.done + sum.refused) / secs : 0.0);
        std::fprintf(out, "transfers_concurrent_mismatches: %d mismatches\n", mismatches);
        pool.printOverlap(out, QStringLiteral("transfers_concurrent"));
        // Tested after printing, so a failing run still shows its figures.
        if (mismatches != 0)
            return false;
    }
    return true;
}

} // namespace tav::bench
