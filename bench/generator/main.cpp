// Fills an empty Tavelmor database (made by the creation scripts) with the large
// benchmark data set; prints the rows per table and the load time.
#include "bench/generator/BenchData.h"
#include "data/Db.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.setApplicationDescription("Gera a base de dados grande dos benchmarks.");
    cl.addHelpOption();
    cl.addOption({"host", "server host", "host", "127.0.0.1"});
    cl.addOption({"port", "server port", "port", "3306"});
    cl.addOption({"socket", "server socket (instead of host/port)", "path"});
    cl.addOption({"user", "user", "user", "root"});
    cl.addOption({"password-file", "file holding the password", "file"});
    cl.addOption({"database", "database (already made by the creation scripts)", "name", "tavelmor_bench"});
    cl.addOption({"scale", "1.0 = the full data set; 0.001 for a smoke run", "x", "1.0"});
    cl.addOption({"seed", "random seed", "n", "20261219"});
    cl.addOption({"today", "reference date yyyy-mm-dd (default: today)", "date"});
    cl.addOption({"overdue", "share of custody rows past their useful life", "share", "0.10"});
    cl.process(app);

    tav::db::Params p;
    p.host = cl.value("host");
    p.port = cl.value("port").toInt();
    p.socket = cl.value("socket");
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
    const double scale = cl.value("scale").toDouble();
    if (!(scale > 0)) {
        std::fprintf(stderr, "--scale must be above 0\n");
        return 2;
    }
    const QDate today = cl.isSet("today") ? QDate::fromString(cl.value("today"), Qt::ISODate) : QDate::currentDate();
    if (!today.isValid()) {
        std::fprintf(stderr, "--today must be yyyy-mm-dd\n");
        return 2;
    }
    QString err;
    QSqlDatabase db = tav::db::connect(QStringLiteral("generator"), p, &err);
    if (!db.isOpen()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return 1;
    }
    tav::bench::GeneratorOptions o;
    o.scale = scale;
    o.seed = cl.value("seed").toULongLong();
    o.today = today;
    o.overdueShare = cl.value("overdue").toDouble();
    QElapsedTimer timer;
    timer.start();
    if (!tav::bench::generate(db, o, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    const double secs = timer.elapsed() / 1000.0;
    tav::bench::printCounts(db, stdout);
    std::printf("generator_load: %.1f s\n", secs);
    return 0;
}
