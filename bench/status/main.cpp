// Benchmark of the computed unit status on the benchmark database
// (bench/bench_server.sh load). Prints one "name: value unit" line per figure.
#include "bench/status/UnitStatusBench.h"
#include "bench/generator/Workers.h"
#include "bench/generator/BenchMain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    tav::bench::Program<QCoreApplication> app(argc, argv);
    QCommandLineParser cl;
    tav::db::Params p;
    if (!tav::bench::parseBenchOptions(app, cl, {
                                           {"client", "mariadb client program (empty: skip)", "path", "mariadb"}
                                       }, &p))
        return 2;
    QSqlDatabase db = tav::bench::connectPrinted(QStringLiteral("bench"), p);
    if (!db.isOpen())
        return 1;
    tav::bench::UnitStatusBenchOptions o;
    o.runs = cl.value("runs").toInt();
    o.client = cl.value("client");
    return tav::bench::runUnitStatusBench(db, p, o, stdout) ? 0 : 1;
}
