/*
 * Gives the benchmark programs their databases, their worker processes, their timings and a way to
 * run the same SQL through the mariadb command line client. A database is either found through
 * connection.env or made anew from the schema scripts and the generator. Workers are further
 * processes that receive their connection as arguments or through TAVBENCH_ environment variables,
 * which have to be set before the pool starts, and report by printing counts that the parent adds
 * up. The delivery item helpers work as a pair: one seeds known stocks, the other checks after the
 * load that what left the stock equals what is pending or held. The timing helpers that take a run
 * count make one extra call first and leave it out of the median.
 */
#include "bench/generator/BenchCommon.h"

#include "bench/generator/BenchData.h"
#include "data/ItemKind.h"
#include "data/SchemaScripts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QVariant>
#include <algorithm>
#include <cstdio>

namespace tav::bench {
namespace {

// Reads KEY=value lines, cutting at the first '=', so "A=b=c" gives A the value "b=c". Lines with
// no '=' or nothing before it are skipped, and a repeated key keeps its last value. An unreadable
// file gives an empty map, which benchConnection takes to mean that nothing was loaded.
QMap<QString, QString> readEnv(const QString &path)
{
    QMap<QString, QString> out;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &l : f.readAll().split('\n')) {
            const int eq = l.indexOf('=');
            if (eq > 0)
                out.insert(QString::fromUtf8(l.left(eq)), QString::fromUtf8(l.mid(eq + 1)).trimmed());
        }
    return out;
}

// The port comes from the file named port in the test server's directory; when it cannot be
// opened, the port stays as db::Params sets it.
db::Params testServer()
{
    db::Params p;
    QFile pf(qEnvironmentVariable("TAVELMOR_TEST_DBDIR") + QStringLiteral("/port"));
    if (pf.open(QIODevice::ReadOnly))
        p.port = QString::fromLatin1(pf.readAll()).trimmed().toInt();
    // The numeric address matters: for the name "localhost" the MariaDB client library prefers the
    // Unix socket and would not use the port read above.
    p.host = QStringLiteral("127.0.0.1");
    p.user = QStringLiteral("tavtest");
    p.password = QStringLiteral("tavtest-pw");
    return p;
}

} // namespace

// Sorts its own copy, so the caller's order is kept. An even count averages the two middle values:
// {1, 2, 4, 9} gives (2 + 4) / 2 = 3. No values give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Unlike median, the result is one of the measured values: {1, 2, 4, 9} has size 4, so v[2] = 4 is
// returned. The caller chooses what an empty list gives.
double upperMedian(std::vector<double> v, double empty)
{
    if (v.empty())
        return empty;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print(const char *name, double v, const char *unit) { std::printf("%s: %.2f %s\n", name, v, unit); }

// The key must include its colon, as in "VmHWM:". The rest of the line, for example "   5120 kB",
// is trimmed and cut at the first space, giving 5120. The result is -1 when the file cannot be
// opened, as on systems without /proc, or when no line starts with the key.
long procStatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(key))
            return l.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// Only a missing or empty connection.env is an error here; a key absent from it leaves an empty
// string, or port 0, and shows up when the caller connects. Without BENCH_DIR the path is relative
// to the working directory.
bool benchConnection(db::Params *params, QString *socket, QString *error)
{
    const QString dir = qEnvironmentVariable("BENCH_DIR", QStringLiteral("build/bench-db"));
    const auto env = readEnv(dir + QStringLiteral("/connection.env"));
    if (env.isEmpty()) {
        *error = QStringLiteral("no %1/connection.env: run bench/bench_server.sh load first").arg(dir);
        return false;
    }
    params->host = env.value(QStringLiteral("BENCH_HOST"));
    params->port = env.value(QStringLiteral("BENCH_PORT")).toInt();
    params->user = env.value(QStringLiteral("BENCH_USER"));
    // connection.env names a file that holds the password instead of the password itself. Trimming
    // removes the newline at its end.
    QFile pw(env.value(QStringLiteral("BENCH_PASSWORD_FILE")));
    if (pw.open(QIODevice::ReadOnly))
        params->password = QString::fromUtf8(pw.readAll()).trimmed();
    params->database = env.value(QStringLiteral("BENCH_DB"));
    // The socket is optional; callers that do not need it pass null.
    if (socket)
        *socket = env.value(QStringLiteral("BENCH_SOCKET"));
    return true;
}

