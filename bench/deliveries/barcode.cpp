// The barcode delivery on the benchmark database: a read by code, a read by asset
// number with the unit's status, recording a 50-row list, the held-items window for
// the employee holding the most custody rows, and the barcode mode of the concurrency
// run: N processes record lists that share items and numbered units, then a final
// check of stock and units. With --smoke: a tiny database on the test server.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/session/Session.h"
#include "deliveries/barcode/BarcodeDelivery.h"
#include "deliveries/barcode/ExpiredItemsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QVariant>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tav;
using namespace tav::deliveries;

namespace {

const QString kLocal = QStringLiteral("BENCH BARRAS");
const QString kEpi = QStringLiteral("B9200001");  // shared unnumbered EPI
const QString kTool = QStringLiteral("B9200002"); // shared numbered tool
// Few units on purpose of collision: eight workers drawing two units per list from 16 soon ask for
// the same ones.
const int kUnits = 16;
// The tool's stock equals its number of units, so quantity and units run out together.
const double kEpiStock = 100, kToolStock = kUnits;
const int kListItems = 50;                          // B93000nn, one row each in the 50-row list

using bench::ms;
using bench::print;

bool exec(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }
// Pads to five digits: 1 gives B9300001 and 50 gives B9300050, eight characters like the two
// shared codes.
QString listCode(int i) { return QStringLiteral("B93%1").arg(i, 5, 10, QChar('0')); }

// The bench's own items; rows of an earlier run are removed first.
bool setUp(QSqlDatabase db)
{
    QStringList codes{kEpi, kTool};
    for (int i = 1; i <= kListItems; ++i)
        codes << listCode(i);
    // If the old rows cannot be removed nothing is inserted, since leftovers would falsify the
    // starting stock.
    if (!bench::removeItems(db, {QStringLiteral("aenviarepi"), QStringLiteral("ferramentas"), QStringLiteral("estoquee"),
                                 QStringLiteral("estoquef"), QStringLiteral("indifer"), QStringLiteral("epi"), QStringLiteral("itens")},
                            codes))
        return false;
    // The chain stops at the first statement that fails. The catalogue and the location row start
    // with the same quantity, which check() relies on. The location itself is not among the rows
    // removed above, hence the INSERT IGNORE.
    bool ok = exec(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", kLocal}})
        && exec(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, Tipo_de_Uso, Unidade, VidaUtil) "
                                   "VALUES (:c, 'Luva barras', :q, :l, 'Individual', 'PAR', 90)"),
                {{"c", kEpi}, {"q", kEpiStock}, {"l", kLocal}})
        && exec(db, QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                {{"c", kEpi}, {"q", kEpiStock}, {"l", kLocal}})
        && exec(db, QStringLiteral("INSERT INTO itens (Codigo, Nome, Quantidade, Localizacao, Tipo_de_uso, Unidade, VidaUtil) "
                                   "VALUES (:c, 'Esmerilhadeira barras', :q, :l, 'Coletivo', 'UN', 365)"),
                {{"c", kTool}, {"q", kToolStock}, {"l", kLocal}})
        && exec(db, QStringLiteral("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                {{"c", kTool}, {"q", kToolStock}, {"l", kLocal}});
    // Makes BB001 to BB016. work() builds the same names with the same padding, so the two formats
    // must stay alike.
    for (int i = 1; ok && i <= kUnits; ++i)
        ok = exec(db, QStringLiteral("INSERT INTO indifer (Codigo, Patrimonio, local, desmobilizado) VALUES (:c, :p, :l, 'N')"),
                  {{"c", kTool}, {"p", QStringLiteral("BB%1").arg(i, 3, 10, QChar('0'))}, {"l", kLocal}});
    // A stock of 1000 leaves ample room for the timed lists, which take one of each item per run.
    for (int i = 1; ok && i <= kListItems; ++i)
        ok = exec(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, Tipo_de_Uso, Unidade, VidaUtil) "
                                     "VALUES (:c, :n, 1000, :l, 'Individual', 'UN', 90)"),
                  {{"c", listCode(i)}, {"n", QStringLiteral("Item de lista %1").arg(i)}, {"l", kLocal}})
            && exec(db, QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES (:c, :l, 1000)"),
                    {{"c", listCode(i)}, {"l", kLocal}});
    return ok;
}

// Fills a captured row in memory, without looking anything up; the code also serves as the name.
// The minute of the day becomes the time: 410 gives 06:50, and 1500 wraps round to 01:00.
CaptadoRow row(const QString &codigo, QChar tipo, double q, const QString &patrimonio, int minute)
{
    CaptadoRow r;
    r.codigo = codigo;
    r.nome = codigo;
    r.tipo = tipo;
    r.quantidade = q;
    r.patrimonio = patrimonio;
    r.local = kLocal;
    r.data = QDate::currentDate();
    r.hora = QTime(minute / 60 % 24, minute % 60);
    return r;
}

