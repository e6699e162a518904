// Kit deliveries on the benchmark database: CarregaKit and "Entregar" of a 20-row kit
// of numbered tools (medians of 5), the limits-exceeded report per kind, moving 2,000
// owed rows, opening the owed-items mover, and the kits mode of the concurrency run:
// N processes each deliver 100 kits to their own employees from the same EPIs, with
// stock for about half, then a check of stock, pending and owed rows.
// With --smoke: a tiny database on the test server, 2 processes, a few kits.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "deliveries/batch/OwedWindows.h"
#include "deliveries/kits/KitDelivery.h"
#include "deliveries/limits/LimitsExceeded.h"
#include "deliveries/owed/OwedItems.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tav;
using namespace tav::deliveries;

namespace {

// Measures kit deliveries in two phases, each starting from setUp, which rebuilds the same fixed
// codes and stock. The first phase times single operations in this process: the tool kit, the
// limits report, the owed-items window and the owed move. The second starts copies of this program
// as workers; each runs work() and hands back three counters, which main adds up before check()
// compares the tables with the stock setUp wrote. A failed set-up ends the run at once, while a
// bad result only sets the exit code, so the later figures are still printed.
const QString kLocal = QStringLiteral("BENCH KITS");
const QString kKit20 = QStringLiteral("BENCH KIT 20");
const QString kKitC = QStringLiteral("BENCH KIT C");
// Each timed run takes one unit of each tool and setUp runs once before them, so 8 units last for
// 8 runs; more runs need a higher figure here.
const int kTools = 20, kUnitsPerTool = 8, kEpis = 3;

// Pads the number to five digits, so 7 gives B8100007. The different prefixes keep tool and EPI
// codes apart, and setUp deletes by exactly these codes, so they must not match real items.
QString toolCode(int i) { return QStringLiteral("B81%1").arg(i, 5, 10, QChar('0')); }
QString epiCode(int i) { return QStringLiteral("B82%1").arg(i, 5, 10, QChar('0')); }

using bench::ms;
using bench::print;
double median(std::vector<double> v) { return bench::upperMedian(std::move(v), 0); }

bool exec(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }
double num(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {}) { return bench::queryNumber(db, sql, binds); }

// n employee numbers from position `from` on, starting over when the table is shorter.
QStringList employees(QSqlDatabase db, int from, int n)
{
    QStringList all, out;
    db::Query q(db);
    // The fixed order lets separate processes cut the same table into slices by position without
    // talking to each other.
    q.exec(QStringLiteral("SELECT Matricula FROM empregados ORDER BY Matricula"));
    while (q.next())
        all << q.value(0).toString();
    // With 150 employees, from = 100 and n = 100 give positions 100 to 149 and then 0 to 49. An
    // empty table gives an empty list, and the isEmpty() test also keeps the modulo from dividing
    // by zero. When n exceeds the table, numbers repeat.
    for (int i = 0; !all.isEmpty() && i < n; ++i)
        out << all.at((from + i) % all.size());
    return out;
}


QStringList allCodes()
{
    QStringList c;
    for (int i = 1; i <= kTools; ++i)
        c << toolCode(i);
    for (int i = 1; i <= kEpis; ++i)
        c << epiCode(i);
    return c;
}

// The bench's own items and kits; an earlier run's rows are removed first.
bool setUp(QSqlDatabase db, double epiStock)
{
    const QStringList codes = allCodes();
    if (!bench::removeItems(db, {QStringLiteral("aenviarepi"), QStringLiteral("ferramentas"), QStringLiteral("estoquee"),
                                 QStringLiteral("estoquef"), QStringLiteral("indifer"), QStringLiteral("epi"), QStringLiteral("itens")},
                            codes))
        return false;
    QVariantMap in;
    const QString inNames = bench::inPlaceholders(codes, &in);
    const QVariantMap kits{{"a", kKit20}, {"b", kKitC}};
    // These two tables hold the item code under other column names, so they are cleared apart from
    // the list above. The kit name and the location are not deleted, hence INSERT IGNORE: on a
    // second set-up they already exist.
    bool ok = exec(db, QStringLiteral("DELETE FROM epidep WHERE EPI IN (%1)").arg(inNames), in)
        && exec(db, QStringLiteral("DELETE FROM ferramentasdep WHERE Ferramenta IN (%1)").arg(inNames), in)
        && exec(db, QStringLiteral("DELETE FROM descricaokit WHERE NomeKit IN (:a, :b)"), kits)
        && exec(db, QStringLiteral("DELETE FROM kit_epi WHERE NomeKit IN (:a, :b)"), kits)
        && exec(db, QStringLiteral("INSERT IGNORE INTO kitferramentas (Kit) VALUES (:a), (:b)"), kits)
        && exec(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", kLocal}});
    // Testing ok in the loop condition stops at the first failed statement. No transaction is
    // opened here, so the rows written so far stay until the next set-up removes them.
    for (int i = 1; ok && i <= kTools; ++i) {
        ok = exec(db, QStringLiteral("INSERT INTO itens (Codigo, Nome, Quantidade, Localizacao, Tipo_de_uso, Unidade, VidaUtil) "
                                     "VALUES (:c, :n, :q, :l, 'Coletivo', 'UN', 30)"),
                  {{"c", toolCode(i)}, {"n", QStringLiteral("Ferramenta kit %1").arg(i)}, {"q", kUnitsPerTool}, {"l", kLocal}})
            && exec(db, QStringLiteral("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                    {{"c", toolCode(i)}, {"l", kLocal}, {"q", kUnitsPerTool}})
            && exec(db, QStringLiteral("INSERT INTO descricaokit (NomeKit, Ferramenta, Quantidade) VALUES (:k, :c, 1)"),
                    {{"k", kKit20}, {"c", toolCode(i)}});
        // One row per numbered unit, as many as the quantity in itens and estoquef, so the three
        // agree. Unit 5 of tool 3 is BK3-5.
        for (int u = 1; ok && u <= kUnitsPerTool; ++u)
            ok = exec(db, QStringLiteral("INSERT INTO indifer (Codigo, Patrimonio, local, desmobilizado) VALUES (:c, :p, :l, 'N')"),
                      {{"c", toolCode(i)}, {"p", QStringLiteral("BK%1-%2").arg(i).arg(u)}, {"l", kLocal}});
    }
    // The item total and its only location start with the same figure; check() later expects the
    // total to equal the sum over locations.
    for (int i = 1; ok && i <= kEpis; ++i)
        ok = exec(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, Tipo_de_Uso, Unidade, VidaUtil, CA) "
                                     "VALUES (:c, :n, :q, :l, 'Individual', 'PAR', 90, '123')"),
                  {{"c", epiCode(i)}, {"n", QStringLiteral("EPI kit %1").arg(i)}, {"q", epiStock}, {"l", kLocal}})
            && exec(db, QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                    {{"c", epiCode(i)}, {"l", kLocal}, {"q", epiStock}})
            && exec(db, QStringLiteral("INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES (:k, :c, 1, NULL)"),
                    {{"k", kKitC}, {"c", epiCode(i)}});
    return ok;
}

// Loads the kit's lines as part of building the request, so whoever times this call times
// carregaKit, and a worker reloads the kit for each employee.
KitRequest request(KitDelivery &d, const QString &kit, const QString &mat)
{
    KitRequest r;
    r.kit = kit;
    r.matricula = mat;
    r.local = kLocal;
    r.data = QDate::currentDate();
    r.hora = QTime(8, 0);
    r.motivo = QStringLiteral("Normal");
    r.lista = d.carregaKit(kit, 1);
    return r;
}

// The field order is also the order of the values a worker returns and of the sums main reads
// back; change all three together.
struct Counts {
    int done = 0, owedRows = 0, errors = 0;
};

// Each worker takes its own slice of employees: with count 100, id 2 starts at position 300 and id
// 3 at 400. While the table is long enough to avoid wrapping, workers compete for the EPI stock
// and not for the same employee.
Counts work(QSqlDatabase db, int id, int count)
{
    Counts c;
    KitDelivery d(db, itemkind::epis());
    d.setLogger({});
    const QStringList emps = employees(db, 100 + id * count, count);
    for (const QString &m : emps) {
        const KitResult r = d.entrega(request(d, kKitC, m));
        // A kit with lines left owed still counts as done if the result is ok, so running out of
        // stock is no error here.
        if (r.ok()) {
            ++c.done;
            c.owedRows += r.owed;
        } else {
            ++c.errors;
        }
    }
    return c;
}

// Per item: stock fallen = pending written, total = sum over locations, no location
// below 0; no employee both pending and owed of one item; no unit on two pending rows.
int check(QSqlDatabase db, double epiStock)
{
    int bad = 0;
    for (int i = 1; i <= kEpis; ++i) {
        const QString c = epiCode(i);
        const QVariantMap cb{{"c", c}};
        const double total = num(db, QStringLiteral("SELECT Quantidade FROM epi WHERE Codigo = :c"), cb);
        const double sumLoc = num(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM estoquee WHERE Codigo = :c"), cb);
        const double minLoc = num(db, QStringLiteral("SELECT COALESCE(MIN(Quantidade), 0) FROM estoquee WHERE Codigo = :c"), cb);
        const double pending = num(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM aenviarepi WHERE Codigo = :c"), cb);
        const double both = num(db, QStringLiteral("SELECT COUNT(*) FROM aenviarepi a JOIN epidep o ON o.Matricula = a.Matricula "
                                                   "AND o.EPI = a.Codigo WHERE a.Codigo = :c"), cb);
        // Each failed comparison adds 1, while the last term adds every joined row. If two workers
        // both read 10 and wrote 9, stock would fall by 1 but pending grow by 2, and the first
        // term would catch it. Quantities are whole numbers, so comparing doubles exactly works.
        bad += (epiStock - total != pending) + (total != sumLoc) + (minLoc < 0) + int(both);
    }
    QVariantMap in;
    const QString names = bench::inPlaceholders(allCodes(), &in);
    // The inner query gives one row per unit found more than once, so a unit on three rows adds 1.
    // Blank numbers are left out because they would group together as one false duplicate.
    bad += int(num(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT Codigo, Patrimonio FROM ferramentas WHERE Codigo IN (%1) "
                                      "AND Patrimonio <> '' GROUP BY Codigo, Patrimonio HAVING COUNT(*) > 1) x")
                           .arg(names), in));
    return bad;
}

} // namespace

// Exit codes: 2 when the run cannot be opened, 3 when a set-up fails, 1 when a delivery, the owed
// move or the final check goes wrong.
int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    // Must come before openRun: a worker process does its share here and leaves, and only the
    // parent, which gets a negative code, goes on to the measurements.
    if (const int code = bench::runIfCountingWorker(app.args, [](QSqlDatabase db, int id, int count) -> std::vector<int> {
            bench::TimedSection timed;
            const Counts c = work(db, id, count);
            return {c.done, c.owedRows, c.errors};
        }); code >= 0)
        return code;
    const int procs = app.smoke ? 2 : 8;
    const int perProc = app.smoke ? 3 : 100;
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_kits_smoke"), 5);
    if (!ok)
        return 2;
    int rc = 0;
    {
        if (!setUp(db, 1000))
            return 3;
        // CarregaKit and "Entregar" of the 20-row kit, each to another employee.
        KitDelivery tools(db, itemkind::tools());
        tools.setLogger({});
        // Starts at position 0, while workers start from 100 and the owed rows from 2000, so in a
        // long enough table the phases use different employees.
        const QStringList emps = employees(db, 0, runs);
        std::vector<double> load, deliver;
        for (int i = 0; i < runs && i < emps.size(); ++i) {
            QElapsedTimer t;
            t.start();
            KitRequest r = request(tools, kKit20, emps[i]);
            load.push_back(ms(t));
            t.restart();
            const KitResult res = tools.entrega(r);
            deliver.push_back(ms(t));
            // All 20 lines must be delivered; a result that is ok but leaves a tool owed also
            // fails the run.
            if (!res.ok() || res.delivered != kTools) {
                std::fprintf(stderr, "kit delivery: %s\n", qPrintable(res.message));
                rc = 1;
            }
        }
        print("deliveries_kit20_carregakit_ms", median(load), "ms");
        print("deliveries_kit20_entregar_ms", median(deliver), "ms");

        // The limits-exceeded report per kind, with a limit of 1 a month on every item
        // (inside a transaction rolled back afterwards, so the catalogues stay as loaded).
        LimitsExceeded limits(db);
        const QDate from = limits.primeiraData();
        // The report sees the uncommitted limits because it runs on this same connection; a commit
        // before the rollback would leave them on the whole catalogue.
        db.transaction();
        for (const char *c : {"itens", "epi", "insumos"})
            exec(db, QStringLiteral("UPDATE %1 SET Limite = 1, Periodo = 'Mensal'").arg(QLatin1String(c)));
        for (const ItemKind *k : itemkind::all()) {
            std::vector<double> times, raw;
            for (int i = 0; i < (app.smoke ? 1 : 5); ++i) {
                QElapsedTimer t;
                t.start();
                limits.consulta(*k, from, false);
                times.push_back(ms(t));
                t.restart();
                db::Query q(db);
                q.run(LimitsExceeded::sql(*k), {{"vTipo", QString(k->letter)}, {"vdata", from}});
                // Fetches each row without using it, so the raw figure includes reading the result
                // and can be set against the time of consulta.
                while (q.next()) {
                }
                raw.push_back(ms(t));
            }
            const QByteArray name = QStringLiteral("deliveries_limits_report_%1_ms").arg(k->letter.toLower()).toLatin1();
            print(name.constData(), median(times), "ms");
            const QByteArray rawName = QStringLiteral("deliveries_limits_statement_%1_ms").arg(k->letter.toLower()).toLatin1();
            print(rawName.constData(), median(raw), "ms");
            const QByteArray rowsName = QStringLiteral("deliveries_limits_rows_%1").arg(k->letter.toLower()).toLatin1();
            print(rowsName.constData(), limits.consulta(*k, from, false).size(), "rows");
        }
        db.rollback();

        // Moving 2,000 owed rows (stock for all), then opening the mover.
        const int owedRows = app.smoke ? 20 : 2000;
        const QStringList owedEmps = employees(db, 2000, owedRows);
        // Raises total and location together, keeping them equal. Item 1 then holds 1000 + 2000
        // units for 2,000 owed rows of one unit each.
        exec(db, QStringLiteral("UPDATE epi SET Quantidade = Quantidade + :q WHERE Codigo = :c"), {{"q", owedRows}, {"c", epiCode(1)}});
        exec(db, QStringLiteral("UPDATE estoquee SET Quantidade = Quantidade + :q WHERE Codigo = :c"), {{"q", owedRows}, {"c", epiCode(1)}});
        QStringList values;
        QVariantMap owed{{"e", epiCode(1)}, {"l", kLocal}};
        for (int i = 0; i < owedEmps.size(); ++i) {
            // Each row has its own employee placeholder, :m0, :m1 and so on, while item and
            // location share one; all rows go in with a single INSERT.
            values << QStringLiteral("(:m%1, :e, 1, 'Falta no estoque', CURDATE(), '08:00', :l)").arg(i);
            owed.insert(QStringLiteral("m%1").arg(i), owedEmps.at(i));
        }
        exec(db, QStringLiteral("INSERT INTO epidep (Matricula, EPI, Quantidade, Ocorrencia, Data, Hora, Local) VALUES ") +
                     values.join(QStringLiteral(", ")), owed);
        {
            QElapsedTimer t;
            t.start();
            // Opened before moveAll, while the owed rows are still there. The time is printed
            // before w is destroyed, so closing the window is not counted.
            auto w = std::make_unique<OwedMoverWindow>(db);
            w->show();
            QCoreApplication::processEvents();
            print("deliveries_tform75_open_ms", ms(t), "ms");
        }
        QElapsedTimer t;
        t.start();
        const OwedItems::MoveAllResult mv = OwedItems(db).moveAll(itemkind::epis(), QDateTime::currentDateTime());
        print("deliveries_owed_move_all_s", t.nsecsElapsed() / 1e9, "s");
        print("deliveries_owed_move_all_moved", mv.moved, "rows");
        // Tests for fewer, not for different: the move is given a kind and no item code, so EPI
        // rows already owed in the database may raise the count.
        if (mv.moved < owedRows)
            rc = 1;
    }
    {
        // The kits mode of the concurrency run: stock for about half the kits.
        const double stock = procs * perProc / 2;
        if (!setUp(db, stock))
            return 3;
        const bench::CountedRun r = bench::runCountingWorkers(p, procs, QString::number(perProc), 3);
        // Worker processes that failed count as errors too, so a crashed worker cannot pass for a
        // run with fewer kits.
        const Counts sum{r.sum[0], r.sum[1], r.sum[2] + r.failed};
        const double secs = r.secs;
        const int mismatches = check(db, stock);
        // The printed names say 8proc in the smoke run as well, where only 2 processes work.
        print("deliveries_kits_8proc_throughput", sum.done / secs, "kits/s");
        print("deliveries_kits_8proc_owed_rows", sum.owedRows, "rows");
        print("deliveries_kits_8proc_errors", sum.errors, "kits");
        std::printf("deliveries_kits_8proc_mismatches: %d count\n", mismatches);
        r.pool.printOverlap(stdout, QStringLiteral("deliveries_kits_8proc"));
        if (mismatches != 0 || sum.errors != 0)
            rc = 1;
    }
    return app.finish(rc);
}
