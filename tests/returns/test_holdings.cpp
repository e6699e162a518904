// The lists of what employees hold: keyset pages walk every listed row once, in
// the list's order, one statement a page; the chosen-rows list; the term look-up.
#include "data/Db.h"
#include "returns/core/HoldingsQuery.h"
#include "tests/returns/ReturnFixture.h"

#include <QSet>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::returns;
using namespace tav::test;

// Checks HoldingsQuery against rows made through ReturnFixture. initTestCase has to hand the
// database to fx before anything else, because init() resets the tables through it ahead of each
// test function and each data row. The clock stands still at kToday, which gives the days in use
// fixed answers.
class TestHoldings : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    ReturnFixture fx{nullptr};
    FixedClock clock{QDateTime(kToday, QTime(9, 0))};

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        fx.tdb = tdb.get();
        Clock::install(&clock);
    }
    void cleanupTestCase()
    {
        Clock::install(nullptr);
        tdb.reset();
    }
    void init() { QVERIFY(fx.reset()); }

    void pagesWalkEveryRowOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<int>("pageSize");
        for (const char *k : {"F", "E", "I"}) {
            QTest::addRow("%s everyone, pages of 7", k) << QString::fromLatin1(k) << kTodos << 7;
            QTest::addRow("%s one employee, pages of 3", k) << QString::fromLatin1(k) << kEmp << 3;
            QTest::addRow("%s everyone, one page", k) << QString::fromLatin1(k) << kTodos << 500;
        }
    }
    void pagesWalkEveryRowOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, matricula);
        QFETCH(int, pageSize);
        const ItemKind &k = *itemkind::fromLetter(kind);
        // Many rows on the same dates and codes, some without a date, a consumable, and
        // (misc) rows not under a term: the order's ties and the filter at once.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Nome, Consumivel) VALUES ('00000003', 'Alicate', 'N'), "
                                         "('00000004', 'Sem marca', NULL)").arg(k.catalogue)));
        QSet<int> listed;
        // Of the 40 rows, the 13 with i % 3 == 2 are consumables, so everyone's list should hold
        // 27. kEmp gets the odd i: 20 rows less 6 consumables, so 14. Pages of 7 then run 7, 7, 7,
        // 6 and pages of 3 run 3, 3, 3, 3, 2.
        for (int i = 0; i < 40; ++i) {
            const QString code = i % 3 == 0 ? kReturnable : i % 3 == 1 ? QStringLiteral("00000003") : kConsumable;
            const QDate d = i % 7 == 0 ? QDate() : kToday.addDays(-(i % 4));
            const int c = fx.hold(k, code, 1, d, i % 2 ? kEmp : kEmp2);
            if (code != kConsumable && (matricula == kTodos || i % 2))
                listed.insert(c);
        }
        fx.hold(k, QStringLiteral("00000004"), 1); // Consumivel NULL: not listed either
        if (k.letter == QLatin1Char('I')) {
            const int c = fx.hold(k, kReturnable, 1);
            QVERIFY(tdb->exec(QStringLiteral("UPDATE saidainsumos SET TermoI = 'N' WHERE Contador = %1").arg(c)));
        }

        HoldingsQuery q(tdb->db());
        QCOMPARE(q.count(k, matricula).value_or(-1), qint64(listed.size()));
        QList<HoldingRow> all;
        std::optional<HoldingKey> after;
        for (int guard = 0; guard < 100; ++guard) {
            // Reset just before the call, so the limit of two statements applies to this page
            // alone. A look-up per listed row would exceed it.
            db::resetStatementCount(tdb->db());
            const auto page = q.page(k, matricula, pageSize, after);
            QVERIFY(page);
            QVERIFY(db::statementCount(tdb->db()) <= 2);
            all += *page;
            // A short page ends the walk. An empty page is short too, so last() below is not
            // reached with an empty list. The guard of 100 stops a key that fails to advance from
            // looping without end.
            if (page->size() < pageSize)
                break;
            after = HoldingsQuery::keyOf(page->last());
        }
        QSet<int> seen;
        for (int i = 0; i < all.size(); ++i) {
            QVERIFY2(!seen.contains(all[i].row.contador), "a row listed twice");
            seen.insert(all[i].row.contador);
            if (i == 0)
                continue;
            const CustodyRow &a = all[i - 1].row, &b = all[i].row;
            // Newest first, rows without a date last, then employee (everyone), code, counter.
            const auto key = [&](const CustodyRow &r) {
                // The Julian day is negated so that a newer date gives a smaller number and sorts
                // first. A null date takes 1, which is above the negative values, and so lands
                // last. For one employee the matricula part is a constant empty string, and ties
                // on the date go straight to the code.
                return std::make_tuple(r.data.isValid() ? -r.data.toJulianDay() : 1LL,
                                       matricula == kTodos ? r.matricula : QString(), r.codigo, r.contador);
            };
            QVERIFY2(key(a) < key(b), qPrintable(QStringLiteral("order broken at %1").arg(i)));
        }
        // Comparing the sets works both ways: no expected row is missing, and no row the filter
        // should drop got in.
        QCOMPARE(seen, listed);
        QCOMPARE(all.first().nomeEmpregado.isEmpty(), false);
        QCOMPARE(all.first().nomeItem.isEmpty(), false);
    }

    // Days in use and left, as the lists show them.
    void lifeFigures()
    {
        const ItemKind &k = itemkind::epis();
        const int today = fx.hold(k, kReturnable, 1, kToday);
        const int old = fx.hold(k, kReturnable, 1, kToday.addDays(-40));
        QVERIFY(tdb->exec(QStringLiteral("UPDATE envioepi SET VidaUtil = 30 WHERE contador = %1").arg(old)));
        QVERIFY(tdb->exec(QStringLiteral("UPDATE envioepi SET VidaUtil = 0 WHERE contador = %1").arg(today)));
        const auto rows = HoldingsQuery(tdb->db()).page(k, kEmp, 10);
        QVERIFY(rows && rows->size() == 2);
        QCOMPARE(rows->at(0).row.contador, today);
        // A row delivered today counts as one day in use, not zero. With VidaUtil at 0 the days
        // left stay 0 instead of becoming 0 - 1 = -1, while vidaPadrao still gives the 30 seeded
        // in the catalogue.
        QCOMPARE(rows->at(0).vidaUso, 1);
        QCOMPARE(rows->at(0).vidaResta, 0);
        QCOMPARE(rows->at(0).vidaPadrao.toInt(), 30);
        // Here the row's own VidaUtil counts: 30 - 40 = -10, so an overdue item shows negative
        // days left.
        QCOMPARE(rows->at(1).vidaUso, 40);
        QCOMPARE(rows->at(1).vidaResta, -10);
    }

    void firstRowOfTheItem()
    {
        const ItemKind &k = itemkind::tools();
        fx.hold(k, kReturnable, 1, kToday.addDays(-3));
        const int newest = fx.hold(k, kReturnable, 1, kToday.addDays(-1));
        fx.hold(k, kReturnable, 1, kToday, kEmp2);
        HoldingsQuery q(tdb->db());
        // The row dated today belongs to kEmp2, so yesterday's row is the newest of kEmp. A
        // catalogue code the employee does not hold and a code missing from the catalogue both
        // give an empty result.
        QCOMPARE(q.first(k, kEmp, kReturnable)->row.contador, newest);
        QVERIFY(!q.first(k, kEmp, kConsumable));
        QVERIFY(!q.first(k, kEmp, QStringLiteral("00000077")));
    }

    void chosenRowsList()
    {
        const ItemKind &misc = itemkind::miscellaneous();
        fx.hold(misc, kReturnable, 2, kToday, kEmp, kDeposito, QStringLiteral("B"));
        fx.hold(misc, kReturnable, 0, kToday); // a misc row with nothing left is not listed
        fx.hold(misc, kConsumable, 1, kToday);
        // Inserted after "B" yet expected first, so the order cannot come from the counter. TermoI
        // is then set to NULL and the row is still expected, whereas the paged list leaves out a
        // misc row marked 'N'.
        const int untermed = fx.hold(misc, kReturnable, 1, kToday, kEmp, kDeposito, QStringLiteral("A"));
        QVERIFY(tdb->exec(QStringLiteral("UPDATE saidainsumos SET TermoI = NULL WHERE Contador = %1").arg(untermed)));
        auto lines = HoldingsQuery(tdb->db()).linhasEscolha(misc, kEmp);
        QVERIFY(lines);
        QCOMPARE(lines->size(), 2);
        QCOMPARE(lines->at(0).row.contador, untermed); // by name, then asset number
        QCOMPARE(lines->at(0).text, QStringLiteral("19/12/2026 08:30 00000001 Furadeira A(Depósito)"));
        const ItemKind &tools = itemkind::tools();
        fx.hold(tools, kReturnable, 0, kToday); // a tool row with 0 is listed
        lines = HoldingsQuery(tdb->db()).linhasEscolha(tools, kEmp);
        QCOMPARE(lines->size(), 1);
        // Without an asset number a second space stands before the bracket, where the line above
        // has "A" after a single space.
        QCOMPARE(lines->at(0).text, QStringLiteral("19/12/2026 08:30 00000001 Furadeira  (Depósito)"));
    }

    void byTermNumber_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("termo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("error");
        QTest::newRow("EPI found") << "E" << 77 << kReturnable << "";
        QTest::newRow("tool found") << "F" << 77 << kReturnable << "";
        QTest::newRow("misc found") << "I" << 77 << kReturnable << "";
        QTest::newRow("EPI term missing") << "E" << 78 << kReturnable << "Termo de EPI não encontrado!";
        QTest::newRow("tool term missing") << "F" << 78 << kReturnable << "Termo de Ferramenta não encontrado!";
        QTest::newRow("misc term missing") << "I" << 78 << kReturnable << "Termo de itens diversos não encontrado!";
        // From here the term exists and the code fails: first a code the catalogue lacks, then a
        // catalogue code with no custody row for the employee.
        QTest::newRow("EPI not registered") << "E" << 77 << "00000077" << "EPI não cadastrado!";
        QTest::newRow("tool not registered") << "F" << 77 << "00000077" << "Ferramenta não cadastrada!";
        QTest::newRow("EPI not delivered") << "E" << 77 << kConsumable << "Envio de EPI não encontrado!";
        QTest::newRow("misc not delivered") << "I" << 77 << kConsumable << "Envio de Item não encontrado!";
        QTest::newRow("employee gone") << "F" << 79 << kReturnable << "Empregado não encontrado!";
    }
    void byTermNumber()
    {
        QFETCH(QString, kind);
        QFETCH(int, termo);
        QFETCH(QString, codigo);
        QFETCH(QString, error);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const int c = fx.hold(k, kReturnable, 3);
        const QString reg = itemkind::returns(k).registerTable;
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(reg)));
        // Term 78 is registered, but with Tipo 'D', so the tool and EPI rows that expect it to be
        // missing show that the type counts as well as the number. Term 79 has the right type and
        // an employee absent from empregados. reset() does not name the register table, which is
        // why it is emptied here first.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Tipo, Numero, Matricula) VALUES ('R', 77, '%2'), ('D', 78, '%2'), "
                                         "('R', 79, '00000555')").arg(reg, kEmp)));
        if (k.letter == QLatin1Char('I') && termo == 79)
            QSKIP("misc terms are found through their rows");
        const HoldingsQuery::TermLookup r = HoldingsQuery(tdb->db()).porTermo(k, termo, codigo);
        QCOMPARE(r.error, error);
        if (error.isEmpty()) {
            QCOMPARE(r.matricula, kEmp);
            QCOMPARE(r.row.contador, c);
            QCOMPARE(r.item.ultimoValor, 10.5);
        }
    }
};

QTEST_GUILESS_MAIN(TestHoldings)
#include "test_holdings.moc"
