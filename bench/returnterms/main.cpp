// Benchmark of the return terms on the benchmark database (bench/bench_server.sh
// load): the opening of the return-term window (its three grouped lists and counts),
// a 200-row EPI term with vouchers and consumed marks numbered and recorded and its
// PDF, 500 employees' EPI terms printed to PDF and recorded in one run, and eight
// workstations issuing terms for overlapping employees while returns are added
// (throughput, repeated numbers and rows found on no term or on two). Prints
// "name: value unit" lines, medians of --runs. --smoke: once, small, on a test database.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/JobWorkers.h"
#include "data/Db.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "terms/core/TermNumbering.h"
#include "terms/returnterms/core/CumulativeTerm.h"
#include "terms/returnterms/core/Protocols.h"
#include "terms/returnterms/core/ReturnTermIssue.h"
#include "terms/returnterms/core/TermLookup.h"
#include "terms/returnterms/windows/ProtocolWindow.h"
#include "terms/returnterms/windows/ReturnTermWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <cstdio>

using namespace tav;
using namespace tav::terms;

namespace {

// The index is used across processes: concurrentRun writes it into the job lines and worker reads
// it back. The arrays codes, rows and recorded follow the same order, so they must change
// together.
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};

ReturnIssueOptions options(Kind k)
{
    ReturnIssueOptions o;
    o.kind = k;
    o.title = returnTermKind(k).builtInTitle;
    // The remark marks the terms of this benchmark; the query for numbers shared by EPI and tool
    // terms filters on it.
    o.observacoes = QStringLiteral("bench");
    return o;
}

// Employees without any pending return, without any delivery pending either.
QStringList freeEmployees(QSqlDatabase db, int n, int offset)
{
    QStringList out;
    QSqlQuery q(db);
    // Rows of devolveinsumos stay in their table once on a term and just gain a NumeroTermo, so
    // only those without one count as pending. The list can be shorter than n.
    q.exec(QStringLiteral("SELECT e.Matricula FROM empregados e WHERE NOT EXISTS (SELECT 1 FROM devolveepi a WHERE "
                          "a.Matricula = e.Matricula) AND NOT EXISTS (SELECT 1 FROM devolucao d WHERE d.Matricula = "
                          "e.Matricula) AND NOT EXISTS (SELECT 1 FROM devolveinsumos s WHERE s.Matricula = e.Matricula "
                          "AND s.NumeroTermo IS NULL) ORDER BY e.Matricula DESC LIMIT %1 OFFSET %2")
               .arg(n)
               .arg(offset));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString firstCode(QSqlDatabase db, const QString &catalogue)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT MIN(Codigo) FROM %1").arg(catalogue));
    // MIN over an empty table still gives one row, holding NULL, which becomes an empty string
    // here.
    return q.next() ? q.value(0).toString() : QString();
}

// Pending-return rows: (employee, receipt, vale) per row, of one kind.
bool addReturns(QSqlDatabase db, Kind k, const QString &code, const QList<QStringList> &rows, bool consumed = false)
{
    // An INSERT without any values would be a syntax error, so nothing to add counts as success.
    if (rows.isEmpty())
        return true;
    const ReturnTermKind &rk = returnTermKind(k);
    QStringList values;
    // Each row becomes one group of values in a single INSERT. A vale of "0" gets the value 0 and
    // any other 9.5; consumed changes only the Local that is written.
    for (const QStringList &r : rows)
        values << QStringLiteral("('%1','%2',1,1,%3,%4,CURDATE(),'10:00:00','BENCH','%5','%6','C1',CURDATE() - INTERVAL 5 DAY)")
                      .arg(r.at(0), code, r.at(2), r.at(2) == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("9.5"),
                           r.at(1), consumed ? QStringLiteral("Consumível") : QStringLiteral("Almoxarifado Central"));
    // The kinds keep their pending returns in different tables with different column names, so
    // these come from the kind's description.
    return bench::execPrinted(db, QStringLiteral("INSERT INTO %1 (Matricula, %2, Quantidade, %3, Vale, ValorVale, Data, Hora, Motivo, "
                                   "Recibo, Local, Contrato, DataEntrega) VALUES ")
                        .arg(rk.ret->pendingTable, rk.ret->pendingCode, rk.ret->pendingQuantity)
                    + values.join(','));
}