bool smokeDatabase(const QString &name, double scale, db::Params *params, QString *error)
{
    return freshDatabase(testServer(), name, scale, params, error);
}

void dropSmokeDatabase(const QString &name) { dropDatabase(testServer(), name); }

// Whatever database already has this name on the server is dropped, so the name must belong to the
// benchmarks. params is written only at the very end: on false the caller's parameters are
// unchanged.
bool freshDatabase(const db::Params &server, const QString &name, double scale, db::Params *params, QString *error)
{
    db::Params p = server;
    // The administrative connection selects no database, because the one to be made may not exist
    // yet.
    p.database.clear();
    {
        // The handle must be gone before the connection is removed by name, hence the block around
        // it.
        QSqlDatabase admin = db::connect(QStringLiteral("bench_admin"), p, error);
        if (!admin.isOpen())
            return false;
        db::Query(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(name));
        db::Query(admin).exec(QStringLiteral("CREATE DATABASE ") + db::quoteIdentifier(name));
    }
    db::disconnect(QStringLiteral("bench_admin"));
    p.database = name;
    {
        QSqlDatabase db = db::connect(QStringLiteral("bench_smoke"), p, error);
        if (!db.isOpen())
            return false;
        // The scripts are looked for beside the program unless TAVELMOR_SQL_DIR is set. They must
        // succeed before generate runs, which fills the tables they create.
        const schema::CreationReport r = schema::runCreationScripts(
            db, qEnvironmentVariable("TAVELMOR_SQL_DIR", QCoreApplication::applicationDirPath()));
        if (!r.ok()) {
            *error = r.firstError;
            return false;
        }
        GeneratorOptions g;
        g.scale = scale;
        if (!generate(db, g, error))
            return false;
    }
    db::disconnect(QStringLiteral("bench_smoke"));
    *params = p;
    return true;
}

// Also connects without selecting a database. IF EXISTS makes a second call for the same name no
// error.
void dropDatabase(const db::Params &server, const QString &name)
{
    db::Params p = server;
    p.database.clear();
    {
        QSqlDatabase admin = db::connect(QStringLiteral("bench_admin"), p);
        db::Query(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(name));
    }
    db::disconnect(QStringLiteral("bench_admin"));
}

