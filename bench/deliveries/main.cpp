// Deliveries on the benchmark database: the EPI window shown (against an empty
// database), leaving the item code of an EPI with units, CAs and history, one
// recording, and N processes recording the same few items at once through
// DeliveryRecorder, with a final check of stock, units and releases.
// With --smoke: a tiny database on the test server, 2 processes, a few deliveries.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchDeliveries.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/SchemaScripts.h"
#include "data/session/Session.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "deliveries/windows/EmployeeDeliveryWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QVariant>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::deliveries;

namespace {

// The bench's own items at one location: an EPI, a numbered tool of 12 units, a
// numbered misc item of 12 composite units and its component.
const bench::DeliveryItems kItems{.local = QStringLiteral("BENCH ENTREGAS"), .epi = QStringLiteral("B9000001"),
                                  .tool = QStringLiteral("B9000002"), .misc = QStringLiteral("B9000003"),
                                  .part = QStringLiteral("B9000004"), .label = QStringLiteral("bench"), .prefix = QChar('B')};

using bench::ms;

using bench::print;

bool exec(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }
QStringList employees(QSqlDatabase db, int n)
{
    QStringList out;
    db::Query q(db);
    q.run(QStringLiteral("SELECT Matricula FROM empregados ORDER BY Matricula LIMIT :n"), {{"n", n}});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The bench's own items, stock and releases; the earlier run's rows are removed first.
bool setUp(QSqlDatabase db, const QStringList &emps)
{
    bool ok = bench::seedDeliveryItems(db, kItems, {QStringLiteral("dideduzov")});
    // Two open releases of the EPI and one of the tool for the first employees.
    for (int i = 0; ok && i < qMin(10, emps.size()); ++i)
        ok = exec(db, QStringLiteral("INSERT INTO dideduzov (Data, Hora, Matricula, Codigo, Quantidade, Tipo, Autorizador) VALUES "
                                     "(CURDATE(), '07:00', :m, :e, 1, 'E', 'bench'), (CURDATE(), '07:01', :m, :e, 1, 'E', 'bench'), "
                                     "(CURDATE(), '07:02', :m, :t, 1, 'F', 'bench')"),
                  {{"m", emps[i]}, {"e", kItems.epi}, {"t", kItems.tool}});
    return ok;
}

struct WorkerCounts {
    int recorded = 0, refused = 0, errors = 0;
    int overlap = 0; // the most workers recording at once
};

// One workstation: `count` deliveries of the bench items, each asking more than is
// left in the end; deadlocks are retried (the recorder's retry, then here).
WorkerCounts work(QSqlDatabase db, int id, int count, const QStringList &emps)
{
    WorkerCounts c;
    QRandomGenerator rnd(quint32(1000 + id));
    RecordOptions opts;
    opts.components = true;
    for (int i = 0; i < count; ++i) {
        const DeliveryEntry e = bench::benchEntry(kItems, (i + id) % 3, rnd, [&] { return emps[rnd.bounded(emps.size())]; });
        bench::recordCounted([&] { return DeliveryRecorder(db).record(e, opts); }, id, &c.recorded, &c.refused, &c.errors);
    }
    return c;
}

// The final check; returns the number of mismatches and prints what is wrong.
int check(QSqlDatabase db, int reported)
{
    int bad = bench::checkDeliveryItems(db, kItems, true);
    // Releases: closed exactly when that employee got that item.
    bad += bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM dideduzov r WHERE r.Codigo = :c AND ((r.DataDevolve IS NULL) = "
                                     "EXISTS (SELECT 1 FROM aenviarepi p WHERE p.Codigo = r.Codigo AND p.Matricula = r.Matricula))"),
                  {{"c", kItems.epi}}).toInt();
    bad += bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM dideduzov r WHERE r.Codigo = :c AND ((r.DataDevolve IS NULL) = "
                                     "EXISTS (SELECT 1 FROM ferramentas p WHERE p.Codigo = r.Codigo AND p.Matricula = r.Matricula))"),
                  {{"c", kItems.tool}}).toInt();
    // What the workers reported equals the main rows written.
    const int rows = bench::queryValue(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM aenviarepi WHERE Codigo = :e) + "
                                               "(SELECT COUNT(*) FROM ferramentas WHERE Codigo = :t) + "
                                               "(SELECT COUNT(*) FROM saidainsumos WHERE Codigo = :m)"),
                            {{"e", kItems.epi}, {"t", kItems.tool}, {"m", kItems.misc}}).toInt();
    bench::expectEqual(&bad, "rows against reported", rows, reported);
    return bad;
}

