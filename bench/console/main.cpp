// The console's run on three copies of the generator's full database (<db>_c1 … _c3,
// made once and kept; --remake makes them again): "Gerar" on one company (every kind,
// without a period, with twelve months, with the six months), the same statements
// through the mariadb client, three companies, the employee curve, the movement report
// of three companies (first page, PDF) and its workbook. Medians of 5 (--runs N).
// --smoke runs it once on tiny copies on the test server; --prepare only makes the copies.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/GenReportRows.h"
#include "console/core/ConsoleConnection.h"
#include "console/core/ConsoleReports.h"
#include "console/core/Curves.h"
#include "console/core/MovementSummary.h"
#include "data/Db.h"
#include "data/SchemaScripts.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Export.h"
#include "platform/spreadsheet/Opener.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::console;

namespace {

// Nanoseconds divided by 1e9 keep the fraction: 1,500,000,000 ns gives 1.5.
double secs(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }

// Every table the console reads (and what the generator's report rows need).
const QStringList kTables{
    "epi", "itens", "insumos", "aenviarepi", "ferramentas", "saidainsumos", "historicoenvios", "aquisicoes",
    "comprainsumos", "consumidos", "devolveepi", "histepi", "devolucao", "histdev", "devolveinsumos", "emprestimos",
    "envioepi", "envioferramenta", "vendas", "irrecuperavel", "manutencao", "retornoepi", "retornoferramenta",
    "retornoinsumo", "transferencia", "regtransfere", "estoquee", "estoquef", "estoquei", "empregados",
    "localizacao", "fornecedores"};

bool exec(QSqlDatabase db, const QString &sql) { return bench::execAsIs(db, sql); }

// The name is bound as a value because it is compared with a column here, not used as an
// identifier. A query that fails gives false, the same answer as a missing schema.
bool databaseExists(QSqlDatabase db, const QString &name)
{
    db::Query q(db);
    return q.run(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :n"),
                 {{QStringLiteral("n"), name}})
           && q.next() && q.value(0).toInt() > 0;
}

// One copy: the creation scripts, then the base's rows of every table read.
bool makeCopy(const db::Params &base, const QString &copy, bool remake, QString *error)
{
    // The first connection names no database, since the copy may not exist yet and has to be
    // dropped and created from outside it.
    db::Params p = base;
    p.database.clear();
    {
        QSqlDatabase admin = db::connect(QStringLiteral("copy_admin"), p, error);
        if (!admin.isOpen())
            return false;
        const bool exists = databaseExists(admin, copy);
        // An existing copy is kept only when its epi table can be read and has rows. A missing
        // table, an empty one or --remake falls through to the drop and the full rebuild below.
        if (exists && !remake) {
            db::Query q(admin);
            // A copy left half made by an interrupted run has no catalogue yet.
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + db::quoteIdentifier(copy) + QStringLiteral(".epi"))
                && q.next() && q.value(0).toInt() > 0)
                return true;
        }
        std::fprintf(stderr, "making %s ...\n", qPrintable(copy));
        // IF EXISTS lets the same statement serve a first run, a remake and a half-made copy.
        if (!exec(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(copy))
            || !exec(admin, QStringLiteral("CREATE DATABASE ") + db::quoteIdentifier(copy)))
            return false;
    }
    // The block above has ended, so no QSqlDatabase or query on this connection is alive any more.
    // Qt complains when a connection is removed while handles to it remain.
    db::disconnect(QStringLiteral("copy_admin"));
    p.database = copy;
    p.readTimeoutSec = 0;
    bool ok = true;
    {
        QSqlDatabase db = db::connect(QStringLiteral("copy"), p, error);
        if (!db.isOpen())
            return false;
        // The scripts are looked for in the folder named by TAVELMOR_SQL_DIR, or beside the
        // program when the variable is not set. They must run before the inserts, which need the
        // tables in place.
        const schema::CreationReport r =
            schema::runCreationScripts(db, qEnvironmentVariable("TAVELMOR_SQL_DIR", QCoreApplication::applicationDirPath()));
        if (!r.ok()) {
            *error = r.firstError;
            return false;
        }
        for (const QString &t : kTables) {
            // The server copies the rows itself, so both databases must be on the same server.
            // SELECT * matches columns by position, so the tables of the base need the same
            // columns in the same order as those the scripts create. %2 is used twice, for the
            // target and the source table.
            ok = exec(db, QStringLiteral("INSERT INTO %1.%2 SELECT * FROM %3.%2")
                              .arg(db::quoteIdentifier(copy), db::quoteIdentifier(t), db::quoteIdentifier(base.database)));
            // The first failed table ends the copying, and ok stays false, which also skips the
            // generated rows below.
            if (!ok)
                break;
        }
        // A base loaded before the generator wrote them lacks these rows.
        db::Query q(db);
        // Only an empty retornoepi triggers the generation, so rows already copied from the base
        // are not written a second time.
        if (ok && q.exec(QStringLiteral("SELECT COUNT(*) FROM retornoepi")) && q.next() && q.value(0).toInt() == 0) {
            bench::GeneratorOptions o;
            ok = bench::generateReportRows(db, o, error);
        }
    }
    db::disconnect(QStringLiteral("copy"));
    return ok;
}

