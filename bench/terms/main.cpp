// Benchmark of the custody terms on the benchmark database (bench/bench_server.sh
// load): eight workstations issuing terms at once (throughput, repeated numbers and
// mismatches found by a final check), a 200-line EPI term rendered and registered,
// and the opening of the issue and reprint windows. Prints "name: value unit" lines,
// medians of --runs. With --smoke it runs once, small, on a tiny test database.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/JobWorkers.h"
#include "data/Db.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "terms/core/TermIssue.h"
#include "terms/core/TermNumbering.h"
#include "terms/windows/TermIssueWindow.h"
#include "terms/windows/TermReprintWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace tav;
using namespace tav::terms;

namespace {


// Maps a kind index to its letter: 0 gives E, 1 gives F, 2 gives I. The code and catalogue arrays
// in concurrentRun use the same order, so the three must change together.
QString kindLetter(int k) { return QStringLiteral("EFI").mid(k, 1); }

// The remark "bench" is also a search key: the join in concurrentRun that looks for numbers
// registered twice filters on Observacoes = 'bench'. With another text here that join would find
// nothing and report zero.
terms::IssueOptions issueOptions(Kind k)
{
    IssueOptions o;
    o.kind = k;
    o.observacoes = QStringLiteral("bench");
    return o;
}

// ---- worker: one workstation ---------------------------------------------------

int worker(const db::Params &p, const QString &jobsFile, const QString &pdfDir, int id)
{
    QSqlDatabase db;
    QFile f;
    // Exit code 2 is returned before any job is read, so a worker that can't open its job prints
    // no result lines.
    if (!bench::openJobWorker(p, jobsFile, pdfDir, id, 0, &db, &f))
        return 2;
    TermIssuer issuer(db, Origin::Issue);
    IssueContext ctx;
    QTextStream out(stdout);
    bench::TimedSection timed;
    QStringList job;
    // A job has two fields, the kind letter and the employee, in the form that concurrentRun
    // writes them, such as "E 1234".
    while (bench::nextJob(f, 2, &job)) {
        const TermKind *k = termKindFromLetter(job.at(0));
        const IssueOutcome o = issuer.emiteTermos({job.at(1)}, Mode::Issue, issueOptions(k->kind), ctx);
        // Results go to stdout as three words: outcome, kind letter, number. The parent splits on
        // spaces and drops lines with another number of words, so this shape must stay in step
        // with its parser.
        for (int t : o.taken)
            out << "taken " << k->letter << ' ' << t << '\n';
        for (int t : o.numbers)
            out << "ok " << k->letter << ' ' << t << '\n';
        // After a stopped issue, numbers taken but not registered are reported. With 7 and 8 taken
        // and 7 registered, "failed E 8" is printed, and the final check then accepts 8 as
        // accounted for. Without a stop nothing is printed here, so an unregistered number counts
        // as a mismatch.
        if (o.stopped)
            for (int t : o.taken)
                if (!o.numbers.contains(t))
                    out << "failed " << k->letter << ' ' << t << '\n';
    }
    out.flush();
    return 0;
}

// ---- the concurrent run ----------------------------------------------------------

using ConcurrentResult = bench::TermRun;

QString counterOfLetter(QChar l) { return l == QLatin1Char('I') ? QStringLiteral("I") : QStringLiteral("R"); }

// Seeds pending lines, lets the worker processes issue them, then compares their output with the
// tables. It returns false when there are too few employees or an insert fails. Mismatches and
// repeated numbers are left in res and still return true, so the caller has to look at them.
bool concurrentRun(QSqlDatabase db, const db::Params &p, int run, int procs, int termsPerProc, const QString &program,
                   ConcurrentResult *res)
{
    // Employees without any pending line, a slice of their own for each run.
    const int shared = termsPerProc / 4;
    // Shared jobs need one employee per pair of processes, the others one per process. With 8
    // processes and 100 terms, shared is 25, so 8 * 75 + 4 * 25 = 700 employees are needed.
    const int distinct = procs * (termsPerProc - shared) + (procs / 2) * shared;
    QStringList free;
    {
        QSqlQuery q(db);
        // An insumos line counts as pending while its NumeroTermo is null or 0, since that table
        // holds both states. Leaving out employees with pending lines of any kind means that the
        // lines seeded below are their only pending ones.
        q.exec(QStringLiteral("SELECT e.Matricula FROM empregados e WHERE NOT EXISTS (SELECT 1 FROM aenviarepi a WHERE "
                              "a.Matricula = e.Matricula) AND NOT EXISTS (SELECT 1 FROM ferramentas f WHERE f.Matricula = "
                              "e.Matricula) AND NOT EXISTS (SELECT 1 FROM saidainsumos s WHERE s.Matricula = e.Matricula "
                              "AND (s.NumeroTermo IS NULL OR s.NumeroTermo = 0)) ORDER BY e.Matricula LIMIT %1")
                   .arg(distinct));
        while (q.next())
            free << q.value(0).toString();
    }
    if (free.size() < distinct) {
        std::fprintf(stderr, "only %lld free employees, %d needed\n", (long long)free.size(), distinct);
        return false;
    }
    // One existing article code per kind, the highest of its catalogue, at the same index as the
    // kind.
    QString code[3];
    const char *catalogue[3] = {"epi", "itens", "insumos"};
    for (int k = 0; k < 3; ++k) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT MAX(Codigo) FROM %1").arg(QLatin1String(catalogue[k])));
        q.next();
        code[k] = q.value(0).toString();
    }
    // Jobs: process pairs (0,1), (2,3), ... share every fourth job's employee and kind.
    QVector<QStringList> jobs(procs);
    // Keyed by employee, so an employee shared by two processes is entered once and gets one set
    // of lines, although both have a job for them. The two then compete for the same pending
    // lines.
    QHash<QString, int> jobKind; // employee -> kind
    bench::JobEmployees employees(free, termsPerProc);
    for (int pr = 0; pr < procs; ++pr)
        for (int j = 0; j < termsPerProc; ++j) {
            const int k = j % 3;
            // Every fourth job is shared. As kinds go in steps of three, shared jobs pass through
            // all of them: job 0 is E, job 4 is F, job 8 is I. With fewer than four terms per
            // process, shared is 0 and nothing is shared.
            const QString emp = employees.of(pr, j, j % 4 == 0 && shared > 0);
            jobKind.insert(emp, k);
            jobs[pr] << kindLetter(k) + QLatin1Char(' ') + emp;
        }
    // Three pending lines per employee and kind, tagged by their receipt.
    // Receipts hold 10 characters: "B", the run in base 36, "-", the line.
    const QString tag = QStringLiteral("B%1-").arg(QString::number(run, 36).rightJustified(4, QLatin1Char('0')));
    QStringList epi, tool, misc;
    int line = 0;
    for (auto it = jobKind.cbegin(); it != jobKind.cend(); ++it)
        for (int l = 0; l < 3; ++l) {
            // The line number runs on across all kinds, so a receipt is unique over the three
            // tables and line ends up as the number of lines seeded, which the final check
            // compares with what it finds.
            const QString rec = QStringLiteral("'%1%2'").arg(tag).arg(++line);
            const QString m = QStringLiteral("'%1'").arg(it.key());
            if (it.value() == 0)
                epi << QStringLiteral("(%1,'%2',CURDATE(),'08:00:00',1,%3,'BENCH','CA-1')").arg(m, code[0], rec);
            else if (it.value() == 1)
                tool << QStringLiteral("(%1,'%2',CURDATE(),'08:00:00',1,%3,'BENCH')").arg(m, code[1], rec);
            else
                misc << QStringLiteral("(%1,'%2',CURDATE(),'08:00:00',1,%3,'BENCH',NULL)").arg(m, code[2], rec);
        }
    // A kind without rows is skipped, because an INSERT with nothing after VALUES is not valid
    // SQL. That happens when there are fewer than three terms per process.
    if ((!epi.isEmpty() && !bench::execPrinted(db, "INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Quantidade, Recibo, "
                                     "Motivo, CA) VALUES " + epi.join(',')))
        || (!tool.isEmpty() && !bench::execPrinted(db, "INSERT INTO ferramentas (Matricula, Codigo, Data, Hora, Quantidade, Recibo, "
                                         "Motivo) VALUES " + tool.join(',')))
        || (!misc.isEmpty() && !bench::execPrinted(db, "INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Quantidade, Recibo, "
                                         "Motivo, NumeroTermo) VALUES " + misc.join(','))))
        return false;

