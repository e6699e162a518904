// Loan terms and the loan report on the benchmark database: the term window opening
// with its six lists, a reprint list, the 200-line term to PDF and its stamping; the
// report window opening, `Relato` over every loan and the export of every loan; and N
// processes issuing terms of both types and the three kinds to PDF, some holders
// shared by two processes, while one more lends and cancels for those holders, with a
// final check that no number went to two terms and every printed line was stamped
// with its term's number or reported refused. Prints one "name: value unit" line per
// figure. With --smoke it runs small on a tiny database and asserts nothing about times.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/session/Session.h"
#include "loans/core/LoanRecorder.h"
#include "loans/reports/core/LoanReport.h"
#include "loans/reports/windows/LoanReportWindow.h"
#include "loans/terms/core/LoanTermDocument.h"
#include "loans/terms/core/LoanTermIssue.h"
#include "loans/terms/windows/LoanTermWindow.h"
#include "platform/report/Preview.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Opener.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace tav;
using namespace tav::loans;

namespace {

// The defaults are the full run, and main gives smaller runs, workers and terms for the smoke run.
// Holder numbers are derived from workers and ownHolders, so the seeding process and the worker
// processes must hold the same values, or workers would ask for holders that were not seeded.
struct Sizes {
    int runs = 5;
    int workers = 8;
    int terms = 50;        // per worker
    int ownHolders = 3;    // per worker; plus two shared with the neighbours
    int linesPerKind = 3;  // untermed loans seeded per holder and kind (and as many returned)
};

// Seeded loans, holders and the entity row carry this code, and removeSeed deletes by it. A new
// seeded table needs the same key, or its own line in removeSeed.
const QString kEntity = QStringLiteral("9LT");
const QString kLocal = QStringLiteral("LT-A");
// Indexed in step with kindAt and with the table arrays in seedEntity: 0 is epis, 1 tools, 2
// miscellaneous. Reordering one means reordering the others.
const QString kCodes[3] = {QStringLiteral("9LTE0001"), QStringLiteral("9LTF0001"), QStringLiteral("9LTI0001")};

// Any index other than 0 or 1 falls to miscellaneous, so callers reduce theirs modulo 3 first.
const ItemKind &kindAt(int i) { return i == 0 ? itemkind::epis() : i == 1 ? itemkind::tools() : itemkind::miscellaneous(); }
// Pads the number to five digits, so holder(7) is "9LT00007" and holder(99999), used for the
// 200-line term, is the largest that keeps the width.
QString holder(int n) { return QStringLiteral("9LT%1").arg(n, 5, 10, QLatin1Char('0')); }
using bench::ms;

bool run(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }

QVariant value(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {}) { return bench::queryValue(db, sql, binds); }

// Reports success without launching anything, so an export can run unattended and its time holds
// no start of another program.
class NoOpener final : public sheet::Opener {
public:
    bool openDefault(const QString &) override { return true; }
    bool openOffice(const QString &) override { return true; }
};

// ---------------------------------------------------------------- the term window

bool removeSeed(QSqlDatabase db);
// Declared ahead with removeSeed because seed200 uses both before their definitions, which sit
// with the seeding of the concurrent part.
bool seedEntity(QSqlDatabase db);

// The 200-line term: 200 untermed tool loans of one holder of the bench's entity.
bool seed200(QSqlDatabase db, QString *matricula)
{
    // Removing first lets a run start from a known state even when an earlier one stopped before
    // its own cleanup; the plain INSERTs in seedEntity could otherwise meet rows already there.
    if (!removeSeed(db) || !seedEntity(db))
        return false;
    *matricula = holder(99999);
    if (!run(db, QStringLiteral("INSERT INTO funciconexo (Matricula, Empresa, Nome, CPF, Setor, Cargo) VALUES "
                                "(:m, :e, 'Titular do termo de 200 linhas', '123.456.789-00', 'Obras', 'Mestre')"),
             {{"m", *matricula}, {"e", kEntity}}))
        return false;
    QStringList values;
    // Every third loan has quantity 2.5 and the others 1, so the term prints both fractional and
    // whole quantities. The dates cycle through 90 days: i = 89 gives 2026-03-31 and i = 90 is
    // back at 2026-01-01.
    for (int i = 0; i < 200; ++i)
        values << QStringLiteral("('%1', '%2', '%3', 'F', %4, DATE_ADD('2026-01-01', INTERVAL %5 DAY), '%6', 'Obra')")
                      .arg(*matricula, kEntity, kCodes[1])
                      .arg(i % 3 ? 1.0 : 2.5)
                      .arg(i % 90)
                      .arg(kLocal);
    // All 200 rows go in one statement, which keeps the seeding to a single round trip.
    return run(db, QStringLiteral("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                                  "Local, Motivo) VALUES ") + values.join(','));
}

bool termFigures(QSqlDatabase db, const Sizes &s, const QString &dir)
{
    // One sample per run goes into each vector, and the printed figure is the median, so a single
    // slow run weighs little.
    std::vector<double> open, reprint, pdf, stamp;
    QString matricula;
    if (!seed200(db, &matricula))
        return false;
    const QString empresa = kEntity;
    const ItemKind *kind = &itemkind::tools(); // the 200 loans are tools
    int lines = 0;
    LoanCompany company;
    QString error;
    // Read once before the loop, so the company's data is not part of any timed figure.
    readLoanCompany(db, value(db, QStringLiteral("SELECT MIN(Empresa) FROM empresa")).toString(), &company, &error);
    for (int r = 0; r < s.runs; ++r) {
        QElapsedTimer t;
        t.start();
        // A new window each run, deleted at the end of the run, so the opening time includes
        // construction every time. It stays open meanwhile because the reprint list is measured on
        // it.
        auto *w = new LoanTermWindow(db);
        w->show();
        // show() only queues work; handling the pending events here brings the first layout and
        // painting into the measured time.
        QApplication::processEvents();
        open.push_back(ms(t));
        LoanTermIssue issue(db);
        // The PDF figure starts at the reading of the lines, so it covers the query, the layout,
        // the header rule and the writing of the file, but not the construction of LoanTermIssue.
        t.restart();
        LoanTermContent c;
        if (!issue.read(TermType::Responsibility, *kind, matricula, empresa, LoanTermOrder::Codigo, &c, &error)) {
            std::fprintf(stderr, "read: %s\n", qPrintable(error));
            return false;
        }
        LoanTermDocument doc;
        doc.layout = loanLayoutFor(TermType::Responsibility, kind->letter, false);
        doc.content = c;
        doc.company = company;
        applyLoanHeaderRule(db, &doc, doc.layout.builtInTitle);
        report::PreparedReport prepared(buildLoanTermReport(doc));
        if (!report::savePdf(prepared, dir + QStringLiteral("/term200.pdf"), &error)) {
            std::fprintf(stderr, "pdf: %s\n", qPrintable(error));
            return false;
        }
        pdf.push_back(ms(t));
        lines = int(c.lines.size());
        // The stamping of every line, then set back: a number no term uses.
        QVector<int> loans;
        // Stamping takes loan numbers, so they are collected from the very lines that were printed
        // rather than queried again.
        for (const LoanTermLine &l : std::as_const(c.lines))
            loans << l.numero;
        // Run 0 uses 2000000000, run 4 uses 1999999996. Each run has its own number, and all of
        // them fit in a 32-bit int, whose limit is 2147483647.
        const int numero = 2000000000 - r;
        t.restart();
        if (!issue.stamp(TermType::Responsibility, numero, loans, &error)) {
            std::fprintf(stderr, "stamp: %s\n", qPrintable(error));
            return false;
        }
        stamp.push_back(ms(t));
        // The reprint's list of the biggest term: leaving its number.
        w->pages()->setCurrentIndex(2);
        // The number typed is the one just stamped, so this step must stay between the stamping
        // and the UPDATE below; outside that span no loan carries it and the list would have
        // nothing to show.
        w->numberEdit()->setText(QString::number(numero));
        t.restart();
        // Called directly, since setting the text from code moves no focus and so would not count
        // as leaving the field.
        w->numberLeft();
        QApplication::processEvents();
        reprint.push_back(ms(t));
        delete w;
        // Puts the 200 loans back to untermed so that the next run reads the same lines. If a run
        // returns early, the stamped rows remain until main calls removeSeed, which deletes them
        // with the entity's other loans.
        if (!run(db, QStringLiteral("UPDATE emprestimos SET NumResp = NULL WHERE NumResp = :n"), {{"n", numero}}))
            return false;
    }
    std::printf("loan_terms_open_ms: %.1f ms\n", bench::median(open));
    std::printf("loan_reprint_list_ms: %.1f ms (%d loans)\n", bench::median(reprint), lines);
    std::printf("loan_term_200_lines: %d lines\n", lines);
    std::printf("loan_term_200_pdf_ms: %.1f ms\n", bench::median(pdf));
    std::printf("loan_term_200_stamp_ms: %.1f ms\n", bench::median(stamp));
    return true;
}

// ---------------------------------------------------------------- the report window

LoanReportChoice everyLoan()
{
    // A range wide enough to take in any realistic loan date, with the other choices left at their
    // defaults. The preview, the PDF and the export process all use it, so their figures are about
    // the same rows.
    LoanReportChoice c;
    c.de = QDate(1900, 1, 1);
    c.ate = QDate(2999, 12, 31);
    return c;
}

bool reportFigures(QSqlDatabase db, const Sizes &s, const QString &dir, const QStringList &exportArgs)
{
    std::vector<double> open, first, all, pdf, rate, peak;
    int rows = 0, pages = 0;
    for (int r = 0; r < s.runs; ++r) {
        QElapsedTimer t;
        t.start();
        auto *w = new LoanReportWindow(db);
        w->show();
        QApplication::processEvents();
        open.push_back(ms(t));
        delete w;

        // Relato over every loan: the rows read and laid out for the preview's first
        // page, then the whole report to PDF.
        t.restart();
        QList<LoanLine> lines;
        QString error;
        const bool readOk = readLoanReport(db, everyLoan(), &lines, &error);
        // The reading time is kept apart because the clock is restarted below, and it is added to
        // the first-page, whole-preview and PDF figures, each of which would otherwise leave out
        // the query.
        const double read = ms(t);
        if (!readOk) {
            std::fprintf(stderr, "relato: %s\n", qPrintable(error));
            return false;
        }
        rows = int(lines.size());
        t.restart();
        // The clock restarted just above keeps running through this preparation and the preview,
        // so the two preview figures already contain it. Only the PDF figure, with a clock of its
        // own, has to add prepare.
        report::PreparedReport prepared(buildRelato(lines, relatoLines(everyLoan())));
        const double prepare = ms(t);
        {
            // The preview window, as the report window opens it: page 1 on screen, then
            // every page drawn.
            report::PreviewWindow preview(prepared);
            // Remains -1 until page 1 is reported. The handler must be connected before layOut(),
            // or the signal for page 1 could pass unheard.
            double firstAt = -1;
            QObject::connect(&preview, &report::PreviewWindow::pageReady, &preview, [&](int page) {
                if (page == 1) {
                    // The page being ready does not mean it is on screen, so the pending paint
                    // events are handled before the time is taken.
                    QApplication::processEvents(); // painted
                    firstAt = ms(t);
                }
            });
            preview.show();
            preview.layOut();
            pages = preview.pageCount();
            first.push_back(firstAt + read);
            all.push_back(ms(t) + read);
        }
        t.restart();
        if (!report::savePdf(prepared, dir + QStringLiteral("/relato.pdf"), &error)) {
            std::fprintf(stderr, "pdf: %s\n", qPrintable(error));
            return false;
        }
        // Adds up the three stages. With 400 ms to read, 100 ms to prepare and 900 ms to save, the
        // figure is 1400 ms, and the time spent on the preview in between is left out.
        pdf.push_back(ms(t) + read + prepare);

        // The export in a process of its own, so its peak memory is the export's.
        QProcess p;
        // Only the error channel is forwarded: the child's messages reach the console, while its
        // standard output is kept for the three numbers parsed below.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), exportArgs);
        // With -1 there is no time limit, as the export of a large database may exceed the default
        // wait of 30 seconds.
        p.waitForFinished(-1);
        const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Both tests are needed. A child that could not start writes nothing, which the count of
        // parts catches, and one that stopped on an error shows it in its exit code.
        if (p.exitCode() != 0 || parts.size() != 3) {
            std::fprintf(stderr, "the export failed\n");
            return false;
        }
        // Rows divided by seconds: an output of "120000 3.0000 85.5" gives 40000 rows/s here and
        // 85.5 MB below.
        rate.push_back(parts[0].toDouble() / parts[1].toDouble());
        peak.push_back(parts[2].toDouble());
    }
    std::printf("loans_tform108_open_ms: %.1f ms\n", bench::median(open));
    std::printf("loans_relato_rows: %d rows\n", rows);
    std::printf("loans_relato_pages: %d pages\n", pages);
    std::printf("loans_relato_first_page_ms: %.1f ms\n", bench::median(first));
    std::printf("loans_relato_preview_all_ms: %.1f ms\n", bench::median(all));
    std::printf("loans_relato_pdf_ms: %.1f ms\n", bench::median(pdf));
    std::printf("loans_export_rows_per_s: %.0f rows/s\n", bench::median(rate));
    std::printf("loans_export_peak_mb: %.1f MB\n", bench::median(peak));
    return true;
}

// The export of every loan, as "Exporta Excel" writes it: rows, seconds, peak MB.
int exportWorker(const db::Params &p, const QString &dir)
{
    QString err;
    QSqlDatabase db = bench::connectPrinted(QStringLiteral("export"), p);
    if (!db.isOpen())
        return 1;
    NoOpener opener;
    sheet::Opener::install(&opener);
    // Started after the connection is open, so the rate covers reading the rows, building the
    // table and writing the sheet.
    QElapsedTimer t;
    t.start();
    QList<LoanLine> rows;
    if (!readLoanReport(db, everyLoan(), &rows, &err)) {
        std::fprintf(stderr, "export: %s\n", qPrintable(err));
        return 1;
    }
    sheet::ExportOptions o;
    o.folder = dir;
    o.open = false;
    const sheet::ExportResult r =
        sheet::exportaPlanilha(loanExportTable(rows, QStringLiteral("Empresa"), nullptr), o);
    const double secs = t.nsecsElapsed() / 1e9;
    sheet::Opener::install(nullptr);
    if (!r.ok)
        return 1;
    // The parent starts one export per run in the same folder, so the file is dropped once
    // written; the time was taken before this.
    QFile::remove(r.path);
    // The parent splits this on spaces and expects exactly three parts, so nothing else may be
    // printed to standard output in this process.
    std::printf("%d %.4f %.1f", int(rows.size()), secs, bench::peakRssMb());
    return 0;
}

// ---------------------------------------------------------------- N processes

// Worker w's holders: its own, then the two it shares with its neighbours.
QStringList holdersOf(int w, const Sizes &s)
{
    // Numbers below workers are the shared holders and the rest are owned. With 8 workers and 3
    // own holders, worker 2 owns 14, 15 and 16 and shares 2 with worker 1 and 3 with worker 3. The
    // modulo closes the ring: worker 7 shares 7 and 0.
    QStringList out;
    for (int i = 0; i < s.ownHolders; ++i)
        out << holder(s.workers + w * s.ownHolders + i);
    out << holder(w) << holder((w + 1) % s.workers);
    return out;
}

bool removeSeed(QSqlDatabase db)
{
    // Loans go before the items, holders and entity they refer to, and the chain stops at the
    // first failure. The location row stays, which is why seedEntity adds it with INSERT IGNORE.
    return run(db, QStringLiteral("DELETE FROM emprestimos WHERE Empresa = :e"), {{"e", kEntity}})
        && bench::removeItems(db, {QStringLiteral("estoquee"), QStringLiteral("estoquef"), QStringLiteral("estoquei"),
                                   QStringLiteral("epi"), QStringLiteral("itens"), QStringLiteral("insumos")},
                              {kCodes[0], kCodes[1], kCodes[2]})
        && run(db, QStringLiteral("DELETE FROM funciconexo WHERE Empresa = :e"), {{"e", kEntity}})
        && run(db, QStringLiteral("DELETE FROM ecorrelatas WHERE Codigo = :e"), {{"e", kEntity}});
}

bool seedEntity(QSqlDatabase db)
{
    static const char *const catalogues[3] = {"epi", "itens", "insumos"};
    static const char *const stocks[3] = {"estoquee", "estoquef", "estoquei"};
    bool ok = run(db, QStringLiteral("INSERT INTO ecorrelatas (Codigo, Nome) VALUES (:e, 'Termos do benchmark')"),
                  {{"e", kEntity}})
              && run(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", kLocal}});
    // Stock of 1000000 per item outlasts the lender: it lends one unit at a time with a pause of
    // at least 2 ms, for at most 600 seconds, so it cannot exceed 300000 loans.
    for (int k = 0; ok && k < 3; ++k)
        ok = run(db, QStringLiteral("INSERT INTO %1 (Codigo, Nome, Quantidade, Localizacao, Unidade) VALUES "
                                    "(:c, 'Item dos termos', 1000000, :l, 'PC')").arg(QLatin1String(catalogues[k])),
                 {{"c", kCodes[k]}, {"l", kLocal}})
             && run(db, QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade) VALUES (:c, :l, 1000000)")
                            .arg(QLatin1String(stocks[k])),
                    {{"c", kCodes[k]}, {"l", kLocal}});
    return ok;
}

bool seed(QSqlDatabase db, const Sizes &s)
{
    if (!removeSeed(db) || !seedEntity(db))
        return false;
    bool ok = true;
    // One shared holder and ownHolders owned ones per worker: 8 * (1 + 3) = 32, numbered 0 to 31.
    // The last one in holdersOf is 8 + 7 * 3 + 2 = 31, so both formulas must change together.
    const int holders = s.workers * (1 + s.ownHolders);
    QStringList values;
    for (int h = 0; h < holders; ++h)
        values << QStringLiteral("('%1', '%2', 'Titular dos termos %3')").arg(holder(h), kEntity).arg(h);
    ok = ok && run(db, QStringLiteral("INSERT INTO funciconexo (Matricula, Empresa, Nome) VALUES ") + values.join(','));
    // Per holder and kind: untermed loans, and returned ones waiting for their return term.
    values.clear();
    for (int h = 0; h < holders; ++h)
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < s.linesPerKind; ++i) {
                // No return date, so this loan can go on a responsibility term. With the default
                // sizes the loops make 32 * 3 * 3 = 288 of these and as many returned ones.
                values << QStringLiteral("('%1', '%2', '%3', '%4', 1, '2026-01-05', '%5', NULL, NULL)")
                              .arg(holder(h), kEntity, kCodes[k], QString(kindAt(k).letter), kLocal);
                values << QStringLiteral("('%1', '%2', '%3', '%4', 1, '2026-01-02', '%5', '2026-01-04', 'N')")
                              .arg(holder(h), kEntity, kCodes[k], QString(kindAt(k).letter), kLocal);
            }
    return ok && run(db, QStringLiteral("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Quantidade, "
                                        "DataEntrega, Local, DataDevol, Irrecuperavel) VALUES ") + values.join(','));
}

// One term per line of the log: "type kind matricula numero result loan,loan,...";
// result S stamped, R refused at stamping, N no lines (number spent), E an empty
// return term, X the number refused or not taken.
int termWorker(const db::Params &p, int w, const Sizes &s, const QString &dir)
{
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("w%1").arg(w), p, &err);
    if (!db.isOpen())
        return 1;
    // Truncated on opening, so that lines from an earlier run in the same folder cannot be counted
    // again.
    QFile log(dir + QStringLiteral("/w%1.log").arg(w));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    LoanCompany company;
    readLoanCompany(db, value(db, QStringLiteral("SELECT MIN(Empresa) FROM empresa")).toString(), &company, &err);
    const QStringList holders = holdersOf(w, s);
    LoanTermIssue issue(db);
    int ok = 0, refused = 0, failed = 0;
    const QString pdf = dir + QStringLiteral("/w%1.pdf").arg(w);
    for (int i = 0; i < s.terms; ++i) {
        // Type changes every turn, kind every two and holder every six, so a holder goes through
        // all six combinations before the next one. For worker 2, i = 9 is a return term of tools
        // for index (1 + 2) % 5 = 3, which is holder 2, a shared one.
        const TermType type = i % 2 ? TermType::Return : TermType::Responsibility;
        const int k = (i / 2) % 3;
        const QString matricula = holders.at((i / 6 + w) % holders.size());
        QStringList printed;
        // The callback receives the content to print and records its loan numbers, so the log
        // tells what the paper shows, independently of what the database ends up holding. The
        // final check compares the two.
        const LoanTermResult r = issue.issue(type, kindAt(k), matricula, kEntity, LoanTermOrder::Codigo,
                                             [&](const LoanTermContent &c) {
                                                 for (const LoanTermLine &l : c.lines)
                                                     printed << QString::number(l.numero);
                                                 LoanTermDocument doc;
                                                 doc.layout = loanLayoutFor(type, kindAt(k).letter, false);
                                                 doc.content = c;
                                                 doc.company = company;
                                                 report::PreparedReport prep(buildLoanTermReport(doc));
                                                 // Each worker writes over its own PDF term after
                                                 // term, so the processes do not collide on one file.
                                                 report::savePdf(prep, pdf);
                                             });
        // X stays when nothing below applies. The order matters: noLines is tested before printed,
        // and a failure with printed lines means the paper was made but its loans were not
        // stamped.
        QChar result = QLatin1Char('X');
        if (r.ok)
            result = r.stamped ? QLatin1Char('S') : QLatin1Char('E');
        else if (r.noLines)
            result = QLatin1Char('N');
        else if (!printed.isEmpty())
            result = QLatin1Char('R');
        // An empty return term and a term without lines are normal outcomes here, since holders
        // run out of loans as the terms go on, so they count as ok.
        if (result == QLatin1Char('S') || result == QLatin1Char('E') || result == QLatin1Char('N'))
            ++ok;
        else if (result == QLatin1Char('R'))
            ++refused;
        else
            ++failed;
        // Six fields parted by spaces, such as "R F 9LT00002 57 S 101,102". The "-" for no loans
        // keeps the count at six, because the reader skips lines with any other count.
        log.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                      .arg(type == TermType::Return ? QStringLiteral("D") : QStringLiteral("R"), QString(kindAt(k).letter),
                           matricula)
                      .arg(r.numero)
                      .arg(result)
                      .arg(printed.isEmpty() ? QStringLiteral("-") : printed.join(QLatin1Char(',')))
                      .toUtf8());
    }
    log.close();
    // Opening the file creates it, and its existence alone is the signal the lender waits for. It
    // comes after the last term, so the lender is active while any worker is still issuing.
    QFile(dir + QStringLiteral("/done%1").arg(w)).open(QIODevice::WriteOnly);
    std::printf("%d %d %d", ok, refused, failed);
    return 0;
}

