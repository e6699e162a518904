// Benchmark of the exchange on the benchmark database (bench/bench_server.sh load):
// one exchange of 10 rows of the three kinds, and N workstations (processes) that
// exchange, write off (consumables) and reverse untermed deliveries of the same
// employees at once, followed by the check: each custody row ended once, stock per
// item and location adds up to what the recordings say, totals equal their
// locations. Prints one "name: value unit" line per figure; with --smoke it runs
// small on a tiny database of the test server and fails on any mismatch.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/ItemKindReturn.h"
#include "returns/consumables/ConsumableWriteOff.h"
#include "returns/exchange/Exchange.h"
#include "returns/exchange/UntermedReversal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::returns;

namespace {

// The run is set by these numbers, and main() replaces some of them for --smoke or from the
// command line. A worker process reads employees alone; the seeding and the timed runs use the
// others.
struct Sizes {
    int workers = 8;
    // Every worker visits the same employees, so they compete for the same rows. The number has to
    // reach the worker processes too, which is why concurrency() passes it on as --employees.
    int employees = 32; // shared by every worker
    int rowsPerKind = 3; // custody rows per employee and kind
    int runs = 5;
};

// The order counts in exchange10(), which picks its rows by index: four of the first kind, then
// three each of the second and third.
const ItemKind *kKinds[3] = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};
// The number is padded to five digits, so item 3 of a kind ends in 00003. Each code starts with
// BX, and stockNow() finds the benchmark's items by that prefix.
QString item(const ItemKind &k, int i) { return QStringLiteral("BX%1%2").arg(k.letter).arg(i, 5, 10, QLatin1Char('0')); }
bool consumable(int i) { return i >= 5; } // items 1-4 returnable, 5-6 consumable
// Three locations in rotation: 0 gives Bancada X1, 2 gives Bancada X3 and 3 gives Bancada X1
// again. prepare() registers exactly these three.
QString location(int i) { return QStringLiteral("Bancada X%1").arg(i % 3 + 1); }
QString employee(int e) { return QStringLiteral("BXE%1").arg(e, 5, 10, QLatin1Char('0')); }
// The timed exchange has an employee of its own, outside the BXE range that employee() builds, so
// its rows do not mix with those the workers fight over.
const QString kTimed = QStringLiteral("BXT00001");

bool exec(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }

