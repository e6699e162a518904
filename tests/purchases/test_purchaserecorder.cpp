// The purchase-line writer against the real database: line, stock and units agree,
// all or nothing.
#include "data/Db.h"
#include "purchasing/purchases/core/PurchaseRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <cmath>
#include <memory>

using namespace tav;
using namespace tav::purchases;

// Each test builds a purchase line with line() and units(), hands it to a PurchaseRecorder and
// then reads the tables back with SQL, so what counts is what was stored as well as what
// RecordResult says. One test database serves the whole class. Qt Test calls init() before each
// test function and before each data row, so a test can rely on the seeded rows but not on what an
// earlier test wrote. Within one test the rows stay, and several tests build on their own earlier
// purchases.
class TestPurchaseRecorder : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    void run(const QString &sql)
    {
        // QVERIFY2 returns from this helper alone: a failed statement marks the test as failed,
        // but the calling function carries on with its next line. The SQL is appended to the
        // server's error so the log shows which statement broke.
        db::Query q(tdb->db());
        QVERIFY2(q.run(sql), qPrintable(q.lastError().text() + sql));
    }
    double num(const QString &sql) { return tdb->scalar(sql).toDouble(); }
    // Gives a line that is valid as it stands: invoice, supplier and date match the header init()
    // inserts, and A1 is a seeded location. Tests then spoil or extend single fields. The code is
    // left short on purpose, "12" against the stored '00000012', so each recording also exercises
    // the padding.
    PurchaseLine line(const ItemKind &k, double q, const QString &local = "A1")
    {
        PurchaseLine l;
        // The line keeps a pointer, not a copy, so the ItemKind passed in has to outlive it.
        l.kind = &k;
        l.notaFiscal = "00123";
        l.fornecedor = "00001";
        l.data = QDate(2026, 5, 4);
        l.codigo = "12";
        l.quantidade = q;
        l.valUnitario = 2.5;
        l.local = local;
        return l;
    }
    // Numbers run from 1, so units(3) gives P1, P2 and P3. A different prefix keeps the units of
    // two purchases in one test from colliding. The closing false marks the number as typed, not
    // generated.
    static QVector<PurchaseUnit> units(int n, const QString &prefix = "P")
    {
        QVector<PurchaseUnit> out;
        for (int i = 1; i <= n; ++i)
            out << PurchaseUnit{QStringLiteral("%1%2").arg(prefix).arg(i), "Unidade", "1 ano", "obs", false};
        return out;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    // The three catalogues share the code '00000012' under different names, so a line booked to
    // the wrong kind would show up as a wrong name or a wrong table. The stock tables start empty:
    // a location balance found later comes from the test itself.
    void init()
    {
        for (const char *t : {"aquisicoes", "comprainsumos", "indifer", "indiepi", "indiidi", "estoquef", "estoquee",
                              "estoquei", "itens", "epi", "insumos", "notascompra", "localizacao", "requisita",
                              "regrequisita"})
            run(QStringLiteral("DELETE FROM %1").arg(t));
        run("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2')");
        run("INSERT INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES ('00123', '00001', '2026-05-04')");
        // The tool starts at 10 rather than 0 so that a refused line can be seen to leave the
        // quantity alone, and an accepted one to add to it instead of overwriting it.
        run("INSERT INTO itens (Codigo, Nome, Quantidade) VALUES ('00000012', 'Martelo', 10)");
        run("INSERT INTO epi (Codigo, Nome, Quantidade) VALUES ('00000012', 'Luva', 0)");
        run("INSERT INTO insumos (Codigo, Nome, Quantidade) VALUES ('00000012', 'Parafuso', 0)");
    }
    void cleanupTestCase() { tdb.reset(); }

    void quantities_data()
    {
        QTest::addColumn<double>("q");
        QTest::addColumn<int>("typedUnits");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("unitsSaved");
        QTest::newRow("2.5, no units") << 2.5 << 3 << true << 2;
        QTest::newRow("100 with 100 units") << 100.0 << 100 << true << 100;
        // The limit applies to the units, not to the purchase: the stock still rises by the full
        // 101, from 10 to 111, while 100 of the 101 typed units are stored.
        QTest::newRow("101: at most 100 units") << 101.0 << 101 << true << 100;
        QTest::newRow("0 refused") << 0.0 << 1 << false << 0;
        // A negative quantity is booked as it is: the catalogue goes from 10 to 8 and the
        // location, which had no balance, to -2. The two typed units are not stored, and the line
        // still succeeds.
        QTest::newRow("-2 lowers the stock") << -2.0 << 2 << true << 0;
    }
    // Follows one quantity through the places it has to reach: the catalogue total, the balance at
    // the location and the purchase row. These must move together, since the program keeps the
    // same figure in all three.
    void quantities()
    {
        QFETCH(double, q);
        QFETCH(int, typedUnits);
        QFETCH(bool, ok);
        PurchaseLine l = line(itemkind::tools(), q);
        l.units = units(typedUnits);
        const RecordResult r = PurchaseRecorder(tdb->db()).registraCompra(l);
        QCOMPARE(r.ok, ok);
        if (!ok) {
            QCOMPARE(r.error, QString("Quantidade não informada!"));
            QCOMPARE(tdb->count("aquisicoes"), 0);
            return;
        }
        QCOMPARE(r.nome, QString("Martelo"));
        QCOMPARE(num("SELECT Quantidade FROM itens"), 10 + q);
        // init() emptied the location stock, so the balance here is q itself, while the catalogue
        // holds 10 + q.
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Codigo = '00000012' AND Local = 'A1'"), q);
        QCOMPARE(num("SELECT Qtdade FROM aquisicoes WHERE Item = '00000012' AND Tipo = 'F'"), q);
        // The filter is part of the check: a unit counts only if it took the line's location,
        // invoice and supplier and is marked 'N' in desmobilizado. The same number must come back
        // in unitsInserted.
        QTEST(int(tdb->count("indifer", "local = 'A1' AND desmobilizado = 'N' AND NotaFiscal = '00123' AND CodFornece = '00001'")),
              "unitsSaved");
        QTEST(r.unitsInserted, "unitsSaved");
    }

    // Each row spoils one field and leaves the others valid, so the message shows which check
    // fired. Code 99 is in none of the three catalogues, and the wording then depends on the kind.
    // The location row uses a single blank, which has to count as no location at all.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("nota");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << "F" << "" << "A1" << "00123" << "Código não informado?";
        QTest::newRow("no location") << "F" << "12" << " " << "00123" << "Local de armazenagem não informada!";
        QTest::newRow("tool gone") << "F" << "99" << "A1" << "00123" << "Ferramenta não cadastrada!";
        QTest::newRow("EPI gone") << "E" << "99" << "A1" << "00123" << "EPI não cadastrado!";
        QTest::newRow("misc item gone") << "I" << "99" << "A1" << "00123" << "Item não cadastrado!";
        QTest::newRow("header gone") << "F" << "12" << "A1" << "00999"
                                     << "A nota fiscal 00999 do fornecedor 00001 não está mais registrada (foi alterada "
                                        "ou excluída em outra estação); a compra não foi registrada.";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, codigo);
        QFETCH(QString, local);
        QFETCH(QString, nota);
        PurchaseLine l = line(*itemkind::fromLetter(kind), 3, local);
        // The result of fromLetter is dereferenced at once, so the data rows must use letters it
        // knows: F, E or I.
        l.codigo = codigo;
        l.notaFiscal = nota;
        l.units = units(3);
        const RecordResult r = PurchaseRecorder(tdb->db()).registraCompra(l);
        QVERIFY(!r.ok);
        QTEST(r.error, "message");
        // Counts cannot be negative, so a sum of zero proves that each table is empty. Adding them
        // covers the purchase, unit and stock tables of all three kinds, not just the one the line
        // belongs to.
        QCOMPARE(tdb->count("aquisicoes") + tdb->count("comprainsumos"), 0);
        QCOMPARE(tdb->count("indifer") + tdb->count("indiepi") + tdb->count("indiidi"), 0);
        QCOMPARE(tdb->count("estoquef") + tdb->count("estoquee") + tdb->count("estoquei"), 0);
        QCOMPARE(num("SELECT Quantidade FROM itens"), 10.0);
    }

    // A quantity, price or day the rows cannot hold soundly (0 and negatives are in
    // quantities: the purchases take a negative as a correction).
    void refusesWhatItCannotStore_data()
    {
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("message");
        // A good day shared by the rows that test something else, so that a bad quantity or price
        // is the one thing wrong with them.
        const QDate day(2026, 5, 4);
        QTest::newRow("NaN") << std::nan("") << 2.5 << day << "Quantidade inválida.";
        QTest::newRow("1e15") << 1e15 << 2.5 << day << "Quantidade inválida.";
        // The negative twin is needed because negative quantities are otherwise accepted: the size
        // limit has to look at the magnitude, not just at the upper end.
        QTest::newRow("-1e15") << -1e15 << 2.5 << day << "Quantidade inválida.";
        QTest::newRow("price NaN") << 3.0 << std::nan("") << day << "Valor inválido.";
        QTest::newRow("price 1e15") << 3.0 << 1e15 << day << "Valor inválido.";
        // Both this date and the one in year 9999 are valid to QDate, so a test of isValid() alone
        // would let them through. The refusal has to come from a range check on the year.
        QTest::newRow("year 1") << 3.0 << 2.5 << QDate(1, 1, 1) << "Data inválida.";
        QTest::newRow("year 9999") << 3.0 << 2.5 << QDate(9999, 12, 31) << "Data inválida.";
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(double, q);
        QFETCH(double, valor);
        QFETCH(QDate, data);
        PurchaseLine l = line(itemkind::tools(), q);
        l.valUnitario = valor;
        l.data = data;
        l.units = units(1);
        const RecordResult r = PurchaseRecorder(tdb->db()).registraCompra(l);
        QVERIFY(!r.ok);
        QTEST(r.error, "message");
        QCOMPARE(tdb->count("aquisicoes") + tdb->count("indifer") + tdb->count("estoquef"), 0);
        QCOMPARE(num("SELECT Quantidade FROM itens"), 10.0);
    }

    // Three purchases run through one recorder, each building on the rows the last one left. They
    // settle which units go in, which are counted as skipped and which are passed over without
    // being counted.
    void unitCases()
    {
        PurchaseRecorder rec(tdb->db());
        // Unit 1 without a number: nothing registered, even with later numbers.
        PurchaseLine l = line(itemkind::epis(), 5);
        l.units = units(5);
        l.units[0].patrimonio.clear();
        // The purchase itself succeeds with its quantity of 5. An empty first number switches off
        // the unit records, not the line.
        QVERIFY(rec.registraCompra(l).ok);
        QCOMPARE(tdb->count("indiepi"), 0);
        // Two units with one number and one the item already has: the first goes in.
        run("INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('00000012', 'OLD')");
        l.units = {PurchaseUnit{"X1", "a", "", "", false}, PurchaseUnit{"X1", "b", "", "", false},
                   PurchaseUnit{"OLD", "c", "", "", false}, PurchaseUnit{"", "", "", "", false}};
        const RecordResult r = rec.registraCompra(l);
        QVERIFY(r.ok);
        // Of the four units the first X1 goes in, the second X1 and OLD are skipped, and the one
        // with an empty number is in neither count: 1 + 2 = 3, not 4.
        QCOMPARE(r.unitsInserted, 1);
        QCOMPARE(r.unitsSkipped, 2);
        QCOMPARE(tdb->scalar("SELECT Descricao FROM indiepi WHERE Patrimonio = 'X1'").toString(), QString("a"));
        // A generated number another kind's unit took meanwhile is skipped; a typed one
        // is only checked against the item's own units.
        run("INSERT INTO indifer (Codigo, Patrimonio) VALUES ('00000077', 'G-1'), ('00000077', 'T-1')");
        l = line(itemkind::miscellaneous(), 2);
        l.units = {PurchaseUnit{"G-1", "", "", "", true}, PurchaseUnit{"T-1", "", "", "", false}};
        const RecordResult g = rec.registraCompra(l);
        QVERIFY2(g.ok, qPrintable(g.error));
        // G-1 is generated and already belongs to a tool, so it is skipped; T-1 is typed and goes
        // in although a tool has that number too. The stock below still rises by 2, because it
        // follows the line's quantity and not the units stored.
        QCOMPARE(g.unitsSkipped, 1);
        QCOMPARE(tdb->count("indiidi", "Patrimonio = 'T-1' AND local = 'A1'"), 1);
        QCOMPARE(num("SELECT Quantidade FROM estoquei WHERE Local = 'A1'"), 2.0);
    }

    // Units are checked and inserted in batches. A number repeated inside the line
    // keeps its first unit, whether it differs in case and blanks, is generated the
    // second time, or is equal only as the server compares ("ß" = "s": the batch hits
    // the key and goes in unit by unit). The statements do not grow with the units.
    void unitBatches()
    {
        PurchaseRecorder rec(tdb->db());
        // GX belongs to a unit of another kind and another item, so the generated GX in the tool
        // line below can only be caught by looking across the kinds.
        run("INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('00000077', 'GX')");
        PurchaseLine l = line(itemkind::tools(), 5);
        l.units = {PurchaseUnit{"A1", "first", "", "", false}, PurchaseUnit{"a1 ", "second", "", "", false},
                   PurchaseUnit{"B1", "", "", "", false}, PurchaseUnit{"b1", "", "", "", true},
                   PurchaseUnit{"GX", "", "", "", true}};
        RecordResult r = rec.registraCompra(l);
        QVERIFY2(r.ok, qPrintable(r.error));
        // A1 and B1 go in. "a1 " repeats A1 once case and blanks are ignored, the generated b1
        // repeats B1, and the generated GX is taken: 2 inserted and 3 skipped make up the 5.
        QCOMPARE(r.unitsInserted, 2);
        QCOMPARE(r.unitsSkipped, 3);
        QCOMPARE(tdb->scalar("SELECT Descricao FROM indifer WHERE Patrimonio = 'A1'").toString(), QString("first"));
        QCOMPARE(tdb->count("indifer"), 2);

        l = line(itemkind::tools(), 3);
        l.units = {PurchaseUnit{"Aß", "x", "", "", false}, PurchaseUnit{"As", "y", "", "", false},
                   PurchaseUnit{"C1", "z", "", "", false}};
        r = rec.registraCompra(l);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.unitsInserted, 2);
        QCOMPARE(r.unitsSkipped, 1);
        // The row stored is the first one, "Aß". The filter asks for 'As' and finds it because the
        // server treats the two as equal; together with C1 that makes 2.
        QCOMPARE(tdb->count("indifer", "Patrimonio IN ('As', 'C1')"), 2);
        // The first line brought 5 and the second 3, so the location holds 8, whatever number of
        // units was skipped.
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Local = 'A1'"), 8.0);

        // Counts the statements of one purchase of n units. The counter is reset after the line
        // has been built, so nothing but the recording is measured. The result is -1 unless all n
        // units went in, so a purchase that did less work cannot pass for a cheap one.
        auto statements = [&](int n, const QString &prefix) {
            PurchaseLine big = line(itemkind::tools(), n);
            big.units = units(n, prefix);
            db::resetStatementCount(tdb->db());
            const RecordResult res = rec.registraCompra(big);
            return res.ok && res.unitsInserted == n ? db::statementCount(tdb->db()) : -1;
        };
        const qint64 two = statements(2, "S"), hundred = statements(100, "H");
        // Without this check two failed runs would both give -1 and the comparison below would
        // hold. The prefixes S and H keep the two runs from sharing unit numbers.
        QVERIFY(two > 0);
        QCOMPARE(hundred, two);
    }

    // A unit the database refuses (a description over 50 characters) fails the
    // whole line: no line, no stock, no unit.
    void failureMidwayWritesNothing()
    {
        PurchaseLine l = line(itemkind::tools(), 3);
        l.units = units(3);
        // Only the third unit is bad. The first two could be stored on their own, so the empty
        // tables below show that good units are not kept when a later one is refused.
        l.units[2].descricao = QString(60, QLatin1Char('x'));
        const RecordResult r = PurchaseRecorder(tdb->db()).registraCompra(l);
        QVERIFY(!r.ok);
        QVERIFY(r.error.startsWith("A compra não foi registrada"));
        QCOMPARE(tdb->count("aquisicoes"), 0);
        QCOMPARE(tdb->count("indifer"), 0);
        QCOMPARE(tdb->count("estoquef"), 0);
        QCOMPARE(num("SELECT Quantidade FROM itens"), 10.0);
    }

    // EPI purchases go to aquisicoes with their CA, validity and order, while miscellaneous items
    // go to comprainsumos with the remittance number. Joining the columns into one string checks
    // them together.
    void linePerKindColumns()
    {
        PurchaseRecorder rec(tdb->db());
        PurchaseLine e = line(itemkind::epis(), 1);
        e.ca = "1234";
        e.dataca = QDate(2027, 1, 1);
        e.pedido = "PX";
        e.fabricante = "Fab";
        QVERIFY(rec.registraCompra(e).ok);
        QCOMPARE(tdb->scalar("SELECT CONCAT(Tipo, CA, Dataca, Pedido, Fabricante, Local) FROM aquisicoes").toString(),
                 QString("E12342027-01-01PXFabA1"));
        QVERIFY(tdb->scalar("SELECT VenctoNota FROM aquisicoes").isNull());
        PurchaseLine i = line(itemkind::miscellaneous(), 4);
        i.nfRemessa = "R1";
        i.fabricante = "Fab2";
        const RecordResult r = rec.registraCompra(i);
        QVERIFY(r.ok);
        QVERIFY(r.contador > 0);
        // Reads as 00000012, 4, R1 and Fab2: the code "12" was padded before it was stored.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Codigo, Quantidade, NFRemessa, fabricante) FROM comprainsumos").toString(),
                 QString("000000124R1Fab2"));
    }

    // Receipt by order: the request line's price and supplier follow the line in the
    // same transaction; units get the line's location.
    void byOrder()
    {
        run("INSERT INTO regrequisita (Numero) VALUES (7)");
        // Two requests for the same order and item: 70 belongs to header 7, which exists, and 71
        // to header 8, which does not. That difference decides whether a request line is updated.
        run("INSERT INTO requisita (AutoNumero, Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade, vlpagar) VALUES "
            "(70, 7, '00009', '00000012', 'F', 'PED', 10, 1), (71, 8, '00009', '00000012', 'F', 'PED', 10, 1)");
        PurchaseRecorder rec(tdb->db());
        PurchaseLine l = line(itemkind::tools(), 6);
        l.pedido = "PED";
        l.valUnitario = 4.5;
        l.withInvoiceDocument = true;
        l.venctoNota = QDate(2026, 6, 1);
        l.caminhoDocumento = "nf.pdf";
        l.units = units(7); // any number of units under the order
        const RecordResult r = rec.registraLinhaPedido(l, 70);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.unitsInserted, 7);
        // The new price 4.50 followed by supplier 00001, taken from the purchase line, in place of
        // the request's own 1 and 00009.
        QCOMPARE(tdb->scalar("SELECT CONCAT(vlpagar, Fornecedor) FROM requisita WHERE AutoNumero = 70").toString(),
                 QString("4.500001"));
        QCOMPARE(tdb->scalar("SELECT CONCAT(VenctoNota, CaminhoDocumento) FROM aquisicoes").toString(),
                 QString("2026-06-01nf.pdf"));
        // A request line whose header is gone stays unchanged; the line is still written.
        l.units.clear();
        QVERIFY(rec.registraLinhaPedido(l, 71).ok);
        QCOMPARE(tdb->scalar("SELECT Fornecedor FROM requisita WHERE AutoNumero = 71").toString(), QString("00009"));
        // The two lines of 6 were both booked, with and without a request header: 10 + 6 + 6 = 22.
        QCOMPARE(num("SELECT Quantidade FROM itens"), 22.0);
        // A failed line updates no request line.
        l.units = {PurchaseUnit{QString(30, 'x'), "", "", "", false}};
        l.valUnitario = 9;
        QVERIFY(!rec.registraLinhaPedido(l, 70).ok);
        QCOMPARE(num("SELECT vlpagar FROM requisita WHERE AutoNumero = 70"), 4.5);
    }

    void padsAndMessages()
    {
        QCOMPARE(padCode("123"), QString("00000123"));
        // A blank code must stay empty and not become eight zeros, or a missing code would look
        // like a real one.
        QCOMPARE(padCode(" "), QString());
        QVERIFY(confirmationMessage("Martelo", 2.5).startsWith("Registro da compra de: \nMartelo\nQuantidade: "));
    }
};

// The recorder needs no window, so the guiless main with its QCoreApplication is enough and the
// test runs without a display.
QTEST_GUILESS_MAIN(TestPurchaseRecorder)
#include "test_purchaserecorder.moc"
