// Benchmark of the computed unit status on the benchmark database
// (bench/bench_server.sh load). Prints one "name: value unit" line per figure.
#include "bench/status/UnitStatusBench.h"
#include "bench/generator/Workers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addHelpOption();
    tav::bench::addConnectionOptions(cl);
    cl.addOption({"runs", "runs per figure (the median is printed)", "n", "5"});
    cl.addOption({"client", "mariadb client program (empty: skip)", "path", "mariadb"});
    cl.process(app);

    tav::db::Params p;
    QString err;
    if (!tav::bench::connectionFromOptions(cl, &p, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 2;
    }
    QSqlDatabase db = tav::db::connect(QStringLiteral("bench"), p, &err);
    if (!db.isOpen()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return 1;
    }
    tav::bench::UnitStatusBenchOptions o;
    o.runs = cl.value("runs").toInt();
    o.client = cl.value("client");
    return tav::bench::runUnitStatusBench(db, p, o, stdout) ? 0 : 1;
}
