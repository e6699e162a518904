// A report of several statements reads one consistent view: a line moved from pending
// to history by another workstation mid-build counts once; nothing is written inside
// the view; it is refused inside an open transaction and leaves the session as it was.
#include "data/Db.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QTest>

#include <optional>

using namespace tav;

namespace {
// The rows these tests insert all carry this code, and sumOf filters on it.
const QString kCode = QStringLiteral("00000042");

// The other workstation terms the line: pending row gone, history row written, at once.
bool termTheLine(QSqlDatabase other)
{
    // One transaction covers both statements, so another session sees the line either pending or
    // in history, not in both or neither at a single moment.
    return db::inTransaction(other, [&](QSqlError *err) {
        db::Query q(other);
        if (!q.run(QStringLiteral("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Quantidade, NumeroTermo) "
                                  "VALUES ('00000001', :c, 'E', '2024-03-05', 1, 7)"),
                   {{QStringLiteral("c"), kCode}})
            || !q.run(QStringLiteral("DELETE FROM aenviarepi WHERE Codigo = :c"), {{QStringLiteral("c"), kCode}})) {
            *err = q.lastError();
            // Returning false rolls back, so a failed delete does not leave the history row
            // behind.
            return false;
        }
        return true;
    });
}

// Sums the quantity of the test's item in one table: 0 when there are no rows, thanks to COALESCE,
// and -1 when the query fails. Callers must rule out -1 before they add sums up.
double sumOf(QSqlDatabase db, const QString &table)
{
    db::Query q(db);
    const QString extra = table == QLatin1String("historicoenvios") ? QStringLiteral(" AND Tipo = 'E'") : QString();
    // The table name goes in as text because a placeholder can stand for a value but not for an
    // identifier.
    if (!q.run(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = :c%2").arg(table, extra),
               {{QStringLiteral("c"), kCode}})
        || !q.next()) {
        qWarning() << q.lastError().text();
        return -1;
    }
    return q.value(0).toDouble();
}

// The numbers start at -1, so a failed query in sessionOf matches neither the 0 nor the 1 that the
// tests compare with.
struct Session {
    QString isolation;
    int autocommit = -1, inTransaction = -1;
};
Session sessionOf(QSqlDatabase db)
{
    QSqlQuery q(db);
    Session s;
    if (q.exec(QStringLiteral("SELECT @@SESSION.tx_isolation, @@autocommit, @@in_transaction")) && q.next())
        s = {q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()};
    return s;
}
} // namespace

// Two connections to one test database play two workstations: the tests read through m_db's own,
// while termTheLine moves the line through m_other. Tests that need the line call pendingLine
// first, which leaves one pending row of quantity 1 and an empty history. Sums from sumOf show
// which moment a read saw, and sessionOf shows whether the server still holds a transaction open.
class TestReadSnapshot : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    QSqlDatabase m_other;

    bool pendingLine()
    {
        return m_db->truncate({QStringLiteral("aenviarepi"), QStringLiteral("historicoenvios")})
            && m_db->exec(QStringLiteral("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Quantidade) "
                                         "VALUES ('00000001', '%1', '2024-03-04', 1)").arg(kCode));
    }