// Puts the items, locations and employees in place and can be repeated on the same database:
// existing items get their flag and UnitBase again but keep their quantity, and existing locations
// and employees are left as they are. After the first failing statement the short-circuit on ok
// skips the remaining ones.
bool prepare(QSqlDatabase db, const Sizes &s)
{
    bool ok = true;
    // The items' flags are set again at every run: the check counts on them.
    for (const ItemKind *k : kKinds)
        for (int i = 1; i <= 6; ++i)
            ok = ok && exec(db, QStringLiteral("INSERT INTO %1 (Codigo, Nome, Unidade, Quantidade, Consumivel, Localizacao, "
                                               "UnitBase) VALUES (:c, 'Item de troca', 'UN', 0, :s, 'Bancada X1', 7.5) "
                                               "ON DUPLICATE KEY UPDATE Consumivel = VALUES(Consumivel), UnitBase = 7.5")
                                    .arg(k->catalogue),
                            {{"c", item(*k, i)}, {"s", consumable(i) ? QStringLiteral("S") : QStringLiteral("N")}});
    ok = ok && exec(db, QStringLiteral("UPDATE epi SET CA = '4321', Validade = '2030-01-31' WHERE Codigo LIKE 'BXE%'"));
    for (int i = 0; i < 3; ++i)
        ok = ok && exec(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", location(i)}});
    QStringList people = {kTimed};
    for (int e = 0; e < s.employees; ++e)
        people << employee(e);
    for (const QString &m : people)
        ok = ok && exec(db, QStringLiteral("INSERT IGNORE INTO empregados (Matricula, Nome, Empresa, Setor, Supervisores) "
                                           "VALUES (:m, 'Bancada de troca', 'E', 'Oficina', 'Chefe')"),
                        {{"m", m}});
    return ok;
}

// A run mark that no row of an earlier run carries, so every check reads only the
// rows this run seeded (and what was made of them): tags "<mark>T", "<mark>C" and
// "<mark>P" in Recibo and Contrato, the workers' user "bx<mark>".
QString freshRunMark(QSqlDatabase db)
{
    // The clock only picks where the search starts; the loop then tries each of the 10000
    // four-digit marks at most once and wraps around, so a start at 9998 goes on with 9999 and
    // 0000.
    const int start = int(QDateTime::currentSecsSinceEpoch() % 10000);
    for (int step = 0; step < 10000; ++step) {
        const QString mark = QStringLiteral("%1").arg((start + step) % 10000, 4, 10, QLatin1Char('0'));
        const QVariantMap binds = {{"t", mark + QStringLiteral("T%")}, {"c", mark + QStringLiteral("C%")},
                                   {"p", mark + QStringLiteral("P%")}};
        const QString tagged = QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIKE :t OR %2 LIKE :c OR %2 LIKE :p LIMIT 1");
        // Each place where a tag of an earlier run may have stayed: the custody rows, the
        // deliveries waiting for a term and the pending returns. A table that gets tagged rows in
        // future has to be added here, or the check could count rows of an older run as its own.
        QList<QPair<QString, QString>> columns; // table, column
        for (const ItemKind *k : kKinds) {
            const QString pending = itemkind::delivery(*k).pendingTable;
            columns << qMakePair(k->custodyTable, QStringLiteral("Recibo")) << qMakePair(k->custodyTable, QStringLiteral("Contrato"))
                    << qMakePair(pending, QStringLiteral("Recibo")) << qMakePair(pending, QStringLiteral("Contrato"))
                    << qMakePair(itemkind::returns(*k).pendingTable, QStringLiteral("Recibo"));
        }
        bool used = false;
        for (const auto &[table, column] : columns) {
            db::Query q(db);
            // A query that fails counts as a hit, so a mark is not taken as free without an answer
            // from the database. If the queries keep failing, the loop runs out and the caller
            // gets an empty mark.
            if (!q.run(tagged.arg(table, column), binds) || q.next()) {
                used = true;
                break;
            }
        }
        // Rows in consumidos are told apart by the user and not by a tag, so the workers' user
        // name must be unused as well. Otherwise the sums per employee and item in the check would
        // include older bookings.
        db::Query c(db);
        if (!used && c.run(QStringLiteral("SELECT 1 FROM consumidos WHERE PResponsa = :u LIMIT 1"),
                           {{"u", QStringLiteral("bx") + mark}}) && !c.next())
            return mark;
    }
    // An empty string means that no mark was free; main() stops on it before anything is seeded.
    return QString();
}

// A custody row under a term, tagged in Recibo and Contrato; returns its counter.
int seedCustody(QSqlDatabase db, const ItemKind &k, const QString &m, const QString &codigo, const QString &local,
                double q, const QString &tag, const QDate &data)
{
    // The kinds differ in their custody tables, so the column list is put together from the kind's
    // description. Each name added to cols needs its value at the same position in vals.
    const ItemKindReturn &r = itemkind::returns(k);
    QString cols = QStringLiteral("Matricula, Codigo, Data, Hora, Quantidade, Local, Motivo, Recibo, Contrato, Setor, %1, %2")
                       .arg(r.custodyTerm, k.lifeColumn);
    // The same :t fills Recibo and Contrato. The check later finds the returns of this row by
    // Recibo and the new delivery of an exchange by Contrato.
    QString vals = QStringLiteral(":m, :c, :d, '08:00:00', :q, :l, 'BANCADA', :t, :t, 'Oficina', 1, 30");
    if (r.custodyHasCA) {
        cols += QStringLiteral(", CA, DtVenceCA");
        vals += QStringLiteral(", '1111', '2027-01-01'");
    }
    if (r.custodyNeedsTerm) {
        cols += QStringLiteral(", TermoI");
        vals += QStringLiteral(", 'S'");
    }
    db::Query ins(db);
    if (!ins.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(k.custodyTable, cols, vals),
                 {{"m", m}, {"c", codigo}, {"d", data}, {"q", q}, {"l", local}, {"t", tag}})) {
        std::fprintf(stderr, "seed: %s\n", qPrintable(ins.lastError().text()));
        // Zero stands for failure, and the callers test for it instead of a separate flag.
        return 0;
    }
    return ins.lastInsertId().toInt();
}

