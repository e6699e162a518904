// Benchmark of the requests and transfers on the benchmark database (bench/bench_server.sh
// load). Prints one "name: value unit" line per figure. With --worker it is one workstation
// of the concurrency figure (started by the benchmark's worker pool, which hands it the
// password) and prints "done errors".
#include "bench/requests/RequestBench.h"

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
    tav::bench::RequestBenchOptions o;
    if (const int code = tav::bench::startWorkstationBench(app, cl, {
                                                               {"processes", "workstations recording at once", "n", "8"},
                                                               {"operations", "operations per workstation", "n", "150"}
                                                           }, &p, [&] {
            const auto t = tav::bench::requestWorker(p, QStringLiteral("worker"), cl.value("worker").toULongLong(), cl.value("operations").toInt());
            return std::vector<int>{t.done, t.errors};
        }, &db, &o); code >= 0)
        return code;
    o.operations = cl.value("operations").toInt();
    return tav::bench::runRequestBench(db, p, o, stdout) ? 0 : 1;
}
