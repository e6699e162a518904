// Page bands and kept groups of the report layer, to PDF: 20,000 rows of
// deliveries ordered by sector and employee, printed three ways, each run in a
// fresh process (median of 5): as today's layer prints them (one group per sector
// with totals), with a page band from each page's first record (the employee
// block of the check-lists), and in two nested kept levels (sector, employee).
// The rows are generated, so the figures are the layer's own. --smoke: one tiny run.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/ReportBench.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::report;

namespace {

// The numeric value matters here: measure passes int(mode) to the child on its command line and
// main casts it back, so Kept travels as 2.
enum class Mode { Plain, Bands, Kept };

// The counter sits behind a shared_ptr so that copies of the lambda advance the same one. It is
// never set back, so a source gives its n rows once and describe asks for a new one for each
// report.
std::shared_ptr<RowSource> rows(int n)
{
    auto i = std::make_shared<int>(0);
    return std::make_shared<GeneratorRowSource>(
        QStringList{"Setor", "Matricula", "Nome", "Codigo", "Descricao", "Data", "Quantidade", "valordia"},
        [i, n](Values &row) {
            if (*i >= n)
                return false;
            const int k = (*i)++;
            // Integer division makes the sector rise with k, so the rows of a sector come
            // together. With n = 20000 a sector has 1000 rows: k = 999 gives 0 and k = 1000 gives
            // 1.
            const int sector = k * 20 / n;      // 20 sectors, each longer than a page
            // An employee can span two sectors, as 1000 is no multiple of 12: with n = 20000,
            // employee 83 has rows 996 to 999 in the first sector and 1000 to 1007 in the second.
            const int employee = k / 12;        // 12 rows an employee
            row = {QStringLiteral("Setor %1 - manutenção").arg(sector + 1, 2, 10, QChar('0')),
                   QStringLiteral("%1").arg(100000 + employee, 8, 10, QChar('0')),
                   QStringLiteral("Empregado de número %1 da equipe de campo").arg(employee + 1),
                   QStringLiteral("%1").arg(10000000 + k % 3000, 8, 10, QChar('0')),
                   QStringLiteral("Luva de segurança tamanho %1").arg(k % 11 + 5), QDate(2024, 1, 1).addDays(k % 700),
                   double(k % 7 + 1), 1.5 * (k % 40)};
            return true;
        });
}

using bench::reports::countTotal;

// Columns, sector totals and the grand total are the same in the three modes, so a difference in
// time comes from the band or the kept levels alone.
Report describe(int n, Mode mode)
{
    Report r;
    bench::reports::benchHeader(r, QStringLiteral("CheckList"), QStringLiteral("CHECK-LIST DE ITENS EM PODER"), QStringLiteral("REL-0052"));
    Section &s = r.addSection(rows(n));
    s.field("CÓDIGO", "Codigo", 0, 18).field("DESCRIÇÃO", "Descricao", 19, 60)
        .field("DATA", "Data", 80, 18, Align::Left, Format::Date)
        .field("QTD", "Quantidade", 121, 18, Align::Right, Format::Thousands0)
        .field("VALOR", "valordia", 140, 22, Align::Right, Format::Money);
    const Total v = bench::reports::moneyTotal();
    Group sector;
    sector.key = [](const Record &rec) { return rec.value(QStringLiteral("Setor")); };
    sector.header = [](const Record &rec) { return QStringLiteral("Setor: ") + rec.value(QStringLiteral("Setor")).toString(); };
    sector.totals = {countTotal(), v};
    if (mode == Mode::Bands) {
        PageBand b;
        b.text(QStringLiteral("Matrícula:"), QStringLiteral("Matricula"), 0, 35)
            .text(QStringLiteral("Nome:"), QStringLiteral("Nome"), 36, 80)
            .text(QStringLiteral("Setor:"), QStringLiteral("Setor"), 118, 60);
        b.heightMm = 6;
        r.pageBands.push_back(b);
    }
    if (mode == Mode::Kept) {
        // Set before push_back, which stores a copy. At 20000 rows a sector of 1000 rows cannot
        // fit on a page, while an employee's 12 can, so the two levels try both cases.
        sector.keepTogether = true;
        s.groups.push_back(sector);
        Group employee;
        employee.key = [](const Record &rec) { return rec.value(QStringLiteral("Matricula")); };
        employee.header = [](const Record &rec) {
            return QStringLiteral("Empregado: %1 - %2").arg(rec.value(QStringLiteral("Matricula")).toString(),
                                                           rec.value(QStringLiteral("Nome")).toString());
        };
        employee.totals = {countTotal()};
        employee.keepTogether = true;
        s.groups.push_back(employee);
    } else {
        s.groups.push_back(sector);
    }
    s.total("valordia", Total::Sum, 140, 22, "Total geral....", Format::Money);
    return r;
}

// One run in this process: prints "seconds pages".
int single(int n, Mode mode)
{
    QTemporaryDir dir;
    QElapsedTimer t;
    // The clock covers generating the rows, the layout and the PDF, but not the start of the
    // process or of QApplication.
    t.start();
    PreparedReport prep(describe(n, mode));
    int pages = 0;
    QString error;
    if (!savePdf(prep, dir.filePath("bench.pdf"), &error, &pages)) {
        std::fprintf(stderr, "pdf: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%.3f %d\n", t.elapsed() / 1000.0, pages);
    return 0;
}

bool measure(const QString &self, int n, Mode mode, int runs, double *seconds, int *pages)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const QStringList f = bench::reports::runChild(self, {QStringLiteral("--single"), QString::number(n), QString::number(int(mode))});
        // A child that failed prints no figures, and one such run fails the whole measurement
        // rather than leaving a median of fewer runs.
        if (f.size() < 2)
            return false;
        times.push_back(f[0].toDouble());
        *pages = f[1].toInt();
    }
    *seconds = bench::median(times);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    const int at = app.args.indexOf(QStringLiteral("--single"));
    // The child's branch has to come before the measuring below, or each child would start
    // children of its own. Both values after --single must be present.
    if (at > 0 && at + 2 < app.args.size())
        return single(app.args.at(at + 1).toInt(), Mode(app.args.at(at + 2).toInt()));
    const bool smoke = app.smoke;
    const int n = smoke ? 400 : 20000;
    const int runs = smoke ? 1 : 5;
    const QString self = app.applicationFilePath();
    const struct {
        Mode mode;
        const char *name;
    } modes[] = {{Mode::Plain, "report_plain"}, {Mode::Bands, "page_bands"}, {Mode::Kept, "keep_together"}};
    for (const auto &m : modes) {
        double seconds = 0;
        int pages = 0;
        // A report of one page counts as a failure too, since bands and kept groups show their
        // cost across page breaks.
        if (!measure(self, n, m.mode, runs, &seconds, &pages) || pages < 2)
            return 1;
        std::printf("%s_rows_per_s: %.0f rows/s\n", m.name, n / seconds);
        std::printf("%s_pages: %d pages\n", m.name, pages);
    }
    return 0;
}
