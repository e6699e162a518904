// Benchmark of the stock windows on the benchmark database (bench/bench_server.sh
// load). Prints one "name: value unit" line per figure. With --worker it is one
// workstation of the concurrency figure (started by the benchmark's worker pool,
// which hands it the password) and prints "done refused errors negative".
#include "bench/stock/StockBench.h"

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
    tav::bench::StockBenchOptions o;
    if (const int code = tav::bench::startWorkstationBench(app, cl, {
                                                               {"client", "mariadb client program (empty: skip)", "path", "mariadb"},
                                                               {"processes", "workstations moving at once", "n", "8"},
                                                               {"moves", "moves per workstation", "n", "500"}
                                                           }, &p, [&] {
            const auto t = tav::bench::transferWorker(p, QStringLiteral("worker"), cl.value("worker").toULongLong(), cl.value("moves").toInt());
            return std::vector<int>{t.done, t.refused, t.errors, t.negative};
        }, &db, &o, 2); code >= 0)
        return code;
    o.client = cl.value("client");
    o.moves = cl.value("moves").toInt();
    return tav::bench::runStockBench(db, p, o, stdout) ? 0 : 1;
}
