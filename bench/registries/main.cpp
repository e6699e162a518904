// The tool and EPI registries on the benchmark database. It adds an EPI with 5,000
// numbered units and 50 open requisitions (the busiest item), then measures: opening
// TForm63, moving to the next item (the busiest included) with the statements per
// move, the totals by status, the situation list and the adjustment on 5,000 units,
// 1,000 units made in bulk, the code change of the busy EPI and back against the same
// UPDATEs run by the mariadb client, and N processes (default 8) each making 50 items
// with a generated unit ("Novo" then "G"), with the throughput and the repeated codes
// or asset numbers found afterwards (must be 0). --smoke runs once on a tiny database.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/BenchWindows.h"
#include "data/Db.h"
#include "data/module/DataModule3.h"
#include "data/session/Session.h"
#include "registries/core/AssetNumbers.h"
#include "registries/core/ItemRegistry.h"
#include "registries/core/Units.h"
#include "registries/windows/ItemRegistryWindow.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <cstdio>
#include <vector>

using namespace tav;

namespace {

// The program plays two roles. The parent builds fixtures under these codes, times the windows and
// the core calls on them, then starts the workers that main() turns away early through --worker.
// kBusy carries the units and requisitions for nearly every measurement, kBulk starts without
// units for the bulk creation, and kOther stays free as the target of the code change. Order
// matters: the code change must bring the rows back to kBusy before the clean-up, which deletes by
// code.
const QString kBusy = QStringLiteral("29999999");
const QString kOther = QStringLiteral("29999997");
const QString kBulk = QStringLiteral("29999998");

using bench::ms;

bool exec(QSqlDatabase db, const QString &sql) { return bench::execAsIs(db, sql); }

// Rebuilds the fixtures from nothing and returns false as soon as one of the checked inserts
// fails. Results of the deletes are ignored, since on a first run there is nothing to remove.
bool prepareBusyEpi(QSqlDatabase db, int units)
{
    // kOther is cleared too, although no row is inserted under it: a run that ended between the
    // two code changes would have left the busy EPI there, in the way of the next change.
    for (const QString &c : {kBusy, kOther, kBulk}) {
        exec(db, QStringLiteral("DELETE FROM epi WHERE Codigo = '%1'").arg(c));
        exec(db, QStringLiteral("DELETE FROM indiepi WHERE Codigo = '%1'").arg(c));
        exec(db, QStringLiteral("DELETE FROM requisita WHERE Codigo = '%1'").arg(c));
        exec(db, QStringLiteral("DELETE FROM estoquee WHERE Codigo = '%1'").arg(c));
    }
    // IGNORE because the location may already exist, and both EPIs and their units refer to it.
    exec(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES ('Geral')"));
    if (!exec(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, Localizacao, Quantidade, ajustapat) VALUES "
                                 "('%1', 'AAA EPI do benchmark com muitos patrimonios', 'Geral', 0, 'S'), "
                                 "('%2', 'AAA EPI do benchmark em massa', 'Geral', 0, 'N')")
                      .arg(kBusy, kBulk)))
        return false;
    // One INSERT per 1,000 rows keeps each statement to a moderate size. With 5,000 units the last
    // round covers 4000 to 4999, ending at BENCH-04999; with the 200 of a smoke run qMin cuts the
    // only round to 0 to 199.
    for (int from = 0; from < units; from += 1000) {
        QStringList rows;
        for (int i = from; i < qMin(units, from + 1000); ++i)
            rows << QStringLiteral("('%1', 'BENCH-%2', 'N', 'Geral')").arg(kBusy).arg(i, 5, 10, QLatin1Char('0'));
        if (!exec(db, QStringLiteral("INSERT INTO indiepi (Codigo, Patrimonio, desmobilizado, local) VALUES ") + rows.join(',')))
            return false;
    }
    QStringList req;
    // The requisitions take AutoNumero 900000000 to 900000049. Their delivery dates run from 25
    // days ago (i = 0) through today (i = 25) to 24 days ahead (i = 49), so the item has both past
    // and coming deliveries.
    const int base = 900000000;
    for (int i = 0; i < 50; ++i)
        req << QStringLiteral("(%1, %2, '%3', 'E', 10, 'PB%4', '00001', DATE_ADD(CURDATE(), INTERVAL %5 DAY))")
                   .arg(base + i).arg(9000 + i).arg(kBusy).arg(i).arg(i - 25);
    // Clears by number, whatever code the rows carry, so that the 50 numbers are free before the
    // insert. The delete by Codigo above reaches only rows under the three fixture codes.
    exec(db, QStringLiteral("DELETE FROM requisita WHERE AutoNumero >= %1").arg(base));
    return exec(db, QStringLiteral("INSERT INTO requisita (AutoNumero, Numero, Codigo, Tipo, Qtdade, Pedido, Fornecedor, DtEntrega) VALUES ")
                        + req.join(','));
}