// A delivery still waiting for its term, tagged in Recibo.
int seedPending(QSqlDatabase db, const ItemKind &k, const QString &m, const QString &codigo, const QString &local, double q,
                const QString &tag)
{
    // The row is written straight into the pending table, without going through the delivery code,
    // and no stock is changed here. The check therefore expects a reversal to add the full
    // quantity to the location.
    const ItemKindDelivery &d = itemkind::delivery(k);
    db::Query ins(db);
    if (!ins.run(QStringLiteral("INSERT INTO %1 (Matricula, Codigo, %2, Hora, Quantidade, Local, Motivo, Recibo, Patrimonio) "
                                "VALUES (:m, :c, CURDATE(), '09:00:00', :q, :l, 'BANCADA', :t, '')")
                     .arg(d.pendingTable, d.pendingDate),
                 {{"m", m}, {"c", codigo}, {"q", q}, {"l", local}, {"t", tag}})) {
        std::fprintf(stderr, "seed pending: %s\n", qPrintable(ins.lastError().text()));
        return 0;
    }
    return ins.lastInsertId().toInt();
}

using bench::ms;

// ---------------------------------------------------------------- exchange_10

bool exchange10(QSqlDatabase db, const Sizes &s, const QString &run)
{
    // Seeds ten fresh rows for each run, because an exchange ends the rows it takes, and times
    // efetua() alone; seeding and loading the list stay outside the clock.
    std::vector<double> times;
    Exchange ex(db);
    for (int r = 0; r <= s.runs; ++r) { // the first is a warm-up
        // With mark 0421 the warm-up is tagged 0421T0 and the first timed run 0421T1, so each run
        // recognises its own ten rows.
        const QString tag = QStringLiteral("%1T%2").arg(run).arg(r);
        int n = 0;
        for (int i = 0; i < 10; ++i) {
            // i from 0 to 3 takes the first kind, 4 to 6 the second and 7 to 9 the third. The item
            // is 1 + i % 6, so returnable and consumable items both occur.
            const ItemKind &k = *kKinds[i < 4 ? 0 : i < 7 ? 1 : 2];
            n += seedCustody(db, k, kTimed, item(k, 1 + i % 6), location(i), 3, tag, QDate::currentDate().addDays(-60)) ? 1 : 0;
        }
        if (n != 10)
            return false;
        // The list can hold other rows of this employee as well. Those are passed on without a
        // quantity to exchange, and the count of exactly ten below confirms that just the tagged
        // rows were taken.
        QVector<ExchangeRow> rows = ex.linhas(kTimed);
        int marked = 0;
        for (ExchangeRow &row : rows)
            if (row.recibo == tag) {
                row.trocar = row.quantidade;
                // The three ways of giving back alternate over the marked rows. With a quantity of
                // 3 the first row returns 0, the second 3, the third 1, and the fourth starts
                // again at 0.
                row.retorna = marked % 3 == 0 ? 0 : marked % 3 == 1 ? row.quantidade : 1; // none, all, part
                ++marked;
            }
        ExchangeRequest rq;
        rq.matricula = kTimed;
        rq.usuario = QStringLiteral("bench");
        rq.recibo = QStringLiteral("BX");
        rq.rows = rows;
        QElapsedTimer t;
        t.start();
        const ExchangeOutcome out = ex.efetua(rq);
        const double took = ms(t);
        if (!out.ok || out.exchanged != 10) {
            std::fprintf(stderr, "exchange_10: %s (%d rows)\n", qPrintable(out.message), out.exchanged);
            return false;
        }
        if (r > 0)
            times.push_back(took);
    }
    std::printf("exchange_10: %.1f ms\n", bench::median(times));
    // Like the median, this needs at least one timed run, so runs must be 1 or more.
    std::printf("exchange_10_max: %.1f ms\n", *std::max_element(times.begin(), times.end()));
    return true;
}

