// The steps the registry recordings share, against the real database: a row read
// into fields by type, and a row removed with what holds it as one unit that a
// failure or the test hook leaves whole.
#include "data/Columns.h"
#include "data/Db.h"
#include "registries/core/UnitSteps.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;

namespace {
// A registry result as the organisation registries have it.
struct Outcomes {
    enum class Outcome { Done, NotFound, Error };
    Outcome outcome = Outcome::Error;
    QString error;
    qint64 rowsMoved = 0;
};
} // namespace

class TestRegistrySteps : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    void seed()
    {
        QVERIFY(tdb->exec("DELETE FROM steps_holder"));
        QVERIFY(tdb->exec("DELETE FROM steps_parent"));
        QVERIFY(tdb->exec("INSERT INTO steps_parent (k, nome) VALUES ('A', 'Obra'), ('B', 'Sede')"));
        QVERIFY(tdb->exec("INSERT INTO steps_holder (nome) VALUES ('Obra'), ('Obra'), ('Sede')"));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("CREATE TABLE steps_parent (k VARCHAR(8) PRIMARY KEY, nome VARCHAR(20)) ENGINE=InnoDB"));
        QVERIFY(tdb->exec("CREATE TABLE steps_holder (id INT AUTO_INCREMENT PRIMARY KEY, nome VARCHAR(20)) ENGINE=InnoDB"));
    }
    void cleanupTestCase() { tdb.reset(); }

    // Each column into the field of its place, converted for the field's type; NULL
    // gives the type's empty value.
    void fieldsByType()
    {
        db::Query q(tdb->db());
        QVERIFY(q.run(QStringLiteral("SELECT 7, 'sete', 2.5, 1, DATE '2026-03-04', TIME '08:09:00', NULL, NULL")));
        QVERIFY(q.next());
        int n = -1;
        QString text, empty = QStringLiteral("x");
        double value = 0;
        bool flag = false;
        QDate day;
        QTime time;
        int none = -1;
        db::readFields(q, n, text, value, flag, day, time, empty, none);
        QCOMPARE(n, 7);
        QCOMPARE(text, QStringLiteral("sete"));
        QCOMPARE(value, 2.5);
        QVERIFY(flag);
        QCOMPARE(day, QDate(2026, 3, 4));
        QCOMPARE(time, QTime(8, 9));
        QVERIFY(empty.isEmpty());
        QCOMPARE(none, 0);
        QString third;
        db::readFieldsFrom(q, 2, third);
        QCOMPARE(third, QStringLiteral("2.5"));
    }

    void removal_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stopAt");      // the step the hook stops after; -1: none
        QTest::addColumn<bool>("badStatement"); // the second step fails in the database
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("error");   // "*": any database text
        QTest::addColumn<qint64>("moved");
        QTest::addColumn<int>("holdersLeft");
        QTest::addColumn<int>("parentsLeft");
        QTest::newRow("done") << "A" << -1 << false << int(Outcomes::Outcome::Done) << "" << qint64(2) << 1 << 1;
        QTest::newRow("row gone") << "Z" << -1 << false << int(Outcomes::Outcome::NotFound) << "" << qint64(0) << 3 << 2;
        QTest::newRow("stopped after the first step")
            << "A" << 0 << false << int(Outcomes::Outcome::Error) << "Exclusão interrompida." << qint64(0) << 3 << 2;
        QTest::newRow("statement refused") << "A" << -1 << true << int(Outcomes::Outcome::Error) << "*" << qint64(0) << 3 << 2;
    }
    // The row's value reaches the work; whatever stops the unit leaves every row as
    // it was, moves nothing and tells why.
    void removal()
    {
        QFETCH(QString, key);
        QFETCH(int, stopAt);
        QFETCH(bool, badStatement);
        seed();
        QString seen;
        int calls = 0;
        auto hook = [stopAt](int i) { return i != stopAt; };
        const registry::Removal d = registry::removeRow(
            tdb->db(), stopAt >= 0 ? std::function<bool(int)>(hook) : std::function<bool(int)>(), QStringLiteral("steps_parent"),
            QStringLiteral("k"), key, QStringLiteral("nome"),
            [&](const QVariant &value, registry::StoppableUnit &unit, qint64 *moved, QSqlError *err) {
                ++calls;
                seen = value.toString();
                db::Query clear(tdb->db());
                if (!clear.run(QStringLiteral("DELETE FROM steps_holder WHERE nome = :n"), {{QStringLiteral("n"), value}})) {
                    *err = clear.lastError();
                    return false;
                }
                *moved += clear.numRowsAffected();
                if (!unit.stepped(0))
                    return false;
                db::Query del(tdb->db());
                if (!del.run(badStatement ? QStringLiteral("DELETE FROM steps_missing WHERE k = :k")
                                          : QStringLiteral("DELETE FROM steps_parent WHERE k = :k"),
                             {{QStringLiteral("k"), key}})) {
                    *err = del.lastError();
                    return false;
                }
                return unit.stepped(1);
            });
        Outcomes r;
        registry::settle(r, d);
        QTEST(int(r.outcome), "outcome");
        QFETCH(QString, error);
        if (error == QLatin1String("*"))
            QVERIFY(!r.error.isEmpty() && r.error != QStringLiteral("Exclusão interrompida."));
        else
            QCOMPARE(r.error, error);
        QTEST(r.rowsMoved, "moved");
        QTEST(int(tdb->count("steps_holder")), "holdersLeft");
        QTEST(int(tdb->count("steps_parent")), "parentsLeft");
        QCOMPARE(calls > 0, key == QLatin1String("A"));
        if (calls > 0)
            QCOMPARE(seen, QStringLiteral("Obra"));
    }
};

QTEST_GUILESS_MAIN(TestRegistrySteps)
#include "test_registrysteps.moc"
