// Bench smoke: the generator fills a tiny database (with its stock per location,
// request lines and moves) and the stock benchmark runs once on it (no times
// asserted); the workstations' moves, two processes at once, must leave every
// location exact.
#include "bench/generator/BenchData.h"
#include "bench/stock/StockBench.h"
#include "tests/support/TestDatabase.h"

#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>
#include <QtTest>

class BenchSmokeStock : public QObject {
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
        // Every item's locations sum to its total.
        for (const char *k : {"itens/estoquef", "epi/estoquee", "insumos/estoquei"}) {
            const QStringList p = QString::fromLatin1(k).split(QLatin1Char('/'));
            QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 c WHERE COALESCE(c.Quantidade, 0) <> "
                                             "(SELECT COALESCE(SUM(s.Quantidade), 0) FROM %2 s WHERE s.Codigo = c.Codigo)")
                                  .arg(p[0], p[1])).toInt(), 0);
        }
        QVERIFY(t.count("requisita") > 0);
        QVERIFY(t.scalar("SELECT COUNT(*) FROM aquisicoes a JOIN requisita r ON r.Pedido = a.Pedido").toInt() > 0);
        QVERIFY(t.count("transfloc") > 0);

        tav::bench::StockBenchOptions bo;
        bo.runs = 1;
        bo.processes = 2;
        bo.moves = 30;
        bo.client.clear(); // the smoke account may not read the server's log
        bo.self = qEnvironmentVariable("TAVELMOR_BIN_DIR") + QStringLiteral("/tavelmor-bench-stock");
        QTemporaryFile out;
        QVERIFY(out.open());
        FILE *f = fdopen(dup(out.handle()), "w");
        const bool ran = tav::bench::runStockBench(t.db(), t.params(), bo, f);
        fclose(f);
        out.seek(0);
        const QString text = QString::fromUtf8(out.readAll());
        QVERIFY2(ran, qPrintable(text));
        QVERIFY2(text.contains("transfers_concurrent_mismatches: 0 mismatches"), qPrintable(text));
        QVERIFY2(text.contains("transfers_concurrent_errors: 0 moves"), qPrintable(text));
        // Both workstations were moving at the same moment.
        QVERIFY2(text.contains("transfers_concurrent_overlap_workers: 2 workers"), qPrintable(text));
    }
};

QTEST_MAIN(BenchSmokeStock)
#include "bench_smoke_stock.moc"
