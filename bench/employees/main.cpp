// The employee registry on the benchmark database: opening TForm2000 (first page and
// record) beside the same on a tiny database, moving to another employee with every
// tab read (the statements per move, the busiest employee's move), the signature
// check among every employee, the busiest employee's number change, and the peak
// memory of scrolling the whole list; the busiest employee's record ("Ficha": its
// rows and statements, its PDF). --smoke runs once on a tiny database.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/BenchWindows.h"
#include "bench/generator/BenchData.h"
#include "data/Db.h"
#include "data/SchemaScripts.h"
#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "registries/employees/EmployeeFichaReport.h"
#include "registries/employees/EmployeeRecords.h"
#include "registries/employees/EmployeeRegistry.h"
#include "registries/employees/windows/EmployeeRegistryWindow.h"
#include "shell/login/Credential.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTableView>
#include <cstdio>
#include <vector>

using namespace tav;

namespace {

using bench::ms;

// Failures are printed by bench::execAsIs with the statement and the server's error, so callers
// that can go on, such as the deletes in prepareKit, may drop the result.
bool exec(QSqlDatabase db, const QString &sql) { return bench::execAsIs(db, sql); }

// Gives the first column of the first row. A failed query, no row and a NULL all come back as an
// empty string, which is what main tests before it uses the busiest employee's number.
QString scalar(QSqlDatabase db, const QString &sql)
{
    db::Query q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

// A kit of 40 lines per kind bound to the busiest employee and to his neighbour.
bool prepareKit(QSqlDatabase db, const QString &busy)
{
    // The kit's lines are removed first so that a second run on the same database starts again
    // from 40 lines per kind, not 80. Only the inserts and the update further down decide the
    // return value.
    exec(db, QStringLiteral("DELETE FROM kit_epi WHERE NomeKit = 'BENCH KIT'"));
    exec(db, QStringLiteral("DELETE FROM descricaokit WHERE NomeKit = 'BENCH KIT'"));
    exec(db, QStringLiteral("DELETE FROM kit_insumos WHERE NomeKit = 'BENCH KIT'"));
    // The kit's name is not deleted above, so IGNORE lets a name left by an earlier run pass as no
    // error.
    exec(db, QStringLiteral("INSERT IGNORE INTO kitferramentas (Kit) VALUES ('BENCH KIT')"));
    // ORDER BY Codigo picks the same 40 items on each run over the same catalogue, which keeps the
    // figures comparable; a catalogue with fewer items gives a shorter kit. The chain stops at the
    // first failure, so the employee is bound to the kit only once all three kinds are in.
    return exec(db, QStringLiteral("INSERT INTO kit_epi (NomeKit, EPI, Quantidade) SELECT 'BENCH KIT', Codigo, 1 FROM epi ORDER BY Codigo LIMIT 40"))
        && exec(db, QStringLiteral("INSERT INTO descricaokit (NomeKit, Ferramenta, Quantidade) SELECT 'BENCH KIT', Codigo, 1 FROM itens ORDER BY Codigo LIMIT 40"))
        && exec(db, QStringLiteral("INSERT INTO kit_insumos (NomeKit, Insumo, Quantidade) SELECT 'BENCH KIT', Codigo, 1 FROM insumos ORDER BY Codigo LIMIT 40"))
        && exec(db, QStringLiteral("UPDATE empregados SET kitvincula = 'BENCH KIT' WHERE Matricula = '%1'").arg(busy));
}

// Every employee gets a signature code (hashed), so the check has something to hash.
bool prepareSignatures(QSqlDatabase db)
{
    // One transaction covers all the updates, which spares a commit per employee. The early
    // returns leave without reaching commit.
    db::Transaction tx(db);
    db::Query list(db);
    // Only employees without a code are selected, so a later run on the same database finds none
    // left and keeps the hashes already stored.
    if (!list.exec(QStringLiteral("SELECT Matricula FROM empregados WHERE AssinaturaDigital IS NULL OR AssinaturaDigital = ''")))
        return false;
    // The numbers are read out in full before the first update, so the update loop does not depend
    // on the open result of the select.
    QStringList numbers;
    while (list.next())
        numbers << list.value(0).toString();
    db::Query up(db);
    // Prepared once and bound again for each employee. Employee 123 gets the hash of "sig-123";
    // the signature check in main asks for codes starting with "nobody-", so it matches none of
    // those set here.
    up.prepare(QStringLiteral("UPDATE empregados SET AssinaturaDigital = :h WHERE Matricula = :m"));
    for (const QString &m : numbers) {
        up.bindValue(QStringLiteral(":h"), credential::hashSignature(QStringLiteral("sig-") + m));
        up.bindValue(QStringLiteral(":m"), m);
        if (!up.exec())
            return false;
    }
    return tx.commit();
}

// Opening TForm2000: the window built and shown with its first page and record.
double openWindow(QSqlDatabase db, int runs, QString *error)
{
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        // Each round opens its own module before the timer starts, so the figure holds the window
        // alone. A module that fails to open ends the measurement with -1 and its text in error.
        dm::DataModule3 module(db);
        if (!module.open(error))
            return -1;
        QElapsedTimer t;
        t.start();
        auto *w = new EmployeeRegistryWindow(db);
        w->show();
        // show() only queues much of the work; handling the pending events here brings it into the
        // measured time.
        QApplication::processEvents();
        v.push_back(ms(t));
        // Deleted after the time is stored, so tearing the window down is not counted.
        delete w;
    }
    return bench::median(v);
}

// The same opening on a tiny database made beside the benchmark one.
double tinyOpening(db::Params p, int runs)
{
    // p is a copy, so pointing it at the tiny database below leaves the caller's parameters on the
    // benchmark one.
    const QString name = p.database + QStringLiteral("_tiny_employees");
    QString err;
    {
        // The block ends the life of the handle before disconnect is called: Qt wants no
        // QSqlDatabase copy in use when a named connection is removed. The same holds for the
        // second block.
        QSqlDatabase admin = db::connect(QStringLiteral("tiny_admin"), p, &err);
        exec(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(name));
        exec(admin, QStringLiteral("CREATE DATABASE ") + db::quoteIdentifier(name));
    }
    db::disconnect(QStringLiteral("tiny_admin"));
    p.database = name;
    // Stays -1 when the scripts or the generator fail, and openWindow gives -1 too when the module
    // does not open; main prints it as it is.
    double figure = -1;
    {
        QSqlDatabase db = db::connect(QStringLiteral("tiny"), p, &err);
        // The scripts sit beside the program unless the environment says otherwise.
        QString dir = qEnvironmentVariable("TAVELMOR_SQL_DIR");
        if (dir.isEmpty())
            dir = QCoreApplication::applicationDirPath();
        const schema::CreationReport r = schema::runCreationScripts(db, dir);
        bench::GeneratorOptions g;
        g.scale = 0.001;
        // The generator fills tables that the scripts create, so it runs only after they succeed.
        // The message below follows the same order: the scripts' first error if they failed,
        // otherwise the generator's.
        if (r.ok() && bench::generate(db, g, &err))
            figure = openWindow(db, runs, &err);
        else
            std::fprintf(stderr, "tiny database: %s\n", qPrintable(r.ok() ? err : r.firstError));
        // Reached on success and failure alike, so the tiny database does not outlive the
        // measurement.
        exec(db, QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(name));
    }
    db::disconnect(QStringLiteral("tiny"));
    return figure;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    test::ScriptedPrompt prompt; // no real dialog stops a measurement
    prompt.defaultAnswer = Prompt::Yes;
    // Comes before prepareSignatures, which makes the first hashes.
    credential::init();
    // The connection takes Qt's default name, so code that asks for QSqlDatabase::database()
    // without a name gets this same database.
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_employees_smoke"), 5, 0.001,
                                                 QString::fromLatin1(QSqlDatabase::defaultConnection));
    if (!ok)
        return 2;
    QString err;

