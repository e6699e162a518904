// The data side of the report layer on the benchmark database: what the consistent
// view costs a six-statement build over a year of EPI movements, and the last
// purchase of every EPI in one statement. Medians of --runs (default 11, at least 5).
// With --smoke: a tiny database on the test server, one run each, and a check that
// the generator wrote the rows the reports read.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/module/Calculated.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace tav;

namespace {

using bench::ms;
using bench::print;

// Entries and exits of every EPI in the period, as a stock report reads them: each
// statement's rows summed per code into memory.
const char *const kBuild[] = {
    "SELECT Item, SUM(Qtdade) FROM aquisicoes WHERE Tipo = 'E' AND Data BETWEEN :a AND :b GROUP BY Item",
    "SELECT Codigo, SUM(Quantidade) FROM retornoepi WHERE Data BETWEEN :a AND :b GROUP BY Codigo",
    "SELECT Codigo, SUM(Quantidade) FROM aenviarepi WHERE DataCriacao BETWEEN :a AND :b GROUP BY Codigo",
    "SELECT Codigo, SUM(Quantidade) FROM historicoenvios WHERE Tipo = 'E' AND Data BETWEEN :a AND :b GROUP BY Codigo",
    "SELECT EPI, SUM(Quantidade) FROM histepi WHERE Data BETWEEN :a AND :b GROUP BY EPI",
    "SELECT Codigo, SUM(Quantidade) FROM devolveepi WHERE Data BETWEEN :a AND :b GROUP BY Codigo",
};

// Rows read; -1 when a statement failed.
qint64 build(QSqlDatabase db, const QDate &from, const QDate &to, bool snapshot)
{
    std::optional<db::ReadSnapshot> view;
    if (snapshot) {
        view.emplace(db);
        if (!view->isActive()) {
            std::fprintf(stderr, "snapshot: %s\n", qPrintable(view->lastError().text()));
            return -1;
        }
    }
    QHash<QString, double> sums[6];
    qint64 rows = 0;
    for (int i = 0; i < 6; ++i) {
        db::Query q(db);
        q.setForwardOnly(true);
        if (!q.run(QString::fromLatin1(kBuild[i]), {{QStringLiteral("a"), from}, {QStringLiteral("b"), to}})) {
            std::fprintf(stderr, "statement %d: %s\n", i + 1, qPrintable(q.lastError().text()));
            return -1;
        }
        while (q.next()) {
            sums[i][q.value(0).toString()] += q.value(1).toDouble();
            ++rows;
        }
    }
    return rows;
}

qint64 scalar(QSqlDatabase db, const QString &sql)
{
    db::Query q(db);
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> app(argc, argv);
    const bool smoke = app.smoke;
    int runs = 11;
    if (const int i = int(app.args.indexOf(QStringLiteral("--runs"))); i >= 0 && i + 1 < app.args.size())
        runs = std::max(5, app.args[i + 1].toInt());
    if (smoke)
        runs = 1;
    db::Params p;
    const QString smokeName = QStringLiteral("bench_reportdata_smoke");
    QSqlDatabase db = app.open(smokeName, &p, nullptr, 0.002);
    if (!db.isOpen())
        return 2;
    int failures = 0;

    // The generator's rows for the reports and the console.
    const struct { const char *name, *sql; qint64 smokeMin; } counts[] = {
        {"rows_retornoferramenta", "SELECT COUNT(*) FROM retornoferramenta", 20},
        {"rows_retornoepi", "SELECT COUNT(*) FROM retornoepi", 20},
        {"rows_retornoinsumo", "SELECT COUNT(*) FROM retornoinsumo", 20},
        {"rows_regtransfere", "SELECT COUNT(*) FROM regtransfere", 4},
        {"rows_transferencia_per_transfer", "SELECT COUNT(*) / COUNT(DISTINCT Numero) FROM transferencia", 5},
        {"rows_consumidos_termed_kinds", "SELECT COUNT(DISTINCT Tipo) FROM consumidos WHERE numerotermo IS NOT NULL", 3},
        {"rows_consumidos_untermed_kinds", "SELECT COUNT(DISTINCT Tipo) FROM consumidos WHERE numerotermo IS NULL", 3},
        {"employee_managements", "SELECT COUNT(DISTINCT Turma) FROM empregados", 12},
        {"employee_supervisors", "SELECT COUNT(DISTINCT e.Supervisores) FROM empregados e JOIN super s ON s.Supervisores = e.Supervisores", 20},
    };
    for (const auto &c : counts) {
        const qint64 n = scalar(db, QString::fromLatin1(c.sql));
        print(c.name, double(n), "rows");
        if (smoke && n < c.smokeMin) {
            std::fprintf(stderr, "%s: %lld, expected at least %lld\n", c.name, (long long)n, (long long)c.smokeMin);
            ++failures;
        }
    }

    // A year of EPI movements up to the newest delivery.
    QDate to;
    {
        db::Query q(db);
        if (q.exec(QStringLiteral("SELECT MAX(Data) FROM historicoenvios WHERE Tipo = 'E'")) && q.next())
            to = q.value(0).toDate();
    }
    if (!to.isValid())
        to = QDate::currentDate();
    const QDate from = to.addYears(-1);
    // Each run is a pair, one build of each way back to back (the order alternating);
    // the overhead is the median of the pairs' ratios, so the machine's drift between
    // pairs falls out.
    std::vector<double> with, without, ratios;
    qint64 rows = 0;
    build(db, from, to, false); // warm-up: pages in the buffer pool
    build(db, from, to, true);
    for (int i = 0; i < runs; ++i) {
        double pair[2] = {0, 0}; // [0] without, [1] with
        for (const bool snapshot : {i % 2 == 0, i % 2 != 0}) {
            QElapsedTimer t;
            t.start();
            const qint64 n = build(db, from, to, snapshot);
            pair[snapshot ? 1 : 0] = ms(t);
            if (n < 0)
                ++failures;
            else if (rows && n != rows) {
                std::fprintf(stderr, "build read %lld rows, earlier %lld\n", (long long)n, (long long)rows);
                ++failures;
            }
            rows = n;
        }
        without.push_back(pair[0]);
        with.push_back(pair[1]);
        if (pair[0] > 0)
            ratios.push_back(pair[1] / pair[0]);
    }
    print("report_build_rows", double(rows), "rows");
    print("report_build_without_snapshot_ms", bench::median(without), "ms");
    print("report_build_with_snapshot_ms", bench::median(with), "ms");
    print("read_snapshot_overhead_pct", ratios.empty() ? 0.0 : (bench::median(ratios) - 1.0) * 100.0, "%");

    // The last purchase of every EPI, and the value rule on top, one statement each.
    {
        std::vector<double> last, values;
        qint64 found = 0;
        for (int i = 0; i < runs + 1; ++i) {
            QSqlError error;
            QElapsedTimer t;
            t.start();
            const auto lp = dm::calc::lastPurchaseOf(db, 'E', &error);
            const double a = ms(t);
            if (error.type() != QSqlError::NoError) {
                std::fprintf(stderr, "last purchase: %s\n", qPrintable(error.text()));
                ++failures;
            }
            t.restart();
            const auto uv = dm::calc::ultimoValor(db, 'E', &error);
            const double b = ms(t);
            if (error.type() != QSqlError::NoError) {
                std::fprintf(stderr, "value: %s\n", qPrintable(error.text()));
                ++failures;
            }
            if (i > 0 || runs == 1) {
                last.push_back(a);
                values.push_back(b);
            }
            found = lp.size();
            if (uv.isEmpty())
                ++failures;
        }
        print("last_purchase_whole_kind_items", double(found), "items");
        print("last_purchase_whole_kind_ms", bench::median(last), "ms");
        print("ultimo_valor_whole_kind_ms", bench::median(values), "ms");
    }

    print("reportdata_failures", failures, "");
    db = QSqlDatabase();
    return app.finish(smokeName, failures == 0 ? 0 : 1);
}