// The ninth: lends to the shared holders and cancels their untermed loans until the
// term workers are done.
int lenderWorker(const db::Params &p, const Sizes &s, const QString &dir)
{
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("lender"), p, &err);
    if (!db.isOpen())
        return 1;
    LoanRecorder rec(db);
    int ok = 0, refused = 0, failed = 0;
    QElapsedTimer t;
    t.start();
    // The normal end is a marker from every worker. A worker that stopped early leaves none, so
    // ten minutes is the limit that ends the loop in that case.
    for (int i = 0; t.elapsed() < 600000; ++i) {
        int done = 0;
        for (int w = 0; w < s.workers; ++w)
            done += QFile::exists(dir + QStringLiteral("/done%1").arg(w)) ? 1 : 0;
        if (done == s.workers)
            break;
        // Numbers 0 to workers - 1 are the shared holders, so the lender works on the same rows
        // that two term workers compete for.
        const QString matricula = holder(i % s.workers);
        if (i % 2 == 0) {
            LendRequest r;
            r.kind = &kindAt(i / 2 % 3);
            r.matricula = matricula;
            r.empresa = kEntity;
            r.codigo = kCodes[i / 2 % 3];
            r.local = kLocal;
            r.motivo = QStringLiteral("Empréstimo");
            r.usuario = QStringLiteral("bench");
            r.hora = QStringLiteral("10:00");
            r.quantidade = 1;
            const LoanOutcome o = rec.lend(r);
            (o.ok() ? ok : o.kind == LoanOutcome::Refused ? refused : failed)++;
        } else {
            // Takes the newest loan that is neither termed nor returned. A term worker may stamp
            // it between this query and the cancel, which is the clash being exercised.
            const QVariant n = value(db, QStringLiteral("SELECT MAX(Numero) FROM emprestimos WHERE Empresa = :e AND "
                                                        "Matricula = :m AND NumResp IS NULL AND DataDevol IS NULL"),
                                     {{"e", kEntity}, {"m", matricula}});
            // The holder has no open untermed loan at the moment; the loop moves on to the next
            // holder without counting an outcome.
            if (n.isNull())
                continue;
            CancelRequest c;
            c.numero = n.toInt();
            const LoanOutcome o = rec.cancel(c);
            (o.ok() ? ok : o.kind == LoanOutcome::Refused ? refused : failed)++;
        }
        QThread::msleep(2);
    }
    std::printf("%d %d %d", ok, refused, failed);
    return 0;
}

