// The custody reports of what came back, was lost or consumed, and the movement
// histories, on the benchmark database: the irrecoverable listing and a ranking, the
// returns of a year, the history window opening with its defaults and its refreshes,
// deliveries against losses of one EPI and of every EPI, the consumables returned and
// the daily values of a year. Medians of several runs after one warm-up; the ratios
// compare the same statements through the mariadb client. With --smoke it runs once
// on a tiny database of the test server; with --history only the history window.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "reports/custody/history/ConsumablesReturned.h"
#include "reports/custody/history/DailyValues.h"
#include "reports/custody/history/DeliveryResults.h"
#include "reports/custody/history/Irrecoverables.h"
#include "reports/custody/history/MovementHistory.h"
#include "reports/custody/history/MovementHistoryWindow.h"
#include "reports/custody/history/ReturnedInPeriod.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tav;
using namespace tav::custody;

namespace {

using bench::ms;

DailyFilter umAno()
{
    DailyFilter f;
    f.tipo = DailyFilter::Todos;
    f.ate = tav::today();
    f.de = f.ate.addYears(-1);
    return f;
}

// The daily values of a year, read and printed in a process of its own, for its peak memory.
int daily(const QString &pdf)
{
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("daily"), bench::importConnection(), &err);
    if (!db.isOpen())
        return 1;
    reporting::Linhas rows;
    {
        reporting::ReportBuild b(db);
        if (!DailyValues::le(b, umAno(), &rows))
            return 1;
    }
    report::savePdf(report::PreparedReport(DailyValues::relatorio(rows, QString())), pdf);
    std::printf("%.0f\n", bench::peakRssMb());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    if (app.args.size() >= 3 && app.args[1] == QLatin1String("--daily"))
        return daily(app.args[2]);
    const bool smoke = app.smoke;
    const int runs = smoke ? 0 : 5;
    // --history: the history window's figures only.
    const bool todos = !app.has(QStringLiteral("--history"));

    QTemporaryDir dir;
    return app.runOnDatabase(QStringLiteral("bench_custodyhistory_smoke"), 2, [&](QSqlDatabase db, const db::Params &p, const QString &) {
        bench::MariadbClient client(p, dir.path());
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));

        // The irrecoverable listing of every kind, no period, and a ranking by employee.
        if (todos) {
            IrrecoverableFilter f;
            f.tipo = IrrecoverableFilter::Todos;
            reporting::Linhas rows;
            qint64 statements = 0, snapshot = 0;
            {
                // What the build's own snapshot runs, apart from the report's statements.
                const qint64 before = db::statementCount(db);
                reporting::ReportBuild b(db);
                b.termina();
                snapshot = db::statementCount(db) - before;
            }
            const double t = bench::timedMedian(runs, [&] {
                const qint64 before = db::statementCount(db);
                reporting::ReportBuild b(db);
                Irrecoverables::le(b, f, &rows);
                b.termina();
                statements = db::statementCount(db) - before - snapshot;
            });
            std::printf("irrecoverable_list_ms: %.1f ms\n", t);
            std::printf("irrecoverable_statements: %lld statements\n", statements);
            std::printf("irrecoverable_rows: %d rows\n", rows.size());
            QVector<RankLine> lines;
            std::printf("ranking_ms: %.1f ms\n", bench::timedMedian(runs, [&] {
                reporting::ReportBuild b(db);
                reporting::Linhas r;
                Irrecoverables::le(b, f, &r);
                Irrecoverables::rank(b, f, Relacao::RankEmpregado, OrdemRank::Total, r, &lines);
            }));
        }

        // The returns of a year, three tabs, and their print.
        if (todos) {
            std::array<reporting::Linhas, ReturnedInPeriod::kTipos> rows;
            const QDate ate = tav::today(), de = ate.addYears(-1);
            std::printf("returned_period_year_ms: %.1f ms\n", bench::timedMedian(runs, [&] {
                reporting::ReportBuild b(db);
                ReturnedInPeriod::le(b, de, ate, &rows);
            }));
            qint64 n = 0;
            for (const reporting::Linhas &l : rows)
                n += l.size();
            QElapsedTimer t;
            t.start();
            report::savePdf(report::PreparedReport(ReturnedInPeriod::relatorio(rows, QString())), pdf);
            std::printf("returned_period_pdf_rows_per_s: %.0f rows/s\n", n / (ms(t) / 1000));
        }