// Each worker is told its index, the run and the connection by argument, while the password goes
// to the pool separately. A worker answers with three counts in the order done, refused, failed:
// the output "12 3 0" adds 12, 3 and 0 to the totals.
WorkerTotals runWorkers(int workers, const QString &run, const db::Params &p, const QStringList &extra)
{
    WorkerTotals out;
    WorkerPool pool;
    pool.setPassword(p.password);
    for (int w = 0; w < workers; ++w)
        pool.add(QStringList{QStringLiteral("--worker"), QString::number(w), QStringLiteral("--run"), run} + connectionArgs(p) + extra);
    QElapsedTimer t;
    t.start();
    pool.start();
    for (const auto &pr : pool) {
        // Waits without a time limit. The workers are waited for in the order they were added, but
        // all run at once, so the elapsed time taken after the loop is that of the slowest one.
        pr->waitForFinished(-1);
        const QStringList parts = QString::fromUtf8(pr->readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A worker that exits with an error or prints anything but three words counts as one
        // failure, and whatever counts it did print are left out.
        if (pr->exitCode() != 0 || parts.size() != 3) {
            std::fprintf(stderr, "a worker failed\n");
            ++out.failed;
        } else {
            out.ok += parts[0].toInt();
            out.refused += parts[1].toInt();
            out.failed += parts[2].toInt();
        }
    }
    out.secs = t.nsecsElapsed() / 1e9;
    out.overlap = pool.overlap();
    return out;
}

namespace {
// Hands ok back unchanged, so callers can return it or chain it with &&. The statement is cut to
// 200 characters to keep long inserts from flooding the output.
bool printed(const db::Query &q, bool ok, const QString &sql)
{
    if (!ok)
        std::fprintf(stderr, "%s\n  %s\n", qPrintable(sql.left(200)), qPrintable(db::errorText(q.lastError())));
    return ok;
}
// Builds a unit's number from a prefix, a kind letter and an index padded to three digits: 'B',
// 'F', 7 gives "BF007".
QString unit(QChar prefix, char kind, int i) { return QStringLiteral("%1%2%3").arg(prefix).arg(QChar::fromLatin1(kind)).arg(i, 3, 10, QChar('0')); }
} // namespace

bool runPrinted(QSqlDatabase db, const QString &sql, const QVariantMap &binds)
{
    db::Query q(db);
    return printed(q, q.run(sql, binds), sql);
}

bool execAsIs(QSqlDatabase db, const QString &sql)
{
    db::Query q(db);
    return printed(q, q.exec(sql), sql);
}

// Ordered by number so that the same database yields the same employees each time. The list may be
// shorter than n, and is empty when the query fails, so callers should check its size.
QStringList activeEmployees(QSqlDatabase db, int n)
{
    QStringList out;
    db::Query q(db);
    q.run(QStringLiteral("SELECT Matricula FROM empregados WHERE Dt_Demissao IS NULL ORDER BY Matricula LIMIT :n"), {{"n", n}});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// For {"A", "B"} returns ":c0,:c1" and adds c0 = A and c1 = B to binds. Entries already there
// under those names are replaced, so other binds of the same statement need other names.
QString inPlaceholders(const QStringList &values, QVariantMap *binds)
{
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        names << QStringLiteral(":c%1").arg(i);
        binds->insert(QStringLiteral("c%1").arg(i), values.at(i));
    }
    return names.join(QChar(','));
}

bool removeItems(QSqlDatabase db, const QStringList &tables, const QStringList &codes)
{
    // An empty list would produce "IN ()", which is a syntax error, so there is nothing to send.
    if (codes.isEmpty())
        return true;
    QVariantMap binds;
    const QString in = inPlaceholders(codes, &binds);
    for (const QString &t : tables)
        if (!runPrinted(db, QStringLiteral("DELETE FROM %1 WHERE Codigo IN (%2)").arg(t, in), binds))
            return false;
    return true;
}

// Puts four items with known stocks in one location: a protective item, a tool, a miscellaneous
// item and the part it is composed of. The same quantity goes into the catalogue and into the
// location's stock, and checkDeliveryItems relies on that equality as its starting point.
bool seedDeliveryItems(QSqlDatabase db, const DeliveryItems &it, const QStringList &extraTables)
{
    // The order counts: removeItems goes through the tables as listed, so pending deliveries, the
    // caller's extra tables, stocks and units go before the catalogue rows they refer to. A new
    // table that refers to an item belongs ahead of the catalogues.
    const QStringList tables = QStringList{QStringLiteral("aenviarepi"), QStringLiteral("ferramentas"), QStringLiteral("saidainsumos")}
        + extraTables
        + QStringList{QStringLiteral("estoquee"), QStringLiteral("estoquef"), QStringLiteral("estoquei"), QStringLiteral("indifer"),
                      QStringLiteral("indiidi"), QStringLiteral("composicao"), QStringLiteral("epi"), QStringLiteral("itens"),
                      QStringLiteral("insumos")};
    // All four codes are deleted from each table, so what an earlier run left behind is removed
    // and the plain inserts below do not meet it.
    if (!removeItems(db, tables, {it.epi, it.tool, it.misc, it.part}))
        return false;
    const QVariant l = it.local;
    // The location itself is not cleaned above, so IGNORE accepts one that is already there. The
    // inserts are chained, and the first failure stops the rest.
    bool ok = runPrinted(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", l}})
        && runPrinted(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, Tipo_de_Uso, Unidade) VALUES "
                                  "(:c, :n, :q, :l, 'Individual', 'PAR')"),
               {{"c", it.epi}, {"n", QStringLiteral("Luva ") + it.label}, {"q", it.epiStock}, {"l", l}})
        && runPrinted(db, QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
               {{"c", it.epi}, {"l", l}, {"q", it.epiStock}})
        && runPrinted(db, QStringLiteral("INSERT INTO itens (Codigo, Nome, Quantidade, Localizacao, Tipo_de_uso, Unidade) VALUES "
                                  "(:c, :n, :q, :l, 'Coletivo', 'UN')"),
               {{"c", it.tool}, {"n", QStringLiteral("Furadeira ") + it.label}, {"q", it.units}, {"l", l}})
        && runPrinted(db, QStringLiteral("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
               {{"c", it.tool}, {"l", l}, {"q", it.units}})
        && runPrinted(db, QStringLiteral("INSERT INTO insumos (Codigo, Nome, Quantidade, Localizacao, Tipo_de_uso, Unidade) VALUES "
                                  "(:c, :n, :q, :l, 'Consumo', 'UN'), (:c2, :n2, :q2, :l, 'Consumo', 'UN')"),
               {{"c", it.misc}, {"n", QStringLiteral("Kit ") + it.label}, {"q", it.miscStock},
                {"c2", it.part}, {"n2", QStringLiteral("Cabo ") + it.label}, {"q2", it.partStock}, {"l", l}})
        && runPrinted(db, QStringLiteral("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES (:c, :l, :q), (:c2, :l, :q2)"),
               {{"c", it.misc}, {"q", it.miscStock}, {"c2", it.part}, {"q2", it.partStock}, {"l", l}});
    // Each round adds one unit of the tool and one of the miscellaneous item, the latter composed
    // of one part. With prefix 'B' and 2 units this gives BF001, BF002, BI001 and BI002.
    for (int i = 1; ok && i <= it.units; ++i)
        ok = runPrinted(db, QStringLiteral("INSERT INTO indifer (Codigo, Patrimonio, local, desmobilizado) VALUES (:c, :p, :l, 'N')"),
                 {{"c", it.tool}, {"p", unit(it.prefix, 'F', i)}, {"l", l}})
            && runPrinted(db, QStringLiteral("INSERT INTO indiidi (Codigo, Patrimonio, local, desmobilizado) VALUES (:c, :p, :l, 'N')"),
                   {{"c", it.misc}, {"p", unit(it.prefix, 'I', i)}, {"l", l}})
            && runPrinted(db, QStringLiteral("INSERT INTO composicao (Codigo, Patrimonio, Item, coditem, patitem, Quantidade) VALUES "
                                      "(:c, :p, 'Cabo', :i, '', 1)"),
                   {{"c", it.misc}, {"p", unit(it.prefix, 'I', i)}, {"i", it.part}});
    return ok;
}

// The quantities are doubles, so differences up to 0.000001 pass as equal. A mismatch is counted
// and printed rather than stopping the check, so one run shows them all.
void expectEqual(int *bad, const QByteArray &what, double got, double want)
{
    if (qAbs(got - want) > 1e-6) {
        ++*bad;
        std::fprintf(stderr, "mismatch %s: %g, expected %g\n", what.constData(), got, want);
    }
}

// Verifies that nothing was lost or counted twice: with 10 seeded, 3 pending and 1 held, 4 are
// out, and both the catalogue and the location must show 6. held supplies what has left the
// pending table but is still with someone; when it is empty, that share counts as 0. Returns the
// number of mismatches, so 0 means the stocks balance. It expects the items as seedDeliveryItems
// left them, with all movements at it.local.
int checkDeliveryItems(QSqlDatabase db, const DeliveryItems &it, bool sumOverLocations,
                       const std::function<double(const QString &code)> &held)
{
    int bad = 0;
    struct Item {
        const ItemKind *kind;
        QString codigo;
        double initial;
    };
    const Item items[] = {{&itemkind::epis(), it.epi, it.epiStock}, {&itemkind::tools(), it.tool, double(it.units)},
                          {&itemkind::miscellaneous(), it.misc, it.miscStock}, {&itemkind::miscellaneous(), it.part, it.partStock}};
    for (const Item &i : items) {
        const ItemKindDelivery &d = itemkind::delivery(*i.kind);
        const QVariantMap cb{{"c", i.codigo}};
        const double out = queryValue(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = :c")
                                              .arg(d.pendingTable), cb).toDouble()
            + (held ? held(i.codigo) : 0);
        const double total = queryValue(db, QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c").arg(i.kind->catalogue), cb).toDouble();
        const double local = queryValue(db, QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c AND Local = :l")
                                            .arg(i.kind->stockTable), {{"c", i.codigo}, {"l", it.local}}).toDouble();
        const QByteArray c = i.codigo.toLatin1();
        expectEqual(&bad, "catalogue " + c, i.initial - total, out);
        expectEqual(&bad, "location " + c, i.initial - local, out);
        // The optional third check compares the catalogue's total with the item's stock summed
        // over all its locations, not just the seeded one.
        if (sumOverLocations)
            expectEqual(&bad, "sum over locations " + c,
                        queryValue(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = :c")
                                           .arg(i.kind->stockTable), cb).toDouble(), total);
        // Checked on its own because the equalities above can hold with a negative stock: 2 seeded
        // and 3 out leave -1, and 2 - (-1) is still 3.
        if (local < 0) {
            ++bad;
            std::fprintf(stderr, "location below 0: %s %g\n", c.constData(), local);
        }
    }
    // One pending row per unit at most (no custody rows of bench units exist).
    for (const auto &[table, code] : {std::pair{"ferramentas", it.tool}, std::pair{"saidainsumos", it.misc}})
        bad += queryValue(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT Patrimonio FROM %1 WHERE Codigo = :c "
                                             "GROUP BY Patrimonio HAVING COUNT(*) > 1) x").arg(QLatin1String(table)), {{"c", code}}).toInt();
    return bad;
}

// Calls f runs + 1 times and leaves the first, warming call out of the median: 5 runs mean 6 calls
// and 5 times. before runs ahead of each call, outside both the timer and the statement count.
// statements ends with the count of the last call alone, not a sum.
double timedStatements(QSqlDatabase db, int runs, const std::function<void()> &before, const std::function<void()> &f,
                       qint64 *statements)
{
    std::vector<double> v;
    for (int i = 0; i < runs + 1; ++i) {
        before();
        db::resetStatementCount(db);
        QElapsedTimer t;
        t.start();
        f();
        if (i > 0)
            v.push_back(ms(t));
        *statements = db::statementCount(db);
    }
    return median(v);
}

// Child processes inherit the environment as it is when they start, so this must be called before
// a pool is started. It also keeps the password off the workers' command lines.
void exportConnection(const db::Params &p)
{
    qputenv("TAVBENCH_HOST", p.host.toUtf8());
    qputenv("TAVBENCH_PORT", QByteArray::number(p.port));
    qputenv("TAVBENCH_USER", p.user.toUtf8());
    qputenv("TAVBENCH_PASSWORD", p.password.toUtf8());
    qputenv("TAVBENCH_DB", p.database.toUtf8());
    qputenv("TAVBENCH_SOCKET", p.socket.toUtf8());
}

// The worker's side of exportConnection; the variable names in the two must stay the same. A
// variable that is not set gives an empty string, or port 0.
db::Params importConnection()
{
    db::Params p;
    p.host = qEnvironmentVariable("TAVBENCH_HOST");
    p.port = qEnvironmentVariable("TAVBENCH_PORT").toInt();
    p.user = qEnvironmentVariable("TAVBENCH_USER");
    p.password = qEnvironmentVariable("TAVBENCH_PASSWORD");
    p.database = qEnvironmentVariable("TAVBENCH_DB");
    p.socket = qEnvironmentVariable("TAVBENCH_SOCKET");
    return p;
}

// Returns while the workers are still running; the caller waits for them. It does not pass the
// connection on, so exportConnection has to come first. The argument order (--worker, index, arg)
// is the one runIfCountingWorker reads.
WorkerPool startWorkers(int procs, const QString &arg)
{
    WorkerPool pool;
    for (int i = 0; i < procs; ++i)
        pool.add({QStringLiteral("--worker"), QString::number(i), arg});
    pool.start();
    return pool;
}

// The timer in the result starts before the processes do and is left running, so the caller can
// measure from the same moment. The workers' output is not read here but stays in the returned
// pool. extra gives each worker its own further arguments.
PoolRun runWorkerPool(const db::Params &p, int procs, const std::function<QStringList(int)> &extra)
{
    exportConnection(p);
    PoolRun r;
    r.since.start();
    for (int i = 0; i < procs; ++i)
        r.pool.add(QStringList{QStringLiteral("--worker"), QString::number(i)} + extra(i));
    r.pool.start();
    r.pool.waitAll();
    return r;
}

// Each worker prints n numbers, which are added position by position: "3 1" and "2 0" with n = 2
// give a sum of {5, 1}. The time covers starting the processes and their connections as well as
// the work.
CountedRun runCountingWorkers(const db::Params &p, int procs, const QString &arg, int n)
{
    exportConnection(p);
    CountedRun r;
    r.sum.assign(size_t(n), 0);
    QElapsedTimer t;
    t.start();
    r.pool = startWorkers(procs, arg);
    r.pool.waitAll();
    for (const auto &pr : r.pool) {
        const QStringList f = QString::fromLatin1(pr->readAllStandardOutput()).trimmed().split(QChar(' '));
        // A line with another number of values cannot be matched to the positions, so the worker
        // counts as failed and none of its numbers enter the sum.
        if (f.size() != n) {
            ++r.failed;
            continue;
        }
        for (int i = 0; i < n; ++i)
            r.sum[size_t(i)] += f[i].toInt();
    }
    r.secs = t.nsecsElapsed() / 1e9;
    return r;
}

// Sets up, runs the workers, then lets check compare the database with the counts they reported.
// When setUp fails neither of the last two happens, but the sum still gets n zeros so that callers
// can index it as after a full run.
CheckedRun runCheckedWorkers(const std::function<bool()> &setUp, const db::Params &p, int procs, const QString &arg,
                             int n, const std::function<int(const CountedRun &)> &check)
{
    CheckedRun c;
    if (!setUp()) {
        c.run.sum.assign(size_t(n), 0);
        return c;
    }
    c.run = runCountingWorkers(p, procs, arg, n);
    c.mismatches = check(c.run);
    return c;
}

// Called with the program's own arguments to tell a worker from the parent. -1 means this process
// is not a worker and should go on as the main program; any other value is the exit code to end
// with. work must return as many counts as the n the parent gave runCountingWorkers.
int runIfCountingWorker(const QStringList &args, const CountingWork &work)
{
    if (args.size() < 4 || args[1] != QLatin1String("--worker"))
        return -1;
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("worker"), importConnection(), &err);
    if (!db.isOpen())
        return 2;
    const std::vector<int> counts = work(db, args[2].toInt(), args[3].toInt());
    QStringList line;
    for (const int c : counts)
        line << QString::number(c);
    std::printf("%s\n", qPrintable(line.join(QChar(' '))));
    return 0;
}

