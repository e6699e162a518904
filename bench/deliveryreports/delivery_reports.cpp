// The delivery report windows on the benchmark database: the expected-return windows
// opened (today's period, and the default period over every expected date, whose
// grids read a page at a time: its rows are those shown on opening), the
// terms printed in a month and the PDF of every term, the item location of every
// EPI, of one sector, and its PDF; the deliveries of a year per item and of a month
// per employee, the monthly comparison and the financial summary. Medians of --runs (default 5). With --smoke: a
// tiny database on the test server, one run each.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/ReportBench.h"
#include "bench/generator/JobWorkers.h"
#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "reports/stock/core/DeliveriesInPeriod.h"
#include "reports/stock/core/FinancialSummary.h"
#include "reports/stock/core/ItemLocation.h"
#include "reports/stock/core/MonthlyComparison.h"
#include "reports/stock/core/PrintedTerms.h"
#include "reports/stock/windows/DeliveriesInPeriodWindow.h"
#include "reports/stock/windows/ExpectedReturnsWindows.h"
#include "reports/stock/windows/FinancialSummaryWindow.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tav;
using namespace tav::stockreports;
using namespace tav::bench::reports;

namespace {



template <typename W>
bool opens(QSqlDatabase db, int *rows)
{
    W w(db);
    w.show();
    QApplication::processEvents();
    *rows = 0;
    for (LinhasModel *m : w.modelos)
        *rows += m->rowCount();
    return true;
}



} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_deliveryreports_smoke"), reportRuns(app), 0.002);
    if (!ok)
        return 2;
    report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
    bench::StderrPrompt prompt;
    Prompt::install(&prompt);
    QTemporaryDir dir;

    // The expected-return windows, from creation to their lists shown.
    int rows = 0;
    print("expected_returns_open_ms", timed(runs, [&] { return opens<ExpectedReturnsWindow>(db, &rows); }), "ms");
    print("expected_returns_open_rows", rows, "rows");
    print("expected_returns_tform83_open_ms",
          timed(runs, [&] { return opens<ExpectedReturnsByDateWindow>(db, &rows); }), "ms");
    print("expected_returns_tform83_open_rows", rows, "rows");

    // Terms printed: one month of both registers; every term to PDF.
    TermosImpressos::Filtro mes;
    mes.periodo = true;
    mes.de = today().addMonths(-1);
    mes.ate = today();
    reporting::Linhas e, f;
    print("terms_printed_month_ms", timed(runs, [&] {
              reporting::ReportBuild b(db);
              return TermosImpressos::lista(b, TermosImpressos::Epis, mes, &e)
                     && TermosImpressos::lista(b, TermosImpressos::Ferramentas, mes, &f) && b.termina();
          }), "ms");
    print("terms_printed_month_rows", e.size() + f.size(), "rows");
    {
        reporting::ReportBuild b(db);
        TermosImpressos::Filtro todos;
        if (!TermosImpressos::lista(b, TermosImpressos::Epis, todos, &e)
            || !TermosImpressos::lista(b, TermosImpressos::Ferramentas, todos, &f) || !b.termina())
            ++g_failures;
        const QString path = dir.filePath(QStringLiteral("termos.pdf"));
        const double t = timed(app.smoke ? 1 : 1, [&] {
            return pdf(TermosImpressos::relatorio(&e, &f, QStringLiteral("00/00/0000"), QStringLiteral("00/00/0000")), path);
        });
        print("terms_printed_all_rows", e.size() + f.size(), "rows");
        print("terms_printed_all_pdf_rows_per_s", (e.size() + f.size()) / std::max(t, 1.0) * 1000.0, "rows/s");
    }

    // Item location: every EPI row, one sector's, and the PDF of all.
    LocalizacaoItens::Filtro todos;
    todos.kind = &itemkind::epis();
    reporting::Linhas l;
    print("item_location_epi_all_ms", timed(runs, [&] {
              reporting::ReportBuild b(db);
              l = reporting::Linhas();
              int n = 1;
              return LocalizacaoItens::coleta(b, todos, &n, &l) && b.termina();
          }), "ms");
    print("item_location_epi_all_rows", l.size(), "rows");
    QStringList setores;
    LocalizacaoItens::setores(db, &setores);
    LocalizacaoItens::Filtro setor = todos;
    setor.setorSel = true;
    setor.setor = setores.value(setores.size() > 1 ? 1 : 0);
    reporting::Linhas ls;
    print("item_location_sector_ms", timed(runs, [&] {
              reporting::ReportBuild b(db);
              ls = reporting::Linhas();
              int n = 1;
              return LocalizacaoItens::coleta(b, setor, &n, &ls) && b.termina();
          }), "ms");
    print("item_location_sector_rows", ls.size(), "rows");
    {
        const QString path = dir.filePath(QStringLiteral("local.pdf"));
        const double t = timed(1, [&] {
            return pdf(LocalizacaoItens::relatorio(l, itemkind::epis(), LocalizacaoItens::Textos(), true), path);
        });
        print("item_location_pdf_rows_per_s", l.size() / std::max(t, 1.0) * 1000.0, "rows/s");
    }

    // Deliveries in a period: twelve months of EPIs per item for every employee with
    // the waiting lines added, the same statements through the mariadb client, and
    // the grouped list of one month to its preview and to PDF.
    {
        EntregasPeriodo::Filtro f;
        f.kind = &itemkind::epis();
        f.gerencia = QStringLiteral("Todas as gerências");
        f.supervisor = f.encarregado = f.empregado = f.setor = f.motivo = f.codigo = QStringLiteral("Todos");
        f.periodo = true;
        f.de = today().addMonths(-12);
        f.ate = today();
        f.pendentes = true;
        reporting::Linhas l;
        qint64 statements = 0;
        const double itemMs = timed(runs, [&] {
            const qint64 before = db::statementCount(db);
            reporting::ReportBuild b(db);
            const bool ok = EntregasPeriodo::porItem(b, f, &l) && b.termina();
            statements = db::statementCount(db) - before;
            return ok;
        });
        print("deliveries_per_item_year_ms", itemMs, "ms");
        print("deliveries_per_item_year_rows", l.size(), "rows");
        print("deliveries_per_item_year_statements", double(statements), "statements");
        // The catalogue's names and both sources; the whole-kind value statement is
        // the data module's and stays on our side only.
        clientFigures(app, "deliveries", runs, p, socket, [&] {
            QString sql = QStringLiteral("SELECT Codigo, Nome FROM epi;");
            for (const EntregasPeriodo::Comando &c : EntregasPeriodo::comandos(f, false))
                sql += literalSql(c.sql, c.binds) + QLatin1Char(';');
            return sql;
        }, itemMs);

        DeliveriesInPeriodWindow w(db);
        w.show();
        QApplication::processEvents();
        w.tipo->escolhe(1);
        w.destacar->setChecked(true);
        w.periodo->setChecked(true);
        w.data1->setData(app.smoke ? today().addMonths(-12) : today().addMonths(-1));
        w.data2->setData(today());
        qint64 rows = 0;
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { rows = r.rowCount(0); });
        print("deliveries_grouped_first_page_ms", timed(runs, [&] { return w.imprime(); }), "ms");
        print("deliveries_grouped_rows", double(rows), "rows");
        double pdfMs = 0;
        const QString path = dir.filePath(QStringLiteral("entregas.pdf"));
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) {
            QElapsedTimer t;
            t.start();
            if (!report::savePdf(r, path))
                ++g_failures;
            pdfMs = ms(t);
        });
        if (!w.imprime())
            ++g_failures;
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
        print("deliveries_grouped_pdf_rows_per_s", rows / std::max(pdfMs, 1.0) * 1000.0, "rows/s");
    }

    // Monthly comparison: the six months of every EPI; with the requisitions, to PDF.
    {
        ComparativoMensal::Filtro f;
        f.kind = &itemkind::epis();
        f.tipoMaterial = QStringLiteral("Todos os tipos de material");
        f.hoje = today();
        QVector<ComparativoMensal::Linha> l;
        print("monthly_comparison_epi_ms", timed(runs, [&] {
                  reporting::ReportBuild b(db);
                  return ComparativoMensal::monta(b, f, &l) && b.termina();
              }), "ms");
        print("monthly_comparison_epi_rows", l.size(), "rows");
        f.requisicoes = true;
        const QString path = dir.filePath(QStringLiteral("comparativo.pdf"));
        print("monthly_comparison_requisitions_pdf_ms", timed(runs, [&] {
                  reporting::ReportBuild b(db);
                  return ComparativoMensal::monta(b, f, &l) && b.termina()
                         && pdf(ComparativoMensal::relatorio(l, f, QString(), QString()), path);
              }), "ms");
        int reqs = 0;
        for (const ComparativoMensal::Linha &x : l)
            reqs += int(x.requisicoes.size());
        print("monthly_comparison_requisitions_rows", reqs, "rows");
    }

    // Financial summary: the window open (every catalogue valued), then a year of EPIs.
    {
        print("financial_summary_open_ms", timed(runs, [&] {
                  FinancialSummaryWindow w(db);
                  w.show();
                  QApplication::processEvents();
                  return !w.itens().isEmpty();
              }), "ms");
        ResumoFinanceiro::Itens itens;
        {
            reporting::ReportBuild b(db);
            if (!ResumoFinanceiro::itens(b, &itens) || !b.termina())
                ++g_failures;
        }
        ResumoFinanceiro::Filtro f;
        f.kind = &itemkind::epis();
        f.de = today().addMonths(-12);
        f.ate = today();
        reporting::Linhas l;
        print("financial_summary_epi_year_ms", timed(runs, [&] {
                  reporting::ReportBuild b(db);
                  return ResumoFinanceiro::monta(b, f, itens, &l) && b.termina();
              }), "ms");
        print("financial_summary_epi_year_rows", l.size(), "rows");
    }

    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    app.dropSmoke();
    if (g_failures)
        std::fprintf(stderr, "failures: %d\n", g_failures);
    return g_failures ? 1 : 0;
}
