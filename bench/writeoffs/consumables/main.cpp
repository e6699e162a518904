// Benchmark of the consumable write-off window's lists on the benchmark database
// (bench/bench_server.sh load): the three lists of every employee as the window
// opens them (first page through the grid's paged model, and the count for the
// tab), with the statements each page sends. Prints one "name: value unit" line
// per figure. With --smoke it runs once on a tiny database of the test server.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "returns/consumables/ConsumableWriteOff.h"
#include "returns/core/HoldingsQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::returns;

namespace {

const ItemKind *const kKinds[3] = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};

using bench::ms;

struct Opened {
    qint64 rows = 0, total = 0;
};

// The window's step: each list's first page and its count.
Opened open(QSqlDatabase db, const QString &matricula, deliveries::PagedQueryModel *models[3])
{
    Opened o;
    ConsumableLists lists(db);
    for (int i = 0; i < 3; ++i) {
        const qint64 n = lists.conta(*kKinds[i], matricula).value_or(-1);
        const ListStatement s = ConsumableLists::lista(*kKinds[i], matricula, n);
        models[i]->setQuery(deliveries::BuiltQuery{s.sql, s.binds});
        o.rows += models[i]->rowCount();
        o.total += n;
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> app(argc, argv);
    const auto [none, p, socket, runs, opened] = app.openRun(QStringLiteral("bench_consumables_smoke"), 5, 0.001, QString());
    if (!opened)
        return 1;
    bool ok = true;
    {
        QSqlDatabase db = bench::connectPrinted(QStringLiteral("bench"), p);
        if (!db.isOpen())
            return 1;
        deliveries::PagedQueryModel m0(db), m1(db), m2(db);
        deliveries::PagedQueryModel *models[3] = {&m0, &m1, &m2};
        Opened o = open(db, kTodos, models); // warm-up
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            o = open(db, kTodos, models);
            times.push_back(ms(t));
        }
        // The employee holding most, and every employee again with a third of every
        // catalogue consumable (the generator marks only the EPIs), inside a
        // transaction rolled back afterwards.
        auto median = [&](const QString &m) {
            open(db, m, models);
            std::vector<double> v;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                open(db, m, models);
                v.push_back(ms(t));
            }
            return bench::median(v);
        };
        db::Query most(db);
        most.run(QStringLiteral("SELECT Matricula FROM envioepi GROUP BY Matricula ORDER BY COUNT(*) DESC LIMIT 1"));
        const double employee = median(most.next() ? most.value(0).toString() : QStringLiteral("00000001"));
        double mixed = -1;
        qint64 mixedTotal = 0;
        if (db.transaction()) {
            bool changed = true;
            for (const ItemKind *k : kKinds) {
                db::Query u(db);
                changed = changed
                    && u.run(QStringLiteral("UPDATE %1 SET Consumivel = IF(MOD(CRC32(Codigo), 3) = 0, 'S', 'N')").arg(k->catalogue));
            }
            if (changed) {
                mixed = median(kTodos);
                mixedTotal = open(db, kTodos, models).total;
            }
            db.rollback();
        }
        // What one list sends for its first page and for the next one.
        db::resetStatementCount(db);
        const qint64 n = ConsumableLists(db).conta(itemkind::epis(), kTodos).value_or(-1);
        const ListStatement s = ConsumableLists::lista(itemkind::epis(), kTodos, n);
        m0.setQuery(deliveries::BuiltQuery{s.sql, s.binds});
        const qint64 firstPage = db::statementCount(db);
        db::resetStatementCount(db);
        std::vector<double> next;
        if (m0.canFetchMore()) {
            QElapsedTimer t;
            t.start();
            m0.fetchMore();
            next.push_back(ms(t));
        }
        const qint64 nextPage = db::statementCount(db);
        std::printf("writeoff_open: %.1f ms\n", bench::median(times));
        std::printf("writeoff_open_rows: %lld rows\n", o.rows);
        std::printf("writeoff_open_total: %lld rows\n", o.total);
        std::printf("writeoff_open_employee: %.1f ms\n", employee);
        if (mixed >= 0) {
            std::printf("writeoff_open_mixed: %.1f ms\n", mixed);
            std::printf("writeoff_open_mixed_total: %lld rows\n", mixedTotal);
        }
        std::printf("writeoff_statements_first_page: %lld statements\n", firstPage);
        std::printf("writeoff_statements_next_page: %lld statements\n", nextPage);
        if (!next.empty())
            std::printf("writeoff_next_page: %.1f ms\n", bench::median(next));
        ok = firstPage <= 2 && nextPage <= 2 && (app.smoke || o.rows > 0);
    }
    return app.finish(ok ? 0 : 1);
}
