// The misc-item registry, its sales and the kits on the benchmark database. It adds
// a misc item with numbered units at one location and 300 kits of 20 lines, then
// measures: opening TForm113 and moving to the next item; a sale in 12 instalments
// and its deletion; N processes (default 8) selling different units of one item at
// one location, with the throughput and the mismatches between sales, vouchers, the
// item's Quantidade and its estoquei row (must be 0); N processes selling one unit
// (one sale); MontaKit per kind on the full catalogues and the statements of a grid
// key on the same kit; "Agrupar todos" over the 300 kits to PDF. Its sales, units,
// item and kits are removed at the end. --smoke runs once on a tiny database.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/BenchWindows.h"
#include "data/Db.h"
#include "data/module/DataModule3.h"
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "registries/core/RegistryKind.h"
#include "registries/kits/KitReports.h"
#include "registries/kits/Kits.h"
#include "registries/kits/windows/KitsWindow.h"
#include "registries/miscitems/Sales.h"
#include "registries/windows/ItemRegistryWindow.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace tav;

namespace {

// The parent builds one item with numbered units and a set of kits, times windows, sales and kits
// on them, and starts copies of the program as workers that sell those units. Parent and workers
// share nothing in memory: they meet in the database and through the count each worker prints.
// This code is also written out as '39999999' in several queries below, so a change here must be
// made there as well.
const QString kItem = QStringLiteral("39999999");
// A location of the benchmark's own, so that cleanUp can delete it without touching a real one.
const QString kLocal = QStringLiteral("Bench vendas");
// cleanUp repeats this prefix as the literal pattern 'BENCH KIT %'; the two must stay the same or
// the kits would remain in the database.
const QString kKitPrefix = QStringLiteral("BENCH KIT ");
// Used on both sides: the worker sells this many units and main prepares processes times as many,
// 200 for 8 processes.
constexpr int kPerWorker = 25;

using bench::ms;

bool exec(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }

// Pads to six digits: 7 gives IB000007. Number 999999 is reserved for the contested unit, far
// above the numbers handed to the workers.
QString unitName(int i) { return QStringLiteral("IB%1").arg(i, 6, 10, QLatin1Char('0')); }

// Worker n sells its own units (or, with one, the single contested unit).
int worker(const db::Params &p, int n, bool contested)
{
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("w%1").arg(n), p, &err);
    if (!db.isOpen())
        return 2;
    sales::Sales s(db);
    // Every worker picks the same buyer, the lowest Matricula, so the sales differ only in their
    // unit.
    const QString buyer = bench::queryValue(db, QStringLiteral("SELECT MIN(Matricula) FROM empregados")).toString();
    int sold = 0;
    const int count = contested ? 1 : kPerWorker;
    for (int i = 0; i < count; ++i) {
        // Each worker has a range of its own: worker 2 sells units 50 to 74, worker 3 starts at
        // 75. With contested set, all of them go for IB999999 instead.
        sales::Sale v = s.defaults(kItem, contested ? unitName(999999) : unitName(n * kPerWorker + i), 100);
        v.local = kLocal;
        v.matricula = buyer;
        v.parcelado = 1;
        // A refused sale is not retried. In the contested run the sum over all workers is thus the
        // number of times the single unit was sold.
        if (s.registra(v, v.data).ok)
            ++sold;
    }
    std::printf("%d\n", sold);
    return 0;
}

// Starts the processes with --worker and their index, waits for all of them and returns the sum of
// the counts they print. secs and overlap are results and must not be null; secs includes starting
// the processes and their connecting.
int runWorkers(const db::Params &p, int processes, bool contested, double *secs, int *overlap)
{
    // Set before start(), as the workers take their connection from here through
    // importConnection().
    bench::exportConnection(p);
    bench::WorkerPool procs;
    for (int i = 0; i < processes; ++i) {
        QStringList a{QStringLiteral("--worker"), QString::number(i)};
        if (contested)
            a << QStringLiteral("--contested");
        procs.add(a);
    }
    QElapsedTimer t;
    t.start();
    procs.start();
    procs.waitAll();
    const int sold = procs.sumOfOutputs();
    *secs = ms(t) / 1000.0;
    *overlap = procs.overlap();
    return sold;
}

