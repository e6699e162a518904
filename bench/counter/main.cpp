// The counter delivery ("Balcão") on the benchmark database: leaving the code of the
// EPI with the most units (with CAs), one confirmation, finishing a 20-row list, the
// panel of the employee holding the most custody rows, and N processes confirming and
// finishing the same few items at once, with a final check of stock against the
// pending and work-table quantities (the work table empty at the end).
// With --smoke: a tiny database on the test server, 2 processes, a few rows.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchDeliveries.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/session/Session.h"
#include "deliveries/counter/CounterList.h"
#include "deliveries/counter/CounterWindow.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QVariant>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tav;
using namespace tav::deliveries;

namespace {

// The bench's own items at one location: an EPI, a numbered tool of 12 units, a
// numbered misc item of 12 composite units and its component.
const bench::DeliveryItems kItems{.local = QStringLiteral("BENCH BALCAO"), .epi = QStringLiteral("B8000001"),
                                  .tool = QStringLiteral("B8000002"), .misc = QStringLiteral("B8000003"),
                                  .part = QStringLiteral("B8000004"), .label = QStringLiteral("balcao"), .prefix = QChar('C')};

using bench::ms;
using bench::print;

// Answers nothing and shows nothing: the timings are of the work, not of boxes.
class SilentPrompt final : public Prompt {
public:
    void message(Kind, const QString &, const QString &) override {}
    Button question(const QString &, int, Button d, const QString &) override { return d == NoButton ? Yes : d; }
    bool getText(const QString &, const QString &, QString *, bool) override { return false; }
    int choose(const QString &, const QString &, const QStringList &, int) override { return -1; }
    void notice(Kind, const QString &, const QString &, int) override {}
};

bool setUp(QSqlDatabase db)
{
    return bench::seedDeliveryItems(db, kItems, {QStringLiteral("balcaoitens")});
}

struct Counts {
    int confirmed = 0, refused = 0, errors = 0;
    int overlap = 0; // the most counters confirming at once
};

// One counter: confirms for one employee at a time and finishes every few rows.
Counts work(QSqlDatabase db, int id, int count, const QStringList &emps)
{
    Counts c;
    QRandomGenerator rnd(quint32(2000 + id));
    CounterList list(db, QStringLiteral("BENCH-WS%1").arg(id));
    QString mat = emps[rnd.bounded(emps.size())];
    auto finish = [&] {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const FinishResult f = list.finaliza();
            if (f.ok)
                return;
            if (!bench::lockRetryable(f.error)) {
                ++c.errors;
                std::fprintf(stderr, "worker %d finish: %s\n", id, qPrintable(f.error));
                return;
            }
        }
        ++c.errors;
    };
    for (int i = 0; i < count; ++i) {
        const DeliveryEntry e = bench::benchEntry(kItems, (i + id) % 3, rnd, [&] { return mat; });
        bench::recordCounted([&] { return list.confirma(e, true); }, id, &c.confirmed, &c.refused, &c.errors);
        if (i % 5 == 4) {
            finish();
            mat = emps[rnd.bounded(emps.size())];
        }
    }
    finish();
    return c;
}

int check(QSqlDatabase db)
{
    int bad = bench::checkDeliveryItems(db, kItems, false, [&](const QString &code) {
        return bench::queryValue(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM balcaoitens WHERE Codigo = :c"),
                                 {{"c", code}}).toDouble();
    });
    bad += bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM balcaoitens WHERE Codigo IN (:e, :t, :m, :p)"),
                  {{"e", kItems.epi}, {"t", kItems.tool}, {"m", kItems.misc}, {"p", kItems.part}}).toInt();
    return bad;
}