    QTemporaryDir dir;
    QElapsedTimer t;
    // The clock starts after the seeding, so the inserts are not part of the measured time.
    t.start();
    bench::WorkerPool ps = bench::startJobWorkers(program, jobs, dir.path(), p);
    // Counts come from the "taken" lines of all workers together, which shows a number handed to
    // two processes even if one of them failed to register it.
    QHash<QString, int> takenCount; // counter:number -> times taken
    QSet<QString> ok, failed;
    ps.waitAll();
    for (const auto &proc : ps) {
        const QStringList lines = QString::fromLatin1(proc->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString &l : lines) {
            const QStringList f = l.split(' ');
            if (f.size() != 3)
                continue;
            // Two keys are built from each line. "taken F 12" is counted under R:12, by counter,
            // while "ok F 12" is stored as F:12, by letter, because registration and failure
            // belong to a kind.
            const QString key = counterOfLetter(f.at(1).at(0)) + QLatin1Char(':') + f.at(2);
            const QString full = f.at(1) + QLatin1Char(':') + f.at(2);
            if (f.at(0) == QLatin1String("taken"))
                takenCount[key] += 1;
            else if (f.at(0) == QLatin1String("ok"))
                ok.insert(full);
            else
                failed.insert(full);
        }
    }
    res->overlap = ps.overlap();
    // Includes starting the processes and reading their output, but not the checks that follow.
    res->seconds = t.elapsed() / 1000.0;
    res->terms = int(ok.size());
    res->repeated = bench::repeatedTakes(takenCount);
    // A number registered under both EPI and tools (they share one counter).
    res->repeated += int(bench::countOf(db, QStringLiteral("SELECT COUNT(*) FROM registrode_epi e JOIN registrosdevresp f ON "
                                                   "f.Numero = e.Numero AND f.Tipo = 'R' AND f.Observacoes = 'bench' "
                                                   "WHERE e.Tipo = 'R' AND e.Observacoes = 'bench'")));
    // Each seeded line on exactly one term or still pending: the tagged rows read once
    // per table, compared here.
    const QString like = QStringLiteral("'%1%%'").arg(tag);
    int mism = 0;
    // receipt -> numbers (0: pending)
    auto rows = [&](const QString &sql) { return bench::numbersByReceipt(db, sql, like); };
    const auto pendE = rows("SELECT Recibo, 0 FROM aenviarepi WHERE Recibo LIKE %1");
    const auto pendF = rows("SELECT Recibo, 0 FROM ferramentas WHERE Recibo LIKE %1");
    const auto custE = rows("SELECT Recibo, NumeroResp FROM envioepi WHERE Recibo LIKE %1");
    const auto custF = rows("SELECT Recibo, NumeroResp FROM envioferramenta WHERE Recibo LIKE %1");
    // Insumos lines stay in one table when issued, so a single query gives both states: 0 is
    // pending, any other value is the term number.
    const auto miscRows = rows("SELECT Recibo, COALESCE(NumeroTermo, 0) FROM saidainsumos WHERE Recibo LIKE %1");
    const auto histE = rows("SELECT Recibo, NumeroTermo FROM historicoenvios WHERE Tipo = 'E' AND Recibo LIKE %1");
    const auto histF = rows("SELECT Recibo, NumeroTermo FROM historicoenvios WHERE Tipo = 'F' AND Recibo LIKE %1");
    const auto histI = rows("SELECT Recibo, NumeroTermo FROM historicoenvios WHERE Tipo = 'I' AND Recibo LIKE %1");
    // Receipts found pending or in custody. One that survives in historicoenvios alone is not
    // added, so it shows up as a difference from the number of lines seeded.
    QSet<QString> seen;
    // For E and F lines, which change tables when issued. A receipt must have exactly one row in
    // the two tables together, and its history must equal its custody numbers. Custody 41 with
    // history 41 passes, as does pending with no history. Pending with history 41, or both pending
    // and in custody, is a mismatch.
    auto check = [&](const QHash<QString, QList<qint64>> &pend, const QHash<QString, QList<qint64>> &cust,
                     const QHash<QString, QList<qint64>> &hist) {
        QSet<QString> keys;
        for (auto it = pend.cbegin(); it != pend.cend(); ++it)
            keys.insert(it.key());
        for (auto it = cust.cbegin(); it != cust.cend(); ++it)
            keys.insert(it.key());
        for (const QString &k : keys) {
            seen.insert(k);
            const int n = int(pend.value(k).size() + cust.value(k).size());
            const QList<qint64> h = hist.value(k);
            if (n != 1 || h != cust.value(k))
                ++mism;
        }
    };
    check(pendE, custE, histE);
    check(pendF, custF, histF);
    for (auto it = miscRows.cbegin(); it != miscRows.cend(); ++it) {
        seen.insert(it.key());
        const qint64 num = it.value().value(0);
        const QList<qint64> h = histI.value(it.key());
        // The same rule for a single table: one row per receipt, no history while the number is 0,
        // otherwise exactly one history entry with that number.
        if (it.value().size() != 1 || (num == 0 ? !h.isEmpty() : h != QList<qint64>{num}))
            ++mism;
    }
    // The lines seeded and the lines found must agree.
    mism += int(std::abs(qint64(seen.size()) - line));
    // Every number taken is registered or was reported.
    for (auto it = takenCount.cbegin(); it != takenCount.cend(); ++it) {
        const QString counter = it.key().section(':', 0, 0);
        const QString n = it.key().section(':', 1);
        // A key of counter R doesn't tell which kind took the number, so a failure under either E
        // or F explains it.
        const bool reported = counter == QLatin1String("I") ? failed.contains("I:" + n)
                                                            : failed.contains("E:" + n) || failed.contains("F:" + n);
        // The count must be exactly 1. For counter R both registers are added up, so a number
        // present in each gives 2 and, unless reported as failed, is a mismatch.
        const bool registered = counter == QLatin1String("I")
                                    ? bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM reginsumos WHERE Tipo = 'R' AND Numero = :n"),
                                                        {{"n", n}}).toLongLong() == 1
                                    : bench::queryValue(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM registrode_epi WHERE Tipo = 'R' AND Numero = :n) "
                                                                           "+ (SELECT COUNT(*) FROM registrosdevresp WHERE Tipo = 'R' AND Numero = :n2)"),
                                                        {{"n", n}, {"n2", n}}).toLongLong() == 1;
        if (!reported && !registered)
            ++mism;
    }
    res->mismatches = mism;
    std::fprintf(stderr, "run %d: %d registered, %lld reported, %.2f s\n", run, res->terms,
                 (long long)failed.size(), res->seconds);
    return true;
}

