// Benchmark of the requests and transfers on the benchmark database (bench/bench_server.sh load).
// Prints one "name: value unit" line per figure. With --worker it is one workstation
// of the concurrency figure (the password comes on stdin) and prints "done errors".
#include "bench/requests/RequestBench.h"

#include "bench/generator/BenchCommon.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addHelpOption();
    // Without --port the connection is the one bench_server.sh wrote ($BENCH_DIR/connection.env).
    cl.addOption({"host", "server host", "host", "127.0.0.1"});
    cl.addOption({"port", "server port", "port"});
    cl.addOption({"user", "user", "user", "tavbench"});
    cl.addOption({"password-file", "file holding the password", "file"});
    cl.addOption({"database", "database", "name", "tavelmor_bench"});
    cl.addOption({"runs", "runs per figure (the median is printed)", "n", "5"});
    cl.addOption({"processes", "workstations recording at once", "n", "8"});
    cl.addOption({"operations", "operations per workstation", "n", "150"});
    cl.addOption({"worker", "run as workstation n", "n"});
    cl.process(app);

    tav::db::Params p;
    p.host = cl.value("host");
    p.port = cl.value("port").toInt();
    p.user = cl.value("user");
    p.database = cl.value("database");
    if (cl.isSet("worker")) {
        QTextStream in(stdin);
        p.password = in.readLine().trimmed();
        const auto t = tav::bench::requestWorker(p, QStringLiteral("worker"), cl.value("worker").toULongLong(),
                                                  cl.value("operations").toInt());
        std::printf("%d %d\n", t.done, t.errors);
        return 0;
    }
    QString err;
    if (!cl.isSet("port")) {
        if (!tav::bench::benchConnection(&p, nullptr, &err)) {
            std::fprintf(stderr, "no database: %s\n", qPrintable(err));
            return 1;
        }
    } else if (cl.isSet("password-file")) {
        QFile f(cl.value("password-file"));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
            return 2;
        }
        p.password = QString::fromUtf8(f.readAll()).trimmed();
    }
    QSqlDatabase db = tav::db::connect(QStringLiteral("bench"), p, &err);
    if (!db.isOpen()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return 1;
    }
    tav::bench::RequestBenchOptions o;
    o.runs = cl.value("runs").toInt();
    o.processes = cl.value("processes").toInt();
    o.operations = cl.value("operations").toInt();
    o.self = QCoreApplication::applicationFilePath();
    return tav::bench::runRequestBench(db, p, o, stdout) ? 0 : 1;
}
