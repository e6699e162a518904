// The employee reports and the useful life of held items on the benchmark database:
// kit shortfalls, the grouped employee list and its workbook, every record sheet,
// the uniform sizes, the useful-life query and its completion (alone, against a
// return recorded meanwhile, and opened by 8 processes at once), the expiry report
// and the custody row correction window. Medians of several runs after one warm-up.
// With --smoke it runs once on a tiny database of the test server.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "reports/custody/people/CustodyCorrectionWindow.h"
#include "reports/custody/people/EmployeeListingWindow.h"
#include "reports/custody/people/EmployeeSheetsWindow.h"
#include "reports/custody/people/KitShortfall.h"
#include "reports/custody/people/LifeExpiry.h"
#include "reports/custody/people/UniformSizes.h"
#include "reports/custody/people/UsefulLife.h"
#include "reports/custody/people/UsefulLifeWindow.h"
#include "returns/core/ReturnRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tav;
using namespace tav::custody;

namespace {

using bench::ms;

// Median of runs after one warm-up (runs 0: one run).
double timed(int runs, const std::function<void()> &f, const std::function<void()> &before = {})
{
    std::vector<double> v;
    for (int i = 0; i <= runs; ++i) {
        // Runs ahead of the timer on every pass, the warm-up included, so preparation that a pass
        // needs again is never part of the figure.
        if (before)
            before();
        QElapsedTimer t;
        t.start();
        f();
        // With runs at 5 the loop makes six passes and drops pass 0, leaving five values. With
        // runs at 0 the only pass is kept, so the median still has one value to work on.
        if (i > 0 || runs == 0)
            v.push_back(ms(t));
    }
    return bench::median(v);
}

// Gives the first column of the first row. A failed query or an empty result prints the start of
// the SQL to stderr and gives -1, which callers that add up several tables take into their sum.
qint64 number(QSqlDatabase db, const QString &sql)
{
    db::Query q(db);
    if (!q.run(sql) || !q.next()) {
        std::fprintf(stderr, "failed: %s: %s\n", qPrintable(sql.left(90)), qPrintable(db::errorText(q.lastError())));
        return -1;
    }
    return q.value(0).toLongLong();
}

bool exec(QSqlDatabase db, const QString &sql) { return bench::runPrinted(db, sql); }

// The custody tables, their counter and the columns a completion must leave alone.
struct Custody {
    // Supplies the table, counter, catalogue and life column names that the statements below
    // splice in, so one loop serves the three kinds.
    const ItemKind *kind;
    // Goes as SQL text into CONCAT_WS, so it must stay a valid column list for that table.
    // VidaUtil is left out because fingerprint() checks it apart, under a rule of its own.
    const char *columns;
};
// The lists differ because the tables do: CA and DtVenceCA are named for the EPIs alone,
// NumeroTermo and TermoI for the miscellaneous items. A column not named here can change without
// fingerprint() noticing.
const Custody kCustody[] = {
    {&itemkind::epis(), "Matricula, Data, Hora, Codigo, Patrimonio, Quantidade, Setor, NumeroResp, CA, Dtdevolver, "
                        "Contrato, Recibo, DtVenceCA, Local, Motivo"},
    {&itemkind::tools(), "Matricula, Data, Hora, Codigo, Patrimonio, Quantidade, Setor, NumeroResp, Dtdevolver, Contrato, "
                         "Recibo, Local, Motivo"},
    {&itemkind::miscellaneous(), "Matricula, Data, Hora, Codigo, Patrimonio, Quantidade, Setor, NumeroTermo, DtDevolver, "
                                 "Contrato, Recibo, Local, Motivo, TermoI"},
};

// One custody row in 10 of each kind loses its life, as the generator leaves them.
bool withoutLife(QSqlDatabase db)
{
    // The rows are chosen by counter, 10, 20, 30 and so on, so each call clears the same ones.
    // fingerprint() and lifeMismatches() recognise them by the same MOD test, and the three must
    // change together. A failing update ends the loop with the earlier tables already changed.
    for (const Custody &c : kCustody)
        if (!exec(db, QStringLiteral("UPDATE %1 SET VidaUtil = NULL WHERE MOD(%2, 10) = 0")
                          .arg(c.kind->custodyTable, c.kind->custodyCounter)))
            return false;
    return true;
}

// Counts a life of 0 as missing too, so the total can exceed the rows that withoutLife() cleared.
qint64 rowsWithoutLife(QSqlDatabase db)
{
    qint64 n = 0;
    for (const Custody &c : kCustody)
        n += number(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE VidaUtil IS NULL OR VidaUtil = 0").arg(c.kind->custodyTable));
    return n;
}

// What must not change: every column but the life, and the life of rows that had one.
QString fingerprint(QSqlDatabase db)
{
    // Each table gives three parts: its row count, a sum of checksums over the fixed columns, and
    // one over the lives of rows not cleared. Row 21 adds its life to the third part, row 20 adds
    // 0 because its life is meant to change. Sums do not depend on the order rows are read in.
    // COALESCE is needed because CONCAT with a NULL gives NULL, which SUM would skip.
    QStringList out;
    for (const Custody &c : kCustody) {
        db::Query q(db);
        q.run(QStringLiteral("SELECT COUNT(*), SUM(CRC32(CONCAT_WS('|', %2, %1))), SUM(IF(MOD(%2, 10) = 0, 0, "
                             "CRC32(CONCAT(%2, '|', COALESCE(VidaUtil, 'n'))))) FROM %3")
                  .arg(QString::fromLatin1(c.columns), c.kind->custodyCounter, c.kind->custodyTable));
        out << (q.next() ? q.value(0).toString() + '/' + q.value(1).toString() + '/' + q.value(2).toString() : QString());
    }
    return out.join(QChar(';'));
}

// Rows without life at the start not completed exactly to their registry's life.
qint64 lifeMismatches(QSqlDatabase db)
{
    // The left join keeps rows whose code is not in the catalogue; for them, and for a registry
    // life of 0, the expected life is NULL. The <=> operator treats two NULLs as equal. So with a
    // registry life of 180 a row holding 180 passes, and with a registry life of 0 a row must
    // still hold NULL: a 0 there counts as a mismatch.
    qint64 n = 0;
    for (const Custody &c : kCustody)
        n += number(db, QStringLiteral("SELECT COUNT(*) FROM %1 h LEFT JOIN %2 c ON c.Codigo = h.Codigo WHERE MOD(h.%3, 10) = 0 "
                                       "AND NOT (h.VidaUtil <=> CASE WHEN c.%4 <> 0 THEN c.%4 END)")
                            .arg(c.kind->custodyTable, c.kind->catalogue, c.kind->custodyCounter, c.kind->lifeColumn));
    return n;
}

// A worker: the useful-life window opened once on its own connection.
int worker(int n)
{
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("worker"), bench::importConnection(), &err);
    if (!db.isOpen()) {
        std::printf("0 0 1\n");
        return 1;
    }
    {
        // The window is neither shown nor given events: the count is read straight after
        // construction. The inner scope destroys the window before the result line is printed.
        UsefulLifeWindow w(db);
        std::fprintf(stderr, "worker %d completed %d rows\n", n, w.completados());
    }
    // The parent compares the whole of stdout with this line, so anything else a worker has to say
    // must go to stderr.
    std::printf("1 0 0\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    // Handled before runOnDatabase, since a worker joins the database whose connection its parent
    // exported. It still needs the QApplication above, because it builds a window.
    if (app.args.size() >= 3 && app.args[1] == QLatin1String("--worker")) {
        bench::TimedSection timed;
        return worker(app.args[2].toInt());
    }
    const bool smoke = app.smoke;
    const int runs = smoke ? 0 : 5;
    // --only <part>: one part alone (kit, listing, sheets, sizes, completion, query, expiry, correction).
    const int onlyAt = int(app.args.indexOf(QStringLiteral("--only")));
    // Index 0 is the program itself, so a real --only is found at 1 or later and -1 means it is
    // absent. With no name after it, value() gives an empty string and all parts run; an unknown
    // name runs none.
    const QString only = onlyAt > 0 ? app.args.value(onlyAt + 1) : QString();
    auto want = [&](const char *part) { return only.isEmpty() || only == QLatin1String(part); };

    QTemporaryDir dir;
    // Shared by the parts through the lambda's reference capture; one failure in any of them turns
    // the exit code into 1.
    int failures = 0;
    return app.runOnDatabase(QStringLiteral("bench_custodylife_smoke"), 2, [&](QSqlDatabase db, const db::Params &p, const QString &) {
        const QDate today = QDate::currentDate();

        // Kit shortfalls, every filter at "all".
        if (want("kit")) {
            KitFilter f;
            f.kit = f.setor = f.cargo = QStringLiteral("Todos");
            qint64 statements = 0, rows = 0;
            const double t = timed(runs, [&] {
                reporting::ReportBuild b(db);
                reporting::Linhas out;
                // Taken after the ReportBuild exists and read again before it ends, so the count
                // holds the report's own statements and not those of opening or closing the build.
                const qint64 before = db::statementCount(db);
                if (!KitShortfall::le(b, f, &out))
                    ++failures;
                statements = db::statementCount(db) - before;
                rows = out.size();
            });
            std::printf("kit_shortfall_all_ms: %.1f ms\n", t);
            std::printf("kit_shortfall_statements: %lld statements\n", statements);
            std::printf("kit_shortfall_rows: %lld rows\n", rows);
        }

        // The grouped employee list to PDF, and its 26-column workbook.
        if (want("listing")) {
            EmployeeListingWindow w(db);
            w.simples()->setChecked(false);
            int pages = 0;
            // Stands in for the preview, so the PDF is written inside imprime() and the timed
            // figure covers reading the data, laying it out and saving.
            report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) {
                if (r.report().name == QLatin1String("Empregados"))
                    report::savePdf(r, dir.filePath(QStringLiteral("empregados.pdf")), nullptr, &pages);
            });
            std::printf("employees_list_pdf_s: %.2f s\n", timed(runs, [&] { w.imprime(); }) / 1000);
            std::printf("employees_list_pages: %d pages\n", pages);
            // The handler refers to the local page counter, so it must be removed before this
            // block ends.
            report::setPreviewHandler({});
            w.setOpcoesExportacao({false, false, dir.path(), false});
            std::printf("employees_export_s: %.2f s\n", timed(runs, [&] {
                if (!w.exporta())
                    ++failures;
            }) / 1000);
            std::printf("employees_listed: %lld employees\n",
                        number(db, QStringLiteral("SELECT COUNT(*) FROM empregados WHERE Dt_Demissao IS NULL")));
        }

        // Every current employee's record sheet, photos included.
        if (want("sheets")) {
            const int sheetRuns = smoke ? 0 : 5;
            EmployeeSheetsWindow w(db);
            qint64 rows = 0;
            // Only notes the row count and saves nothing, which keeps the PDF out of the
            // first-page figure.
            report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { rows = r.rowCount(0); });
            std::printf("ficha_all_first_page_s: %.2f s\n", timed(sheetRuns, [&] { w.imprime(); }) / 1000);
            double pdfMs = 0;
            int pages = 0;
            // The second handler times savePdf alone. It replaces the first one, and its figure
            // comes from a single print with no warm-up.
            report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) {
                QElapsedTimer t;
                t.start();
                report::savePdf(r, dir.filePath(QStringLiteral("fichas.pdf")), nullptr, &pages);
                pdfMs = ms(t);
            });
            w.imprime();
            report::setPreviewHandler({});
            std::printf("ficha_all_pdf_s: %.2f s\n", pdfMs / 1000);
            std::printf("ficha_all_rows: %lld employees\n", rows);
            std::printf("ficha_all_pages: %d pages\n", pages);
            // The peak belongs to the whole process, so the parts that ran earlier count in it.
            // Use --only sheets for the sheets by themselves.
            std::printf("ficha_all_peak_mb: %.0f MB\n", bench::peakRssMb());
        }

        // Uniform sizes of the current employees.
        if (want("sizes")) {
            PessoasFiltro f;
            f.empresa = f.gerencia = QStringLiteral("Todas");
            f.supervisor = f.setor = f.encarregado = f.contrato = f.turno = f.nome = QStringLiteral("Todos");
            std::printf("uniform_sizes_ms: %.1f ms\n", timed(runs, [&] {
                bool ok = false;
                UniformSizes::conta(db, f, &ok);
                if (!ok)
                    ++failures;
            }));
        }

        // The completion of one custody row in 10 without life.
        if (want("completion")) {
            withoutLife(db);
            std::printf("life_rows_to_complete: %lld rows\n", rowsWithoutLife(db));
            const double t = timed(runs, [&] {
                // A negative result means failure. The completion fills the rows it finds, so the
                // second function clears them again before each pass; otherwise the passes after
                // the warm-up would time an almost idle run.
                if (UsefulLife::completaTodos(db) < 0)
                    ++failures;
            }, [&] { withoutLife(db); });
            std::printf("life_completion_s: %.2f s\n", t / 1000);
        }

        // A return recorded on another connection while the completion runs.
        if (want("completion")) {
            const int returnRuns = smoke ? 1 : 5;
            std::vector<double> waits;
            int overlapped = 0;
            for (int i = 0; i < returnRuns; ++i) {
                withoutLife(db);
                // A held EPI row still without life, near the middle of the rows.
                db::Query pick(db);
                // With a highest counter of 1000 the search starts at 500. The offset moves one
                // row further each round, and the quantity condition makes sure there is one unit
                // to return.
                pick.run(QStringLiteral("SELECT contador, Matricula, Codigo, Quantidade FROM envioepi WHERE VidaUtil IS NULL "
                                        "AND Quantidade >= 1 AND contador >= (SELECT MAX(contador) FROM envioepi) / 2 "
                                        "ORDER BY contador LIMIT 1 OFFSET %1")
                             .arg(i));
                if (!pick.next()) {
                    ++failures;
                    break;
                }
                returns::SingleRequest r;
                r.kind = &itemkind::epis();
                r.contador = pick.value(0).toInt();
                r.matricula = pick.value(1).toString();
                r.codigo = pick.value(2).toString();
                r.quantidade = 1;
                r.usuario = QStringLiteral("bench");
                r.motivo = QStringLiteral("Devolução do benchmark");
                // Written by the completion thread and read by this one, hence atomic. The first
                // is set after connecting, so connection time stays out of the wait; the second
                // only after disconnecting.
                std::atomic<bool> running{false}, done{false};
                std::unique_ptr<QThread> th(QThread::create([&] {
                    {
                        QString e;
                        // Opened inside the thread because Qt allows an SQL connection to be used
                        // only from the thread that created it.
                        QSqlDatabase other = db::connect(QStringLiteral("completion"), p, &e);
                        running = true;
                        UsefulLife::completaTodos(other);
                    }
                    // Comes after the inner scope because Qt wants no QSqlDatabase copy left when
                    // a named connection is removed. The next round uses the same name again.
                    db::disconnect(QStringLiteral("completion"));
                    done = true;
                }));
                th->start();
                while (!running)
                    QThread::msleep(1);
                // Gives the completion time to get under way, so that the return meets it in the
                // middle; the tiny database needs less.
                QThread::msleep(smoke ? 1 : 30);
                QElapsedTimer t;
                t.start();
                const returns::Outcome o = returns::ReturnRecorder(db).devolve(r);
                waits.push_back(ms(t));
                // Read once the return has finished: if the thread is not done by then, the whole
                // return ran alongside it.
                if (!done)
                    ++overlapped;
                if (!o.ok) {
                    std::fprintf(stderr, "return refused: %s\n", qPrintable(o.message));
                    ++failures;
                }
                // The thread uses locals of this round by reference, so it must end before they
                // go, and before its QThread is deleted.
                th->wait();
            }
            std::printf("life_completion_blocked_return_ms: %.1f ms\n", bench::median(waits));
            std::printf("life_completion_returns_during: %d returns\n", overlapped);
        }

        // 8 processes opening the useful-life window at once over the same rows.
        if (want("completion")) {
            withoutLife(db);
            // Taken after the rows are cleared and before any worker starts, so a difference later
            // can only come from what ran in between.
            const QString before = fingerprint(db);
            // Must precede startWorkers: the children read their connection back through
            // importConnection().
            bench::exportConnection(p);
            QElapsedTimer t;
            t.start();
            auto ps = bench::startWorkers(8, QString());
            ps.waitAll();
            int failed = 0;
            for (auto &pr : ps) {
                if (pr->exitCode() != 0 || QString::fromLatin1(pr->readAllStandardOutput()).trimmed() != QLatin1String("1 0 0"))
                    ++failed;
            }
            const double secs = ms(t) / 1000;
            // Adds wrong rows, 1 if anything else changed, and the failed workers: 3 wrong rows, a
            // changed fingerprint and 1 failed worker print 5.
            const qint64 mismatches = lifeMismatches(db) + (fingerprint(db) == before ? 0 : 1) + failed;
            std::printf("life_completion_8proc_s: %.2f s\n", secs);
            std::printf("life_completion_8proc_mismatches: %lld mismatches\n", mismatches);
            ps.printOverlap(stdout, QStringLiteral("life_completion_8proc"));
        }

        // The query window opening with nothing to complete, and its two parts.
        if (want("query")) {
            // Leaves nothing to fill for the timings that follow. Rows whose registry has no life
            // stay without one.
            UsefulLife::completaTodos(db);
            std::printf("life_completion_nothing_ms: %.1f ms\n", timed(runs, [&] { UsefulLife::completaTodos(db); }));
            VidaFiltro vf;
            vf.setor = QStringLiteral("Todos os setores");
            vf.limite = today;
            qint64 listed = 0;
            std::printf("life_query_list_ms: %.1f ms\n", timed(runs, [&] {
                reporting::ReportBuild b(db);
                reporting::Linhas rows;
                UsefulLife::le(b, vf, &rows);
                listed = rows.size();
            }));
            std::printf("life_query_rows: %lld rows\n", listed);
            std::printf("life_query_open_s: %.2f s\n", timed(runs, [&] {
                UsefulLifeWindow w(db);
                w.show();
                // Runs the pending show and paint events inside the timed pass; closing the window
                // is timed as well.
                QApplication::processEvents();
            }) / 1000);
        }

        // The analytic EPI expiry report of a year, every sector, and its PDF.
        if (want("expiry")) {
            ExpiryFilter f;
            f.tipo = 1;
            f.analitico = true;
            f.de = today.addYears(-1);
            f.ate = today;
            f.setor = QStringLiteral("Todos os setores");
            f.item = LifeExpiry::todosItens(1);
            reporting::Linhas rows;
            std::printf("life_expiry_analytic_epi_ms: %.1f ms\n", timed(runs, [&] {
                reporting::ReportBuild b(db);
                // Starts each pass from an empty result, so the row count below is that of one
                // run.
                rows = reporting::Linhas();
                if (!LifeExpiry::le(b, f, &rows))
                    ++failures;
            }));
            const qint64 n = rows.size();
            // Prepared once, outside the timing, so the PDF rate covers savePdf only.
            report::PreparedReport prepared(LifeExpiry::relatorio(f, rows, QStringLiteral("um ano")));
            int pages = 0;
            const double pdf = timed(smoke ? 0 : 3, [&] {
                report::savePdf(prepared, dir.filePath(QStringLiteral("vencimentos.pdf")), nullptr, &pages);
            });
            std::printf("life_expiry_rows: %lld rows\n", n);
            std::printf("life_expiry_pages: %d pages\n", pages);
            // 12000 rows in a median of 3000 ms print 4000 rows/s. The floor of one millisecond
            // avoids dividing by zero on a tiny report.
            std::printf("life_expiry_pdf_rows_per_s: %.0f rows/s\n", n / std::max(1e-3, pdf / 1000));
        }

        // The correction window opening on every employee's rows.
        if (want("correction")) {
            std::printf("custody_correction_open_ms: %.1f ms\n", timed(runs, [&] {
                CustodyCorrectionWindow w(db);
                w.show();
                QApplication::processEvents();
            }));
            std::printf("custody_correction_cleanup_ms: %.1f ms\n",
                        timed(runs, [&] { CustodyCorrection::limpaDatas(db); }));
        }
        std::printf("custodylife_failures: %d failures\n", failures);
        return failures == 0 ? 0 : 1;
    }, 0.002);
}
