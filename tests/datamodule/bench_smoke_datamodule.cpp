// Bench smoke: the data-module benchmark builds and runs on tiny data (no times checked).
#include "bench/datamodule/DataModuleBench.h"
#include "bench/generator/BenchData.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryFile>
#include <QtTest>

class BenchSmokeDataModule : public QObject {
    Q_OBJECT
private slots:
    void runsOnTinyData()
    {
        // Two separate databases: large is filled by the generator, empty gets the short history
        // of 100 rows that the last check counts.
        tav::test::TestDatabase large(QStringLiteral("large"));
        tav::test::TestDatabase empty(QStringLiteral("empty"));
        // Both errors are joined, as either database may be the one that failed.
        QVERIFY2(large.isValid() && empty.isValid(), qPrintable(large.error() + empty.error()));
        tav::bench::GeneratorOptions g;
        g.scale = 0.001;
        QString err;
        QVERIFY2(tav::bench::generate(large.db(), g, &err), qPrintable(err));
        tav::bench::DataModuleBenchOptions o;
        o.runs = 1;
        o.smallHistoryRows = 100;
        o.scrollPages = 2;
        QTemporaryFile out;
        QVERIFY(out.open());
        // The benchmark writes to a C FILE, so the temporary file is opened a second time by name;
        // out.open() has to come first, as the name exists only from then on. fclose flushes the
        // text before out, still at its start, reads it all.
        std::FILE *f = std::fopen(qPrintable(out.fileName()), "w");
        QVERIFY(tav::bench::runDataModuleBench(large.db(), empty.db(), o, f));
        std::fclose(f);
        const QString text = QString::fromUtf8(out.readAll());
        for (const char *figure : {"datamodule_open_large:", "datamodule_scroll_custody_page:", "datamodule_post_refresh_large:",
                                   "datamodule_peak_memory:"})
            QVERIFY2(text.contains(QLatin1String(figure)), qPrintable(text));
        // The posted rows were taken away again.
        QCOMPARE(empty.count("historicoenvios"), 100);
    }
};

QTEST_GUILESS_MAIN(BenchSmokeDataModule)
#include "bench_smoke_datamodule.moc"
