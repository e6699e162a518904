// The loan lists and the movements query on a small fixture: each filter keeps
// exactly its rows, names come from their tables, typed text stays data.
#include "data/Db.h"
#include "data/ItemKind.h"
#include "loans/core/LoanQueries.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::loans;

namespace {
// The numbers keep the order of the rows, so one string comparison checks both which loans came
// back and how they were sorted. No rows gives an empty string.
QString numbers(const QList<LoanLine> &rows)
{
    QStringList out;
    for (const LoanLine &l : rows)
        out << QString::number(l.numero);
    return out.join(',');
}
} // namespace

// One database serves all the tests: initTestCase fills it once and cleanupTestCase drops it. The
// expected strings are tied to those rows, so a new loan in the fixture can change several of
// them. If a check in initTestCase fails, QtTest skips the test functions.
class TestLoanQueries : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO ecorrelatas (Codigo, Nome) VALUES ('001', 'Alfa'), ('002', 'Beta')"));
        // Number 00000012 exists under both entities, so only number and entity together name a
        // holder. The 002 row goes in first, so insertion order alone would not put 001 first in
        // holders().
        QVERIFY(tdb->exec("INSERT INTO funciconexo (Matricula, Empresa, Nome) VALUES ('00000012', '002', 'Rui B'), "
                          "('00000012', '001', 'Rui'), ('00000020', '001', 'Ana')"));
        // The item code is the same in epi and itens, so the name depends on Tipo: E leads to
        // Luva, F to Martelo.
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000012', 'Luva')"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000012', 'Martelo')"));
        // 1..6: lent, termed, returned on 10/03, returned on 11/03, another entity, a holder gone.
        QVERIFY(tdb->exec(
            "INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, NumResp, DataDevol) VALUES "
            "(1, '00000012', '001', '00000012', 'E', 1, '2026-03-01', NULL, NULL), "
            "(2, '00000012', '001', '00000012', 'F', 1, '2026-03-02', 4, NULL), "
            "(3, '00000020', '001', '00000012', 'E', 1, '2026-03-03', 5, '2026-03-10'), "
            "(4, '00000020', '001', '00000012', 'E', 1, '2026-03-04', 5, '2026-03-11'), "
            "(5, '00000012', '002', '00000012', 'E', 1, '2026-03-05', NULL, NULL), "
            "(6, '00000099', '001', '00000012', 'E', 1, '2026-03-06', NULL, NULL)"));
    }
    void cleanupTestCase() { tdb.reset(); }

    void holders()
    {
        LoanQueries q(tdb->db());
        // The number is passed short, while the table holds it as 00000012; the lookup has to
        // match the two.
        const auto first = q.firstHolder("12");
        QVERIFY(first);
        QCOMPARE(first->empresa, QStringLiteral("001"));
        QCOMPARE(first->nomeEntidade, QStringLiteral("Alfa"));
        QCOMPARE(q.entitiesOf("12").size(), 2);
        QCOMPARE(q.entitiesOf("12").at(1).nome, QStringLiteral("Beta"));
        QCOMPARE(q.holder("12", "002")->nome, QStringLiteral("Rui B"));
        // Number 20 is stored under 001 only, so asking for it under 002 must find nothing.
        QVERIFY(!q.holder("20", "002"));
        QVERIFY(!q.firstHolder("99"));
    }

    // Cancel and return lists by state: a returned loan is in neither.
    void lists()
    {
        LoanQueries q(tdb->db());
        // Loan 6 is listed here although its holder has no row, unlike in movements.
        QCOMPARE(numbers(q.inState(itemkind::epis(), LoanState::Lent)), QStringLiteral("1,5,6"));
        QCOMPARE(numbers(q.inState(itemkind::tools(), LoanState::Termed)), QStringLiteral("2"));
        QCOMPARE(numbers(q.ofHolder(itemkind::epis(), LoanState::Lent, "12", "001")), QStringLiteral("1"));
        // Loans 3 and 4 of this holder have a NumResp but also a DataDevol, so they no longer
        // count as termed.
        QCOMPARE(numbers(q.ofHolder(itemkind::epis(), LoanState::Termed, "20", "001")), QString());
        const QList<LoanLine> l = q.ofHolder(itemkind::tools(), LoanState::Termed, "12", "001");
        QCOMPARE(l.at(0).nomeItem, QStringLiteral("Martelo"));
        QCOMPARE(l.at(0).nomeTitular, QStringLiteral("Rui"));
    }

    void movements_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QString>("expected");
        // Under entity Alfa, Ana (3,4) sorts before Rui (1,2), and Beta's loan 5 comes last, hence
        // 3,4,1,2,5.
        const int all = MovementFilter::AllDates, loan = MovementFilter::ByLoanDate, back = MovementFilter::ByReturnDate;
        // Every loan by entity, then holder name; a loan whose holder is gone never shows.
        QTest::newRow("everything") << all << QDate() << QDate() << "" << "" << "" << "3,4,1,2,5";
        QTest::newRow("holder 001 00000012 under every entity") << all << QDate() << QDate() << "" << "001"
                                                                << "00000012" << "1,2";
        QTest::newRow("entity 002") << all << QDate() << QDate() << "" << "002" << "" << "5";
        QTest::newRow("tools") << all << QDate() << QDate() << "F" << "" << "" << "2";
        // Both limits are inclusive, and loans with no DataDevol stay out.
        QTest::newRow("return dates, both ends") << back << QDate(2026, 3, 10) << QDate(2026, 3, 11) << "" << ""
                                                 << "" << "3,4";
        QTest::newRow("return dates, one day") << back << QDate(2026, 3, 11) << QDate(2026, 3, 11) << "" << ""
                                               << "" << "4";
        // Sorted by entity and holder these would read 3,4,2, so this row also pins a different
        // order for loan dates.
        QTest::newRow("loan dates") << loan << QDate(2026, 3, 2) << QDate(2026, 3, 4) << "" << "" << "" << "2,3,4";
        // Pasted into the SQL text, this value would make the condition true for every row; bound
        // as data it matches no entity.
        QTest::newRow("typed quote") << all << QDate() << QDate() << "" << "0' OR '1'='1" << "" << "";
    }
    void movements()
    {
        QFETCH(int, period);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(QString, kind);
        QFETCH(QString, empresa);
        QFETCH(QString, matricula);
        QFETCH(QString, expected);
        MovementFilter f;
        f.period = MovementFilter::Period(period);
        f.de = de;
        f.ate = ate;
        // A null kind means both kinds are wanted.
        f.kind = kind.isEmpty() ? nullptr : itemkind::fromLetter(kind);
        f.empresa = empresa;
        f.matricula = matricula;
        QString error;
        const QList<LoanLine> rows = LoanQueries(tdb->db()).movements(f, &error);
        // Checked before the rows, because a failed query with no rows would otherwise pass where
        // the expected string is empty.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(numbers(rows), expected);
        for (const LoanLine &l : rows) {
            QVERIFY(!l.nomeTitular.isEmpty());
            QCOMPARE(l.nomeItem, l.tipo == "F" ? QStringLiteral("Martelo") : QStringLiteral("Luva"));
        }
        // Read in pages of two, the same rows in the same order.
        QList<LoanLine> paged;
        // A page shorter than two ends the loop: five rows read as 2, 2 and 1, while exactly two
        // rows need a second, empty page. The pages only add up if the sort order is the same on
        // each call, even between loans of one holder.
        for (int offset = 0;; offset += 2) {
            const QList<LoanLine> page = LoanQueries(tdb->db()).movements(f, &error, 2, offset);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            paged += page;
            if (page.size() < 2)
                break;
        }
        QCOMPARE(numbers(paged), expected);
    }
};

QTEST_GUILESS_MAIN(TestLoanQueries)
#include "test_loanqueries.moc"