// ---- single figures ------------------------------------------------------------------

QString freeEmployee(QSqlDatabase db, int skip)
{
    // Goes from the highest Matricula down, and looks at pending EPI lines alone. Passing the run
    // index as skip gives each run another employee, whether or not the former one is free again.
    // The result is empty when no employee is left.
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT e.Matricula FROM empregados e WHERE NOT EXISTS (SELECT 1 FROM aenviarepi a WHERE "
                          "a.Matricula = e.Matricula) ORDER BY e.Matricula DESC LIMIT 1 OFFSET %1")
               .arg(skip));
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    QCommandLineParser cl;
    bench::TermBench tb;
    // A code of zero or more ends the program at once with that code, a negative one lets the
    // benchmark go on. worker is handed over because concurrentRun starts this same executable for
    // its workstations.
    if (const int code = bench::startTermBench(app, cl, {{"terms", "terms each workstation issues", "n", "100"}}, worker,
                                               QStringLiteral("bench_terms_smoke"), &tb); code >= 0)
        return code;
    // The names are bound to the members of tb by position and by reference, so they must follow
    // the order in which TermBench declares them.
    auto &[smoke, runs, procs, p, db, smokeName] = tb;
    // A smoke run ignores --terms. Eight terms still give two shared jobs per process, so the
    // competing case is covered there too.
    const int termsPerProc = smoke ? 8 : cl.value("terms").toInt();
    const int bigLines = smoke ? 20 : 200;
    report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {}); // windows open no preview here

    // Eight workstations at once.
    if (!bench::repeatTermRuns("terms_8proc", runs, concurrentRun, db, p, procs, termsPerProc, app.applicationFilePath()))
        return 1;

    // A 200-line EPI term: rendered to PDF, then registered.
    {
        QString code;
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT MIN(Codigo) FROM epi"));
            q.next();
            code = q.value(0).toString();
        }
        std::vector<double> pdf, reg;
        QTemporaryDir dir;
        for (int r = 0; r < runs; ++r) {
            const QString emp = freeEmployee(db, r);
            QStringList rows;
            // The lines share one code and differ in quantity, from 1 up, and in receipt, from R0
            // up. These receipts don't begin with B, so the tag patterns of the concurrent runs
            // don't match them.
            for (int i = 0; i < bigLines; ++i)
                rows << QStringLiteral("('%1','%2',CURDATE(),'08:00:00',%3,'R%4','BENCH','CA-1')").arg(emp, code).arg(i + 1).arg(i);
            if (!bench::execPrinted(db, "INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Quantidade, Recibo, Motivo, CA) VALUES "
                              + rows.join(',')))
                return 1;
            TermData data(db);
            QElapsedTimer t;
            // The PDF figure covers reading the employee, company and pending lines as well as
            // building and saving the document.
            t.start();
            DocumentInput in;
            // Used for the rendered document alone. The registration below uses the number taken
            // from the counter.
            in.numero = 999999;
            in.employee = data.employee(emp);
            in.company = data.company(in.employee.empresa, QString());
            in.lines = data.pendingLines(epiTerm(), emp, {}, LineOrder::Code);
            in.contrato = data.pendingContract(epiTerm(), emp);
            in.title = epiTerm().builtInTitle;
            {
                report::PreparedReport prep(buildTermReport(in));
                int pages = 0;
                report::savePdf(prep, dir.filePath(QStringLiteral("big%1.pdf").arg(r)), nullptr, &pages);
            }
            pdf.push_back(t.elapsed());
            // Taken between the two measurements: the clock restarts afterwards, so the
            // registration figure leaves out the wait for a number.
            const TakenNumber n = TermNumbering(db).take(epiTerm());
            t.restart();
            const RegistrationResult rr = TermRegistration(db).registra(epiTerm(), n.numero, in.employee, in.lines, "bench");
            reg.push_back(t.elapsed());
            if (!rr.ok) {
                std::fprintf(stderr, "registration: %s\n", qPrintable(rr.message));
                return 1;
            }
        }
        // The line count is part of the figure's name, so a smoke run prints terms_epi20_pdf and
        // can't be mistaken for the 200-line result.
        std::printf("terms_epi%d_pdf: %.0f ms\n", bigLines, bench::median(pdf));
        std::printf("terms_epi%d_register: %.0f ms\n", bigLines, bench::median(reg));
    }

    // The windows.
    {
        std::vector<double> open67, open61;
        QString most;
        {
            QSqlQuery q(db);
            // UNION ALL keeps repeated employees, which is what COUNT(*) needs: a plain UNION
            // would leave one row per employee and make every count 1. If there are no terms, most
            // stays empty and the reprint window opens with an empty employee.
            q.exec(QStringLiteral("SELECT Matricula FROM (SELECT Matricula FROM registrode_epi WHERE Tipo = 'R' UNION ALL "
                                  "SELECT Matricula FROM registrosdevresp WHERE Tipo = 'R' UNION ALL SELECT Matricula FROM "
                                  "reginsumos WHERE Tipo = 'R') r GROUP BY Matricula ORDER BY COUNT(*) DESC LIMIT 1"));
            if (q.next())
                most = q.value(0).toString();
            else
                std::fprintf(stderr, "employee with most terms: %s\n", qPrintable(q.lastError().text()));
        }
        for (int r = 0; r < runs + 1; ++r) { // the first run warms up
            QElapsedTimer t;
            t.start();
            {
                TermIssueWindow w(db);
                w.show();
                // Handles the events queued by show(), so the time includes the first layout and
                // painting and not just the constructor.
                QCoreApplication::processEvents();
                // Read while the window still exists, so destroying it is not measured.
                if (r)
                    open67.push_back(t.elapsed());
            }
            t.restart();
            {
                // The lambda holds most by reference, so most has to outlive the window.
                TermReprintWindow w(db, nullptr, [&] { return most; });
                w.show();
                QCoreApplication::processEvents();
                if (r)
                    open61.push_back(t.elapsed());
            }
        }
        std::printf("terms_form67_open: %.0f ms\n", bench::median(open67));
        std::printf("terms_form61_open: %.0f ms\n", bench::median(open61));
    }
    return tb.finish(0);
}