// Result of a worker or of a whole run. Recorded and refused together make up the rows that were
// in the lists; overlap stays 0 in a single worker and is filled in by concurrent().
struct Counts {
    int recorded = 0, refused = 0;
    int overlap = 0; // the most workers recording at once
};

// One workstation: `lists` lists of an EPI row and two tool units each, read while
// free (so other workstations hold the same units), recorded kind by kind.
Counts work(QSqlDatabase db, int id, int lists, const QStringList &emps)
{
    Counts c;
    // The seed depends on the worker number alone, so a worker draws the same sequence in every
    // run while different workers draw different ones.
    QRandomGenerator rnd(quint32(4000 + id));
    for (int i = 0; i < lists; ++i) {
        BarcodeDelivery d(db);
        const int minute = rnd.bounded(24 * 60);
        // Takes one or two pairs. In the full run 8 workers with 40 lists ask for at least 320
        // pairs against a stock of 100, so the shared EPI cannot cover the demand and refusals are
        // expected.
        d.append(row(kEpi, QChar('E'), 1 + rnd.bounded(2), QString(), minute));
        for (int k = 0; k < 2; ++k)
            d.append(row(kTool, QChar('F'), 1, QStringLiteral("BB%1").arg(1 + rnd.bounded(kUnits), 3, 10, QChar('0')),
                         minute));
        RecordContext ctx;
        ctx.matricula = emps.at(rnd.bounded(emps.size()));
        ctx.motivo = QStringLiteral("Bench");
        ctx.usuario = QStringLiteral("bench");
        // Taken from the list itself after the appends and before recording, so refused counts the
        // rows that were really in it.
        const int before = d.rows().size();
        // The two kinds are recorded by separate calls, so one can succeed where the other is
        // refused; their results are added.
        int recorded = d.registra(itemkind::epis(), ctx).recorded;
        recorded += d.registra(itemkind::tools(), ctx).recorded;
        c.recorded += recorded;
        c.refused += before - recorded;
    }
    return c;
}

// Compares the final stock of the two shared items with the rows recorded and returns the number
// of disagreements, 0 when everything adds up. It needs the stock to have started from setUp() and
// the workers to have finished, or the figures would still be moving.
int check(QSqlDatabase db)
{
    int bad = 0;
    auto expect = [&](const QString &what, double got, double want) {
        // The quantities are doubles, so a tiny difference is tolerated.
        if (qAbs(got - want) > 1e-6) {
            ++bad;
            std::fprintf(stderr, "mismatch %s: %g, expected %g\n", qPrintable(what), got, want);
        }
    };
    struct Item {
        const ItemKind *kind;
        QString codigo;
        double initial;
    };
    for (const Item &it : {Item{&itemkind::epis(), kEpi, kEpiStock}, Item{&itemkind::tools(), kTool, kToolStock}}) {
        const ItemKindDelivery &d = itemkind::delivery(*it.kind);
        const QVariantMap c{{"c", it.codigo}};
        // SUM over no rows is NULL; COALESCE turns it into 0 for an item nobody recorded.
        const double pending = bench::queryValue(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = :c")
                                              .arg(d.pendingTable), c).toDouble();
        const double total = bench::queryValue(db, QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c").arg(it.kind->catalogue), c)
                                 .toDouble();
        const double local = bench::queryValue(db, QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c AND Local = :l")
                                            .arg(it.kind->stockTable), {{"c", it.codigo}, {"l", kLocal}}).toDouble();
        const double sum = bench::queryValue(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = :c")
                                          .arg(it.kind->stockTable), c).toDouble();
        // What left the stock must equal what was recorded: from 100, with 30 pending, the
        // catalogue must show 70. The next two lines ask the same of the location row and require
        // the locations to add up to the catalogue.
        expect(QStringLiteral("catalogue ") + it.codigo, it.initial - total, pending);
        expect(QStringLiteral("location ") + it.codigo, it.initial - local, pending);
        expect(QStringLiteral("sum over locations ") + it.codigo, sum, total);
    }
    // A numbered unit can be with one holder at a time. Each asset number recorded more than once
    // adds one mismatch, so two units held twice add 2.
    bad += bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT Patrimonio FROM ferramentas WHERE Codigo = :c "
                                     "GROUP BY Patrimonio HAVING COUNT(*) > 1) x"), {{"c", kTool}}).toInt();
    return bad;
}

