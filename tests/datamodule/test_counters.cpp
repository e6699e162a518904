#include "data/Db.h"
#include "data/module/Counters.h"
#include "tests/support/TestDatabase.h"

#include <QSet>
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
        const qint64 before = db::statementCount(m_db->db());
        auto r = counters::take(m_db->db(), column);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(db::statementCount(m_db->db()), before); // nothing reached the server
    }

    void missingParameterRowIsAnError()
    {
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
            threads << QThread::create([&, w] {
                const QString name = QStringLiteral("ws%1").arg(w);
                {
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
        QCOMPARE(all.size(), 2 * perWorker);
        QCOMPARE(*std::min_element(all.begin(), all.end()), 1);
        QCOMPARE(*std::max_element(all.begin(), all.end()), 2 * perWorker);
        QCOMPARE(m_db->scalar("SELECT NumeroDevol FROM numeros WHERE registro = 1").toInt(),
                 2 * perWorker);
    }
};

QTEST_GUILESS_MAIN(TestCounters)
#include "test_counters.moc"
