// Administration figures on a database of the benchmark's own, loaded by the
// generator at full size on the benchmark server ($BENCH_DIR/connection.env; --scale S
// for another size), or tiny on the test server with --smoke: the parameter row edited by
// eight workstations while they take numbers (no number given twice, no counter
// below a number taken), the users, parameters and codification windows opening and
// closing, and the CA renewal of the CA with most rows. Medians of 5 runs;
// --smoke: tiny data, one run, fewer numbers.
#include "admin/core/CaRenewal.h"
#include "admin/core/Parameters.h"
#include "admin/core/Repairs.h"
#include "admin/core/ReportCodes.h"
#include "admin/windows/CodificationWindow.h"
#include "admin/windows/ParametersWindow.h"
#include "admin/windows/UsersWindow.h"
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/BenchWindows.h"
#include "bench/generator/JobWorkers.h"
#include "data/module/Counters.h"
#include "data/module/DataModule3.h"
#include "shell/settings/ZodiSettings.h"

#include <QDir>
#include <QImage>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <vector>

using namespace tav;

namespace {
using bench::median;
using bench::ms;

// The workers take from this list and eightWorkstations checks the same list, so a counter added
// here is both used and verified.
const QStringList kCounters = {QStringLiteral("NumeroResp"), QStringLiteral("NumeroDevol"), QStringLiteral("NTEmprestimo"),
                               QStringLiteral("NumeroTermoEntIns")};

// One workstation: takes numbers of the four counters and, every `every` rounds,
// opens, edits and closes the parameter row as the window does.
int worker(int n, int rounds, const QString &out)
{
    QString err;
    QSqlDatabase db = bench::connectPrinted(QStringLiteral("w%1").arg(n), bench::importConnection());
    // A non-zero exit is not lost: eightWorkstations adds each failed worker to the mismatches.
    if (!db.isOpen())
        return 1;
    dm::Dataset numeros(db, QStringLiteral("TblNumeros"), QStringLiteral("numeros"));
    numeros.setOrder({QStringLiteral("registro")});
    if (!numeros.open(&err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    admin::Parameters params(&numeros);
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    QTextStream ts(&f);
    // A fixed seed per workstation: the eight differ from one another, yet each draws the same
    // sequence in every run.
    QRandomGenerator rnd(quint32(1000 + n));
    const int every = 20;
    int sessions = 0;
    for (int r = 0; r < rounds; ++r) {
        for (const QString &c : kCounters) {
            const counters::Result t = counters::take(db, c);
            if (!t.ok) {
                std::fprintf(stderr, "take: %s\n", qPrintable(t.error));
                return 1;
            }
            // One "name value" line per number taken; eightWorkstations splits it at the space, so
            // a counter name must not contain one.
            ts << c << ' ' << t.value << '\n';
        }
        // The window is played in rounds 0, 20, 40 and so on: 2000 rounds make 100 sessions, 50
        // rounds make 3.
        if (r % every != 0)
            continue;
        // The window: shown, a setting changed, closed.
        if (!params.prepara(&err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            return 1;
        }
        // The values as the window showed them. Other workstations go on taking numbers, so by the
        // time of grava they may be out of date, and each change carries the shown value beside
        // the new one.
        const QHash<QString, qint64> shown = params.contadores();
        numeros.setValue(QStringLiteral("TempoAlerta"), int(rnd.bounded(100, 5000)));
        QList<admin::CounterChange> changes;
        ++sessions;
        const QString c = kCounters[int(rnd.bounded(kCounters.size()))];
        // Reached only if rounds / 2 is a multiple of every: with 2000 rounds it is round 1000, on
        // workstation 0 alone.
        if (n == 0 && r == rounds / 2) {
            // Emptied while numbers are taken (this workstation takes one meanwhile).
            const counters::Result t = counters::take(db, c);
            ts << c << ' ' << t.value << '\n';
            changes.append({c, shown.value(c), 0});
        } else if (sessions % 10 == 0) {
            // Every tenth session raises a counter by 1 to 100, since the upper bound of bounded
            // is left out. A shown 500 becomes 501 to 600.
            changes.append({c, shown.value(c), shown.value(c) + rnd.bounded(1, 101)});
        }
        QList<admin::CounterStored> stored;
        bool done = false;
        // A lock conflict with another workstation is expected under this load and is tried up to
        // five times with the same changes. Any other error ends the worker at once, and so does a
        // fifth conflict.
        for (int attempt = 0; attempt < 5 && !done; ++attempt) {
            done = params.grava(changes, &stored, &err);
            if (!done && !(err.contains(QStringLiteral("Deadlock")) || err.contains(QStringLiteral("Lock wait")))) {
                std::fprintf(stderr, "close: %s\n", qPrintable(err));
                return 1;
            }
        }
        if (!done)
            return 1;
    }
    return 0;
}

// Runs the eight processes, then merges the numbers they wrote. The mismatches add up three
// things: numbers given twice, counters that end below a number taken or cannot be read, and
// workers that failed.
bench::PoolFigures eightWorkstations(const db::Params &p, QSqlDatabase db, int rounds)
{
    bench::PoolFigures e;
    QTemporaryDir dir;
    const bench::PoolRun r = bench::runWorkerPool(p, 8, [&](int i) {
        return QStringList{QStringLiteral("--rounds"), QString::number(rounds), QStringLiteral("--out"),
                           dir.filePath(QStringLiteral("w%1.txt").arg(i))};
    });
    int failed = 0;
    for (const auto &pr : r.pool)
        if (pr->exitCode() != 0)
            ++failed;
    // Read before the files are parsed, so that the checking does not count as time spent taking
    // numbers.
    const double secs = r.since.nsecsElapsed() / 1e9;
    e.overlap = r.pool.overlap();
    QHash<QString, QSet<qint64>> seen;
    QHash<QString, qint64> highest;
    qint64 takes = 0;
    for (int i = 0; i < 8; ++i) {
        QFile f(dir.filePath(QStringLiteral("w%1.txt").arg(i)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
            // A blank or incomplete line is skipped, and its number is neither checked nor
            // counted.
            if (parts.size() != 2)
                continue;
            const QString c = QString::fromLatin1(parts[0]);
            const qint64 v = parts[1].toLongLong();
            ++takes;
            // The numbers are kept per counter, so 41 from two different counters is fine, while
            // 41 of the same counter in two files counts once as a mismatch.
            if (seen[c].contains(v))
                ++e.mismatches; // a number given twice
            seen[c].insert(v);
            highest[c] = qMax(highest.value(c), v);
        }
    }
    for (const QString &c : kCounters) {
        const counters::Result now = counters::peek(db, c);
        // Equality passes: with 16000 as the highest number taken, a counter at 16000 is right and
        // one at 15999 would hand out 16000 again.
        if (!now.ok || now.value < highest.value(c))
            ++e.mismatches; // a counter below a number taken
    }
    e.mismatches += failed;
    // Counts the numbers read back from the files: 8 workers, 2000 rounds and 4 counters give
    // 64000, plus the extra one of the emptying session.
    e.perSec = takes / secs;
    return e;
}

bool run(QSqlDatabase db, const QString &sql) { return bench::runPrinted(db, sql); }

// 1 % of the rows of the repaired tables made faulty, each as one repair step finds it.
bool seedFaults(QSqlDatabase db)
{
    // MOD picks about one row in a hundred by its key, so the same rows are chosen each time and
    // the program and the client get comparable work. Most statements spoil a column, one deletes
    // its rows and the last adds copies under far higher numbers.
    const char *faults[] = {
        "UPDATE historicoenvios SET Local = NULL WHERE MOD(Contador, 100) = 1",
        "UPDATE envioepi SET DtVenceCA = '1800-01-01' WHERE MOD(contador, 100) = 2",
        "UPDATE aquisicoes SET Qtdade = NULL WHERE MOD(Contador, 100) = 3",
        "UPDATE comprainsumos SET Quantidade = NULL WHERE MOD(Contador, 100) = 4",
        "UPDATE histepi SET Data = NULL WHERE MOD(Contador, 100) = 5",
        "UPDATE histdev SET Data = '1800-01-01' WHERE MOD(Cotador, 100) = 6",
        "UPDATE envioferramenta SET Local = 'Sumiu' WHERE MOD(contador, 100) = 7",
        "UPDATE aenviarepi SET DataCriacao = NULL WHERE MOD(contador, 100) = 8",
        "DELETE FROM registrode_epi WHERE MOD(Numero, 100) = 9",
        "INSERT INTO registrosdevresp (Tipo, Numero, Data, Matricula) SELECT 'R', Numero + 900000000, Data, Matricula "
        "FROM registrosdevresp WHERE Tipo = 'R' AND MOD(Numero, 100) = 10",
    };
    for (const char *f : faults)
        if (!run(db, QString::fromLatin1(f)))
            return false;
    return true;
}

// The statements of a repair as the client runs them: the bound values written in,
// fixed by this program; a pending-delivery step as its plain delete.
QString clientScript(const QList<admin::Repairs::Step> &steps, const QString &empresa, const QDate &hoje)
{
    QString script;
    for (const admin::Repairs::Step &s : steps) {
        // For a pending step s.sql is only the condition, so the delete is built around it: 'E'
        // goes to aenviarepi, any other non-zero code to ferramentas. A zero code means s.sql is
        // already a whole statement.
        QString sql = s.pending ? QStringLiteral("DELETE FROM %1 WHERE %2").arg(s.pending == 'E' ? QStringLiteral("aenviarepi") : QStringLiteral("ferramentas"), s.sql)
                                : s.sql;
        // A quote inside the name is doubled to keep the SQL literal whole: D'Oeste becomes
        // 'D''Oeste'.
        sql.replace(QStringLiteral(":empresa"), QLatin1Char('\'') + QString(empresa).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
        sql.replace(QStringLiteral(":limite"), QStringLiteral("'1900-01-01'"));
        sql.replace(QStringLiteral(":hoje"), QLatin1Char('\'') + hoje.toString(Qt::ISODate) + QLatin1Char('\''));
        script += sql + QStringLiteral(";\n");
    }
    return script;
}

// With --force the client goes on after a failing statement, so the later steps are still run and
// timed. The milliseconds are turned into seconds to match the program's own times in the ratio.
double clientRun(const db::Params &p, const QString &script)
{
    return bench::runMariadb(p, QString(), {QStringLiteral("--database=") + p.database, QStringLiteral("--force")}, script, -1).ms / 1e3;
}

// Times a window from construction until its first events are handled, so showing it is included.
// The closing time covers reject, and with it what the window saves in done(), but not the delete;
// a null closeMs drops that figure.
template <class W> double openAndClose(QSqlDatabase db, double *closeMs)
{
    QElapsedTimer t;
    t.start();
    auto *w = new W(db);
    w->show();
    QCoreApplication::processEvents();
    const double open = ms(t);
    t.restart();
    w->reject();
    QCoreApplication::processEvents();
    if (closeMs)
        *closeMs = ms(t);
    delete w;
    return open;
}
} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform while QApplication is constructed, so this has to be set before;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The parameters window writes this workstation's settings: into a folder of our own.
    QTemporaryDir home;
    // A folder given from outside wins; the temporary one is used only when the variable is empty
    // or unset.
    if (qEnvironmentVariableIsEmpty("TAVELMOR_HOME"))
        qputenv("TAVELMOR_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The same executable plays the workstation, and this branch returns before any database is
    // loaded. Both --rounds and --out must be present: a missing option has index -1, and -1 + 1
    // reads the program's own name.
    if (const int i = int(args.indexOf(QStringLiteral("--worker"))); i >= 0) {
        bench::TimedSection timed;
        return worker(args.value(i + 1).toInt(), args.value(args.indexOf(QStringLiteral("--rounds")) + 1).toInt(),
                      args.value(args.indexOf(QStringLiteral("--out")) + 1));
    }
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    const int runs = smoke ? 1 : 5;
    bench::StderrPrompt prompt;
    Prompt::install(&prompt);

    // The repairs change much of what they run on: a database of the benchmark's own,
    // on the benchmark server at full size (--scale), on the test server for the smoke run.
    db::Params server, p;
    QString err;
    QString name = QStringLiteral("bench_admin_smoke");
    double scale = 0.001;
    // The smoke run keeps the name and scale set above and does not look at --scale. A full run
    // without --scale uses 1.0.
    if (!smoke) {
        if (!bench::benchConnection(&server, nullptr, &err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            return 1;
        }
        name = server.database + QStringLiteral("_admin");
        const int si = int(args.indexOf(QStringLiteral("--scale")));
        scale = si >= 0 ? args.value(si + 1).toDouble() : 1.0;
    }
    QElapsedTimer load;
    load.start();
    if (!(smoke ? bench::smokeDatabase(name, scale, &p, &err) : bench::freshDatabase(server, name, scale, &p, &err))) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    std::fprintf(stderr, "database %s loaded at scale %g in %.0f s\n", qPrintable(name), scale, load.nsecsElapsed() / 1e9);
    QSqlDatabase db = bench::connectPrinted(QStringLiteral("main"), p);
    if (!db.isOpen())
        return 1;
    // 50 users, 200 restrictions.
    QStringList users, restr;
    for (int i = 0; i < 50; ++i) {
        // usuario0 is the only administrator. UsersWindow needs one to close: without it, done()
        // would warn and stay open, and the closing would not be the normal one.
        users << QStringLiteral("('usuario%1', '%2', 'S', 'S', 'S')").arg(i).arg(i == 0 ? 'A' : 'O');
        for (int k = 0; k < 4; ++k)
            restr << QStringLiteral("('usuario%1', 'Local %2')").arg(i).arg(k);
    }
    if (!run(db, QStringLiteral("INSERT INTO usuarios (Usuario, Tipo, VerCadast, VerOperac, VerRelat) VALUES ") + users.join(u',')) ||
        !run(db, QStringLiteral("INSERT INTO permiteloc (Usuario, Local) VALUES ") + restr.join(u',')))
        return 1;

    const bench::PoolFigures e = eightWorkstations(p, db, smoke ? 50 : 2000);
    std::printf("parameters_8proc_mismatches: %d count\n", e.mismatches);
    std::printf("parameters_8proc_overlap_workers: %d workers\n", e.overlap);
    std::printf("parameters_8proc_takes_per_s: %.0f takes/s\n", e.perSec);

    dm::DataModule3 module(db);
    if (!bench::openModule(module))
        return 1;
    std::vector<double> usersOpen, paramsOpen, paramsClose, codesFirst, codesOpen, renewal;
    for (int r = 0; r < runs; ++r) {
        usersOpen.push_back(openAndClose<admin::UsersWindow>(db, nullptr));
        double close = 0;
        paramsOpen.push_back(openAndClose<admin::ParametersWindow>(db, &close));
        paramsClose.push_back(close);
        // Emptied and refreshed in each run, so the first opening starts from no rows and the
        // second from what the first left. Without this, only run 0 could measure a first opening.
        run(db, QStringLiteral("DELETE FROM isorelato"));
        module.dataset(QStringLiteral("TblIsoRelato"))->refresh();
        codesFirst.push_back(openAndClose<admin::CodificationWindow>(db, nullptr));
        codesOpen.push_back(openAndClose<admin::CodificationWindow>(db, nullptr));
    }
    std::printf("users_window_open_ms: %.1f ms\n", median(usersOpen));
    std::printf("parameters_window_open_ms: %.1f ms\n", median(paramsOpen));
    std::printf("parameters_window_close_ms: %.1f ms\n", median(paramsClose));
    std::printf("codification_first_open_ms: %.1f ms\n", median(codesFirst));
    std::printf("codification_open_ms: %.1f ms\n", median(codesOpen));

    // The CA with most rows over the three tables.
    db::Query q(db);
    QString ca;
    // UNION ALL keeps repeated values, so COUNT(*) counts rows over the three tables; a plain
    // UNION would leave each CA once. If no row has a CA, ca stays empty and the renewal loop does
    // not run.
    if (q.run(QStringLiteral("SELECT CA FROM (SELECT CA FROM historicoenvios UNION ALL SELECT CA FROM envioepi "
                             "UNION ALL SELECT CA FROM aenviarepi) t WHERE CA IS NOT NULL AND CA <> '' "
                             "GROUP BY CA ORDER BY COUNT(*) DESC LIMIT 1")) &&
        q.next())
        ca = q.value(0).toString();
    qint64 rows = 0;
    for (int r = 0; r < runs && !ca.isEmpty(); ++r) {
        QElapsedTimer t;
        t.start();
        // The date moves on by a day per run, from 2030-01-01 to 2030-01-05 over five runs, so
        // that each run really changes the rows and does not write the value already there.
        const admin::CaRenewalResult res = admin::renovaValidadeCA(db, ca, QDate(2030, 1, 1).addDays(r), QDate());
        renewal.push_back(ms(t));
        rows = res.rows;
        if (!res.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(res.error));
            return 1;
        }
    }
    std::printf("ca_renewal_ms: %.1f ms\n", renewal.empty() ? 0.0 : median(renewal));
    std::printf("ca_renewal_rows: %lld rows\n", static_cast<long long>(rows));

    // The repairs on 1 % faulty rows, against the same statements through the client.
    const QDate hoje = QDate::currentDate();
    QString empresa;
    // This e is a query that hides the pool figures of the same name, but only inside the if; the
    // exit code at the end uses the outer one.
    if (db::Query e(db); e.run(QStringLiteral("SELECT Empresa FROM empresa ORDER BY Empresa LIMIT 1")) && e.next())
        empresa = e.value(0).toString();
    std::vector<double> acertos, termos, acertosClient, termosClient;
    // Nothing here creates this file, so the repair is timed without picture settings.
    const QString noPictures = QDir(home.path()).filePath(QStringLiteral("sem-imagens.ini"));
    for (int r = 0; r < runs; ++r) {
        if (!seedFaults(db))
            return 1;
        admin::Repairs rep(db);
        QElapsedTimer t;
        t.start();
        const QList<admin::RepairFailure> fa = rep.rotinaAcertos(noPictures, hoje);
        acertos.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        const QList<admin::RepairFailure> ft = rep.acertaTermos(hoje);
        termos.push_back(t.nsecsElapsed() / 1e9);
        for (const admin::RepairFailure &f : fa + ft)
            std::fprintf(stderr, "%s %s\n", qPrintable(f.step), qPrintable(f.error));
        // The repairs have just run on the first set of faults, so the tables are spoiled again;
        // otherwise the client would be timed on repaired rows and the ratio would mean nothing.
        if (!seedFaults(db))
            return 1;
        acertosClient.push_back(clientRun(p, clientScript(admin::Repairs::acertosSteps(), empresa, hoje)));
        termosClient.push_back(clientRun(p, clientScript(admin::Repairs::termosSteps(), empresa, hoje)));
    }
    std::printf("repair_acertos_s: %.2f s\n", median(acertos));
    // Program time over client time: 3.0 s against 2.0 s prints 1.50, and above 1 the program is
    // the slower one.
    std::printf("repair_acertos_ratio: %.2f x\n", median(acertos) / median(acertosClient));
    std::printf("repair_termos_s: %.2f s\n", median(termos));
    std::printf("repair_termos_ratio: %.2f x\n", median(termos) / median(termosClient));

    // 640x480 JPEGs of EPIs of the benchmark's own.
    const int pictures = smoke ? 20 : 1000;
    QDir pics(home.path());
    pics.mkpath(QStringLiteral("fotos"));
    QImage img(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QStringList rowsSql;
    for (int i = 0; i < pictures; ++i) {
        const QString file = QStringLiteral("f%1.jpg").arg(i);
        img.save(pics.filePath(QStringLiteral("fotos/") + file), "JPG", 85);
        // The number is padded to seven digits after a leading 9, so picture 5 gets the code
        // 90000005 and the file f5.jpg, the name under which it was just saved.
        rowsSql << QStringLiteral("('9%1', 'Foto %2', '%3')").arg(i, 7, 10, QLatin1Char('0')).arg(i).arg(file);
    }
    if (!run(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, foto) VALUES ") + rowsSql.join(u',')))
        return 1;
    const QString ini = pics.filePath(QStringLiteral("Zodi-fotos.ini"));
    {
        // Saved before migraImagens is given the same path, so the migration finds the folder of
        // the pictures made above.
        zodi::ZodiFile f(ini);
        f.setValue(zodi::kImagens, QStringLiteral("caminhoe"), pics.filePath(QStringLiteral("fotos")) + QLatin1Char('/'));
        f.save();
    }
    QElapsedTimer mt;
    mt.start();
    const admin::Repairs::Migration mig = admin::Repairs(db).migraImagens(ini);
    const double migSecs = mt.nsecsElapsed() / 1e9;
    if (!mig.failure.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(mig.failure));
    std::printf("picture_migration_per_s: %.0f pictures/s\n", mig.stored / migSecs);

    module.close();
    // The local handle is let go before the connection is removed by name, and the database is
    // dropped last, once the module is closed.
    db = QSqlDatabase();
    db::disconnect(QStringLiteral("main"));
    if (smoke)
        bench::dropSmokeDatabase(name);
    else
        bench::dropDatabase(server, name);
    // Exit code 2 means the counter check failed and 1 that a step could not be carried out. The
    // timings are only printed and do not affect the code.
    return e.mismatches == 0 ? 0 : 2;
}