// ---- worker: one workstation ---------------------------------------------------

int worker(const db::Params &p, const QString &jobsFile, const QString &pdfDir, int id)
{
    QSqlDatabase db;
    QFile f;
    if (!bench::openJobWorker(p, jobsFile, pdfDir, id, 4, &db, &f))
        return 2;
    ReturnTermIssuer issuer(db);
    QTextStream out(stdout);
    bench::TimedSection timed;
    QStringList job;
    // A job line has two fields, the index into kKinds and the employee, such as "1 00001234".
    while (bench::nextJob(f, 2, &job)) {
        const Kind k = kKinds[job.at(0).toInt()];
        const QChar l = returnTermKind(k).term->letter;
        // One employee per call. If the partner workstation has already put this employee's rows
        // on a term, there may be nothing left to issue.
        const ReturnIssueOutcome o = issuer.registraTermos({job.at(1)}, options(k), IssueContext{});
        // Numbers drawn and terms recorded are reported apart: the parent looks for repeats among
        // the drawn ones and counts its terms from the recorded ones.
        for (int t : o.taken)
            out << "taken " << l << ' ' << t << '\n';
        for (int t : o.numbers)
            out << "ok " << l << ' ' << t << '\n';
    }
    out.flush();
    return 0;
}

// ---- the concurrent run ----------------------------------------------------------

using ConcurrentResult = bench::TermRun;

