// The spreadsheet importer on a database of its own (made by the creation scripts on
// the benchmark server, never the benchmark database): reading a 10,000-row sheet,
// the same rows as raw 500-row INSERTs (and upserts) through the mariadb client, the
// import of employees (new and overwriting), EPIs and numbered units against them,
// the employee export, 1,000 photos, and 8 processes importing sheets that share
// half their numbers (every number once, each shared one written by one process and
// listed by the others). Medians of 5. --smoke runs it all once on tiny sheets.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/SchemaScripts.h"
#include "importer/core/Exporter.h"
#include "importer/core/Fields.h"
#include "importer/core/Importer.h"
#include "importer/core/Photos.h"
#include "platform/spreadsheet/XlsxWriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tav;
using namespace tav::importer;

namespace {

// Sizes of the full run; main replaces them for --smoke. procRows must be even and at most 2000,
// because half of each sheet holds the process's own numbers and those ranges lie 1000 apart.
struct Config {
    bool smoke = false;
    int rows = 10000;
    int runs = 5;
    int photos = 1000;
    int procs = 8;
    int procRows = 2000;
};

double secs(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }

bool exec(QSqlDatabase db, const QString &sql) { return bench::execAsIs(db, sql); }

// ---- the sheets -------------------------------------------------------------------

// A column of a generated sheet: its cell, and its value in a raw INSERT (empty: the
// column is not written).
struct Col {
    // Column name in the database and header in the sheet. When it is empty, the value goes into
    // the sheet only, under the header x.
    QString column;
    // Value for row i, counted from 0. Without this function the column is kept out of the sheet.
    std::function<QVariant(int)> cell;
    // A named column needs raw or cell, since rawSql calls one of them and calling an empty
    // std::function throws.
    std::function<QVariant(int)> raw; // default: the cell
};

// Turns a generated value into SQL text. Numbers pass through double with 15 significant digits,
// so 7.0 becomes 7 and 1500.5 stays as it is; dates become quoted yyyy-mm-dd and the rest quoted
// text.
QString sqlLiteral(const QVariant &v)
{
    // Columns such as Dt_Demissao return an invalid QVariant for a cell without a value, and that
    // becomes NULL here.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return u'\'' + v.toDate().toString(Qt::ISODate) + u'\'';
    default: {
        QString s = v.toString();
        // MariaDB by default reads a backslash inside a string as an escape, so it is doubled as
        // well as the quote: O'Neil becomes 'O''Neil'.
        s.replace(u'\\', QStringLiteral("\\\\"));
        s.replace(u'\'', QStringLiteral("''"));
        return u'\'' + s + u'\'';
    }
    }
}

QVariant text(const QString &s) { return s; }

