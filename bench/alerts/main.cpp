// Alert build on the benchmark database: time (median of runs), number of alerts,
// memory per alert, peak memory, and the time the same statements take in the
// mariadb client. With --smoke it runs once on a tiny database of the test server.
#include "bench/generator/BenchData.h"
#include "data/Db.h"
#include "data/SchemaScripts.h"
#include "shell/alerts/AlertEngine.h"
#include "shell/alerts/AlertTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

using namespace tav;

namespace {

long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(key))
            return l.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QMap<QString, QString> readEnv(const QString &path)
{
    QMap<QString, QString> out;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &l : f.readAll().split('\n')) {
            const int eq = l.indexOf('=');
            if (eq > 0)
                out.insert(QString::fromUtf8(l.left(eq)), QString::fromUtf8(l.mid(eq + 1)).trimmed());
        }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    const int runs = smoke ? 1 : 5;

    db::Params p;
    QString socket;
    if (smoke) {
        // The test server of the ctest fixture, a database of our own.
        const QString dir = qEnvironmentVariable("TAVELMOR_TEST_DBDIR");
        QFile pf(dir + QStringLiteral("/port"));
        pf.open(QIODevice::ReadOnly);
        p.host = QStringLiteral("127.0.0.1");
        p.port = QString::fromLatin1(pf.readAll()).trimmed().toInt();
        p.user = QStringLiteral("tavtest");
        p.password = QStringLiteral("tavtest-pw");
        {
            QSqlDatabase admin = db::connect(QStringLiteral("admin"), p);
            db::Query(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS bench_alerts_smoke"));
            db::Query(admin).exec(QStringLiteral("CREATE DATABASE bench_alerts_smoke"));
        }
        db::disconnect(QStringLiteral("admin"));
        p.database = QStringLiteral("bench_alerts_smoke");
    } else {
        const QString dir = qEnvironmentVariable("BENCH_DIR", QStringLiteral("build/bench-db"));
        const auto env = readEnv(dir + QStringLiteral("/connection.env"));
        if (env.isEmpty()) {
            std::fprintf(stderr, "no %s/connection.env: run bench/bench_server.sh load first\n", qPrintable(dir));
            return 2;
        }
        p.host = env.value(QStringLiteral("BENCH_HOST"));
        p.port = env.value(QStringLiteral("BENCH_PORT")).toInt();
        p.user = env.value(QStringLiteral("BENCH_USER"));
        QFile pw(env.value(QStringLiteral("BENCH_PASSWORD_FILE")));
        pw.open(QIODevice::ReadOnly);
        p.password = QString::fromUtf8(pw.readAll()).trimmed();
        p.database = env.value(QStringLiteral("BENCH_DB"));
        socket = env.value(QStringLiteral("BENCH_SOCKET"));
    }
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("bench"), p, &err);
    if (!db.isOpen()) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(err));
        return 2;
    }
    if (smoke) {
        // Tables from the scripts, then a tiny data set.
        const schema::CreationReport r = schema::runCreationScripts(db, qEnvironmentVariable("TAVELMOR_SQL_DIR"));
        bench::GeneratorOptions g;
        g.scale = 0.001;
        if (!r.ok() || !bench::generate(db, g, &err)) {
            std::fprintf(stderr, "smoke database: %s %s\n", qPrintable(r.firstError), qPrintable(err));
            return 1;
        }
    }

    alerts::Options o;
    o.today = QDate::currentDate();
    o.tempoAntes = 10;
    o.alertaVenceCA = true;
    o.alertaVenceVida = true;

    std::vector<double> times;
    long rssGrowthKb = 0;
    int count = 0;
    for (int i = 0; i < runs; ++i) {
        alerts::AlertTable *table = new alerts::AlertTable;
        malloc_trim(0);
        const long before = statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        count = alerts::build(db, *table, o);
        times.push_back(t.nsecsElapsed() / 1e6);
        malloc_trim(0);
        rssGrowthKb = statusKb("VmRSS:") - before;
        delete table;
    }
    std::printf("alerts_count: %d alerts\n", count);
    std::printf("alerts_build_median: %.1f ms\n", median(times));
    if (count > 0)
        std::printf("alerts_bytes_per_alert: %.0f bytes\n", double(rssGrowthKb) * 1024.0 / count);
    std::printf("alerts_peak_rss: %.1f MB\n", statusKb("VmHWM:") / 1024.0);

    if (!smoke) {
        // The same statements through the mariadb client into /dev/null.
        const QStringList sql = alerts::alertStatements(o);
        QString script;
        for (const QString &s : sql)
            script += s + QStringLiteral(";\n");
        std::vector<double> client;
        for (int i = 0; i < runs; ++i) {
            QProcess proc;
            proc.setStandardOutputFile(QProcess::nullDevice());
            QStringList cargs = {QStringLiteral("--no-defaults"), QStringLiteral("-u") + p.user,
                                 QStringLiteral("--database=") + p.database};
            if (!socket.isEmpty())
                cargs << QStringLiteral("--socket=") + socket;
            else
                cargs << QStringLiteral("-h") + p.host << QStringLiteral("-P%1").arg(p.port);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("MYSQL_PWD"), p.password);
            proc.setProcessEnvironment(env);
            QElapsedTimer t;
            t.start();
            proc.start(QStringLiteral("mariadb"), cargs);
            proc.write(script.toUtf8());
            proc.closeWriteChannel();
            proc.waitForFinished(-1);
            client.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("alerts_client_median: %.1f ms\n", median(client));
        std::printf("alerts_ratio_to_client: %.2f x\n", median(times) / median(client));
    } else {
        db::Query(db).exec(QStringLiteral("DROP DATABASE IF EXISTS bench_alerts_smoke"));
    }
    return 0;
}
