// Bench smoke: the maintenance benchmark runs once on the test database with two
// worker processes (no times asserted); its final check must find nothing wrong.
#include "bench/maintenance/MaintenanceBench.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

class BenchSmokeMaintenance : public QObject {
    Q_OBJECT
private slots:
    void run()
    {
        tav::test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        tav::bench::MaintenanceBenchOptions o;
        o.runs = 3;
        o.processes = 2;
        o.actions = 30;
        o.units = 50;
        o.sharedUnits = 6;
        o.pdf = false; // no fonts without a GUI application
        o.program = qEnvironmentVariable("TAVELMOR_BIN_DIR") + QStringLiteral("/tavelmor-bench-maintenance");
        QVERIFY2(QFileInfo(o.program).isExecutable(), qPrintable(o.program));
        int bad = -1;
        QTemporaryFile out;
        QVERIFY(out.open());
        FILE *f = fdopen(dup(out.handle()), "w");
        const bool ran = tav::bench::runMaintenanceBench(t.params(), o, f, &bad);
        fclose(f);
        out.seek(0);
        const QString text = QString::fromUtf8(out.readAll());
        QVERIFY2(ran, qPrintable(text));
        QCOMPARE(bad, 0);
        // Both workers were at work at the same moment.
        QVERIFY2(text.contains(QStringLiteral("maintenance_2proc_overlap_workers: 2 workers")), qPrintable(text));
        QCOMPARE(t.count("localizacao", "Localizacao = 'BenchManut'"), 0);
    }
};

QTEST_GUILESS_MAIN(BenchSmokeMaintenance)
#include "tst_bench_smoke_maintenance.moc"