// Runs before the preparation and again at the end, and finds everything by the fixed code,
// location and kit prefix. It therefore needs no record of what was inserted and also works after
// a run that stopped halfway.
void cleanUp(QSqlDatabase db)
{
    // Tipo belongs in the condition because vouchers of another kind may carry the same Item code.
    exec(db, QStringLiteral("DELETE FROM vales WHERE Item = :c AND Tipo = 'I'"), {{"c", kItem}});
    exec(db, QStringLiteral("DELETE FROM vendas WHERE Codigo = :c"), {{"c", kItem}});
    exec(db, QStringLiteral("DELETE FROM indiidi WHERE Codigo = :c"), {{"c", kItem}});
    exec(db, QStringLiteral("DELETE FROM estoquei WHERE Codigo = :c"), {{"c", kItem}});
    exec(db, QStringLiteral("DELETE FROM insumos WHERE Codigo = :c"), {{"c", kItem}});
    exec(db, QStringLiteral("DELETE FROM localizacao WHERE Localizacao = :l"), {{"l", kLocal}});
    // These three tables name the kit in NomeKit, while kitferramentas uses Kit and needs its own
    // statement. The closing % of the pattern survives arg(), which replaces only a % followed by
    // a digit.
    for (const char *t : {"descricaokit", "kit_epi", "kit_insumos"})
        exec(db, QStringLiteral("DELETE FROM %1 WHERE NomeKit LIKE 'BENCH KIT %'").arg(QLatin1String(t)));
    exec(db, QStringLiteral("DELETE FROM kitferramentas WHERE Kit LIKE 'BENCH KIT %'"));
}

