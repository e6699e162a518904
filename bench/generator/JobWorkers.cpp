#include "bench/generator/JobWorkers.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace tav::bench {

void StderrPrompt::message(Kind, const QString &text, const QString &)
{
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
}

void addJobWorkerOptions(QCommandLineParser &cl)
{
    cl.addOption({"worker", "(internal) run as workstation n", "n"});
    cl.addOption({"jobs", "(internal) the worker's jobs", "file"});
    cl.addOption({"pdf-dir", "(internal) where the worker's documents go", "dir"});
    cl.addOption({"host", "(internal) server host", "host"});
    cl.addOption({"port", "(internal) server port", "port"});
    cl.addOption({"user", "(internal) user", "user"});
    cl.addOption({"database", "(internal) database", "name"});
    cl.addOption({"socket", "(internal) socket", "path"});
}

db::Params jobWorkerConnection(const QCommandLineParser &cl, const char *passwordEnv)
{
    db::Params p;
    p.host = cl.value("host");
    p.port = cl.value("port").toInt();
    p.user = cl.value("user");
    p.database = cl.value("database");
    p.socket = cl.value("socket");
    p.password = qEnvironmentVariable(passwordEnv);
    return p;
}

WorkerPool startJobWorkers(const QString &program, const QVector<QStringList> &jobs, const QString &dir, const db::Params &p,
                           const char *passwordEnv)
{
    WorkerPool pool(program);
    pool.setPassword(p.password, passwordEnv);
    pool.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (int pr = 0; pr < jobs.size(); ++pr) {
        const QString jf = QDir(dir).filePath(QStringLiteral("jobs%1.txt").arg(pr));
        QFile f(jf);
        if (f.open(QIODevice::WriteOnly))
            f.write(jobs[pr].join('\n').toLatin1());
        f.close();
        pool.add({"--worker", QString::number(pr), "--jobs", jf, "--pdf-dir", dir, "--host", p.host, "--port",
                  QString::number(p.port), "--user", p.user, "--database", p.database, "--socket", p.socket});
    }
    pool.start();
    return pool;
}

} // namespace tav::bench