// Only the database changes from one company to the next; server, port and login stay those of the
// base. The port is turned into text because the settings hold it that way.
zodi::ConnectionSettings settingsOf(const db::Params &p, const QString &database)
{
    return {database, p.host, QString::number(p.port), p.user, p.password};
}

// The callers take this as their starting point and add a period or month windows to it. The kinds
// are kept as addresses of shared objects, not as copies.
Criteria everything()
{
    Criteria c;
    c.kinds = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};
    return c;
}

// One executed statement as the console sent it, with its named placeholders still in the text and
// their values beside it. generate() collects these and clientScript() turns them into plain SQL.
struct Statement {
    QString sql;
    QVariantMap binds;
};

// One "Gerar" over the companies; false on a failure (printed).
bool generate(ConsoleConnection &conn, const db::Params &p, const QStringList &databases, const Criteria &c,
              MovementSummary *s, QVector<Statement> *log = nullptr)
{
    // The summary is reused from run to run, so it is emptied before the companies of this call
    // are added to it.
    s->clear();
    if (log)
        s->afterStatement = [log](int, const QString &sql, const QVariantMap &binds) { log->push_back({sql, binds}); };
    // One connection object serves all the companies in turn, and each addCompany() adds to the
    // same summary. Callers that time this function therefore count the connecting too.
    for (const QString &d : databases) {
        const ConnectResult r = conn.connect(settingsOf(p, d));
        if (!r.ok()) {
            std::fprintf(stderr, "connect %s: %s\n", qPrintable(d), qPrintable(r.error));
            return false;
        }
        QString error;
        if (!s->addCompany(conn.db(), d, c, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
    }
    // The hook holds the caller's log pointer, so it is taken off once the companies are done; the
    // later timed runs then neither log nor touch that list.
    s->afterStatement = nullptr;
    return true;
}

// The statements with their values written in (dates and letters of this program).
QByteArray clientScript(const QVector<Statement> &log)
{
    // The isolation level comes first because WITH CONSISTENT SNAPSHOT takes its snapshot only
    // under REPEATABLE READ. All the statements then read the same state of the data.
    QByteArray out = "SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ;\n"
                     "START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY;\n";
    for (const Statement &s : log) {
        QString sql = s.sql;
        // Longest names first, so ":vdat" is not taken for a part of another name.
        QStringList names = s.binds.keys();
        // With names vdat and vdat2, replacing vdat first would turn ":vdat2" into a quoted date
        // followed by a stray 2.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &n : names) {
            const QVariant v = s.binds.value(n);
            // Dates are written in ISO form, which the server reads whatever the locale. Other
            // values go in as quoted text, numbers included, and the server converts them where
            // needed.
            const QString lit = v.typeId() == QMetaType::QDate ? u'\'' + v.toDate().toString(Qt::ISODate) + u'\''
                                                                : u'\'' + v.toString() + u'\'';
            sql.replace(u':' + n, lit);
        }
        out += sql.toUtf8() + ";\n";
    }
    return out + "COMMIT;\n";
}

// Stands in as the installed opener for as long as the object lives and answers true without
// starting anything. It has to be created before the export and outlive it; the destructor leaves
// no opener installed.
class NoOpener final : public sheet::Opener {
public:
    NoOpener() { Opener::install(this); }
    ~NoOpener() override { Opener::install(nullptr); }
    bool openDefault(const QString &) override { return true; }
    bool openOffice(const QString &) override { return true; }
};

} // namespace