// ---------------------------------------------------------------- one worker

int worker(const db::Params &p, int w, const QString &run, const Sizes &s)
{
    // Each worker is a process with its own connection. It visits every employee once and tries to
    // end whatever tagged rows it still finds there; losing a row to another worker is counted as
    // refused, not as failed.
    QSqlDatabase db = db::connect(QStringLiteral("worker"), p);
    if (!db.isOpen())
        return 2;
    // The check sums the rows of consumidos by this user, so it must be built the same way as in
    // concurrency() and freshRunMark().
    const QString user = QStringLiteral("bx") + run;
    Exchange ex(db);
    ConsumableWriteOff wo(db);
    UntermedReversal rev(db);
    QList<int> order;
    for (int e = 0; e < s.employees; ++e)
        order << e;
    // The seed depends on the worker number alone: worker 0 gets 13 and worker 1 gets 7932. Each
    // worker thus has its own order of employees, and that order is the same in every run.
    QRandomGenerator gen(quint32(w * 7919 + 13));
    // A Fisher-Yates shuffle from the end: position i swaps with one from 0 to i, and bounded()
    // excludes its upper limit, hence i + 1.
    for (int i = order.size() - 1; i > 0; --i)
        order.swapItemsAt(i, int(gen.bounded(i + 1)));
    int ops = 0, refused = 0, failed = 0;
    const QString custodyTag = run + QLatin1Char('C');
    const QString pendingTag = run + QLatin1Char('P');

    // Exchanges all tagged rows the employee still holds in one request. A refusal leads to a
    // fresh load and another try, up to three in all; any other error is counted as failed and
    // ends the attempts at once.
    auto exchange = [&](const QString &m) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QVector<ExchangeRow> rows = ex.linhas(m);
            int marked = 0;
            for (ExchangeRow &r : rows)
                if (r.recibo.startsWith(custodyTag)) {
                    r.trocar = r.quantidade;
                    // The choice depends on row and worker, so two workers competing for one row
                    // ask for different things. Row 100 gives 102 % 3 = 0 for worker 2, nothing
                    // returned, and 100 % 3 = 1 for worker 0, all returned.
                    const int pick = (r.contador + w) % 3;
                    r.retorna = pick == 0 ? 0 : pick == 1 ? r.quantidade : 1;
                    ++marked;
                }
            // Nothing tagged is left, either because this worker's write-off took it or because
            // another worker was faster. That is a normal end and counts neither as an operation
            // nor as a refusal.
            if (!marked)
                return;
            ExchangeRequest rq;
            rq.matricula = m;
            rq.usuario = user;
            rq.recibo = QStringLiteral("W%1").arg(w);
            rq.rows = rows;
            const ExchangeOutcome o = ex.efetua(rq);
            if (o.ok) {
                ops += o.exchanged;
                return;
            }
            if (!o.refused) {
                ++failed;
                std::fprintf(stderr, "worker %d exchange: %s\n", w, qPrintable(o.message));
                return;
            }
            ++refused; // another workstation took one of the rows: load again
        }
    };
    // Writes off the employee's tagged consumables one row at a time. The list is read before the
    // write-offs, so a row may be gone when its turn comes, and baixa() then reports a refusal,
    // which is not retried.
    auto writeOff = [&](const QString &m) {
        for (const ItemKind *k : kKinds) {
            db::Query q(db);
            q.run(QStringLiteral("SELECT c.%1, c.Codigo, c.Quantidade FROM %2 c JOIN %3 i ON i.Codigo = c.Codigo "
                                 "WHERE c.Matricula = :m AND c.Recibo LIKE :t AND i.Consumivel = 'S' ORDER BY c.%1")
                      .arg(k->custodyCounter, k->custodyTable, k->catalogue),
                  {{"m", m}, {"t", custodyTag + QLatin1Char('%')}});
            while (q.next()) {
                SingleWriteOff rq;
                rq.kind = k;
                rq.contador = q.value(0).toInt();
                rq.matricula = m;
                rq.codigo = q.value(1).toString();
                // The whole row is written off, and held carries the quantity as it was read. The
                // check relies on this: a write-off that returns to stock must show the full
                // seeded quantity.
                rq.quantidade = rq.held = q.value(2).toDouble();
                // Even sums go back to stock and odd ones are consumed: row 7 is consumed by
                // worker 0 and returned by worker 1.
                rq.retornaEstoque = (rq.contador + w) % 2 == 0;
                rq.usuario = user;
                const Outcome o = wo.baixa(rq);
                if (o.ok)
                    ++ops;
                else if (o.refused)
                    ++refused;
                else {
                    ++failed;
                    std::fprintf(stderr, "worker %d write-off: %s\n", w, qPrintable(o.message));
                }
            }
        }
    };
    // Reverses the employee's tagged deliveries of each kind in one call. The tag keeps it away
    // from the deliveries that the exchanges create.
    auto reverse = [&](const QString &m) {
        for (const ItemKind *k : kKinds) {
            const ItemKindDelivery &d = itemkind::delivery(*k);
            db::Query q(db);
            q.run(QStringLiteral("SELECT %1 FROM %2 WHERE Matricula = :m AND Recibo LIKE :t ORDER BY %1")
                      .arg(d.pendingCounter, d.pendingTable),
                  {{"m", m}, {"t", pendingTag + QLatin1Char('%')}});
            QVector<int> ids;
            while (q.next())
                ids << q.value(0).toInt();
            const UntermedRun r = rev.estornaGeral(*k, ids);
            ops += r.reversed;
            // Rows that were read but not reversed count as refused: with one row read and another
            // worker faster, reversed is 0 and refused goes up by 1.
            refused += ids.size() - r.reversed;
            if (r.failed) {
                ++failed;
                std::fprintf(stderr, "worker %d reversal: %s\n", w, qPrintable(r.error));
            }
        }
    };
    for (int e : order) {
        const QString m = employee(e);
        // Neighbouring workers start at opposite ends: for employee 4, workers 0 and 2 write off
        // first while 1 and 3 exchange first. This makes the two operations meet on the same
        // consumable rows.
        if ((e + w) % 2 == 0) {
            writeOff(m);
            exchange(m);
        } else {
            exchange(m);
            writeOff(m);
        }
        reverse(m);
    }
    // Standard output carries these three counts in the order done, refused, failed; error texts
    // go to stderr so that they do not mix with them.
    std::printf("%d %d %d\n", ops, refused, failed);
    return 0;
}

