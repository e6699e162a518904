// Owed items: the employee's list and dropping a row (no stock moves), and moving owed
// rows to delivery: covered or not by the location's stock, the rounded quantity for
// catalogue, location and pending row, earlier employees first, a failure keeping the
// row owed, and two workstations moving everything at once.
#include "data/Db.h"
#include "deliveries/owed/OwedItems.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>
#include <thread>

using namespace tav;
using namespace tav::deliveries;

// Each test starts from the catalogue rows that reset() writes, adds its own stock and owed rows
// with stock() and owe(), runs OwedItems, and then reads the owed, pending, catalogue and location
// tables back with plain SQL. The localizacao and empregados rows are written once for the whole
// run and are not truncated between tests, so a test that changed them would affect the ones after
// it.
class TestOwedItems : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    QSqlDatabase db() const { return tdb->db(); }
    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }
    // Passed to move() and moveAll() as the moment of the move. The seconds matter: moveOne()
    // expects Hora to be 10:30:00, so the 15 seconds must be dropped on the way to the pending
    // row.
    const QDateTime now{QDate(2026, 12, 19), QTime(10, 30, 15)};

    // Leaves all three stock tables empty, so a test that needs a quantity at a location must call
    // stock() itself. The catalogue quantity of 10 does not follow from any stock row.
    void reset()
    {
        QVERIFY(tdb->truncate({"epi", "itens", "insumos", "estoquee", "estoquef", "estoquei", "aenviarepi", "ferramentas",
                               "saidainsumos", "ferramentasdep", "epidep", "insumosdep"}));
        // The useful lives 90, 30 and 7 differ per kind, as do the units, so moveOne() can tell
        // that the pending row took them from the right catalogue.
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Unidade, VidaUtil, Tipo_de_Uso) VALUES ('00000020', 'Luva', 10, 'PAR', 90, 'Individual')"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade, Unidade, VidaUtil) VALUES ('00000040', 'Cabo', 10, 'M', 30)"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Quantidade, vidautil) VALUES ('00000030', 'Pilha', 10, 7)"));
    }
    // A QVERIFY that fails in this helper marks the test as failed but returns just from the
    // helper, so the caller's next lines still run.
    void stock(const QString &table, const QString &code, const QString &local, double q)
    {
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade) VALUES ('%2', '%3', %4)")
                              .arg(table, code, local).arg(q)));
    }
    // The argument col names the column holding the item code in the owed table, such as EPI in
    // epidep. Every owed row gets the same date and hour, so age cannot decide which one is served
    // first.
    void owe(const QString &table, const QString &col, const QString &mat, const QString &code, double q,
             const QString &local = "A1")
    {
        // Each further arg() fills the lowest placeholder left: the first call takes %1 to %4,
        // then q goes to %5 and local to %6. Changing the order of the calls would swap quantity
        // and location.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Matricula, %2, Quantidade, Ocorrencia, Data, Hora, Local) "
                                         "VALUES ('%3', '%4', %5, 'Sem saldo', '2026-12-01', '08:00:00', '%6')")
                              .arg(table, col, mat, code).arg(q).arg(local)));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2')"));
        // Number 00000009 is left out on purpose, as the tests use it for an employee who does not
        // exist. Sector Obra 1 and supervisor Carlos are read back from the pending row in
        // moveOne().
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Supervisores) VALUES "
                          "('00000001', 'Ana', '', 'Obra 1', 'Carlos'), ('00000002', 'Bruno', '', 'Obra 2', 'Dora')"));
    }
    void init() { reset(); }

    // The employee's list with names; dropping a row moves no stock, a second drop finds nothing.
    void listAndDrop()
    {
        stock("estoquee", "00000020", "A1", 10);
        owe("epidep", "EPI", "00000001", "00000020", 2);
        owe("epidep", "EPI", "00000002", "00000020", 1);
        OwedItems owed(db());
        bool ok = false;
        const QVector<OwedRow> rows = owed.doEmpregado(itemkind::epis(), "00000001", &ok);
        QVERIFY(ok);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].nome, QStringLiteral("Luva"));
        QCOMPARE(rows[0].nomeEmpregado, QStringLiteral("Ana"));
        QCOMPARE(rows[0].noestoque, 10.0);
        // The result is the number of rows removed, so the same rid gives 1 and then 0.
        QCOMPARE(owed.exclui(itemkind::epis(), rows[0].rid), 1);
        QCOMPARE(owed.exclui(itemkind::epis(), rows[0].rid), 0);
        QCOMPARE(tdb->count("epidep"), 1);
        QCOMPARE(num("SELECT Quantidade FROM epi"), 10.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee"), 10.0);
        QVERIFY(owed.doEmpregado(itemkind::epis(), "00000009").isEmpty());
    }

    // One owed row against the location's stock, each kind: moved with the rounded
    // quantity everywhere, or kept owed with nothing changed.
    void moveOne_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("owedQ");
        QTest::addColumn<double>("atLocation");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<double>("pendingQ");
        QTest::newRow("4 of 4") << "E" << 4.0 << 4.0 << true << 4.0;
        QTest::newRow("4 of 3.5") << "E" << 4.0 << 3.5 << false << 0.0;
        // Halves round to the even number: 2.5 becomes 2 here, and 3.5 becomes 4 for the tool
        // below.
        QTest::newRow("misc 2.5 of 3") << "I" << 2.5 << 3.0 << true << 2.0;
        // The rounded 2 would fit the 2 held, yet the row stays owed: the stock must cover the
        // quantity as owed (2.5) as well as the rounded one.
        QTest::newRow("misc 2.5 of 2") << "I" << 2.5 << 2.0 << false << 0.0;
        QTest::newRow("tool 3.5 of 4") << "F" << 3.5 << 4.0 << true << 4.0;
        QTest::newRow("tool 3.5 of 3.5") << "F" << 3.5 << 3.5 << false << 0.0; // 4 would go below zero
        QTest::newRow("0.4 rounds to nothing") << "E" << 0.4 << 4.0 << false << 0.0;
        // A stored owed quantity the pending row cannot hold soundly stays owed, whatever
        // the location holds.
        QTest::newRow("owed -1") << "E" << -1.0 << 4.0 << false << 0.0;
        // The location holds exactly what is owed, so a lack of stock cannot be what keeps this
        // row.
        QTest::newRow("owed 1e15, held 1e15") << "E" << 1e15 << 1e15 << false << 0.0;
    }
    void moveOne()
    {
        QFETCH(QString, kind);
        QFETCH(double, owedQ);
        QFETCH(double, atLocation);
        QFETCH(bool, moved);
        QFETCH(double, pendingQ);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const OwedTable &o = owedTable(k);
        const QString code = kind == "E" ? "00000020" : kind == "F" ? "00000040" : "00000030";
        stock(k.stockTable, code, "A1", atLocation);
        // Catalogue and location start from the same number, so one expected value, atLocation
        // minus pendingQ, serves for both. No WHERE is needed because reset() leaves one row in
        // each catalogue.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE %1 SET Quantidade = %2").arg(k.catalogue).arg(atLocation)));
        owe(o.table, o.itemColumn, "00000001", code, owedQ);
        OwedItems owed(db());
        const qint64 rid = owed.todas(k).first().rid;
        const OwedItems::MoveResult r = owed.move(k, rid, now);
        QCOMPARE(r.outcome == OwedItems::MoveOutcome::Moved, moved);
        const QString pending = itemkind::delivery(k).pendingTable;
        // A row that is not moved must leave no trace: still owed, nothing pending, and both
        // quantities as they were.
        if (!moved) {
            QCOMPARE(tdb->count(o.table), 1);
            QCOMPARE(tdb->count(pending), 0);
            QCOMPARE(num(QStringLiteral("SELECT Quantidade FROM %1").arg(k.catalogue)), atLocation);
            QCOMPARE(num(QStringLiteral("SELECT Quantidade FROM %1").arg(k.stockTable)), atLocation);
            return;
        }
        QCOMPARE(tdb->count(o.table), 0);
        QCOMPARE(tdb->count(pending), 1);
        QCOMPARE(num(QStringLiteral("SELECT Quantidade FROM %1").arg(pending)), pendingQ);
        QCOMPARE(num(QStringLiteral("SELECT Quantidade FROM %1").arg(k.catalogue)), atLocation - pendingQ);
        QCOMPARE(num(QStringLiteral("SELECT Quantidade FROM %1").arg(k.stockTable)), atLocation - pendingQ);
        const ItemKindDelivery &d = itemkind::delivery(k);
        // CONCAT gives NULL as soon as one argument is NULL, so a single column left unwritten
        // makes the whole comparison fail.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT CONCAT(Uso, '|', Motivo, '|', %1, '|', %2, '|', Hora, '|', Local, '|', %3) FROM %4")
                                 .arg(d.sectorColumn, d.pendingDate, d.pendingLife, pending)).toString(),
                 QStringLiteral("Normal|Normal|Obra 1|2026-12-19|10:30:00|A1|%1").arg(kind == "E" ? 90 : kind == "F" ? 30 : 7));
        if (d.writesUnidade)
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT CONCAT(Unidade, '|', Supervisor) FROM %1").arg(pending)).toString(),
                     QStringLiteral("%1|Carlos").arg(kind == "E" ? "PAR" : "M"));
    }

    // Two employees owed 3 each at the same location with 5: the lower number gets it;
    // an owed row whose employee or item is gone, or whose location has no row, stays.
    void moveAllOrderAndLeftovers()
    {
        stock("estoquee", "00000020", "A1", 5);
        // The higher number is inserted first, so insertion order cannot explain why 00000001 is
        // served. Its 3 leave 2 of the 5, which do not cover the other 3.
        owe("epidep", "EPI", "00000002", "00000020", 3);
        owe("epidep", "EPI", "00000001", "00000020", 3);
        owe("epidep", "EPI", "00000009", "00000020", 1);  // no such employee
        owe("epidep", "EPI", "00000001", "00000099", 1);  // no such item
        owe("epidep", "EPI", "00000001", "00000020", 1, "B2"); // no stock row there
        const OwedItems::MoveAllResult r = OwedItems(db()).moveAll(itemkind::epis(), now);
        QCOMPARE(r.moved, 1);
        // The four are the second request for 3 and the three rows below it. Being kept is a
        // normal result and adds nothing to errors.
        QCOMPARE(r.kept, 4);
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(tdb->scalar("SELECT Matricula FROM aenviarepi").toString(), QStringLiteral("00000001"));
        QCOMPARE(tdb->count("epidep", "Matricula = '00000002'"), 1);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Local = 'A1'"), 2.0);
        QCOMPARE(num("SELECT Quantidade FROM epi"), 7.0);
    }

    // A pending row that cannot be written keeps the owed row and the stock.
    void failureKeepsTheRowOwed()
    {
        stock("estoquee", "00000020", "A1", 5);
        owe("epidep", "EPI", "00000001", "00000020", 2);
        // The trigger makes the insert of the pending row fail inside the database, so the checks
        // below show that no other step of the move was left behind.
        QVERIFY(tdb->exec("CREATE TRIGGER falha_pendente BEFORE INSERT ON aenviarepi FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'"));
        OwedItems owed(db());
        const OwedItems::MoveResult r = owed.move(itemkind::epis(), owed.todas(itemkind::epis()).first().rid, now);
        // Dropped before the checks, because a failed QCOMPARE leaves the function at once and the
        // trigger would then break later tests that insert pending rows.
        QVERIFY(tdb->exec("DROP TRIGGER falha_pendente"));
        QCOMPARE(int(r.outcome), int(OwedItems::MoveOutcome::Failed));
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(tdb->count("epidep"), 1);
        QCOMPARE(num("SELECT Quantidade FROM estoquee"), 5.0);
        QCOMPARE(num("SELECT Quantidade FROM epi"), 10.0);
    }

    // Two workstations moving all at once: each owed row becomes one pending row, the
    // stock falls by what was moved, never below zero.
    void twoWorkstationsMoveAll()
    {
        stock("estoquee", "00000020", "A1", 30);
        QVERIFY(tdb->exec("UPDATE epi SET Quantidade = 30"));
        // 25 rows of 2 ask for 50 while 30 are held, so 15 rows can move and 10 must stay owed.
        for (int i = 0; i < 25; ++i)
            owe("epidep", "EPI", i % 2 ? "00000001" : "00000002", "00000020", 2);
        int moved[2] = {0, 0};
        auto work = [&](int n) {
            const QString name = QStringLiteral("mv_%1").arg(n);
            {
                // A Qt connection may be used only in the thread that opened it, so each worker
                // opens its own. The inner block destroys the handle before disconnect(), as Qt
                // wants no live handle when a connection is removed.
                QSqlDatabase c = db::connect(name, tdb->params());
                moved[n] = OwedItems(c).moveAll(itemkind::epis(), now).moved;
            }
            db::disconnect(name);
        };
        std::thread a(work, 0), b(work, 1);
        a.join();
        b.join();
        // How the 15 split between the workers depends on timing, so just the sum is fixed. Each
        // thread writes its own element and both are joined before the read, so no lock is needed.
        QCOMPARE(moved[0] + moved[1], 15);
        QCOMPARE(tdb->count("aenviarepi"), 15);
        QCOMPARE(tdb->count("epidep"), 10);
        QCOMPARE(num("SELECT Quantidade FROM estoquee"), 0.0);
        QCOMPARE(num("SELECT Quantidade FROM epi"), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestOwedItems)
#include "test_oweditems.moc"
