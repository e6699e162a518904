// The unit claim inside a recording's transaction: the unit row locked, its status
// computed again, a typed refusal naming the state.
#include "data/Db.h"
#include "data/status/UnitClaim.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::status;

// Claims units through claimUnit() inside open transactions and checks the refusal, the state and
// the message it returns. initTestCase() stores one item with four units: two free, one in custody
// and one demobilised. The states() table only reads them, while claimHoldsTheUnitRow() commits a
// custody row for F4 and takenCheck() registers an extra rule that hits F1. Those two change what
// later claims see, so the slots rely on Qt Test running them in the order they are declared.
class TestUnitClaim : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000001', 'Furadeira')"));
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, desmobilizado) VALUES "
                          "('00000001', 'F1', 'N'), ('00000001', 'F2', 'N'), ('00000001', 'F3', 'S'), ('00000001', 'F4', 'N')"));
        // F2's own row is like F1's; this custody row alone makes it "Em uso".
        QVERIFY(tdb->exec("INSERT INTO envioferramenta (Codigo, Patrimonio, Data, Hora, Matricula, Contrato) "
                          "VALUES ('00000001', 'F2', '2026-03-10', '10:00', '00000001', 'CT1')"));
    }

    void states_data()
    {
        QTest::addColumn<QString>("patrimonio");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        const QStringList def{texts::ADisposicao};
        QTest::newRow("free") << "F1" << def << int(Claim::None) << texts::ADisposicao << "";
        QTest::newRow("in custody") << "F2" << def << int(Claim::NotAvailable) << texts::EmUso
                                    << "Patrimônio F2 está Em uso!";
        QTest::newRow("demobilised") << "F3" << def << int(Claim::NotAvailable) << texts::Desmobilizado
                                     << "Patrimônio F3 está Desmobilizado!";
        // The same unit as "in custody" above, with the opposite outcome: the accepted list
        // decides, and the state is still reported.
        QTest::newRow("taken back: custody accepted") << "F2" << QStringList{texts::EmUso} << int(Claim::None)
                                                      << texts::EmUso << "";
        QTest::newRow("unknown") << "F9" << def << int(Claim::NotFound) << "" << "Patrimônio F9 não cadastrado!";
    }
    void states()
    {
        QFETCH(QString, patrimonio);
        QFETCH(QStringList, accepted);
        QFETCH(int, refusal);
        QFETCH(QString, state);
        QFETCH(QString, message);
        // Left uncommitted: the claim needs an open transaction only to hold its row lock.
        db::Transaction tx(tdb->db());
        const Claim c = claimUnit(tdb->db(), ItemKind::Tool, {QStringLiteral("00000001"), patrimonio}, accepted);
        QCOMPARE(int(c.refusal), refusal);
        QCOMPARE(c.state, state);
        QCOMPARE(c.message(), message);
        QCOMPARE(c.ok(), refusal == int(Claim::None));
    }

    // While one recording holds the claim, another workstation's claim of the same
    // unit waits; once the first committed its custody row, the second sees "Em uso".
    void claimHoldsTheUnitRow()
    {
        // A row lock does not block the connection that holds it, so the rival claim needs a
        // session of its own.
        QSqlDatabase other = tdb->connect(QStringLiteral("other"));
        // InnoDB waits 50 seconds by default; one second keeps the test short.
        db::Query(other).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
        {
            db::Transaction first(tdb->db());
            QVERIFY(claimUnit(tdb->db(), ItemKind::Tool, {QStringLiteral("00000001"), QStringLiteral("F4")}).ok());
            {
                // The inner block ends this transaction while the first is still open, so the
                // later claim on the same connection starts afresh and can read the committed
                // custody row.
                db::Transaction second(other);
                const Claim c = claimUnit(other, ItemKind::Tool, {QStringLiteral("00000001"), QStringLiteral("F4")});
                // Running out of lock wait says nothing about the unit, so it comes back as a
                // database error that may be retried, not as "not available".
                QCOMPARE(int(c.refusal), int(Claim::DatabaseError));
                QVERIFY(db::isRetryable(c.error));
            }
            // Written on the first connection, inside the transaction that holds the claim, so
            // lock and custody row end together at the commit.
            QVERIFY(db::Query(tdb->db()).exec(QStringLiteral(
                "INSERT INTO envioferramenta (Codigo, Patrimonio, Data, Hora, Matricula, Contrato) "
                "VALUES ('00000001', 'F4', '2026-03-11', '10:00', '00000002', 'CT1')")));
            QVERIFY(first.commit());
        }
        db::Transaction second(other);
        const Claim c = claimUnit(other, ItemKind::Tool, {QStringLiteral("00000001"), QStringLiteral("F4")});
        QCOMPARE(int(c.refusal), int(Claim::NotAvailable));
        QCOMPARE(c.state, texts::EmUso);
    }

    // A later subsystem's reason for a unit to count as taken.
    void takenCheck()
    {
        // Returning nullopt means no objection. Nothing in this test removes the check again, so
        // the "free" row of states(), which also claims F1, has to run before it.
        addTakenCheck([](QSqlDatabase, ItemKind, const UnitKey &u) -> std::optional<QString> {
            if (u.patrimonio == QLatin1String("F1"))
                return texts::Reservada;
            return std::nullopt;
        });
        db::Transaction tx(tdb->db());
        const Claim c = claimUnit(tdb->db(), ItemKind::Tool, {QStringLiteral("00000001"), QStringLiteral("F1")});
        QCOMPARE(int(c.refusal), int(Claim::NotAvailable));
        QCOMPARE(c.state, texts::Reservada);
    }
};

QTEST_GUILESS_MAIN(TestUnitClaim)
#include "test_unitclaim.moc"