// Makes runs + 1 calls and drops the first as a warm-up. With runs = 0 there is only that one
// call, and its time is kept so that the median has a value.
double timedMedian(int runs, const std::function<void()> &f)
{
    std::vector<double> v;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        if (i > 0 || runs == 0)
            v.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(v);
}

// A failing call is counted but its time still enters the median. The warm-up call is checked too,
// so 5 runs can give up to 6 failures.
double timedMedian(int runs, const std::function<bool()> &f, int *failures)
{
    return timedMedian(runs, [&] {
        if (!f())
            ++*failures;
    });
}

// A failed query, no row and NULL all give an empty string.
QString firstValue(QSqlDatabase db, const QString &sql)
{
    db::Query q(db);
    if (!q.run(sql) || !q.next())
        return QString();
    return q.value(0).toString();
}

// Gives -1 for a failed query or no row, so it suits counts and sums that cannot be negative. A
// NULL reads as 0.
double queryNumber(QSqlDatabase db, const QString &sql, const QVariantMap &binds)
{
    db::Query q(db);
    return q.run(sql, binds) && q.next() ? q.value(0).toDouble() : -1;
}

QVariant queryValue(QSqlDatabase db, const QString &sql, const QVariantMap &binds)
{
    db::Query q(db);
    return q.run(sql, binds) && q.next() ? q.value(0) : QVariant();
}