// N processes at once; returns deliveries per second and fills the counts.
double concurrent(QSqlDatabase db, const db::Params &p, int procs, int perProc, const QStringList &emps,
                  WorkerCounts *sum, int *mismatches)
{
    const bench::CheckedRun c = bench::runCheckedWorkers([&] { return setUp(db, emps); }, p, procs, QString::number(perProc), 3,
                                                         [&](const bench::CountedRun &r) { return check(db, r.sum[0]); });
    *sum = {c.run.sum[0], c.run.sum[1], c.run.sum[2] + c.run.failed, c.run.pool.overlap()};
    *mismatches = c.mismatches;
    return c.perSecond(sum->recorded + sum->refused);
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    if (const int code = bench::runIfCountingWorker(app.args, [](QSqlDatabase db, int id, int count) -> std::vector<int> {
            const QStringList emps = employees(db, 200);
            bench::TimedSection timed;
            const WorkerCounts c = work(db, id, count, emps);
            return {c.recorded, c.refused, c.errors};
        }); code >= 0)
        return code;

    const int procs = app.smoke ? 2 : app.intValue(QStringLiteral("--procs"), 8);
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_deliveries_smoke"), 5);
    if (!ok)
        return 2;
    QString err;
    const QStringList emps = employees(db, 200);
    if (emps.size() < 2 || !setUp(db, emps)) {
        std::fprintf(stderr, "no employees or set-up failed\n");
        return 2;
    }
    session().parametros.trav_entr = QStringLiteral("N");

    // The EPI window shown, on this database and on an empty one.
    auto showWindow = [&](QSqlDatabase on) {
        std::vector<double> v;
        for (int i = 0; i < runs + 1; ++i) {
            QElapsedTimer t;
            t.start();
            auto *w = new EmployeeDeliveryWindow(on, epiWindowSpec());
            w->show();
            QApplication::processEvents();
            if (i > 0)
                v.push_back(ms(t));
            delete w;
        }
        return bench::median(v);
    };
    const double shown = showWindow(db);
    print("tform64_show", shown, "ms");
    {
        db::Params e = p;
        e.database = p.database + QStringLiteral("_vazia");
        if (exec(db, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(db::quoteIdentifier(e.database)))
            && exec(db, QStringLiteral("CREATE DATABASE %1").arg(db::quoteIdentifier(e.database)))) {
            {
                QSqlDatabase empty = db::connect(QStringLiteral("empty"), e, &err);
                QString dir = qEnvironmentVariable("TAVELMOR_SQL_DIR");
                if (dir.isEmpty())
                    dir = QCoreApplication::applicationDirPath();
                if (empty.isOpen() && schema::runCreationScripts(empty, dir).ok()) {
                    const double bare = showWindow(empty);
                    print("tform64_show_empty", bare, "ms");
                    print("tform64_show_ratio", bare > 0 ? shown / bare : 0, "x");
                } else {
                    std::fprintf(stderr, "empty database: creation scripts not run (%s)\n", qPrintable(dir));
                }
            }
            db::disconnect(QStringLiteral("empty"));
            exec(db, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(db::quoteIdentifier(e.database)));
        }
    }

    // Leaving the code of the EPI with the most units (with CAs and history).
    {
        const QString epi = bench::queryValue(db, QStringLiteral("SELECT Codigo FROM indiepi GROUP BY Codigo ORDER BY COUNT(*) DESC LIMIT 1")).toString();
        const QString mat = bench::queryValue(db, QStringLiteral("SELECT Matricula FROM historicoenvios WHERE Codigo = :c AND Tipo = 'E' LIMIT 1"), {{"c", epi}})
                                .toString();
        EmployeeDeliveryWindow w(db, epiWindowSpec());
        w.show();
        QApplication::processEvents();
        w.novaMatricula();
        auto *m = w.findChild<QLineEdit *>(QStringLiteral("MaskEdit1"));
        auto *c = w.findChild<QLineEdit *>(QStringLiteral("Edit2"));
        m->setText(mat.isEmpty() ? emps[0] : mat);
        w.identificaEmpregado();
        qint64 statements = 0;
        print("edit2exit_epi", bench::timedStatements(db, runs, [&] { c->setText(epi); }, [&] { w.edit2Exit(); }, &statements), "ms");
        print("edit2exit_epi_statements", double(statements), "statements");
    }

    // One recording (an EPI at the bench location).
    {
        std::vector<double> v;
        for (int i = 0; i < runs; ++i) {
            DeliveryEntry e;
            e.kind = &itemkind::epis();
            e.codigo = kItems.epi;
            e.quantidade = 1;
            e.matricula = emps[i % emps.size()];
            e.local = kItems.local;
            e.motivo = QStringLiteral("Bench");
            e.data = QDate::currentDate();
            e.hora = QTime(23, i);
            QElapsedTimer t;
            t.start();
            const RecordResult r = DeliveryRecorder(db).record(e);
            v.push_back(ms(t));
            if (!r.ok())
                std::fprintf(stderr, "record: %s\n", qPrintable(r.message));
        }
        print("record_one", bench::median(v), "ms");
    }

    // The concurrency run: N processes, then one, each asking more than there is.
    const int perProc = app.smoke ? 6 : 40;
    WorkerCounts c8, c1;
    int mis8 = 0, mis1 = 0;
    const double t8 = concurrent(db, p, procs, perProc, emps, &c8, &mis8);
    const double t1 = concurrent(db, p, 1, perProc, emps, &c1, &mis1);
    const QByteArray tag = QByteArray::number(procs);
    std::printf("deliveries_%sproc_throughput: %.1f deliveries/s\n", tag.constData(), t8);
    std::printf("deliveries_1proc_throughput: %.1f deliveries/s\n", t1);
    std::printf("deliveries_%sproc_recorded: %d deliveries\n", tag.constData(), c8.recorded);
    std::printf("deliveries_%sproc_refused: %d deliveries\n", tag.constData(), c8.refused);
    std::printf("deliveries_%sproc_mismatches: %d mismatches\n", tag.constData(), mis8);
    std::printf("deliveries_%sproc_overlap_workers: %d workers\n", tag.constData(), c8.overlap);
    std::printf("deliveries_%sproc_errors: %d errors\n", tag.constData(), c8.errors);
    std::printf("deliveries_1proc_mismatches: %d mismatches\n", mis1);
    setUp(db, emps); // leaves the bench items with their initial stock
    db = QSqlDatabase();
    return app.finish((mis8 == 0 && c8.errors == 0 && mis1 == 0 && c1.errors == 0) ? 0 : 1);
}
