// Bench smoke: the generator fills a tiny database and the requests benchmark runs
// once on it (no times asserted); the workstations' transfer lines, two processes at
// once, must leave catalogue, locations and lines agreeing, with no number repeated.
#include "bench/generator/BenchData.h"
#include "bench/requests/RequestBench.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

class BenchSmokeRequests : public QObject {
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
        tav::bench::RequestBenchOptions bo;
        bo.runs = 1;
        bo.processes = 2;
        bo.self = qEnvironmentVariable("TAVELMOR_BIN_DIR") + QStringLiteral("/tavelmor-bench-requests");
        bo.operations = 40;
        bo.transfers = 20;
        QTemporaryFile out;
        QVERIFY(out.open());
        FILE *f = fdopen(dup(out.handle()), "w");
        QVERIFY(tav::bench::runRequestBench(t.db(), t.params(), bo, f));
        fclose(f);
        out.seek(0);
        const QString text = QString::fromUtf8(out.readAll());
        QVERIFY2(text.contains("concurrent_mismatches: 0 mismatches"), qPrintable(text));
        QVERIFY2(text.contains("concurrent_repeated_numbers: 0 numbers"), qPrintable(text));
        QVERIFY2(text.contains("concurrent_errors: 0 errors"), qPrintable(text));
        // Both workstations were at work at the same moment.
        QVERIFY2(text.contains("concurrent_overlap_workers: 2 workers"), qPrintable(text));
        QVERIFY2(text.contains("requests_window_open:"), qPrintable(text));
    }
};

QTEST_MAIN(BenchSmokeRequests)
#include "bench_smoke_requests.moc"