    // The busiest employee is the one with the most rows in historicoenvios. With an empty history
    // there is none, and main stops with 3 before the kit is touched.
    const QString busy = scalar(db, QStringLiteral("SELECT Matricula FROM historicoenvios GROUP BY Matricula "
                                                   "ORDER BY COUNT(*) DESC LIMIT 1"));
    if (busy.isEmpty() || !prepareKit(db, busy) || !prepareSignatures(db))
        return 3;
    std::printf("busiest_employee_history_rows: %s rows\n",
                qPrintable(scalar(db, QStringLiteral("SELECT COUNT(*) FROM historicoenvios WHERE Matricula = '%1'").arg(busy))));

    // Taken before the long-lived module below is opened, since openWindow opens and closes one of
    // its own per round.
    const double open = openWindow(db, runs, &err);
    if (open < 0) {
        std::fprintf(stderr, "data module: %s\n", qPrintable(err));
        return 3;
    }
    std::printf("open_tform2000_median: %.1f ms\n", open);
    // Skipped in a smoke run, whose own database is already tiny.
    if (!app.smoke)
        std::printf("open_tform2000_tiny_median: %.1f ms\n", tinyOpening(p, runs));

    // Stays open for the remaining measurements, and is declared before the window so that it is
    // destroyed after it.
    dm::DataModule3 module(db);
    if (!bench::openModule(module))
        return 3;
    {
        EmployeeRegistryWindow w(db);
        // The window lives on the stack, so Qt must not delete it when it closes.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QApplication::processEvents();
        // Moving to the next employee with every tab read; every fourth move lands on
        // the busiest one (with the kit).
        std::vector<double> moves, busyMoves;
        std::vector<qint64> statements, busyStatements;
        // With 5 runs there are 40 moves: i = 0, 4, ..., 36 give 10 to the busiest employee and
        // the other 30 step forward from him. A single run still gives 2 and 6, so neither list is
        // empty when its minimum and maximum are read below.
        for (int i = 0; i < runs * 8; ++i) {
            const bool toBusy = i % 4 == 0;
            // Reset for each move and read after the events are handled, so statements sent while
            // the window repaints or loads late are counted with the move that caused them.
            db::resetStatementCount(db);
            QElapsedTimer t;
            t.start();
            if (toBusy) {
                // The busiest employee's figures include the verItens call; the steps to the next
                // employee do not make it.
                w.moveToNumber(busy);
                w.verItens();
            } else {
                w.navigate(1);
            }
            QApplication::processEvents();
            (toBusy ? busyMoves : moves).push_back(ms(t));
            (toBusy ? busyStatements : statements).push_back(db::statementCount(db));
        }
        std::printf("move_next_employee_median: %.1f ms\n", bench::median(moves));
        std::printf("move_busiest_employee_median: %.1f ms\n", bench::median(busyMoves));
        std::printf("move_next_statements_min: %lld statements\n", *std::min_element(statements.begin(), statements.end()));
        std::printf("move_next_statements_max: %lld statements\n", *std::max_element(statements.begin(), statements.end()));
        std::printf("move_busiest_statements_min: %lld statements\n",
                    *std::min_element(busyStatements.begin(), busyStatements.end()));
        std::printf("move_busiest_statements_max: %lld statements\n",
                    *std::max_element(busyStatements.begin(), busyStatements.end()));

        // Scrolling the whole list from its first row, page after page as the grid asks.
        auto *view = qobject_cast<QTableView *>(w.control(QStringLiteral("GridEmpregados")));
        // Started before the return to the first row, so that jump is part of the scrolling time.
        QElapsedTimer t;
        t.start();
        w.navigate(-2);
        QApplication::processEvents();
        int rows = 0;
        // Each round loads one page, scrolls to it and handles the events, so the view lays out
        // the new rows as it would for a user. The loop ends when the model says there is nothing
        // more to fetch.
        while (view->model()->canFetchMore({})) {
            view->model()->fetchMore({});
            view->scrollToBottom();
            QApplication::processEvents();
            rows = view->model()->rowCount();
        }
        std::printf("scroll_whole_list: %.1f ms\n", ms(t));
        std::printf("scroll_whole_list_rows: %d rows\n", rows);
        // A process peak also holds what the earlier steps used. It is read here, before the
        // reports and PDFs below can raise it.
        std::printf("scroll_whole_list_peak_rss: %.1f MB\n", bench::peakRssMb());
    }