// N processes at once; rows per second, the counts and the mismatches.
double concurrent(QSqlDatabase db, const db::Params &p, int procs, int lists, Counts *sum, int *mismatches, int *failed)
{
    // Set-up and check are passed as callbacks around the worker run. The 2 is the number of
    // counts a worker returns, and their order, recorded then refused, is the one in which the
    // sums are read below.
    const bench::CheckedRun c = bench::runCheckedWorkers([&] { return setUp(db); }, p, procs, QString::number(lists), 2,
                                                         [&](const bench::CountedRun &) { return check(db); });
    *sum = {c.run.sum[0], c.run.sum[1], c.run.pool.overlap()};
    *failed = c.run.failed;
    *mismatches = c.mismatches;
    // Refused rows count towards the throughput too, since they were also processed.
    return c.perSecond(sum->recorded + sum->refused);
}

} // namespace

// Serves as worker or as parent. The parent measures single reads, recording and the held-items
// window first, then starts the concurrent run, whose result alone decides the final exit code.
int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    // A code of 0 or more means this process was a worker and is done; a negative one lets the
    // parent go on. The employees are fetched before the timed section opens, so that query is not
    // counted as working time.
    if (const int code = bench::runIfCountingWorker(app.args, [](QSqlDatabase db, int id, int lists) -> std::vector<int> {
            const QStringList emps = bench::activeEmployees(db, 200);
            bench::TimedSection timed;
            const Counts c = work(db, id, lists, emps);
            return {c.recorded, c.refused};
        }); code >= 0)
        return code;

    const int procs = app.smoke ? 2 : 8;
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_barcode_smoke"), 7);
    if (!ok)
        return 2;
    const QStringList emps = bench::activeEmployees(db, 200);
    // Also puts the bench items in place for the recording below. The size test comes first, so
    // emps.first() has an element to return.
    if (emps.size() < 2 || !setUp(db)) {
        std::fprintf(stderr, "no employees or set-up failed\n");
        return 2;
    }
    EmployeeInfo emp = carregaEmpregado(db, emps.first());

    // A read by code: the EPI with the most stock rows and history, at its own location.
    {
        const QString code = bench::queryValue(db, QStringLiteral("SELECT e.Codigo FROM epi e JOIN estoquee s ON s.Codigo = e.Codigo "
                                                       "AND s.Local = e.Localizacao WHERE s.Quantidade > 10 "
                                                       "ORDER BY s.Quantidade DESC LIMIT 1")).toString();
        std::vector<double> v;
        // One run more than asked for; the first warms up and its time is dropped.
        for (int i = 0; i < runs + 1; ++i) {
            // A new delivery per run, built before the timer, so the code is not already in the
            // list from the run before.
            BarcodeDelivery d(db);
            QElapsedTimer t;
            t.start();
            const ReadResult r = d.leCodigo(itemkind::epis(), code, QStringLiteral("x"), emp);
            if (i > 0)
                v.push_back(ms(t));
            if (!r.added && i == 0)
                std::fprintf(stderr, "read by code %s not added\n", qPrintable(code));
        }
        print("barcode_read_code", bench::median(v), "ms");
    }
    // A read by asset number with the unit's status: the units of the tool with the
    // most units (history, loans and maintenance among them).
    {
        // Picks the tool with the most units among those in stock at their own location. The code
        // breaks ties, so the same data gives the same tool.
        const QString code = bench::queryValue(db, QStringLiteral("SELECT u.Codigo FROM indifer u JOIN itens i ON i.Codigo = u.Codigo "
                                                       "JOIN estoquef s ON s.Codigo = i.Codigo AND s.Local = i.Localizacao "
                                                       "WHERE s.Quantidade > 0 GROUP BY u.Codigo ORDER BY COUNT(*) DESC, u.Codigo LIMIT 1"))
                                 .toString();
        QStringList units;
        db::Query q(db);
        q.run(QStringLiteral("SELECT Patrimonio FROM indifer WHERE Codigo = :c ORDER BY Patrimonio LIMIT 40"), {{"c", code}});
        while (q.next())
            units << q.value(0).toString();
        std::vector<double> v, admitted;
        // Each unit is read once, without a warm-up. Refused units stay in the overall median, and
        // the admitted ones are kept apart as well, because a refusal may take a different time.
        for (int i = 0; i < units.size(); ++i) {
            BarcodeDelivery d(db);
            QElapsedTimer t;
            t.start();
            const bool added = d.lePatrimonio(itemkind::tools(), units.at(i), QStringLiteral("x")).added;
            v.push_back(ms(t));
            if (added)
                admitted.push_back(v.back());
        }
        print("barcode_read_asset", bench::median(v), "ms");
        print("barcode_read_asset_reads", double(v.size()), "reads");
        // Prints 0 when no unit was admitted, as there is nothing to take a median of.
        print("barcode_read_asset_admitted", admitted.empty() ? 0 : bench::median(admitted), "ms");
        print("barcode_read_asset_admitted_reads", double(admitted.size()), "reads");
    }
    // Recording a 50-row list (50 items, one row each).
    {
        std::vector<double> v;
        int recorded = 0;
        for (int i = 0; i < runs; ++i) {
            BarcodeDelivery d(db);
            // The minute 60 * i + k gives each run an hour of its own: item 1 is stamped 00:01 in
            // run 0 and 01:01 in run 1.
            for (int k = 1; k <= kListItems; ++k)
                d.append(row(listCode(k), QChar('E'), 1, QString(), 60 * i + k));
            RecordContext ctx;
            // The remainder goes round the employees again if there are more runs than employees.
            ctx.matricula = emps.at(i % emps.size());
            ctx.motivo = QStringLiteral("Bench");
            QElapsedTimer t;
            t.start();
            // The list is built before the timer starts, so just the recording is timed. The count
            // printed below is that of the last run.
            recorded = d.registra(itemkind::epis(), ctx).recorded;
            v.push_back(ms(t));
        }
        print("barcode_record_50rows", bench::median(v), "ms");
        print("barcode_record_50rows_recorded", double(recorded), "rows");
    }
    // TForm121 for the employee holding the most custody rows (the three kinds together),
    // opened for each kind.
    {
        const QString mat = bench::queryValue(db, QStringLiteral(
                                           "SELECT Matricula FROM (SELECT Matricula FROM envioepi UNION ALL "
                                           "SELECT Matricula FROM envioferramenta UNION ALL SELECT Matricula FROM saidainsumos) x "
                                           "GROUP BY Matricula ORDER BY COUNT(*) DESC LIMIT 1"))
                                .toString();
        // The same employee number is bound under three names, one for each subselect.
        const double held = bench::queryValue(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM envioepi WHERE Matricula = :m) + "
                                                      "(SELECT COUNT(*) FROM envioferramenta WHERE Matricula = :m2) + "
                                                      "(SELECT COUNT(*) FROM saidainsumos WHERE Matricula = :m3)"),
                                   {{"m", mat}, {"m2", mat}, {"m3", mat}}).toDouble();
        print("tform121_most_held_custody_rows", held, "rows");
        for (const auto &[letter, name] : {std::pair{"E", "epi"}, std::pair{"F", "tools"}, std::pair{"I", "misc"}}) {
            // The window is given nothing but the database, so employee and kind are passed
            // through the session and must be set before it is built.
            session().MatriculaAtual = mat;
            session().TipoItemAtual = QString::fromLatin1(letter);
            std::vector<double> v;
            int rows = 0;
            for (int i = 0; i < runs + 1; ++i) {
                QElapsedTimer t;
                t.start();
                // Building, showing and the first events are timed; the deletion comes after the
                // time is taken. The row count has to be read before the window is gone.
                auto *w = new ExpiredItemsWindow(db);
                w->show();
                QApplication::processEvents();
                if (i > 0)
                    v.push_back(ms(t));
                rows = w->list().rows.size();
                delete w;
            }
            print(QByteArray("tform121_most_held_").append(name).constData(), bench::median(v), "ms");
            print(QByteArray("tform121_most_held_").append(name).append("_rows").constData(), double(rows), "rows");
        }
    }

    // The barcode mode of the concurrency run.
    const int lists = app.smoke ? 4 : 40;
    Counts c8;
    int mis8 = 0, failed = 0;
    // Fills the counts, mismatches and failed workers through the pointers and returns the rows
    // per second.
    const double t8 = concurrent(db, p, procs, lists, &c8, &mis8, &failed);
    const QByteArray tag = QByteArray::number(procs);
    std::printf("deliveries_barcode_%sproc_throughput: %.1f rows/s\n", tag.constData(), t8);
    std::printf("deliveries_barcode_%sproc_recorded: %d rows\n", tag.constData(), c8.recorded);
    std::printf("deliveries_barcode_%sproc_refused: %d rows\n", tag.constData(), c8.refused);
    std::printf("deliveries_barcode_%sproc_mismatches: %d mismatches\n", tag.constData(), mis8);
    std::printf("deliveries_barcode_%sproc_overlap_workers: %d workers\n", tag.constData(), c8.overlap);
    std::printf("deliveries_barcode_%sproc_failed_workers: %d workers\n", tag.constData(), failed);
    setUp(db); // the bench items back to their initial stock
    // Lets go of this handle before finish(), because Qt expects no copy of a connection to be in
    // use when it is removed.
    db = QSqlDatabase();
    // Refused rows are a normal outcome; the exit code turns to 1 on a mismatch or a failed
    // worker.
    return app.finish(mis8 == 0 && failed == 0 ? 0 : 1);
}
