// The delivery report windows on the benchmark database: the expected-return windows
// opened (today's period, and the default period over every expected date, whose
// grids read a page at a time: its rows are those shown on opening), the
// terms printed in a month and the PDF of every term, and the item location of every
// EPI, of one sector, and its PDF. Medians of --runs (default 5). With --smoke: a
// tiny database on the test server, one run each.
#include "bench/generator/BenchCommon.h"
#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "reports/stock/core/ItemLocation.h"
#include "reports/stock/core/PrintedTerms.h"
#include "reports/stock/windows/ExpectedReturnsWindows.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tav;
using namespace tav::stockreports;

namespace {

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }
void print(const char *name, double v, const char *unit) { std::printf("%s: %.2f %s\n", name, v, unit); }

int g_failures = 0;

double timed(int runs, const std::function<bool()> &f)
{
    if (!f())
        ++g_failures;
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!f())
            ++g_failures;
        v.push_back(ms(t));
    }
    return bench::median(v);
}

bool pdf(report::Report r, const QString &path)
{
    report::PreparedReport prep(std::move(r));
    QString err;
    const bool ok = report::savePdf(prep, path, &err, nullptr);
    if (!ok)
        std::fprintf(stderr, "pdf: %s\n", qPrintable(err));
    return ok;
}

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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto arg = [&](const char *name) {
        const int i = int(args.indexOf(QString::fromLatin1(name)));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    const int runs = smoke ? 1 : std::max(5, arg("--runs").isEmpty() ? 5 : arg("--runs").toInt());
    QString err, socket;
    db::Params p;
    const QString smokeName = QStringLiteral("bench_deliveryreports_smoke");
    const bool ready = smoke ? bench::smokeDatabase(smokeName, 0.002, &p, &err) : bench::benchConnection(&p, &socket, &err);
    if (!ready) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 2;
    }
    QSqlDatabase db = db::connect(QStringLiteral("bench"), p, &err);
    if (!db.isOpen()) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(err));
        return 2;
    }
    report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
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
        const double t = timed(smoke ? 1 : 1, [&] {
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

    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    if (smoke)
        bench::dropSmokeDatabase(smokeName);
    if (g_failures)
        std::fprintf(stderr, "failures: %d\n", g_failures);
    return g_failures ? 1 : 0;
}