    // The signature check: a code nobody has, against every employee.
    {
        employees::EmployeeRegistry reg(db);
        std::vector<double> v;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            // The code changes with each round ("nobody-0", "nobody-1", ...), so no round repeats
            // the question of the one before.
            reg.signatureTaken(busy, QStringLiteral("nobody-%1").arg(i));
            v.push_back(ms(t));
        }
        std::printf("signature_check_employees: %s employees\n",
                    qPrintable(scalar(db, QStringLiteral("SELECT COUNT(*) FROM empregados"))));
        std::printf("signature_check_median: %.1f ms\n", bench::median(v));
    }

    // The busiest employee's record: the rows of "Histórico de entregas" and of the
    // clearance (custody, vouchers, held count) with values and the term, then the
    // history's PDF.
    {
        QTemporaryDir tmp;
        // name is the prefix of the printed figures, as in "ficha_history_rows"; mostrar chooses
        // which rows the record shows.
        struct Case {
            const char *name;
            employees::FichaOptions::Mostrar mostrar;
        };
        for (const Case &c : {Case{"ficha_history", employees::FichaOptions::Mostrar::Historico},
                              Case{"ficha_clearance", employees::FichaOptions::Mostrar::NadaConsta}}) {
            employees::FichaOptions o;
            o.mostrar = c.mostrar;
            o.incluirValor = true;
            o.incluirTermo = true;
            std::vector<double> rowsMs, pdfMs;
            qint64 statements = 0;
            int rows = 0, pages = 0;
            for (int i = 0; i < runs; ++i) {
                // A new input for each round, so rows gathered in one do not add to the next.
                employees::FichaInput in;
                db::resetStatementCount(db);
                QElapsedTimer t;
                t.start();
                if (!employees::montaFicha(db, busy, o, false, &in, &err)) {
                    std::fprintf(stderr, "ficha: %s\n", qPrintable(err));
                    return 4;
                }
                rowsMs.push_back(ms(t));
                // Read before the report is built: fichaCompleta also receives the database, and
                // its statements must stay out of this figure.
                statements = db::statementCount(db);
                rows = int(in.lista.itens.size());
                // From here the time covers building the report and writing the PDF. Each round
                // writes over the same file, and the printed page count is the last round's.
                t.restart();
                report::PreparedReport prepared(employees::fichaCompleta(db, in));
                if (!report::savePdf(prepared, tmp.filePath(QStringLiteral("ficha.pdf")), &err, &pages)) {
                    std::fprintf(stderr, "ficha pdf: %s\n", qPrintable(err));
                    return 4;
                }
                pdfMs.push_back(ms(t));
            }
            std::printf("%s_rows: %d rows\n", c.name, rows);
            std::printf("%s_rows_median: %.1f ms\n", c.name, bench::median(rowsMs));
            std::printf("%s_statements: %lld statements\n", c.name, statements);
            std::printf("%s_pdf_median: %.1f ms\n", c.name, bench::median(pdfMs));
            std::printf("%s_pdf_pages: %d pages\n", c.name, pages);
        }
    }

    // The busiest employee's number change, there and back.
    {
        employees::EmployeeRecords records(db);
        const QString other = QStringLiteral("B9999999");
        std::vector<double> v;
        // The two numbers trade places after each change. With 5 runs the rounds go busy to other,
        // back, and so on, ending on other, so the untimed change after the loop restores the
        // original; with an even count there is nothing to restore.
        QString from = busy, to = other;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const employees::NumberChange r = records.changeNumber(from, to);
            v.push_back(ms(t));
            if (r.outcome != employees::NumberChange::Changed) {
                std::fprintf(stderr, "number change: %d %s\n", int(r.outcome), qPrintable(r.error));
                return 4;
            }
            // Only the first change reports its rows; the later ones move the same employee back
            // and forth.
            if (i == 0)
                std::printf("number_change_rows: %lld rows\n", r.rowsChanged);
            std::swap(from, to);
        }
        if (from != busy)
            records.changeNumber(from, busy);
        std::printf("number_change_busiest_median: %.1f ms\n", bench::median(v));
    }
    std::printf("peak_rss: %.1f MB\n", bench::peakRssMb());
    app.dropSmoke();
    return 0;
}