// ---------------------------------------------------------------- the run and its check

QHash<QString, double> stockNow(QSqlDatabase db)
{
    // Takes a snapshot in one map with two sorts of key: item|location for the stock rows and
    // item|* for the catalogue total. Quantities with the same key are added up.
    QHash<QString, double> out;
    for (const ItemKind *k : kKinds) {
        db::Query q(db);
        q.run(QStringLiteral("SELECT Codigo, Local, Quantidade FROM %1 WHERE Codigo LIKE 'BX%'").arg(k->stockTable));
        while (q.next())
            out[q.value(0).toString() + QLatin1Char('|') + q.value(1).toString()] += q.value(2).toDouble();
        db::Query c(db);
        c.run(QStringLiteral("SELECT Codigo, Quantidade FROM %1 WHERE Codigo LIKE 'BX%'").arg(k->catalogue));
        while (c.next())
            out[c.value(0).toString() + QStringLiteral("|*")] += c.value(1).toDouble();
    }
    return out;
}

// What was written for one row before the workers started. The check compares the tables with this
// copy, since the row itself should be gone by then.
struct Seeded {
    const ItemKind *kind;
    int contador;
    QString matricula, codigo, local, tag;
    double q;
    bool consumable;
};

// Returns false only when seeding fails. Mismatches and rows left over do not change the result;
// they are reported through clean, after the figures have been printed.
bool concurrency(QSqlDatabase db, const db::Params &p, const Sizes &s, const QString &run, bool *clean)
{
    QList<Seeded> custody, pending;
    const QDate d = QDate::currentDate().addDays(-30);
    // One counter numbers custody and pending rows together, so no two tags of a run share a
    // number. The first employee's first kind gets C0000 to C0002 and then P0003. Mark, letter and
    // four digits make nine characters.
    int n = 0;
    for (int e = 0; e < s.employees; ++e)
        for (const ItemKind *k : kKinds) {
            for (int i = 0; i < s.rowsPerKind; ++i, ++n) {
                // The step of 2 spreads the rows over the items: employee 0 gets items 1, 3 and 5,
                // employee 1 gets 2, 4 and 6. Consumables are seeded with 4 and the others with 2
                // or 3.
                const int it = 1 + (e + i * 2) % 6;
                Seeded r{k, 0, employee(e), item(*k, it), location(e + i), QStringLiteral("%1C%2").arg(run).arg(n, 4, 10, QLatin1Char('0')),
                         consumable(it) ? 4.0 : 2.0 + i % 2, consumable(it)};
                r.contador = seedCustody(db, *k, r.matricula, r.codigo, r.local, r.q, r.tag, d);
                if (!r.contador)
                    return false;
                custody << r;
            }
            Seeded pr{k, 0, employee(e), item(*k, 1 + e % 6), location(e), QStringLiteral("%1P%2").arg(run).arg(n++, 4, 10, QLatin1Char('0')),
                      1.5, false};
            pr.contador = seedPending(db, *k, pr.matricula, pr.codigo, pr.local, pr.q, pr.tag);
            if (!pr.contador)
                return false;
            pending << pr;
        }
    // Taken after the seeding and after exchange_10, which uses the same items, so that the
    // difference to the later snapshot holds the workers' changes alone.
    const QHash<QString, double> before = stockNow(db);

    const bench::WorkerTotals wt = bench::runWorkers(s.workers, run, p, {QStringLiteral("--employees"), QString::number(s.employees)});
    int ops = wt.ok, refused = wt.refused, failed = wt.failed;
    const double secs = wt.secs;

    // The check.
    int mismatches = failed, unended = 0;
    const QString user = QStringLiteral("bx") + run;
    QHash<QString, double> expected;    // item|location and item|* -> change
    QHash<QString, double> consumedExp; // matricula|item -> quantity booked as consumed
    // Works out from the traces how each custody row ended and adds the stock change that this
    // ending should have caused. The real stock is compared afterwards, when all rows have been
    // added up.
    for (const Seeded &r : custody) {
        const ItemKindReturn &kr = itemkind::returns(*r.kind);
        const ItemKindDelivery &kd = itemkind::delivery(*r.kind);
        db::Query c(db);
        c.run(QStringLiteral("SELECT Quantidade FROM %1 WHERE %2 = :k").arg(r.kind->custodyTable, r.kind->custodyCounter),
              {{"k", r.contador}});
        const bool present = c.next();
        // Pending returns of the row: the exchange's ("Troca") and the write-off's ("Retorno baixa").
        db::Query pr(db);
        pr.run(QStringLiteral("SELECT Motivo, Local, Quantidade FROM %1 WHERE Recibo = :t AND Matricula = :m")
                   .arg(kr.pendingTable),
               {{"t", r.tag}, {"m", r.matricula}});
        // troca is everything the exchange recorded for the row. trocaBack is the part that went
        // to a real location and trocaConsumed the part booked as consumed; what is marked
        // kIrrecuperavel counts in troca alone.
        double troca = 0, trocaBack = 0, trocaConsumed = 0, baixa = 0;
        while (pr.next()) {
            const QString motivo = pr.value(0).toString(), local = pr.value(1).toString();
            const double q = pr.value(2).toDouble();
            if (motivo == QLatin1String("Troca")) {
                troca += q;
                if (local == kConsumivel)
                    trocaConsumed += q;
                else if (local != kIrrecuperavel) {
                    trocaBack += q;
                    // Returned goods must go back to the location they were delivered from.
                    if (local != r.local)
                        ++mismatches;
                }
            } else if (motivo == kRetornoBaixa) {
                baixa += q;
            }
        }
        db::Query nd(db);
        nd.run(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Contrato = :t AND Motivo = 'Troca'")
                   .arg(kd.pendingTable),
               {{"t", r.tag}});
        nd.next();
        const int newRows = nd.value(0).toInt();
        const double newQ = nd.value(1).toDouble();
        // 0 means no pending return, 1 a single way of ending and 2 that both an exchange and a
        // write-off left returns for the same row.
        const int kinds = (troca > 0 ? 1 : 0) + (baixa > 0 ? 1 : 0);
        const QString key = r.codigo + QLatin1Char('|') + r.local, total = r.codigo + QStringLiteral("|*");
        // A row still in custody must be untouched: the seeded quantity, no pending return and no
        // new delivery. Anything else means an operation was recorded without ending the row.
        if (present) {
            ++unended;
            if (std::abs(c.value(0).toDouble() - r.q) > 1e-6 || kinds != 0 || newRows != 0)
                ++mismatches;
            continue;
        }
        if (kinds > 1) {
            ++mismatches; // ended twice
            continue;
        }
        if (troca > 0) {
            // The recorded returns must cover the whole row, and there must be one new delivery of
            // the same quantity. Two exchanges of a row of 3 would show 6 here and two deliveries.
            if (std::abs(troca - r.q) > 1e-6 || newRows != 1 || std::abs(newQ - r.q) > 1e-6)
                ++mismatches;
            // An exchange takes the new goods from stock and puts back what was returned. For a
            // row of 3 with 1 returned the change is 1 - 3 = -2; with all 3 returned it is 0.
            expected[key] += trocaBack - r.q;
            expected[total] += trocaBack - r.q;
            if (r.consumable)
                consumedExp[r.matricula + QLatin1Char('|') + r.codigo] += trocaConsumed;
        } else if (baixa > 0) {
            if (std::abs(baixa - r.q) > 1e-6 || !r.consumable)
                ++mismatches;
            // A write-off with return hands out nothing new, so the full quantity is added to the
            // stock.
            expected[key] += r.q;
            expected[total] += r.q;
        } else {
            // Ended with no pending return: only a consumable written off as consumed.
            if (!r.consumable)
                ++mismatches;
            consumedExp[r.matricula + QLatin1Char('|') + r.codigo] += r.q;
        }
    }
    // A pending delivery that is gone counts as reversed once, which puts its 1.5 back. A second
    // reversal of the same row would add 1.5 more and show up in the stock comparison.
    for (const Seeded &r : pending) {
        const ItemKindDelivery &kd = itemkind::delivery(*r.kind);
        db::Query c(db);
        c.run(QStringLiteral("SELECT Quantidade FROM %1 WHERE %2 = :k").arg(kd.pendingTable, kd.pendingCounter),
              {{"k", r.contador}});
        if (c.next()) {
            ++unended;
            if (std::abs(c.value(0).toDouble() - r.q) > 1e-6)
                ++mismatches;
            continue;
        }
        expected[r.codigo + QLatin1Char('|') + r.local] += r.q;
        expected[r.codigo + QStringLiteral("|*")] += r.q;
    }
    // What was booked as consumed, per employee and item.
    QHash<QString, double> consumedNow;
    db::Query cq(db);
    cq.run(QStringLiteral("SELECT Matricula, Codigo, SUM(Quantidade) FROM consumidos WHERE PResponsa = :u GROUP BY Matricula, Codigo"),
           {{"u", user}});
    while (cq.next())
        consumedNow[cq.value(0).toString() + QLatin1Char('|') + cq.value(1).toString()] = cq.value(2).toDouble();
    // Keys from both sides are needed: a booking nobody expected and an expected booking that is
    // absent are both mismatches. value() gives 0 for a key that one side lacks.
    QSet<QString> ckeys;
    for (auto i = consumedNow.cbegin(); i != consumedNow.cend(); ++i)
        ckeys.insert(i.key());
    for (auto i = consumedExp.cbegin(); i != consumedExp.cend(); ++i)
        ckeys.insert(i.key());
    for (const QString &k : ckeys)
        if (std::abs(consumedNow.value(k) - consumedExp.value(k)) > 1e-6)
            ++mismatches;
    // Stock per item and location, and each total against the sum of its locations.
    const QHash<QString, double> after = stockNow(db);
    QSet<QString> keys;
    for (auto i = after.cbegin(); i != after.cend(); ++i)
        keys.insert(i.key());
    for (auto i = expected.cbegin(); i != expected.cend(); ++i)
        keys.insert(i.key());
    QHash<QString, double> sumLocations;
    for (const QString &k : keys) {
        // The change since the first snapshot must equal the sum of the expected changes.
        // Quantities are floating point, hence the small tolerance instead of an exact comparison.
        if (std::abs(after.value(k) - before.value(k) - expected.value(k)) > 1e-6)
            ++mismatches;
        if (!k.endsWith(QStringLiteral("|*")))
            sumLocations[k.section(QLatin1Char('|'), 0, 0)] += after.value(k);
    }
    // This compares the stored figures themselves and not their changes, so an item whose total
    // did not match its locations before the workers started is reported too.
    for (auto i = sumLocations.cbegin(); i != sumLocations.cend(); ++i)
        if (std::abs(after.value(i.key() + QStringLiteral("|*")) - i.value()) > 1e-6)
            ++mismatches;

    std::printf("writeoffs_concurrent_%dproc_ops_per_s: %.1f operations/s\n", s.workers, ops / secs);
    std::printf("writeoffs_concurrent_%dproc_operations: %d operations\n", s.workers, ops);
    std::printf("writeoffs_concurrent_%dproc_refused: %d attempts\n", s.workers, refused);
    std::printf("writeoffs_concurrent_%dproc_unended: %d rows\n", s.workers, unended);
    std::printf("writeoffs_concurrent_%dproc_mismatches: %d mismatches\n", s.workers, mismatches);
    std::printf("writeoffs_concurrent_%dproc_overlap_workers: %d workers\n", s.workers, wt.overlap);
    *clean = mismatches == 0 && unended == 0;
    return true;
}

} // namespace

