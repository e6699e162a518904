// The stock reports on the benchmark database: the entries-and-exits build of every
// EPI as a position today and over twelve months, against the same statements
// through the mariadb client, and its PDF; eight workstations, seven registering
// terms while the eighth builds the position, every build counting the deliveries
// once; the item information, the stock per location, the item cards, the extra
// entries, the irrecoverables window and a keystroke of the tests window.
// Medians of --runs (default 5). With --smoke: a tiny database on the test server,
// one run each, fewer builds.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/ReportBench.h"
#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "reports/stock/core/ExtraEntries.h"
#include "reports/stock/core/ItemCards.h"
#include "reports/stock/core/ItemInfo.h"
#include "reports/stock/core/LocatedStock.h"
#include "reports/stock/core/StockMovements.h"
#include "reports/stock/windows/IrrecoverablesWindow.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "reports/stock/windows/TestsCalibrationsWindow.h"
#include "terms/core/TermData.h"
#include "terms/core/TermKind.h"
#include "terms/core/TermNumbering.h"
#include "terms/core/TermRegistration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tav;
using namespace tav::stockreports;
using namespace tav::bench::reports;

namespace {


// Must name bench::reports::build in full: inside this namespace the plain name finds this
// wrapper, which hides the shared function. The lambda hands the caller's filter and row vector to
// the report code, and the result is whatever the shared helper reports for the whole build.
bool build(QSqlDatabase db, const FiltroEntradasSaidas &f, QVector<LinhaEntradasSaidas> *rows)
{
    return bench::reports::build(db, [&](reporting::ReportBuild &b) { return EntradasSaidas::monta(b, f, rows); });
}

// The build's statements as text, values written in: what the client runs.
QString clientStatements(const FiltroEntradasSaidas &f)
{
    // f.kind is dereferenced at once, so the filter needs its kind set before it comes here.
    const ItemKind &k = *f.kind;
    QStringList s;
    // The LEFT JOIN keeps stock rows whose code has no catalogue entry. The second column is 0 for
    // those, which tells them apart from entries with empty fields.
    s << QStringLiteral("SELECT s.Codigo, c.Codigo IS NOT NULL, c.Nome, c.Quantidade FROM %1 s LEFT JOIN %2 c "
                        "ON c.Codigo = s.Codigo WHERE s.Codigo IS NOT NULL")
             .arg(k.stockTable, k.catalogue);
    // Repeats the report's own choice of dates: a position takes movements up to one date, a
    // period takes those between two.
    FiltroMovimentos fm;
    fm.datas = f.posicao ? FiltroMovimentos::AteData : FiltroMovimentos::Periodo;
    fm.de = f.de;
    // A position has just one date, so it stands for both ends. With de = 10 March and posicao
    // set, ate becomes 10 March too, and f.ate is not read.
    fm.ate = f.posicao ? f.de : f.ate;
    for (const FonteMovimento &src : fontesMovimento(k)) {
        QString sql = sqlFonte(src, fm);
        // The client cannot bind values, so the placeholders are replaced as plain text. A source
        // without one of them passes through unchanged, but a new placeholder whose name starts
        // with ":de" or ":ate" would be cut into by these replacements.
        sql.replace(QStringLiteral(":tipo"), literal(QString(k.letter)));
        sql.replace(QStringLiteral(":de"), literal(fm.de));
        sql.replace(QStringLiteral(":ate"), literal(fm.ate));
        s << sql;
    }
    // The separator ends each statement but the last, and the final semicolon ends that one.
    return s.join(QStringLiteral(";\n")) + QLatin1Char(';');
}

// ---- eight workstations -------------------------------------------------------------

const QString kLocal = QStringLiteral("BENCH-ES");
// The material type marks the seeded EPIs. The eighth workstation filters its report by it, so
// deliveries of other items stay out of the sum that is checked.
const QString kTipo = QStringLiteral("BENCHES");
QStringList benchCodes()
{
    // Gives 9ESB0001 to 9ESB0010. Seeding and cleaning both call this, so they agree on which
    // codes belong to the benchmark.
    QStringList c;
    for (int i = 1; i <= 10; ++i)
        c << QStringLiteral("9ESB%1").arg(i, 4, 10, QLatin1Char('0'));
    return c;
}
// seed() fills aenviarepi, estoquee and epi. The other two tables are cleared by code as well,
// both before the run and after it.
const QStringList kSeededTables = {QStringLiteral("aenviarepi"), QStringLiteral("envioepi"),
                                   QStringLiteral("historicoenvios"), QStringLiteral("estoquee"),
                                   QStringLiteral("epi")};

bool exec(QSqlDatabase db, const QString &sql) { return bench::execAsIs(db, sql); }

// Our EPIs with stock rows, and pending lines for employees without any other: the
// seeded total of deliveries.
bool seed(QSqlDatabase db, int employees, QStringList *emps, double *total)
{
    // Clears what an interrupted run may have left. Old lines of these codes would count as
    // deliveries and push the sum above the seeded total.
    const QStringList codes = benchCodes();
    bench::removeItems(db, kSeededTables, codes);
    QStringList rows, stock;
    for (const QString &c : codes) {
        // The item's total equals the stock of its one location, 100000 in both tables, so the
        // items start in balance and far above what the terms deliver.
        rows << QStringLiteral("('%1', 'Bench ES %1', 100000, 1, '%2')").arg(c, kTipo);
        stock << QStringLiteral("('%1', '%2', 100000)").arg(c, kLocal);
    }
    if (!exec(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, Quantidade, UnitBase, TipoMaterial) VALUES ") + rows.join(','))
        || !exec(db, QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ") + stock.join(',')))
        return false;
    db::Query q(db);
    // A worker registers whatever lines its employee has pending, so an employee with lines of
    // their own would have those registered too. Dismissed employees are left out.
    if (!q.exec(QStringLiteral("SELECT e.Matricula FROM empregados e WHERE (e.Dt_Demissao IS NULL) AND NOT EXISTS "
                               "(SELECT 1 FROM aenviarepi a WHERE a.Matricula = e.Matricula) ORDER BY e.Matricula LIMIT %1")
                    .arg(employees)))
        return false;
    while (q.next())
        *emps << q.value(0).toString();
    // The workers get slices of fixed size, so a short list would leave some of them with too few
    // employees. The run stops here instead.
    if (emps->size() < employees) {
        std::fprintf(stderr, "only %lld employees without pending EPIs\n", (long long)emps->size());
        return false;
    }
    QStringList lines;
    *total = 0;
    int n = 0;
    // Two lines for each employee, with n running on across employees. Quantities go 1, 2, 3, 1
    // and so on, codes go round the ten items: the first employee gets 1 of 9ESB0001 and 2 of
    // 9ESB0002, the second 3 of 9ESB0003 and 1 of 9ESB0004. For 140 employees that is 280 lines
    // and a total of 559.
    for (const QString &e : *emps)
        for (int j = 0; j < 2; ++j, ++n) {
            const double qt = 1 + n % 3;
            *total += qt;
            lines << QStringLiteral("('%1', '%2', CURDATE(), '08:00:00', %3, 'BENCH', 'CA-1', '%4')")
                         .arg(e, codes.at(n % codes.size()))
                         .arg(qt)
                         .arg(kLocal);
        }
    return exec(db, QStringLiteral("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Quantidade, Motivo, CA, "
                                   "Local) VALUES ")
                        + lines.join(','));
}

// One workstation: registers the term of each of its employees, pausing between.
int worker(int n, const QStringList &emps, int pauseMs)
{
    QString err;
    // Connects with the figures the parent process passed on through exportConnection. The number
    // keeps the connection names of the workers apart.
    QSqlDatabase db = bench::connectPrinted(QStringLiteral("w%1").arg(n), bench::importConnection());
    if (!db.isOpen())
        return 1;
    int ok = 0, refused = 0, failed = 0;
    for (const QString &emp : emps) {
        terms::TermData data(db);
        const terms::TermEmployee employee = data.employee(emp);
        const QVector<terms::TermLine> lines =
            data.pendingLines(terms::epiTerm(), emp, {}, terms::LineOrder::Code);
        // Each employee's term takes a number of its own just before it is registered, while six
        // other processes do the same.
        const terms::TakenNumber num = terms::TermNumbering(db).take(terms::epiTerm());
        const terms::RegistrationResult r =
            terms::TermRegistration(db).registra(terms::epiTerm(), num.numero, employee, lines, QStringLiteral("bench"));
        // A conflict is tallied as refused, apart from real failures, and the worker goes on with
        // its next employee in either case.
        if (r.ok)
            ++ok;
        else if (r.conflict)
            ++refused;
        else {
            ++failed;
            std::fprintf(stderr, "register: %s\n", qPrintable(r.message));
        }
        QThread::msleep(pauseMs);
    }
    // The parent splits this line at the blanks and expects exactly three fields, so messages must
    // go to stderr and nothing else to stdout.
    std::printf("%d %d %d\n", ok, refused, failed);
    return 0;
}

// What the concurrent run yields. A mismatch is a finished build whose deliveries differ from the
// seeded total; a build that failed is missing from builds instead.
struct Eight {
    int builds = 0, mismatches = 0, terms = 0;
    int overlap = 0;
};

// Seven child processes register the seeded lines while this one builds the report again and
// again. The sum of deliveries must equal the seeded total in each build, however many terms are
// registered by then. The pause is the builds' expected length shared among a worker's employees,
// at most 2 seconds: 50 builds of 200 ms over 20 employees give 500 ms.
Eight eightWorkstations(QSqlDatabase db, const db::Params &p, int builds, int perWorker, double buildMs)
{
    Eight e;
    QStringList emps;
    double total = 0;
    if (!seed(db, 7 * perWorker, &emps, &total)) {
        ++g_failures;
        return e;
    }
    // The terms spread over about the builds' length.
    const int pause = int(std::min(2000.0, buildMs * builds / perWorker));
    bench::exportConnection(p);
    bench::WorkerPool procs;
    // The slices do not overlap, so no two workers register the same employee. With 20 each,
    // worker 2 gets employees 40 to 59 of the list.
    for (int i = 0; i < 7; ++i)
        procs.add({QStringLiteral("--worker"), QString::number(i), QStringLiteral("--pause"), QString::number(pause),
                   QStringLiteral("--employees"), emps.mid(i * perWorker, perWorker).join(',')});
    procs.start();
    procs.enterOwnSection(); // this process builds the report as the eighth workstation
    FiltroEntradasSaidas f;
    f.kind = &itemkind::epis();
    f.posicao = true;
    f.de = today();
    // Without this filter the sum below would take in deliveries of other EPIs and could not be
    // compared with the seeded total.
    f.tipoMaterial = kTipo;
    f.somenteComMovimento = false;
    for (int i = 0; i < builds; ++i) {
        QVector<LinhaEntradasSaidas> rows;
        // A failed build leaves e.builds short of the number asked for, which main checks as well.
        if (!build(db, f, &rows)) {
            ++g_failures;
            continue;
        }
        ++e.builds;
        double sum = 0;
        for (const LinhaEntradasSaidas &l : rows)
            sum += l.t[Mov::Enviada];
        // Quantities are doubles, so the comparison allows for rounding. The seeded ones are whole
        // numbers, so a line lost or counted twice is far above this limit.
        if (std::abs(sum - total) > 1e-6) {
            ++e.mismatches;
            std::fprintf(stderr, "build %d: deliveries %.3f, seeded %.3f\n", i, sum, total);
        }
    }
    // Ends this process's own section before the wait, so that the time spent idle for the workers
    // is not part of it.
    procs.leaveOwnSection();
    procs.waitAll();
    e.overlap = procs.overlap();
    for (const auto &pr : procs) {
        // Read after waitAll, when the output is complete. A bad exit code or a line without three
        // fields counts as a failure, and that worker's terms are left out.
        const QList<QByteArray> parts = pr->readAllStandardOutput().trimmed().split(' ');
        if (pr->exitCode() != 0 || parts.size() != 3)
            ++g_failures;
        else
            e.terms += parts[0].toInt();
    }
    bench::removeItems(db, kSeededTables, benchCodes());
    return e;
}

// The EPI with the most rows in the delivery history, by number of rows and not by quantity. Empty
// when the query fails or there is no such row.
QString busiestEpi(QSqlDatabase db)
{
    db::Query q(db);
    if (q.exec(QStringLiteral("SELECT Codigo FROM historicoenvios WHERE Tipo = 'E' GROUP BY Codigo "
                              "ORDER BY COUNT(*) DESC LIMIT 1"))
        && q.next())
        return q.value(0).toString();
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    // Worker mode must branch off before openRun: a worker uses the database its parent opened and
    // must not set up a run of its own.
    if (app.has(QStringLiteral("--worker"))) {
        // Lives until the return below has finished the worker's job, so the section covers the
        // connection and every term.
        bench::TimedSection timed;
        return worker(app.value(QStringLiteral("--worker")).toInt(), app.value(QStringLiteral("--employees")).split(',', Qt::SkipEmptyParts), app.value(QStringLiteral("--pause")).toInt());
    }

    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_stockreports_smoke"), reportRuns(app), 0.002);
    if (!ok)
        return 2;
    // Discards reports sent to the preview, so no window opens during an unattended run.
    report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
    QTemporaryDir dir;

    // Entries and exits of every EPI: the position today and twelve months.
    FiltroEntradasSaidas pos;
    pos.kind = &itemkind::epis();
    pos.posicao = true;
    pos.de = today();
    pos.diferenca = true;
    // Copied from the position, so both figures share the kind and the difference setting and
    // differ in their dates alone.
    FiltroEntradasSaidas per = pos;
    per.posicao = false;
    per.de = today().addMonths(-12);
    per.ate = today();
    QVector<LinhaEntradasSaidas> rows;
    // The rows stay in use after the timing: their number is printed and the PDF is made from
    // them.
    const double positionMs = timed(runs, [&] { return build(db, pos, &rows); });
    print("stock_movements_position_epi_ms", positionMs, "ms");
    print("stock_movements_position_epi_rows", double(rows.size()), "rows");
    QVector<LinhaEntradasSaidas> periodRows;
    print("stock_movements_period_epi_ms", timed(runs, [&] { return build(db, per, &periodRows); }), "ms");

    clientFigures(app, "stock_movements", runs, p, socket, [&] { return clientStatements(pos); }, positionMs);

    int pages = 0;
    const TextosEntradasSaidas textos{QStringLiteral("Todos os tipos"), QStringLiteral("Todos os estoques"),
                                      QStringLiteral("Posição em: ") + pos.de.toString(QStringLiteral("dd/MM/yyyy")),
                                      true, true};
    // Sorted once on a copy outside the timing, so the PDF figure leaves the sorting out.
    QVector<LinhaEntradasSaidas> sorted = rows;
    EntradasSaidas::ordenaPorNome(&sorted);
    print("stock_movements_pdf_ms",
          timed(runs, [&] { return pdf(EntradasSaidas::relatorio(sorted, itemkind::epis(), textos), dir.filePath("es.pdf"), &pages); }),
          "ms");
    print("stock_movements_pdf_pages", pages, "pages");

    // Eight workstations.
    {
        const int builds = app.smoke ? 3 : 50;
        // The position time measured above sets the workers' pause. The smoke run takes a nominal
        // 10 ms: 10 × 3 / 2 gives a pause of 15 ms.
        const Eight e = eightWorkstations(db, p, builds, app.smoke ? 2 : 20, app.smoke ? 10 : positionMs);
        print("stock_movements_8proc_builds", e.builds, "builds");
        print("stock_movements_8proc_terms", e.terms, "terms");
        print("stock_movements_8proc_mismatches", e.mismatches, "");
        std::printf("stock_movements_8proc_overlap_workers: %d workers\n", e.overlap);
        if (e.builds != builds || e.mismatches != 0)
            ++g_failures;
    }

    // One item's information: the busiest EPI, every date.
    {
        const QString code = busiestEpi(db);
        qint64 statements = 0;
        print("item_info_ms", timed(runs, [&] {
                  InfoItem info;
                  // Reset inside the timed call, before the build starts, so the count covers one
                  // run and not the sum of them. The last run's figure is printed.
                  db::resetStatementCount(db);
                  reporting::ReportBuild b(db);
                  const bool ok = InformacoesItem::calcula(b, itemkind::epis(), code, false, {}, {}, &info) && b.termina();
                  statements = db::statementCount(db);
                  return ok;
              }),
              "ms");
        print("item_info_statements", double(statements), "statements");
    }

    // Stock per location of every EPI, with the location rows, to PDF.
    print("located_stock_epi_pdf_ms", timed(runs, [&] {
              FiltroEstoqueLocal f;
              f.kind = &itemkind::epis();
              EstoqueLocalizado e;
              reporting::ReportBuild b(db);
              if (!EstoqueLocal::monta(b, f, &e) || !b.termina())
                  return false;
              return pdf(EstoqueLocal::relatorio(e, f, QStringLiteral("Todos os tipos de material")), dir.filePath("ls.pdf"));
          }),
          "ms");

    // Every EPI's card to PDF, and the memory it took.
    {
        // The peak of a process never falls, so the growth shows just what the cards add above
        // earlier work. If that had reached 300 MB and the cards need 250, the growth is 0.
        const double before = bench::peakRssMb();
        int cardPages = 0;
        // About half the usual runs and at least one: 5 runs become 2.
        print("item_cards_epi_pdf_ms", timed(app.smoke ? 1 : std::max(1, runs / 2), [&] {
                  reporting::Linhas l;
                  reporting::ReportBuild b(db);
                  if (!FichaItem::monta(b, itemkind::epis(), true, QString(), &l) || !b.termina())
                      return false;
                  return pdf(FichaItem::relatorio(l, itemkind::epis()), dir.filePath("cards.pdf"), &cardPages);
              }),
              "ms");
        print("item_cards_epi_pages", cardPages, "pages");
        print("item_cards_peak_mb", bench::peakRssMb(), "MB");
        print("item_cards_peak_growth_mb", bench::peakRssMb() - before, "MB");
    }

    // A year of EPI extra entries to PDF.
    print("extra_entries_year_pdf_ms", timed(runs, [&] {
              reporting::Linhas l;
              reporting::ReportBuild b(db);
              if (!EntradasExtras::monta(b, itemkind::epis(), today().addYears(-1), today(), &l) || !b.termina())
                  return false;
              return pdf(EntradasExtras::relatorio(l, QStringLiteral("Tipo do item: EPI"), QStringLiteral("Período")),
                         dir.filePath("extra.pdf"));
          }),
          "ms");

    // The irrecoverables window opening: default period and the three lists.
    print("irrecoverables_open_ms", timed(runs, [&] {
              IrrecoverablesWindow w(db);
              return w.modelos[1]->rowCount() >= 0;
          }),
          "ms");

    // One keystroke in the tests window: the three lists again.
    {
        // Built once outside the timing, so the figure holds the refresh and not the opening.
        TestsCalibrationsWindow w(db);
        int k = 0;
        print("tests_calibrations_keystroke_ms", timed(runs, [&] {
                  // Alternates between an empty code and "1", so each run after the first really
                  // changes the text and filters by something else than the run before.
                  w.codigo->setText(k++ % 2 ? QStringLiteral("1") : QString());
                  return w.filtro();
              }),
              "ms");
    }

    print("stockreports_failures", g_failures, "");
    // Releases this function's handle first, because Qt regards a connection as in use while a
    // QSqlDatabase copy of it is alive.
    db = QSqlDatabase();
    return app.finish(g_failures == 0 ? 0 : 1);
}
