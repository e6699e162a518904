/*
 * Measures the purchase code against a real database and writes its figures to the given stream. A
 * fixed set of items, places and one invoice is seeded first; the later sections then run in order
 * on one connection, each timing its own work and printing a middle value. The concurrency section
 * instead starts child processes, each of which runs purchaseWorker on its own connection and
 * hands back three counts as text. Recorded rows are left in the database, so stock and invoices
 * grow from run to run and the closing checks compare against a starting point, not against zero.
 */
#include "bench/purchases/PurchaseBench.h"

#include "bench/generator/BenchCommon.h"
#include "bench/generator/Workers.h"
#include "registries/core/AssetNumbers.h"
#include "shell/session/Session.h"
#include "purchasing/purchases/core/OrderReceipt.h"
#include "purchasing/purchases/core/PurchaseInvoice.h"
#include "purchasing/purchases/core/PurchaseRecorder.h"
#include "purchasing/purchases/windows/InvoiceWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <memory>
#include <vector>

namespace tav::bench {
namespace {

using namespace tav::purchases;

// All workers draw from these five codes and three places, so they meet on the same stock rows.
// Stepping through both lists with % gives fifteen different pairs before the first one returns.
const QStringList kItems{"19999991", "19999992", "19999993", "19999994", "19999995"};
const QStringList kPlaces{"Bench Compra 1", "Bench Compra 2", "Bench Compra 3"};
const QString kNota = QStringLiteral("BENCHNF");
const QString kSupplier = QStringLiteral("00000");
// The benchmark's own invoices are old, so the window opens on the generator's newest one.
const QDate kBenchDate(2000, 1, 3);

double middle(std::vector<double> v) { return upperMedian(std::move(v), -1); }

bool exec(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }

double scalar(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return queryNumber(db, sql, b); }

// Can be repeated on a database that already holds the rows. The first failing statement ends it,
// and the benchmark then stops before printing a figure.
bool seed(QSqlDatabase db)
{
    for (const QString &l : kPlaces)
        if (!exec(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", l}}))
            return false;
    // The zero quantity counts only for a new item. INSERT IGNORE leaves an existing row alone,
    // with the stock of earlier runs.
    for (const QString &c : kItems)
        if (!exec(db, QStringLiteral("INSERT IGNORE INTO itens (Codigo, Nome, Quantidade) VALUES (:c, :n, 0)"),
                  {{"c", c}, {"n", QStringLiteral("Bench compra %1").arg(c)}}))
            return false;
    return exec(db, QStringLiteral("INSERT IGNORE INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES (:n, :f, :d)"),
                {{"n", kNota}, {"f", kSupplier}, {"d", kBenchDate}});
}

// The kind is tools, which is why the checks at the end read itens, estoquef and the aquisicoes
// rows of Tipo 'F'. Units are left empty for the caller to add.
PurchaseLine benchLine(const QString &nota, const QString &codigo, const QString &local, double q)
{
    PurchaseLine l;
    l.kind = &itemkind::tools();
    l.notaFiscal = nota;
    l.fornecedor = kSupplier;
    l.data = kBenchDate;
    l.codigo = codigo;
    l.local = local;
    l.quantidade = q;
    l.valUnitario = 1.2345;
    return l;
}

} // namespace

// Each line that is tried ends in exactly one of the three counts.
PurchaseTally purchaseWorker(const db::Params &params, const QString &connection, quint64 seedValue, int lines)
{
    return onOwnConnection<PurchaseTally>(params, connection, lines, [&](QSqlDatabase db, PurchaseTally &t) {
        // The generator depends only on the worker's number, so a worker repeats its own sequence
        // while two workers differ: 1 gives 7936, 2 gives 15855.
        QRandomGenerator rng(quint32(seedValue * 7919 + 17));
        PurchaseRecorder rec(db);
        for (int i = 0; i < lines; ++i) {
            const QString code = kItems[rng.bounded(int(kItems.size()))];
            // The upper bound is excluded, so quantities run from 1 to 5.
            PurchaseLine l = benchLine(kNota, code, kPlaces[rng.bounded(int(kPlaces.size()))], rng.bounded(1, 6));
            // Every fourth line carries units, 50 of 200. Even units ask the database for a
            // generated number, which makes the workers compete for it, and odd ones build their
            // own: a quantity of 5 gives three generated and two built.
            if (i % 4 == 0) {
                for (int k = 0; k < int(l.quantidade); ++k) {
                    PurchaseUnit u;
                    if (k % 2 == 0) {
                        const assets::Generated g = assets::GeraPatrimonio(db, itemkind::tools(), code);
                        // A unit without a number is left out, so the line may go in with fewer
                        // units than its quantity.
                        if (!g.ok)
                            continue;
                        u.patrimonio = g.patrimonio;
                        u.gerado = true;
                    } else {
                        u.patrimonio = QStringLiteral("BW%1-%2-%3").arg(seedValue).arg(i).arg(k);
                    }
                    l.units << u;
                }
            }
            // Only the opening words of the message tell a failed recording from a refused one. If
            // the recorder's text changes, failures are counted as refused and drop out of the
            // mismatches.
            const RecordResult r = rec.registraCompra(l);
            if (r.ok)
                ++t.done;
            else if (r.error.startsWith(QLatin1String("A compra não foi registrada")))
                ++t.errors;
            else
                ++t.refused;
        }
    });
}

// Returns false only when seeding fails. Trouble in a later section shows on stderr or in the
// mismatch figure, so a true result does not mean that every recording worked.
bool runPurchaseBench(QSqlDatabase db, const db::Params &params, const PurchaseBenchOptions &o, std::FILE *out)
{
    if (!seed(db))
        return false;
    PurchaseInvoice inv(db);

    // The invoice window opened on the full database, and its move to another invoice.
    if (o.windows && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::vector<double> open, next;
        for (int r = 0; r < o.runs; ++r) {
            QElapsedTimer t;
            t.start();
            auto w = std::make_unique<InvoiceWindow>(db);
            w->show();
            // Showing a window leaves work in the event queue; processing it here brings that work
            // into the measured time.
            QCoreApplication::processEvents();
            open.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            w->move(-1);
            QCoreApplication::processEvents();
            next.push_back(t.nsecsElapsed() / 1e6);
        }
        std::fprintf(out, "invoice_window_open: %.1f ms\n", middle(open));
        std::fprintf(out, "invoice_next: %.1f ms\n", middle(next));
    }

    // An invoice of 200 lines: a fixed number of statements.
    {
        const QString nota = QStringLiteral("BENCH200");
        exec(db, QStringLiteral("INSERT IGNORE INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES (:n, :f, :d)"),
             {{"n", nota}, {"f", kSupplier}, {"d", kBenchDate}});
        // The lines are recorded once, outside the timing, and reused by later runs. A single
        // existing line is enough to skip this.
        if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM aquisicoes WHERE NotaFiscal = :n"), {{"n", nota}}) < 1) {
            PurchaseRecorder rec(db);
            for (int i = 0; i < 200; ++i) {
                PurchaseLine l = benchLine(nota, kItems[i % kItems.size()], kPlaces[i % kPlaces.size()], 1);
                // Padded to six digits: PED-000001 up to PED-000200.
                l.pedido = QStringLiteral("PED-%1").arg(i + 1, 6, 10, QLatin1Char('0'));
                rec.registraCompra(l);
            }
        }
        std::vector<double> ms;
        qint64 statements = 0;
        for (int r = 0; r < o.runs; ++r) {
            InvoiceLines lines;
            // Reset in every run, so the printed number belongs to the last load and is not a sum.
            db::resetStatementCount(db);
            QElapsedTimer t;
            t.start();
            inv.loadLines(nota, kSupplier, &lines);
            ms.push_back(t.nsecsElapsed() / 1e6);
            statements = db::statementCount(db);
        }
        std::fprintf(out, "invoice_200_lines_load: %.1f ms\n", middle(ms));
        std::fprintf(out, "invoice_200_lines_statements: %lld statements\n", (long long)statements);
    }

    // One line with 100 units.
    {
        std::vector<double> ms;
        qint64 statements = 0;
        PurchaseRecorder rec(db);
        // The time in base 36 keeps these unit numbers apart from those of earlier runs; r and k
        // keep them apart within this one.
        const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
        for (int r = 0; r < o.runs; ++r) {
            PurchaseLine l = benchLine(kNota, kItems[0], kPlaces[0], 100);
            for (int k = 0; k < 100; ++k)
                l.units << PurchaseUnit{QStringLiteral("BU%1-%2-%3").arg(tag).arg(r).arg(k), QStringLiteral("Unidade"), {}, {}, false};
            db::resetStatementCount(db);
            QElapsedTimer t;
            t.start();
            const RecordResult res = rec.registraCompra(l);
            ms.push_back(t.nsecsElapsed() / 1e6);
            statements = db::statementCount(db);
            // A failed run is reported, but its time still enters the median.
            if (!res.ok || res.unitsInserted != 100)
                std::fprintf(stderr, "line with units: %s (%d)\n", qPrintable(res.error), res.unitsInserted);
        }
        std::fprintf(out, "line_100_units: %.1f ms\n", middle(ms));
        std::fprintf(out, "line_100_units_statements: %lld statements\n", (long long)statements);
    }

    // An order of 200 lines received by TForm159's routine.
    {
        std::vector<double> ms;
        const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch(), 36).toUpper();
        OrderReceipt receipt(db);
        NotaCompra nota;
        nota.notaFiscal = kNota;
        nota.fornecedor = kSupplier;
        // Runs take consecutive numbers from here: with a highest of 40 they use 41, 42 and so on.
        // An empty table starts at 1.
        const int numero = int(scalar(db, QStringLiteral("SELECT COALESCE(MAX(Numero), 0) + 1 FROM regrequisita")));
        for (int r = 0; r < o.runs; ++r) {
            const QString pedido = QStringLiteral("BO%1-%2").arg(tag).arg(r);
            exec(db, QStringLiteral("INSERT INTO regrequisita (Numero, Pedido) VALUES (:n, :p)"), {{"n", numero + r}, {"p", pedido}});
            QStringList values;
            for (int i = 0; i < o.orderLines; ++i)
                values << QStringLiteral("(%1, '00001', '%2', 'F', '%3', 10, 2)").arg(numero + r).arg(kItems[i % kItems.size()], pedido);
            exec(db, QStringLiteral("INSERT INTO requisita (Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade, vlpagar) VALUES ")
                         + values.join(QStringLiteral(", ")));
            // The order is written before the clock starts, so only loading and receiving it are
            // measured.
            QElapsedTimer t;
            t.start();
            QList<OrderLine> lines = receipt.load(pedido, kSupplier);
            for (OrderLine &l : lines) {
                // Receives 3 of the 10 ordered, so each line is a partial receipt.
                l.recebido = 3;
                l.local = kPlaces[1];
            }
            const ReceiptResult res = receipt.registra(nota, pedido, &lines);
            ms.push_back(t.nsecsElapsed() / 1e6);
            if (!res.ok || res.registered != o.orderLines)
                std::fprintf(stderr, "order: %s (%d)\n", qPrintable(res.error), res.registered);
        }
        std::fprintf(out, "order_%d_lines: %.1f ms\n", o.orderLines, middle(ms));
    }

