// The movement rule against the real database: the catalogue total and the
// per-location row move together, atomically, under concurrent workstations.
#include "data/Db.h"
#include "data/ItemKind.h"
#include "shell/session/Session.h"
#include "stock/core/LocationRegistry.h"
#include "stock/core/StockPerLocation.h"
#include "stock/core/StockService.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <cmath>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

using namespace tav;

// Drives StockService, StockPerLocation and LocationRegistry against a real database and reads the
// tables back with plain SQL, so the results do not depend on the code under test. Most tests put
// one item in a known state with resetItem and setRow, make a movement, then compare the catalogue
// total with the location rows. The concurrent tests give each thread its own connection, collect
// outcomes in shared variables and assert on the main thread once the workers have ended. The
// locations registered in initTestCase stay for the whole run, and movements into new rows rely on
// them.
class TestStockService : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Empties both tables of the kind, not just this item's rows, which is why later checks may
    // count the whole stock table and expect 0 or 1. A null total is stored as NULL.
    void resetItem(const ItemKind &k, const QString &code, const QVariant &total)
    {
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(k.stockTable)));
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(k.catalogue)));
        db::Query q(tdb->db());
        QVERIFY(q.run(QStringLiteral("INSERT INTO %1 (Codigo, Nome, Quantidade) VALUES (:c, 'Item', :q)").arg(k.catalogue),
                      {{"c", code}, {"q", total}}));
    }
    // Writes the row directly, past the service and its registry check. That is how tests get rows
    // under names the registry does not hold, such as Antigo or L0.
    void setRow(const ItemKind &k, const QString &code, const QString &local, const QVariant &q)
    {
        db::Query ins(tdb->db());
        QVERIFY(ins.run(QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade) VALUES (:c, :l, :q)").arg(k.stockTable),
                        {{"c", code}, {"l", local}, {"q", q}}));
    }
    QVariant rowQty(const ItemKind &k, const QString &code, const QString &local)
    {
        db::Query q(tdb->db());
        q.run(QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c AND Local = :l").arg(k.stockTable),
              {{"c", code}, {"l", local}});
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
    }
    QVariant total(const ItemKind &k, const QString &code)
    {
        db::Query q(tdb->db());
        q.run(QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c").arg(k.catalogue), {{"c", code}});
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<no item>"));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // The locations the cases move stock into (a new stock row needs a registry row).
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES ('Depósito'), ('Outro'), "
                                         "('A'), ('B'), ('B0'), ('B1'), ('B2'), ('B3'), ('C'), ('Vazio')")));
    }
    void cleanupTestCase() { tdb.reset(); }

    void kindsDescribeTheirTables()
    {
        QCOMPARE(itemkind::fromLetter("f")->catalogue, QStringLiteral("itens"));
        QCOMPARE(itemkind::fromLetter("E")->stockTable, QStringLiteral("estoquee"));
        QCOMPARE(itemkind::fromLetter("I")->unitsTable, QStringLiteral("indiidi"));
        // The kinds are compared by address: each lookup has to return the one shared object for
        // that kind, not an equal copy.
        QCOMPARE(itemkind::fromWord("Insumo"), &itemkind::miscellaneous());
        QCOMPARE(itemkind::fromWord("EPI"), &itemkind::epis());
        QCOMPARE(itemkind::fromAny("Ferramenta"), &itemkind::tools());
        QVERIFY(!itemkind::fromAny("X"));
        QVERIFY(!itemkind::fromAny(""));
        // Every described table and column exists in the schema.
        for (const ItemKind *k : itemkind::all()) {
            // Only the first entry spells out std::pair, which fixes the element type for the
            // braced entries after it.
            for (const auto &[table, column] : {std::pair{k->catalogue, k->minimumColumn}, {k->catalogue, k->lifeColumn},
                                                {k->catalogue, k->notesColumn}, {k->catalogue, k->purchaseData},
                                                {k->stockTable, QStringLiteral("Local")},
                                                {k->unitsTable, QStringLiteral("local")},
                                                {k->purchaseTable, QStringLiteral("Local")},
                                                {QStringLiteral("usuarios"), k->rightColumn}}) {
                // Limiting the search to the current schema keeps a table of the same name
                // elsewhere on the server from being counted. Exactly one match means that the
                // column exists in that table.
                QCOMPARE(tdb->count(QStringLiteral("information_schema.columns"),
                                    QStringLiteral("table_schema = DATABASE() AND table_name = '%1' AND column_name = '%2'")
                                        .arg(table, column)),
                         qint64(1));
            }
        }
    }

    void movements_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("startTotal");  // catalogue Quantidade, may be NULL
        QTest::addColumn<QVariant>("startRow");    // row at "Depósito", or <none>
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("endTotal");
        QTest::addColumn<double>("endRow");
        const QVariant none(QStringLiteral("<none>"));
        const QVariant null = QVariant(QMetaType(QMetaType::Double));
        QTest::newRow("in, no row yet") << "F" << QVariant(10.0) << none << 5.0 << 15.0 << 5.0;
        QTest::newRow("out of an existing row") << "E" << QVariant(10.0) << QVariant(10.0) << -4.0 << 6.0 << 6.0;
        QTest::newRow("NULL total and NULL row") << "I" << null << null << 3.0 << 3.0 << 3.0;
        // A plain movement does not ask whether there is enough stock: 2 - 5 leaves a total of -3,
        // and the missing row starts from 0 and ends at -5. The check on what is available belongs
        // to retiraDoLocal.
        QTest::newRow("out, no row: negative row") << "E" << QVariant(2.0) << none << -5.0 << -3.0 << -5.0;
        QTest::newRow("negative result") << "F" << QVariant(1.0) << QVariant(1.0) << -2.5 << -1.5 << -1.5;
        // 0.1 + 0.2 is not exactly 0.3 in binary; QCOMPARE allows for a tiny relative difference
        // between doubles, so the case still passes.
        QTest::newRow("fraction") << "I" << QVariant(0.1) << QVariant(0.1) << 0.2 << 0.3 << 0.3;
    }
    void movements()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, startTotal);
        QFETCH(QVariant, startRow);
        QFETCH(double, q);
        QFETCH(double, endTotal);
        QFETCH(double, endRow);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const QString code = QStringLiteral("00000001");
        const QString local = QStringLiteral("Depósito");
        resetItem(k, code, startTotal);
        // A NULL start row is not equal to the marker, so it is inserted and the movement has to
        // treat its quantity as 0.
        if (startRow != QVariant(QStringLiteral("<none>")))
            setRow(k, code, local, startRow);
        setRow(k, code, QStringLiteral("Outro"), 7.0); // another location stays as it is

        StockService s(tdb->db());
        const StockResult r = s.movimentaEstoque(k, code, local, q);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Total and rows need not agree here, as the start values are set independently. In the
        // first case the total goes from 10 to 15 while the rows add up to 5 + 7 = 12, so a
        // service that rebuilt the total from the rows would fail.
        QCOMPARE(total(k, code).toDouble(), endTotal);
        QCOMPARE(rowQty(k, code, local).toDouble(), endRow);
        QCOMPARE(rowQty(k, code, QStringLiteral("Outro")).toDouble(), 7.0);
        QCOMPARE(s.saldoNoLocal(k, code, local).value(), endRow);
        QCOMPARE(s.totalizaLocais(k, code).value(), endRow + 7.0);
    }

    void missingCatalogueRowIsRefused()
    {
        const ItemKind &k = itemkind::tools();
        resetItem(k, QStringLiteral("00000001"), 1.0);
        StockService s(tdb->db());
        const StockResult r = s.movimentaEstoque(k, QStringLiteral("00000099"), QStringLiteral("Depósito"), 5);
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(QStringLiteral("00000099")));
        QCOMPARE(tdb->count(k.stockTable), qint64(0)); // no orphan row
        // A and B are both registered, so the missing item is what makes the transfer fail, and
        // neither side may leave a row behind.
        QVERIFY(!s.transfereLocal(k, QStringLiteral("00000099"), QStringLiteral("A"), QStringLiteral("B"), 1).ok);
        QCOMPARE(tdb->count(k.stockTable), qint64(0));
        QVERIFY(!s.ajustaTotal(k, QStringLiteral("00000099"), 0, 3).ok);
    }

    // Whether a movement may create or move the stock row of a location, by the
    // location's registry row.
    void registryDecidesNewRows_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<bool>("legacyRow"); // a stock row of the item exists before
        QTest::addColumn<bool>("moves");
        QTest::newRow("registered, new row") << "Depósito" << false << true;
        QTest::newRow("registered, case differs") << "depósito" << false << true;
        // An existing stock row is enough for a movement to go through, so stock under a name the
        // registry does not hold can still be moved.
        QTest::newRow("unregistered, legacy row") << "Antigo" << true << true;
        QTest::newRow("unregistered, no row") << "Nunca" << false << false;
        // The empty name passes without a registry row of its own, even though a new stock row has
        // to be created for it.
        QTest::newRow("empty name") << "" << false << true;
    }
    void registryDecidesNewRows()
    {
        QFETCH(QString, local);
        QFETCH(bool, legacyRow);
        QFETCH(bool, moves);
        const ItemKind &k = itemkind::tools();
        const QString code = QStringLiteral("00000005");
        resetItem(k, code, 10.0);
        if (legacyRow)
            setRow(k, code, local, 10.0);
        StockService s(tdb->db());
        const StockResult in = s.movimentaEstoque(k, code, local, 2);
        QVERIFY2(in.ok == moves, qPrintable(in.error));
        // The remaining checks describe a refusal only, so the accepted cases end here.
        if (moves)
            return;
        // The message must quote the location, so the user can see which name was refused.
        QVERIFY2(in.error.contains(QStringLiteral("\"%1\"").arg(local)), qPrintable(in.error));
        QVERIFY(!s.retiraDoLocal(k, code, local, 1).ok);
        // Here the unregistered name is the destination. If the transfer took from C before it was
        // refused and did not undo that, the row count below would no longer be 0.
        QVERIFY(!s.transfereLocal(k, code, QStringLiteral("C"), local, 1).ok);
        QCOMPARE(total(k, code).toDouble(), 10.0);
        QCOMPARE(tdb->count(k.stockTable), qint64(0));
    }

    // Two workstations: one moves stock into a location while the other deletes or
    // renames it. Either the movement lands first (the delete is refused, the rename
    // carries the row along) or the registry change wins and the movement is refused;
    // never a stock row under a name the registry no longer has.
    void registryChangeAndMovementNeverInterleave_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("delete") << false;
        QTest::newRow("rename") << true;
    }
    void registryChangeAndMovementNeverInterleave()
    {
        QFETCH(bool, rename);
        const ItemKind &k = itemkind::epis();
        const QString code = QStringLiteral("00000050");
        const db::Params params = tdb->params();
        constexpr int rounds = 30;
        int movedFirst = 0, changedFirst = 0;
        for (int i = 0; i < rounds; ++i) {
            // Each round starts from a total of 0 and no stock rows, so a total of 4 afterwards
            // can only come from this round's movement.
            resetItem(k, code, 0.0);
            const QString name = QStringLiteral("Corrida %1").arg(i), renamed = name + QStringLiteral(" nova");
            // Clears what earlier rounds left, under the old names and the renamed ones alike,
            // since both start with Corrida.
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM localizacao WHERE Localizacao LIKE 'Corrida%'")));
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO localizacao VALUES ('%1')").arg(name)));
            std::atomic<int> ready{0};
            StockResult moved;
            LocationRegistry::Result changed;
            // A starting gate: each thread counts itself in and spins until both have arrived. The
            // connections are opened before it, so the time they take does not decide who goes
            // first.
            auto wait = [&ready] {
                ++ready;
                while (ready.load() < 2) {
                }
            };
            std::unique_ptr<QThread> mover(QThread::create([&] {
                {
                    // Qt lets a connection be used only in the thread that opened it, so each
                    // worker connects under its own name. The inner block ends the handle and the
                    // service before the disconnect, because Qt wants no live handle when a
                    // connection is removed.
                    QSqlDatabase c = db::connect(QStringLiteral("mover"), params);
                    StockService s(c);
                    wait();
                    // Staggered starts, so both orders and the overlaps between them occur.
                    QThread::usleep((i % 10) * 400);
                    moved = s.movimentaEstoque(k, code, name, 4);
                }
                db::disconnect(QStringLiteral("mover"));
            }));
            std::unique_ptr<QThread> registry(QThread::create([&] {
                {
                    QSqlDatabase c = db::connect(QStringLiteral("registry"), params);
                    LocationRegistry reg(c);
                    // The session is built with its defaults, and the registry accepts it for both
                    // changes, as the Done outcomes below require.
                    const Session admin;
                    wait();
                    changed = rename ? reg.renomeia(admin, name, renamed) : reg.exclui(admin, name);
                }
                db::disconnect(QStringLiteral("registry"));
            }));
            mover->start();
            registry->start();
            // Both threads must have ended before moved and changed are read: these are plain
            // variables, and the wait is what makes the workers' writes visible here.
            QVERIFY(mover->wait(60000));
            QVERIFY(registry->wait(60000));

            const qint64 underOld = tdb->count(k.stockTable, QStringLiteral("Local = '%1'").arg(name));
            const qint64 underNew = tdb->count(k.stockTable, QStringLiteral("Local = '%1'").arg(renamed));
            const qint64 registered = tdb->count(QStringLiteral("localizacao"),
                                                 QStringLiteral("Localizacao = '%1'").arg(name));
            const double tot = total(k, code).toDouble();
            if (!rename) {
                // If the movement won, its row blocks the delete: the location stays registered,
                // with one row and a total of 4. If the delete won, the movement must have been
                // refused by name and left no row and no total.
                if (moved.ok) {
                    ++movedFirst;
                    QCOMPARE(changed.outcome, LocationRegistry::Outcome::InUse);
                    QCOMPARE(registered, qint64(1));
                    QCOMPARE(underOld, qint64(1));
                    QCOMPARE(tot, 4.0);
                } else {
                    ++changedFirst;
                    QVERIFY2(moved.error.contains(name), qPrintable(moved.error));
                    QCOMPARE(changed.outcome, LocationRegistry::Outcome::Done);
                    QCOMPARE(registered, qint64(0));
                    QCOMPARE(underOld, qint64(0));
                    QCOMPARE(tot, 0.0);
                }
            } else {
                // A rename succeeds in either order. If the movement came first its row now
                // carries the new name; if it came second the old name is gone and the movement is
                // refused. Either way nothing remains under the old name.
                QCOMPARE(changed.outcome, LocationRegistry::Outcome::Done);
                QCOMPARE(underOld, qint64(0));
                QCOMPARE(registered, qint64(0));
                QCOMPARE(underNew, qint64(moved.ok ? 1 : 0));
                QCOMPARE(tot, moved.ok ? 4.0 : 0.0);
                ++(moved.ok ? movedFirst : changedFirst);
            }
        }
        // The split between the two orders is only reported, because it depends on the timing of
        // the machine.
        qInfo("movement first %d, registry change first %d", movedFirst, changedFirst);
    }

    // A movement that holds the location (its transaction still open) makes the
    // delete wait, and the delete then sees the new stock row.
    void deleteWaitsForAMovementInProgress()
    {
        const ItemKind &k = itemkind::miscellaneous();
        const QString code = QStringLiteral("00000051");
        resetItem(k, code, 0.0);
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO localizacao VALUES ('Em uso')")));
        QSqlDatabase mover = tdb->connect(QStringLiteral("holding"));
        db::Transaction tx(mover);
        QSqlError err;
        QString refusal;
        // Runs inside the transaction opened above and does not commit it, so the locks it took
        // stay held until tx.commit().
        QVERIFY(StockService::movimentaEstoqueIn(mover, k, code, QStringLiteral("Em uso"), 2, &err, &refusal));

        LocationRegistry::Result deleted;
        const db::Params params = tdb->params();
        std::unique_ptr<QThread> registry(QThread::create([&] {
            {
                QSqlDatabase c = db::connect(QStringLiteral("deleter"), params);
                deleted = LocationRegistry(c).exclui(Session(), QStringLiteral("Em uso"));
            }
            db::disconnect(QStringLiteral("deleter"));
        }));
        registry->start();
        // wait() returns false when the time runs out with the thread still running, which here
        // means that the delete is blocked. The commit has to come before the next wait, or the
        // two would wait for each other.
        QVERIFY(!registry->wait(700)); // held by the movement's share lock
        QVERIFY(tx.commit());
        QVERIFY(registry->wait(60000));
        // The delete looked for stock only after the commit, so it found the new row and left the
        // location registered.
        QCOMPARE(deleted.outcome, LocationRegistry::Outcome::InUse);
        QCOMPARE(tdb->count(QStringLiteral("localizacao"), QStringLiteral("Localizacao = 'Em uso'")), qint64(1));
    }

    void failedRowUndoesTheTotal()
    {
        // A location name longer than the column: the row is refused, so the total
        // must not have moved either.
        const ItemKind &k = itemkind::epis();
        resetItem(k, QStringLiteral("00000001"), 10.0);
        StockService s(tdb->db());
        // The test accepts any refusal that comes with a message; what matters is that the total
        // is still 10 and no row was written.
        const StockResult r = s.movimentaEstoque(k, QStringLiteral("00000001"), QString(60, QLatin1Char('x')), 5);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(total(k, QStringLiteral("00000001")).toDouble(), 10.0);
        QCOMPARE(tdb->count(k.stockTable), qint64(0));
    }

    void moveBetweenLocationsKeepsTheTotal()
    {
        const ItemKind &k = itemkind::miscellaneous();
        const QString code = QStringLiteral("00000002");
        resetItem(k, code, 10.0);
        setRow(k, code, QStringLiteral("A"), 10.0);
        StockService s(tdb->db());
        QVERIFY(s.transfereLocal(k, code, QStringLiteral("A"), QStringLiteral("B"), 4).ok);
        QCOMPARE(total(k, code).toDouble(), 10.0);
        QCOMPARE(rowQty(k, code, QStringLiteral("A")).toDouble(), 6.0);
        QCOMPARE(rowQty(k, code, QStringLiteral("B")).toDouble(), 4.0);
        // The rows add up to 6 + 4 = 10, the unchanged total, so the item is still in balance.
        QVERIFY(s.verificaEquilibrio(k, code).balanced);
    }

    void movementInsideTheCallersTransaction()
    {
        // A recording that writes its own rows and moves stock rolls both back together.
        const ItemKind &k = itemkind::tools();
        const QString code = QStringLiteral("00000003");
        resetItem(k, code, 10.0);
        QSqlDatabase d = tdb->db();
        {
            db::Transaction tx(d);
            QSqlError err;
            QString refusal;
            QVERIFY(StockService::movimentaEstoqueIn(d, k, code, QStringLiteral("A"), -3, &err, &refusal));
            // The movement had already succeeded inside the transaction. Had it committed on its
            // own, the total would now be 7 and a row for A would exist.
            tx.rollback();
        }
        QCOMPARE(total(k, code).toDouble(), 10.0);
        QCOMPARE(tdb->count(k.stockTable), qint64(0));
    }

    void concurrentWorkstationsLoseNothing()
    {
        const ItemKind &k = itemkind::epis();
        const QString code = QStringLiteral("00000010");
        resetItem(k, code, 0.0);
        constexpr int threads = 8, moves = 40;
        std::atomic<int> failures{0};
        std::vector<std::unique_ptr<QThread>> pool;
        const db::Params params = tdb->params();
        for (int t = 0; t < threads; ++t) {
            // The thread number is captured by value because t changes with the loop. The rest is
            // captured by reference and has to stay alive until the threads have been waited for.
            pool.emplace_back(QThread::create([&, t] {
                const QString name = QStringLiteral("ws%1").arg(t);
                {
                    QSqlDatabase c = db::connect(name, params);
                    if (!c.isOpen()) {
                        // A worker without a connection counts all its moves as failed, so the
                        // check for 0 failures cannot pass just because nothing ran.
                        failures += moves;
                        return;
                    }
                    StockService s(c);
                    for (int i = 0; i < moves; ++i) {
                        // Half the workstations take out of "B", all put into "A" (some new rows).
                        const QString local = (i % 2 == 0) ? QStringLiteral("A") : QStringLiteral("B%1").arg(i % 4);
                        const double q = (i % 2 == 0) ? 1.5 : -0.5;
                        if (!s.movimentaEstoque(k, code, local, q).ok)
                            ++failures;
                        // True for i = 0, 10, 20 and 30, each time just after the same thread has
                        // added to A.
                        if (i % 10 == 0 && !s.transfereLocal(k, code, QStringLiteral("A"), QStringLiteral("C"), 1).ok)
                            ++failures;
                    }
                }
                db::disconnect(name);
            }));
        }
        for (auto &th : pool)
            th->start();
        for (auto &th : pool)
            QVERIFY(th->wait(100000));
        QCOMPARE(failures.load(), 0);
        // Each thread: 20 x +1.5 into A, 20 x -0.5 out of B1/B3, 4 transfers of 1 from A to C.
        QCOMPARE(total(k, code).toDouble(), threads * (20 * 1.5 - 20 * 0.5));
        // With 8 threads A ends at 208, C at 32, B1 and B3 at -40 each. Together that is 160, the
        // same as the total, so a lost update in any row or in the total would show.
        QCOMPARE(rowQty(k, code, QStringLiteral("A")).toDouble(), threads * (20 * 1.5 - 4.0));
        QCOMPARE(rowQty(k, code, QStringLiteral("C")).toDouble(), threads * 4.0);
        QCOMPARE(rowQty(k, code, QStringLiteral("B1")).toDouble(), threads * -5.0);
        QCOMPARE(rowQty(k, code, QStringLiteral("B3")).toDouble(), threads * -5.0);
        QVERIFY(StockService(tdb->db()).verificaEquilibrio(k, code).balanced);
    }

    void withdrawalChecksTheLocation()
    {
        const ItemKind &k = itemkind::tools();
        const QString code = QStringLiteral("00000040");
        resetItem(k, code, 5.0);
        setRow(k, code, QStringLiteral("A"), 5.0);
        StockService s(tdb->db());
        StockResult r = s.retiraDoLocal(k, code, QStringLiteral("A"), 6);
        QVERIFY(!r.ok);
        QVERIFY(r.insufficient);
        // A withdrawal refused for lack of stock reports what the location holds, here 5 against
        // the 6 asked for.
        QCOMPARE(r.saldo, 5.0);
        r = s.retiraDoLocal(k, code, QStringLiteral("Vazio"), 1); // no row: 0 available
        QVERIFY(r.insufficient);
        // The refused withdrawal from Vazio must not create a row for it, although the location is
        // registered.
        QCOMPARE(tdb->count(k.stockTable), qint64(1));
        QVERIFY(s.retiraDoLocal(k, code, QStringLiteral("A"), 5).ok); // all of it is allowed
        QCOMPARE(total(k, code).toDouble(), 0.0);
        QCOMPARE(rowQty(k, code, QStringLiteral("A")).toDouble(), 0.0);
        QVERIFY(!s.retiraDoLocal(k, QStringLiteral("00000099"), QStringLiteral("A"), 1).ok);
        // A withdrawal of 0 is refused too, so only a quantity above zero takes anything.
        QVERIFY(!s.retiraDoLocal(k, code, QStringLiteral("A"), 0).ok);
    }

    // What every stock-moving recording goes through refuses a quantity the columns
    // cannot keep; a movement or adjustment may still go either way, a withdrawal only
    // takes something. Nothing moves on a refusal.
    void quantitiesItCannotStore_data()
    {
        QTest::addColumn<QString>("how"); // move, transfer, withdraw, adjust
        QTest::addColumn<double>("q");
        QTest::addColumn<bool>("ok");
        QTest::newRow("move -1") << "move" << -1.0 << true;
        QTest::newRow("move NaN") << "move" << std::nan("") << false;
        QTest::newRow("move 1e15") << "move" << 1e15 << false;
        QTest::newRow("move -1e15") << "move" << -1e15 << false;
        QTest::newRow("transfer NaN") << "transfer" << std::nan("") << false;
        QTest::newRow("transfer 1e15") << "transfer" << 1e15 << false;
        // Taking out -1 would add stock, so the withdrawal refuses a sign that the plain movement
        // accepts.
        QTest::newRow("withdraw -1") << "withdraw" << -1.0 << false;
        QTest::newRow("withdraw 0") << "withdraw" << 0.0 << false;
        QTest::newRow("withdraw NaN") << "withdraw" << std::nan("") << false;
        QTest::newRow("withdraw 1e15") << "withdraw" << 1e15 << false;
        QTest::newRow("adjust to -1") << "adjust" << -1.0 << true;
        QTest::newRow("adjust to 0") << "adjust" << 0.0 << true;
        QTest::newRow("adjust to NaN") << "adjust" << std::nan("") << false;
        QTest::newRow("adjust to 1e15") << "adjust" << 1e15 << false;
    }
    void quantitiesItCannotStore()
    {
        QFETCH(QString, how);
        QFETCH(double, q);
        QFETCH(bool, ok);
        const ItemKind &k = itemkind::epis();
        const QString code = QStringLiteral("00000041");
        resetItem(k, code, 5.0);
        setRow(k, code, QStringLiteral("A"), 5.0);
        StockService s(tdb->db());
        StockResult r;
        if (how == QLatin1String("move"))
            r = s.movimentaEstoque(k, code, QStringLiteral("A"), q);
        else if (how == QLatin1String("transfer"))
            r = s.transfereLocal(k, code, QStringLiteral("A"), QStringLiteral("B"), q);
        else if (how == QLatin1String("withdraw"))
            r = s.retiraDoLocal(k, code, QStringLiteral("A"), q);
        else
            r = s.ajustaTotal(k, code, 5.0, q);
        // The accepted cases stop after this check; what the movement does to the numbers is
        // covered by movements().
        QCOMPARE(r.ok, ok);
        if (ok)
            return;
        QCOMPARE(r.error, QStringLiteral("Quantidade inválida."));
        QCOMPARE(total(k, code).toDouble(), 5.0);
        QCOMPARE(rowQty(k, code, QStringLiteral("A")).toDouble(), 5.0);
        // Still one row: a refused transfer must not have created B either.
        QCOMPARE(tdb->count(k.stockTable), qint64(1));
    }

    // The per-location correction may set a row to 0 or below, never to what the
    // column cannot keep; a refused edit changes no row.
    void locationCorrections_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<double>("typed");
        QTest::addColumn<bool>("ok");
        QTest::newRow("edit to -1") << false << -1.0 << true;
        QTest::newRow("edit to 0") << false << 0.0 << true;
        QTest::newRow("edit to NaN") << false << std::nan("") << false;
        QTest::newRow("edit to 1e15") << false << 1e15 << false;
        QTest::newRow("new row NaN") << true << std::nan("") << false;
        QTest::newRow("new row 1e15") << true << 1e15 << false;
    }
    void locationCorrections()
    {
        QFETCH(bool, isNew);
        QFETCH(double, typed);
        QFETCH(bool, ok);
        const ItemKind &k = itemkind::tools();
        const QString code = QStringLiteral("00000042");
        resetItem(k, code, 5.0);
        setRow(k, code, QStringLiteral("A"), 5.0);
        StockPerLocationEdit e;
        e.isNew = isNew;
        // A new row has no earlier name and is shown as 0; an edit keeps the name A and the 5 that
        // the table holds. B is registered, so in the new-row cases only the quantity can be at
        // fault.
        e.originalLocal = isNew ? QString() : QStringLiteral("A");
        e.local = isNew ? QStringLiteral("B") : QStringLiteral("A");
        e.shown = isNew ? 0 : 5;
        e.typed = typed;
        StockPerLocationPolicy p;
        // Sets the policy to allow the correction, so a refusal comes from the typed quantity and
        // not from the mode.
        p.mode = StockPerLocationPolicy::Mode::Allowed;
        const StockPerLocation::Result r = StockPerLocation(tdb->db()).grava(k, code, e, p);
        QCOMPARE(r.ok(), ok);
        if (ok)
            return;
        QCOMPARE(r.error, QStringLiteral("Quantidade inválida."));
        QCOMPARE(rowQty(k, code, QStringLiteral("A")).toDouble(), 5.0);
        QCOMPARE(tdb->count(k.stockTable), qint64(1));
        QCOMPARE(total(k, code).toDouble(), 5.0);
    }

    void concurrentWithdrawalsNeverOverdraw()
    {
        // 8 workstations try to take 1 each, 10 times, out of 30 units: exactly 30 go.
        const ItemKind &k = itemkind::miscellaneous();
        const QString code = QStringLiteral("00000041");
        resetItem(k, code, 30.0);
        setRow(k, code, QStringLiteral("A"), 30.0);
        std::atomic<int> taken{0}, errors{0};
        std::vector<std::unique_ptr<QThread>> pool;
        const db::Params params = tdb->params();
        for (int t = 0; t < 8; ++t) {
            pool.emplace_back(QThread::create([&, t] {
                const QString name = QStringLiteral("wd%1").arg(t);
                {
                    QSqlDatabase c = db::connect(name, params);
                    StockService s(c);
                    for (int i = 0; i < 10; ++i) {
                        // The check and the withdrawal must be one step. If two threads could both
                        // read a last unit and then both take it, the row would end at -1.
                        const StockResult r = s.retiraDoLocal(k, code, QStringLiteral("A"), 1);
                        if (r.ok)
                            ++taken;
                        else if (!r.insufficient)
                            ++errors;
                    }
                }
                db::disconnect(name);
            }));
        }
        for (auto &th : pool)
            th->start();
        for (auto &th : pool)
            QVERIFY(th->wait(100000));
        QCOMPARE(errors.load(), 0);
        QCOMPARE(taken.load(), 30);
        QCOMPARE(rowQty(k, code, QStringLiteral("A")).toDouble(), 0.0);
        QCOMPARE(total(k, code).toDouble(), 0.0);
    }

    void balanceAtFourDecimals_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("rows");
        QTest::addColumn<bool>("balanced");
        // The rows add up to 10.00001, which is 10.0000 at four decimals and matches the total. In
        // the next case 10.0001 keeps its last digit and does not.
        QTest::newRow("4 + 6.00001 vs 10") << 10.0 << QList<double>{4, 6.00001} << true;
        QTest::newRow("4 + 6.0001 vs 10") << 10.0 << QList<double>{4, 6.0001} << false;
        QTest::newRow("no rows vs 0") << 0.0 << QList<double>{} << true;
        QTest::newRow("no rows vs 3") << 3.0 << QList<double>{} << false;
        QTest::newRow("0.1 + 0.2 vs 0.3") << 0.3 << QList<double>{0.1, 0.2} << true;
        // Signs are kept when the rows are summed: 2 - 3 = -1 equals the negative total.
        QTest::newRow("negative rows") << -1.0 << QList<double>{2, -3} << true;
    }
    void balanceAtFourDecimals()
    {
        // Inside this test total is the fetched column and hides the helper method of the same
        // name.
        QFETCH(double, total);
        QFETCH(QList<double>, rows);
        QFETCH(bool, balanced);
        const ItemKind &k = itemkind::tools();
        const QString code = QStringLiteral("00000020");
        resetItem(k, code, total);
        int i = 0;
        for (double r : rows)
            setRow(k, code, QStringLiteral("L%1").arg(i++), r);
        const BalanceCheck b = StockService(tdb->db()).verificaEquilibrio(k, code);
        QVERIFY(b.ok);
        // Checked on its own so that a missing item cannot pass for one whose total is 0.
        QVERIFY(b.itemFound);
        QCOMPARE(b.balanced, balanced);
    }

    void roundingIsHalfToEven()
    {
        QCOMPARE(roundTo4(0.00005 * 2), 0.0001);
        QCOMPARE(roundTo4(10.00001), 10.0);
        QCOMPARE(roundTo4(-2.00004), -2.0);
        QCOMPARE(formatQuantity3(1234.5), QStringLiteral("1,234.500"));
        QCOMPARE(formatQuantity3(0), QStringLiteral("0.000"));
        // Rounded to three decimals the value is zero, yet the minus sign stays in the text.
        QCOMPARE(formatQuantity3(-0.0004), QStringLiteral("-0.000"));
    }

    void adjustmentKeepsAConcurrentMove()
    {
        const ItemKind &k = itemkind::miscellaneous();
        const QString code = QStringLiteral("00000030");
        resetItem(k, code, 10.0);
        StockService s(tdb->db());
        // The total as the administrator sees it; it is handed back to ajustaTotal later, after
        // the stock has changed.
        const double shown = s.item(k, code).quantidade;
        QCOMPARE(shown, 10.0);
        // Another workstation delivers 3 while the administrator types 12.
        QSqlDatabase other = tdb->connect(QStringLiteral("other"));
        // This movement takes 3 out, so the stored total falls to 7 while the first service still
        // holds 10 as the value shown.
        QVERIFY(StockService(other).movimentaEstoque(k, code, QStringLiteral("A"), -3).ok);
        // Only the difference between the typed and the shown value is applied. Writing 12 as it
        // stands would wipe out the movement made in between.
        QVERIFY(s.ajustaTotal(k, code, shown, 12).ok);
        QCOMPARE(total(k, code).toDouble(), 9.0); // 7 + (12 - 10)
        QCOMPARE(rowQty(k, code, QStringLiteral("A")).toDouble(), -3.0); // only the total changed
    }
};

// No widgets are used here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestStockService)
#include "test_stockservice.moc"