// Each value depends only on the row number, so the sheet, the raw statements and repeated runs
// hold the same data; base shifts the Matricula alone. The modulus sets how many different values
// a column has: i % 50 gives 50 Cargo texts, i % 20 gives 20 Setor texts.
QVector<Col> employeeCols(int base)
{
    const QDate d0(2015, 1, 1);
    // The lambda keeps the pointer, not a copy of the text, so f has to be a string literal or
    // something else that outlives the columns.
    auto t = [](const char *f) { return [f](int i) { return QVariant(QString::fromUtf8(f).arg(i)); }; };
    auto fixed = [](const char *f) { return [f](int) { return QVariant(QString::fromUtf8(f)); }; };
    // Matricula must stay first: rawSql leaves the first named column out of the upsert's updates,
    // and eightProcesses replaces the cell of cols[0]. Where the two forms differ, raw gives the
    // database's: row 7 has 7 in the sheet and '00000007' in the statement, and row 4 has TTarde
    // in the sheet and 'T' in the statement.
    return {
        {"Matricula", [base](int i) { return QVariant(double(base + i)); },
         [base](int i) { return QVariant(QStringLiteral("%1").arg(base + i, 8, 10, QChar(u'0'))); }},
        {"Nome", t("Empregado %1 da Silva"), {}},
        {"Cargo", [](int i) { return text(QStringLiteral("Cargo %1").arg(i % 50)); }, {}},
        {"Setor", [](int i) { return text(QStringLiteral("Setor %1").arg(i % 20)); }, {}},
        {"Dt_Admissao", [d0](int i) { return QVariant(d0.addDays(i % 3000)); }, {}},
        {"Contrato", [](int i) { return text(QStringLiteral("C%1").arg(i % 10)); }, {}},
        {"RG", t("RG%1"), {}},
        {"ExpRG", fixed("SSP"), {}},
        {"DtEmitRG", [](int i) { return QVariant(QDate(2000, 1, 1).addDays(i % 5000)); }, {}},
        {"Turma", [](int i) { return text(QStringLiteral("Gerência %1").arg(i % 8)); }, {}},
        {"CPF", [](int i) { return text(QStringLiteral("%1").arg(i, 11, 10, QChar(u'0'))); }, {}},
        {"Supervisores", [](int i) { return text(QStringLiteral("Supervisor %1").arg(i % 10)); }, {}},
        {"Encarregado", [](int i) { return text(QStringLiteral("Encarregado %1").arg(i % 20)); }, {}},
        {"Dt_Demissao", [](int) { return QVariant(); }, {}},
        {"CartTrabalho", t("CT%1"), {}},
        {"SerieTrabalho", [](int i) { return text(QStringLiteral("S%1").arg(i % 100)); }, {}},
        {"Endereco", t("Rua %1"), {}},
        {"NumCasa", [](int i) { return QVariant(double(i % 2000)); }, {}},
        {"Bairro", [](int i) { return text(QStringLiteral("Bairro %1").arg(i % 30)); }, {}},
        {"Cidade", [](int i) { return text(QStringLiteral("Cidade %1").arg(i % 15)); }, {}},
        {"Cep", fixed("01234-567"), {}},
        {"Estado", fixed("SP"), {}},
        {"Telefone", t("11 5555-%1"), {}},
        {"TipoTelefone", fixed("Residencial"), {}},
        {"Celular", fixed("11 99999-0000"), {}},
        {"Email", t("e%1@exemplo.com"), {}},
        {"Altura", [](int i) { return QVariant(1.5 + (i % 50) / 100.0); }, {}},
        {"Peso", [](int i) { return QVariant(60.5 + i % 40); }, {}},
        {"DtNascimento", [](int i) { return QVariant(QDate(1970, 1, 1).addDays(i % 10000)); }, {}},
        {"Acuidade", [](int i) { return text(i % 3 ? QStringLiteral("N") : QStringLiteral("S")); }, {}},
        {"PossuiDef", fixed("N"), {}},
        {"DescreDef", fixed(""), {}},
        {"NCalca", fixed("42"), {}},
        {"NCamisa", fixed("M"), {}},
        {"NBota", fixed("40"), {}},
        {"GuardaPO", fixed("M"), {}},
        {"EstadoCivil", fixed("Casado"), {}},
        {"PIS", [](int i) { return text(QStringLiteral("%1").arg(i, 11, 10, QChar(u'0'))); }, {}},
        {"", fixed("7242-05"), {}}, // CBO
        {"Pai", t("Pai %1"), {}},
        {"Mae", t("Mãe %1"), {}},
        {"Empresa", fixed("Empresa Modelo"), {}},
        {"Turno", [](int i) { return text(QStringList{"MManhã", "TTarde", "NNoite"}.at(i % 3)); },
         [](int i) { return QVariant(QStringList{"M", "T", "N"}.at(i % 3)); }},
        {"kitvincula", [](int i) { return text(QStringLiteral("Kit %1").arg(i % 5)); }, {}},
        {"Autorizador", fixed("N"), {}},
        {"Escolaridade", fixed("Médio"), {}},
        {"GrupoSangue", fixed("O+"), {}},
        {"Salario", [](int i) { return QVariant(1500.5 + i); }, {}},
        {"Hora_Entrada", fixed("07:00"), {}},
        {"Hora_Saida", fixed("17:00"), {}},
        {"ContatoAci", t("Contato %1"), {}},
        {"TelefoneAci", fixed("11 4444-0000"), {}},
        {"CelularAci", fixed("11 98888-0000"), {}},
        {"Chapeira", t("%1"), {}},
        {"Macacao", fixed("G"), {}},
        {"Observacao", fixed("Importado"), {}},
        // The flags every written employee gets.
        {"Inativo", {}, [](int) { return QVariant(QStringLiteral("N")); }},
        {"EnviaEmail", {}, [](int) { return QVariant(QStringLiteral("N")); }},
        {"egerente", {}, [](int) { return QVariant(QStringLiteral("N")); }},
        {"eencarregado", {}, [](int) { return QVariant(QStringLiteral("N")); }},
        {"esupervisor", {}, [](int) { return QVariant(QStringLiteral("N")); }},
    };
}