// Produces SQL that the command line client can run, since it has no bound values: "Codigo = :c
// AND n = :n" with c = "A1" and n = 5 becomes "Codigo = 'A1' AND n = 5". Integers are written bare
// and dates in ISO form; other types, doubles included, go in quotes for the server to convert.
QString withValuesWrittenIn(const QString &sql, const QVariantMap &binds)
{
    QString out = sql;
    // Longer names first, so :c1 never eats the start of :c10.
    QStringList names = binds.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &n : names) {
        const QVariant v = binds.value(n);
        QString text;
        // Tested before the types, because a null value that still carries a type would otherwise
        // be written as an empty text.
        if (v.isNull())
            text = QStringLiteral("NULL");
        else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong)
            text = v.toString();
        else if (v.metaType().id() == QMetaType::QDate)
            text = QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
        else
            text = QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
        out.replace(QLatin1Char(':') + n, text);
    }
    return out;
}

ClientRun runMariadb(const db::Params &p, const QString &socket, const QStringList &args, const QString &script,
                     int timeoutMs)
{
    // The client accepts --no-defaults only as its first option. It keeps option files on the
    // machine from changing the measurement.
    QStringList cargs{QStringLiteral("--no-defaults"), QStringLiteral("-u") + p.user};
    // The socket passed in wins over the one in p; host and port are used only when both are
    // empty.
    const QString sock = socket.isEmpty() ? p.socket : socket;
    if (!sock.isEmpty())
        cargs << QStringLiteral("--socket=") + sock;
    else
        cargs << QStringLiteral("-h") + p.host << QStringLiteral("-P%1").arg(p.port);
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client reads its password from this variable, so it does not appear among the process's
    // arguments.
    env.insert(QStringLiteral("MYSQL_PWD"), p.password);
    proc.setProcessEnvironment(env);
    // The rows are still fetched and formatted, but written nowhere, so no pipe has to be drained
    // during the run.
    proc.setStandardOutputFile(QProcess::nullDevice());
    ClientRun r;
    QElapsedTimer t;
    t.start();
    proc.start(QStringLiteral("mariadb"), cargs + args);
    r.started = proc.waitForStarted(10000);
    if (r.started && !script.isEmpty()) {
        proc.write(script.toUtf8());
        // End of input is what makes the client finish after the script. Without a script the
        // channel stays open, so args must then carry the statements themselves.
        proc.closeWriteChannel();
    }
    const bool ended = r.started && proc.waitForFinished(timeoutMs);
    // Covers the client's start and connection too, and is set even when it did not end in time.
    // In that case exitCode keeps its initial value, and the QProcess destructor kills the client
    // on return.
    r.ms = t.nsecsElapsed() / 1e6;
    if (ended && proc.exitStatus() == QProcess::NormalExit)
        r.exitCode = proc.exitCode();
    if (r.exitCode != 0)
        std::fprintf(stderr, "mariadb: %s\n", proc.readAllStandardError().constData());
    return r;
}

