// Authorized modifications on the benchmark database. Every routine that writes runs
// on copies of the employee and of the EPI with most rows, under numbers and codes of
// the benchmark's own ("B..."), removed afterwards; the contract run over every
// employee is rolled back. Medians of 5 runs (the run over every employee: one, with
// the same statements through the mariadb client); --smoke: tiny data, one run.
// --only merge8: 7 processes deliver and return two bench EPIs to two bench employees
// while an 8th merges the first employee and the first EPI into the second, then the
// check of what was left under the origins, what was reported and the stock.
#include "admin/authorized/core/Contracts.h"
#include "admin/authorized/core/Corrections.h"
#include "admin/authorized/core/Exclusions.h"
#include "admin/authorized/core/Merging.h"
#include "admin/authorized/core/TermIdentification.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/BenchWindows.h"
#include "bench/generator/JobWorkers.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "returns/core/ReturnRecorder.h"
#include "data/module/DataModule3.h"
#include "registries/core/RegistryKind.h"
#include "registries/employees/EmployeeRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

using namespace tav;
using namespace tav::authorized;

namespace {
using bench::median;
using bench::ms;

// Thin wrapper so that the many statements below can be chained with && on one line; `b` may be
// left out when a statement has no placeholders.
bool run(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }

// Copies the rows of `table` whose `column` is `from` under `to` (the auto-increment
// column left to the server); `where` an extra fixed condition.
bool copyRows(QSqlDatabase db, const QString &table, const QString &column, const QString &from, const QString &to,
              const QString &where = {})
{
    // The column list is read from the schema at run time, so the copy follows the table as it
    // stands in this database and no column names are kept here.
    db::Query c(db);
    if (!c.run(QStringLiteral("SELECT COLUMN_NAME, EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                              "AND TABLE_NAME = :t ORDER BY ORDINAL_POSITION"),
               {{QStringLiteral("t"), table}}))
        return false;
    QStringList cols, sel;
    while (c.next()) {
        // Leaving the column out of both lists makes the server give each copied row a number of
        // its own; copying the value would collide with the source row.
        if (c.value(1).toString().contains(QLatin1String("auto_increment")))
            continue;
        const QString name = c.value(0).toString();
        cols << db::quoteIdentifier(name);
        // In the select list the key column becomes the bound new key and the others are copied as
        // they are: with `column` Codigo the statement reads INSERT INTO epi (Codigo, Nome, ...)
        // SELECT :to, Nome, ... The comparison ignores case because the schema may spell the
        // column differently from the caller; a missed match would insert the rows again under the
        // old key.
        sel << (name.compare(column, Qt::CaseInsensitive) == 0 ? QStringLiteral(":to") : db::quoteIdentifier(name));
    }
    if (cols.isEmpty())
        return true; // a table the schema does not have
    // `where` goes into the text unbound, so it must be a fixed condition from the code and not
    // data. The two keys are bound.
    return run(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4 = :from%5")
                       .arg(db::quoteIdentifier(table), cols.join(u','), sel.join(u','), db::quoteIdentifier(column),
                            where.isEmpty() ? QString() : QStringLiteral(" AND ") + where),
               {{QStringLiteral("to"), to}, {QStringLiteral("from"), from}});
}

// Runs one DELETE per key and stops at the first error. Without a transaction around it, the keys
// already handled stay deleted.
bool removeRows(QSqlDatabase db, const QString &table, const QString &column, const QStringList &keys)
{
    for (const QString &k : keys)
        if (!run(db, QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(db::quoteIdentifier(table), db::quoteIdentifier(column)),
                 {{QStringLiteral("k"), k}}))
            return false;
    return true;
}

// The employee's tables: his row and every table of the number change. Rows awaiting
// their term are not copied (a deletion would give their stock back to real items),
// nor the tables keyed by a number of their own.
bool copyEmployee(QSqlDatabase db, const QString &from, const QString &to, bool withRows)
{
    // The registry row comes first and always; `withRows` false stops there and gives the bare
    // employee that a merge or a transfer needs as its destination.
    if (!copyRows(db, QStringLiteral("empregados"), QStringLiteral("Matricula"), from, to))
        return false;
    if (withRows)
        for (const keychange::Target &t : employees::numberTargets()) {
            // Term registers are keyed by their number, not the employee: not copied.
            static const QStringList skipped{"aenviarepi", "ferramentas", "registrode_epi", "registrosdevresp",
                                             "reginsumos", "protocolo", "crachasai"};
            // The target's table name is compared exactly as spelled in the list, so a table
            // renamed in the number change would have to be renamed here too, or its rows would be
            // copied.
            if (skipped.contains(t.table))
                continue;
            // This table gets a condition instead of being skipped: only its rows with a term
            // number are copied, and those still awaiting a term stay behind.
            const QString where = t.table == QLatin1String("saidainsumos") ? QStringLiteral("NumeroTermo > 0") : QString();
            if (!copyRows(db, t.table, t.codeColumn, from, to, where))
                return false;
        }
    return true;
}
bool removeEmployees(QSqlDatabase db, const QStringList &numbers)
{
    // Goes through all the targets, including the tables copyEmployee skips, since the measured
    // routines may have written there under the bench number. The targets' conditions are not
    // applied: all rows under the number go, so it must be given only the benchmark's own numbers.
    for (const keychange::Target &t : employees::numberTargets())
        if (!removeRows(db, t.table, t.codeColumn, numbers))
            return false;
    return removeRows(db, QStringLiteral("empregados"), QStringLiteral("Matricula"), numbers);
}

// The EPI counterpart of copyEmployee. A target with a kind column is shared between kinds of item
// and may use the same code for another kind, so only its 'E' rows are copied; the other targets
// use their own condition.
bool copyEpi(QSqlDatabase db, const QString &from, const QString &to, bool withRows)
{
    if (!copyRows(db, QStringLiteral("epi"), QStringLiteral("Codigo"), from, to))
        return false;
    if (withRows)
        for (const keychange::Target &t : registry::epis().codeChange)
            if (!copyRows(db, t.table, t.codeColumn, from, to,
                          t.kindColumn.isEmpty() ? t.condition : QStringLiteral("%1 = 'E'").arg(t.kindColumn)))
                return false;
    return true;
}
bool removeEpis(QSqlDatabase db, const QStringList &codes)
{
    // Deletes by code alone, without the kind filter of copyEpi. With a real code this would also
    // remove rows of other kinds of item, so only the benchmark's codes may be passed.
    for (const keychange::Target &t : registry::epis().codeChange)
        if (!removeRows(db, t.table, t.codeColumn, codes))
            return false;
    return removeRows(db, QStringLiteral("epi"), QStringLiteral("Codigo"), codes);
}

// Gives the first column of the first row, and an empty string both when the query fails and when
// it finds nothing; main stops on either.
QString busiest(QSqlDatabase db, const QString &sql)
{
    db::Query q(db);
    return q.run(sql) && q.next() ? q.value(0).toString() : QString();
}

// Declared ahead because clientMerge and clientContracts use it above its definition.
double runClient(const QString &socket, const db::Params &p, const QString &script);

// The merge's statements as the mariadb client runs them, in one transaction.
double clientMerge(const QString &socket, const db::Params &p, const QString &from, const QString &to)
{
    // The script goes to the client as plain text, so the numbers are pasted between quotes
    // instead of bound; that holds for the benchmark's own numbers, which contain no quote. Both
    // registry rows are locked first, in order of number.
    QStringList sql{QStringLiteral("START TRANSACTION;"),
                    QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula IN ('%1','%2') ORDER BY Matricula FOR UPDATE;").arg(from, to)};
    // One UPDATE per table of the number change, narrowed by the target's condition where it has
    // one.
    for (const keychange::Target &t : employees::numberTargets()) {
        QString up = QStringLiteral("UPDATE %1 SET Matricula = '%2' WHERE Matricula = '%3'").arg(t.table, to, from);
        if (!t.condition.isEmpty())
            up += QStringLiteral(" AND ") + t.condition;
        sql << up + QLatin1Char(';');
    }
    // The origin is deleted after its rows have moved. The script commits, so the caller has to
    // remove the copies and make new ones before the next measurement.
    sql << QStringLiteral("DELETE FROM empregados WHERE Matricula = '%1';").arg(from) << QStringLiteral("COMMIT;");
    return runClient(socket, p, sql.join(u' '));
}

// Every employee's contract from the registry as the mariadb client runs it, rolled back.
double clientContracts(const QString &socket, const db::Params &p)
{
    // One joined UPDATE per table, each with the name of its date column, which is DataCriacao in
    // aenviarepi and Data in the others. The bound 1900-01-01 is the date contractAll gives to
    // fromRegistry, so both cover the same period.
    QStringList sql{QStringLiteral("START TRANSACTION;")};
    for (const auto &[table, date] : {std::pair{"envioepi", "Data"}, std::pair{"envioferramenta", "Data"},
                                      std::pair{"aenviarepi", "DataCriacao"}, std::pair{"ferramentas", "Data"},
                                      std::pair{"historicoenvios", "Data"}, std::pair{"saidainsumos", "Data"}})
        sql << QStringLiteral("UPDATE %1 t JOIN empregados e ON e.Matricula = t.Matricula SET t.Contrato = e.Contrato "
                              "WHERE e.Contrato IS NOT NULL AND t.%2 >= '1900-01-01';")
                   .arg(QLatin1String(table), QLatin1String(date));
    // Undoing the changes leaves the data as found, so each repetition has the same work to do.
    sql << QStringLiteral("ROLLBACK;");
    return runClient(socket, p, sql.join(u' '));
}

double runClient(const QString &socket, const db::Params &p, const QString &script)
{
    // A failed client run gives -1 instead of a time, which is why callers accept only values
    // above zero.
    const bench::ClientRun r = bench::runMariadb(p, socket, {p.database, QStringLiteral("-e"), script});
    return r.ok() ? r.ms : -1;
}

// ---------------------------------------------------------------- merge under load

const QStringList kMergeCodes{QStringLiteral("B8000001"), QStringLiteral("B8000002")}; // employees and EPIs alike
// A location of the benchmark's own, so the stock counted afterwards is not mixed with real stock.
// removeMergeRows leaves it in place, hence the INSERT IGNORE when seeding.
const QString kMergeLocal = QStringLiteral("BENCH AGRUPAR");
// Starting stock of each of the two EPIs, in the catalogue and at the location alike; the final
// check starts from twice this value.
const double kMergeStock = 1000;
// Workers 0 to 6 are recorders, and the number equal to this constant, 7, is the merger.
const int kMergeRecorders = 7;

// Recognizes MariaDB's deadlock and lock wait timeout by the message text. Only these two are
// worth repeating under concurrent load; any other error would fail again and is reported at once.
bool isLockError(const QString &m)
{
    return m.contains(QStringLiteral("Deadlock"), Qt::CaseInsensitive) || m.contains(QStringLiteral("Lock wait"), Qt::CaseInsensitive);
}

// Runs before seeding, so that leftovers of an interrupted run neither collide with the new rows
// nor distort the counts, and again after the checks. The location stock in estoquee is removed by
// a statement of its own.
bool removeMergeRows(QSqlDatabase db)
{
    return removeEmployees(db, kMergeCodes) && removeEpis(db, kMergeCodes)
        && removeRows(db, QStringLiteral("estoquee"), QStringLiteral("Codigo"), kMergeCodes);
}

// Two employees, two EPIs at one location, and `rows` custody rows per recorder
// spread over the four pairs, tagged by Recibo "MG<w>-<i>".
bool seedMerge(QSqlDatabase db, int rows)
{
    // From here on `ok` guards each statement, so the first failure ends the seeding and is what
    // the caller gets.
    bool ok = removeMergeRows(db)
        && run(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", kMergeLocal}});
    // Each code is used twice, as an employee number and as an EPI code, so one loop creates both
    // registries and the stock.
    for (const QString &c : kMergeCodes)
        ok = ok && run(db, QStringLiteral("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES (:m, 'Bench agrupar', 'E')"), {{"m", c}})
            && run(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, Tipo_de_Uso, Unidade) VALUES "
                                      "(:c, 'Luva agrupar', :q, :l, 'Individual', 'PAR')"),
                   {{"c", c}, {"q", kMergeStock}, {"l", kMergeLocal}})
            && run(db, QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                   {{"c", c}, {"l", kMergeLocal}, {"q", kMergeStock}});
    // The indexes walk through the four pairs: i = 0 gives employee 1 with EPI 1, i = 1 employee 2
    // with EPI 1, i = 2 employee 1 with EPI 2, i = 3 employee 2 with EPI 2, and then again. The 2
    // units of each row are not taken from the stock, so returning them raises it above the
    // starting value.
    for (int w = 0; ok && w < kMergeRecorders; ++w)
        for (int i = 0; ok && i < rows; ++i)
            ok = run(db, QStringLiteral("INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, Local, Motivo, Recibo, "
                                        "NumeroResp, valordia) VALUES (:m, :c, CURDATE(), '07:00:00', 2, :l, 'Bench', :r, 1, 1)"),
                     {{"m", kMergeCodes[i % 2]}, {"c", kMergeCodes[(i / 2) % 2]}, {"l", kMergeLocal},
                      {"r", QStringLiteral("MG%1-%2").arg(w).arg(i)}});
    return ok;
}

// One recorder: its custody rows returned whole, between deliveries of one unit to
// a random pair. Prints "ok refused failed", then "D contador q" per delivery and
// "R tag q" per return reported done.
int mergeRecorder(QSqlDatabase db, int w)
{
    // What a return needs to know of a custody row; `tag` is its Recibo, by which the parent
    // process finds the return again.
    struct Row { int contador; QString matricula, codigo, tag; double q; };
    QList<Row> rows;
    db::Query q(db);
    // The hyphen closes the worker number in the pattern, so each recorder gets just its own rows.
    // They are read once, before the loop: when the merge moves them meanwhile, the requests built
    // from this list still carry the origin's number and code.
    q.run(QStringLiteral("SELECT contador, Matricula, Codigo, Recibo, Quantidade FROM envioepi WHERE Recibo LIKE :t ORDER BY contador"),
          {{"t", QStringLiteral("MG%1-%").arg(w)}});
    while (q.next())
        rows << Row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toDouble()};
    // A fixed seed per worker repeats the same sequence of pairs in every run; what varies is how
    // the processes interleave.
    QRandomGenerator rnd(quint32(77 + w));
    int ok = 0, refused = 0, failed = 0;
    QStringList done;
    for (int i = 0; i < rows.size(); ++i) {
        deliveries::DeliveryEntry e;
        e.kind = &itemkind::epis();
        // Either employee and, on the next line, either EPI may be drawn, also after the first of
        // them has been merged away, so deliveries to an origin that is gone are part of the load.
        e.matricula = kMergeCodes[rnd.bounded(2)];
        e.codigo = kMergeCodes[rnd.bounded(2)];
        e.quantidade = 1;
        e.local = kMergeLocal;
        e.motivo = QStringLiteral("Bench");
        e.usuario = QStringLiteral("bench");
        e.recibo = QStringLiteral("MD%1-%2").arg(w).arg(i);
        e.data = QDate::currentDate();
        // Each delivery has a minute of its own, w * 100 + i: worker 2 at row 5 gets minute 205,
        // that is 03:25. With 40 rows the last is 639, or 10:39, well before midnight; more than
        // 100 rows per worker would make the minutes of neighbouring workers overlap.
        e.hora = QTime(0, 0).addSecs(60 * (w * 100 + i)); // no two alike: never a duplicate
        deliveries::RecordResult d;
        // Only a failure caused by a lock is tried again, up to 20 times; success, refusal or
        // another error leaves the loop at once. A lock error that outlasts the attempts counts as
        // failed below.
        for (int attempt = 0; attempt < 20; ++attempt) {
            d = deliveries::DeliveryRecorder(db).record(e);
            if (d.status != deliveries::RecordResult::Failed || !isLockError(d.message))
                break;
        }
        if (d.ok()) {
            ++ok;
            // Only confirmed deliveries are listed, since the parent looks for each listed row and
            // takes its quantity off the expected stock.
            done << QStringLiteral("D %1 %2").arg(d.contador).arg(e.quantidade);
        } else if (d.status == deliveries::RecordResult::Refused) {
            // A refusal is a valid answer, for example once an origin no longer exists, so it is
            // counted but not listed and does not make the run fail.
            ++refused;
        } else {
            ++failed;
            // Errors go to stderr because the parent parses stdout line by line.
            std::fprintf(stderr, "recorder %d: %s\n", w, qPrintable(d.message));
        }

        const Row &r = rows[i];
        returns::SingleRequest rq;
        rq.kind = &itemkind::epis();
        rq.matricula = r.matricula;
        rq.usuario = QStringLiteral("bench");
        rq.contador = r.contador;
        rq.codigo = r.codigo;
        rq.quantidade = r.q;
        rq.data = QDate::currentDate();
        rq.hora = QStringLiteral("10:00");
        rq.motivo = QStringLiteral("NORMAL");
        // The tag travels into the return's own receipt, and the parent later searches devolveepi
        // by ReciboD for it.
        rq.reciboD = r.tag;
        returns::Outcome o;
        // Same rule as for the delivery: repeated only on lock errors.
        for (int attempt = 0; attempt < 20; ++attempt) {
            o = returns::ReturnRecorder(db).devolve(rq);
            if (o.ok || o.refused || !isLockError(o.message))
                break;
        }
        if (o.ok) {
            ++ok;
            done << QStringLiteral("R %1 %2").arg(r.tag).arg(r.q);
        } else if (o.refused) {
            ++refused;
        } else {
            ++failed;
            std::fprintf(stderr, "recorder %d: %s\n", w, qPrintable(o.message));
        }
    }
    // The parent relies on this layout: three numbers on the first line, then lines of three
    // fields. The tags contain no spaces, so splitting at spaces is enough.
    std::printf("%d %d %d\n%s\n", ok, refused, failed, qPrintable(done.join(u'\n')));
    return 0;
}

// The 8th process: once the recorders are under way, the employee, then the EPI
// (stock moved), the origins deleted.
int merger(QSqlDatabase db, int rows)
{
    QElapsedTimer t;
    t.start();
    // A third of the planned deliveries: with 40 rows 7 * 40 / 3 = 93 of 280, with 8 rows 18 of
    // 56. The merges then fall in the middle of the recording and not before or after it.
    const int start = kMergeRecorders * rows / 3;
    // Polls the pending deliveries every 5 ms. The 20 s limit lets the merges start anyway when
    // too few deliveries get through, instead of waiting forever.
    while (t.elapsed() < 20000
           && bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM aenviarepi WHERE Recibo LIKE 'MD%' AND Codigo IN (:a, :b)"),
                     {{"a", kMergeCodes[0]}, {"b", kMergeCodes[1]}}).toInt() < start)
        QThread::msleep(5);
    int ok = 0, failed = 0;
    // Both merges take the first code into the second. The employee's is finished, or given up,
    // before the EPI's begins, and the second is tried even if the first failed.
    for (CodeKind k : {CodeKind::Employee, CodeKind::Epi}) {
        MergeOutcome m;
        // The merge competes with the recorders for the same rows, so it too is repeated after a
        // lock error, at most 20 times.
        for (int attempt = 0; attempt < 20; ++attempt) {
            m = Merging(db).merge(k, kMergeCodes[0], kMergeCodes[1], true, true);
            if (m.ok || !isLockError(m.message))
                break;
        }
        if (m.ok) {
            ++ok;
        } else {
            ++failed;
            std::fprintf(stderr, "merger: %s\n", qPrintable(m.message));
        }
    }
    // Printed in the recorders' format, so that the parent can read all workers alike.
    std::printf("0 0 %d\n", failed); // the merges are no recordings
    // A nonzero exit makes the parent count one failure for this process and ignore its output.
    return ok == 2 ? 0 : 1;
}

