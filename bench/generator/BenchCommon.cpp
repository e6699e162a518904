#include "bench/generator/BenchCommon.h"

#include "bench/generator/BenchData.h"
#include "data/SchemaScripts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>

namespace tav::bench {
namespace {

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

db::Params testServer()
{
    db::Params p;
    QFile pf(qEnvironmentVariable("TAVELMOR_TEST_DBDIR") + QStringLiteral("/port"));
    if (pf.open(QIODevice::ReadOnly))
        p.port = QString::fromLatin1(pf.readAll()).trimmed().toInt();
    p.host = QStringLiteral("127.0.0.1");
    p.user = QStringLiteral("tavtest");
    p.password = QStringLiteral("tavtest-pw");
    return p;
}

} // namespace

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long procStatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(key))
            return l.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

bool benchConnection(db::Params *params, QString *socket, QString *error)
{
    const QString dir = qEnvironmentVariable("BENCH_DIR", QStringLiteral("build/bench-db"));
    const auto env = readEnv(dir + QStringLiteral("/connection.env"));
    if (env.isEmpty()) {
        *error = QStringLiteral("no %1/connection.env: run bench/bench_server.sh load first").arg(dir);
        return false;
    }
    params->host = env.value(QStringLiteral("BENCH_HOST"));
    params->port = env.value(QStringLiteral("BENCH_PORT")).toInt();
    params->user = env.value(QStringLiteral("BENCH_USER"));
    QFile pw(env.value(QStringLiteral("BENCH_PASSWORD_FILE")));
    if (pw.open(QIODevice::ReadOnly))
        params->password = QString::fromUtf8(pw.readAll()).trimmed();
    params->database = env.value(QStringLiteral("BENCH_DB"));
    if (socket)
        *socket = env.value(QStringLiteral("BENCH_SOCKET"));
    return true;
}

bool smokeDatabase(const QString &name, double scale, db::Params *params, QString *error)
{
    db::Params p = testServer();
    {
        QSqlDatabase admin = db::connect(QStringLiteral("bench_admin"), p, error);
        if (!admin.isOpen())
            return false;
        db::Query(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(name));
        db::Query(admin).exec(QStringLiteral("CREATE DATABASE ") + db::quoteIdentifier(name));
    }
    db::disconnect(QStringLiteral("bench_admin"));
    p.database = name;
    {
        QSqlDatabase db = db::connect(QStringLiteral("bench_smoke"), p, error);
        if (!db.isOpen())
            return false;
        const schema::CreationReport r = schema::runCreationScripts(db, qEnvironmentVariable("TAVELMOR_SQL_DIR"));
        if (!r.ok()) {
            *error = r.firstError;
            return false;
        }
        GeneratorOptions g;
        g.scale = scale;
        if (!generate(db, g, error))
            return false;
    }
    db::disconnect(QStringLiteral("bench_smoke"));
    *params = p;
    return true;
}

void dropSmokeDatabase(const QString &name)
{
    {
        QSqlDatabase admin = db::connect(QStringLiteral("bench_admin"), testServer());
        db::Query(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(name));
    }
    db::disconnect(QStringLiteral("bench_admin"));
}

WorkerTotals runWorkers(int workers, const QString &run, const db::Params &p, const QStringList &extra)
{
    WorkerTotals out;
    QList<QProcess *> procs;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BENCH_WORKER_PASSWORD"), p.password);
    QElapsedTimer t;
    t.start();
    for (int w = 0; w < workers; ++w) {
        auto *pr = new QProcess;
        pr->setProcessEnvironment(env);
        pr->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pr->start(QCoreApplication::applicationFilePath(),
                  QStringList{QStringLiteral("--worker"), QString::number(w), QStringLiteral("--run"), run, QStringLiteral("--host"),
                              p.host, QStringLiteral("--port"), QString::number(p.port), QStringLiteral("--user"), p.user,
                              QStringLiteral("--database"), p.database}
                      + extra);
        procs << pr;
    }
    for (QProcess *pr : procs) {
        pr->waitForFinished(-1);
        const QStringList parts = QString::fromUtf8(pr->readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pr->exitCode() != 0 || parts.size() != 3) {
            std::fprintf(stderr, "a worker failed\n");
            ++out.failed;
        } else {
            out.ok += parts[0].toInt();
            out.refused += parts[1].toInt();
            out.failed += parts[2].toInt();
        }
        delete pr;
    }
    out.secs = t.nsecsElapsed() / 1e9;
    return out;
}

} // namespace tav::bench
