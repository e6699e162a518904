// Alert build on the benchmark database: time (median of runs), number of alerts,
// memory per alert, peak memory, and the time the same statements take in the
// mariadb client. With --smoke it runs once on a tiny database of the test server.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "shell/alerts/AlertEngine.h"
#include "shell/alerts/AlertTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <malloc.h>

using namespace tav;

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> app(argc, argv);
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_alerts_smoke"), 5);
    if (!ok)
        return 2;

    alerts::Options o;
    o.today = QDate::currentDate();
    o.tempoAntes = 10;
    o.alertaVenceCA = true;
    o.alertaVenceVida = true;

    // The same statements through the mariadb client into /dev/null, each run next to
    // a build, so a change of the machine's load meanwhile weighs on both alike.
    const QStringList sql = alerts::alertStatements(o);
    QString script;
    for (const QString &s : sql)
        script += s + QStringLiteral(";\n");
    auto clientRun = [&] { return bench::runMariadb(p, socket, {QStringLiteral("--database=") + p.database}, script, -1).ms; };

    std::vector<double> times, client;
    long rssGrowthKb = 0;
    int count = 0;
    if (!app.smoke) {
        alerts::AlertTable warm; // warm-up of both
        alerts::build(db, warm, o);
        clientRun();
    }
    for (int i = 0; i < runs; ++i) {
        alerts::AlertTable *table = new alerts::AlertTable;
        malloc_trim(0);
        const long before = bench::procStatusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        count = alerts::build(db, *table, o);
        times.push_back(t.nsecsElapsed() / 1e6);
        malloc_trim(0);
        rssGrowthKb = bench::procStatusKb("VmRSS:") - before;
        delete table;
        if (!app.smoke)
            client.push_back(clientRun());
    }
    std::printf("alerts_count: %d alerts\n", count);
    std::printf("alerts_build_median: %.1f ms\n", bench::median(times));
    if (count > 0)
        std::printf("alerts_bytes_per_alert: %.0f bytes\n", double(rssGrowthKb) * 1024.0 / count);
    std::printf("alerts_peak_rss: %.1f MB\n", bench::peakRssMb());

    if (!app.smoke) {
        std::printf("alerts_client_median: %.1f ms\n", bench::median(client));
        std::printf("alerts_ratio_to_client: %.2f x\n", bench::median(times) / bench::median(client));
    } else {
        db = QSqlDatabase();
        db::disconnect(QStringLiteral("bench"));
        app.dropSmoke();
    }
    return 0;
}