// Codes start at 1, so row 0 has 1 in the sheet and '00000001' in the statement. The codes in
// unitCols lie within this range and rely on that.
QVector<Col> epiCols()
{
    auto fixed = [](const char *f) { return [f](int) { return QVariant(QString::fromUtf8(f)); }; };
    return {
        {"Codigo", [](int i) { return QVariant(double(i + 1)); },
         [](int i) { return QVariant(QStringLiteral("%1").arg(i + 1, 8, 10, QChar(u'0'))); }},
        {"Nome", [](int i) { return text(QStringLiteral("EPI número %1").arg(i)); }, {}},
        {"Unidade", [](int i) { return text(QStringList{"PC", "PAR", "UN", "CX", "KG"}.at(i % 5)); }, {}},
        {"Localizacao", [](int i) { return text(QStringLiteral("Prateleira %1").arg(i % 10)); }, {}},
        {"EstoqueMinimo", [](int) { return QVariant(5.0); }, {}},
        {"Maximo", [](int) { return QVariant(50.0); }, {}},
        {"UnitBase", [](int i) { return QVariant(12.5 + i % 7); }, {}},
        {"NCM", fixed("6506.10.00"), {}},
        {"VidaUtil", [](int) { return QVariant(12.0); }, {}},
        {"Limite", [](int) { return QVariant(2.0); }, {}},
        {"Periodo", fixed("mensal"), {}},
        {"Consumivel", fixed("N"), {}},
        {"TipoMaterial", [](int i) { return text(QStringLiteral("Material %1").arg(i % 5)); }, {}},
        {"Tipo_de_Uso", [](int i) { return text(QStringLiteral("Uso %1").arg(i % 5)); }, {}},
        {"CodCompra", [](int i) { return text(QStringLiteral("CC%1").arg(i)); }, {}},
        {"DadosAquisicao", fixed("Comprado em lote"), {}},
        {"foto", [](int i) { return text(QStringLiteral("epi%1.jpg").arg(i)); }, {}},
        {"Observacao", fixed("Observação"), {}},
        {"Cor", fixed("Azul"), {}},
    };
}

QVector<Col> unitCols()
{
    auto fixed = [](const char *f) { return [f](int) { return QVariant(QString::fromUtf8(f)); }; };
    return {
        {"", [](int i) { return text(QStringList{"E", "F", "I"}.at(i % 3)); }, {}},
        {"Codigo", [](int i) { return QVariant(double(i % 500 + 1)); },
         [](int i) { return QVariant(QStringLiteral("%1").arg(i % 500 + 1, 8, 10, QChar(u'0'))); }},
        {"Patrimonio", [](int i) { return text(QStringLiteral("P%1").arg(i, 6, 10, QChar(u'0'))); }, {}},
        {"Descricao", [](int i) { return text(QStringLiteral("Unidade %1").arg(i)); }, {}},
        {"CodFornece", [](int) { return QVariant(7.0); }, [](int) { return QVariant(QStringLiteral("00007")); }},
        {"NotaFiscal", [](int i) { return text(QStringLiteral("NF%1").arg(i % 1000)); }, {}},
        {"Garantia", fixed("12 meses"), {}},
        {"EstadoItem", fixed("Novo"), {}},
        {"Observa", fixed("Sem observação"), {}},
    };
}

bool writeSheet(const QString &path, const QVector<Col> &cols, int rows, int first = 0)
{
    sheet::XlsxWriter w(path);
    if (!w.isOpen() || !w.addSheet(QStringLiteral("Plan1")))
        return false;
    // Counts the columns written, not the entries of cols, so an entry without a cell leaves no
    // gap. The data rows below must skip the same entries, or values would land under the wrong
    // header.
    int c = 0;
    for (const Col &col : cols)
        if (col.cell)
            w.writeText(1, ++c, col.column.isEmpty() ? QStringLiteral("x") : col.column);
    // Sheet rows count from 1 and row 1 is the header, so data row 0 goes to sheet row 2.
    for (int r = 0; r < rows; ++r) {
        c = 0;
        for (const Col &col : cols)
            if (col.cell)
                w.writeValue(r + 2, ++c, col.cell(first + r), sheet::DateMode::Value);
    }
    return w.close();
}