    // Workstations recording lines of the same items and locations at once.
    {
        // Keeps the stock that purchase lines do not explain. With 120 in stock and lines adding
        // up to 100 it holds 20; if the workers add 30, the later check expects 20 + 130 = 150. It
        // must be read before the pool starts.
        QHash<QString, double> start;
        for (const QString &c : kItems)
            start.insert(c, scalar(db, QStringLiteral("SELECT Quantidade FROM itens WHERE Codigo = :c"), {{"c", c}})
                                - scalar(db, QStringLiteral("SELECT COALESCE(SUM(Qtdade), 0) FROM aquisicoes WHERE Item = :c "
                                                            "AND Tipo = 'F'"), {{"c", c}}));
        // The clock also covers starting the processes and reading their output, so the throughput
        // includes that cost.
        QElapsedTimer t;
        t.start();
        PurchaseTally sum;
        WorkerPool pool(o.self);
        pool.setPassword(params.password);
        for (int i = 0; i < o.processes; ++i)
            pool.add(QStringList{QStringLiteral("--worker"), QString::number(i + 1), QStringLiteral("--lines"), QString::number(o.lines)}
                     + connectionArgs(params));
        pool.start();
        pool.waitAll();
        for (const auto &p : pool) {
            const QStringList f = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A worker counts only if it exits with 0 and prints exactly three fields, such as
            // "190 8 2". Otherwise all its lines are taken as errors, even those it had recorded.
            if (p->exitCode() == 0 && f.size() == 3) {
                sum.done += f[0].toInt();
                sum.refused += f[1].toInt();
                sum.errors += f[2].toInt();
            } else {
                sum.errors += o.lines;
            }
        }
        const double secs = t.nsecsElapsed() / 1e9;
        int mismatches = 0;
        for (const QString &c : kItems) {
            const double total = scalar(db, QStringLiteral("SELECT Quantidade FROM itens WHERE Codigo = :c"), {{"c", c}});
            const double places = scalar(db, QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM estoquef WHERE Codigo = :c"), {{"c", c}});
            const double lines = scalar(db, QStringLiteral("SELECT COALESCE(SUM(Qtdade), 0) FROM aquisicoes WHERE Item = :c AND Tipo = 'F'"), {{"c", c}});
            // Two separate checks, so one item can add two mismatches: the total against the sum
            // of its places, then against the start plus its purchase lines. The tolerance absorbs
            // rounding in the doubles.
            if (std::abs(total - places) > 1e-6)
                ++mismatches;
            if (std::abs(total - (start.value(c) + lines)) > 1e-6)
                ++mismatches;
        }
        // Looks for asset numbers used more than once across the three unit tables. UNION ALL is
        // needed because UNION would merge the duplicates before they are counted. A repeated
        // number adds one, however often it occurs.
        mismatches += int(scalar(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT Patrimonio FROM (SELECT Patrimonio FROM indifer "
                                                    "UNION ALL SELECT Patrimonio FROM indiepi UNION ALL SELECT Patrimonio FROM indiidi) u "
                                                    "GROUP BY Patrimonio HAVING COUNT(*) > 1) d")));
        // Errors count as mismatches; refused lines are only printed.
        mismatches += sum.errors;
        std::fprintf(out, "concurrent_lines: %d lines\n", sum.done);
        std::fprintf(out, "concurrent_refused: %d lines\n", sum.refused);
        std::fprintf(out, "concurrent_throughput: %.1f lines/s\n", secs > 0 ? sum.done / secs : 0);
        std::fprintf(out, "concurrent_mismatches: %d mismatches\n", mismatches);
        pool.printOverlap(out, QStringLiteral("concurrent"));
    }
    return true;
}

} // namespace tav::bench
