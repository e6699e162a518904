// Supply figures of request lines against the real database: which purchases count
// for which reader, and the days to delivery.
#include "data/Db.h"
#include "data/module/Calculated.h"
#include "data/module/Supply.h"
#include "platform/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;
using dm::supply::Scope;

// initTestCase fills one database with a few rows of aquisicoes and one of comprainsumos, and the
// tests after it only read, so they do not depend on their order. Request lines go through
// dm::supply::figures, which fills one result per line in the order given; the tests check those
// figures and count the statements sent. foldAgreesWithServer holds dm::calc::fold, which matches
// the keys, against the server's own comparison.
class TestSupply : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // QVERIFY2 returns from run alone, so a failed insert marks the test as failed but the caller
    // goes on to its next line.
    void run(const QString &sql)
    {
        db::Query q(tdb->db());
        QVERIFY2(q.run(sql), qPrintable(q.lastError().text() + sql));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Order P1: 4 + 6 of tool 1 by supplier A; P2: 4 of EPI 2 by A and 3 by B;
        // P3: misc item 3 by A (and an EPI row with the same code that must not count).
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, Pedido) VALUES "
            "(1, '1', '2026-03-01', '0000A', '00000001', 'F', 4, 'P1'), "
            "(2, '2', '2026-03-05', '0000A', '00000001', 'F', 6, 'P1'), "
            "(3, '3', '2026-03-02', '0000A', '00000002', 'E', 4, 'P2'), "
            "(4, '4', '2026-03-09', '0000B', '00000002', 'E', 3, 'P2'), "
            "(5, '5', '2026-03-09', '0000A', '00000003', 'E', 50, 'P3'), "
            "(6, '6', '2026-03-09', '0000A', '00000001', 'E', 50, 'P1'), "
            "(7, '8', '2026-03-10', '0000A', '00000004', NULL, 5, 'P4'), "
            "(8, '9', '2026-03-11', '0000A', '00000004', '', 6, 'P4')");
        // Item 00000003 of order P3 also has an E row of 50 in aquisicoes, so a lookup in the
        // wrong table shows as 50, and one in both as 52, instead of 2.
        run("INSERT INTO comprainsumos (Contador, NotaFiscal, Data, Fornecedor, Codigo, Quantidade, Pedido) VALUES "
            "(1, '7', '2026-03-03', '0000A', '00000003', 2, 'P3')");
    }
    void cleanupTestCase() { tdb.reset(); }

    // dataFornece is the latest date among the purchases counted, and recebido turns true once
    // their sum reaches the quantity asked: 4 + 6 covers 10, while 4 alone does not.
    void figures_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<double>("qtdade");
        QTest::addColumn<int>("dueInDays"); // 0: no expected date
        QTest::addColumn<int>("scope");
        QTest::addColumn<double>("qtdFornece");
        QTest::addColumn<QDate>("dataFornece");
        QTest::addColumn<bool>("recebido");
        QTest::addColumn<int>("atraso");
        const int any = int(Scope::Any), own = int(Scope::Own);
        // Due in 5 days, yet atraso is 0 because the line is fully received. Counting the E row of
        // 50 under the same order and code would give 60.
        QTest::newRow("4+6 of 10 received") << "F" << "P1" << "00000001" << "0000A" << 10.0 << 5 << own << 10.0
                                            << QDate(2026, 3, 5) << true << 0;
        QTest::newRow("4 of 10 open") << "E" << "P2" << "00000002" << "0000A" << 10.0 << 0 << own << 4.0
                                      << QDate(2026, 3, 2) << false << 0;
        // Supplier B adds 3 to A's 4 and moves the date from March 2 to March 9.
        QTest::newRow("other supplier counts under any") << "E" << "P2" << "00000002" << "0000A" << 10.0 << 0 << any
                                                         << 7.0 << QDate(2026, 3, 9) << false << 0;
        QTest::newRow("kind I counts comprainsumos only") << "I" << "P3" << "00000003" << "0000A" << 2.0 << 0 << own
                                                          << 2.0 << QDate(2026, 3, 3) << true << 0;
        QTest::newRow("kind E counts only Tipo E") << "E" << "P1" << "00000001" << "0000A" << 100.0 << 0 << any << 50.0
                                                   << QDate(2026, 3, 9) << false << 0;
        // atraso is signed: days still to go are positive, days past the due date negative.
        QTest::newRow("nothing supplied, 5 days ahead") << "F" << "P9" << "00000001" << "0000A" << 1.0 << 5 << any
                                                        << 0.0 << QDate() << false << 5;
        QTest::newRow("nothing supplied, 3 days late") << "F" << "P9" << "00000001" << "0000A" << 1.0 << -3 << any
                                                       << 0.0 << QDate() << false << -3;
        // Code 00000004 has 5 with a NULL Tipo and 6 with an empty one; counting both would give
        // 11 and mark the line received.
        QTest::newRow("empty kind: never a NULL one") << "" << "P4" << "00000004" << "0000A" << 10.0 << 0 << any
                                                      << 6.0 << QDate(2026, 3, 11) << false << 0;
        QTest::newRow("order number in another case") << "f" << "p1" << "00000001" << "0000a" << 10.0 << 0 << own
                                                      << 10.0 << QDate(2026, 3, 5) << true << 0;
    }
    void figures()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, pedido);
        QFETCH(QString, codigo);
        QFETCH(QString, fornecedor);
        QFETCH(double, qtdade);
        QFETCH(int, dueInDays);
        QFETCH(int, scope);
        // The due date is reckoned from today, so the expected 5 or -3 does not hang on the day of
        // the run; 0 becomes an invalid QDate.
        dm::supply::RequestLine l{tipo, pedido, codigo, fornecedor, qtdade,
                                  dueInDays ? tav::today().addDays(dueInDays) : QDate()};
        // A second line of the other table in the same call: one statement per table.
        dm::supply::RequestLine other{tipo == "I" ? "F" : "I", "P3", "00000003", "0000A", 1, {}};
        QVector<dm::supply::Figures> out;
        db::resetStatementCount(tdb->db());
        // The same line goes in twice, around one of the other table: results must keep the input
        // order, and a repeated line must get the full figures again.
        QVERIFY(dm::supply::figures(tdb->db(), {l, other, l}, Scope(scope), &out));
        QCOMPARE(db::statementCount(tdb->db()), 2);
        QCOMPARE(out.size(), 3);
        QTEST(out[0].qtdFornece, "qtdFornece");
        QTEST(out[0].dataFornece, "dataFornece");
        QTEST(out[0].recebido, "recebido");
        QTEST(out[0].atraso, "atraso");
        QCOMPARE(out[2].qtdFornece, out[0].qtdFornece);
    }

    // Thousands of lines, most of orders nobody delivered: still one statement per
    // table, and the figures of the delivered ones unchanged.
    void manyLines()
    {
        QVector<dm::supply::RequestLine> lines;
        for (int i = 0; i < 3000; ++i)
            lines.push_back({i % 2 ? "F" : "I", QStringLiteral("X%1").arg(i / 2), QStringLiteral("%1").arg(i % 700, 8, 10, QChar('0')),
                             "0000A", 1, {}});
        lines.push_back({"F", "P1", "00000001", "0000A", 10, {}});
        lines.push_back({"I", "p3", "00000003", "0000A", 5, {}});
        QVector<dm::supply::Figures> out;
        db::resetStatementCount(tdb->db());
        QVERIFY(dm::supply::figures(tdb->db(), lines, Scope::Own, &out));
        QCOMPARE(db::statementCount(tdb->db()), 2);
        QCOMPARE(out[3000].qtdFornece, 10.0);
        QCOMPARE(out[3001].qtdFornece, 2.0);
        double rest = 0;
        for (int i = 0; i < 3000; ++i)
            rest += out[i].qtdFornece;
        // The quantities in the tables are all positive, so a sum of zero means that no
        // undelivered line picked up a purchase.
        QCOMPARE(rest, 0.0);
    }

    // The keys above are matched by fold: it must agree with the columns' own
    // comparison, plain ASCII (the fast path) and accented text alike.
    void foldAgreesWithServer_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("case and trailing blanks") << "PED-01x  " << "ped-01X";
        QTest::newRow("leading blank counts") << " P1" << "P1";
        QTest::newRow("different ascii") << "P1" << "P2";
        QTest::newRow("accents") << "Ação Única" << "acao unica ";
        QTest::newRow("accented against plain") << "É1" << "e1";
        QTest::newRow("tab is no blank") << "P1\t" << "P1";
    }
    void foldAgreesWithServer()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        db::Query q(tdb->db());
        // Both sides are cast to utf8mb3 because a collation applies only to text of its own
        // charset. This one ignores case, accents and trailing blanks.
        QVERIFY(q.run("SELECT CAST(:a AS CHAR CHARACTER SET utf8mb3) COLLATE utf8mb3_general_ci = "
                      "CAST(:b AS CHAR CHARACTER SET utf8mb3) COLLATE utf8mb3_general_ci",
                      {{"a", a}, {"b", b}}) && q.next());
        // The server's answer is the expected value, so the data rows carry none; a pair both
        // sides call different passes too.
        QCOMPARE(dm::calc::fold(a) == dm::calc::fold(b), q.value(0).toBool());
    }

    void emptyAndNullOrder()
    {
        QVector<dm::supply::Figures> out;
        db::resetStatementCount(tdb->db());
        QVERIFY(dm::supply::figures(tdb->db(), {}, Scope::Any, &out));
        QCOMPARE(db::statementCount(tdb->db()), 0);
        // A null order number must match nothing, although kind F and code 00000001 do have
        // purchases under P1.
        dm::supply::RequestLine l{"F", QString(), "00000001", "0000A", 1, {}};
        QVERIFY(dm::supply::figures(tdb->db(), {l}, Scope::Any, &out));
        QCOMPARE(out[0].qtdFornece, 0.0);
        QVERIFY(!out[0].recebido);
    }
};

QTEST_GUILESS_MAIN(TestSupply)
#include "test_supply.moc"