// Returns false when an insert fails or when the database has no tools, EPIs or misc items to
// build kits from.
bool prepare(QSqlDatabase db, int units, int kits)
{
    // Removes what an earlier run may have left, including one that returned early, before
    // inserting the same keys again.
    cleanUp(db);
    // Item and location start with the same quantity, so after the parallel sales both must have
    // fallen by the number of sales.
    if (!exec(db, QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES (:l)"), {{"l", kLocal}})
        || !exec(db, QStringLiteral("INSERT INTO insumos (Codigo, Nome, Localizacao, Quantidade, UnitBase) VALUES "
                                    "(:c, 'Bench rádio vendido', :l, :q, 100)"),
                 {{"c", kItem}, {"l", kLocal}, {"q", units}})
        || !exec(db, QStringLiteral("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                 {{"c", kItem}, {"l", kLocal}, {"q", units}}))
        return false;
    QStringList rows;
    // The loop runs one step past units to add the contested one. With 200 units, i = 0 to 199
    // gives IB000000 to IB000199 and i = 200 gives IB999999.
    for (int i = 0; i <= units; ++i)
        rows << QStringLiteral("('%1', '%2', '%3', 'N')").arg(kItem, i == units ? unitName(999999) : unitName(i), kLocal);
    if (!exec(db, QStringLiteral("INSERT INTO indiidi (Codigo, Patrimonio, local, desmobilizado) VALUES ") + rows.join(',')))
        return false;
    // 300 kits × 20 lines: 8 tools, 8 EPIs (one group), 4 misc items.
    QStringList tools, epis, misc, groups;
    db::Query qt(db);
    // The fixed order makes the kits the same on each run over an unchanged catalogue; the limit
    // keeps the pick lists short.
    qt.run(QStringLiteral("SELECT Codigo FROM itens ORDER BY Codigo LIMIT 400"));
    while (qt.next())
        tools << qt.value(0).toString();
    db::Query qe(db);
    qe.run(QStringLiteral("SELECT Codigo FROM epi ORDER BY Codigo LIMIT 400"));
    while (qe.next())
        epis << qe.value(0).toString();
    db::Query qi(db);
    // Leaves out the benchmark's own item, which was inserted above and would otherwise be picked
    // as a kit line.
    qi.run(QStringLiteral("SELECT Codigo FROM insumos WHERE Codigo <> '39999999' ORDER BY Codigo LIMIT 400"));
    while (qi.next())
        misc << qi.value(0).toString();
    db::Query qg(db);
    qg.run(QStringLiteral("SELECT codigo FROM grupoepi ORDER BY codigo"));
    while (qg.next())
        groups << qg.value(0).toString();
    // The sizes of these three lists are divisors in the loops below, so an empty one would mean a
    // remainder by zero. groups may be empty, as the loop tests for that.
    if (tools.isEmpty() || epis.isEmpty() || misc.isEmpty())
        return false;
    QStringList k, f, e, m;
    for (int i = 0; i < kits; ++i) {
        // Three digits, so kit 7 is 'BENCH KIT 007', the one main measures.
        const QString name = kKitPrefix + QString::number(i).rightJustified(3, QLatin1Char('0'));
        k << QStringLiteral("('%1')").arg(name);
        // Successive kits take successive runs of eight tools and wrap at the end: with 400 tools
        // kit 49 takes 392 to 399 and kit 50 starts again at 0. Quantities go 1, 2, 3, 1 and so
        // on.
        for (int j = 0; j < 8; ++j)
            f << QStringLiteral("('%1', '%2', %3)").arg(name, tools.at((i * 8 + j) % tools.size())).arg(1 + j % 3);
        for (int j = 0; j < 8; ++j) {
            // The first EPI line is a group, marked 'G'; the others are single EPIs with a NULL
            // tipo. Without any group the first line falls back to a single EPI, so a kit still
            // gets eight.
            if (j == 0 && !groups.isEmpty())
                e << QStringLiteral("('%1', '%2', 1, 'G')").arg(name, groups.at(i % groups.size()));
            else
                e << QStringLiteral("('%1', '%2', %3, NULL)").arg(name, epis.at((i * 8 + j) % epis.size())).arg(1 + j % 2);
        }
        for (int j = 0; j < 4; ++j)
            m << QStringLiteral("('%1', '%2', %3)").arg(name, misc.at((i * 4 + j) % misc.size())).arg(2);
    }
    // The kits go in before their lines, and && stops at the first failure. IGNORE covers small
    // catalogues: with 5 tools the sixth line repeats the first, and a row refused for a duplicate
    // key is then skipped instead of failing the whole statement.
    return exec(db, QStringLiteral("INSERT INTO kitferramentas (Kit) VALUES ") + k.join(','))
        && exec(db, QStringLiteral("INSERT IGNORE INTO descricaokit (NomeKit, Ferramenta, Quantidade) VALUES ") + f.join(','))
        && exec(db, QStringLiteral("INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES ") + e.join(','))
        && exec(db, QStringLiteral("INSERT IGNORE INTO kit_insumos (NomeKit, Insumo, Quantidade) VALUES ") + m.join(','));
}

} // namespace

// Exit code 2 means no database, 3 that the fixtures or the module failed, and 4 that a sale was
// refused during the timing.
int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    const bool smoke = app.smoke;
    const int runs = smoke ? 1 : 9;
    int processes = smoke ? 2 : 8;
    if (const int i = int(app.args.indexOf(QStringLiteral("--processes"))); i > 0 && i + 1 < app.args.size())
        processes = app.args.at(i + 1).toInt();
    db::Params p;
    QString socket;
    // Has to be decided before prepare() is reached: a worker going on from here would run cleanUp
    // and delete the rows that its parent and the other workers are using.
    if (const int wi = int(app.args.indexOf(QStringLiteral("--worker"))); wi > 0) {
        p = bench::importConnection();
        bench::TimedSection timed;
        return worker(p, app.args.at(wi + 1).toInt(), app.has(QStringLiteral("--contested")));
    }
    const QString smokeName = QStringLiteral("bench_miscitems_smoke");
    if (!bench::benchDatabase(smoke, smokeName, 0.001, &p, &socket))
        return 2;
    QSqlDatabase db = bench::connectPrinted(QString::fromLatin1(QSqlDatabase::defaultConnection), p);
    if (!db.isOpen())
        return 2;
    test::ScriptedPrompt prompt;
    prompt.defaultAnswer = Prompt::Yes;
    // Ties the stock to the number of processes, so each worker finds its 25 units: 50 in a smoke
    // run, 200 by default.
    const int units = processes * kPerWorker;
    // At least eight kits are needed, since the kit measurements below use number 007.
    const int kitCount = smoke ? 20 : 300;
    if (!prepare(db, units, kitCount))
        return 3;
    dm::DataModule3 module(db);
    if (!bench::openModule(module))
        return 3;

    // TForm113: opening and the next item.
    {
        const std::vector<double> open = bench::timedOpenings(runs, [&] { return new ItemRegistryWindow(registry::miscellaneous(), db); });
        std::printf("open_tform113_median: %.1f ms\n", bench::median(open));
        ItemRegistryWindow w(registry::miscellaneous(), db);
        w.show();
        QApplication::processEvents();
        std::vector<double> moves;
        for (int i = 0; i < runs * 4; ++i) {
            QElapsedTimer t;
            t.start();
            w.catalogue()->next();
            w.atualizaCompra();
            QApplication::processEvents();
            moves.push_back(ms(t));
        }
        std::printf("next_item_tform113_median: %.1f ms\n", bench::median(moves));
    }

    // A sale in 12 instalments and its deletion.
    {
        sales::Sales s(db);
        const QString buyer = bench::queryValue(db, QStringLiteral("SELECT MIN(Matricula) FROM empregados")).toString();
        std::vector<double> reg, del;
        // Each round sells unit 0 in full and takes the sale back, so the next round can sell the
        // same unit again.
        for (int i = 0; i < runs * 2; ++i) {
            sales::Sale v = s.defaults(kItem, unitName(0), 1200);
            v.local = kLocal;
            v.matricula = buyer;
            v.parcelado = 12;
            QElapsedTimer t;
            t.start();
            const sales::Result r = s.registra(v, v.data);
            reg.push_back(ms(t));
            // A refused sale ends the program, as its short time would distort the median and the
            // parallel figures build on working sales.
            if (!r.ok) {
                std::fprintf(stderr, "sale: %s %s\n", qPrintable(r.message), qPrintable(r.error));
                return 4;
            }
            t.restart();
            // Beyond being timed, the deletion frees the unit for the next round and later for
            // worker 0, and keeps vendas empty for the counts that follow.
            s.exclui(v.contador);
            del.push_back(ms(t));
        }
        std::printf("sale_12_instalments_median: %.1f ms\n", bench::median(reg));
        std::printf("sale_delete_median: %.1f ms\n", bench::median(del));
    }

    // N processes selling different units at one location, then one unit.
    {
        // Read after the single sales have been undone, so the differences from q1 and l1 come
        // from the workers alone.
        const double q0 = bench::queryValue(db, QStringLiteral("SELECT Quantidade FROM insumos WHERE Codigo = '39999999'")).toDouble();
        const double l0 = bench::queryValue(db, QStringLiteral("SELECT Quantidade FROM estoquei WHERE Codigo = '39999999'")).toDouble();
        double secs = 0;
        int overlap = 0;
        const int sold = runWorkers(p, processes, false, &secs, &overlap);
        const qint64 salesRows = bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM vendas WHERE Codigo = '39999999'")).toLongLong();
        const qint64 vouchers = bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM vales WHERE Item = '39999999' AND Tipo = 'I'")).toLongLong();
        // Counts units sold more than once: a unit with two sales adds 1.
        const qint64 doubled = bench::queryValue(db, QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT Patrimonio) FROM vendas WHERE Codigo = '39999999'")).toLongLong();
        const double q1 = bench::queryValue(db, QStringLiteral("SELECT Quantidade FROM insumos WHERE Codigo = '39999999'")).toDouble();
        const double l1 = bench::queryValue(db, QStringLiteral("SELECT Quantidade FROM estoquei WHERE Codigo = '39999999'")).toDouble();
        // Sums the disagreements, so 0 needs all six to be 0. With 200 units, 199 consistent sales
        // give 1, from the last term only. Comparing vouchers with sales one to one works because
        // the workers sell in a single instalment.
        const qint64 mismatches = std::abs(salesRows - sold) + std::abs(vouchers - salesRows) + doubled
            + qint64(std::llround(std::abs((q0 - q1) - salesRows))) + qint64(std::llround(std::abs((l0 - l1) - salesRows)))
            + std::abs(salesRows - units);
        std::printf("sales_parallel_throughput: %.1f sales/s (%d sales, %d processes)\n", sold / secs, sold, processes);
        std::printf("sales_parallel_mismatches: %lld mismatches\n", static_cast<long long>(mismatches));
        std::printf("sales_parallel_overlap_workers: %d workers\n", overlap);
        // Runs after the mismatches are computed, as its sale would upset them. It also overwrites
        // secs and overlap, whose first values have been printed by now.
        const int one = runWorkers(p, processes, true, &secs, &overlap);
        std::printf("sales_one_unit: %d sale (%d processes)\n", one, processes);
        // Undo the sales.
        sales::Sales s(db);
        // The numbers are collected first, so that the reading is finished before exclui() starts
        // removing rows from the same table.
        db::Query all(db);
        all.run(QStringLiteral("SELECT Contador FROM vendas WHERE Codigo = '39999999'"));
        QList<int> ids;
        while (all.next())
            ids << all.value(0).toInt();
        for (int id : ids)
            s.exclui(id);
    }

    // MontaKit per kind; a key in the grid on the same kit.
    {
        // No login takes place in this program, so the three rights are set by hand, before the
        // kit objects and the window are created.
        session().direitos.set(QStringLiteral("HabFerr"), QStringLiteral("S"));
        session().direitos.set(QStringLiteral("HabEPI"), QStringLiteral("S"));
        session().direitos.set(QStringLiteral("HabInsumos"), QStringLiteral("S"));
        kits::Kits k(db);
        const QString kit = kKitPrefix + QStringLiteral("007");
        for (kits::Kind kind : {kits::Kind::Ferramenta, kits::Kind::EPI, kits::Kind::Insumo}) {
            std::vector<double> v;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                const kits::Lists l = k.montaKit(kind, kit, QString());
                v.push_back(ms(t));
                // Reported on stderr without stopping: the time of an empty list says nothing
                // about the cost of a full kit.
                if (l.right.isEmpty())
                    std::fprintf(stderr, "empty kit %s\n", qPrintable(kits::word(kind)));
            }
            std::printf("montakit_%s_median: %.1f ms\n", qPrintable(kits::word(kind).toLower()), bench::median(v));
        }
        KitsWindow w(db);
        w.show();
        QApplication::processEvents();
        // This first selection loads the kit and is not counted. The counter is reset after it, so
        // the printed number is what selecting the same kit again costs.
        w.selectKit(kit);
        db::resetStatementCount(db);
        w.selectKit(kit); // the grid's key and click events on the same kit
        std::printf("kit_grid_key_same_kit: %lld statements\n", static_cast<long long>(db::statementCount(db)));
        // "Agrupar todos" over every kit to PDF.
        QElapsedTimer t;
        // The time covers reading the lines of the three kinds, building the report and writing
        // the PDF. The empty kit name asks for every kit, not only the benchmark's.
        t.start();
        double total = 0;
        report::Report r = kits::groupedReport(k.lines(kits::Kind::Ferramenta, QString(), false),
                                               k.lines(kits::Kind::EPI, QString(), false),
                                               k.lines(kits::Kind::Insumo, QString(), false), &total);
        // Deletes itself with the PDF at the end of the block, so the file must be used before
        // then.
        QTemporaryDir dir;
        // Takes over the contents of r, which must not be used after this line.
        report::PreparedReport prepared(std::move(r));
        const bool ok = report::savePdf(prepared, dir.filePath(QStringLiteral("kits.pdf")));
        std::printf("agrupar_todos_pdf: %.0f ms (%s, grand total %.2f)\n", ms(t), ok ? "ok" : "failed", total);
    }
    // Comes after the kit measurements, which still need the kits, and before a smoke database is
    // dropped.
    cleanUp(db);
    if (smoke)
        bench::dropSmokeDatabase(smokeName);
    return 0;
}