// The figures are printed only at the end, after all the timed steps have succeeded, so a failure
// on the way returns 1 with a message or silently, but without partial results.
int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    const bool smoke = app.smoke;
    const bool remake = app.has(QStringLiteral("--remake"));
    int runs = smoke ? 1 : 5;
    // The index must be above 0 because the first argument is the program itself, and a value must
    // follow. Text that is not a number converts to 0 and is raised to 1, so the medians have at
    // least one sample. The option also overrides the single run of --smoke.
    if (const int i = app.args.indexOf(QStringLiteral("--runs")); i > 0 && i + 1 < app.args.size())
        runs = qMax(1, app.args.at(i + 1).toInt());

    db::Params base;
    QString error;
    if (smoke) {
        if (!bench::smokeDatabase(QStringLiteral("tavelmor_consolesmoke"), 0.001, &base, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    } else if (!bench::benchConnection(&base, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QStringList copies;
    for (int i = 1; i <= 3; ++i) {
        // A base named x gives x_c1, x_c2 and x_c3. The first copy is also the company of the
        // single-company timings.
        copies << base.database + QStringLiteral("_c%1").arg(i);
        // A smoke run rebuilds its copies each time, so they match the base just made for it.
        if (!makeCopy(base, copies.last(), remake || smoke, &error)) {
            std::fprintf(stderr, "copy %s: %s\n", qPrintable(copies.last()), qPrintable(error));
            return 1;
        }
    }
    if (app.has(QStringLiteral("--prepare")))
        return 0; // the copies only, before a timed run
    // The list file of three blocks, in the benchmark's own data folder.
    QTemporaryDir home;
    {
        QFile cfg(home.filePath(QStringLiteral("Configura.cfg")));
        if (!cfg.open(QIODevice::WriteOnly))
            return 1;
        // The permissions are narrowed before anything is written, because the blocks below
        // contain the password.
        cfg.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Each block has a title line and then host, database, port, user and password. The five
        // texts go through one arg() call, which fills them in a single pass, so a "%3" inside a
        // password is not taken for a placeholder.
        for (int i = 0; i < 3; ++i)
            cfg.write(QStringLiteral("#Empresa %1\n%2\n%3\n%4\n%5\n%6\n")
                          .arg(i + 1).arg(base.host, copies.at(i), QString::number(base.port), base.user, base.password)
                          .toUtf8());
    }
    // Set before the console objects are created, so that code reading the variable finds the
    // temporary folder instead of the user's own.
    qputenv("TAVELMOR_HOME", QFile::encodeName(home.path()));

    ConsoleConnection conn;
    // Shared by all the timed runs. The three-company run is the last to fill it in each turn, and
    // the report, the workbook and the row count rely on that order.
    MovementSummary s;
    const QStringList one{copies.at(0)};
    std::vector<double> t1, tPeriod, tSemester, t3, tAbc, tPage, tPdf, tExport, tClient;
    QVector<Statement> log;
    int maxStatements = 0;
    // Read once, so that runs on both sides of midnight still use the same windows.
    const QDate today = QDate::currentDate();

    // A warm-up run, whose statements the client replays.
    if (!generate(conn, base, one, everything(), &s, &log))
        return 1;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        if (!generate(conn, base, one, everything(), &s))
            return 1;
        t1.push_back(secs(t));

        Criteria period = everything();
        // On 15 March 2025 this runs from 15 March 2024 to 15 March 2025.
        period.period = {true, today.addMonths(-12), today};
        t.restart();
        if (!generate(conn, base, one, period, &s))
            return 1;
        tPeriod.push_back(secs(t));

        Criteria semester = everything();
        semester.semester = true;
        semester.months = fmt::monthWindows(today);
        // The windows are used newest first: entry 6 gives the start and entry 0 the end, so the
        // list must hold at least seven.
        semester.period = {true, semester.months.at(6).first, semester.months.at(0).last};
        t.restart();
        if (!generate(conn, base, one, semester, &s))
            return 1;
        tSemester.push_back(secs(t));

        t.restart();
        if (!generate(conn, base, copies, everything(), &s))
            return 1;
        t3.push_back(secs(t));

        // The movement report of the three companies: laid out for the preview, then as PDF.
        t.restart();
        {
            report::PreparedReport prepared(movementReport(s.sorted(Order::EmpresaTipoCodigo), true));
            // The PDF goes to memory, which keeps the disk out of this figure.
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            report::Renderer renderer(prepared);
            if (!renderer.render(&writer, &error)) {
                std::fprintf(stderr, "render: %s\n", qPrintable(error));
                return 1;
            }
        }
        // Read after the block closes, so sorting, preparing and releasing the report are all
        // counted.
        tPage.push_back(secs(t));
        t.restart();
        {
            // The report is prepared again instead of reusing the one above, so this figure covers
            // the whole way from the summary to the saved file.
            report::PreparedReport prepared(movementReport(s.sorted(Order::EmpresaTipoCodigo), true));
            if (!report::savePdf(prepared, home.filePath(QStringLiteral("relato.pdf")), &error)) {
                std::fprintf(stderr, "pdf: %s\n", qPrintable(error));
                return 1;
            }
        }
        tPdf.push_back(secs(t));
        t.restart();
        {
            NoOpener opener;
            ResultModel model(summaryTable(s.sorted(Order::EmpresaTipoCodigo)));
            sheet::ExportOptions o;
            o.folder = home.path();
            o.open = false;
            if (!sheet::exportModel(model, QStringLiteral("TblResumo"), QStringLiteral("Resumo"), o).ok)
                return 1;
        }
        tExport.push_back(secs(t));

        // The employee curve on the company connected last (one company).
        const ConnectResult cr = conn.connect(settingsOf(base, copies.at(0)));
        if (!cr.ok())
            return 1;
        EmployeeCurveCriteria ec;
        ec.kinds = everything().kinds;
        QVector<CurveRow> curve;
        // Restarted after the connection is made, so only the building of the curve is counted,
        // unlike the generate timings.
        t.restart();
        if (!buildEmployeeCurve(conn.db(), ec, &curve, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        tAbc.push_back(secs(t));
    }
    // Still the three companies of the last turn; the runs below fill a summary of their own.
    const int rows3 = int(s.rows().size());
    // Each kind is run alone, outside the timings, with the semester criteria, and the highest
    // statement count is kept: 9, 12 and 7 would give 12.
    for (const ItemKind *k : everything().kinds) {
        Criteria c;
        c.kinds = {k};
        c.semester = true;
        c.months = fmt::monthWindows(today);
        c.period = {true, c.months.at(6).first, c.months.at(0).last};
        MovementSummary one1;
        if (!generate(conn, base, one, c, &one1))
            return 1;
        maxStatements = qMax(maxStatements, one1.lastKindStatements() + 0);
    }
    conn.close();

    // The same statements through the mariadb client.
    QTemporaryDir dir;
    const QString cnf = dir.filePath(QStringLiteral("client.cnf"));
    {
        QFile f(cnf);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // The login goes into an option file only the owner can read, since a password on the
        // command line would show in the process list.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=%4\ndefault-character-set=utf8mb4\n")
                    .arg(base.host).arg(base.port).arg(base.user, base.password).toUtf8());
    }
    const QByteArray script = clientScript(log);
    for (int r = 0; r < runs; ++r) {
        QProcess p;
        // The rows are thrown away by the system, so this program spends no time reading them from
        // a pipe.
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        // The client accepts --defaults-extra-file only as its first option. --quick makes it pass
        // rows on as they arrive instead of holding the whole result in memory.
        p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-extra-file=") + cnf, QStringLiteral("-N"),
                                            QStringLiteral("-B"), QStringLiteral("--quick"),
                                            QStringLiteral("--database=") + copies.at(0)});
        if (!p.waitForStarted(10000))
            return 1;
        p.write(script);
        // Closing the input tells the client that the script has ended; without it the client
        // would keep waiting for more statements and not exit.
        p.closeWriteChannel();
        p.waitForFinished(600000);
        // Includes starting the client process and its login, besides the statements.
        tClient.push_back(secs(t));
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "mariadb: %s\n", p.readAllStandardError().constData());
            return 1;
        }
    }

    const double one1 = bench::median(t1), client = bench::median(tClient), three = bench::median(t3);
    std::printf("console_generate_1db_s: %.2f s\n", one1);
    std::printf("console_generate_1db_client_s: %.2f s\n", client);
    std::printf("console_generate_1db_client_ratio: %.2f ratio\n", client > 0 ? one1 / client : 0.0);
    std::printf("console_generate_period_1db_s: %.2f s\n", bench::median(tPeriod));
    std::printf("console_generate_semester_1db_s: %.2f s\n", bench::median(tSemester));
    // The two counts come from different runs: this one from a single kind with the semester, the
    // next from the warm-up with every kind and no period.
    std::printf("console_statements_per_company_kind: %d statements\n", maxStatements);
    std::printf("console_statements_per_company: %lld statements\n", (long long)log.size());
    std::printf("console_generate_3db_s: %.2f s\n", three);
    // The time per company against a run on one alone: 2 s for one and 6.6 s for three give 1.10,
    // and 1.00 means no extra cost. The test keeps a zero median from dividing.
    std::printf("console_generate_3db_ratio: %.2f ratio\n", one1 > 0 ? three / (3 * one1) : 0.0);
    std::printf("console_abc_employees_s: %.2f s\n", bench::median(tAbc));
    std::printf("console_relato_3db_rows: %d rows\n", rows3);
    std::printf("console_relato_3db_first_page_s: %.2f s\n", bench::median(tPage));
    std::printf("console_relato_3db_pdf_s: %.2f s\n", bench::median(tPdf));
    std::printf("console_export_3db_s: %.2f s\n", bench::median(tExport));
    std::printf("console_peak_rss_mb: %.0f MB\n", bench::peakRssMb());

    // Only the smoke databases are dropped; the full copies stay, and makeCopy() accepts them on
    // the next run.
    if (smoke) {
        bench::dropSmokeDatabase(QStringLiteral("tavelmor_consolesmoke"));
        for (const QString &c : copies)
            bench::dropSmokeDatabase(c);
    }
    return 0;
}
