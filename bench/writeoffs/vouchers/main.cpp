// Benchmark of the vouchers on the benchmark database (bench/bench_server.sh load):
// the voucher window's lists of the last 30 days for every employee, the receipt's
// print marking of 200 vouchers, and the export of a list of 50k vouchers (rows per
// second and peak memory). Prints one "name: value unit" line per figure. With
// --smoke it runs small on a tiny database of the test server.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/spreadsheet/Export.h"
#include "returns/vouchers/VoucherBook.h"
#include "returns/vouchers/VoucherListModel.h"
#include "returns/vouchers/VoucherReports.h"
#include "returns/vouchers/VoucherWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::vouchers;

namespace {

// A measured loop makes runs + 1 passes and throws away the first as a warm-up, so runs = 5 means
// six passes and five timings. exportRows is a target: it picks a start date, and the rows really
// written are counted during the export.
struct Sizes {
    int runs = 5;
    int receipt = 200;
    int exportRows = 50000;
};

// All dates come from one call of today(), so they agree even around midnight. With both ends
// counted, as the COUNT in openFigures does, the span is 31 calendar days: an end of 31 March
// gives a start of 1 March.
Filtro ultimos30()
{
    Filtro f;
    f.ate = tav::today();
    f.de = f.ate.addDays(-30);
    f.hoje = f.ate;
    return f;
}

// The export first, so the peak memory is the export's.
bool exportFigures(QSqlDatabase db, const Sizes &s)
{
    // The period whose generated vouchers are the newest exportRows.
    const QDate from = bench::queryValue(db, QStringLiteral("SELECT Data FROM vales ORDER BY Data DESC LIMIT 1 OFFSET :o"),
                              {{"o", s.exportRows - 1}})
                           .toDate();
    Filtro f;
    // The offset skips exportRows - 1 vouchers, so 50000 reads the date of the 50,000th newest. A
    // smaller table has no row there, the date is invalid, and the start of 1900 stands in for it.
    f.de = from.isValid() ? from : QDate(1900, 1, 1);
    f.ate = tav::today();
    f.hoje = f.ate;
    // The folder is removed when dir goes out of scope, so the file's size has to be read before
    // the function returns.
    QTemporaryDir dir;
    sheet::ExportOptions o;
    o.folder = dir.path();
    o.open = false;
    VoucherBook book(db);
    // Taken before the table is built, as the level against which the peak is compared.
    const long before = bench::procStatusKb("VmRSS:");
    qint64 rows = 0;
    QElapsedTimer t;
    t.start();
    QString erro;
    sheet::ExportTable table = planilha(book, f, Lista::Todos, QStringLiteral("TAVELMOR"), &erro);
    // The table's own next is copied out first, because the wrapper that replaces it must call the
    // old one and not itself. Only a delivered row is counted, not the final call that returns
    // false.
    auto next = table.next;
    table.next = [&rows, next](QVector<QVariant> &row) {
        if (!next(row))
            return false;
        ++rows;
        return true;
    };
    const sheet::ExportResult r = sheet::exportaPlanilha(table, o);
    const double secs = t.elapsed() / 1000.0;
    if (!r.ok || !erro.isEmpty()) {
        std::fprintf(stderr, "export failed %s\n", qPrintable(erro));
        return false;
    }
    std::printf("vouchers_export_rows: %lld rows\n", (long long)rows);
    std::printf("vouchers_export_time: %.2f s\n", secs);
    // elapsed() counts whole milliseconds, so a very small export can measure as 0; the test
    // avoids dividing by it.
    std::printf("vouchers_export_rows_per_s: %.0f rows/s\n", secs > 0 ? rows / secs : 0.0);
    std::printf("vouchers_export_file: %.1f MB\n", QFile(r.path).size() / 1048576.0);
    std::printf("vouchers_export_peak_rss: %.1f MB\n", bench::peakRssMb());
    std::printf("vouchers_export_rss_before: %.1f MB\n", before / 1024.0);
    std::fflush(stdout);
    return true;
}

bool openFigures(QSqlDatabase db, const Sizes &s)
{
    const Filtro f = ultimos30();
    std::vector<double> lists, window;
    qint64 statements = 0, rows = 0;
    // Pass 0 warms up: its times are dropped below, but its statement count still enters the
    // maximum. Each pass makes new models, so no rows are carried over.
    for (int run = 0; run <= s.runs; ++run) {
        VoucherListModel nao(db, Lista::NaoImpressos), imp(db, Lista::Impressos);
        db::resetStatementCount(db);
        QElapsedTimer t;
        t.start();
        nao.reload(f);
        imp.reload(f);
        const double ms = t.nsecsElapsed() / 1e6;
        // Both first pages, then the next page of the not-printed list as the grid scrolls.
        double perPage = db::statementCount(db) / 2.0;
        // Counted before fetchMore adds rows, so the figure covers the first pages only.
        rows = nao.rowCount() + imp.rowCount();
        if (nao.canFetchMore({})) {
            db::resetStatementCount(db);
            nao.fetchMore({});
            perPage = std::max(perPage, double(db::statementCount(db)));
        }
        // The worst page of all passes, rounded up: 5 statements for the two first pages make 2.5
        // each and are reported as 3.
        statements = std::max(statements, qint64(std::ceil(perPage)));
        QElapsedTimer tw;
        // The inner block destroys the window before the time is read, so the figure holds
        // construction and destruction.
        tw.start();
        {
            VoucherWindow w(db); // both lists of the last 30 days, every employee
        }
        const double wms = tw.nsecsElapsed() / 1e6;
        if (run > 0) {
            lists.push_back(ms);
            window.push_back(wms);
        }
    }
    const qint64 inPeriod = bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM vales WHERE Data >= :d AND Data <= :a"),
                                   {{"d", f.de}, {"a", f.ate}})
                                .toLongLong();
    std::printf("vouchers_in_30_days: %lld rows\n", (long long)inPeriod);
    std::printf("vouchers_open: %.1f ms\n", bench::median(lists));
    std::printf("vouchers_open_window: %.1f ms\n", bench::median(window));
    std::printf("vouchers_open_statements_per_page: %lld statements\n", (long long)statements);
    std::printf("vouchers_open_first_rows: %lld rows\n", (long long)rows);
    std::fflush(stdout);
    return true;
}