// 500-row INSERTs (or upserts) of the same rows in one transaction, for the client.
QByteArray rawSql(const QString &table, const QVector<Col> &cols, int rows, bool upsert,
                  const std::function<bool(int)> &take = {})
{
    QStringList names;
    // Runs parallel to names. It points into cols, which has to stay unchanged while the
    // statements are built.
    QVector<const Col *> used;
    for (const Col &c : cols)
        if (!c.column.isEmpty()) {
            names << db::quoteIdentifier(c.column);
            used << &c;
        }
    QString update;
    if (upsert) {
        QStringList sets;
        // Starts at 1 to leave out the first named column, the key that finds the existing row;
        // for employees that is Matricula.
        for (int i = 1; i < names.size(); ++i)
            sets << names.at(i) + QStringLiteral(" = VALUES(") + names.at(i) + u')';
        update = QStringLiteral(" ON DUPLICATE KEY UPDATE ") + sets.join(u',');
    }
    // SET NAMES makes the server read the accented text as the UTF-8 it is sent in. The single
    // transaction means one commit for the whole script instead of one for each statement.
    QString sql = QStringLiteral("SET NAMES utf8mb4;\nSTART TRANSACTION;\n");
    // Rows in the open INSERT. At 0 the next row writes a new statement head, otherwise a comma;
    // 1200 rows give statements of 500, 500 and 200.
    int inStatement = 0;
    for (int r = 0; r < rows; ++r) {
        // A row left out does not count towards the 500, so the statements are still filled up.
        if (take && !take(r))
            continue;
        sql += inStatement == 0 ? QStringLiteral("INSERT INTO %1 (%2) VALUES\n").arg(db::quoteIdentifier(table), names.join(u','))
                                : QStringLiteral(",\n");
        QStringList vals;
        for (const Col *c : used)
            vals << sqlLiteral(c->raw ? c->raw(r) : c->cell(r));
        sql += u'(' + vals.join(u',') + u')';
        if (++inStatement == 500) {
            sql += update + QStringLiteral(";\n");
            inStatement = 0;
        }
    }
    // Closes a statement with fewer than 500 rows. After 10,000 rows none is open; after the 60 of
    // a smoke run this ends the only one.
    if (inStatement)
        sql += update + QStringLiteral(";\n");
    sql += QStringLiteral("COMMIT;\n");
    return sql.toUtf8();
}

// ---- the server ---------------------------------------------------------------------

struct Server {
    db::Params params;
    // Empty when the client is to connect over TCP, as in a smoke run.
    QString socket;
    QString optionsFile; // the client's account, readable by its owner only
};

// Feeds the script to the client's standard input and measures from process start to exit, so the
// client's start and login are part of the time. When the client does not start, *seconds is left
// alone; the callers preset it to -1.
bool runClient(const Server &s, const QByteArray &sql, double *seconds)
{
    QProcess p;
    // The client accepts --defaults-extra-file only as its first argument. With the account in
    // that file, the password does not appear on the command line.
    QStringList args{QStringLiteral("--defaults-extra-file=") + s.optionsFile, QStringLiteral("--database=") + s.params.database};
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"), args);
    if (!p.waitForStarted(10000))
        return false;
    p.write(sql);
    // The end of input is what makes the client finish; without it, it would wait for more
    // statements until the ten-minute limit.
    p.closeWriteChannel();
    p.waitForFinished(600000);
    *seconds = secs(t);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "mariadb: %s\n", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Emptied together, so that an import of new employees finds neither old employees nor rows left
// in the other tables by the run before.
const QStringList kEmployeeTables{"empregados", "cargos", "setor", "contratos", "super", "supervisores", "turnos",
                                  "kitferramentas"};

// Stops at the first table that fails; those before it are already empty, as MariaDB commits each
// TRUNCATE by itself.
bool truncate(QSqlDatabase db, const QStringList &tables)
{
    for (const QString &t : tables)
        if (!exec(db, QStringLiteral("TRUNCATE TABLE ") + db::quoteIdentifier(t)))
            return false;
    return true;
}

// once returns seconds, or a negative number on failure. The first failure ends the series with
// -1, so no median is taken from the runs that worked. There is no warm-up run.
double medianOf(int runs, const std::function<double()> &once)
{
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        const double s = once();
        if (s < 0)
            return -1;
        v.push_back(s);
    }
    return bench::median(v);
}

void figure(const char *name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    // Shows each figure as soon as it is known, even when the output goes to a pipe or file.
    std::fflush(stdout);
}

// ---- the 8 processes ----------------------------------------------------------------

QString workerSheet(const QString &dir, int worker) { return dir + QStringLiteral("/proc%1.xlsx").arg(worker); }

