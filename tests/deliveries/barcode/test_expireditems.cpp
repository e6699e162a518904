// Held items with expired dates: the EPI filter, every tool and miscellaneous row,
// the kind by its letter only, the title, and which rows are painted red (a return
// date of 30/12/1899 counts as none; a CA validity of 30/12/1899 paints).
#include "deliveries/barcode/ExpiredItems.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::deliveries;

namespace {
// Passed as the current day to each itensVencidos and pintaVermelho call, so no expected result
// depends on the machine's clock.
const QDate kToday(2026, 12, 19);
// Gives a complete SQL literal, quotes included, so the statement must not quote it again:
// 2026-12-19 becomes '2026-12-19', while an invalid QDate becomes a bare NULL.
QString d(const QDate &x) { return x.isValid() ? QStringLiteral("'%1'").arg(x.toString(Qt::ISODate)) : QStringLiteral("NULL"); }
}

class TestExpiredItems : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // A failing QVERIFY in here returns only from this helper; the calling test is marked failed
    // but runs on.
    void epiRow(const QDate &data, int vida, const QDate &dtVenceCA, const QDate &dtDevolver)
    {
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, VidaUtil, CA, DtVenceCA, "
                                         "Dtdevolver, NumeroResp) VALUES ('00000001', '00000020', %1, '08:00', 1, %2, '111', %3, %4, 7)")
                              .arg(d(data)).arg(vida).arg(d(dtVenceCA), d(dtDevolver))));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // These register rows supply the names the tests expect and stay for the whole run, since
        // init() empties only the three delivery tables.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001', 'Ana Souza', '')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000020', 'Luva')"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000040', 'Gerador')"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome) VALUES ('00000030', 'Pilha')"));
    }
    void init() { QVERIFY(tdb->truncate({"envioepi", "envioferramenta", "saidainsumos"})); }

    void epiFilterAndPainting_data()
    {
        QTest::addColumn<QDate>("dtVenceCA");
        QTest::addColumn<QDate>("dtDevolver");
        QTest::addColumn<int>("vida");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("red");
        // The delivery is ten days back, on 2026-12-09, so a life of 30 ends on 2027-01-08. The
        // none date is a valid QDate, so d() writes it as a real date and not as NULL.
        const QDate ca = kToday.addYears(1), ret = kToday.addMonths(1), none(1899, 12, 30);
        QTest::newRow("nothing reached") << ca << ret << 30 << false << false;
        QTest::newRow("no return date") << ca << QDate() << 30 << true << false;
        QTest::newRow("return date written as none") << ca << none << 30 << true << false;
        // The boundary case: a return date equal to today already counts as reached.
        QTest::newRow("return date reached") << ca << kToday << 30 << true << true;
        QTest::newRow("CA expired") << kToday.addDays(-1) << ret << 30 << true << true;
        QTest::newRow("CA 30/12/1899") << none << ret << 30 << true << true;
        // Listed although its return date is a month ahead: a NULL validity is enough to pass the
        // filter, yet not to paint.
        QTest::newRow("no CA validity") << QDate() << ret << 30 << true << false;
        // 2026-12-09 plus 10 days is today, and the last day of life already paints. With the CA
        // good for a year and no return date, only the life can turn this row red.
        QTest::newRow("life ends today") << ca << QDate() << 10 << true << true;
    }
    void epiFilterAndPainting()
    {
        QFETCH(QDate, dtVenceCA);
        QFETCH(QDate, dtDevolver);
        QFETCH(int, vida);
        QFETCH(bool, listed);
        QFETCH(bool, red);
        epiRow(kToday.addDays(-10), vida, dtVenceCA, dtDevolver);
        const ExpiredList l = itensVencidos(tdb->db(), "00000001", "E", kToday);
        QVERIFY(l.ok);
        QVERIFY(l.showCA);
        QCOMPARE(l.titulo, QStringLiteral("Consulta itens em poder: Ana Souza"));
        QCOMPARE(l.rows.size(), listed ? 1 : 0);
        // first() must not be called on an empty list, so the row's checks run only where a row is
        // expected.
        if (listed) {
            const HeldItem &h = l.rows.first();
            QCOMPARE(h.nome, QStringLiteral("Luva"));
            QCOMPARE(h.numeroResp, 7);
            // The end of life is delivery day plus life: with 30 it is today plus 20.
            QCOMPARE(h.dtVenceVU, kToday.addDays(-10 + vida));
            QCOMPARE(pintaVermelho(h, kToday), red);
        }
    }

    // Tools and miscellaneous items are not filtered; a pending miscellaneous row has
    // term number 0; the word instead of the letter lists nothing.
    void otherKinds()
    {
        // Delivered yesterday with a life of 365 days, so nothing on this row has run out, and it
        // must be listed all the same.
        QVERIFY(tdb->exec("INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Quantidade, VidaUtil, NumeroResp) VALUES "
                          "('00000001', '00000040', '2026-12-18', '08:00', 1, 365, 3)"));
        QVERIFY(tdb->exec("INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Quantidade, vidautil, NumeroTermo) VALUES "
                          "('00000001', '00000030', '2026-12-18', '08:00', 2, 10, NULL)"));
        ExpiredList l = itensVencidos(tdb->db(), "00000001", "F", kToday);
        QCOMPARE(l.rows.size(), 1);
        QVERIFY(!l.showCA);
        QVERIFY(!pintaVermelho(l.rows.first(), kToday));
        QCOMPARE(l.rows.first().nome, QStringLiteral("Gerador"));
        l = itensVencidos(tdb->db(), "00000001", "I", kToday);
        QCOMPARE(l.rows.size(), 1);
        QCOMPARE(l.rows.first().numeroResp, 0);
        QCOMPARE(l.rows.first().quantidade, 2.0);
        // A tool row is in the table and "Ferramenta" begins with F, so the empty list shows that
        // the whole string is compared, not its first letter. The last entry is a null string.
        for (const QString &word : {QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QString()}) {
            l = itensVencidos(tdb->db(), "00000001", word, kToday);
            QVERIFY(l.rows.isEmpty());
            QCOMPARE(l.titulo, QStringLiteral("Consulta itens em poder: Ana Souza"));
        }
        // The title hangs on finding the employee: an unregistered number leaves it empty.
        QVERIFY(itensVencidos(tdb->db(), "00000099", "F", kToday).titulo.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestExpiredItems)
#include "test_expireditems.moc"