// The program has two roles: started normally it prepares, times and checks; with --worker it is
// one of the processes competing for the rows.
int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> app(argc, argv);
    Sizes s = app.sizes(Sizes{.workers = 3, .employees = 6, .runs = 1}, {{"--workers", &Sizes::workers}, {"--employees", &Sizes::employees}});
    // The worker branch must return before runOnDatabase(), or each worker would prepare the
    // database and start workers of its own.
    if (app.has(QStringLiteral("--worker"))) {
        const db::Params p = bench::workerConnection(app.args);
        bench::TimedSection timed;
        return worker(p, app.value(QStringLiteral("--worker")).toInt(), app.value(QStringLiteral("--run")), s);
    }

    return app.runOnDatabase(QStringLiteral("bench_exchange_smoke"), 1, [&](QSqlDatabase db, const db::Params &p, const QString &) {
        if (!prepare(db, s)) {
            std::fprintf(stderr, "cannot prepare\n");
            return 1;
        }
        // A short run mark: the tags live in Recibo (10 characters).
        const QString run = freshRunMark(db);
        if (run.isEmpty()) {
            std::fprintf(stderr, "no free run mark\n");
            return 1;
        }
        bool clean = false;
        // The order matters: && goes from left to right, so clean is read after concurrency() has
        // set it. The conditional applies to the whole chain, and 0 is returned only if all three
        // hold.
        return exchange10(db, s, run) && concurrency(db, p, s, run, &clean) && clean ? 0 : 1;
    });
}