bool receiptFigures(QSqlDatabase db, const Sizes &s)
{
    // The 200 newest vouchers not yet printed; each run marks them and the marking
    // is undone afterwards, so the database ends as it began.
    QList<int> ids;
    {
        db::Query q(db);
        if (!q.run(QStringLiteral("SELECT Contador FROM vales WHERE dataimpresso IS NULL ORDER BY Contador DESC LIMIT :n"),
                   {{"n", s.receipt}}))
            return false;
        while (q.next())
            ids << q.value(0).toInt();
    }
    VoucherBook book(db);
    std::vector<double> times;
    int marked = 0;
    for (int run = 0; run <= s.runs; ++run) {
        QElapsedTimer t;
        t.start();
        const Gravacao g = book.marcaImpressos(ids, tav::today());
        const double ms = t.nsecsElapsed() / 1e6;
        if (!g.ok) {
            std::fprintf(stderr, "marking failed: %s\n", qPrintable(g.erro));
            return false;
        }
        marked = g.linhas;
        QStringList marks;
        QVariantMap binds;
        // One named placeholder per voucher: ids 17 and 12 give ":c0,:c1" with c0 = 17 and c1 =
        // 12.
        for (int i = 0; i < ids.size(); ++i) {
            marks << QStringLiteral(":c%1").arg(i);
            binds.insert(QStringLiteral("c%1").arg(i), ids.at(i));
        }
        // Runs outside the timed stretch and in every pass, so the next pass finds the same
        // vouchers unprinted. Writing NULL restores them because the SELECT took only rows where
        // the column was NULL.
        db::Query undo(db);
        if (!undo.run(QStringLiteral("UPDATE vales SET dataimpresso = NULL WHERE Contador IN (%1)").arg(marks.join(QLatin1Char(','))),
                      binds))
            return false;
        if (run > 0)
            times.push_back(ms);
    }
    std::printf("vouchers_receipt: %.1f ms\n", bench::median(times));
    std::printf("vouchers_receipt_marked: %d vouchers\n", marked);
    std::fflush(stdout);
    // marked holds the last pass's count; a count that differs from the selected ids fails the
    // benchmark.
    return marked == ids.size();
}

} // namespace

int main(int argc, char *argv[])
{
    bench::Program<QApplication> app(argc, argv);
    const bool smoke = app.smoke;
    // The first argument holds the small sizes of a smoke run. Only the runs and the export rows
    // are tied to an option here, not the receipt size.
    Sizes s = app.sizes(Sizes{.runs = 1, .receipt = 20, .exportRows = 100}, {{"--runs", &Sizes::runs}, {"--export-rows", &Sizes::exportRows}});

    db::Params p;
    QString socket;
    const QString smokeName = QStringLiteral("bench_vouchers_smoke");
    if (!bench::benchDatabase(smoke, smokeName, 0.002, &p, &socket))
        return 1;
    // The inner block lets go of the database handle before app.finish is called with the smoke
    // database's name.
    bool ok = false;
    {
        QSqlDatabase db = bench::connectPrinted(QStringLiteral("bench"), p);
        if (!db.isOpen())
            return 1;
        std::printf("vouchers_rows: %lld rows\n", bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM vales")).toLongLong());
        // The && keeps the order and stops at the first part that fails, which makes the exit code
        // 1.
        ok = exportFigures(db, s) && openFigures(db, s) && receiptFigures(db, s);
    }
    return app.finish(smokeName, ok ? 0 : 1);
}
