// A unit of work is whole or absent: after a failed statement, or once the server
// ended its transaction, nothing more of it commits and the helper retries it whole.
// A lost session fails the statement in hand and the next one opens it again; a unit
// cut before its commit runs once more, one cut during its commit is told as uncertain.
#include "data/Db.h"
#include "data/ReadGuard.h"
#include "platform/Prompt.h"
#include "platform/UncertainWrite.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QSemaphore>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <thread>

using namespace tav;

namespace {
qint64 sessionId(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : -1;
}

bool insertRow(QSqlDatabase db, int id, QSqlError *err = nullptr)
{
    db::Query q(db);
    if (q.run(QStringLiteral("INSERT INTO unit_rows (id, v) VALUES (:id, 1)"), {{QStringLiteral("id"), id}}))
        return true;
    if (err)
        *err = q.lastError();
    return false;
}

// Waits (not timed: the other side is known to be on its way) until the session runs sql.
bool waitRunning(QSqlDatabase watcher, qint64 id, const QString &prefix)
{
    for (int i = 0; i < 2000; ++i) {
        QSqlQuery q(watcher);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = :id AND INFO LIKE :p"));
        q.bindValue(QStringLiteral(":id"), id);
        q.bindValue(QStringLiteral(":p"), prefix + QLatin1Char('%'));
        if (q.exec() && q.next() && q.value(0).toInt() > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}
} // namespace

class TestUnitOfWork : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    QSqlDatabase m_other; // a second workstation, and the one that kills

    bool kill(qint64 id, bool queryOnly = false)
    {
        QSqlQuery q(m_other);
        return q.exec(QStringLiteral("KILL %1 %2").arg(queryOnly ? "QUERY" : "CONNECTION").arg(id));
    }
    // Read on the other connection: the unit's own may just have been cut.
    qint64 rows(const QString &where = QString())
    {
        QSqlQuery q(m_other);
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM unit_rows") + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        if (!q.exec(sql) || !q.next()) {
            qWarning("%s", qPrintable(q.lastError().text()));
            return -1;
        }
        return q.value(0).toLongLong();
    }

private slots:
    void initTestCase()
    {
        m_db = new test::TestDatabase(QStringLiteral("unit"), false);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec(QStringLiteral("CREATE TABLE unit_rows (id INT PRIMARY KEY, v INT) ENGINE=InnoDB")));
        m_other = m_db->connect(QStringLiteral("unit_other"));
        QVERIFY(m_other.isOpen());
    }
    void cleanupTestCase()
    {
        db::detail::setBeforeCommitHook({});
        m_other = QSqlDatabase();
        delete m_db;
    }
    void init()
    {
        db::detail::setBeforeCommitHook({});
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM unit_rows")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO unit_rows (id, v) VALUES (100, 0), (200, 0)")));
    }

    // The work goes on after the failure (and says it succeeded): nothing it wrote
    // before or after stays, the statements after it are refused.
    void failedStatementFailsTheUnit_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("workStops");
        QTest::addColumn<bool>("retried");
        QTest::newRow("duplicate key, error ignored") << "duplicate" << false << false;
        QTest::newRow("duplicate key, error passed up") << "duplicate" << true << false;
        QTest::newRow("statement killed, error ignored") << "kill" << false << false;
        QTest::newRow("transaction ended by the server, error ignored") << "ended" << false << true;
        QTest::newRow("transaction ended by the server, error passed up") << "ended" << true << true;
    }
    void failedStatementFailsTheUnit()
    {
        QFETCH(QString, failure);
        QFETCH(bool, workStops);
        QFETCH(bool, retried);
        QSqlDatabase db = m_db->db();
        const qint64 id = sessionId(db);
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 30")));
        int runs = 0;
        bool afterRefused = false;
        QString afterError;
        QString error;
        const bool ok = db::inTransaction(db, [&](QSqlError *err) {
            ++runs;
            if (!insertRow(db, 1, err))
                return false;
            QSqlError failed;
            bool statementOk = true;
            if (failure == QLatin1String("duplicate")) {
                statementOk = insertRow(db, 100, &failed);
            } else if (failure == QLatin1String("kill")) {
                // The other workstation holds the row; its wait is killed.
                QSqlQuery hold(m_other);
                hold.exec(QStringLiteral("START TRANSACTION"));
                hold.exec(QStringLiteral("SELECT v FROM unit_rows WHERE id = 200 FOR UPDATE"));
                std::thread killer([&] {
                    const QString name = QStringLiteral("unit_killer");
                    QSqlDatabase k = m_db->connect(name);
                    if (waitRunning(k, id, QStringLiteral("UPDATE unit_rows")))
                        QSqlQuery(k).exec(QStringLiteral("KILL QUERY %1").arg(id));
                    k = QSqlDatabase();
                    db::disconnect(name);
                });
                db::Query u(db);
                statementOk = u.exec(QStringLiteral("UPDATE unit_rows SET v = v + 1 WHERE id = 200"));
                failed = u.lastError();
                killer.join();
                hold.exec(QStringLiteral("ROLLBACK"));
            } else if (runs == 1) {
                // The server's own ending of the transaction (as for a deadlock victim),
                // seen by no statement of the unit.
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            }
            if (!statementOk && workStops) {
                *err = failed;
                return false;
            }
            db::Query after(db);
            afterRefused = !after.run(QStringLiteral("INSERT INTO unit_rows (id, v) VALUES (2, 1)"));
            afterError = after.lastError().databaseText();
            if (afterRefused && workStops) {
                *err = after.lastError();
                return false;
            }
            return true; // as a careless work would
        }, &error);

        if (retried) {
            // The second run, on a transaction of its own, wrote the whole unit.
            QVERIFY2(ok, qPrintable(error));
            QCOMPARE(runs, 2);
            QCOMPARE(rows(QStringLiteral("id IN (1, 2)")), 2);
        } else {
            QVERIFY(!ok);
            QCOMPARE(runs, 1);
            QVERIFY(!error.isEmpty());
            QCOMPARE(rows(QStringLiteral("id IN (1, 2)")), 0);
            QCOMPARE(rows(QStringLiteral("id = 200 AND v = 0")), 1);
            if (failure == QLatin1String("duplicate"))
                QVERIFY2(error.contains(QLatin1String("Duplicate")), qPrintable(error));
        }
        if (!workStops && !retried) {
            QVERIFY(afterRefused);
            QVERIFY2(afterError.contains(QLatin1String("Um comando anterior")), qPrintable(afterError));
        }
        // The connection is in autocommit again and takes the next unit.
        QVERIFY(db::inTransaction(db, [&](QSqlError *err) { return insertRow(db, 3, err); }));
        QCOMPARE(rows(QStringLiteral("id = 3")), 1);
    }

    // A refusal its caller handles (a row the table refuses, left out) keeps the unit:
    // the server undid that statement alone. A killed statement still fails it.
    void handledRefusalKeepsTheUnit_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("duplicate key, handled") << false;
        QTest::newRow("statement killed, marked handled") << true;
    }
    void handledRefusalKeepsTheUnit()
    {
        QFETCH(bool, killed);
        QSqlDatabase db = m_db->db();
        const qint64 id = sessionId(db);
        QString error;
        const bool ok = db::inTransaction(db, [&](QSqlError *err) {
            if (!insertRow(db, 1, err))
                return false;
            db::Query q(db);
            q.setRefusalHandled(true);
            if (killed) {
                QSqlQuery hold(m_other);
                hold.exec(QStringLiteral("START TRANSACTION"));
                hold.exec(QStringLiteral("SELECT v FROM unit_rows WHERE id = 200 FOR UPDATE"));
                std::thread killer([&] {
                    const QString name = QStringLiteral("unit_killer2");
                    QSqlDatabase k = m_db->connect(name);
                    if (waitRunning(k, id, QStringLiteral("UPDATE unit_rows")))
                        QSqlQuery(k).exec(QStringLiteral("KILL QUERY %1").arg(id));
                    k = QSqlDatabase();
                    db::disconnect(name);
                });
                q.exec(QStringLiteral("UPDATE unit_rows SET v = v + 1 WHERE id = 200"));
                killer.join();
                hold.exec(QStringLiteral("ROLLBACK"));
            } else {
                q.run(QStringLiteral("INSERT INTO unit_rows (id, v) VALUES (100, 5)"));
            }
            return insertRow(db, 2, err);
        }, &error);
        QCOMPARE(ok, !killed);
        QCOMPARE(rows(QStringLiteral("id IN (1, 2)")), killed ? 0 : 2);
        QCOMPARE(rows(QStringLiteral("id IN (100, 200) AND v = 0")), 2);
    }

    // Two workstations lock two rows in opposite order: the server picks a victim and
    // ends its transaction. The victim's unit keeps nothing of its first run, even when
    // its work goes on after the error, and commits on its retry.
    void deadlockVictimRetries_data()
    {
        QTest::addColumn<bool>("ignoreError");
        QTest::newRow("error passed up") << false;
        QTest::newRow("error ignored, work goes on") << true;
    }
    void deadlockVictimRetries()
    {
        QFETCH(bool, ignoreError);
        QSemaphore lockedA, lockedB;
        std::atomic<int> runsA{0}, runsB{0};
        // Each run writes a row of its own: a leaked first run shows.
        auto work = [&](QSqlDatabase db, int self, int other, std::atomic<int> &runs, QSemaphore &mine,
                        QSemaphore &theirs, QSqlError *err) {
            const int run = ++runs;
            db::Query q(db);
            if (!q.run(QStringLiteral("UPDATE unit_rows SET v = v + 1 WHERE id = :id"), {{QStringLiteral("id"), self}})) {
                *err = q.lastError();
                return false;
            }
            if (run == 1) {
                mine.release();
                theirs.acquire();
            }
            db::Query cross(db);
            const bool crossed = cross.run(QStringLiteral("UPDATE unit_rows SET v = v + 10 WHERE id = :id"),
                                           {{QStringLiteral("id"), other}});
            if (!crossed && !ignoreError) {
                *err = cross.lastError();
                return false;
            }
            db::Query mark(db);
            mark.run(QStringLiteral("INSERT INTO unit_rows (id, v) VALUES (:id, 1)"),
                     {{QStringLiteral("id"), self * 10 + run}});
            return true;
        };
        bool okB = false;
        QString errorB;
        std::thread b([&] {
            const QString name = QStringLiteral("unit_b");
            QSqlDatabase db = m_db->connect(name);
            okB = db::inTransaction(db, [&](QSqlError *err) { return work(db, 200, 100, runsB, lockedB, lockedA, err); },
                                    &errorB);
            db = QSqlDatabase();
            db::disconnect(name);
        });
        QString errorA;
        QSqlDatabase a = m_db->db();
        const bool okA = db::inTransaction(a, [&](QSqlError *err) { return work(a, 100, 200, runsA, lockedA, lockedB, err); },
                                           &errorA);
        b.join();
        QVERIFY2(okA, qPrintable(errorA));
        QVERIFY2(okB, qPrintable(errorB));
        // Exactly one victim, run twice; each side's rows are of its last run only.
        QCOMPARE(runsA + runsB, 3);
        QCOMPARE(rows(QStringLiteral("id = %1").arg(1000 + runsA)), 1);
        QCOMPARE(rows(QStringLiteral("id = %1").arg(2000 + runsB)), 1);
        QCOMPARE(rows(QStringLiteral("id IN (1001, 1002, 2001, 2002)")), 2);
        QCOMPARE(rows(QStringLiteral("id IN (100, 200) AND v = 11")), 2);
    }

    // The session killed between two actions: the action fails with the program's
    // message, the next one opens the connection again and works.
    void nextActionReopens_data()
    {
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("prepared statement") << true << false;
        QTest::newRow("plain statement") << false << false;
        QTest::newRow("guarded connection (the main one)") << true << true;
    }
    void nextActionReopens()
    {
        QFETCH(bool, prepared);
        QFETCH(bool, guarded);
        QSqlDatabase db = m_db->db();
        if (guarded)
            db::guardReads(db);
        const qint64 before = sessionId(db);
        QVERIFY(kill(before));
        db::Query q(db);
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM unit_rows");
        QVERIFY(!(prepared ? q.run(sql) : q.exec(sql)));
        QVERIFY2(db::isLostConnection(q.lastError()), qPrintable(q.lastError().text()));
        QVERIFY2(q.lastError().databaseText().contains(QLatin1String("parou de responder")),
                 qPrintable(q.lastError().databaseText()));
        db::Query again(db);
        QVERIFY2(prepared ? again.run(sql) : again.exec(sql), qPrintable(again.lastError().text()));
        QVERIFY(again.next());
        QCOMPARE(again.value(0).toInt(), 2);
        QVERIFY(sessionId(db) != before);
        // The reopened session is as a new one: autocommit, READ COMMITTED.
        QSqlQuery s(db);
        QVERIFY(s.exec(QStringLiteral("SELECT @@autocommit, @@SESSION.tx_isolation")) && s.next());
        QCOMPARE(s.value(0).toInt(), 1);
        QCOMPARE(s.value(1).toString(), QStringLiteral("READ-COMMITTED"));
        // Its statements are still watched on the new socket.
        QCOMPARE(db::isGuarded(db.connectionName()), guarded);
        db::unguardReads(db.connectionName());
    }

    // A unit whose session is killed before its COMMIT went out runs once more on the
    // reopened connection; a second cut is not retried again.
    void unitCutBeforeCommitRetriesOnce_data()
    {
        QTest::addColumn<int>("cutAt");   // 0: before its first statement; 1: after it
        QTest::addColumn<int>("cutRuns"); // how many runs are cut
        QTest::newRow("cut before the first statement") << 0 << 1;
        QTest::newRow("cut after a written row") << 1 << 1;
        QTest::newRow("cut on both runs") << 1 << 2;
    }
    void unitCutBeforeCommitRetriesOnce()
    {
        QFETCH(int, cutAt);
        QFETCH(int, cutRuns);
        QSqlDatabase db = m_db->db();
        int runs = 0;
        QString error;
        const bool ok = db::inTransaction(db, [&](QSqlError *err) {
            ++runs;
            const bool cut = runs <= cutRuns;
            if (cut && cutAt == 0)
                kill(sessionId(db));
            if (!insertRow(db, 1, err))
                return false;
            if (cut && cutAt == 1)
                kill(sessionId(db));
            return insertRow(db, 2, err);
        }, &error);
        QCOMPARE(runs, 2);
        if (cutRuns == 1) {
            QVERIFY2(ok, qPrintable(error));
            QCOMPARE(rows(QStringLiteral("id IN (1, 2)")), 2);
        } else {
            QVERIFY(!ok);
            QVERIFY2(error.contains(QLatin1String("parou de responder")), qPrintable(error));
            QCOMPARE(rows(QStringLiteral("id IN (1, 2)")), 0);
        }
        QVERIFY(db::inTransaction(db, [&](QSqlError *err) { return insertRow(db, 3, err); }));
    }

    // The session cut while the COMMIT waits for its answer: whether the unit was
    // written nobody knows; it is not run again and the caller is told so.
    void unitCutDuringCommitIsUncertain()
    {
        QSqlDatabase db = m_db->db();
        db::detail::setBeforeCommitHook([&](const QString &name) {
            if (name == db.connectionName())
                kill(sessionId(QSqlDatabase::database(name, false)));
        });
        int runs = 0;
        QString error;
        const bool ok = db::inTransaction(db, [&](QSqlError *err) {
            ++runs;
            return insertRow(db, 1, err) && insertRow(db, 2, err);
        }, &error);
        db::detail::setBeforeCommitHook({});
        QVERIFY(!ok);
        QCOMPARE(runs, 1);
        QCOMPARE(error, db::uncertainText());
        QVERIFY(db::isUncertain(error));
        // The next action reopens and reads what is there.
        db::Query q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM unit_rows WHERE id IN (1, 2)")), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // However a window words its failure around it, the user reads the uncertain
    // sentence alone, and what the window shows is read again after it.
    void uncertainIsShownAlone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("uncertain");
        QTest::newRow("error, after the window's prefix") << "error" << true;
        QTest::newRow("warning") << "warn" << true;
        QTest::newRow("as the detail") << "detail" << true;
        QTest::newRow("another failure") << "error" << false;
    }
    void uncertainIsShownAlone()
    {
        QFETCH(QString, how);
        QFETCH(bool, uncertain);
        test::ScriptedPrompt prompt;
        int reread = 0;
        setUncertainWriteHandler([&] { ++reread; });
        const QString cause = uncertain ? db::uncertainText() : QStringLiteral("Duplicate entry '1'");
        const QString text = QStringLiteral("A entrega não foi registrada: ") + cause;
        if (how == QLatin1String("error"))
            error(text);
        else if (how == QLatin1String("warn"))
            warn(text);
        else
            errorWithDetail(QStringLiteral("A entrega não foi registrada."), cause);
        setUncertainWriteHandler({});
        QCOMPARE(prompt.messages.size(), 1);
        QCOMPARE(prompt.lastMessage(), uncertain ? db::uncertainText() : text);
        QCOMPARE(reread, uncertain ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestUnitOfWork)
#include "test_unitofwork.moc"
