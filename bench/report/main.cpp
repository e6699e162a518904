// A long report to PDF, with the coded header, logo and "FL i/N" on every page, one
// group per item kind with totals: time per size (median of runs, each in a fresh
// process), rows per second, peak memory, and how the time grows from 10k to 100k
// rows. Rows come from `historicoenvios` of the benchmark database when it is up
// (bench/bench_server.sh load), else from a generator. --smoke: one tiny run.
// The statement's time (the server sorts a million rows for it) is given apart
// from the rest, the report layer's own: a busy machine moves the first a lot,
// and only the second says whether the report layer got slower.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/ReportBench.h"
#include "data/Db.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tav;

namespace {

bool connectBench(QSqlDatabase *db)
{
    db::Params p;
    QString err;
    if (!bench::benchConnection(&p, nullptr, &err))
        return false;
    *db = db::connect(QStringLiteral("bench"), p);
    return db->isOpen();
}

std::shared_ptr<report::RowSource> generated(int n)
{
    auto i = std::make_shared<int>(0);
    return std::make_shared<report::GeneratorRowSource>(
        QStringList{"Tipo", "Codigo", "Matricula", "Data", "Hora", "Quantidade", "valordia", "Motivo"},
        [i, n](report::Values &row) {
            if (*i >= n)
                return false;
            const int k = (*i)++;
            row = {QString(QChar(u"EFI"[(k * 3) / n])), QStringLiteral("%1").arg(10000000 + k % 3000, 8, 10, QChar('0')),
                   QStringLiteral("%1").arg(k % 10000, 8, 10, QChar('0')), QDate(2024, 1, 1).addDays(k % 700),
                   QTime(7, 0).addSecs(k % 36000), double(k % 7 + 1), 1.5 * (k % 40), QStringLiteral("Entrega normal")};
            return true;
        });
}

report::Report describe(std::shared_ptr<report::RowSource> rows)
{
    using namespace report;
    Report r;
    bench::reports::benchHeader(r, QStringLiteral("Historico"), QStringLiteral("HISTÓRICO DE ENTREGAS"), QStringLiteral("REL-0001"));
    Section &s = r.addSection(std::move(rows));
    s.field("CÓDIGO", "Codigo", 0, 18).field("MATRÍCULA", "Matricula", 19, 18)
        .field("DATA", "Data", 38, 18, Align::Left, Format::Date).field("HORA", "Hora", 57, 12, Align::Left, Format::Time)
        .field("MOTIVO", "Motivo", 70, 50).field("QTD", "Quantidade", 121, 18, Align::Right, Format::Decimal2)
        .field("VALOR", "valordia", 140, 22, Align::Right, Format::Money);
    Group g;
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Tipo")); };
    g.header = [](const Record &rec) { return QStringLiteral("Tipo: ") + rec.value(QStringLiteral("Tipo")).toString(); };
    g.totals = {bench::reports::countTotal(), bench::reports::moneyTotal()};
    s.groups.push_back(g);
    s.total("valordia", Total::Sum, 140, 22, "Total geral....", Format::Money);
    return r;
}

// One run in this process: prints "seconds pages peak_kb source rows statement_seconds".
int single(int rows, bool generatedOnly)
{
    QSqlDatabase db;
    const bool fromDb = !generatedOnly && connectBench(&db);
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    std::shared_ptr<report::RowSource> source;
    double statement = 0;
    if (fromDb) {
        db::Query q(db);
        q.setForwardOnly(true);
        if (!q.run(QStringLiteral("SELECT Tipo, Codigo, Matricula, Data, Hora, Quantidade, valordia, Motivo "
                                  "FROM historicoenvios ORDER BY Tipo, Contador LIMIT :n"),
                   {{QStringLiteral("n"), rows}})) {
            std::fprintf(stderr, "query: %s\n", qPrintable(q.lastError().text()));
            return 1;
        }
        statement = t.elapsed() / 1000.0;
        source = std::make_shared<report::QueryRowSource>(q);
    } else {
        source = generated(rows);
    }
    report::PreparedReport prep(describe(source));
    int pages = 0;
    QString error;
    if (!report::savePdf(prep, dir.filePath("bench.pdf"), &error, &pages)) {
        std::fprintf(stderr, "pdf: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%.3f %d %ld %s %lld %.3f\n", t.elapsed() / 1000.0, pages, bench::procStatusKb("VmHWM:"),
                fromDb ? "query" : "generated", prep.rowCount(0), statement);
    return 0;
}

struct Figures {
    double seconds = 0;
    double statement = 0; // the query run, until its rows are ready
    double render = 0;    // the rest: the report laid out and written
    long peakKb = 0;
    int pages = 0;
    QString source;
};

bool measure(const QString &self, int rows, int runs, bool generatedOnly, Figures *out)
{
    std::vector<double> times, statements, renders;
    for (int i = 0; i < runs; ++i) {
        QStringList args{QStringLiteral("--single"), QString::number(rows)};
        if (generatedOnly)
            args << QStringLiteral("--generated");
        const QStringList f = bench::reports::runChild(self, args);
        if (f.size() < 6)
            return false;
        times.push_back(f[0].toDouble());
        statements.push_back(f[5].toDouble());
        renders.push_back(f[0].toDouble() - f[5].toDouble());
        out->pages = f[1].toInt();
        out->peakKb = std::max(out->peakKb, f[2].toLong());
        out->source = f[3];
        if (f[4].toInt() != rows)
            std::fprintf(stderr, "only %s rows available\n", qPrintable(f[4]));
    }
    out->seconds = bench::median(times);
    out->statement = bench::median(statements);
    out->render = bench::median(renders);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    const bool generatedOnly = app.has(QStringLiteral("--generated"));
    const int at = app.args.indexOf(QStringLiteral("--single"));
    if (at > 0 && at + 1 < app.args.size())
        return single(app.args.at(at + 1).toInt(), generatedOnly);

    const bool smoke = app.smoke;
    const QString self = app.applicationFilePath();
    if (smoke) {
        Figures f;
        if (!measure(self, 300, 1, true, &f))
            return 1;
        std::printf("report_smoke_300_rows: %.3f s\n", f.seconds);
        std::printf("report_smoke_pages: %d pages\n", f.pages);
        return f.pages > 1 ? 0 : 1;
    }
    Figures small, large;
    if (!measure(self, 10000, 5, generatedOnly, &small) || !measure(self, 100000, 5, generatedOnly, &large))
        return 1;
    std::printf("report_source: %s\n", qPrintable(large.source));
    std::printf("report_10k_rows_pdf: %.2f s\n", small.seconds);
    std::printf("report_100k_rows_pdf: %.2f s\n", large.seconds);
    if (large.source == QLatin1String("query")) {
        std::printf("report_10k_statement: %.2f s\n", small.statement);
        std::printf("report_100k_statement: %.2f s\n", large.statement);
    }
    std::printf("report_10k_render: %.2f s\n", small.render);
    std::printf("report_100k_render: %.2f s\n", large.render);
    std::printf("report_100k_pages: %d pages\n", large.pages);
    std::printf("report_100k_rows_per_second: %.0f rows/s\n", 100000 / large.seconds);
    std::printf("report_10k_peak_memory: %.1f MB\n", small.peakKb / 1024.0);
    std::printf("report_100k_peak_memory: %.1f MB\n", large.peakKb / 1024.0);
    std::printf("report_100k_over_10k_time: %.2f x\n", large.seconds / small.seconds);
    return 0;
}
