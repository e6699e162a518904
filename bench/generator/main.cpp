// Fills an empty Tavelmor database (made by the creation scripts) with the large
// benchmark data set; prints the rows per table and the load time.
#include "bench/generator/BenchData.h"
#include "bench/generator/Workers.h"
#include "data/Db.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.setApplicationDescription("Gera a base de dados grande dos benchmarks.");
    cl.addHelpOption();
    tav::bench::addConnectionOptions(cl);
    cl.addOption({"socket", "server socket (instead of host/port)", "path"});
    cl.addOption({"scale", "1.0 = the full data set; 0.001 for a smoke run", "x", "1.0"});
    cl.addOption({"seed", "random seed", "n", "20261219"});
    cl.addOption({"today", "reference date yyyy-mm-dd (default: today)", "date"});
    cl.addOption({"overdue", "share of custody rows past their useful life", "share", "0.10"});
    cl.process(app);

    tav::db::Params p;
    QString err;
    // Exit code 2 stands for options that cannot be used, 1 for a failed connection or load.
    if (!tav::bench::connectionFromOptions(cl, &p, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 2;
    }
    if (cl.isSet("socket"))
        p.socket = cl.value("socket");
    const double scale = cl.value("scale").toDouble();
    // Written as a negation so that NaN is refused too; text that is no number converts to 0 and
    // ends here as well.
    if (!(scale > 0)) {
        std::fprintf(stderr, "--scale must be above 0\n");
        return 2;
    }
    // Text that does not parse, or a day that does not exist such as 2025-02-30, gives an invalid
    // date, so the one check below covers both.
    const QDate today = cl.isSet("today") ? QDate::fromString(cl.value("today"), Qt::ISODate) : QDate::currentDate();
    if (!today.isValid()) {
        std::fprintf(stderr, "--today must be yyyy-mm-dd\n");
        return 2;
    }
    QSqlDatabase db = tav::db::connect(QStringLiteral("generator"), p, &err);
    if (!db.isOpen()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return 1;
    }
    tav::bench::GeneratorOptions o;
    o.scale = scale;
    o.seed = cl.value("seed").toULongLong();
    o.today = today;
    // A fraction, not a percentage: 0.10 is one row in ten.
    o.overdueShare = cl.value("overdue").toDouble();
    QElapsedTimer timer;
    // Started after connecting, so the load time covers generate alone.
    timer.start();
    if (!tav::bench::generate(db, o, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    // Read before printCounts, so that counting the rows does not add to the figure; 93412 ms
    // prints as 93.4 s.
    const double secs = timer.elapsed() / 1000.0;
    tav::bench::printCounts(db, stdout);
    std::printf("generator_load: %.1f s\n", secs);
    return 0;
}
