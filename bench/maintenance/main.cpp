// Benchmark of maintenance sending and returns on the benchmark database
// (bench/bench_server.sh load). Prints one "name: value unit" line per figure.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/Workers.h"
#include "bench/maintenance/MaintenanceBench.h"

#include <QCommandLineParser>
#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // The asset register's PDF and the history window need fonts; no screen is needed.
    tav::bench::Program<QApplication> app(argc, argv);
    QCommandLineParser cl;
    cl.addHelpOption();
    cl.addOption({"host", "server host (default: the benchmark database's)", "host"});
    cl.addOption({"port", "server port", "port"});
    cl.addOption({"user", "user", "user"});
    cl.addOption({"database", "database", "name"});
    cl.addOption({"runs", "timed repetitions per figure", "n", "20"});
    cl.addOption({"procs", "concurrent processes", "n", "8"});
    cl.addOption({"actions", "actions per process", "n", "200"});
    cl.addOption({"no-pdf", "skip the asset register's PDF"});
    cl.addOption({"worker", "internal: run as worker number n", "n"});
    cl.process(app);

    tav::db::Params p;
    QString err;
    if (!cl.isSet("host")) {
        if (!tav::bench::benchConnection(&p, nullptr, &err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            return 2;
        }
    } else {
        p.host = cl.value("host");
        p.port = cl.value("port").toInt();
        p.user = cl.value("user");
        p.database = cl.value("database");
        // The password comes by the environment, never on a command line.
        p.password = qEnvironmentVariable("TAVELMOR_BENCH_PASSWORD");
    }
    if (cl.isSet("worker")) {
        tav::bench::TimedSection timed;
        return tav::bench::runMaintenanceWorker(p, cl.value("worker").toInt(), cl.value("actions").toInt());
    }

    tav::bench::MaintenanceBenchOptions o;
    o.runs = cl.value("runs").toInt();
    o.processes = cl.value("procs").toInt();
    o.actions = cl.value("actions").toInt();
    o.program = QApplication::applicationFilePath();
    o.pdf = !cl.isSet("no-pdf");
    return tav::bench::runMaintenanceBench(p, o, stdout) ? 0 : 1;
}
