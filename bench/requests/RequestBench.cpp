/*
 * Measures supplier requests and warehouse transfers on a prepared database, then checks that
 * stock and numbering still agree after several processes worked at once. The seed step resets a
 * few fixed items and tops up a transfer history; after it come the timings of windows, a query
 * and a printed list, one after another. Last, worker processes run random operations on shared
 * items, places and counters, each on its own transfers. The closing checks compare stock and
 * counters with the rows saved, so the seed and the first counter readings must come before the
 * workers start.
 */
#include "bench/requests/RequestBench.h"

#include "bench/generator/BenchCommon.h"
#include "bench/generator/Workers.h"
#include "data/module/Counters.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include "purchasing/requests/RequestList.h"
#include "purchasing/requests/SupplierRequests.h"
#include "purchasing/requests/windows/RequestsWindow.h"
#include "purchasing/transfers/WarehouseTransfers.h"
#include "purchasing/transfers/windows/TransfersWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace tav::bench {
namespace {

// All five codes begin with 1888888, the prefix seed leaves out when it picks items for the
// transfer history. A code added here needs the same prefix.
const QStringList kItems{"18888881", "18888882", "18888883", "18888884", "18888885"};
const QStringList kPlaces{"Bench Transf 1", "Bench Transf 2", "Bench Transf 3", "Bench Transf 4", "Bench Transf 5"};
// Starting stock of each item at each place, so an item's total starts at 5 x 100000 = 500000. A
// worker's line takes at most 5, so emptying one place would need 20000 lines of the same item.
constexpr double kStart = 100000;

bool exec(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return bench::runPrinted(db, sql, b); }
double scalar(QSqlDatabase db, const QString &sql, const QVariantMap &b = {}) { return queryNumber(db, sql, b); }

// Can be run again on the same database: the bench items go back to their starting stock, while
// the history is only filled up to the number asked for. It stops at the first statement that
// fails.
bool seed(QSqlDatabase db, int transfers)
{
    for (const QString &l : kPlaces)
        if (!exec(db, QStringLiteral("INSERT IGNORE INTO localizacao (Localizacao) VALUES (:l)"), {{"l", l}}))
            return false;
    for (const QString &c : kItems) {
        // The total is reset even when the item exists, and its old stock and transfer lines are
        // deleted. The check at the end of runRequestBench counts on all three: leftover lines
        // would look like stock taken in this run.
        if (!exec(db, QStringLiteral("INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase) VALUES (:c, :n, :q, 3) "
                                     "ON DUPLICATE KEY UPDATE Quantidade = :q"),
                  {{"c", c}, {"n", QStringLiteral("Bench transf %1").arg(c)}, {"q", kStart * kPlaces.size()}})
            || !exec(db, QStringLiteral("DELETE FROM estoquef WHERE Codigo = :c"), {{"c", c}})
            || !exec(db, QStringLiteral("DELETE FROM transferencia WHERE Codigo = :c"), {{"c", c}}))
            return false;
        for (const QString &l : kPlaces)
            if (!exec(db, QStringLiteral("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                      {{"c", c}, {"l", l}, {"q", kStart}}))
                return false;
    }
    if (!exec(db, QStringLiteral("UPDATE numeros SET SeqTransfere = 'S', SeqRequisita = 'S'")))
        return false;
    // GREATEST never lowers a counter: one at 10 with headers up to 250 becomes 250, one at 300
    // stays. COALESCE is needed because GREATEST gives NULL as soon as one argument is NULL.
    auto syncCounters = [&] {
        // The generated headers were numbered without the counters: start them past.
        return exec(db, QStringLiteral("UPDATE numeros SET NumeroRequisita = GREATEST(COALESCE(NumeroRequisita, 0), "
                                       "(SELECT COALESCE(MAX(Numero), 0) FROM regrequisita)), NumeroTransfere = "
                                       "GREATEST(COALESCE(NumeroTransfere, 0), (SELECT COALESCE(MAX(Numero), 0) FROM regtransfere))"));
    };
    if (!syncCounters())
        return false;
    // The history of transfers the windows open on: `transfers` headers of 5 lines
    // of the catalogue's own items (rows only; their stock is the generator's).
    const int have = int(scalar(db, QStringLiteral("SELECT COUNT(*) FROM regtransfere")));
    if (have >= transfers)
        return syncCounters();
    // New headers are numbered on from the highest existing one, without going through the
    // counters.
    const int base = int(scalar(db, QStringLiteral("SELECT COALESCE(MAX(Numero), 0) FROM regtransfere"))) + 1;
    QStringList codes;
    db::Query q(db);
    // The bench items are kept out because these history lines take no stock; with them in, the
    // final check would find more transferred than had left the stock.
    if (q.run(QStringLiteral("SELECT Codigo FROM itens WHERE Codigo NOT LIKE '1888888%' ORDER BY Codigo LIMIT 200")))
        while (q.next())
            codes << q.value(0).toString();
    if (codes.isEmpty())
        codes << QStringLiteral("00000000"); // an item of no catalogue: the rows only
    // The fixed seed makes the same history again from the same starting data.
    QRandomGenerator rng(2026);
    // Each pass writes up to 500 headers and their 2500 lines in two statements. For 1200 missing
    // transfers the passes write 500, 500 and 200.
    for (int chunk = 0; chunk < transfers - have; chunk += 500) {
        QStringList hs, ls;
        for (int i = chunk; i < qMin(transfers - have, chunk + 500); ++i) {
            const int n = base + i;
            hs << QStringLiteral("(%1, DATE_SUB(CURDATE(), INTERVAL %2 DAY), 'Almoxarifado %3', 'Rua %3')")
                      .arg(n).arg(rng.bounded(700)).arg(rng.bounded(40));
            for (int k = 0; k < 5; ++k)
                ls << QStringLiteral("(%1, '%2', 'F', %3, 'Almox Central')").arg(n).arg(codes[rng.bounded(codes.size())]).arg(1 + rng.bounded(9));
        }
        if (!exec(db, QStringLiteral("INSERT INTO regtransfere (Numero, Data, Destinatario, Endereco) VALUES ") + hs.join(u','))
            || !exec(db, QStringLiteral("INSERT INTO transferencia (Numero, Codigo, Tipo, Qtdade, Local) VALUES ") + ls.join(u',')))
            return false;
    }
    // The headers just written used numbers the counters do not know of, so the counters are moved
    // past them before a worker takes a number.
    return syncCounters();
}

} // namespace

// One worker's load: a seeded random series in which each step adds one to either done or errors.
// Of ten draws, 0 saves a request, 1 a transfer, 2 to 5 a new line, 6 and 7 change a line, 8
// deletes one and 9 duplicates a transfer. While there is no transfer or line yet to work on, the
// draw falls back to making one.
RequestTally requestWorker(const db::Params &params, const QString &connection, quint64 seedValue, int operations)
{
    return onOwnConnection<RequestTally>(params, connection, operations, [&](QSqlDatabase db, RequestTally &t) {
        QRandomGenerator rng(seedValue);
        requests::SupplierRequests req(db);
        transfers::WarehouseTransfers tr(db);
        // Holds only transfers this worker made, so workers never edit each other's; they meet on
        // the items, the places and the counters.
        QList<int> mine;
        QList<transfers::TransferLine> lines;
        // Returns 0 on failure. The number is remembered only once its header is saved, so later
        // steps do not pick a transfer that has none.
        auto newTransfer = [&]() -> int {
            const auto n = tr.novoNumero();
            if (!n.ok)
                return 0;
            transfers::TransferHeader h;
            h.numero = n.value;
            h.data = QDate::currentDate();
            h.destinatario = QStringLiteral("Bench destino");
            if (!tr.salvaCabecalho(h, true).ok)
                return 0;
            mine << h.numero;
            return h.numero;
        };
        for (int i = 0; i < operations; ++i) {
            const int op = rng.bounded(10);
            bool ok = true;
            if (op == 0) {
                const auto n = req.novoNumero();
                requests::RequestHeader h;
                h.numero = n.value;
                h.data = QDate::currentDate();
                ok = n.ok && req.salvaCabecalho(h, true).ok;
            } else if (op == 1 || mine.isEmpty()) {
                ok = newTransfer() > 0;
            } else if (op <= 5 || lines.isEmpty()) {
                transfers::TransferLine l;
                l.numero = mine[rng.bounded(mine.size())];
                l.tipo = QStringLiteral("F");
                l.codigo = kItems[rng.bounded(kItems.size())];
                l.local = kPlaces[rng.bounded(kPlaces.size())];
                l.qtdade = 1 + rng.bounded(5);
                ok = tr.gravaLinha(l).ok;
                if (ok)
                    lines << l;
            } else if (op <= 7) {
                // A reference, so the kept line carries its new values into the next change. Item,
                // place and quantity may all change at once, which means the old stock has to come
                // back and the new go out.
                transfers::TransferLine &l = lines[rng.bounded(lines.size())];
                l.qtdade = 1 + rng.bounded(5);
                l.local = kPlaces[rng.bounded(kPlaces.size())];
                l.codigo = kItems[rng.bounded(kItems.size())];
                ok = tr.gravaLinha(l).ok;
            } else if (op == 8) {
                const int k = rng.bounded(lines.size());
                ok = tr.excluiLinha(lines[k].autoNumero).ok;
                if (ok)
                    lines.removeAt(k);
            } else {
                // The reference is drawn before the new transfer is made, because newTransfer adds
                // its number to mine and the draw could otherwise pick the target itself.
                const int ref = mine[rng.bounded(mine.size())];
                const int target = newTransfer();
                const auto o = tr.duplica(target, QString::number(ref));
                // A transfer without lines is a normal thing to draw here, so that refusal counts
                // as done. It is known by its exact text: if the message is reworded, these steps
                // turn into errors.
                ok = target > 0 && (o.ok || o.message == QStringLiteral("Nenhum item na transferência referência!"));
            }
            ok ? ++t.done : ++t.errors;
        }
    });
}

// Returns false only when seeding fails. Worker errors, stock mismatches and repeated numbers are
// printed as figures and do not change the result, so the caller has to read them from the output.
bool runRequestBench(QSqlDatabase db, const db::Params &params, const RequestBenchOptions &o, std::FILE *out)
{
    if (!seed(db, o.transfers))
        return false;
    // Gives the median over o.runs calls, the first included, so there is no warm-up. Variables
    // set inside f keep the values of the last call.
    auto timeMs = [&](const std::function<void()> &f) {
        std::vector<double> v;
        for (int r = 0; r < o.runs; ++r) {
            QElapsedTimer t;
            t.start();
            f();
            v.push_back(t.nsecsElapsed() / 1e6);
        }
        return median(v);
    };
    if (o.windows) {
        // The window lives inside the timed function, so the figure includes its destruction as
        // well as opening and painting.
        std::fprintf(out, "requests_window_open: %.1f ms\n", timeMs([&] {
            requests::RequestsWindow w(db);
            w.show();
            QApplication::processEvents();
        }));
        std::fprintf(out, "transfers_window_open: %.1f ms\n", timeMs([&] {
            transfers::TransfersWindow w(db);
            w.show();
            QApplication::processEvents();
        }));
        std::fprintf(out, "transfers_done_window_open: %.1f ms\n", timeMs([&] {
            transfers::TransfersDoneWindow w(db);
            w.show();
            QApplication::processEvents();
        }));
    }
    requests::SupplierRequests req(db);
    qint64 statements = 0;
    int listed = 0;
    std::fprintf(out, "a_receber_all_items: %.1f ms\n", timeMs([&] {
        // Reset in each run, so the figure is the statements of one call and not the sum over the
        // runs.
        db::resetStatementCount(db);
        listed = int(req.aReceber(QStringLiteral("00000000")).size());
        statements = db::statementCount(db);
    }));
    std::fprintf(out, "a_receber_rows: %d rows\n", listed);
    std::fprintf(out, "a_receber_statements: %lld statements\n", static_cast<long long>(statements));

    // The request list of about 500 lines: entries of the most recent requests.
    requests::RequestList rl(db);
    QList<requests::ListEntry> entries = rl.atualiza(QDate(1900, 1, 2), QDate(2999, 1, 1));
    QList<requests::ListEntry> chosen;
    int lineCount = 0;
    // Takes entries from the end of the list until 500 lines are reached. The last one is taken
    // whole, so 498 lines plus an entry of 7 give 505; a small database gives fewer.
    for (int i = int(entries.size()) - 1; i >= 0 && lineCount < 500; --i) {
        chosen << entries[i];
        // The <=> operator also matches NULL with NULL, where a plain = would count no lines for
        // an entry without a supplier.
        lineCount += int(scalar(db, QStringLiteral("SELECT COUNT(*) FROM requisita WHERE Numero = :n AND Fornecedor <=> :f"),
                                {{"n", entries[i].numero}, {"f", entries[i].fornecedor}}));
    }
    QTemporaryDir dir;
    int printed = 0;
    std::fprintf(out, "request_list_report_500_lines: %.1f ms\n", timeMs([&] {
        // Reading the lines is timed together with the layout and the PDF.
        const auto rows = rl.linhas(chosen);
        printed = int(rows.size());
        report::PreparedReport p(rl.relatorio(rows, requests::ListOptions{}, requests::RequestList::legendasPadrao()));
        report::savePdf(p, dir.filePath(QStringLiteral("lista.pdf")));
    }));
    std::fprintf(out, "request_list_report_lines: %d lines\n", printed);

    // Workstations at once on the same 5 items and locations.
    const double reqBefore = scalar(db, QStringLiteral("SELECT COUNT(*) FROM regrequisita"));
    const double trBefore = scalar(db, QStringLiteral("SELECT COUNT(*) FROM regtransfere"));
    const double reqCounter0 = scalar(db, QStringLiteral("SELECT NumeroRequisita FROM numeros ORDER BY registro LIMIT 1"));
    const double trCounter0 = scalar(db, QStringLiteral("SELECT NumeroTransfere FROM numeros ORDER BY registro LIMIT 1"));
    QElapsedTimer wall;
    // Started before the processes are, so the operations per second include their start and their
    // connecting.
    wall.start();
    int done = 0, errors = 0;
    WorkerPool pool(o.self);
    pool.setPassword(params.password);
    for (int i = 0; i < o.processes; ++i)
        pool.add(QStringList{QStringLiteral("--worker"), QString::number(i + 1), QStringLiteral("--operations"), QString::number(o.operations)}
                 + connectionArgs(params));
    pool.start();
    pool.waitAll();
    for (const auto &p : pool) {
        const QStringList f = QString::fromUtf8(p->readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        // A good worker prints exactly two numbers, done and errors. Any other outcome counts all
        // its operations as errors, even those it finished: with 200 operations, a crash adds 200.
        if (p->exitCode() == 0 && f.size() == 2) {
            done += f[0].toInt();
            errors += f[1].toInt();
        } else {
            errors += o.operations;
        }
    }
    const double secs = wall.nsecsElapsed() / 1e9;
    int mismatches = 0;
    for (const QString &c : kItems) {
        const double total = scalar(db, QStringLiteral("SELECT Quantidade FROM itens WHERE Codigo = :c"), {{"c", c}});
        const double locs = scalar(db, QStringLiteral("SELECT SUM(Quantidade) FROM estoquef WHERE Codigo = :c"), {{"c", c}});
        const double saved = scalar(db, QStringLiteral("SELECT COALESCE(SUM(Qtdade), 0) FROM transferencia WHERE Codigo = :c"),
                                    {{"c", c}});
        // Two rules for each item: the total equals the sum over the places, and it equals the
        // start less what the saved lines took. With 1200 transferred, both must be 498800. The
        // small tolerance is for floating point.
        if (qAbs(total - locs) > 1e-6 || qAbs(total - (kStart * kPlaces.size() - saved)) > 1e-6)
            ++mismatches;
    }
    // Every number taken became exactly one header: none repeated, none lost to a clash.
    const double reqTaken = scalar(db, QStringLiteral("SELECT NumeroRequisita FROM numeros ORDER BY registro LIMIT 1")) - reqCounter0;
    const double trTaken = scalar(db, QStringLiteral("SELECT NumeroTransfere FROM numeros ORDER BY registro LIMIT 1")) - trCounter0;
    const double reqMade = scalar(db, QStringLiteral("SELECT COUNT(*) FROM regrequisita")) - reqBefore;
    const double trMade = scalar(db, QStringLiteral("SELECT COUNT(*) FROM regtransfere")) - trBefore;
    // If a counter rose by 40 and 39 headers were added, this gives 1. The two differences are
    // made positive before adding, so a surplus in one cannot hide a lack in the other. Other
    // users of the database during the run would upset the figure.
    const int repeated = int(qAbs(reqTaken - reqMade) + qAbs(trTaken - trMade));
    std::fprintf(out, "concurrent_operations_per_s: %.1f ops/s\n", done / secs);
    std::fprintf(out, "concurrent_errors: %d errors\n", errors);
    std::fprintf(out, "concurrent_mismatches: %d mismatches\n", mismatches);
    pool.printOverlap(out, QStringLiteral("concurrent"));
    std::fprintf(out, "concurrent_repeated_numbers: %d numbers\n", repeated);
    return true;
}

} // namespace tav::bench
