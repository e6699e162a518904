// Benchmark of the write-off of miscellaneous items on the benchmark database
// (bench/bench_server.sh load): the working list of every holding ("00000000" for
// item and employee) with its total, and the first page of "Itens em estoque" with
// its purchase columns. Prints one "name: value unit" line per figure. With --smoke
// it runs once on a tiny database of the test server.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "returns/miscwriteoffs/MiscWriteOffs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::returns::misc;

namespace {

bool figures(QSqlDatabase db, int runs)
{
    std::vector<double> list, page;
    qint64 rows = 0, pageStatements = 0;
    QString total;
    for (int i = 0; i <= runs; ++i) { // the first run warms the server up
        MiscWriteOffs w(db);
        QElapsedTimer t;
        t.start();
        QString err;
        const auto l = w.workingList(ListFilter{}, &err);
        if (!l) {
            std::fprintf(stderr, "working list: %s\n", qPrintable(err));
            return false;
        }
        total = MiscWriteOffs::totalText(MiscWriteOffs::totaliza(*l));
        const double ms = t.nsecsElapsed() / 1e6;
        rows = l->size();

        db::resetStatementCount(db);
        t.restart();
        dm::Dataset *ds = w.stockList();
        const int loaded = ds->loadedCount();
        const QVariant valor = loaded > 0 ? ds->valueAt(0, ds->fieldIndex(QStringLiteral("UltimoValor"))) : QVariant();
        const double pms = t.nsecsElapsed() / 1e6;
        pageStatements = db::statementCount(db);
        if (loaded == 0 || !valor.isValid()) {
            std::fprintf(stderr, "stock list: no first page\n");
            return false;
        }
        if (i > 0) {
            list.push_back(ms);
            page.push_back(pms);
        }
    }
    std::printf("misc_writeoff_list: %.1f ms\n", bench::median(list));
    std::printf("misc_writeoff_list_rows: %lld rows\n", (long long)rows);
    std::printf("misc_writeoff_list_total: %s money\n", qPrintable(total));
    std::printf("misc_writeoff_list_peak_rss: %.1f MB\n", bench::peakRssMb());
    std::printf("misc_stock_first_page: %.1f ms\n", bench::median(page));
    std::printf("misc_stock_first_page_statements: %lld statements\n", (long long)pageStatements);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> app(argc, argv);
    const bool smoke = app.smoke;
    const QString smokeName = QStringLiteral("bench_miscwriteoffs_smoke");
    db::Params p;
    QString socket;
    if (!bench::benchDatabase(smoke, smokeName, 0.001, &p, &socket))
        return 1;
    bool ok = false;
    {
        QSqlDatabase db = bench::connectPrinted(QStringLiteral("bench"), p);
        if (!db.isOpen())
            return 1;
        ok = figures(db, smoke ? 1 : 5);
    }
    return app.finish(smokeName, ok ? 0 : 1);
}
