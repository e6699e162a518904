// The corrections of printed terms on a real database: the lookup, whole-term and
// single-row deletions with and without stock in both modes and all three kinds, the
// repairs between custody and history, the date changes, and two administrators
// working on one term at once.
#include "admin/authorized/core/TermCorrections.h"
#include "data/ItemKindReturn.h"
#include "tests/support/TestDatabase.h"

#include <QThread>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::authorized;

// Checks the operations of TermCorrections on a real database, without any window. init() empties
// the tables, and a test then has seedKind() write one delivery term and one return term for the
// item kind it works on. It looks the term up or goes straight to a change, then counts rows and
// stock in the tables. Table and column names come from ItemKind and ItemKindReturn, so one test
// body can serve kinds stored in different tables. Expected stock follows from the seed: 10 at the
// start, deliveries of 2 and 3, returns of 1 and 4.
Q_DECLARE_METATYPE(const tav::ItemKind *)

namespace {
const QString kCode = QStringLiteral("00000001");
const QString kEmp = QStringLiteral("00000010");
// Deliveries and returns share one register table, so the numbers differ to make a call in the
// wrong mode find nothing.
constexpr int kDelivery = 5;
constexpr int kReturn = 7;
} // namespace

// The tests write their own data, because the tables depend on the kind; init() leaves them empty.
// typedInputs() is the one test that needs no rows.
class TestTermCorrections : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // The list holds whole statements, so nothing is split here. The first one that fails ends the
    // run with false.
    bool seed(const QStringList &sql)
    {
        for (const QString &s : sql)
            if (!tdb->exec(s))
                return false;
        return true;
    }
    double scalar(const QString &sql) { return tdb->scalar(sql).toDouble(); }
    // There is no WHERE, so the figure is right only while the catalogue holds the single item
    // that seedKind() writes.
    double total(const ItemKind &k) { return scalar(QStringLiteral("SELECT Quantidade FROM %1").arg(k.catalogue)); }
    double atA(const ItemKind &k)
    {
        // After seeding, A holds the whole stock of 10, so this figure and total() have to move
        // together. If only one of them changes, a booking was done by half.
        return scalar(QStringLiteral("SELECT Quantidade FROM %1 WHERE Local = 'A'").arg(k.stockTable));
    }

    // Item 00000001 with 10 at "A"; delivery term 5 with two rows (2 and 3) and
    // their custody rows; return term 7 with two rows (1 and 4) and, for tools and
    // EPIs, a voucher of its own and a misc voucher under the same number.
    bool seedKind(const ItemKind &k)
    {
        // This descriptor names the register, the custody term column and the return table with
        // its columns. Where custodyNeedsTerm is set, the custody rows also get TermoI = 'S',
        // which recover() later turns to 'N' for one of them.
        const ItemKindReturn &r = itemkind::returns(k);
        // The letter marks the history rows and voucher 31 with their kind. For miscellaneous
        // items voucher 31 gets 'E' instead, so that in each kind exactly one of the two vouchers
        // carries 'I'.
        const QString L = QString(k.letter);
        // The order of the arg() calls matters. A call with several strings fills the lowest
        // placeholders in one pass, and each later call takes the lowest number still open. In the
        // custody insert the five strings fill %1 to %5, the term number becomes %6 and the
        // optional 'S' becomes %7. A new placeholder has to fit into that order.
        QStringList s{
            QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES ('A'), ('B')"),
            QStringLiteral("INSERT INTO empregados (Matricula, Empresa, Nome, Setor) VALUES ('%1', 'E', 'Ana', 'Obra')").arg(kEmp),
            QStringLiteral("INSERT INTO %1 (Codigo, Nome, Quantidade, Localizacao) VALUES ('%2', 'Luva', 10, 'A')")
                .arg(k.catalogue, kCode),
            QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade) VALUES ('%2', 'A', 10)").arg(k.stockTable, kCode),
            QStringLiteral("INSERT INTO %1 (Tipo, Numero, Data, Matricula) VALUES ('R', %2, '2026-12-01', '%3'), "
                           "('D', %4, '2026-12-02', '%3')")
                .arg(r.registerTable).arg(kDelivery).arg(kEmp).arg(kReturn),
            QStringLiteral("INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Patrimonio, Data, Hora, "
                           "Quantidade, NumeroTermo, Local, CA, Motivo) VALUES "
                           "(11, '%1', '%2', '%3', 'P1', '2026-12-01', '08:00:00', 2, %4, 'A', 'CA1', 'Novo'), "
                           "(12, '%1', '%2', '%3', 'P2', '2026-12-01', '08:00:00', 3, %4, 'A', 'CA2', 'Novo')")
                .arg(kEmp, kCode, L).arg(kDelivery),
            QStringLiteral("INSERT INTO %1 (Matricula, Codigo, Data, Hora, Patrimonio, Quantidade, %2, Local%3) VALUES "
                           "('%4', '%5', '2026-12-01', '08:00:00', 'P1', 2, %6, 'A'%7), "
                           "('%4', '%5', '2026-12-01', '08:00:00', 'P2', 3, %6, 'A'%7)")
                .arg(k.custodyTable, r.custodyTerm, r.custodyNeedsTerm ? QStringLiteral(", TermoI") : QString(), kEmp,
                     kCode)
                .arg(kDelivery)
                .arg(r.custodyNeedsTerm ? QStringLiteral(", 'S'") : QString()),
            QStringLiteral("INSERT INTO %1 (%2, Matricula, %3, %4, Data, Hora, %5, Local) VALUES "
                           "(21, '%6', '%7', 1, '2026-12-02', '09:00:00', %8, 'A'), "
                           "(22, '%6', '%7', 4, '2026-12-02', '09:00:00', %8, 'A')")
                .arg(r.termRowsTable, r.termRowsNumber, r.termRowsCode, r.termRowsQuantity, r.termRowsTerm, kEmp,
                     kCode)
                .arg(kReturn),
            QStringLiteral("INSERT INTO vales (Contador, Item, Tipo, NumeroDevol) VALUES (31, '%1', '%2', %3), "
                           "(32, '%1', 'I', %3)")
                .arg(kCode, k.letter == QLatin1Char('I') ? QStringLiteral("E") : L)
                .arg(kReturn)};
        return seed(s);
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    // Only clearing happens here; a test that needs rows calls seedKind() itself. Tables of all
    // kinds are in the list, since the kind changes from one data row to the next.
    void init()
    {
        QVERIFY(tdb->truncate({"localizacao", "empregados", "epi", "itens", "insumos", "estoquee", "estoquef",
                               "estoquei", "registrode_epi", "registrosdevresp", "reginsumos", "historicoenvios",
                               "envioepi", "envioferramenta", "saidainsumos", "histepi", "histdev", "devolveinsumos",
                               "vales", "indiepi", "indifer", "indiidi"}));
        // failureLeavesNothing() creates this trigger and does not drop it. Left in place, it
        // would make later deletions from envioepi fail. IF EXISTS covers the usual case where
        // there is none.
        tdb->exec(QStringLiteral("DROP TRIGGER IF EXISTS fail_custody_delete"));
    }

    void typedInputs()
    {
        // For listing, an empty or unreadable number falls back to 1, and blanks around a number
        // are ignored.
        QCOMPARE(TermCorrections::listedNumber(QString()), 1);
        QCOMPARE(TermCorrections::listedNumber(QStringLiteral("abc")), 1);
        QCOMPARE(TermCorrections::listedNumber(QStringLiteral(" 42 ")), 42);
        // An operation gets no such fallback: a trailing letter or a zero gives no number at all,
        // otherwise a typing error could end up deleting term 1.
        QVERIFY(!TermCorrections::operationNumber(QStringLiteral("4x")));
        QVERIFY(!TermCorrections::operationNumber(QStringLiteral("0")));
        QCOMPARE(*TermCorrections::operationNumber(QStringLiteral("7")), 7);
        bool invalid = false;
        // An empty input mask and a wrong time both return nothing, and the flag is what tells
        // them apart: it stays false for the mask without digits and becomes true for 25:61.
        QVERIFY(!TermCorrections::typedTime(QStringLiteral("  :  "), &invalid));
        QVERIFY(!invalid);
        QVERIFY(!TermCorrections::typedTime(QStringLiteral("25:61"), &invalid));
        QVERIFY(invalid);
        QCOMPARE(*TermCorrections::typedTime(QStringLiteral("07:30"), &invalid), QTime(7, 30, 0));
    }

    void lookup_data()
    {
        // A column of this type needs the Q_DECLARE_METATYPE at the top of the file, as does
        // reading it back with QFETCH.
        QTest::addColumn<const ItemKind *>("kind");
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<QList<int>>("rows");
        for (const ItemKind *k : itemkind::all()) {
            // Deliveries are listed from historicoenvios, whose seeded rows are 11 and 12, and
            // returns from the kind's own table with rows 21 and 22.
            QTest::addRow("%s delivery", qPrintable(k->label)) << k << true << QList<int>{11, 12};
            QTest::addRow("%s return", qPrintable(k->label)) << k << false << QList<int>{21, 22};
        }
    }
    void lookup()
    {
        QFETCH(const ItemKind *, kind);
        QFETCH(bool, delivery);
        QFETCH(QList<int>, rows);
        QVERIFY(seedKind(*kind));
        TermCorrections tc(tdb->db());
        const TermMode mode = delivery ? TermMode::Delivery : TermMode::Return;
        const int n = delivery ? kDelivery : kReturn;
        TermListing l = tc.lookup(mode, *kind, n);
        QVERIFY2(l.ok, qPrintable(l.error));
        QVERIFY(l.header);
        QCOMPARE(l.header->nome, QStringLiteral("Ana"));
        QList<int> got;
        for (const TermRow &r : l.rows) {
            // The numbers are collected in the order listed, so the comparison after the loop
            // checks the order as well as the content.
            got << r.contador;
            QCOMPARE(r.nome, QStringLiteral("Luva"));
            QCOMPARE(r.setor, QStringLiteral("Obra"));
            QCOMPARE(r.tipo, kind->letter);
        }
        QCOMPARE(got, rows);

        // Without its register row the rows are still listed, with no header.
        tdb->exec(QStringLiteral("DELETE FROM %1").arg(itemkind::returns(*kind).registerTable));
        // The DELETE took both register rows, 'R' and 'D', so this holds for either mode.
        l = tc.lookup(mode, *kind, n);
        QVERIFY(!l.header);
        QCOMPARE(l.rows.size(), rows.size());

        // Under another kind neither header nor rows are found.
        const ItemKind &other = kind == &itemkind::epis() ? itemkind::tools() : itemkind::epis();
        // The other kind is picked by comparing addresses, which relies on all() handing out the
        // same objects that epis() refers to. EPIs are tried as tools, the other kinds as EPIs.
        l = tc.lookup(mode, other, n);
        QVERIFY(!l.header);
        QVERIFY(l.rows.isEmpty());
    }

    // Deleting with stock undoes the movement: a delivery gives back 10 + 2 + 3 = 15, a return
    // takes out 10 - 1 - 4 = 5. Without stock the 10 stays.
    void deleteTerm_data()
    {
        QTest::addColumn<const ItemKind *>("kind");
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<bool>("withStock");
        QTest::addColumn<double>("total");
        for (const ItemKind *k : itemkind::all())
            for (bool delivery : {true, false})
                for (bool stock : {true, false})
                    QTest::addRow("%s %s %s", qPrintable(k->label), delivery ? "delivery" : "return",
                                  stock ? "with stock" : "without stock")
                        << k << delivery << stock << (stock ? (delivery ? 15.0 : 5.0) : 10.0);
    }
    void deleteTerm()
    {
        QFETCH(const ItemKind *, kind);
        QFETCH(bool, delivery);
        QFETCH(bool, withStock);
        QFETCH(double, total);
        QVERIFY(seedKind(*kind));
        const ItemKindReturn &r = itemkind::returns(*kind);
        TermCorrections tc(tdb->db());
        const TermResult res = tc.deleteTerm(delivery ? TermMode::Delivery : TermMode::Return, *kind,
                                             delivery ? kDelivery : kReturn, withStock);
        QVERIFY2(res.ok, qPrintable(res.error));
        QCOMPARE(res.rowsDeleted, 2);
        // The fetched column hides the member function of the same name, so the call needs this->.
        QCOMPARE(this->total(*kind), total);
        QCOMPARE(atA(*kind), total);
        QCOMPARE(tdb->count(r.registerTable, QStringLiteral("Tipo = '%1'").arg(delivery ? "R" : "D")), 0);
        // The other mode's term is untouched.
        QCOMPARE(tdb->count(r.registerTable), 1);
        // A delivery lives in two tables, history and custody, and both must be emptied. The
        // vouchers hang on return number 7, so they stay.
        if (delivery) {
            QCOMPARE(tdb->count("historicoenvios"), 0);
            QCOMPARE(tdb->count(kind->custodyTable), 0);
            QCOMPARE(tdb->count("vales"), 2);
        } else {
            QCOMPARE(tdb->count(r.termRowsTable), 0);
            // Deleting a return must not reach the delivery history, even though it concerns the
            // same employee and item.
            QCOMPARE(tdb->count("historicoenvios"), 2);
            // The misc voucher under the same number belongs to another term.
            QCOMPARE(tdb->count("vales", "Tipo = 'I'"), 1);
            // Where the kind has vouchers on its return terms, voucher 31 goes with the term and
            // 32 is left; otherwise both remain.
            QCOMPARE(tdb->count("vales"), r.termHasVouchers ? 1 : 2);
        }
    }

    // The second row of the term is deleted, so with stock the figures are 10 + 3 = 13 for a
    // delivery and 10 - 4 = 6 for a return.
    void deleteRow_data()
    {
        QTest::addColumn<const ItemKind *>("kind");
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<bool>("withStock");
        QTest::addColumn<double>("total");
        for (const ItemKind *k : itemkind::all())
            for (bool delivery : {true, false})
                for (bool stock : {true, false})
                    QTest::addRow("%s %s %s", qPrintable(k->label), delivery ? "delivery" : "return",
                                  stock ? "with stock" : "without stock")
                        << k << delivery << stock << (stock ? (delivery ? 13.0 : 6.0) : 10.0);
    }
    void deleteRow()
    {
        QFETCH(const ItemKind *, kind);
        QFETCH(bool, delivery);
        QFETCH(bool, withStock);
        QFETCH(double, total);
        QVERIFY(seedKind(*kind));
        const ItemKindReturn &r = itemkind::returns(*kind);
        const TermMode mode = delivery ? TermMode::Delivery : TermMode::Return;
        const int n = delivery ? kDelivery : kReturn;
        TermCorrections tc(tdb->db());
        const TermListing l = tc.lookup(mode, *kind, n);
        QCOMPARE(l.rows.size(), 2);
        const TermRow row = l.rows.at(1); // 3 delivered, 4 returned
        // The row comes from the earlier listing and is passed by value of its fields, not looked
        // up again by the test. That is what makes the second call further down work with outdated
        // data.
        TermResult res = tc.deleteRow(mode, *kind, n, row, withStock);
        QVERIFY2(res.ok, qPrintable(res.error));
        QCOMPARE(this->total(*kind), total);
        QCOMPARE(atA(*kind), total);
        QCOMPARE(tdb->count(r.registerTable), 2); // the register stays
        QCOMPARE(tdb->count("vales"), 2);
        if (delivery) {
            QCOMPARE(tdb->count("historicoenvios"), 1);
            QCOMPARE(tdb->count(kind->custodyTable), 1);
            // The count alone would not show which custody row went. P1 must be the one left,
            // because the deleted history row was P2.
            QCOMPARE(tdb->count(kind->custodyTable, "Patrimonio = 'P1'"), 1);
        } else {
            QCOMPARE(tdb->count(r.termRowsTable), 1);
        }
        // The same stale row again: already gone, nothing moves.
        res = tc.deleteRow(mode, *kind, n, row, withStock);
        // A row that is already gone counts as success with nothingDone set, so a repeated
        // deletion does not book the stock twice.
        QVERIFY(res.ok);
        QVERIFY(res.nothingDone);
        QCOMPARE(this->total(*kind), total);
    }

    // Two deliveries equal in term, code, date, time, employee and asset number.
    void equalRowsOneDeletion()
    {
        const ItemKind &k = itemkind::epis();
        QVERIFY(seedKind(k));
        // The custody rows now agree in every column that seedKind() fills, so a deletion by
        // matching values alone would hit both.
        QVERIFY(tdb->exec("UPDATE historicoenvios SET Patrimonio = NULL, Quantidade = 2"));
        QVERIFY(tdb->exec("UPDATE envioepi SET Patrimonio = NULL, Quantidade = 2"));
        TermCorrections tc(tdb->db());
        const TermListing l = tc.lookup(TermMode::Delivery, k, kDelivery);
        const TermResult res = tc.deleteRow(TermMode::Delivery, k, kDelivery, l.rows.first(), true);
        QVERIFY2(res.ok, qPrintable(res.error));
        // One row must go from each table, and the stock rises by one row's quantity, 10 + 2 = 12.
        // Taking both custody rows would leave the remaining history row without its counterpart.
        QCOMPARE(tdb->count("historicoenvios"), 1);
        QCOMPARE(tdb->count("envioepi"), 1);
        QCOMPARE(total(k), 12.0);
    }

    void missingCatalogueAndLocation()
    {
        const ItemKind &k = itemkind::tools();
        QVERIFY(seedKind(k));
        // A row whose code left the catalogue goes without moving stock, the rest moves.
        QVERIFY(tdb->exec("UPDATE historicoenvios SET Codigo = '00000099' WHERE Contador = 11"));
        TermCorrections tc(tdb->db());
        // Row 11 now has a code that the catalogue lacks, so its 2 pieces are not booked. Only the
        // 3 of row 12 count: moved is 3 and the total 10 + 3 = 13.
        TermResult res = tc.deleteTerm(TermMode::Delivery, k, kDelivery, true);
        QVERIFY2(res.ok, qPrintable(res.error));
        QCOMPARE(res.moved, 3.0);
        QCOMPARE(total(k), 13.0);

        // A location missing from the registry, where the item has no stock row: refused, nothing written.
        QVERIFY(tdb->exec("UPDATE histdev SET Local = 'Z' WHERE Cotador = 22"));
        // In histdev the number column is spelled Cotador. Row 22 now points to Z, which is not
        // among the registered A and B, while row 21 could be booked at A; the term is refused as
        // a whole, so both rows and the 13 stay.
        res = tc.deleteTerm(TermMode::Return, k, kReturn, true);
        QVERIFY(!res.ok);
        QVERIFY2(res.error.contains(QStringLiteral("não está cadastrado")), qPrintable(res.error));
        QCOMPARE(tdb->count("histdev"), 2);
        QCOMPARE(tdb->count("registrosdevresp", "Tipo = 'D'"), 1);
        QCOMPARE(total(k), 13.0);
    }

    void failureLeavesNothing()
    {
        const ItemKind &k = itemkind::epis();
        QVERIFY(seedKind(k));
        // The trigger makes the database refuse the custody step of the deletion, so whatever the
        // operation wrote before it has to be rolled back.
        QVERIFY(tdb->exec("CREATE TRIGGER fail_custody_delete BEFORE DELETE ON envioepi FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'forced failure'"));
        TermCorrections tc(tdb->db());
        const TermResult res = tc.deleteTerm(TermMode::Delivery, k, kDelivery, true);
        QVERIFY(!res.ok);
        QVERIFY2(res.error.contains("forced failure"), qPrintable(res.error));
        // Stock, history, custody and register must all read as they did after seeding. The two
        // register rows are the 'R' of term 5 and the 'D' of term 7.
        QCOMPARE(total(k), 10.0);
        QCOMPARE(atA(k), 10.0);
        QCOMPARE(tdb->count("historicoenvios"), 2);
        QCOMPARE(tdb->count("envioepi"), 2);
        QCOMPARE(tdb->count("registrode_epi"), 2);
    }

    void twoAdministratorsOneTerm_data()
    {
        QTest::addColumn<bool>("delivery");
        QTest::newRow("delivery") << true;
        QTest::newRow("return") << false;
    }
    void twoAdministratorsOneTerm()
    {
        QFETCH(bool, delivery);
        const ItemKind &k = itemkind::epis();
        QVERIFY(seedKind(k));
        const db::Params params = tdb->params();
        // The list gets its size before the threads start, and each thread writes only its own
        // entry. The entries are read after both threads have been waited for.
        QList<TermResult> results(2);
        auto work = [&](int i) {
            // Qt allows a connection to be used only in the thread that opened it, so each worker
            // opens one under a name of its own.
            const QString name = QStringLiteral("admin%1").arg(i);
            {
                QSqlDatabase c = db::connect(name, params);
                TermCorrections tc(c);
                results[i] = tc.deleteTerm(delivery ? TermMode::Delivery : TermMode::Return, k,
                                           delivery ? kDelivery : kReturn, true);
            }
            // The inner block ends first, so the QSqlDatabase copy and the object using it are
            // gone when the connection is removed, as Qt requires.
            db::disconnect(name);
        };
        std::unique_ptr<QThread> a(QThread::create(work, 0)), b(QThread::create(work, 1));
        a->start();
        b->start();
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        // Both calls must succeed: the one that comes too late finds nothing left to delete, which
        // is not an error.
        QVERIFY2(results[0].ok, qPrintable(results[0].error));
        QVERIFY2(results[1].ok, qPrintable(results[1].error));
        // The sum shows that the 2 rows were deleted once, however the threads interleave. Had
        // both booked the delivery, the stock would stand at 20 instead of 15.
        QCOMPARE(results[0].rowsDeleted + results[1].rowsDeleted, 2);
        QCOMPARE(total(k), delivery ? 15.0 : 5.0);
        QCOMPARE(atA(k), delivery ? 15.0 : 5.0);
    }

    void insertCustody_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("custody");
        QTest::addColumn<QString>("ca");
        // The three cases all end with 2 custody rows, for different reasons: both were there, the
        // missing one was added, or P1 and another employee's row make up the number. Only ok,
        // nothingDone and the CA tell them apart.
        QTest::newRow("custody row there") << QString() << true << 2 << QString();
        QTest::newRow("custody row missing")
            << "DELETE FROM envioepi WHERE Patrimonio = 'P2'; INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('00000001', 'P2')"
            << true << 2 << "CA2";
        // P2 is in the custody of employee 00000020 here, so inserting it for the first employee
        // would put one unit in two hands.
        QTest::newRow("unit in use elsewhere")
            << "DELETE FROM envioepi WHERE Patrimonio = 'P2'; INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('00000001', 'P2'); "
               "INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Patrimonio, Quantidade, NumeroResp) VALUES "
               "('00000020', '00000001', '2026-12-10', '10:00:00', 'P2', 1, 9)"
            << false << 2 << QString();
    }
    void insertCustody()
    {
        QFETCH(QString, setup);
        QFETCH(bool, ok);
        QFETCH(int, custody);
        QFETCH(QString, ca);
        const ItemKind &k = itemkind::epis();
        QVERIFY(seedKind(k));
        for (const QString &s : setup.split(';', Qt::SkipEmptyParts))
            QVERIFY(tdb->exec(s.trimmed()));
        TermCorrections tc(tdb->db());
        const TermListing l = tc.lookup(TermMode::Delivery, k, kDelivery);
        // The second listed row is history row 12 with asset number P2, the one whose custody row
        // the setups remove.
        const TermResult res = tc.insertCustody(k, l.rows.at(1));
        QCOMPARE(res.ok, ok);
        QCOMPARE(tdb->count("envioepi"), custody);
        // A CA is given only for the case that really inserts. The new custody row must then have
        // CA2 and the term number from the history row, and the sector that the employee's record
        // has.
        if (!ca.isEmpty()) {
            QVERIFY(!res.nothingDone);
            QCOMPARE(tdb->scalar("SELECT CA FROM envioepi WHERE Patrimonio = 'P2'").toString(), ca);
            QCOMPARE(tdb->scalar("SELECT Setor FROM envioepi WHERE Patrimonio = 'P2'").toString(), QStringLiteral("Obra"));
            QCOMPARE(tdb->scalar("SELECT NumeroResp FROM envioepi WHERE Patrimonio = 'P2'").toInt(), kDelivery);
        } else if (ok) {
            QVERIFY(res.nothingDone);
        } else {
            // The refusal has to name the unit, so that the user can find it.
            QVERIFY2(res.error.contains("P2"), qPrintable(res.error));
        }
    }

    void reconcileQuantity()
    {
        const ItemKind &k = itemkind::epis();
        QVERIFY(seedKind(k));
        // The change comes before the lookup, so the row handed to reconcileQuantity() already has
        // the 6 that custody should take over.
        QVERIFY(tdb->exec("UPDATE historicoenvios SET Quantidade = 6 WHERE Contador = 11"));
        // The second custody row's date differs from the history row: not reached.
        QVERIFY(tdb->exec("UPDATE envioepi SET Data = '2026-12-03' WHERE Patrimonio = 'P2'"));
        TermCorrections tc(tdb->db());
        const TermListing l = tc.lookup(TermMode::Delivery, k, kDelivery);
        const TermResult res = tc.reconcileQuantity(k, kDelivery, l.rows.at(0));
        QVERIFY2(res.ok, qPrintable(res.error));
        QVERIFY(!res.nothingDone);
        // History is the source: custody row P1 goes from 2 to 6, and P2 keeps its 3. The stock
        // stays at 10, since this repair moves no goods.
        QCOMPARE(scalar("SELECT Quantidade FROM envioepi WHERE Patrimonio = 'P1'"), 6.0);
        QCOMPARE(scalar("SELECT Quantidade FROM envioepi WHERE Patrimonio = 'P2'"), 3.0);
        QCOMPARE(total(k), 10.0);
    }

    void recover_data()
    {
        QTest::addColumn<const ItemKind *>("kind");
        for (const ItemKind *k : itemkind::all())
            QTest::addRow("%s", qPrintable(k->label)) << k;
    }
    void recover()
    {
        QFETCH(const ItemKind *, kind);
        QVERIFY(seedKind(*kind));
        const ItemKindReturn &r = itemkind::returns(*kind);
        // Row 12 and the delivery's register row go, so custody row P2 is the only trace of that
        // part of the term. Its new date and time differ from P1's, which makes it visible where
        // the recovered values come from.
        QVERIFY(tdb->exec("DELETE FROM historicoenvios WHERE Contador = 12"));
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1 WHERE Tipo = 'R'").arg(r.registerTable)));
        QVERIFY(tdb->exec(QStringLiteral("UPDATE %1 SET Data = '2026-12-04', Hora = '07:00:00' WHERE Patrimonio = 'P2'")
                              .arg(kind->custodyTable)));
        // Another term's custody row, and for misc a row not under a printed term.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Matricula, Codigo, Data, Hora, Quantidade, %2%3) VALUES "
                                         "('00000020', '%4', '2026-11-01', '07:00:00', 1, 9%5)")
                              .arg(kind->custodyTable, r.custodyTerm,
                                   r.custodyNeedsTerm ? QStringLiteral(", TermoI") : QString(), kCode,
                                   r.custodyNeedsTerm ? QStringLiteral(", 'S'") : QString())));
        // TermoI = 'N' marks the custody row P1 as not belonging to a printed term. Its history
        // row 11 is still there, so the count of 2 below holds for this kind too.
        if (r.custodyNeedsTerm)
            QVERIFY(tdb->exec(QStringLiteral("UPDATE saidainsumos SET TermoI = 'N' WHERE Patrimonio = 'P1'")));
        TermCorrections tc(tdb->db());
        TermResult res = tc.recover(*kind, kDelivery);
        QVERIFY2(res.ok, qPrintable(res.error));
        // Row 11 was kept and one row is rebuilt from P2. The custody row under number 9 must not
        // be drawn in.
        QCOMPARE(tdb->count("historicoenvios", QStringLiteral("NumeroTermo = %1").arg(kDelivery)), 2);
        QCOMPARE(tdb->count("historicoenvios", "NumeroTermo = 9"), 0);
        // For each kind the new register row takes P2's date, 2026-12-04, and not P1's 2026-12-01.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Data FROM %1 WHERE Tipo = 'R' AND Numero = %2")
                                 .arg(r.registerTable)
                                 .arg(kDelivery))
                     .toDate(),
                 r.custodyNeedsTerm ? QDate(2026, 12, 4) : QDate(2026, 12, 4));
        QCOMPARE(tdb->count(r.registerTable, "Numero = 9"), 0);
        // Twice: nothing more.
        res = tc.recover(*kind, kDelivery);
        QVERIFY(res.ok);
        QVERIFY(res.nothingDone);
        QCOMPARE(tdb->count("historicoenvios"), 2);
    }

    void changeAll_data()
    {
        QTest::addColumn<const ItemKind *>("kind");
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("time");
        QTest::addColumn<bool>("reason");
        // These two kinds stand for the two ways the register's date behaves: it follows the
        // change for EPIs and stays for miscellaneous items.
        const std::array<const ItemKind *, 2> kinds{&itemkind::epis(), &itemkind::miscellaneous()};
        for (const ItemKind *k : kinds) {
            for (bool delivery : {true, false}) {
                const QString base = k->label + (delivery ? " delivery" : " return");
                QTest::addRow("%s date", qPrintable(base)) << k << delivery << true << false << false;
                QTest::addRow("%s time", qPrintable(base)) << k << delivery << false << true << false;
                QTest::addRow("%s reason", qPrintable(base)) << k << delivery << false << false << true;
                QTest::addRow("%s all", qPrintable(base)) << k << delivery << true << true << true;
            }
        }
    }
    void changeAll()
    {
        QFETCH(const ItemKind *, kind);
        QFETCH(bool, delivery);
        QFETCH(bool, date);
        QFETCH(bool, time);
        QFETCH(bool, reason);
        QVERIFY(seedKind(*kind));
        const ItemKindReturn &r = itemkind::returns(*kind);
        // Fields that are not set mean no change, which the single-field data rows check by
        // expecting the old values in the other columns.
        TermChange c;
        if (date)
            c.data = QDate(2026, 12, 15);
        if (time)
            c.hora = QTime(14, 30);
        if (reason)
            c.motivo = QStringLiteral("Troca");
        TermCorrections tc(tdb->db());
        const TermResult res = tc.changeAll(delivery ? TermMode::Delivery : TermMode::Return, *kind,
                                            delivery ? kDelivery : kReturn, c);
        QVERIFY2(res.ok, qPrintable(res.error));
        // A return is stored in one table, while a delivery's date, time and reason stand in both
        // custody and history and must be changed in both.
        QStringList tables{r.termRowsTable};
        if (delivery)
            tables = QStringList{kind->custodyTable, QStringLiteral("historicoenvios")};
        const QString oldDate = delivery ? "2026-12-01" : "2026-12-02";
        const QString oldTime = delivery ? "08:00:00" : "09:00:00";
        for (const QString &t : tables) {
            QCOMPARE(tdb->count(t, QStringLiteral("Data = '%1'").arg(date ? "2026-12-15" : oldDate)), 2);
            QCOMPARE(tdb->count(t, QStringLiteral("Hora = '%1'").arg(time ? "14:30:00" : oldTime)), 2);
            if (reason)
                QCOMPARE(tdb->count(t, "Motivo = 'Troca'"), 2);
            else
                QCOMPARE(tdb->count(t, "Motivo = 'Troca'"), 0);
        }
        // The register's date follows, but the misc register keeps the print's date.
        const QDate regDate = tdb->scalar(QStringLiteral("SELECT Data FROM %1 WHERE Tipo = '%2'")
                                              .arg(r.registerTable, delivery ? "R" : "D"))
                                  .toDate();
        // Take the date change of a delivery: for EPIs the register moves from 2026-12-01 to
        // 2026-12-15, for miscellaneous items it still reads 2026-12-01.
        const bool moves = date && !r.custodyNeedsTerm;
        QCOMPARE(regDate, moves ? QDate(2026, 12, 15) : (delivery ? QDate(2026, 12, 1) : QDate(2026, 12, 2)));
    }

    // A new date out of 1900..2099, or unreadable, is refused before any row changes;
    // so is a time that is no time of day.
    void changeRefusals_data()
    {
        QTest::addColumn<bool>("giveDate");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("giveTime");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("refusal");
        // Year 1 and year 9999 are valid for QDate and fail on the range alone. 31 February and
        // 25:00 give an invalid QDate and QTime. The last data row is an ordinary day, to show
        // that the check lets one through.
        QTest::newRow("year 1") << true << QDate(1, 1, 1) << false << QTime() << "Data inválida.";
        QTest::newRow("year 9999") << true << QDate(9999, 12, 31) << false << QTime() << "Data inválida.";
        QTest::newRow("unreadable date") << true << QDate(2027, 2, 31) << false << QTime() << "Data inválida.";
        QTest::newRow("unreadable time") << false << QDate() << true << QTime(25, 0)
                                         << TermCorrections::invalidTimeText();
        QTest::newRow("a day") << true << QDate(2026, 12, 15) << false << QTime() << "";
    }
    void changeRefusals()
    {
        QFETCH(bool, giveDate);
        QFETCH(QDate, date);
        QFETCH(bool, giveTime);
        QFETCH(QTime, time);
        QFETCH(QString, refusal);
        const ItemKind &k = itemkind::epis();
        QVERIFY(seedKind(k));
        TermChange c;
        // An invalid date is still set here. It must be refused and not taken for a field that was
        // left out.
        if (giveDate)
            c.data = date;
        if (giveTime)
            c.hora = time;
        TermCorrections tc(tdb->db());
        const TermListing l = tc.lookup(TermMode::Delivery, k, kDelivery);
        QVERIFY(!l.rows.isEmpty());
        // The same change goes first to one row and then to the whole term, so both ways in are
        // checked. In the accepted case changeAll() meets one history row that already has the new
        // date.
        const TermResult row = tc.changeRow(TermMode::Delivery, k, kDelivery, l.rows.at(0), c);
        // On success an empty text stands in for the error, which lets one comparison cover
        // refusal and acceptance.
        QCOMPARE(row.ok ? QString() : row.error, refusal);
        const TermResult all = tc.changeAll(TermMode::Delivery, k, kDelivery, c);
        QCOMPARE(all.ok ? QString() : all.error, refusal);
        // After a refusal both rows still have the old date in custody and history; after the
        // accepted day none has.
        QCOMPARE(tdb->count("envioepi", "Data = '2026-12-01'"), refusal.isEmpty() ? 0 : 2);
        QCOMPARE(tdb->count("historicoenvios", "Data = '2026-12-01' AND Hora = '08:00:00'"), refusal.isEmpty() ? 0 : 2);
    }

    void changeRowAndSeconds()
    {
        const ItemKind &k = itemkind::epis();
        QVERIFY(seedKind(k));
        TermCorrections tc(tdb->db());
        TermListing l = tc.lookup(TermMode::Return, k, kReturn);
        TermChange c;
        c.data = QDate(2026, 12, 20);
        c.hora = QTime(10, 15);
        QVERIFY(tc.changeRow(TermMode::Return, k, kReturn, l.rows.at(0), c).ok);
        // Exactly one row may match: row 21 moves and row 22 keeps its date and time.
        QCOMPARE(tdb->count("histepi", "Data = '2026-12-20' AND Hora = '10:15:00'"), 1);

        // HOME twice on one delivery row: its history row gets two seconds, every
        // equal custody row moves with it.
        l = tc.lookup(TermMode::Delivery, k, kDelivery);
        // The listing is read again between the two calls because the row carries the time it was
        // listed with. With the old row, the second call would start from 08:00:00 and not from
        // 08:00:01.
        QVERIFY(tc.addSecond(TermMode::Delivery, k, kDelivery, l.rows.at(0)).ok);
        l = tc.lookup(TermMode::Delivery, k, kDelivery);
        QCOMPARE(l.rows.at(0).hora, QTime(8, 0, 1));
        QVERIFY(tc.addSecond(TermMode::Delivery, k, kDelivery, l.rows.at(0)).ok);
        QCOMPARE(tdb->count("historicoenvios", "Hora = '08:00:02'"), 1);
        QCOMPARE(tdb->count("historicoenvios", "Hora = '08:00:00'"), 1);
        // Both custody rows reach 08:00:02 although they have different asset numbers, so the
        // asset number plays no part in this match. History row 12 stays at 08:00:00.
        QCOMPARE(tdb->count("envioepi", "Hora = '08:00:02'"), 2);

        // The last second of the day changes nothing and says so.
        QVERIFY(tdb->exec("UPDATE histepi SET Hora = '23:59:59' WHERE Contador = 22"));
        l = tc.lookup(TermMode::Return, k, kReturn);
        // One second more would wrap round to 00:00:00 under the same date and put the row almost
        // a day too early, so the call is refused and the row keeps its values.
        const TermResult res = tc.addSecond(TermMode::Return, k, kReturn, l.rows.at(1));
        QVERIFY(!res.ok);
        QCOMPARE(res.error, TermCorrections::lastSecondText());
        QCOMPARE(tdb->count("histepi", "Hora = '23:59:59' AND Data = '2026-12-02'"), 1);
    }
};

// No widgets are used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestTermCorrections)
#include "test_termcorrections.moc"