// One worker process: 50 items by "Novo" (the counter), each with a generated unit.
int worker(const db::Params &p, int n, int items)
{
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("w%1").arg(n), p, &err);
    if (!db.isOpen())
        return 2;
    registry::ItemRegistry reg(db, registry::epis());
    registry::Units units(db, registry::epis());
    // Counts items whose unit was saved, not codes taken or EPI rows inserted. An item that fails
    // at an earlier step is passed over, so the printed total can be lower than items.
    int made = 0;
    for (int i = 0; i < items; ++i) {
        const registry::NewCode c = reg.novo();
        if (c.outcome != registry::NewCode::Automatic)
            continue;
        db::Query q(db);
        // The name does more than label the row: the parent's clean-up finds these EPIs and their
        // units by the prefix "Bench worker ", so the two texts must change together.
        if (!q.run(QStringLiteral("INSERT INTO epi (Codigo, Nome, Localizacao) VALUES (:c, :n, 'Geral')"),
                   {{"c", c.codigo}, {"n", QStringLiteral("Bench worker %1 item %2").arg(n).arg(i)}}))
            continue;
        // Generating a number and inserting the unit are separate steps, and another worker may
        // take the number in between. A unit that is not saved therefore asks for a new number, up
        // to 50 times, and the break makes sure an item counts once.
        for (int attempt = 0; attempt < 50; ++attempt) {
            const assets::Generated g = assets::GeraPatrimonio(db, itemkind::epis(), c.codigo);
            if (!g.ok)
                continue;
            registry::Unit u;
            u.codigo = c.codigo;
            u.patrimonio = g.patrimonio;
            u.local = QStringLiteral("Geral");
            if (units.insert(u, true) == registry::Units::SaveOutcome::Saved) {
                ++made;
                break;
            }
        }
    }
    // The bare number is the worker's result; the parent adds these up with sumOfOutputs(). The
    // exit code stays 0 even when some items were not made, so a shortfall shows only in the
    // count.
    std::printf("%d\n", made);
    return 0;
}

} // namespace

