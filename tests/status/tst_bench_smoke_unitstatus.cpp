// Bench smoke: the generator fills a tiny database and the unit-status benchmark
// runs once on it (no times asserted). On that realistic data the three ways of
// computing must agree.
#include "bench/generator/BenchData.h"
#include "bench/status/UnitStatusBench.h"
#include "data/status/UnitStatus.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace tav::status;

// Checks one generated database end to end: the generator fills it, computeAll() gives the
// reference for each kind of item, and compute() and computeOne() are held against it before the
// benchmark runs on the same connection.
class BenchSmokeUnitStatus : public QObject {
    Q_OBJECT
private slots:
    void generateAndRun()
    {
        tav::test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        tav::bench::GeneratorOptions o;
        o.scale = 0.002;
        o.today = QDate(2026, 12, 1);
        QString err;
        QVERIFY2(tav::bench::generate(t.db(), o, &err), qPrintable(err));
        QCOMPARE(t.count("indifer") + t.count("indiepi") + t.count("indiidi"), 200);
        QVERIFY(t.count("historicoenvios") >= 2000);
        QVERIFY(!tav::bench::generate(t.db(), o, &err)); // refuses a database that holds units

        for (ItemKind kind : {ItemKind::Tool, ItemKind::Epi, ItemKind::Misc}) {
            const auto all = UnitStatusService::computeAll(t.db(), kind);
            QVector<UnitKey> keys;
            for (const auto &row : all)
                keys << row.key;
            // The keys were taken in the order of computeAll(), so batch[i] and all[i] speak of
            // the same unit.
            const auto batch = UnitStatusService::compute(t.db(), kind, keys);
            QCOMPARE(batch.size(), all.size());
            for (int i = 0; i < all.size(); ++i) {
                QVERIFY2(batch[i] == all[i].result, qPrintable(keys[i].patrimonio));
                // Just the indexes 0, 7, 14 and so on are computed alone, since each one costs a
                // call of its own.
                if (i % 7 == 0)
                    QVERIFY2(UnitStatusService::computeOne(t.db(), kind, keys[i]) == all[i].result, qPrintable(keys[i].patrimonio));
            }
        }

        tav::bench::UnitStatusBenchOptions bo;
        bo.runs = 1;
        // findExecutable() looks in PATH; where the client is not installed its name is emptied,
        // so the benchmark is not handed a program it cannot start.
        if (QStandardPaths::findExecutable(bo.client).isEmpty())
            bo.client.clear();
        QVERIFY(tav::bench::runUnitStatusBench(t.db(), t.params(), bo, stdout));
    }
};

QTEST_GUILESS_MAIN(BenchSmokeUnitStatus)
#include "tst_bench_smoke_unitstatus.moc"
