// The custody reports of one employee and of every employee on the benchmark
// database: the status windows of the employee holding most, the history print, the
// work table under 8 processes at once, the check-list, the EPI history, the
// misc-item query and the items-held report. Medians of several runs after one
// warm-up. With --smoke it runs once on a tiny database of the test server.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/session/Session.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "platform/report/Renderer.h"
#include "reports/custody/core/CheckList.h"
#include "reports/custody/core/CustodyHistory.h"
#include "reports/custody/core/EpiHistory.h"
#include "reports/custody/core/ItemsHeld.h"
#include "reports/custody/employee/CheckListWindow.h"
#include "reports/custody/employee/CustodyStatusWindow.h"
#include "reports/custody/employee/ItemsHeldWindow.h"
#include "reports/custody/employee/MiscDeliveriesWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tav;
using namespace tav::custody;

namespace {

using bench::ms;

// One worker: 50 histories of its own employees, each refilled and read back.
int worker(int n, const QStringList &employees)
{
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("worker"), bench::importConnection(), &err);
    // The one line printed here has the same three fields as a finished run, but it is the exit
    // code 1 that makes the parent count this worker as a single mismatch and skip the fields.
    if (!db.isOpen()) {
        std::printf("0 0 1\n");
        return 1;
    }
    // The worker number goes into both names, so processes running at once do not share them. The
    // 'bench-ws' prefix is what the parent's closing DELETE on agrupar looks for, so the two must
    // change together.
    CustodyHistory h(db, QStringLiteral("bench-ws%1").arg(n), QStringLiteral("run-%1").arg(n));
    int ok = 0, mismatches = 0;
    // Odd numbers take tools and even ones EPIs: of the eight workers 0 to 7, four run each kind
    // side by side.
    const CustodyStatus st(n % 2 ? StatusKind::ferramentas() : StatusKind::epis());
    Marcadas all;
    all.fill(true);
    for (const QString &m : employees) {
        StatusLists s;
        // Each employee ends in exactly one of the two counters, whichever step fails, so ok plus
        // mismatches equals the number of employees passed in.
        if (!st.le(db, m, &s)) {
            ++mismatches;
            continue;
        }
        // Kept as the expected result: these lines are handed to regrava and later compared with
        // what le reads back.
        const QVector<HistoryLine> lines = CustodyHistory::linhas(st.kind(), s, all);
        if (!h.regrava(lines)) {
            ++mismatches;
            continue;
        }
        reporting::ReportBuild b(db);
        reporting::Linhas rows;
        // The size test also protects the loop below, which uses the row index on both lists.
        if (!h.le(b, &rows) || rows.size() != lines.size()) {
            ++mismatches;
            continue;
        }
        // Compares by position, so a changed order counts as a mismatch too. Column 3 is held
        // against the first eight characters of the code ("123456789" is expected back as
        // "12345678"), column 2 against the whole type. Two empty lists leave this true and count
        // as a match.
        bool same = true;
        for (int i = 0; i < rows.size() && same; ++i)
            same = rows.linhas[i].at(3).toString() == lines[i].codigo.left(8)
                   && rows.linhas[i].at(2).toString() == lines[i].tipo;
        same ? ++ok : ++mismatches;
    }
    // The parent adds up the first and third fields and requires exactly three, so the constant 0
    // in the middle has to stay unless the parser changes as well.
    std::printf("%d 0 %d\n", ok, mismatches);
    return 0;
}

} // namespace