// The work of one process: imports its own sheet with all fields and leaves proc<n>.txt for
// eightProcesses. The first line holds the rows read and the number left out, then comes one line
// per key, W for written and L for listed. A failed import writes no file and returns 1.
int runWorker(int worker, const QString &dir)
{
    const db::Params p = bench::importConnection();
    const QString name = QStringLiteral("worker%1").arg(worker);
    Result r;
    {
        // The inner block ends the handle's life before the connection is removed; Qt warns about
        // a connection that is still in use at that point.
        QSqlDatabase db = db::connect(name, p);
        const TableLayout &layout = tableLayout(Choice::Empregados);
        r = importWorkbook(db, workerSheet(dir, worker), layout, QVector<bool>(layout.fields.size(), true));
    }
    db::disconnect(name);
    QFile out(dir + QStringLiteral("/proc%1.txt").arg(worker));
    if (!r.ok || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "worker %d: %s\n", worker, qPrintable(r.error));
        return 1;
    }
    out.write(QByteArray::number(r.rowsRead) + ' ' + QByteArray::number(r.leftOut.size()) + '\n');
    for (const QString &k : r.writtenKeys)
        out.write("W " + k.toUtf8() + '\n');
    for (const QString &k : r.listedKeys)
        out.write("L " + k.toUtf8() + '\n');
    return 0;
}

// Shared numbers 50000..; each process's own from 60000 + 1000 × its number.
int eightProcesses(const Config &cfg, const Server &s, QSqlDatabase db, const QString &dir, double *seconds, int *overlap)
{
    // Half the rows carry shared numbers, half the process's own: 1000 and 1000 in the full run,
    // 20 and 20 in a smoke run.
    const int half = cfg.procRows / 2;
    for (int w = 0; w < cfg.procs; ++w) {
        // Each sheet: its own numbers and the shared ones, interleaved.
        QVector<Col> cols = employeeCols(0);
        // Even rows take own numbers, odd rows shared ones. For process 2, rows 0 to 3 give 62000,
        // 50000, 62001 and 50001, so the processes meet over shared numbers all through the sheet.
        cols[0].cell = [w](int i) {
            return QVariant(double(i % 2 ? 50000 + i / 2 : 60000 + w * 1000 + i / 2));
        };
        if (!writeSheet(workerSheet(dir, w), cols, cfg.procRows))
            return -1;
    }
    // The row count at the end expects only what the processes write, so earlier employees have to
    // go first.
    if (!truncate(db, kEmployeeTables))
        return -1;
    // Must come before the workers start, since each takes its connection from importConnection.
    bench::exportConnection(s.params);
    QElapsedTimer t;
    // The sheets are already written by now; the time covers starting the processes, their imports
    // and their exit.
    t.start();
    auto workers = bench::startWorkers(cfg.procs, dir);
    workers.waitAll();
    int failed = 0;
    for (auto &p : workers) {
        failed += p->exitCode() != 0;
    }
    *seconds = secs(t);
    *overlap = workers.overlap();
    // A failed process usually counts more than once, here, for its missing file and for its
    // shared numbers. Any value but 0 means failure; it is not a number of bad rows.
    int mismatches = failed;
    QHash<QString, int> writtenBy, listedBy;
    for (int w = 0; w < cfg.procs; ++w) {
        QFile f(dir + QStringLiteral("/proc%1.txt").arg(w));
        if (!f.open(QIODevice::ReadOnly)) {
            ++mismatches;
            continue;
        }
        const QList<QByteArray> head = f.readLine().trimmed().split(' ');
        // value() gives an empty entry where a short first line has none; it reads as 0 and fails
        // the row check below.
        const int read = head.value(0).toInt(), left = head.value(1).toInt();
        int written = 0, listed = 0;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            // Skips the mark and the blank, leaving the bare key.
            const QString key = QString::fromUtf8(line.mid(2));
            if (line.startsWith("W ")) {
                ++written;
                ++writtenBy[key];
            } else {
                ++listed;
                ++listedBy[key];
            }
        }
        // Each row read must turn up as either written or listed, the whole sheet must have been
        // read, and no row may be left out.
        if (written + listed != read || read != cfg.procRows || left != 0)
            ++mismatches;
    }
    for (int i = 0; i < half; ++i) {
        const QString key = QStringLiteral("%1").arg(50000 + i, 8, 10, QChar(u'0'));
        // With 8 processes a shared number such as 00050000 must be written by one and listed by
        // the other 7. Two writers, or a process that reports it in neither way, count as a
        // mismatch.
        if (writtenBy.value(key) != 1 || listedBy.value(key) != cfg.procs - 1)
            ++mismatches;
    }
    db::Query q(db);
    q.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Matricula) FROM empregados"));
    // Expects the shared numbers once and each process's own: 1000 + 8 × 1000 = 9000 rows, or 20 +
    // 3 × 20 = 80 in a smoke run. The distinct count must be equal, so no number is stored twice.
    if (!q.next() || q.value(0).toInt() != half + cfg.procs * half || q.value(1).toInt() != q.value(0).toInt())
        ++mismatches;
    return mismatches;
}

} // namespace