        // The history window with its defaults: every tool movement, every unit and
        // every unit's movement, first pages shown.
        {
            int perPage = 0;
            const double open = bench::timedMedian(runs, [&] {
                MovementHistoryWindow w(db);
                w.show();
                QApplication::processEvents();
                perPage = std::max({w.listaCodigo()->statements(), w.listaPatrimonio()->statements()});
            });
            std::printf("history_open_s: %.2f s\n", open / 1000);
            HistoryFilter f;
            const auto page = [](MiscQuery q) {
                q.sql += QStringLiteral(" LIMIT 101 OFFSET 0");
                return bench::withValuesWrittenIn(q.sql, q.binds);
            };
            const double c = client.run(runs, {page(MovementHistory::unidades(QString())),
                                               page(MovementHistory::query(MovementHistory::PorPatrimonio, f)),
                                               page(MovementHistory::query(MovementHistory::PorCodigo, f))});
            if (c > 0)
                std::printf("history_open_ratio: %.2f x\n", open / c);

            HistoryFilter item;
            item.item = bench::firstValue(db, QStringLiteral("SELECT Codigo FROM historicoenvios WHERE Tipo = 'F' GROUP BY Codigo "
                                               "ORDER BY COUNT(*) DESC LIMIT 1"));
            HistoryListModel m(db, HistoryListModel::Historico, MovementHistory::PorCodigo);
            std::printf("history_one_item_ms: %.1f ms\n",
                        bench::timedMedian(runs, [&] { m.setQuery(MovementHistory::query(MovementHistory::PorCodigo, item)); }));
            perPage = std::max(perPage, m.statements());

            HistoryFilter unit;
            unit.patrimonio = bench::firstValue(db, QStringLiteral("SELECT Patrimonio FROM historicoenvios WHERE Patrimonio IS NOT NULL "
                                                     "GROUP BY Patrimonio ORDER BY COUNT(*) DESC LIMIT 1"));
            HistoryListModel u(db, HistoryListModel::Unidades, MovementHistory::PorPatrimonio);
            HistoryListModel h(db, HistoryListModel::Historico, MovementHistory::PorPatrimonio);
            std::printf("history_one_unit_ms: %.1f ms\n", bench::timedMedian(runs, [&] {
                u.setQuery(MovementHistory::unidades(unit.patrimonio));
                unit.poucasUnidades = !u.canFetchMore(); // as the window reads it
                h.setQuery(MovementHistory::query(MovementHistory::PorPatrimonio, unit));
            }));
            perPage = std::max(perPage, h.statements());

            const QString emp = bench::firstValue(db, QStringLiteral("SELECT Matricula FROM historicoenvios WHERE Tipo = 'F' "
                                                       "GROUP BY Matricula ORDER BY COUNT(*) DESC LIMIT 1"));
            MovementHistoryWindow w(db);
            w.show();
            QApplication::processEvents();
            // From every employee to one: both lists again, the asset list rebuilt.
            std::vector<double> change;
            for (int i = 0; i <= runs; ++i) {
                w.matricula()->setText(QStringLiteral("00000000"));
                w.saiMatricula();
                w.matricula()->setText(emp);
                QElapsedTimer t;
                t.start();
                w.saiMatricula();
                if (i > 0 || runs == 0)
                    change.push_back(ms(t));
                perPage = std::max({perPage, w.listaCodigo()->statements(), w.listaPatrimonio()->statements()});
            }
            std::printf("history_employee_change_ms: %.1f ms\n", bench::median(change));
            std::printf("history_statements_per_page: %d statements\n", perPage);
        }

        // Deliveries against losses: the most delivered EPI, and every EPI.
        if (todos) {
            const QString epi = bench::firstValue(db, QStringLiteral("SELECT Codigo FROM historicoenvios WHERE Tipo = 'E' GROUP BY Codigo "
                                                       "ORDER BY SUM(Quantidade) DESC LIMIT 1"));
            std::printf("results_one_item_ms: %.1f ms\n", bench::timedMedian(runs, [&] {
                ItemResultado it;
                bool found = false;
                DeliveryResults::item(db, itemkind::epis(), epi, &it, &found);
                reporting::ReportBuild b(db);
                reporting::Linhas t;
                DeliveryResults::porItem(b, itemkind::epis(), it, &t);
            }));
            reporting::Linhas geral;
            const int synthesisRuns = smoke ? 0 : 5;
            const double s = bench::timedMedian(synthesisRuns, [&] {
                reporting::ReportBuild b(db);
                DeliveryResults::sintese(b, itemkind::epis(), &geral);
            });
            std::printf("results_synthesis_epi_s: %.2f s\n", s / 1000);
            std::printf("results_synthesis_items: %d items\n", geral.size());
            QStringList sqls;
            for (const MiscQuery &q : DeliveryResults::consultas(itemkind::epis(), QString()))
                sqls << bench::withValuesWrittenIn(q.sql, q.binds);
            const double c = client.run(synthesisRuns, sqls);
            if (c > 0)
                std::printf("results_synthesis_ratio: %.2f x\n", s / c);
        }

        // The consumables returned of every employee: read and printed.
        if (todos) {
            ConsumedFilter f;
            reporting::Linhas rows;
            QElapsedTimer t;
            t.start();
            {
                reporting::ReportBuild b(db);
                ConsumablesReturned::le(b, f, &rows);
            }
            report::savePdf(report::PreparedReport(ConsumablesReturned::relatorio(rows)), pdf);
            std::printf("consumables_report_rows_per_s: %.0f rows/s\n", rows.size() / (ms(t) / 1000));
        }

        // The daily values of a year, every kind and employee.
        if (todos) {
            reporting::Linhas rows;
            std::printf("daily_values_year_s: %.2f s\n", bench::timedMedian(smoke ? 0 : 5, [&] {
                reporting::ReportBuild b(db);
                DailyValues::le(b, umAno(), &rows);
            }) / 1000);
            QElapsedTimer t;
            t.start();
            report::savePdf(report::PreparedReport(DailyValues::relatorio(rows, QString())), pdf);
            std::printf("daily_values_pdf_rows_per_s: %.0f rows/s\n", rows.size() / (ms(t) / 1000));
            std::printf("daily_values_rows: %d rows\n", rows.size());
            bench::exportConnection(p);
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--daily"), pdf});
            child.waitForFinished(-1);
            const QString peak = QString::fromLatin1(child.readAllStandardOutput()).trimmed();
            if (child.exitCode() == 0 && !peak.isEmpty())
                std::printf("daily_values_peak_mb: %s MB\n", qPrintable(peak));
        }
        return 0;
    });
}
