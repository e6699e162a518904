// Benchmark of the computed unit status on the benchmark database
// (bench/bench_server.sh load). Prints one "name: value unit" line per figure.
#include "bench/status/UnitStatusBench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addHelpOption();
    cl.addOption({"host", "server host", "host", "127.0.0.1"});
    cl.addOption({"port", "server port", "port", "33406"});
    cl.addOption({"user", "user", "user", "tavbench"});
    cl.addOption({"password-file", "file holding the password", "file"});
    cl.addOption({"database", "database", "name", "tavelmor_bench"});
    cl.addOption({"runs", "runs per figure (the median is printed)", "n", "5"});
    cl.addOption({"client", "mariadb client program (empty: skip)", "path", "mariadb"});
    cl.process(app);

    tav::db::Params p;
    p.host = cl.value("host");
    p.port = cl.value("port").toInt();
    p.user = cl.value("user");
    p.database = cl.value("database");
    if (cl.isSet("password-file")) {
        QFile f(cl.value("password-file"));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
            return 2;
        }
        p.password = QString::fromUtf8(f.readAll()).trimmed();
    }
    QString err;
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
