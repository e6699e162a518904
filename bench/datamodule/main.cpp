// Benchmark of the data module on the benchmark database (bench/bench_server.sh load).
// A second database, fresh from the creation scripts, is made beside it for the
// empty-database figures and dropped at the end. Prints "name: value unit" lines.
#include "bench/datamodule/DataModuleBench.h"
#include "bench/generator/BenchData.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/Workers.h"
#include "data/Db.h"
#include "data/SchemaScripts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

// Prepares the databases, runs the benchmark and cleans up. It returns 2 when the options are not
// accepted, 1 when a database cannot be made or the benchmark fails, and 0 otherwise.
int main(int argc, char **argv)
{
    tav::bench::Program<QCoreApplication> app(argc, argv);
    QCommandLineParser cl;
    tav::db::Params p;
    if (!tav::bench::parseBenchOptions(app, cl, {
                                           {"sql-dir", "folder of the creation scripts", "dir", QStringLiteral(TAVELMOR_SQL_DIR)},
                                           {"small-history", "rows of the small delivery history", "n", "10000"},
                                           {"load-scale", "first make the database afresh and fill it with the generator at this scale", "scale"}
                                       }, &p))
        return 2;
    QString err;
    auto makeDatabase = [&](const QString &name) {
        // Connects without naming a database, because the one to be made may not exist yet. The
        // name is quoted into the statement since identifiers cannot be bound as parameters.
        tav::db::Params a = p;
        a.database.clear();
        QSqlDatabase admin = tav::db::connect(QStringLiteral("admin"), a, &err);
        QSqlQuery q(admin);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + tav::db::quoteIdentifier(name));
        return q.exec(QStringLiteral("CREATE DATABASE ") + tav::db::quoteIdentifier(name));
    };
    // With this option the named database is dropped and built again, so whatever it held is lost.
    // Without it the database must already exist and is used as it stands.
    if (cl.isSet("load-scale")) {
        if (!makeDatabase(p.database)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(p.database));
            return 1;
        }
        QSqlDatabase d = tav::db::connect(QStringLiteral("load"), p, &err);
        // The creation scripts have to succeed before the generator runs, as it fills the tables
        // they make.
        if (!d.isOpen() || !tav::schema::runCreationScripts(d, cl.value("sql-dir")).ok()) {
            std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(p.database), qPrintable(err));
            return 1;
        }
        tav::bench::GeneratorOptions g;
        g.scale = cl.value("load-scale").toDouble();
        if (!tav::bench::generate(d, g, &err)) {
            std::fprintf(stderr, "generator: %s\n", qPrintable(err));
            return 1;
        }
    }
    QSqlDatabase large = tav::bench::connectPrinted(QStringLiteral("large"), p);
    if (!large.isOpen())
        return 1;
    tav::db::Params e = p;
    // The name is derived from the main database, so "bench" gets "bench_vazio" beside it on the
    // same server.
    e.database = p.database + QStringLiteral("_vazio");
    {
        QSqlQuery q(large);
        // An interrupted run may have left this database behind, and the CREATE would then fail.
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + tav::db::quoteIdentifier(e.database));
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + tav::db::quoteIdentifier(e.database))) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(e.database));
            return 1;
        }
    }
    QSqlDatabase empty = tav::db::connect(QStringLiteral("empty"), e, &err);
    // A failure here is kept in ok instead of returning at once, so control still reaches the DROP
    // at the end.
    bool ok = empty.isOpen() && tav::schema::runCreationScripts(empty, cl.value("sql-dir")).ok();
    if (!ok)
        std::fprintf(stderr, "cannot make the empty database: %s\n", qPrintable(err));
    if (ok) {
        tav::bench::DataModuleBenchOptions o;
        o.runs = cl.value("runs").toInt();
        o.smallHistoryRows = cl.value("small-history").toInt();
        ok = tav::bench::runDataModuleBench(large, empty, o, stdout);
    }
    // Sent over the large connection, whether or not the benchmark succeeded.
    QSqlQuery(large).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + tav::db::quoteIdentifier(e.database));
    return ok ? 0 : 1;
}