bool concurrency(QSqlDatabase db, const db::Params &p, const Sizes &s, const QString &dir)
{
    if (!seed(db, s))
        return false;
    // The counters are read before and after the workers, and the difference is the set of numbers
    // that must appear in the logs. A NULL counter reads as 0.
    const int respBefore = value(db, QStringLiteral("SELECT COALESCE(NTEmprestimo, 0) FROM numeros WHERE registro = 1")).toInt();
    const int devBefore = value(db, QStringLiteral("SELECT COALESCE(NDEmprestimo, 0) FROM numeros WHERE registro = 1")).toInt();
    // A marker left from before would make the lender take that worker as finished, so they go
    // before any process starts.
    for (int w = 0; w < s.workers; ++w)
        QFile::remove(dir + QStringLiteral("/done%1").arg(w));
    // One process more than the term workers: main gives the lender's role to the index equal to
    // workers. The sizes are passed on so that the children compute the same holders as seed.
    const bench::WorkerTotals totals =
        bench::runWorkers(s.workers + 1, QStringLiteral("terms"), p,
                          {QStringLiteral("--dir"), dir, QStringLiteral("--workers"), QString::number(s.workers),
                           QStringLiteral("--terms"), QString::number(s.terms)});
    const int respAfter = value(db, QStringLiteral("SELECT COALESCE(NTEmprestimo, 0) FROM numeros WHERE registro = 1")).toInt();
    const int devAfter = value(db, QStringLiteral("SELECT COALESCE(NDEmprestimo, 0) FROM numeros WHERE registro = 1")).toInt();

    // The logs against the database.
    QHash<QString, int> taken; // "R12" -> times taken
    int terms = 0, mismatches = 0;
    // Counts every mismatch but prints only the first ten, so one systematic error does not flood
    // the console.
    auto mismatch = [&](const QString &why) {
        if (++mismatches <= 10)
            std::fprintf(stderr, "mismatch: %s\n", qPrintable(why));
    };
    for (int w = 0; w < s.workers; ++w) {
        QFile log(dir + QStringLiteral("/w%1.log").arg(w));
        if (!log.open(QIODevice::ReadOnly)) {
            mismatch(QStringLiteral("no log of worker %1").arg(w));
            continue;
        }
        while (!log.atEnd()) {
            const QStringList f = QString::fromUtf8(log.readLine()).trimmed().split(QLatin1Char(' '));
            if (f.size() != 6)
                continue;
            ++terms;
            const QString column = f[0] == QLatin1String("D") ? QStringLiteral("NumDevol") : QStringLiteral("NumResp");
            const int numero = f[3].toInt();
            const QChar result = f[4].at(0);
            // A number of 0 means none was taken, so it is not counted. The type letter is part of
            // the key because the two types have separate counters, and R12 and D12 are different
            // terms.
            if (numero > 0)
                ++taken[f[0] + f[3]];
            const QStringList printed = f[5] == QLatin1String("-") ? QStringList() : f[5].split(QLatin1Char(','));
            // What carries the number now.
            db::Query q(db);
            // The column name is put into the text because a bound value cannot stand for an
            // identifier; it is one of the two constants above.
            q.run(QStringLiteral("SELECT Numero, Matricula, Tipo FROM emprestimos WHERE %1 = :n").arg(column),
                  {{"n", numero}});
            QSet<QString> carrying;
            QSet<QString> owners;
            while (q.next()) {
                carrying << q.value(0).toString();
                owners << q.value(1).toString() + q.value(2).toString();
            }
            if (result == QLatin1Char('S')) {
                // Compared as sets, so order is irrelevant and both directions count: a line
                // printed but not stamped, and a loan stamped but absent from the paper. Printed
                // 101,102 with only 101 carrying the number is a mismatch.
                if (carrying != QSet<QString>(printed.begin(), printed.end()))
                    mismatch(QStringLiteral("term %1%2: printed %3, stamped %4 loans")
                                 .arg(f[0], f[3], f[5]).arg(carrying.size()));
                // Owner strings join holder and kind, such as "9LT00002F", so a term spread over
                // two holders, or two kinds of one holder, gives more than one entry.
                if (owners.size() != 1 || !owners.contains(f[2] + f[1]))
                    mismatch(QStringLiteral("term %1%2 on loans of %3 holders or kinds").arg(f[0], f[3]).arg(owners.size()));
            } else if (result != QLatin1Char('X') && !carrying.isEmpty()) {
                // Reached for R, N and E: the number was spent, yet no loan may carry it.
                mismatch(QStringLiteral("term %1%2 (%3) yet %4 loans carry it").arg(f[0], f[3], QString(result)).arg(carrying.size()));
            }
        }
    }
    // Counts the extra uses, not the numbers: one number found on three terms adds 2.
    int repeated = 0;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        if (it.value() > 1)
            repeated += it.value() - 1;
    // Every number the counters gave out is in a log.
    for (int n = respBefore + 1; n <= respAfter; ++n)
        if (!taken.contains(QStringLiteral("R%1").arg(n)))
            mismatch(QStringLiteral("responsibility number %1 taken and never reported").arg(n));
    // With the counter at 40 before and 43 after, D41, D42 and D43 must all be in the logs. Terms
    // issued by another program on the same database during the run would show up here as
    // mismatches.
    for (int n = devBefore + 1; n <= devAfter; ++n)
        if (!taken.contains(QStringLiteral("D%1").arg(n)))
            mismatch(QStringLiteral("return number %1 taken and never reported").arg(n));
    // The figure names are fixed and keep "8proc" even when --workers or the smoke run uses
    // another number of processes.
    std::printf("loan_terms_8proc_terms: %d terms\n", terms);
    std::printf("loan_terms_8proc_throughput: %.1f terms/s\n", terms / totals.secs);
    std::printf("loan_terms_8proc_refused: %d terms\n", totals.refused);
    std::printf("loan_terms_8proc_errors: %d\n", totals.failed);
    std::printf("loan_terms_8proc_repeated_numbers: %d\n", repeated);
    std::printf("loan_terms_8proc_mismatches: %d\n", mismatches);
    std::printf("loan_terms_8proc_overlap_workers: %d workers\n", totals.overlap);
    // Refusals do not fail the run, as they are an expected result of processes competing for the
    // same loans.
    return repeated == 0 && mismatches == 0 && totals.failed == 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    Sizes s = app.sizes(Sizes{.runs = 1, .workers = 3, .terms = 8}, {{"--workers", &Sizes::workers}, {"--terms", &Sizes::terms}});
    // The program starts itself again for its children, so these arguments are looked at before
    // anything is seeded; otherwise each child would run the whole benchmark.
    if (app.has(QStringLiteral("--worker")) || app.has(QStringLiteral("--export-worker"))) {
        const db::Params p = bench::workerConnection(app.args);
        if (app.has(QStringLiteral("--export-worker")))
            return exportWorker(p, app.value(QStringLiteral("--dir")));
        const int w = app.value(QStringLiteral("--worker")).toInt();
        bench::TimedSection timed;
        return w == s.workers ? lenderWorker(p, s, app.value(QStringLiteral("--dir")))
                              : termWorker(p, w, s, app.value(QStringLiteral("--dir")));
    }

    // Declared outside the callback so that it outlasts every part. It holds the PDFs, logs and
    // markers, and is deleted with its contents when main returns.
    QTemporaryDir dir;
    return app.runOnDatabase(QStringLiteral("bench_loanterms_smoke"), 1, [&](QSqlDatabase db, const db::Params &p, const QString &) {
        session().setDefaultSession();
        // The password goes to the children through the inherited environment instead of the
        // argument list, so it must be set before any process is started.
        qputenv(bench::kWorkerPasswordEnv, p.password.toUtf8());
        const QStringList exportArgs{QStringLiteral("--export-worker"), QStringLiteral("--host"), p.host,
                                     QStringLiteral("--port"), QString::number(p.port), QStringLiteral("--user"), p.user,
                                     QStringLiteral("--database"), p.database, QStringLiteral("--dir"), dir.path()};
        // --only terms|report|workers runs one part.
        const QString only = app.value(QStringLiteral("--only"));
        // An empty --only skips nothing. A name that matches no part skips all three, and the run
        // then ends well with no figures.
        const auto skip = [&only](const char *part) { return !only.isEmpty() && only != QLatin1String(part); };
        // Each part runs only if those before it succeeded. The order is free otherwise, since the
        // term and worker parts remove the seed and make their own.
        const bool done = (skip("terms") || termFigures(db, s, dir.path()))
                          && (skip("report") || reportFigures(db, s, dir.path(), exportArgs))
                          && (skip("workers") || concurrency(db, p, s, dir.path()));
        // removeSeed stands first so that the short circuit cannot skip the cleanup when a part
        // failed; a failed cleanup also makes the exit code 1.
        return removeSeed(db) && done ? 0 : 1;
    });
}