// Feeds a whole SQL file to the client and returns seconds, where runMariadb and MariadbClient
// give milliseconds. A client that cannot start, fails or takes more than 600000 ms, ten minutes,
// gives -1.
double clientFileRun(const QString &client, const QString &defaults, const QString &database, const QString &file)
{
    QProcess p;
    p.setStandardInputFile(file);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    // --defaults-extra-file has to come before the other options. --quick makes the client write
    // rows as they arrive instead of holding the whole result in memory first.
    p.start(client, {QStringLiteral("--defaults-extra-file=") + defaults, QStringLiteral("--batch"), QStringLiteral("--quick"), database});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "client failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

MariadbClient::MariadbClient(const db::Params &p, const QString &dir) : m_p(p), m_cnf(dir + QStringLiteral("/client.cnf"))
{
    QFile f(m_cnf);
    if (f.open(QIODevice::WriteOnly)) {
        // Permissions are narrowed to the owner while the file is still empty, before the password
        // goes in.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString c = QStringLiteral("[client]\nuser=%1\npassword=%2\ndefault-character-set=utf8mb4\n").arg(p.user, p.password);
        // protocol=TCP keeps the client on host and port even when the host is "localhost", for
        // which it would otherwise choose the socket.
        c += p.socket.isEmpty() ? QStringLiteral("host=%1\nport=%2\nprotocol=TCP\n").arg(p.host).arg(p.port)
                                : QStringLiteral("socket=%1\n").arg(p.socket);
        f.write(c.toUtf8());
    }
}

// The option file is needed by each run, so the object must outlive them, and dir must still exist
// until then.
MariadbClient::~MariadbClient() { QFile::remove(m_cnf); }

// Sends the statements as one script over a new connection: {"A", "B"} becomes "A;" and "B;" on
// separate lines, so they are passed without their own semicolon. Returns milliseconds including
// the client's start, or -1 on failure.
double MariadbClient::runOnce(const QStringList &sqls)
{
    const QByteArray script = (sqls.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8();
    QElapsedTimer t;
    t.start();
    QProcess c;
    c.setStandardOutputFile(QProcess::nullDevice());
    c.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-extra-file=") + m_cnf,
                                        QStringLiteral("--database=") + m_p.database, QStringLiteral("--batch"),
                                        QStringLiteral("--quick")});
    if (!c.waitForStarted(10000))
        return -1;
    c.write(script);
    c.closeWriteChannel();
    c.waitForFinished(-1);
    if (c.exitStatus() != QProcess::NormalExit || c.exitCode() != 0) {
        std::fprintf(stderr, "mariadb: %s\n", c.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

// timedMedian starts the client runs + 1 times. After a first failure the remaining rounds do
// nothing, so an error is printed once, and the result is -1 instead of a median mixed with empty
// rounds.
double MariadbClient::run(int runs, const QStringList &sqls)
{
    bool ok = true;
    const double t = timedMedian(runs, [&] {
        if (ok && runOnce(sqls) < 0)
            ok = false;
    });
    return ok ? t : -1;
}

} // namespace tav::bench
