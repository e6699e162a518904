/*
 * Checks how counters::take hands out numbers from the columns of the numeros row with registro 1:
 * one after NULL, otherwise the next after the stored value, and an error when the column is
 * refused or the row is not there. The simple cases use the shared connection; the harder ones run
 * two sessions against each other, kill a session or force a deadlock. Each test that expects a
 * number first sets its own column to a known value, so none relies on what another left behind.
 * Results from threads are read only after the threads have ended.
 */
#include "data/Db.h"
#include "data/module/Counters.h"
#include "tests/support/TestDatabase.h"

#include <QSet>
#include <QSqlQuery>

#include <atomic>
#include <QThread>
#include <QtTest>

using namespace tav;

class TestCounters : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

private slots:
    void initTestCase()
    {
        m_db = new test::TestDatabase();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanupTestCase() { delete m_db; }

    void nullCounterStartsAtOne()
    {
        QVERIFY(m_db->exec("UPDATE numeros SET NumeroResp = NULL WHERE registro = 1"));
        auto r = counters::take(m_db->db(), "NumeroResp");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.value, 1);
        r = counters::take(m_db->db(), "numeroresp"); // column names ignore case
        QVERIFY(r.ok);
        QCOMPARE(r.value, 2);
        QCOMPARE(m_db->scalar("SELECT NumeroResp FROM numeros WHERE registro = 1").toInt(), 2);
        // peek returns the last number taken, 2, and not the next one.
        QCOMPARE(counters::peek(m_db->db(), "NumeroResp").value, 2);
    }

    void continuesFromStoredValue()
    {
        QVERIFY(m_db->exec("UPDATE numeros SET SeqProtocolo = 41 WHERE registro = 1"));
        auto r = counters::take(m_db->db(), "SeqProtocolo");
        QVERIFY(r.ok);
        QCOMPARE(r.value, 42);
    }

    void refusesUnknownColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("not a counter") << "SeqItem";
        QTest::newRow("injection") << "NumeroResp = 0, registro";
        QTest::newRow("empty") << "";
    }
    void refusesUnknownColumn()
    {
        QFETCH(QString, column);
        // A column name cannot be bound as a value in SQL, so take has to check it before building
        // a statement; the unchanged statement count shows that the refusal happens on this side.
        const qint64 before = db::statementCount(m_db->db());
        auto r = counters::take(m_db->db(), column);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(db::statementCount(m_db->db()), before); // nothing reached the server
    }

    void missingParameterRowIsAnError()
    {
        // The third argument chooses the row of numeros. An UPDATE that matches no row is not an
        // SQL error, so take has to notice the absent row by itself.
        auto r = counters::take(m_db->db(), "NumeroDevol", 999);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // The stale LAST_INSERT_ID of an earlier take must not pass as a number.
        QCOMPARE(r.value, 0);
    }

    void twoWorkstationsNeverShareANumber()
    {
        QVERIFY(m_db->exec("UPDATE numeros SET NumeroDevol = NULL WHERE registro = 1"));
        const int perWorker = 150;
        const db::Params params = m_db->params();
        QList<qint64> got[2];
        QString failures[2];
        QList<QThread *> threads;
        for (int w = 0; w < 2; ++w) {
            // A QSqlDatabase may be used only in the thread that opened it, so each worker
            // connects under its own name. w is captured by value because the loop goes on
            // changing it; each worker writes only to its own got[w] and failures[w], so no lock
            // is needed.
            threads << QThread::create([&, w] {
                const QString name = QStringLiteral("ws%1").arg(w);
                {
                    // The inner block ends the handle's life before disconnect, as Qt warns when a
                    // connection is removed while a handle still uses it.
                    QSqlDatabase d = db::connect(name, params);
                    for (int i = 0; i < perWorker; ++i) {
                        auto r = counters::take(d, "NumeroDevol");
                        if (!r.ok) {
                            failures[w] = r.error;
                            break;
                        }
                        got[w] << r.value;
                    }
                }
                db::disconnect(name);
            });
        }
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
        QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
        QSet<qint64> all;
        for (auto &l : got)
            for (qint64 v : l)
                all.insert(v);
        // 300 distinct values, with 1 the least and 300 the greatest, leave neither a duplicate
        // nor a gap.
        QCOMPARE(all.size(), 2 * perWorker);
        QCOMPARE(*std::min_element(all.begin(), all.end()), 1);
        QCOMPARE(*std::max_element(all.begin(), all.end()), 2 * perWorker);
        QCOMPARE(m_db->scalar("SELECT NumeroDevol FROM numeros WHERE registro = 1").toInt(),
                 2 * perWorker);
    }

    // The session dropped between two takes (a server restart does the same): the
    // take in hand fails with the program's message, the next one reopens and goes on
    // from the stored number.
    void takeAfterLostSession()
    {
        QVERIFY(m_db->exec("UPDATE numeros SET NumeroTransfere = 40 WHERE registro = 1"));
        const db::Params params = m_db->params();
        const QString name = QStringLiteral("lost_ws");
        {
            QSqlDatabase d = db::connect(name, params);
            QVERIFY(d.isOpen());
            QSqlQuery id(d);
            QVERIFY(id.exec("SELECT CONNECTION_ID()") && id.next());
            QVERIFY(m_db->exec(QStringLiteral("KILL CONNECTION %1").arg(id.value(0).toLongLong())));
            const auto lost = counters::take(d, "NumeroTransfere");
            QVERIFY(!lost.ok);
            QVERIFY2(lost.error.contains(QLatin1String("parou de responder")), qPrintable(lost.error));
            const auto next = counters::take(d, "NumeroTransfere");
            QVERIFY2(next.ok, qPrintable(next.error));
            // 41 and not 42: the failed take used up no number.
            QCOMPARE(next.value, 41);
        }
        db::disconnect(name);
    }

    // The server ends a take that deadlocked with another workstation (its shared
    // read of the row turned into a write): the take, alone or inside a unit, is run
    // again and hands out the next number, counted once.
    void deadlockedTakeIsTakenAgain_data()
    {
        QTest::addColumn<bool>("insideUnit");
        QTest::newRow("alone") << false;
        QTest::newRow("inside a unit") << true;
    }
    void deadlockedTakeIsTakenAgain()
    {
        QFETCH(bool, insideUnit);
        QSqlDatabase holder = m_db->db();
        // Done before START TRANSACTION, as CREATE TABLE commits implicitly. The DELETE is needed
        // for the second data row, since the first one commits ids 1 to 20 and inserting them
        // again would break the primary key.
        QVERIFY(m_db->exec("CREATE TABLE IF NOT EXISTS counter_weight (id INT PRIMARY KEY) ENGINE=InnoDB"));
        QVERIFY(m_db->exec("DELETE FROM counter_weight"));
        QVERIFY(m_db->exec("UPDATE numeros SET NumeroRequisita = 7 WHERE registro = 1"));
        const qint64 deadlocksBefore = m_db->scalar("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                                    "WHERE VARIABLE_NAME = 'INNODB_DEADLOCKS'").toLongLong();
        QSqlQuery h(holder);
        QVERIFY(h.exec("START TRANSACTION"));
        // More written than the take: the server picks the take as its victim.
        for (int i = 1; i <= 20; ++i)
            QVERIFY(h.exec(QStringLiteral("INSERT INTO counter_weight VALUES (%1)").arg(i)));
        // The shared lock blocks the taker's UPDATE of this row. When the holder then asks to
        // write the same row while the taker is already waiting for it, each waits for the other.
        QVERIFY(h.exec("SELECT NumeroRequisita FROM numeros WHERE registro = 1 LOCK IN SHARE MODE"));

        // Atomic since the main thread polls it while the taker runs; got needs no such care
        // because it is read only after wait().
        std::atomic<qint64> takerId{-1};
        counters::Result got;
        const db::Params params = m_db->params();
        QThread *taker = QThread::create([&] {
            const QString name = QStringLiteral("taker");
            {
                QSqlDatabase d = db::connect(name, params);
                QSqlQuery id(d);
                if (id.exec("SELECT CONNECTION_ID()") && id.next())
                    takerId = id.value(0).toLongLong();
                if (insideUnit) {
                    QString error;
                    const bool ok = db::inTransaction(d, [&](QSqlError *) {
                        got = counters::take(d, "NumeroRequisita");
                        return got.ok;
                    }, &error);
                    // Puts the unit's error over the take's own result, so a unit that fails after
                    // a good take does not pass as a success.
                    if (!ok)
                        got = counters::Result{false, 0, error};
                } else {
                    got = counters::take(d, "NumeroRequisita");
                }
            }
            db::disconnect(name);
        });
        taker->start();
        bool waiting = false;
        for (int i = 0; i < 2000 && !waiting; ++i) {
            QSqlQuery w(m_db->db());
            // Its UPDATE being sent is not enough: only once it waits for the holder's lock
            // does the holder's own write close the circle.
            waiting = takerId >= 0
                && w.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX "
                                         "WHERE trx_state = 'LOCK WAIT' AND trx_query LIKE 'UPDATE numeros%'"))
                && w.next() && w.value(0).toInt() > 0;
            if (!waiting)
                QThread::msleep(10);
        }
        QVERIFY(waiting);
        const bool holderWrote = h.exec("UPDATE numeros SET NumeroRequisita = NumeroRequisita + 100 WHERE registro = 1");
        QVERIFY2(holderWrote, qPrintable(h.lastError().text()));
        QVERIFY(h.exec("COMMIT"));
        QVERIFY(taker->wait(60000));
        delete taker;
        QVERIFY2(got.ok, qPrintable(got.error));
        // 7 plus the holder's 100 is 107, and the repeated take adds 1. A take counted twice would
        // give 109.
        QCOMPARE(got.value, 108);
        QCOMPARE(m_db->scalar("SELECT NumeroRequisita FROM numeros WHERE registro = 1").toInt(), 108);
        // The server's deadlock counter must have risen, or the test would have passed without the
        // situation it is about.
        QVERIFY(m_db->scalar("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                             "WHERE VARIABLE_NAME = 'INNODB_DEADLOCKS'").toLongLong() > deadlocksBefore);
    }
};

QTEST_GUILESS_MAIN(TestCounters)
#include "test_counters.moc"