private slots:
    void initTestCase()
    {
        m_db = new test::TestDatabase(QStringLiteral("snap"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // A transaction belongs to its connection, so the second workstation needs one of its own.
        m_other = m_db->connect(QStringLiteral("snap_other"));
        QVERIFY(m_other.isOpen());
    }
    void cleanupTestCase()
    {
        // The handle is dropped first because Qt warns when a connection is removed while a
        // QSqlDatabase copy still refers to it.
        m_other = QSqlDatabase();
        db::disconnect(QStringLiteral("snap_other"));
        delete m_db;
    }
    // Runs after each data row, also when a failed check has left the test early, so the guard set
    // in movedLineCountsOnce does not reach the next test.
    void cleanup() { db::unguardReads(m_db->db().connectionName()); }

    // The build reads one source, the line moves, the build reads the other.
    void movedLineCountsOnce_data()
    {
        QTest::addColumn<bool>("pendingFirst"); // EPIs and tools read pending first, misc history first
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("guarded");      // the main program's connection, watched for stalls
        QTest::addColumn<double>("total");
        // The plain rows show that the move does disturb a build. Pending gives 1, the line moves,
        // history gives 1: total 2. The other way round, history gives 0 and then pending gives 0.
        QTest::newRow("pending first, plain reads: twice") << true << false << false << 2.0;
        QTest::newRow("history first, plain reads: nowhere") << false << false << false << 0.0;
        QTest::newRow("pending first, snapshot") << true << true << false << 1.0;
        QTest::newRow("history first, snapshot") << false << true << false << 1.0;
        QTest::newRow("pending first, snapshot, guarded") << true << true << true << 1.0;
    }
    void movedLineCountsOnce()
    {
        QFETCH(bool, pendingFirst);
        QFETCH(bool, snapshot);
        QFETCH(bool, guarded);
        QVERIFY(pendingLine());
        QSqlDatabase db = m_db->db();
        if (guarded)
            db::guardReads(db);
        // Held in an optional so that the view opens only for the snapshot rows and, when it does,
        // stays open across both reads.
        std::optional<db::ReadSnapshot> view;
        if (snapshot) {
            view.emplace(db);
            QVERIFY2(view->isActive(), qPrintable(view->lastError().text()));
        }
        const QString first = pendingFirst ? QStringLiteral("aenviarepi") : QStringLiteral("historicoenvios");
        const QString second = pendingFirst ? QStringLiteral("historicoenvios") : QStringLiteral("aenviarepi");
        const double a = sumOf(db, first);
        // Must succeed with the view open as well: consistent reads take no row locks that would
        // hold up the other workstation.
        QVERIFY(termTheLine(m_other));
        const double b = sumOf(db, second);
        // Without this a failed read could pass unnoticed: -1 and 1 add up to 0, the total
        // expected by the "nowhere" row.
        QVERIFY(a >= 0 && b >= 0);
        QTEST(a + b, "total");
        if (view) {
            view->end();
            QVERIFY(!view->isActive());
            QCOMPARE(view->lastError().type(), QSqlError::NoError);
        }
        // Once ended, the connection sees the move.
        QCOMPARE(sumOf(db, QStringLiteral("aenviarepi")), 0.0);
        QCOMPARE(sumOf(db, QStringLiteral("historicoenvios")), 1.0);
    }

    // Every way of writing fails inside the view and leaves it open.
    void writeInsideFails_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("statement") << "statement";
        QTest::newRow("db::Transaction") << "transaction";
        QTest::newRow("inTransaction") << "inTransaction";
    }
    void writeInsideFails()
    {
        QFETCH(QString, way);
        QVERIFY(pendingLine());
        QSqlDatabase db = m_db->db();
        const QString insert = QStringLiteral("INSERT INTO historicoenvios (Codigo, Tipo, Quantidade) VALUES ('%1', 'E', 5)").arg(kCode);
        {
            // The inner block ends the view before the closing checks on the table and the
            // session.
            db::ReadSnapshot view(db);
            QVERIFY(view.isActive());
            const double before = sumOf(db, QStringLiteral("aenviarepi"));
            if (way == QLatin1String("statement")) {
                db::Query q(db);
                QVERIFY(!q.exec(insert));
                // The refusal comes from the server itself, which knows the transaction as read
                // only.
                QCOMPARE(db::errorCode(q.lastError()), 1792); // READ ONLY transaction
            } else if (way == QLatin1String("transaction")) {
                // START TRANSACTION commits whatever is open on the connection, so a begin that
                // got through would silently end the view. It has to be refused beforehand.
                db::Transaction tx(db);
                QVERIFY(!tx.isActive());
                QVERIFY(!db::errorText(tx.lastError()).isEmpty());
            } else {
                QString error;
                bool ran = false;
                // The refusal must come before the callback: ran stays false, and the reason
                // arrives in error.
                QVERIFY(!db::inTransaction(db, [&](QSqlError *) { ran = true; return db::Query(db).exec(insert); }, &error));
                QVERIFY(!ran);
                QVERIFY(!error.isEmpty());
            }
            // Still the same view: the other workstation's move stays unseen.
            QVERIFY(termTheLine(m_other));
            // before is 1, the pending row. A read outside the view would give 0 by now.
            QCOMPARE(sumOf(db, QStringLiteral("aenviarepi")), before);
            QVERIFY(view.isActive());
        }
        // Quantity 5 marks the row that the three ways tried to write, apart from the quantity 1
        // that termTheLine inserts.
        QCOMPARE(m_db->count(QStringLiteral("historicoenvios"), QStringLiteral("Quantidade = 5")), qint64(0));
        QCOMPARE(sessionOf(db).inTransaction, 0);
    }

    // Refused while something is open, and what was open is left as it was.
    void refusedInsideTransaction_data()
    {
        QTest::addColumn<QString>("open");
        QTest::newRow("db::Transaction") << "transaction";
        QTest::newRow("inTransaction") << "inTransaction";
        QTest::newRow("another snapshot") << "snapshot";
        QTest::newRow("begun by a statement") << "statement";
    }
    void refusedInsideTransaction()
    {
        QFETCH(QString, open);
        QVERIFY(pendingLine());
        QSqlDatabase db = m_db->db();
        const QString insert = QStringLiteral("INSERT INTO historicoenvios (Codigo, Tipo, Quantidade) VALUES ('%1', 'E', 3)").arg(kCode);
        // Answers with a bool because QVERIFY returns without a value and cannot be used in a
        // lambda that returns one.
        auto tryInside = [&] {
            db::ReadSnapshot inner(db);
            if (inner.isActive() || db::errorText(inner.lastError()).isEmpty())
                return false;
            // The refusal neither ended nor committed what was open.
            return sessionOf(db).inTransaction == 1;
        };
        if (open == QLatin1String("transaction")) {
            db::Transaction tx(db);
            QVERIFY(tx.isActive());
            // The insert makes a stray commit visible: had the refused snapshot committed it, the
            // row of quantity 3 would survive the rollback and be counted below.
            QVERIFY(db::Query(db).exec(insert));
            QVERIFY(tryInside());
            tx.rollback();
        } else if (open == QLatin1String("inTransaction")) {
            bool refused = false;
            QVERIFY(!db::inTransaction(db, [&](QSqlError *) {
                // The insert comes first, so refused becomes true only if there was work open when
                // the snapshot was tried.
                refused = db::Query(db).exec(insert) && tryInside();
                return false; // roll back
            }));
            QVERIFY(refused);
        } else if (open == QLatin1String("snapshot")) {
            // No insert here, as the outer view is read only; that it is still active afterwards
            // is the proof.
            db::ReadSnapshot outer(db);
            QVERIFY(outer.isActive());
            QVERIFY(tryInside());
            QVERIFY(outer.isActive());
        } else {
            // Begun through a bare QSqlQuery, without db::Transaction or db::inTransaction, so the
            // snapshot has to notice a transaction that neither of them started.
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("START TRANSACTION")));
            QVERIFY(q.exec(insert));
            QVERIFY(tryInside());
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        }
        QCOMPARE(m_db->count(QStringLiteral("historicoenvios"), QStringLiteral("Quantidade = 3")), qint64(0));
        QCOMPARE(sessionOf(db).inTransaction, 0);
        // Nothing is left marked open: a snapshot begins now.
        db::ReadSnapshot after(db);
        QVERIFY2(after.isActive(), qPrintable(after.lastError().text()));
    }

    // After the view the session reads committed rows and commits each statement.
    void endRestoresSession_data()
    {
        QTest::addColumn<bool>("byDestructor");
        QTest::newRow("end()") << false;
        QTest::newRow("destructor") << true;
    }
    void endRestoresSession()
    {
        QFETCH(bool, byDestructor);
        QVERIFY(pendingLine());
        QSqlDatabase db = m_db->db();
        {
            db::ReadSnapshot view(db);
            QVERIFY(view.isActive());
            QCOMPARE(sessionOf(db).inTransaction, 1);
            // In the other data row the end of the block does it, through the destructor.
            if (!byDestructor)
                view.end();
        }
        // Read after the block, so both ways of ending are held to the same state.
        const Session s = sessionOf(db);
        QCOMPARE(s.isolation, QStringLiteral("READ-COMMITTED"));
        QCOMPARE(s.autocommit, 1);
        QCOMPARE(s.inTransaction, 0);
        // The next transaction is READ COMMITTED too: it sees a commit made between its reads.
        db::Transaction tx(db);
        QVERIFY(tx.isActive());
        // Reads 1, then 0 after the other side commits. Had the view's isolation stuck to the
        // session, the second read would still be 1.
        QCOMPARE(sumOf(db, QStringLiteral("aenviarepi")), 1.0);
        QVERIFY(termTheLine(m_other));
        QCOMPARE(sumOf(db, QStringLiteral("aenviarepi")), 0.0);
        QVERIFY(tx.commit());
        // A statement outside any transaction is committed at once.
        QVERIFY(db::Query(db).exec(QStringLiteral("DELETE FROM historicoenvios")));
        // Asked from the other connection because a session sees its own uncommitted changes. The
        // row termTheLine wrote would still be counted here if the delete were pending.
        QSqlQuery seen(m_other);
        QVERIFY(seen.exec(QStringLiteral("SELECT COUNT(*) FROM historicoenvios")) && seen.next());
        QCOMPARE(seen.value(0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReadSnapshot)
#include "test_readsnapshot.moc"
