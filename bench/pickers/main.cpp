// Employee picker on the benchmark database, with the overdue count on: opening the
// window (counts and first list) and a keystroke in its filter (list refreshed),
// medians of several runs. With --smoke it runs once on a tiny database of the test
// server.
#include "bench/generator/BenchData.h"
#include "data/Db.h"
#include "data/SchemaScripts.h"
#include "data/pickers/EmployeePicker.h"
#include "data/pickers/EmployeeQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tav;

namespace {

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

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int runs = smoke ? 1 : 5;

    db::Params p;
    if (smoke) {
        const QString dir = qEnvironmentVariable("TAVELMOR_TEST_DBDIR");
        QFile pf(dir + QStringLiteral("/port"));
        pf.open(QIODevice::ReadOnly);
        p.host = QStringLiteral("127.0.0.1");
        p.port = QString::fromLatin1(pf.readAll()).trimmed().toInt();
        p.user = QStringLiteral("tavtest");
        p.password = QStringLiteral("tavtest-pw");
        {
            QSqlDatabase admin = db::connect(QStringLiteral("admin"), p);
            db::Query(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS bench_pickers_smoke"));
            db::Query(admin).exec(QStringLiteral("CREATE DATABASE bench_pickers_smoke"));
        }
        db::disconnect(QStringLiteral("admin"));
        p.database = QStringLiteral("bench_pickers_smoke");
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
    }
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("bench"), p, &err);
    if (!db.isOpen()) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(err));
        return 2;
    }
    if (smoke) {
        const schema::CreationReport r = schema::runCreationScripts(db, qEnvironmentVariable("TAVELMOR_SQL_DIR"));
        bench::GeneratorOptions g;
        g.scale = 0.001;
        if (!r.ok() || !bench::generate(db, g, &err)) {
            std::fprintf(stderr, "smoke database: %s %s\n", qPrintable(r.firstError), qPrintable(err));
            return 1;
        }
    }

    // Opening with the count on: the grouped counts, then the whole list by name.
    std::vector<double> open, counts;
    int listed = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        EmployeeQuery q(db);
        q.loadOverdueCounts(QDate::currentDate());
        counts.push_back(ms(t));
        t.restart();
        auto *w = new EmployeePicker(db);
        w->overdueBox()->setChecked(true);
        w->show();
        QApplication::processEvents();
        open.push_back(ms(t));
        listed = w->rowCount();
        delete w;
    }

    // Keystrokes in the filter with the count on: each one reloads the list.
    EmployeePicker w(db);
    w.overdueBox()->setChecked(true);
    w.show();
    QApplication::processEvents();
    const QStringList typed = {QStringLiteral("s"), QStringLiteral("si"), QStringLiteral("sil"),
                               QStringLiteral("silv"), QStringLiteral("sil"), QStringLiteral("si"),
                               QStringLiteral("s"), QString(), QStringLiteral("a"), QStringLiteral("an"),
                               QStringLiteral("ana"), QStringLiteral("an"), QStringLiteral("a"), QString()};
    std::vector<double> keys;
    double worst = 0;
    for (int i = 0; i < runs; ++i) {
        for (const QString &text : typed) {
            QElapsedTimer t;
            t.start();
            w.filterEdit()->setText(text);
            QApplication::processEvents();
            const double m = ms(t);
            keys.push_back(m);
            worst = std::max(worst, m);
        }
    }

    // The look-up alone, without the grid: the window's in-memory filter, and the same
    // filter run as a statement.
    std::vector<double> lookups, statements;
    {
        EmployeeQuery q(db);
        EmployeeFilter f;
        f.countOverdue = true;
        q.loadRoster();
        for (int i = 0; i < runs; ++i) {
            for (const QString &text : typed) {
                f.text = text;
                QElapsedTimer t;
                t.start();
                q.filterRoster(f);
                lookups.push_back(ms(t));
                t.restart();
                q.list(f);
                statements.push_back(ms(t));
            }
        }
    }

    std::printf("picker_employees_listed: %d rows\n", listed);
    std::printf("picker_filter_in_memory_median: %.1f ms\n", median(lookups));
    std::printf("picker_filter_statement_median: %.1f ms\n", median(statements));
    std::printf("picker_overdue_counts_median: %.1f ms\n", median(counts));
    std::printf("picker_open_with_count_median: %.1f ms\n", median(open));
    std::printf("picker_keystroke_median: %.1f ms\n", median(keys));
    std::printf("picker_keystroke_max: %.1f ms\n", worst);
    return 0;
}