// The same executable plays two roles. Started with --worker, a worker number and a comma-joined
// employee list, it runs worker() and ends; otherwise it measures the figures in turn and finally
// starts itself eight times in the first role.
int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    if (app.args.size() >= 4 && app.args[1] == QLatin1String("--worker")) {
        // Declared before the call so that it lives until worker() has returned and spans its
        // whole run.
        bench::TimedSection timed;
        return worker(app.args[2].toInt(), app.args[3].split(QChar(',')));
    }
    const bool smoke = app.smoke;
    const int runs = smoke ? 0 : 5;

    // Declared outside the lambda so it outlasts the measurements. The PDFs, the exported sheet
    // and the client's files go here, and the folder is removed when main ends.
    QTemporaryDir dir;
    return app.runOnDatabase(QStringLiteral("bench_custodystatus_smoke"), 2, [&](QSqlDatabase db, const db::Params &p, const QString &) {
        // UNION ALL keeps duplicates, so the count is of rows: 3 EPI rows and 2 tool rows make 5.
        // A plain UNION would leave one row per employee and the ordering would mean nothing.
        const QString most = bench::firstValue(db, QStringLiteral("SELECT Matricula FROM (SELECT Matricula FROM envioepi UNION ALL "
                                                    "SELECT Matricula FROM envioferramenta) u GROUP BY Matricula "
                                                    "ORDER BY COUNT(*) DESC LIMIT 1"));
        // Taken from the delivery history rather than from present custody, so this can be a
        // different employee from the one above.
        const QString mostEpi = bench::firstValue(db, QStringLiteral("SELECT Matricula FROM historicoenvios WHERE Tipo = 'E' "
                                                       "GROUP BY Matricula ORDER BY COUNT(*) DESC LIMIT 1"));

        // Status windows of the employee holding most.
        double openWorst = 0;
        qint64 statements = 0;
        for (const StatusKind *k : {&StatusKind::ferramentas(), &StatusKind::epis()}) {
            // A new window is built in each run, so construction and showing are part of the time.
            // The first processEvents handles the showing before the employee is entered; the
            // second handles what the refresh has queued.
            const double t = bench::timedMedian(runs, [&] {
                CustodyStatusWindow w(db, *k);
                w.show();
                QApplication::processEvents();
                w.matricula()->setText(most);
                // Read just before saiMatricula, so statements run while building the window stay
                // out of the count. The maximum over both kinds and the runs is kept.
                const qint64 before = db::statementCount(db);
                w.saiMatricula();
                statements = std::max(statements, db::statementCount(db) - before);
                QApplication::processEvents();
            });
            std::printf("status_window_open_ms_%s: %.1f ms\n", k->kind->letter == QChar('F') ? "tools" : "epis", t);
            openWorst = std::max(openWorst, t);
        }
        std::printf("status_window_open_ms: %.1f ms\n", openWorst);
        std::printf("status_statements_per_refresh: %lld statements\n", statements);

        // The history print to PDF.
        {
            // One window, filled once before the timing, serves every run, so the figure covers
            // imprime and not the loading of the employee.
            CustodyStatusWindow w(db, StatusKind::epis());
            w.show();
            QApplication::processEvents();
            w.matricula()->setText(most);
            w.saiMatricula();
            int pages = 0;
            // The handler receives the prepared report and writes it as a PDF, which puts the
            // saving inside the timed print. It also sets the page count, so that line has to be
            // printed after the timing.
            report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) {
                report::savePdf(r, dir.filePath(QStringLiteral("h.pdf")), nullptr, &pages);
            });
            std::printf("history_print_pdf_ms: %.1f ms\n", bench::timedMedian(runs, [&] { w.imprime(); }));
            std::printf("history_print_pages: %d pages\n", pages);
            // The handler holds references to locals of this block and must be taken out before
            // they go out of scope. The blocks below do the same.
            report::setPreviewHandler({});
        }

        // The check-list.
        {
            std::printf("checklist_open_ms: %.1f ms\n", bench::timedMedian(runs, [&] {
                CheckListWindow w(db);
                w.show();
                w.matricula()->setText(most);
                w.saiMatricula();
                QApplication::processEvents();
            }));
            // A second window, loaded outside the timing, so that the check-list figure covers the
            // print alone and not the opening measured above.
            CheckListWindow w(db);
            w.matricula()->setText(most);
            w.saiMatricula();
            report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) {
                report::savePdf(r, dir.filePath(QStringLiteral("c.pdf")));
            });
            std::printf("checklist_pdf_ms: %.1f ms\n", bench::timedMedian(runs, [&] { w.imprimeCheckList(); }));
            report::setPreviewHandler({});
        }

        // The EPI history of the employee with most EPI deliveries, every period.
        {
            // Lives outside the timed lambda so that the rows of the last run can still be counted
            // afterwards.
            QVector<EpiDelivery> rows;
            const double t = bench::timedMedian(runs, [&] { EpiHistory::carrega(db, mostEpi, EpiHistory::Periodo{}, &rows); });
            std::printf("epi_history_build_ms: %.1f ms\n", t);
            std::printf("epi_history_rows: %lld rows\n", qint64(rows.size()));
        }

        // The misc-item query opening on every row.
        std::printf("misc_query_open_ms: %.1f ms\n", bench::timedMedian(runs, [&] {
            MiscDeliveriesWindow w(db);
            w.show();
            QApplication::processEvents();
        }));

        // Items held by every employee: the preview's rows ready, the PDF, the sheet.
        {
            const int heldRuns = smoke ? 0 : 5;
            for (int kind : {int(HeldFilter::Epi), int(HeldFilter::Todos)}) {
                ItemsHeldWindow w(db);
                w.tipo(kind)->setChecked(true);
                qint64 rows = 0;
                // This handler just notes the row count and writes nothing, so the time ends with
                // the prepared report. The count stays in rows for the rates further down.
                report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { rows = r.rowCount(0); });
                const double t = bench::timedMedian(heldRuns, [&] { w.imprime(); });
                std::printf("items_held_%s_first_page_s: %.2f s\n", kind == HeldFilter::Epi ? "epi" : "all", t / 1000);
                if (kind == HeldFilter::Todos) {
                    double pdfMs = 0;
                    report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) {
                        // The timer starts inside the handler, when the report is already
                        // prepared, so the rate is that of savePdf alone: 12000 rows in 3000 ms
                        // give 4000 rows/s.
                        QElapsedTimer pt;
                        pt.start();
                        report::savePdf(r, dir.filePath(QStringLiteral("held.pdf")));
                        pdfMs = ms(pt);
                    });
                    w.imprime();
                    std::printf("items_held_pdf_rows_per_s: %.0f rows/s\n", rows / (pdfMs / 1000));
                    w.setOpcoesExportacao({false, false, dir.path(), false});
                    // Unlike the PDF rate, this one spans the whole of exporta, including whatever
                    // reading it does itself.
                    QElapsedTimer et;
                    et.start();
                    w.exporta();
                    std::printf("items_held_all_export_rows_per_s: %.0f rows/s\n", rows / (ms(et) / 1000));
                    std::printf("items_held_rows: %lld rows\n", rows);
                }
                report::setPreviewHandler({});
            }
            std::printf("items_held_peak_mb: %.0f MB\n", bench::peakRssMb());

            // The kinds' statements of every employee's items, read whole through the
            // application and through the mariadb client (its output thrown away).
            HeldFilter all;
            all.tipo = HeldFilter::Todos;
            QStringList sqls;
            for (QChar k : {QChar('E'), QChar('F'), QChar('I')})
                sqls << ItemsHeld::query(k, all).sql;
            bench::MariadbClient client(p, dir.path());
            bool clientOk = true;
            // Each result is dropped before the next statement is read, so the three kinds' rows
            // are not held in memory together.
            auto viaApp = [&] {
                reporting::ReportBuild b(db);
                for (const QString &sql : sqls) {
                    reporting::Linhas r;
                    b.le(sql, {}, &r);
                }
            };
            // Each run times both ways back to back, so a machine shared with other work
            // weighs on both alike; the figure is the median of the runs' ratios.
            std::vector<double> ratios, apps, clients;
            // Runs one pass more than heldRuns: 5 gives six passes with the first thrown away,
            // while 0 in smoke mode gives a single pass that is kept.
            for (int i = 0; i <= heldRuns; ++i) {
                QElapsedTimer t;
                t.start();
                viaApp();
                const double a = ms(t);
                const double c = client.runOnce(sqls);
                // A negative time marks a failed client run. One failure, even in the warm-up,
                // suppresses all three figures, so the bad value pushed below is not printed.
                if (c < 0)
                    clientOk = false;
                if (i == 0 && heldRuns > 0)
                    continue; // warm-up
                apps.push_back(a);
                clients.push_back(c);
                // Application time over client time: 300 ms against 200 ms gives 1.50, so above 1
                // the application is the slower.
                ratios.push_back(a / c);
            }
            if (clientOk) {
                std::printf("items_held_statements_app_ms: %.0f ms\n", bench::median(apps));
                std::printf("items_held_statements_client_ms: %.0f ms\n", bench::median(clients));
                std::printf("items_held_statements_ratio: %.2f x\n", bench::median(ratios));
            }
        }

        // 8 processes refilling and reading back 50 histories each, of different employees.
        {
            const QStringList emps = bench::activeEmployees(db, smoke ? 16 : 400);
            // With 400 employees each process gets 50, in smoke mode 16 give 2 each. The division
            // drops a remainder, so 403 would leave the last three unused.
            const int procs = 8, per = std::max<int>(1, int(emps.size()) / procs);
            // Has to come before the start: the workers take their connection from
            // importConnection().
            bench::exportConnection(p);
            bench::WorkerPool ps;
            // The slices do not overlap: worker 0 gets employees 0 to 49, worker 1 gets 50 to 99,
            // and so on.
            for (int i = 0; i < procs; ++i)
                ps.add({QStringLiteral("--worker"), QString::number(i), emps.mid(i * per, per).join(QChar(','))});
            ps.start();
            ps.waitAll();
            int ok = 0, mismatches = 0;
            for (const auto &pr : ps) {
                const QStringList f = QString::fromLatin1(pr->readAllStandardOutput()).trimmed().split(QChar(' '));
                // A worker that failed or printed something else adds one mismatch, however many
                // histories it was given.
                if (f.size() != 3 || pr->exitCode() != 0) {
                    ++mismatches;
                    continue;
                }
                ok += f[0].toInt();
                mismatches += f[2].toInt();
            }
            std::printf("agrupar_8proc_histories: %d histories\n", ok);
            std::printf("agrupar_8proc_mismatches: %d mismatches\n", mismatches);
            ps.printOverlap(stdout, QStringLiteral("agrupar_8proc"));
            db::Query clean(db);
            // Removes what the workers leave in agrupar; the pattern matches the station names
            // built in worker().
            clean.run(QStringLiteral("DELETE FROM agrupar WHERE Estacao LIKE 'bench-ws%'"));
        }
        return 0;
    });
}
