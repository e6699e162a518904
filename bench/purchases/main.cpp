// Benchmark of the purchases on the benchmark database (bench/bench_server.sh load).
// Prints one "name: value unit" line per figure. With --worker it is one workstation
// of the concurrency figure (started by the benchmark's worker pool, which hands it the
// password) and prints "done refused errors".
#include "bench/purchases/PurchaseBench.h"

#include "bench/generator/Workers.h"
#include "bench/generator/BenchMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char **argv)
{
    tav::bench::Program<QApplication> app(argc, argv);
    QCommandLineParser cl;
    tav::db::Params p;
    QSqlDatabase db;
    tav::bench::PurchaseBenchOptions o;
    if (const int code = tav::bench::startWorkstationBench(app, cl, {
                                                               {"processes", "workstations recording at once", "n", "8"},
                                                               {"lines", "lines per workstation", "n", "200"}
                                                           }, &p, [&] {
            const auto t = tav::bench::purchaseWorker(p, QStringLiteral("worker"), cl.value("worker").toULongLong(), cl.value("lines").toInt());
            return std::vector<int>{t.done, t.refused, t.errors};
        }, &db, &o); code >= 0)
        return code;
    o.lines = cl.value("lines").toInt();
    return tav::bench::runPurchaseBench(db, p, o, stdout) ? 0 : 1;
}