// Seeds pending returns, lets the workstations issue terms while more are added, and then looks up
// where every seeded row ended. It returns false only when the data cannot be set up; repeats and
// mismatches are left in res for the caller.
bool concurrentRun(QSqlDatabase db, const db::Params &p, int run, int procs, int termsPerProc, const QString &program,
                   ConcurrentResult *res)
{
    // Pairs of workstations share every second employee.
    const int distinct = procs * termsPerProc / 2 + procs * termsPerProc / 4;
    // With 8 workstations of 60 terms there are 480 jobs. Half have an employee of their own (240)
    // and half share one between two (120), so 360 employees are needed.
    const QStringList free = freeEmployees(db, distinct, 0);
    if (free.size() < distinct) {
        std::fprintf(stderr, "only %lld free employees, %d needed\n", (long long)free.size(), distinct);
        return false;
    }
    const QString codes[3] = {firstCode(db, "epi"), firstCode(db, "itens"), firstCode(db, "insumos")};
    QVector<QStringList> jobs(procs);
    QHash<QString, int> kindOf;
    bench::JobEmployees employees(free, termsPerProc);
    for (int pr = 0; pr < procs; ++pr)
        for (int j = 0; j < termsPerProc; ++j) {
            const QString emp = employees.of(pr, j, j % 2 == 0);
            // The kind is fixed the first time an employee turns up. The second workstation of a
            // pair thus asks for the same kind and competes for the same rows.
            if (!kindOf.contains(emp))
                kindOf.insert(emp, j % 3);
            jobs[pr] << QString::number(kindOf.value(emp)) + QLatin1Char(' ') + emp;
        }
    // Receipts: "Q", the run in base 36, "-", the row.
    const QString tag = QStringLiteral("Q%1-").arg(QString::number(run, 36).rightJustified(4, QLatin1Char('0')));
    // Counts every row seeded in this run. It numbers the receipts, and at the end it is the
    // number of receipts that must be found.
    int line = 0;
    // Adds the given number of rows to each employee, every third row with a voucher. For 360
    // employees the first call adds 1080 rows and the five later rounds 1800 more, 2880 in all.
    auto seed = [&](int perEmployee) {
        QList<QStringList> rows[3];
        for (auto it = kindOf.cbegin(); it != kindOf.cend(); ++it)
            for (int l = 0; l < perEmployee; ++l) {
                ++line;
                rows[it.value()] << QStringList{it.key(), tag + QString::number(line), line % 3 ? "0" : "1"};
            }
        for (int k = 0; k < 3; ++k)
            if (!addReturns(db, kKinds[k], codes[k], rows[k]))
                return false;
        return true;
    };
    // The first rows must be there before the workstations start, so that there is something to
    // issue.
    if (!seed(3))
        return false;

    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    bench::WorkerPool ps = bench::startJobWorkers(program, jobs, dir.path(), p);
    // Returns keep coming while the terms are issued.
    for (int round = 0; round < 5; ++round) {
        // The pauses spread the new rows over the issuing. A row that arrives after its employee's
        // term simply stays pending, which the check below accepts.
        QThread::msleep(50);
        if (!seed(1))
            return false;
    }
    QHash<QString, int> takenCount; // "R:n" (EPI, tools) or "I:n" -> times taken
    QSet<QString> ok;
    ps.waitAll();
    for (const auto &proc : ps) {
        for (const QString &l : QString::fromLatin1(proc->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = l.split(' ');
            // Lines without exactly three fields are not about terms and are passed over.
            if (f.size() != 3)
                continue;
            const QString counter = f.at(1) == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("R");
            if (f.at(0) == QLatin1String("taken"))
                takenCount[counter + ':' + f.at(2)] += 1;
            else if (f.at(0) == QLatin1String("ok"))
                ok.insert(f.at(1) + ':' + f.at(2));
        }
    }
    res->overlap = ps.overlap();
    res->seconds = t.elapsed() / 1000.0;
    res->terms = int(ok.size());
    res->repeated += bench::repeatedTakes(takenCount);
    // An EPI and a tool return term of one number (they share NumeroDevol).
    res->repeated += int(bench::countOf(db, "SELECT COUNT(*) FROM registrode_epi e JOIN registrosdevresp f ON f.Numero = e.Numero "
                                    "AND f.Tipo = 'D' AND f.Observacoes = 'bench' WHERE e.Tipo = 'D' AND e.Observacoes = 'bench'"));
    // Each tagged row: still pending, or on exactly one recorded term of its employee.
    const QString like = QStringLiteral("'%1%%'").arg(tag);
    // receipt -> numbers (0: pending)
    auto rows = [&](const QString &sql) { return bench::numbersByReceipt(db, sql, like); };
    int mism = 0;
    QSet<QString> seen;
    const QString recorded[3] = {"registrode_epi", "registrosdevresp", "reginsumos"};
    for (int k = 0; k < 3; ++k) {
        const ReturnTermKind &rk = returnTermKind(kKinds[k]);
        const auto pend = rows(k == 2 ? QStringLiteral("SELECT Recibo, 0 FROM devolveinsumos WHERE NumeroTermo IS NULL AND Recibo LIKE %1")
                                      : QStringLiteral("SELECT Recibo, 0 FROM ") + rk.ret->pendingTable + " WHERE Recibo LIKE %1");
        // EPI and tool rows move to a history table, the others stay where they are with their
        // NumeroTermo set. The join asks for a term of the same employee, so a row on somebody
        // else's term is not found. The last "%1" is appended after arg, which would otherwise
        // fill it with the table name; it is left for the receipt pattern.
        const auto done = rows(k == 2 ? QStringLiteral("SELECT p.Recibo, p.NumeroTermo FROM devolveinsumos p JOIN reginsumos r ON "
                                                       "r.Tipo = 'D' AND r.Numero = p.NumeroTermo AND r.Matricula = p.Matricula "
                                                       "WHERE p.NumeroTermo IS NOT NULL AND p.Recibo LIKE %1")
                                      : QStringLiteral("SELECT h.Recibo, h.NumeroDevol FROM %1 h JOIN %2 r ON r.Tipo = 'D' AND "
                                                       "r.Numero = h.NumeroDevol AND r.Matricula = h.Matricula WHERE h.Recibo LIKE ")
                                                .arg(rk.ret->historyTable, recorded[k]) + "%1");
        QSet<QString> keys;
        for (auto it = pend.cbegin(); it != pend.cend(); ++it)
            keys.insert(it.key());
        for (auto it = done.cbegin(); it != done.cend(); ++it)
            keys.insert(it.key());
        for (const QString &key : keys) {
            seen.insert(key);
            // The key comes from one of the two maps, so the sum is at least 1. It is 2 when a row
            // is on two terms, or on a term and still pending.
            if (pend.value(key).size() + done.value(key).size() != 1)
                ++mism;
        }
    }
    // Rows found nowhere do not appear in the maps, so they are added here: 2880 seeded and 2878
    // seen make 2 more mismatches.
    mism += int(std::abs(qint64(seen.size()) - line));
    res->mismatches = mism;
    std::fprintf(stderr, "run %d: %d terms, %d rows, %.2f s\n", run, res->terms, line, res->seconds);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    QCommandLineParser cl;
    bench::TermBench tb;
    // A code of 0 or more means that the process has finished, for instance as a worker, and ends
    // with it. A negative one means that the figures are to be run here.
    if (const int code = bench::startTermBench(app, cl, {{"terms", "terms each workstation issues", "n", "60"},
                                                         {"all", "employees of the all-terms run", "n", "500"}},
                                               worker, QStringLiteral("bench_returnterms_smoke"), &tb); code >= 0)
        return code;
    auto &[smoke, runs, procs, p, db, smokeName] = tb;
    const int termsPerProc = smoke ? 4 : cl.value("terms").toInt();
    const int allCount = smoke ? 5 : cl.value("all").toInt();
    const int bigLines = smoke ? 20 : 200;
    // Takes all the PDFs and is deleted with its contents when main ends.
    QTemporaryDir dir;

    // The window: its three lists and their counts.
    {
        // An empty handler, so that no preview opens and waits for a user.
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
        std::vector<double> open;
        for (int r = 0; r < runs + 1; ++r) { // the first run warms up
            QElapsedTimer t;
            t.start();
            auto *w = new ReturnTermWindow(db, nullptr, dir.filePath("Zodi.ini"));
            w->show();
            // Handles the events that show() queued, so the first painting is part of the time.
            QCoreApplication::processEvents();
            if (r)
                open.push_back(t.elapsed());
            // Deleted after the time is taken, so closing is not counted and the next round opens
            // a new window.
            delete w;
        }
        std::printf("returnterm_open: %.0f ms\n", bench::median(open));
    }

    // A 200-row EPI term: every other row with a voucher, every fourth consumed.
    {
        const QString code = firstCode(db, "epi");
        std::vector<double> rec, pdf;
        for (int r = 0; r < runs; ++r) {
            const QString emp = freeEmployees(db, 1, 0).value(0);
            QList<QStringList> normal, consumed;
            // Of 200 rows, 50 are consumed and 100 have a voucher. The consumed ones are rows 3,
            // 7, 11 and so on, all odd, so each of them has a voucher too.
            for (int i = 0; i < bigLines; ++i)
                (i % 4 == 3 ? consumed : normal) << QStringList{emp, QStringLiteral("G%1").arg(i), i % 2 ? "1" : "0"};
            // Two calls, because addReturns writes one Local for all the rows it is given.
            if (!addReturns(db, Kind::Epi, code, normal) || !addReturns(db, Kind::Epi, code, consumed, true))
                return 1;
            // The consumed rows the returns wrote.
            if (!bench::execPrinted(db, QStringLiteral("INSERT INTO consumidos (Codigo, Matricula, Quantidade, DataBaixa, Tipo, Hora, Local) "
                                         "SELECT Codigo, Matricula, Quantidade, Data, 'E', Hora, 'Almoxarifado Central' FROM "
                                         "devolveepi WHERE Matricula = '%1' AND Local = 'Consumível'")
                              .arg(emp)))
                return 1;
            ReturnTermData data(db);
            const ReturnTermKind &k = returnTermKind(Kind::Epi);
            QElapsedTimer t;
            t.start();
            ReturnDocumentInput in;
            // Just a number to print: the recording below takes its own from the counter. The PDF
            // time also includes reading the employee, company, lines and contract.
            in.numero = 999999;
            in.employee = TermData(db).employee(emp);
            in.company = TermData(db).company(in.employee.empresa, QString());
            in.lines = data.pendingLines(k, emp);
            in.contrato = data.contract(in.lines);
            in.title = k.builtInTitle;
            {
                report::PreparedReport prep(buildReturnTermReport(in));
                report::savePdf(prep, dir.filePath(QStringLiteral("big%1.pdf").arg(r)));
            }
            pdf.push_back(t.elapsed());
            // The recording time starts afresh here and covers both taking the number and writing
            // the term. The lines are the ones already read for the PDF.
            t.restart();
            const TakenNumber n = TermNumbering(db).take(*k.term, TermType::Return);
            const ReturnRecordResult rr = ReturnTermRecorder(db).registra(k, n.numero, emp, in.lines, "bench");
            rec.push_back(t.elapsed());
            if (!rr.ok) {
                std::fprintf(stderr, "record: %s\n", qPrintable(rr.message));
                return 1;
            }
        }
        std::printf("returnterm_%d_record: %.0f ms\n", bigLines, bench::median(rec));
        std::printf("returnterm_%d_pdf: %.0f ms\n", bigLines, bench::median(pdf));
    }

    // Every employee's EPI term in one run ("Impressão Todos os termos"), to PDF.
    {
        const QStringList emps = freeEmployees(db, allCount, 0);
        const QString code = firstCode(db, "epi");
        QList<QStringList> rows;
        // Three rows for each employee, the first with a voucher: 1500 rows for 500 employees.
        for (const QString &e : emps)
            for (int i = 0; i < 3; ++i)
                rows << QStringList{e, QStringLiteral("A%1").arg(i), i == 0 ? "1" : "0"};
        if (!addReturns(db, Kind::Epi, code, rows))
            return 1;
        int n = 0;
        // Each document is really written, so the time per term includes its PDF. The names go
        // round from all0 to all3, so at most four of these files take up space.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) {
            report::savePdf(r, dir.filePath(QStringLiteral("all%1.pdf").arg(n++ % 4)));
        });
        QElapsedTimer t;
        t.start();
        const ReturnIssueOutcome o = ReturnTermIssuer(db).registraTermos(emps, options(Kind::Epi), IssueContext{});
        const double ms = t.elapsed();
        // Compared with the employees found, which can be fewer than asked for.
        if (o.numbers.size() != emps.size()) {
            std::fprintf(stderr, "all terms: %lld of %lld recorded\n", (long long)o.numbers.size(), (long long)emps.size());
            return 1;
        }
        std::printf("returnterm_all_epi_terms: %lld\n", (long long)emps.size());
        std::printf("returnterm_all_epi_per_term: %.1f ms\n", ms / std::max<qsizetype>(1, emps.size()));
        // The handler above refers to n, which ends with this block, so it has to be replaced
        // before leaving.
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
    }

    // Eight workstations at once, while returns are added.
    {
        if (!bench::repeatTermRuns("returnterm_concurrent", runs, concurrentRun, db, p, procs, termsPerProc,
                                   app.applicationFilePath()))
            return 1;
    }
    // The look-up by receipt (TForm78): six statements.
    {
        QString recibo;
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT Recibo FROM historicoenvios WHERE Recibo IS NOT NULL ORDER BY Contador DESC LIMIT 1"));
            if (q.next())
                recibo = q.value(0).toString();
        }
        std::vector<double> ms;
        TermLookup lookup(db);
        // One round more than asked for; the first warms up and is not counted.
        for (int r = 0; r < runs + 1; ++r) {
            QVector<LookupRow> rows;
            QElapsedTimer t;
            t.start();
            lookup.filtrar2(recibo, &rows);
            // Taken from nanoseconds because elapsed() gives whole milliseconds, too coarse for a
            // short look-up.
            if (r)
                ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("termlookup_receipt: %.1f ms\n", bench::median(ms));
    }

    // The protocols' filter over the generated protocols (20,000 entries at full size),
    // one keystroke each in the window: the count and the grid's first page.
    {
        std::printf("protocol_entries: %lld\n", bench::countOf(db, QStringLiteral("SELECT COUNT(*) FROM protocolo")));
        ProtocolWindow w(db);
        w.show();
        QApplication::processEvents();
        w.semData(3)->setChecked(true);
        std::vector<double> ms, full;
        const QString typed = QStringLiteral("portaria 1");
        // The text has ten characters, so a round gives ten timings, from "p" to "portaria 1", and
        // the median is over all these lengths. Round 0 is left out.
        for (int r = 0; r < runs + 1; ++r)
            for (int c = 1; c <= typed.size(); ++c) {
                QElapsedTimer t;
                t.start();
                w.filtro(3)->setText(typed.left(c));
                // Processes what the change of text queued, such as repainting, within the time of
                // the keystroke.
                QApplication::processEvents();
                if (r)
                    ms.push_back(t.nsecsElapsed() / 1e6);
            }
        std::printf("protocol_filter: %.1f ms a keystroke\n", bench::median(ms));
        // Both figures describe the filter after the last keystroke: the rows that match, and
        // those the grid has loaded so far.
        std::printf("protocol_filter_rows: %d\n", w.totalFiltrados());
        std::printf("protocol_filter_rows_read: %d\n", w.filtrados()->rowCount());
        // The whole filtered list read at once, as printing it does.
        Protocols protocols(db);
        // The same typed prefixes go straight to the query class, without the window, so the two
        // medians can be set against each other.
        for (int r = 0; r < runs + 1; ++r)
            for (int c = 1; c <= typed.size(); ++c) {
                ProtocolFilter f;
                f.entreguePara = typed.left(c);
                f.semArquiva = true;
                QElapsedTimer t;
                t.start();
                bool ok = false;
                protocols.filtrar(f, &ok);
                if (r)
                    full.push_back(t.nsecsElapsed() / 1e6);
            }
        std::printf("protocol_filter_whole_list: %.1f ms a keystroke\n", bench::median(full));
    }

    // One month's collective EPI term, and a year of it printed.
    {
        QDate newest;
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT MAX(Data) FROM historicoenvios WHERE Tipo = 'E'"));
            if (q.next())
                newest = q.value(0).toDate();
        }
        // The period ends at the newest delivery and not today, so the month has rows even if the
        // data is old. An empty table falls back to today.
        const QDate to = newest.isValid() ? newest : QDate::currentDate();
        // An end on 15 May gives 16 April to 15 May. addMonths stops at the month's last day, so
        // 31 March goes to the end of February and the period starts on 1 March.
        const QDate from = to.addMonths(-1).addDays(1);
        CumulativeTerm term(db);
        std::vector<double> rowsMs;
        QVector<CumulativeLine> month;
        for (int r = 0; r < runs + 1; ++r) {
            QElapsedTimer t;
            t.start();
            // The rows of the last round are kept for the PDF below.
            month = term.coletivo(Kind::Epi, from, to);
            if (r)
                rowsMs.push_back(t.elapsed());
        }
        std::printf("cumulative_month_rows: %lld\n", (long long)month.size());
        std::printf("cumulative_month: %.0f ms\n", bench::median(rowsMs));
        QElapsedTimer t;
        t.start();
        int pages = 0;
        {
            report::PreparedReport prep(term.relatorio(Kind::Epi, month, QString(), {}, QStringLiteral("Período"), false));
            report::savePdf(prep, dir.filePath(QStringLiteral("month.pdf")), nullptr, &pages);
        }
        // The time covers building the report as well as saving it. The lower bound of 1 avoids
        // dividing by zero pages.
        std::printf("cumulative_month_pdf_per_page: %.1f ms\n", double(t.elapsed()) / std::max(1, pages));
        // The year is not timed. It gives its rows and pages, and it comes before the memory
        // figure, so a full run's peak includes it.
        if (!smoke) {
            const QVector<CumulativeLine> year = term.coletivo(Kind::Epi, to.addYears(-1).addDays(1), to);
            int yearPages = 0;
            {
                report::PreparedReport prep(term.relatorio(Kind::Epi, year, QString(), {}, QStringLiteral("Período"), false));
                report::savePdf(prep, dir.filePath(QStringLiteral("year.pdf")), nullptr, &yearPages);
            }
            std::printf("cumulative_year_rows: %lld\n", (long long)year.size());
            std::printf("cumulative_year_pages: %d\n", yearPages);
        }
        std::printf("cumulative_peak_rss: %.0f MB\n", bench::peakRssMb());
    }

    return tb.finish(0);
}
