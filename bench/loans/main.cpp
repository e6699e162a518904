// Loans on the benchmark database: the movement window opening with every cancel list
// and the movements grid, a holder's exit, the movements back to every loan; single
// lend, return and cancel recordings; an entity's code change; and N processes
// lending the same units and closing the same loans at once, with a final check.
// Prints one "name: value unit" line per figure. With --smoke it runs small on a
// tiny database of the test server and asserts nothing about times.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/session/Session.h"
#include "loans/core/LoanRecorder.h"
#include "loans/core/LoanRegistry.h"
#include "loans/windows/LoanWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>

using namespace tav;
using namespace tav::loans;

namespace {

// The defaults are those of a full run; main passes smaller ones for the smoke run, where stock
// keeps its 15. The single recordings don't use stock, as they seed a much larger quantity.
struct Sizes {
    int runs = 5;
    int recordings = 20; // of each recording
    int workers = 8;
    int shared = 60;     // loans every worker tries to close
    double stock = 15;   // of each quantity item at its location, for the workers
};

const QString kEntity = QStringLiteral("9LB");
// The position in this list is the location index used everywhere: entry l of the tools, EPIs and
// misc items is stocked at entry l here, so the four lists must keep the same length and order.
const QStringList kLocals = {QStringLiteral("BL-A"), QStringLiteral("BL-B")};
// Per location: a numbered tool, an EPI and a misc item (quantities).
const QStringList kTools = {QStringLiteral("9LF00001"), QStringLiteral("9LF00002")};
const QStringList kEpis = {QStringLiteral("9LE00001"), QStringLiteral("9LE00002")};
const QStringList kMisc = {QStringLiteral("9LI00001"), QStringLiteral("9LI00002")};
// It is the number of unit rows, the seeded stock of each tool and the starting figure of the
// final check, so all three change together.
const int kUnitsPerTool = 12;

QStringList allCodes() { return kTools + kEpis + kMisc; }
// The number is padded to six digits, so holder(3) is 9L000003.
QString holder(int n) { return QStringLiteral("9L%1").arg(n, 6, 10, QLatin1Char('0')); }
// The tool index counts from 0 but the unit number from 1: unitOf(1, 7) is BL2-07.
QString unitOf(int tool, int i) { return QStringLiteral("BL%1-%2").arg(tool + 1).arg(i, 2, 10, QLatin1Char('0')); }

using bench::ms;

bool run(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }

double number(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {}) { return bench::queryNumber(db, sql, binds); }

// Runs both before seeding, to clear what an earlier run left behind, and at the end of main. The
// steps are chained, so the first failure stops the rest and is returned. Rows of localizacao are
// not deleted.
bool removeSeed(QSqlDatabase db)
{
    return bench::removeItems(db, {QStringLiteral("emprestimos"), QStringLiteral("irrecuperavel"), QStringLiteral("estoquef"),
                                   QStringLiteral("estoquee"), QStringLiteral("estoquei"), QStringLiteral("indifer"),
                                   QStringLiteral("itens"), QStringLiteral("epi"), QStringLiteral("insumos")},
                              allCodes())
        && run(db, QStringLiteral("DELETE FROM funciconexo WHERE Empresa = :e"), {{"e", kEntity}})
        && run(db, QStringLiteral("DELETE FROM ecorrelatas WHERE Codigo = :e"), {{"e", kEntity}});
}

// The bench's own entity, 9 holders, and the six items with their stock and units.
bool seed(QSqlDatabase db, double stock)
{
    if (!removeSeed(db))
        return false;
    bool ok = run(db, QStringLiteral("INSERT INTO ecorrelatas (Codigo, Nome) VALUES (:e, 'Correlata do benchmark')"),
                  {{"e", kEntity}});
    // From here on ok is tested in every loop condition, so the first failed insert ends the
    // seeding and false reaches the caller.
    for (int h = 1; ok && h <= 9; ++h)
        ok = run(db, QStringLiteral("INSERT INTO funciconexo (Matricula, Empresa, Nome) VALUES (:m, :e, :n)"),
                 {{"m", holder(h)}, {"e", kEntity}, {"n", QStringLiteral("Titular %1").arg(h)}});
    for (int l = 0; ok && l < 2; ++l) {
        const QVariant local = kLocals[l];
        // The IGNORE is needed because the location rows outlive removeSeed and a second seeding
        // would meet them again. Each item gets the same quantity in its catalogue row and its
        // stock row, which is the balance the final check expects to find.
        ok = run(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", local}})
            && run(db, QStringLiteral("INSERT INTO itens (Codigo, Nome, Quantidade, Localizacao) VALUES (:c, 'Furadeira BL', :q, :l)"),
                   {{"c", kTools[l]}, {"q", kUnitsPerTool}, {"l", local}})
            && run(db, QStringLiteral("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                   {{"c", kTools[l]}, {"q", kUnitsPerTool}, {"l", local}})
            && run(db, QStringLiteral("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao) VALUES (:c, 'Luva BL', :q, :l)"),
                   {{"c", kEpis[l]}, {"q", stock}, {"l", local}})
            && run(db, QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                   {{"c", kEpis[l]}, {"q", stock}, {"l", local}})
            && run(db, QStringLiteral("INSERT INTO insumos (Codigo, Nome, Quantidade, Localizacao) VALUES (:c, 'Rádio BL', :q, :l)"),
                   {{"c", kMisc[l]}, {"q", stock}, {"l", local}})
            && run(db, QStringLiteral("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                   {{"c", kMisc[l]}, {"q", stock}, {"l", local}});
        // One row per numbered unit, as many as the quantity stored for the tool, all at the
        // tool's own location.
        for (int i = 1; ok && i <= kUnitsPerTool; ++i)
            ok = run(db, QStringLiteral("INSERT INTO indifer (Codigo, Patrimonio, local) VALUES (:c, :p, :l)"),
                     {{"c", kTools[l]}, {"p", unitOf(l, i)}, {"l", local}});
    }
    return ok;
}

LendRequest lendOf(const ItemKind &k, const QString &codigo, int location, const QString &matricula, double q,
                   const QString &patrimonio = QString())
{
    LendRequest r;
    // Only the address of the kind is kept, so the object passed in must outlive the request. The
    // callers pass the shared kinds of itemkind, never a temporary.
    r.kind = &k;
    r.matricula = matricula;
    r.empresa = kEntity;
    r.codigo = codigo;
    r.local = kLocals[location];
    r.patrimonio = patrimonio;
    r.motivo = QStringLiteral("Empréstimo");
    r.usuario = QStringLiteral("bench");
    r.hora = QStringLiteral("10:00");
    r.quantidade = q;
    return r;
}

ReturnRequest returnOf(int numero, bool irrecoverable)
{
    ReturnRequest r;
    r.numero = numero;
    r.usuario = QStringLiteral("bench");
    r.hora = QStringLiteral("16:00");
    r.motivo = QStringLiteral("Fim da obra");
    r.irrecuperavel = irrecoverable;
    // The defect text is filled only for an irrecoverable return and stays empty for one that goes
    // back to stock.
    r.defeito = irrecoverable ? QStringLiteral("Quebrado") : QString();
    return r;
}

// ---------------------------------------------------------------- the screen

bool screenFigures(QSqlDatabase db, const Sizes &s)
{
    session().setDefaultSession();
    std::vector<double> open, exitMs, back;
    db::Query busiest(db);
    QString matricula;
    // Picks the holder with the most loans that have neither a NumResp nor a return date, the
    // heaviest case for the exit. When there is none, matricula stays empty and the exit is not
    // timed.
    if (busiest.run(QStringLiteral("SELECT Matricula, Empresa FROM emprestimos WHERE NumResp IS NULL AND DataDevol IS NULL "
                                   "GROUP BY Matricula, Empresa ORDER BY COUNT(*) DESC LIMIT 1"))
        && busiest.next())
        matricula = busiest.value(0).toString();
    for (int r = 0; r < s.runs; ++r) {
        QElapsedTimer t;
        t.start();
        // Each run builds a new window and deletes it after the last timing, so every opening pays
        // the full cost of filling its lists.
        auto *w = new LoanWindow(db);
        w->show();
        QApplication::processEvents();
        open.push_back(ms(t));
        if (!matricula.isEmpty()) {
            w->holderEdit()->setText(matricula);
            t.restart();
            w->holderLeft();
            QApplication::processEvents();
            exitMs.push_back(ms(t));
        }
        w->refillMovementEntities();
        w->refillMovementHolders();
        // Entry 1 is selected first, outside the timing, because a combo box signals nothing when
        // set to the entry it already shows. The timed step is then a real change back to entry 0.
        // With fewer than two entries there is nothing to switch to.
        if (w->movementHolder()->count() > 1) {
            w->movementHolder()->setCurrentIndex(1);
            w->refreshMovements();
            t.restart();
            w->movementHolder()->setCurrentIndex(0);
            w->refreshMovements();
            QApplication::processEvents();
            back.push_back(ms(t));
        }
        delete w;
    }
    std::printf("loans_tform105_open_ms: %.1f ms\n", bench::median(open));
    std::printf("loans_holder_exit_ms: %.1f ms\n", bench::median(exitMs));
    std::printf("loans_movements_filter_ms: %.1f ms\n", bench::median(back));
    return true;
}

// ---------------------------------------------------------------- single recordings

bool recordingFigures(QSqlDatabase db, const Sizes &s)
{
    // The large stock keeps the quantity items from running out. The numbered tools still have
    // only their 12 units each.
    if (!seed(db, 100000))
        return false;
    LoanRecorder rec(db);
    std::vector<double> lendMs, returnMs, cancelMs;
    // Half numbered units, half quantities, in turn.
    auto lendOne = [&](int i, std::vector<double> *times) {
        // The location alternates with i, and the kind changes every two: i = 0 and 1 lend unit 1
        // of each tool, 2 and 3 an EPI, 4 and 5 unit 3 of each tool. Unit 1 comes round again at i
        // = 24, so more than 24 recordings in one pass would ask for units that are still out.
        const int l = i % 2;
        const int unit = 1 + (i / 2) % kUnitsPerTool;
        const LendRequest r = i % 4 < 2 ? lendOf(itemkind::tools(), kTools[l], l, holder(9), 1, unitOf(l, unit))
                                        : lendOf(itemkind::epis(), kEpis[l], l, holder(9), 1);
        QElapsedTimer t;
        t.start();
        const LoanOutcome o = rec.lend(r);
        if (times)
            times->push_back(ms(t));
        if (!o.ok())
            std::fprintf(stderr, "lend %d: %s\n", i, qPrintable(o.message));
        // A lend that did not go through yields 0 in place of a loan number; its message has
        // already been printed.
        return o.ok() ? o.numero : 0;
    };
    QList<int> lent;
    for (int i = 0; i < s.recordings; ++i)
        lent << lendOne(i, &lendMs);
    // Loans about to be returned get their NumResp first, while those lent later for cancelling
    // stay without one. Holder 9 is used only here, as the workers take holders 1 to 8.
    if (!run(db, QStringLiteral("UPDATE emprestimos SET NumResp = Numero WHERE Matricula = :m AND Empresa = :e"),
             {{"m", holder(9)}, {"e", kEntity}}))
        return false;
    for (int n : std::as_const(lent)) {
        QElapsedTimer t;
        t.start();
        const LoanOutcome o = rec.returnLoan(returnOf(n, false));
        returnMs.push_back(ms(t));
        if (!o.ok())
            std::fprintf(stderr, "return %d: %s\n", n, qPrintable(o.message));
    }
    lent.clear();
    // The same indexes pick the same units as the first pass, so this relies on the returns above
    // having put them back in stock. The times are not recorded, since these loans only serve the
    // cancellations.
    for (int i = 0; i < s.recordings; ++i)
        lent << lendOne(i, nullptr);
    for (int n : std::as_const(lent)) {
        QElapsedTimer t;
        t.start();
        const LoanOutcome o = rec.cancel({n});
        cancelMs.push_back(ms(t));
        if (!o.ok())
            std::fprintf(stderr, "cancel %d: %s\n", n, qPrintable(o.message));
    }
    std::printf("loans_lend_ms: %.2f ms\n", bench::median(lendMs));
    std::printf("loans_return_ms: %.2f ms\n", bench::median(returnMs));
    std::printf("loans_cancel_ms: %.2f ms\n", bench::median(cancelMs));

    // The entity with most loans to a free code and back.
    db::Query most(db);
    // The bench's own entity is left out, so the change is measured on the database's existing
    // loans. If no other entity has loans, the function still succeeds, just without this figure.
    if (!most.run(QStringLiteral("SELECT Empresa FROM emprestimos WHERE Empresa <> :e GROUP BY Empresa "
                                 "ORDER BY COUNT(*) DESC LIMIT 1"),
                  {{"e", kEntity}})
        || !most.next())
        return true;
    const QString from = most.value(0).toString();
    const QString to = QStringLiteral("9ZZ");
    LoanRegistry reg(db);
    std::vector<double> change;
    // Each run changes the code to 9ZZ and back again, so the entity ends with its own code and
    // the next run finds 9ZZ free. That gives two samples per run, ten in a full run.
    for (int r = 0; r < s.runs; ++r)
        for (const auto &[a, b] : {std::pair{from, to}, std::pair{to, from}}) {
            QElapsedTimer t;
            t.start();
            const KeyChangeOutcome k = reg.changeEntityCode(a, b);
            change.push_back(ms(t));
            if (k.kind != KeyChangeOutcome::Changed) {
                std::fprintf(stderr, "entity change %s -> %s: %s\n", qPrintable(a), qPrintable(b), qPrintable(k.error));
                return false;
            }
        }
    std::printf("loans_entity_code_change_ms: %.1f ms\n", bench::median(change));
    return true;
}

// ---------------------------------------------------------------- N processes

// "lend": every unit of both tools, and four times one of each quantity item (8
// workers ask 32 of the 15 there are); "close": every shared loan, returned (termed) or cancelled.
int worker(const db::Params &p, int w, const QString &what, const QStringList &shared, const QStringList &termed)
{
    int ok = 0, refused = 0, failed = 0;
    {
        // The handle and the recorder live in an inner block so that both are gone before the
        // connection is closed below it.
        QSqlDatabase db = db::connect(QStringLiteral("worker"), p);
        if (!db.isOpen())
            return 1;
        LoanRecorder rec(db);
        // A refusal is an expected result here, as when another worker got the unit first. Only an
        // Error counts as failed, and concurrency adds those to its mismatches.
        auto count = [&](const LoanOutcome &o) {
            if (o.ok())
                ++ok;
            else if (o.kind == LoanOutcome::Error) {
                ++failed;
                std::fprintf(stderr, "worker %d: %s\n", w, qPrintable(o.message));
            } else
                ++refused;
        };
        // Eight workers get holders 1 to 8, one each; a ninth would share holder 1.
        const QString m = holder(1 + w % 8);
        if (what == QLatin1String("lend")) {
            const int units = 2 * kUnitsPerTool;
            for (int k = 0; k < units; ++k) {
                // With 24 units in all, worker 0 starts at 0, worker 1 at 5 and worker 5 at 1 (25
                // % 24). Then u = 17 means location 1 and unit 17 % 12 + 1 = 6, that is BL2-06.
                const int u = (k + w * 5) % units; // each worker in its own order, so they meet
                const int l = u / kUnitsPerTool;
                count(rec.lend(lendOf(itemkind::tools(), kTools[l], l, m, 1, unitOf(l, 1 + u % kUnitsPerTool))));
                // True for k = 0, 3, up to 21, so eight times per worker. The location alternates
                // between those turns, which makes four requests for each quantity item.
                if (k % 3 == 0) {
                    const int l2 = (k / 3 + w) % 2;
                    count(rec.lend(lendOf(itemkind::epis(), kEpis[l2], l2, m, 1)));
                    count(rec.lend(lendOf(itemkind::miscellaneous(), kMisc[l2], l2, m, 1)));
                }
            }
        } else {
            for (int k = 0; k < shared.size(); ++k) {
                // Every worker goes through all the shared loans but starts seven places after the
                // one before it, so they reach the same loans at different moments.
                const int n = shared[(k + w * 7) % shared.size()].toInt();
                // The choice depends only on the loan, never on the worker: termed loans are
                // returned, the others cancelled, and an even number means irrecoverable. Whoever
                // gets there first therefore asks for the same thing.
                if (termed.contains(QString::number(n)))
                    count(rec.returnLoan(returnOf(n, n % 2 == 0)));
                else
                    count(rec.cancel({n}));
            }
        }
    }
    db::disconnect(QStringLiteral("worker"));
    // Standard output carries just these three counts, in this order; messages go to standard
    // error. Refused and failed recordings do not change the exit code.
    std::printf("%d %d %d", ok, refused, failed);
    return 0;
}

bool concurrency(QSqlDatabase db, const db::Params &p, const Sizes &s, const QString &runName, bool *clean)
{
    *clean = false;
    // Seeding again removes the loans of the single recordings, so the final check can start from
    // the initial stock with nothing lent. The return value tells whether the steps could run,
    // while clean tells whether the data added up.
    if (!seed(db, s.stock))
        return false;
    const bench::WorkerTotals lend = bench::runWorkers(s.workers, runName, p, {QStringLiteral("--what"), QStringLiteral("lend")});
    // The shared loans: the first ones; two in three get their term by a plain statement.
    QStringList shared, termed;
    db::Query q(db);
    QVariantMap binds;
    const QString codes = bench::inPlaceholders(allCodes(), &binds);
    // Full stock allows at most 84 loans, 24 units plus 15 of each of the four quantity items, and
    // the lowest numbers are taken up to the limit.
    if (!q.run(QStringLiteral("SELECT Numero FROM emprestimos WHERE Codigo IN (%1) ORDER BY Numero LIMIT %2")
                   .arg(codes)
                   .arg(s.shared),
               binds))
        return false;
    while (q.next()) {
        shared << q.value(0).toString();
        // The size is tested after the append, so every third loan stays without a term: of 60
        // loans, 40 are to be returned and 20 cancelled.
        if (shared.size() % 3 != 0)
            termed << shared.last();
    }
    QVariantMap tb;
    const QString termedIn = bench::inPlaceholders(termed, &tb);
    if (!termed.isEmpty() && !run(db, QStringLiteral("UPDATE emprestimos SET NumResp = Numero WHERE Numero IN (%1)").arg(termedIn), tb))
        return false;
    const bench::WorkerTotals close = bench::runWorkers(
        s.workers, runName, p,
        {QStringLiteral("--what"), QStringLiteral("close"), QStringLiteral("--shared"), shared.join(','),
         QStringLiteral("--termed"), termed.join(',')});

    // The final check.
    int mismatches = lend.failed + close.failed;
    QVariantMap cb;
    const QString in = bench::inPlaceholders(allCodes(), &cb);
    const struct {
        const ItemKind *kind;
        QStringList codes;
        double initial;
    } items[] = {{&itemkind::tools(), kTools, double(kUnitsPerTool)},
                 {&itemkind::epis(), kEpis, s.stock},
                 {&itemkind::miscellaneous(), kMisc, s.stock}};
    for (const auto &it : items)
        for (int l = 0; l < 2; ++l) {
            const QVariantMap b{{"c", it.codes[l]}, {"l", kLocals[l]}};
            // Out: every loan still there that did not come back to stock.
            const double out = number(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM emprestimos WHERE Codigo = :c "
                                                         "AND Local = :l AND NOT (DataDevol IS NOT NULL AND Irrecuperavel = 'N')"),
                                      b);
            const double atLocal = number(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = :c AND Local = :l")
                                                  .arg(it.kind->stockTable),
                                          b);
            const double allLocals = number(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = :c")
                                                    .arg(it.kind->stockTable),
                                            b);
            const double catalogue = number(db, QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c").arg(it.kind->catalogue), b);
            // Three rules must hold for each item: the location has the initial stock less what is
            // out, the catalogue equals the sum over the locations, and stock is never negative.
            // The small tolerance is there because the sums are doubles.
            if (std::abs(atLocal - (it.initial - out)) > 1e-9 || std::abs(catalogue - allLocals) > 1e-9 || atLocal < -1e-9) {
                std::fprintf(stderr, "%s at %s: %g, expected %g; catalogue %g, locations %g\n", qPrintable(it.codes[l]),
                             qPrintable(kLocals[l]), atLocal, it.initial - out, catalogue, allLocals);
                ++mismatches;
            }
        }
    // Counts the numbered units that appear in more than one loan without a return date, meaning
    // the same unit was handed out twice.
    const double twice = number(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT Codigo, Patrimonio FROM emprestimos WHERE "
                                                   "Codigo IN (%1) AND Patrimonio <> '' AND DataDevol IS NULL GROUP BY Codigo, "
                                                   "Patrimonio HAVING COUNT(*) > 1) x")
                                        .arg(in),
                                cb);
    const double unitLoans = number(db, QStringLiteral("SELECT COUNT(*) FROM emprestimos WHERE Codigo IN (%1) AND Patrimonio <> ''").arg(in), cb);
    const double writeOffs = number(db, QStringLiteral("SELECT COUNT(*) FROM irrecuperavel WHERE Codigo IN (%1)").arg(in), cb);
    const double irrecoverable = number(db, QStringLiteral("SELECT COUNT(*) FROM emprestimos WHERE Codigo IN (%1) AND Irrecuperavel = 'S'").arg(in), cb);
    QVariantMap sb;
    const QString sharedIn = bench::inPlaceholders(shared, &sb);
    const double sharedLeft = number(db, QStringLiteral("SELECT COUNT(*) FROM emprestimos WHERE Numero IN (%1) AND DataDevol IS NULL").arg(sharedIn), sb);
    // Each shared loan must be closed exactly once over all the workers: 8 workers trying 60 loans
    // make 480 attempts, of which 60 succeed. There must also be as many write-off rows as loans
    // marked irrecoverable.
    if (twice != 0 || writeOffs != irrecoverable || sharedLeft != 0 || close.ok != shared.size() || unitLoans < 0) {
        std::fprintf(stderr, "units twice %g, write-offs %g of %g, shared left open %g, closed %d of %d\n", twice, writeOffs,
                     irrecoverable, sharedLeft, close.ok, int(shared.size()));
        // The size of each difference is added, not just one per rule: one loan left open with 59
        // of 60 closed adds 2.
        mismatches += int(twice + std::abs(writeOffs - irrecoverable) + sharedLeft) + std::abs(close.ok - int(shared.size()));
    }
    // The two phases run one after the other, so their times add up. Refused requests count in the
    // throughput because they too went through the recorder; failed ones do not.
    const double secs = lend.secs + close.secs;
    std::printf("loans_8proc_throughput: %.1f recordings/s\n", (lend.ok + lend.refused + close.ok + close.refused) / secs);
    std::printf("loans_8proc_refused: %d\n", lend.refused + close.refused);
    std::printf("loans_8proc_mismatches: %d\n", mismatches);
    std::printf("loans_8proc_overlap_workers: %d workers\n", std::min(lend.overlap, close.overlap));
    *clean = mismatches == 0;
    return true;
}

} // namespace

// The program plays two parts. With --worker it does one worker's share and exits; otherwise it
// runs the three groups of figures on the database and removes its own rows.
int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    // The smoke sizes leave stock out, so it keeps its default, and --workers sets the number of
    // processes.
    Sizes s = app.sizes(Sizes{.runs = 1, .recordings = 4, .workers = 3, .shared = 12}, {{"--workers", &Sizes::workers}});
    if (app.has(QStringLiteral("--worker"))) {
        const db::Params p = bench::workerConnection(app.args);
        bench::TimedSection timed;
        // Skipping empty parts matters because splitting an empty text would otherwise give a list
        // with one empty entry, which would be taken as loan 0.
        return worker(p, app.value(QStringLiteral("--worker")).toInt(), app.value(QStringLiteral("--what")),
                      app.value(QStringLiteral("--shared")).split(',', Qt::SkipEmptyParts),
                      app.value(QStringLiteral("--termed")).split(',', Qt::SkipEmptyParts));
    }

    return app.runOnDatabase(QStringLiteral("bench_loans_smoke"), 1, [&](QSqlDatabase db, const db::Params &p, const QString &) {
        bool clean = false;
        // The name changes with the clock, so successive runs differ: second 1234567890 gives
        // BL567890.
        const QString runName = QStringLiteral("BL") + QString::number(QDateTime::currentSecsSinceEpoch() % 1000000);
        const bool done = screenFigures(db, s) && recordingFigures(db, s) && concurrency(db, p, s, runName, &clean);
        // removeSeed stands first in the condition so that the bench's rows are removed even when
        // a group failed. The exit code is 0 only if the removal, all the groups and the final
        // check succeeded.
        return removeSeed(db) && done && clean ? 0 : 1;
    });
}