double concurrent(QSqlDatabase db, const db::Params &p, int procs, int perProc, Counts *sum, int *mismatches)
{
    const bench::CheckedRun c = bench::runCheckedWorkers([&] { return setUp(db); }, p, procs, QString::number(perProc), 3,
                                                         [&](const bench::CountedRun &) { return check(db); });
    *sum = {c.run.sum[0], c.run.sum[1], c.run.sum[2] + c.run.failed, c.run.pool.overlap()};
    *mismatches = c.mismatches;
    return c.perSecond(sum->confirmed + sum->refused);
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    SilentPrompt silent;
    Prompt::install(&silent);
    if (const int code = bench::runIfCountingWorker(app.args, [](QSqlDatabase db, int id, int count) -> std::vector<int> {
            const QStringList emps = bench::activeEmployees(db, 200);
            bench::TimedSection timed;
            const Counts c = work(db, id, count, emps);
            return {c.confirmed, c.refused, c.errors};
        }); code >= 0)
        return code;

    const bool smoke = app.smoke;
    int procs = smoke ? 2 : 8;
    const int runs = app.runs(5);
    db::Params p;
    const QString smokeName = QStringLiteral("bench_counter_smoke");
    QSqlDatabase db = app.open(smokeName, &p);
    if (!db.isOpen())
        return 2;
    const QStringList emps = bench::activeEmployees(db, 200);
    if (emps.size() < 2 || !setUp(db)) {
        std::fprintf(stderr, "no employees or set-up failed\n");
        return 2;
    }
    session().parametros.UtilizaBarras = QStringLiteral("N");

    // Leaving the code of the EPI with the most units (CAs from its purchases).
    {
        const QString epi = bench::queryValue(db, QStringLiteral("SELECT Codigo FROM indiepi GROUP BY Codigo ORDER BY COUNT(*) DESC LIMIT 1")).toString();
        CounterWindow w(db, nullptr, QStringLiteral("BENCH-UI"));
        w.show();
        QApplication::processEvents();
        auto *m = w.findChild<QLineEdit *>(QStringLiteral("Edit3"));
        auto *c = w.findChild<QLineEdit *>(QStringLiteral("Edit2"));
        m->setText(emps[0]);
        w.edit3Exit();
        qint64 statements = 0;
        print("counter_edit2exit_epi", bench::timedStatements(db, runs, [&] { c->setText(epi); }, [&] { w.edit2Exit(); }, &statements), "ms");
        print("counter_edit2exit_epi_statements", double(statements), "statements");

        // One confirmation through the window (the check, the transaction, the
        // employee shown again) and the transaction alone.
        std::vector<double> vw, vd;
        for (int i = 0; i < runs; ++i) {
            c->setText(kItems.epi);
            w.edit2Exit();
            QElapsedTimer t;
            t.start();
            w.sBitBtn5Click();
            vw.push_back(ms(t));
        }
        print("counter_confirm_window", bench::median(vw), "ms");
        QRandomGenerator rnd(7);
        for (int i = 0; i < runs; ++i) {
            DeliveryEntry e = bench::benchEntry(kItems, 0, rnd, [&] { return emps[0]; });
            e.quantidade = 1;
            QElapsedTimer t;
            t.start();
            const RecordResult r = w.lista().confirma(e, true);
            vd.push_back(ms(t));
            if (!r.ok())
                std::fprintf(stderr, "confirm: %s\n", qPrintable(r.message));
        }
        print("counter_confirm_one", bench::median(vd), "ms");
        w.lista().finaliza();
    }

    // Finishing a 20-row list.
    {
        std::vector<double> v;
        for (int run = 0; run < runs; ++run) {
            setUp(db);
            CounterList list(db, QStringLiteral("BENCH-FIN"));
            for (int i = 0; i < 20; ++i) {
                DeliveryEntry e = bench::benchEntry(kItems, 0, *QRandomGenerator::global(), [&] { return emps[1]; });
                e.quantidade = 1;
                e.hora = QTime(run, i);
                list.confirma(e, false);
            }
            QElapsedTimer t;
            t.start();
            const FinishResult f = list.finaliza();
            v.push_back(ms(t));
            if (!f.ok || f.written != 20)
                std::fprintf(stderr, "finish: %d rows, %s\n", f.written, qPrintable(f.error));
        }
        print("counter_finish_20", bench::median(v), "ms");
    }

    // The panel of the employee holding the most custody rows.
    {
        const QString mat = bench::queryValue(db, QStringLiteral(
                                           "SELECT Matricula FROM (SELECT Matricula FROM envioepi UNION ALL SELECT Matricula FROM envioferramenta "
                                           "UNION ALL SELECT Matricula FROM saidainsumos) x GROUP BY Matricula ORDER BY COUNT(*) DESC LIMIT 1"))
                                .toString();
        CounterWindow w(db, nullptr, QStringLiteral("BENCH-PANEL"));
        w.show();
        QApplication::processEvents();
        w.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(mat);
        w.edit3Exit();
        std::vector<double> v;
        for (int i = 0; i < runs + 1; ++i) {
            QElapsedTimer t;
            t.start();
            w.bitBtn2Click();
            QApplication::processEvents();
            if (i > 0)
                v.push_back(ms(t));
        }
        auto *held = w.findChild<QTableWidget *>(QStringLiteral("Tbltrocas"));
        print("counter_panel_most_held", bench::median(v), "ms");
        print("counter_panel_rows", held ? held->rowCount() : 0, "rows");
    }

    // The concurrency run.
    const int perProc = smoke ? 6 : 40;
    Counts c8;
    int mis8 = 0;
    const double t8 = concurrent(db, p, procs, perProc, &c8, &mis8);
    const QByteArray tag = QByteArray::number(procs);
    std::printf("deliveries_counter_%sproc_throughput: %.1f confirmations/s\n", tag.constData(), t8);
    std::printf("deliveries_counter_%sproc_confirmed: %d confirmations\n", tag.constData(), c8.confirmed);
    std::printf("deliveries_counter_%sproc_refused: %d confirmations\n", tag.constData(), c8.refused);
    std::printf("deliveries_counter_%sproc_mismatches: %d mismatches\n", tag.constData(), mis8);
    std::printf("deliveries_counter_%sproc_overlap_workers: %d workers\n", tag.constData(), c8.overlap);
    std::printf("deliveries_counter_%sproc_errors: %d errors\n", tag.constData(), c8.errors);
    setUp(db);
    Prompt::install(nullptr);
    db = QSqlDatabase();
    return app.finish(smokeName, (mis8 == 0 && c8.errors == 0) ? 0 : 1);
}