// Rows of `t` under `code`, within what the change reaches.
int rowsUnder(QSqlDatabase db, const keychange::Target &t, const QString &code)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c").arg(db::quoteIdentifier(t.table), db::quoteIdentifier(t.codeColumn));
    QVariantMap b{{"c", code}};
    // In a table shared between kinds, rows of another kind with the same code are not touched by
    // the merge, so they must not count as left behind.
    if (!t.kindColumn.isEmpty()) {
        sql += QStringLiteral(" AND %1 = :k").arg(db::quoteIdentifier(t.kindColumn));
        b.insert(QStringLiteral("k"), t.kindValue);
    }
    // Likewise for rows outside the target's condition.
    if (!t.condition.isEmpty())
        sql += QStringLiteral(" AND ") + t.condition;
    return bench::queryValue(db, sql, b).toInt();
}

bool mergeUnderLoad(QSqlDatabase db, const db::Params &p, bool smoke)
{
    // Custody rows per recorder; each brings one delivery and one return, so the full run attempts
    // 280 of each and the smoke run 56.
    const int rows = smoke ? 8 : 40;
    if (!seedMerge(db, rows))
        return false;
    // Must come before the workers start: they take their connection from importConnection instead
    // of the command line.
    bench::exportConnection(p);
    QElapsedTimer t;
    t.start();
    // Each worker receives its number and the row count, which main reads as the arguments after
    // --worker.
    auto ps = bench::startWorkers(kMergeRecorders + 1, QString::number(rows));
    ps.waitAll();
    int ok = 0, refused = 0, failed = 0, mismatches = 0;
    double delivered = 0, returned = 0;
    QList<int> deliveredRows;
    QStringList returnedTags;
    for (auto &pr : ps) {
        pr->waitForFinished(-1);
        const QStringList lines = QString::fromLatin1(pr->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QStringList f = lines.value(0).split(u' ');
        // A worker that broke off or printed something else counts as one failure and its lines
        // are ignored. What it had recorded is then missing from the expected stock, so the stock
        // check may report a second mismatch for the same cause.
        if (pr->exitCode() != 0 || f.size() != 3) {
            ++failed;
            continue;
        }
        ok += f[0].toInt();
        refused += f[1].toInt();
        failed += f[2].toInt();
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList l = lines[i].split(u' ');
            if (l.size() != 3)
                continue;
            if (l[0] == QLatin1String("D")) {
                deliveredRows << l[1].toInt();
                delivered += l[2].toDouble();
            } else {
                returnedTags << l[1];
                returned += l[2].toDouble();
            }
        }
    }
    // Covers starting the processes, the merger's wait and the reading of the results, but not the
    // seeding nor the checks below.
    const double secs = t.nsecsElapsed() / 1e9;
    // Failed recordings count as mismatches; refused ones do not.
    mismatches += failed;

    // Counts and prints without stopping, so one run shows all the differences.
    auto bad = [&](const QString &what) {
        ++mismatches;
        std::fprintf(stderr, "mismatch: %s\n", qPrintable(what));
    };
    // Nothing left under the origins.
    const QString &from = kMergeCodes[0], &to = kMergeCodes[1];
    if (bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM empregados WHERE Matricula = :c"), {{"c", from}}).toInt() != 0)
        bad(QStringLiteral("origin employee still there"));
    if (bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM epi WHERE Codigo = :c"), {{"c", from}}).toInt() != 0)
        bad(QStringLiteral("origin EPI still there"));
    for (const keychange::Target &tg : employees::numberTargets())
        if (const int n = rowsUnder(db, tg, from))
            bad(QStringLiteral("%1 rows of %2 under the origin employee").arg(n).arg(tg.table));
    for (const keychange::Target &tg : registry::epis().codeChange)
        if (const int n = rowsUnder(db, tg, from))
            bad(QStringLiteral("%1 rows of %2 under the origin EPI").arg(n).arg(tg.table));
    // The location stock is checked by itself: after the merge the origin's quantity must have
    // moved to the destination's rows.
    if (const int n = bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM estoquee WHERE Codigo = :c"), {{"c", from}}).toInt())
        bad(QStringLiteral("%1 stock rows under the origin EPI").arg(n));
    // Every recording reported done is under the destination.
    for (int c : deliveredRows)
        if (bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM aenviarepi WHERE contador = :n AND Matricula = :m AND Codigo = :c"),
                   {{"n", c}, {"m", to}, {"c", to}}).toInt() != 1)
            bad(QStringLiteral("delivery %1 not under the destination").arg(c));
    // Exactly one row is expected: none means that the return was lost or stands under another
    // number or code, two that it was recorded twice.
    for (const QString &tag : returnedTags)
        if (bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM devolveepi WHERE ReciboD = :r AND Matricula = :m AND Codigo = :c"),
                   {{"r", tag}, {"m", to}, {"c", to}}).toInt() != 1)
            bad(QStringLiteral("return %1 not under the destination").arg(tag));
    // The catalogue: the sum of its locations, and the start plus what was recorded.
    const double total = bench::queryValue(db, QStringLiteral("SELECT Quantidade FROM epi WHERE Codigo = :c"), {{"c", to}}).toDouble();
    // COALESCE turns the NULL of a sum over no rows into 0, so missing stock shows up as a
    // difference.
    const double sum = bench::queryValue(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM estoquee WHERE Codigo = :c"), {{"c", to}}).toDouble();
    // Quantities are doubles, hence a tolerance instead of an exact comparison.
    if (std::abs(total - sum) > 1e-6)
        bad(QStringLiteral("catalogue %1, its locations %2").arg(total).arg(sum));
    // Both starting stocks end up in the destination. If all 280 deliveries of 1 unit and all 280
    // returns of 2 were recorded, this gives 2000 - 280 + 560 = 2280.
    const double expected = 2 * kMergeStock - delivered + returned;
    if (std::abs(total - expected) > 1e-6)
        bad(QStringLiteral("catalogue %1, expected %2").arg(total).arg(expected));

    std::printf("merge_8proc_recorded: %d recordings\n", ok);
    std::printf("merge_8proc_refused: %d recordings\n", refused);
    std::printf("merge_8proc_s: %.2f s\n", secs);
    std::printf("merge_8proc_mismatches: %d mismatches\n", mismatches);
    ps.printOverlap(stdout, QStringLiteral("merge_8proc"));
    // Kept before the removal, which then runs whether or not there were mismatches; a failed
    // removal also makes the result false.
    const bool clean = mismatches == 0;
    // The bench's custody, pending and returned rows all sit under the destination now.
    return removeMergeRows(db) && clean;
}

// Every employee's contract from the registry, from the oldest date, rolled back,
// `runs` times (some 45 s apiece on the full database), and as often through the client.
bool contractAll(QSqlDatabase db, const QString &socket, const db::Params &p, int runs, bool smoke)
{
    std::vector<double> all, client;
    for (int r = 0; r < runs; ++r) {
        // A new transaction per repetition, rolled back below, so each run finds the contracts as
        // they were.
        db::Transaction tx(db);
        QElapsedTimer t;
        t.start();
        const ContractOutcome c = Contracts(db).fromRegistry(QDate(1900, 1, 1), false);
        // The time is taken before the rollback, so undoing the changes is not part of it.
        all.push_back(ms(t) / 1000.0);
        // Rolled back before the outcome is looked at, so an error leaves no changes either.
        tx.rollback();
        if (!c.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(c.message));
            return false;
        }
    }
    std::printf("contract_all_employees_s: %.2f s\n", median(all));
    if (smoke)
        return true;
    for (int r = 0; r < runs; ++r) {
        const double c = clientContracts(socket, p);
        // Also keeps a failed run's -1 out of the median that the ratio divides by.
        if (c <= 0)
            return false;
        client.push_back(c / 1000.0);
    }
    std::printf("contract_all_employees_client_s: %.2f s\n", median(client));
    std::printf("contract_all_employees_ratio: %.2f ratio\n", median(all) / median(client));
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    // Installed ahead of the worker branch, so the child processes have it too. Only its address
    // is handed over, so it has to live until main ends.
    bench::StderrPrompt prompt;
    Prompt::install(&prompt);
    // Child process of mergeUnderLoad: it does its share of the load and returns before any of the
    // other measurements.
    if (app.args.size() >= 4 && app.args[1] == QLatin1String("--worker")) {
        QString werr;
        QSqlDatabase wdb = db::connect(QStringLiteral("worker"), bench::importConnection(), &werr);
        if (!wdb.isOpen()) {
            std::fprintf(stderr, "worker: %s\n", qPrintable(werr));
            return 2;
        }
        const int w = app.args[2].toInt();
        // Created after the connection and destroyed once the return value is computed, so it
        // spans the worker's whole load without the connecting.
        bench::TimedSection timed;
        return w == kMergeRecorders ? merger(wdb, app.args[3].toInt()) : mergeRecorder(wdb, w);
    }
    // Position 0 is the program itself and -1 means not given, so only a positive index counts.
    // With no name after --only, or an unknown one, the whole benchmark runs.
    const int oi = int(app.args.indexOf(QStringLiteral("--only")));
    const QString only = oi > 0 ? app.args.value(oi + 1) : QString();

    auto [db, p, socket, runs, opened] = app.openRun(QStringLiteral("bench_authorized_smoke"), 5, 0.001, QStringLiteral("main"));
    if (!opened)
        return 1;
    if (only == QLatin1String("merge8"))
        return mergeUnderLoad(db, p, app.smoke) ? 0 : 1;
    if (only == QLatin1String("contract-all"))
        return contractAll(db, socket, p, runs, app.smoke) ? 0 : 1;
    // In each list the first entry is the origin and the second the destination. Both lists hold
    // the same values, which do not clash because employees and EPIs are in separate registries.
    const QStringList benchEmployees{QStringLiteral("B0000001"), QStringLiteral("B0000002")};
    const QStringList benchEpis{QStringLiteral("B0000001"), QStringLiteral("B0000002")};
    // Clears what an interrupted run may have left; otherwise the first copies could collide with
    // it or add to it.
    removeEmployees(db, benchEmployees);
    removeEpis(db, benchEpis);

    // The window on the data module, as the program opens it.
    dm::DataModule3 module(db);
    if (!bench::openModule(module))
        return 1;
    std::vector<double> open, close;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<AuthorizedWindow>(db);
        w->show();
        // Handles the events that show() has queued, so the time includes them and not just the
        // constructor.
        QCoreApplication::processEvents();
        open.push_back(ms(t));
        t.restart();
        w->reject();
        QCoreApplication::processEvents();
        close.push_back(ms(t));
    }
    std::printf("authorized_window_open_ms: %.1f ms\n", median(open));
    std::printf("authorized_window_close_ms: %.1f ms\n", median(close));

    const QString employee = busiest(db, QStringLiteral("SELECT Matricula FROM historicoenvios GROUP BY Matricula "
                                                        "ORDER BY COUNT(*) DESC LIMIT 1"));
    const QString epi = busiest(db, QStringLiteral("SELECT Codigo FROM historicoenvios WHERE Tipo = 'E' GROUP BY Codigo "
                                                   "ORDER BY COUNT(*) DESC LIMIT 1"));
    // Without movements there is nothing to copy, and the figures below would measure empty
    // routines.
    if (employee.isEmpty() || epi.isEmpty()) {
        std::fprintf(stderr, "no employee or EPI with movements\n");
        return 1;
    }
    std::vector<double> excl, merge, client, transfer, exclItem, mergeItem, period, ca;
    bool ok = true;
    // Each round builds new copies for every routine, because a routine uses up its input. After a
    // failure `ok` skips the guarded steps and ends the loop; the times still pushed in that round
    // are never printed, since main returns first.
    for (int r = 0; r < runs && ok; ++r) {
        QElapsedTimer t;
        // Deletion of the copy's histories.
        ok = copyEmployee(db, employee, benchEmployees[0], true);
        // Started after the copying, so that only the routine is measured; the restarts below
        // follow the same rule.
        t.start();
        ok = ok && Exclusions(db).processar(CodeKind::Employee, benchEmployees[0]).ok;
        excl.push_back(ms(t));
        ok = ok && removeEmployees(db, benchEmployees);
        // Merge into a second copy without rows, the origin deleted.
        ok = ok && copyEmployee(db, employee, benchEmployees[0], true) && copyEmployee(db, employee, benchEmployees[1], false);
        t.restart();
        const MergeOutcome m = Merging(db).merge(CodeKind::Employee, benchEmployees[0], benchEmployees[1], false, true);
        merge.push_back(ms(t));
        ok = ok && m.ok && removeEmployees(db, benchEmployees);
        // The same statements through the mariadb client.
        ok = ok && copyEmployee(db, employee, benchEmployees[0], true) && copyEmployee(db, employee, benchEmployees[1], false);
        // The smoke run does not start the client and takes 1 ms in its place, so there the
        // printed ratio merely equals the merge time.
        const double c = app.smoke ? 1 : clientMerge(socket, p, benchEmployees[0], benchEmployees[1]);
        ok = ok && c > 0;
        client.push_back(c);
        ok = ok && removeEmployees(db, benchEmployees);
        // Transfer.
        ok = ok && copyEmployee(db, employee, benchEmployees[0], true) && copyEmployee(db, employee, benchEmployees[1], false);
        t.restart();
        // The destination was copied without rows, so all it holds afterwards came from the
        // transfer.
        ok = ok && transferCustody(db, benchEmployees[0], benchEmployees[1]).ok;
        transfer.push_back(ms(t));
        // The contract of one employee over his whole history.
        t.restart();
        // Works on the employee who has just received the transferred rows, so it must stay after
        // the transfer and before the removal.
        ok = ok && Contracts(db).employeePeriod(benchEmployees[1], QStringLiteral("BENCH"), QDate(1900, 1, 1),
                                                QDate(2999, 12, 31)).ok;
        period.push_back(ms(t));
        ok = ok && removeEmployees(db, benchEmployees);

        // The EPI: deletion of a copy's histories, merge of a copy into a bare one.
        ok = ok && copyEpi(db, epi, benchEpis[0], true);
        t.restart();
        ok = ok && Exclusions(db).processar(CodeKind::Epi, benchEpis[0]).ok;
        exclItem.push_back(ms(t));
        ok = ok && removeEpis(db, benchEpis);
        ok = ok && copyEpi(db, epi, benchEpis[0], true) && copyEpi(db, epi, benchEpis[1], false);
        t.restart();
        ok = ok && Merging(db).merge(CodeKind::Epi, benchEpis[0], benchEpis[1], true, true).ok;
        mergeItem.push_back(ms(t));
        // A CA registered on the merged copy's movements of every date, those without CA.
        t.restart();
        // Uses the destination of the merge just above, the only one of the two copies that is
        // left with movements.
        ok = ok && registraCA(db, {benchEpis[1], QStringLiteral("*"), QDate(1900, 1, 1), QDate(2999, 12, 31),
                                   QStringLiteral("BENCH"), QDate(2099, 12, 31)}).ok;
        ca.push_back(ms(t));
        ok = ok && removeEpis(db, benchEpis);
    }
    // Repeated outside the loop because a failed round stops before its own removal.
    removeEmployees(db, benchEmployees);
    removeEpis(db, benchEpis);
    if (!ok) {
        std::fprintf(stderr, "a routine failed\n");
        return 1;
    }
    std::printf("exclusion_employee_ms: %.1f ms\n", median(excl));
    std::printf("merge_employee_ms: %.1f ms\n", median(merge));
    std::printf("merge_employee_client_ms: %.1f ms\n", median(client));
    std::printf("merge_employee_ratio: %.2f ratio\n", median(merge) / median(client));
    std::printf("transfer_employee_ms: %.1f ms\n", median(transfer));
    std::printf("exclusion_item_ms: %.1f ms\n", median(exclItem));
    std::printf("merge_item_ms: %.1f ms\n", median(mergeItem));
    std::printf("contract_employee_period_ms: %.1f ms\n", median(period));
    std::printf("ca_registration_ms: %.1f ms\n", median(ca));

    // The term identification's filter: one employee's returns of a period, three histories.
    std::vector<double> filter;
    // From here only reading is measured, so the real employee is used and no copy is needed.
    TermIdentification ti(db);
    TermFilter f;
    f.which = TermFilter::Which::Both;
    f.matricula = employee;
    f.de = QDate(1900, 1, 1);
    f.ate = QDate(2999, 12, 31);
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        for (ReturnHistory h : {ReturnHistory::Epi, ReturnHistory::Tool, ReturnHistory::Misc})
            ti.page(h, f, 0, 200);
        // One sample is the sum of the three histories.
        filter.push_back(ms(t));
    }
    std::printf("term_identification_filter_ms: %.1f ms\n", median(filter));

    // Just one repetition here because of its length; --only contract-all uses the full number of
    // runs.
    if (!contractAll(db, socket, p, 1, app.smoke))
        return 1;
    if (!mergeUnderLoad(db, p, app.smoke))
        return 1;
    // Comes last because both measurements above still work on the smoke database.
    app.dropSmoke();
    return 0;
}
