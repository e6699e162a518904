// Bench smoke: the generator fills a tiny database (with invoice headers and orders)
// and the purchases benchmark runs once on it (no times asserted); the workstations'
// lines, two processes at once, must leave catalogue, locations and lines agreeing.
#include "bench/generator/BenchData.h"
#include "bench/purchases/PurchaseBench.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

class BenchSmokePurchases : public QObject {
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
        // Every invoice of the purchase lines has its header.
        QVERIFY(t.count("notascompra") > 0);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM (SELECT NotaFiscal, Fornecedor FROM aquisicoes UNION "
                          "SELECT NotaFiscal, Fornecedor FROM comprainsumos) l WHERE l.NotaFiscal IS NOT NULL AND "
                          "l.Fornecedor IS NOT NULL AND NOT EXISTS (SELECT 1 FROM notascompra n WHERE "
                          "n.NotaFiscal = l.NotaFiscal AND n.Fornecedor = l.Fornecedor)").toInt(), 0);

        tav::bench::PurchaseBenchOptions bo;
        bo.runs = 1;
        bo.processes = 2;
        bo.self = qEnvironmentVariable("TAVELMOR_BIN_DIR") + QStringLiteral("/tavelmor-bench-purchases");
        bo.lines = 20;
        bo.orderLines = 10;
        bo.windows = false;
        QTemporaryFile out;
        QVERIFY(out.open());
        FILE *f = fdopen(dup(out.handle()), "w");
        QVERIFY(tav::bench::runPurchaseBench(t.db(), t.params(), bo, f));
        fclose(f);
        out.seek(0);
        const QString text = QString::fromUtf8(out.readAll());
        QVERIFY2(text.contains("concurrent_mismatches: 0 mismatches"), qPrintable(text));
        // Both workstations were recording at the same moment.
        QVERIFY2(text.contains("concurrent_overlap_workers: 2 workers"), qPrintable(text));
        QVERIFY2(text.contains("invoice_200_lines_statements:"), qPrintable(text));
    }
};

QTEST_MAIN(BenchSmokePurchases)
#include "bench_smoke_purchases.moc"