// The steps depend on their order, as later ones use rows left by earlier ones: the raw upsert
// needs those of the raw insert, and the overwriting import and the export need those of the
// employee import. eightProcesses comes last because it empties the employee tables.
int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> app(argc, argv);
    // Handled before any set-up, so a worker neither recreates the database nor runs the other
    // benchmarks. The arguments after --worker are its number and the directory with the sheets.
    if (app.args.size() >= 4 && app.args.at(1) == u"--worker") {
        // Waits here until the pool lets the workers in, so connecting to the database is inside
        // the timed section. The exit is marked after runWorker has returned.
        bench::TimedSection timed;
        return runWorker(app.args.at(2).toInt(), app.args.at(3));
    }

    Config cfg;
    cfg.smoke = app.has(QStringLiteral("--smoke"));
    // The figures keep their names, so 10k in a smoke run stands for 60 rows.
    if (cfg.smoke) {
        cfg.rows = 60;
        cfg.runs = 1;
        cfg.photos = 4;
        cfg.procs = 3;
        cfg.procRows = 40;
    }

    Server s;
    QString error;
    const QString dbName = cfg.smoke ? QStringLiteral("tavelmor_importsmoke") : QStringLiteral("tavelmor_importbench");
    if (cfg.smoke) {
        if (!bench::smokeDatabase(dbName, 0.0005, &s.params, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    } else {
        if (!bench::benchConnection(&s.params, &s.socket, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // A database of its own, never the benchmark database.
        s.params.database.clear();
        {
            // Connects without choosing a database, because the one to be used is dropped and
            // created on this connection.
            QSqlDatabase admin = db::connect(QStringLiteral("admin"), s.params, &error);
            if (!admin.isOpen()) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            exec(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(dbName));
            exec(admin, QStringLiteral("CREATE DATABASE ") + db::quoteIdentifier(dbName));
        }
        db::disconnect(QStringLiteral("admin"));
        s.params.database = dbName;
        QSqlDatabase db = db::connect(QStringLiteral("create"), s.params, &error);
        // The scripts are looked for in TAVELMOR_SQL_DIR, or beside the program when that is not
        // set.
        const schema::CreationReport r = schema::runCreationScripts(
            db, qEnvironmentVariable("TAVELMOR_SQL_DIR", QCoreApplication::applicationDirPath()));
        if (!r.ok()) {
            std::fprintf(stderr, "creation scripts: %s\n", qPrintable(r.firstError));
            return 1;
        }
    }
    // Holds the client's options file, the sheets, the photos and the workers' results, and is
    // deleted with its contents when main returns.
    QTemporaryDir dir;
    s.optionsFile = dir.filePath(QStringLiteral("client.cnf"));
    {
        // The block closes the file, so its contents are on disk before the first client reads
        // them.
        QFile f(s.optionsFile);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // Set while the file is still empty, so the password is written only once the rights are
        // narrowed.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Passing both values in one arg call fills them in together; a %2 inside the user name
        // would not be replaced by the password.
        QString cnf = QStringLiteral("[client]\nuser=%1\npassword=%2\ndefault-character-set=utf8mb4\n")
                          .arg(s.params.user, s.params.password);
        // The client takes the host name localhost to mean the local socket, so TCP is asked for
        // by name.
        cnf += s.socket.isEmpty() ? QStringLiteral("host=%1\nport=%2\nprotocol=TCP\n").arg(s.params.host).arg(s.params.port)
                                  : QStringLiteral("socket=%1\n").arg(s.socket);
        f.write(cnf.toUtf8());
    }
    QSqlDatabase db = db::connect(QStringLiteral("bench"), s.params, &error);
    if (!db.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    const TableLayout &empLayout = tableLayout(Choice::Empregados);
    // One flag per field of the layout, all set, so every field is read, imported and exported.
    const QVector<bool> allEmp(empLayout.fields.size(), true);
    const QVector<Col> emp = employeeCols(0);
    const QString empSheet = dir.filePath(QStringLiteral("empregados.xlsx"));
    if (!writeSheet(empSheet, emp, cfg.rows))
        return 1;

    // Reading alone.
    const double read = medianOf(cfg.runs, [&] {
        QElapsedTimer t;
        t.start();
        QVector<SheetRow> rows;
        QString e;
        // A sheet read only in part fails the run, so the figure cannot come from fewer rows.
        if (!readRows(empSheet, empLayout, allEmp, &rows, &e) || rows.size() != cfg.rows)
            return -1.0;
        return secs(t);
    });
    figure("import_read_10k_s", read, "s");

    // The same rows through the client.
    const QByteArray empInsert = rawSql(QStringLiteral("empregados"), emp, cfg.rows, false);
    const QByteArray empUpsert = rawSql(QStringLiteral("empregados"), emp, cfg.rows, true);
    const double rawInsert = medianOf(cfg.runs, [&] {
        double sec = -1;
        // Emptying the table is not timed, since runClient starts its own clock. Without it, the
        // second run would hit the numbers of the first.
        if (!truncate(db, {"empregados"}) || !runClient(s, empInsert, &sec))
            return -1.0;
        return sec;
    });
    figure("raw_insert_employees_10k_s", rawInsert, "s");
    const double rawUpsert = medianOf(cfg.runs, [&] {
        double sec = -1;
        // The table is not emptied here: the rows of the last raw insert are still there, so each
        // row takes the update path.
        return runClient(s, empUpsert, &sec) ? sec : -1.0;
    });
    figure("raw_upsert_employees_10k_s", rawUpsert, "s");

    // The import: new employees, all fields, seven look-ups, click to commit.
    Result last;
    const double imp = medianOf(cfg.runs, [&] {
        if (!truncate(db, kEmployeeTables))
            return -1.0;
        // Started after the tables are emptied, so only the import itself is timed.
        QElapsedTimer t;
        t.start();
        last = importWorkbook(db, empSheet, empLayout, allEmp);
        const double sec = secs(t);
        return last.ok && last.written == cfg.rows ? sec : -1.0;
    });
    figure("import_employees_10k_s", imp, "s");
    figure("import_employees_10k_rows_per_s", cfg.rows / imp, "rows/s");
    // Compares the import with the least it has to do, reading the sheet and inserting the rows:
    // an import of 1.0 s against 0.2 s and 0.3 s gives 2.
    figure("import_employees_10k_ratio", imp / (read + rawInsert), "x");
    // The tables keep the employees of the import above, and with protect off all of them must be
    // written again. A result with fewer written rows fails the run.
    const double over = medianOf(cfg.runs, [&] {
        QElapsedTimer t;
        t.start();
        Options o;
        o.protect = false;
        last = importWorkbook(db, empSheet, empLayout, allEmp, o);
        const double sec = secs(t);
        return last.ok && last.written == cfg.rows ? sec : -1.0;
    });
    figure("import_employees_overwrite_10k_s", over, "s");
    figure("import_employees_overwrite_10k_ratio", over / (read + rawUpsert), "x");

    // EPIs and numbered units: their reading, raw INSERTs and import.
    struct Kind {
        // Becomes part of the sheet's file name and of the printed figure names.
        const char *name;
        Choice choice;
        QVector<Col> cols;
        // Emptied before each raw insert and each import of this kind.
        QStringList tables;
    };
    // EPIs come first and the units' tables do not include epi, so the EPIs that the unit codes
    // refer to are still there when the units are imported.
    const QVector<Kind> kinds{
        {"epi", Choice::Epis, epiCols(), {"epi", "unidade", "localizacao", "tipo", "tipomaterial"}},
        {"units", Choice::Patrimonio, unitCols(), {"indiepi", "indifer", "indiidi"}},
    };
    for (const Kind &k : kinds) {
        const TableLayout &layout = tableLayout(k.choice);
        const QVector<bool> checked(layout.fields.size(), true);
        const QString path = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".xlsx"));
        if (!writeSheet(path, k.cols, cfg.rows))
            return 1;
        const double kRead = medianOf(cfg.runs, [&] {
            QElapsedTimer t;
            t.start();
            QVector<SheetRow> rows;
            QString e;
            return readRows(path, layout, checked, &rows, &e) ? secs(t) : -1.0;
        });
        QVector<QByteArray> raws;
        if (k.choice == Choice::Patrimonio) {
            for (const QString &kind : kUnitKinds)
                raws << rawSql(unitTable(kind), k.cols, cfg.rows, false,
                               [kind, &k](int r) { return k.cols.at(0).cell(r).toString() == kind; });
        } else {
            raws << rawSql(QStringLiteral("epi"), k.cols, cfg.rows, false);
        }
        const double kRaw = medianOf(cfg.runs, [&] {
            if (!truncate(db, k.tables))
                return -1.0;
            double total = 0;
            // Adds up the separate client runs, so the units' figure contains one client start for
            // each kind.
            for (const QByteArray &sql : raws) {
                double sec = -1;
                if (!runClient(s, sql, &sec))
                    return -1.0;
                total += sec;
            }
            return total;
        });
        const double kImp = medianOf(cfg.runs, [&] {
            // Clears the rows of the raw inserts, or of the import before, which would otherwise
            // already hold the same numbers.
            if (!truncate(db, k.tables))
                return -1.0;
            QElapsedTimer t;
            t.start();
            const Result r = importWorkbook(db, path, layout, checked);
            const double sec = secs(t);
            return r.ok && r.written == cfg.rows ? sec : -1.0;
        });
        std::printf("raw_insert_%s_10k_s: %.3f s\n", k.name, kRaw);
        std::printf("import_%s_10k_s: %.3f s\n", k.name, kImp);
        std::printf("import_%s_10k_ratio: %.3f x\n", k.name, kImp / (kRead + kRaw));
        std::fflush(stdout);
    }

    // The export of the employees the import wrote.
    const double exp = medianOf(cfg.runs, [&] {
        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        // Each run starts without the file, so no run has to replace an earlier export.
        QFile::remove(path);
        QElapsedTimer t;
        t.start();
        const ExportOutcome out = exportTable(db, empLayout, allEmp, path);
        return out.ok && out.rows == cfg.rows ? secs(t) : -1.0;
    });
    figure("export_employees_10k_s", exp, "s");

    // 1,000 photos of 520 × 600.
    QDir photoDir(dir.filePath(QStringLiteral("fotos")));
    photoDir.mkpath(QStringLiteral("."));
    for (int i = 1; i <= cfg.photos; ++i) {
        QImage img(520, 600, QImage::Format_RGB32);
        // The colour changes with the number, so neighbouring photos differ: photo 1 gets 1, 7, 13
        // and photo 2 gets 2, 14, 26.
        img.fill(qRgb(i % 256, (i * 7) % 256, (i * 13) % 256));
        // A pattern on every tenth line gives the JPEG some detail to encode; a plain area would
        // shrink to very little.
        for (int y = 0; y < 600; y += 10)
            for (int x = 0; x < 520; ++x)
                img.setPixel(x, y, qRgb(x % 256, y % 256, 128));
        // The names have the eight digits of a Matricula, from 00000001.jpg on. The employee sheet
        // holds these numbers as long as there are fewer photos than rows.
        img.save(photoDir.filePath(QStringLiteral("%1.jpg").arg(i, 8, 10, QChar(u'0'))), "JPEG", 85);
    }
    const double photos = medianOf(cfg.runs, [&] {
        QElapsedTimer t;
        t.start();
        const PhotoResult r = importPhotos(db, photoDir.path());
        // Every photo must be reported as stored; one that is not fails the run.
        return r.ok && r.stored.size() == cfg.photos ? secs(t) : -1.0;
    });
    figure("photo_import_1000_s", photos, "s");

    double procSecs = 0;
    int overlap = 0;
    // Gives -1 when a sheet cannot be written or the tables cannot be emptied; time and overlap
    // then stay at 0.
    const int mismatches = eightProcesses(cfg, s, db, dir.path(), &procSecs, &overlap);
    figure("import_8proc_s", procSecs, "s");
    std::printf("import_8proc_mismatches: %d\n", mismatches);
    std::printf("import_8proc_overlap_workers: %d workers\n", overlap);

    db::disconnect(QStringLiteral("bench"));
    if (cfg.smoke)
        bench::dropSmokeDatabase(dbName);
    // A failed series has the median -1, so the tests for above 0 catch it, and the -1 of
    // eightProcesses fails the comparison with 0.
    const bool ok = read > 0 && rawInsert > 0 && imp > 0 && over > 0 && exp > 0 && photos > 0 && mismatches == 0;
    return ok ? 0 : 1;
}