// Exit code 2 means no usable database, in the parent or in a worker, and 3 means that the
// fixtures or the data module could not be set up.
int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    int processes = app.smoke ? 2 : 8;
    // The option counts only when a value follows it: "--processes 4" gives 4, while a trailing
    // "--processes" keeps the default.
    if (const int i = int(app.args.indexOf(QStringLiteral("--processes"))); i > 0 && i + 1 < app.args.size())
        processes = app.args.at(i + 1).toInt();
    const int busyUnits = app.smoke ? 200 : 5000;

    if (const int wi = int(app.args.indexOf(QStringLiteral("--worker"))); wi > 0) {
        // Worker: the parent hands the connection in the environment.
        bench::TimedSection timed;
        // Returning here keeps a worker away from openRun and prepareBusyEpi. Past this point it
        // would delete and rebuild the fixtures while its parent is measuring on the same
        // database.
        return worker(bench::importConnection(), app.args.at(wi + 1).toInt(), 50);
    }
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_registries_smoke"), 5, 0.001,
                                                 QString::fromLatin1(QSqlDatabase::defaultConnection));
    if (!ok)
        return 2;
    QString err;
    test::ScriptedPrompt prompt; // no real dialog stops a measurement
    prompt.defaultAnswer = Prompt::Yes;
    // The fixtures go in before the module and the windows are opened, so that what those read
    // already includes the busy EPI.
    if (!prepareBusyEpi(db, busyUnits))
        return 3;

    dm::DataModule3 module(db);
    if (!bench::openModule(module))
        return 3;

    // Opening TForm63.
    const std::vector<double> open = bench::timedOpenings(runs, [&] { return new ItemRegistryWindow(registry::epis(), db); });
    std::printf("open_tform63_median: %.1f ms\n", bench::median(open));

    // Next item, starting on the busiest (first by name).
    {
        ItemRegistryWindow w(registry::epis(), db);
        w.show();
        QApplication::processEvents();
        std::vector<double> moves;
        double busy = 0;
        qint64 statements = 0;
        // One move in four goes to the busy EPI. With 5 runs that is 20 moves, with i = 0, 4, 8,
        // 12 and 16 on the busy one, so the median speaks for ordinary items and the busy maximum
        // is kept apart.
        for (int i = 0; i < runs * 4; ++i) {
            const bool toBusy = i % 4 == 0;
            QElapsedTimer t;
            // The counter is reset before the clock starts, so the reset costs no measured time
            // and the count covers this move alone.
            db::resetStatementCount(db);
            t.start();
            if (toBusy)
                w.moveToCode(kBusy);
            else
                w.catalogue()->next();
            w.atualizaCompra();
            // Runs the pending events, repaints among them, inside the timed part; without it the
            // figure would leave out work that the move has only queued.
            QApplication::processEvents();
            const double m = ms(t);
            moves.push_back(m);
            if (toBusy) {
                busy = std::max(busy, m);
                // Overwritten on each busy move, so the printed count belongs to the last one,
                // whereas the time above is the largest of all.
                statements = db::statementCount(db);
            }
        }
        std::printf("next_item_median: %.1f ms\n", bench::median(moves));
        std::printf("move_to_busiest_max: %.1f ms\n", busy);
        std::printf("statements_per_move_busiest: %lld statements\n", static_cast<long long>(statements));
        // The same move with the units page in front: the statuses of every unit.
        w.pages()->setCurrentIndex(2);
        std::vector<double> onUnits;
        for (int i = 0; i < runs; ++i) {
            // Leaves the busy EPI outside the timing. Without this step the moveToCode below
            // would, from the second round on, aim at the item already shown.
            w.catalogue()->next();
            w.atualizaCompra();
            QElapsedTimer t;
            db::resetStatementCount(db);
            t.start();
            w.moveToCode(kBusy);
            w.atualizaCompra();
            QApplication::processEvents();
            onUnits.push_back(ms(t));
            statements = db::statementCount(db);
        }
        std::printf("move_to_busiest_units_page_median: %.1f ms (%lld statements)\n", bench::median(onUnits),
                    static_cast<long long>(statements));
    }

    // Totals, situation and adjustment on the busy EPI's units.
    registry::Units units(db, registry::epis());
    // Each round times the three calls one after another on the same units, restarting the clock
    // between them. Only the first round's counts and adjust result are printed; the medians cover
    // every round.
    std::vector<double> soma, sit, adj;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const registry::StatusTotals tot = units.totals(kBusy);
        soma.push_back(ms(t));
        t.restart();
        const int listed = int(units.situation(kBusy, QStringLiteral("Todas as situações")).size());
        sit.push_back(ms(t));
        t.restart();
        const registry::AdjustResult r = units.adjust(kBusy);
        adj.push_back(ms(t));
        if (i == 0)
            std::printf("units_busiest: %d units (listed %d, adjust %s)\n", tot.total(), listed, r.ok ? "ok" : "failed");
    }
    std::printf("soma_median: %.1f ms\n", bench::median(soma));
    std::printf("situation_median: %.1f ms\n", bench::median(sit));
    std::printf("adjust_median: %.1f ms\n", bench::median(adj));

    // 1,000 units in bulk.
    {
        QElapsedTimer t;
        t.start();
        // prepareBusyEpi left kBulk without units, so the units it has afterwards come from this
        // call. The count is printed beside the time because a time means little if fewer units
        // were made than asked.
        const int made = units.bulkCreate(kBulk, 3, 5, true, app.smoke ? 100 : 1000, QStringLiteral("Geral"), &err);
        std::printf("bulk_units: %.1f ms (%d units)\n", ms(t), made);
    }

    // The code change of the busy EPI and back, against the same UPDATEs in the client.
    {
        registry::ItemRegistry reg(db, registry::epis());
        QElapsedTimer t;
        t.start();
        // The way back is part of the measurement and also a need: the client script below starts
        // from kBusy again, and the final clean-up looks for the rows there.
        const keychange::Result a = reg.changeCode(kBusy, kOther);
        const keychange::Result b = reg.changeCode(kOther, kBusy);
        const double runner = ms(t);
        std::printf("code_change_and_back: %.1f ms (%lld rows, %s)\n", runner,
                    static_cast<long long>(a.rowsChanged + b.rowsChanged), a.ok && b.ok ? "ok" : "failed");
        // The same statements for the client: parent row and every target, there and back.
        QString sql = QStringLiteral("START TRANSACTION;\n");
        // Writes one direction of the change as plain SQL. add(kBusy, kOther) begins with UPDATE
        // epi SET Codigo = '29999997' WHERE Codigo = '29999999', followed by one statement for
        // each target in the registry's codeChange list.
        auto add = [&](const QString &from, const QString &to) {
            sql += QStringLiteral("UPDATE epi SET Codigo = '%1' WHERE Codigo = '%2';\n").arg(to, from);
            for (const keychange::Target &tg : registry::epis().codeChange) {
                // Taken from keychange itself, so a target added to the registry also enters the
                // comparison. The placeholders become quoted literals because the script goes to
                // the client as text, with no values to bind.
                QString s = keychange::statementFor(tg);
                s.replace(QStringLiteral(":novo"), QLatin1Char('\'') + to + QLatin1Char('\''));
                s.replace(QStringLiteral(":antigo"), QLatin1Char('\'') + from + QLatin1Char('\''));
                s.replace(QStringLiteral(":tipo"), QStringLiteral("'E'"));
                sql += s + QStringLiteral(";\n");
            }
        };
        add(kBusy, kOther);
        // Each direction is a transaction of its own, so the second starts from a committed first.
        sql += QStringLiteral("COMMIT;\nSTART TRANSACTION;\n");
        add(kOther, kBusy);
        sql += QStringLiteral("COMMIT;\n");
        const bench::ClientRun c = bench::runMariadb(p, QString(), {p.database}, sql);
        if (c.started)
            std::printf("code_change_client: %.1f ms (exit %d)\n", c.ms, c.exitCode);
        else
            std::printf("code_change_client: n/a (no mariadb client)\n");
    }

    // N processes making 50 items each with a generated unit.
    {
        // Raises the counter to at least 40000000, above the fixture codes, and never lowers it:
        // 41000000 stays as it is. COALESCE is needed because GREATEST returns NULL when one
        // argument is NULL.
        exec(db, QStringLiteral("UPDATE numeros SET SeqEPI = 'S', NumeroEPI = GREATEST(COALESCE(NumeroEPI, 0), 40000000)"));
        const qint64 before = db::Query(db).exec(QStringLiteral("SELECT 1")) ? 0 : 0;
        Q_UNUSED(before);
        db::Query mark(db);
        // Read after the raise and before the workers start, so the value marks the lower end of
        // the codes they will take.
        mark.exec(QStringLiteral("SELECT COALESCE(NumeroEPI, 0) FROM numeros ORDER BY registro LIMIT 1"));
        const qint64 start = mark.next() ? mark.value(0).toLongLong() : 0;
        // Must come before start(), since the workers read the connection from the environment
        // they inherit.
        bench::exportConnection(p);
        bench::WorkerPool procs;
        for (int i = 0; i < processes; ++i)
            procs.add({QStringLiteral("--worker"), QString::number(i)});
        // The clock includes starting the processes and their connecting, so the throughput is
        // that of the whole run and not of the inserts alone.
        QElapsedTimer t;
        t.start();
        procs.start();
        procs.waitAll();
        const int made = procs.sumOfOutputs();
        const double secs = ms(t) / 1000.0;
        // Padding to eight digits makes text order agree with number order. A start of 40000000
        // gives Codigo > '40000000', which leaves out the fixture codes in 2999999x.
        const QString range = QStringLiteral("Codigo > '%1'").arg(QString::number(start).rightJustified(8, QLatin1Char('0')));
        db::Query check(db);
        // Rows minus distinct values gives the surplus: codes A, A, B count 3 - 2 = 1, and no
        // repetition gives 0.
        check.exec(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT Codigo) FROM epi WHERE ") + range);
        const qint64 dupCodes = check.next() ? check.value(0).toLongLong() : -1;
        db::Query units2(db);
        // Asset numbers are checked across tools, EPIs and misc items together. UNION ALL is
        // essential, because a plain UNION would drop the repeated values before they could be
        // counted.
        units2.exec(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT Patrimonio) FROM "
                                   "(SELECT Patrimonio FROM indiepi UNION ALL SELECT Patrimonio FROM indifer "
                                   "UNION ALL SELECT Patrimonio FROM indiidi) u"));
        const qint64 dupAssets = units2.next() ? units2.value(0).toLongLong() : -1;
        std::printf("novo_with_g_throughput: %.1f items/s (%d items, %d processes)\n", made / secs, made, processes);
        std::printf("novo_with_g_mismatches: %lld mismatches\n", static_cast<long long>(dupCodes + dupAssets));
        procs.printOverlap(stdout, QStringLiteral("novo_with_g"));
        // Leave the benchmark database as it was.
        exec(db, QStringLiteral("DELETE u FROM indiepi u JOIN epi e ON e.Codigo = u.Codigo WHERE e.Nome LIKE 'Bench worker %'"));
        // Has to follow the delete of the units, which finds them by joining to the names of these
        // EPI rows.
        exec(db, QStringLiteral("DELETE FROM epi WHERE Nome LIKE 'Bench worker %'"));
        exec(db, QStringLiteral("UPDATE numeros SET SeqEPI = 'N'"));
    }
    // kOther is not listed because the change back has returned its rows to kBusy.
    for (const QString &c : {kBusy, kBulk}) {
        exec(db, QStringLiteral("DELETE FROM indiepi WHERE Codigo = '%1'").arg(c));
        exec(db, QStringLiteral("DELETE FROM estoquee WHERE Codigo = '%1'").arg(c));
        exec(db, QStringLiteral("DELETE FROM requisita WHERE Codigo = '%1'").arg(c));
        exec(db, QStringLiteral("DELETE FROM epi WHERE Codigo = '%1'").arg(c));
    }
    app.dropSmoke();
    return 0;
}
