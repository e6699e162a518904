// The reversal of deliveries still waiting for their term: stock back at the
// catalogue and the row's location, exactly that row removed; a row termed by
// another workstation, even while the reversal waits for it, is left alone; a row
// whose item is missing stays, with the reason.
#include "data/Db.h"
#include "returns/exchange/UntermedReversal.h"
#include "tests/exchange/ExchangeFixture.h"

#include <QThread>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::returns;
using namespace tav::test;

class TestUntermedReversal : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    ExchangeFixture fx{{nullptr}};
    FixedClock clock{QDateTime(kToday, QTime(14, 5, 30))};

    // What the custody-term issue does to a pending row.
    QString termSql(const ItemKind &k, int contador) const
    {
        if (k.letter == QLatin1Char('I'))
            return QStringLiteral("UPDATE saidainsumos SET NumeroTermo = 501, TermoI = 'S' WHERE Contador = %1").arg(contador);
        return QStringLiteral("DELETE FROM %1 WHERE contador = %2").arg(itemkind::delivery(k).pendingTable).arg(contador);
    }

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

    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("EPI") << QStringLiteral("E");
        QTest::newRow("tool") << QStringLiteral("F");
        QTest::newRow("misc") << QStringLiteral("I");
    }

    // One row: stock up by its quantity (a location without a stock row gets one), the row gone.
    void reverseOne_data() { kinds_data(); }
    void reverseOne()
    {
        QFETCH(QString, kind);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const int a = fx.pendingDelivery(k, kReturnable, 2.5);
        const int b = fx.pendingDelivery(k, kReturnable, 1);
        UntermedReversal rev(tdb->db());
        const QVector<UntermedRow> rows = rev.linhas(k, kEmp);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].nome, QStringLiteral("Furadeira"));
        QCOMPARE(rows[0].unidade, kind == QLatin1String("I") ? QStringLiteral("UN") : QString());
        const UntermedResult r = rev.estorna(k, a);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(fx.total(k, kReturnable), 12.5);
        QCOMPARE(fx.stockAt(k, kReturnable, kDeposito).toDouble(), 2.5);
        QCOMPARE(fx.deliveries(k), qint64(1));
        QCOMPARE(rev.linhas(k, kEmp).first().contador, b);
        // The same row again: nothing left to reverse, nothing moves.
        const UntermedResult again = rev.estorna(k, a);
        QVERIFY(!again.ok && again.gone);
        QCOMPARE(fx.total(k, kReturnable), 12.5);
    }

    // "Estorna geral": three rows of one item at one location add up; rows under a
    // term are not listed.
    void reverseAll_data() { kinds_data(); }
    void reverseAll()
    {
        QFETCH(QString, kind);
        const ItemKind &k = *itemkind::fromLetter(kind);
        QVector<int> ids;
        for (double q : {1.0, 2.0, 4.0})
            ids << fx.pendingDelivery(k, kReturnable, q);
        fx.pendingDelivery(k, kReturnable, 8, kDeposito, kEmp2);
        if (k.letter == QLatin1Char('I'))
            fx.hold(k, kReturnable, 3); // under a term
        UntermedReversal rev(tdb->db());
        QVector<int> listed;
        for (const UntermedRow &r : rev.linhas(k, kEmp))
            listed << r.contador;
        QCOMPARE(listed, ids);
        const UntermedRun run = rev.estornaGeral(k, listed);
        QVERIFY(!run.failed);
        QCOMPARE(run.reversed, 3);
        QCOMPARE(fx.total(k, kReturnable), 17.0);
        QCOMPARE(fx.stockAt(k, kReturnable, kDeposito).toDouble(), 7.0);
        QCOMPARE(fx.deliveries(k), qint64(1)); // the other employee's
    }

    // An item missing from its catalogue: the row stays and the clerk is told why.
    void missingItemKept_data() { kinds_data(); }
    void missingItemKept()
    {
        QFETCH(QString, kind);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const int gone = fx.pendingDelivery(k, QStringLiteral("00000099"), 2);
        const int ok = fx.pendingDelivery(k, kReturnable, 1);
        UntermedReversal rev(tdb->db());
        const UntermedRun run = rev.estornaGeral(k, {gone, ok});
        QCOMPARE(run.reversed, 1);
        QCOMPARE(run.messages.size(), 1);
        QVERIFY2(run.messages[0].contains(QStringLiteral("00000099")), qPrintable(run.messages[0]));
        QCOMPARE(fx.deliveries(k), qint64(1));
        QCOMPARE(tdb->count(k.stockTable, QStringLiteral("Codigo = '00000099'")), qint64(0));
        QCOMPARE(fx.total(k, kReturnable), 11.0);
    }

    // Termed by another workstation after the list was read: nothing is written.
    void termedElsewhere_data() { kinds_data(); }
    void termedElsewhere()
    {
        QFETCH(QString, kind);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const int c = fx.pendingDelivery(k, kReturnable, 3);
        UntermedReversal rev(tdb->db());
        QCOMPARE(rev.linhas(k, kEmp).size(), 1);
        {
            QSqlDatabase other = tdb->connect(QStringLiteral("other"));
            QSqlQuery q(other);
            QVERIFY2(q.exec(termSql(k, c)), qPrintable(q.lastError().text()));
        }
        const UntermedResult r = rev.estorna(k, c, kReturnable);
        QVERIFY(!r.ok && r.gone);
        QVERIFY(r.message.contains(kReturnable));
        QCOMPARE(fx.total(k, kReturnable), 10.0);
        QCOMPARE(tdb->count(k.stockTable), qint64(0));
        if (k.letter == QLatin1Char('I'))
            QCOMPARE(tdb->count(QStringLiteral("saidainsumos"), QStringLiteral("NumeroTermo = 501 AND Quantidade = 3")), qint64(1));
    }

    // The other workstation holds the row while it terms it; the reversal waits for it
    // and then finds the row gone: stock stays, the termed row stays.
    void termedWhileWaiting_data() { kinds_data(); }
    void termedWhileWaiting()
    {
        QFETCH(QString, kind);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const int c = fx.pendingDelivery(k, kReturnable, 3);
        const ItemKindDelivery &d = itemkind::delivery(k);
        QSqlDatabase other = tdb->connect(QStringLiteral("term"));
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("START TRANSACTION")));
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM %1 WHERE %2 = %3 FOR UPDATE").arg(d.pendingTable, d.pendingCounter).arg(c)));
        QVERIFY(q.exec(termSql(k, c)));

        UntermedResult r;
        const db::Params params = tdb->params();
        std::unique_ptr<QThread> th(QThread::create([&] {
            {
                QSqlDatabase dbc = db::connect(QStringLiteral("rev"), params);
                r = UntermedReversal(dbc).estorna(k, c);
            }
            db::disconnect(QStringLiteral("rev"));
        }));
        th->start();
        QVERIFY(!th->wait(700)); // waiting on the term's lock
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
        QVERIFY(th->wait(60000));
        QVERIFY2(!r.ok && !r.failed, qPrintable(r.message));
        QCOMPARE(fx.total(k, kReturnable), 10.0);
        QVERIFY(fx.stockAt(k, kReturnable, kDeposito).isNull() || fx.stockAt(k, kReturnable, kDeposito).toDouble() == 0.0);
    }
};

QTEST_GUILESS_MAIN(TestUntermedReversal)
#include "test_untermedreversal.moc"
