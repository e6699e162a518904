// GeraPatrimonio against the real database: the sequential and random rules, a taken
// candidate, widths out of range or exhausted, and two workstations saving numbers
// under the asset-number lock.
#include "data/Db.h"
#include "registries/core/AssetNumbers.h"
#include "tests/support/TestDatabase.h"

#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace tav;

// One test database serves the whole class. Qt Test runs init before each test function and each
// data row, so the unit tables start empty, while the row of numeros keeps whatever the last test
// wrote. A test that generates numbers therefore calls params first, seeds taken numbers with
// units, and then compares what GeraPatrimonio offers. An offer reserves nothing; a number is
// taken once a unit row holds it.
class TestAssetNumbers : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // The UPDATE has no WHERE, so it rewrites whatever rows numeros has and creates none. QVERIFY
    // returns from this helper alone: after a failure the test is marked failed, but its caller
    // carries on.
    void params(const QString &tipogera, int width, const QString &patcodigo, int pcodigo, const QString &hifen)
    {
        db::Query q(tdb->db());
        QVERIFY(q.run(QStringLiteral("UPDATE numeros SET tipogera = :t, pattamanho = :w, patcodigo = :pc, "
                                     "pcodigo = :p, hifen = :h"),
                      {{"t", tipogera}, {"w", width}, {"pc", patcodigo}, {"p", pcodigo}, {"h", hifen}}));
    }
    // The values are pasted into the SQL text, so they must hold no quotes. An empty list inserts
    // nothing, which the "no units yet" row relies on.
    void units(const QString &table, const QString &codigo, const QStringList &numbers)
    {
        for (const QString &n : numbers)
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio) VALUES ('%2', '%3')")
                                  .arg(table, codigo, n)));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // params can only update, so without a row here the settings of every later test would
        // silently go nowhere.
        QVERIFY(tdb->count(QStringLiteral("numeros")) >= 1);
    }
    // A number counts as taken whichever of the three unit tables holds it, so rows left in one of
    // them would shift the expected numbers of the next test.
    void init() { QVERIFY(tdb->truncate({"indifer", "indiepi", "indiidi"})); }

    void prefixRule_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("pcodigo");
        QTest::addColumn<QString>("prefix");
        // The prefix is the tail of the code: the last 3 characters of 00012345 are 345. A length
        // above the code's own 8 gives the whole code, and zero or less gives an empty prefix.
        QTest::newRow("last 3") << "00012345" << 3 << "345";
        QTest::newRow("whole code") << "00012345" << 8 << "00012345";
        QTest::newRow("more than 8") << "00012345" << 12 << "00012345";
        QTest::newRow("none") << "00012345" << 0 << "";
        QTest::newRow("negative") << "00012345" << -2 << "";
    }
    void prefixRule()
    {
        QFETCH(QString, codigo);
        QFETCH(int, pcodigo);
        QFETCH(QString, prefix);
        QCOMPARE(assets::prefixOf(codigo, pcodigo), prefix);
    }

    // The candidate is the count of the item's own units plus one, padded with zeros to the width.
    // In the last row six units give 345-0007; that and 0008 are taken, so the search stops at the
    // first gap, 0009, although 0010 is taken too.
    void sequential_data()
    {
        QTest::addColumn<QString>("patcodigo");
        QTest::addColumn<int>("pcodigo");
        QTest::addColumn<QString>("hifen");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("own");    // units of item 00012345 (tools)
        QTest::addColumn<QStringList>("others"); // numbers taken in other tables
        QTest::addColumn<QString>("expected");
        // The unit numbers are plain letters to show that the rule counts rows and does not read
        // the highest number.
        const QStringList six{"a", "b", "c", "d", "e", "f"};
        QTest::newRow("count + 1") << "S" << 3 << "S" << 4 << six << QStringList{} << "345-0007";
        QTest::newRow("no units yet") << "S" << 3 << "S" << 4 << QStringList{} << QStringList{} << "345-0001";
        QTest::newRow("without hyphen") << "S" << 3 << "N" << 4 << six << QStringList{} << "3450007";
        QTest::newRow("no prefix flag") << "N" << 3 << "S" << 4 << six << QStringList{} << "0007";
        // The hyphen follows the prefix flag and not the prefix text: with flag S and length 0 the
        // prefix is empty but the hyphen stays.
        QTest::newRow("prefix length 0") << "S" << 0 << "S" << 4 << six << QStringList{} << "-0007";
        // The width is a minimum. Nine units give 10, which keeps its two digits at width 1 and is
        // not cut to 0.
        QTest::newRow("longer number kept whole") << "N" << 3 << "S" << 1 << QStringList{"1","2","3","4","5","6","7","8","9"}
                                                  << QStringList{} << "10";
        // The candidate belongs to a unit of another kind: the next free number.
        QTest::newRow("taken candidate") << "S" << 3 << "S" << 4 << six << QStringList{"345-0007", "345-0008", "345-0010"}
                                         << "345-0009";
    }
    void sequential()
    {
        QFETCH(QString, patcodigo);
        QFETCH(int, pcodigo);
        QFETCH(QString, hifen);
        QFETCH(int, width);
        QFETCH(QStringList, own);
        QFETCH(QStringList, others);
        QFETCH(QString, expected);
        params(QStringLiteral("S"), width, patcodigo, pcodigo, hifen);
        units(QStringLiteral("indifer"), QStringLiteral("00012345"), own);
        // The other numbers go to another table and another code, so they can block a candidate
        // without raising the item's own count.
        units(QStringLiteral("indiepi"), QStringLiteral("00099999"), others);
        const assets::Generated g = assets::GeraPatrimonio(tdb->db(), itemkind::tools(), QStringLiteral("00012345"));
        QVERIFY2(g.ok, qPrintable(g.error));
        QCOMPARE(g.patrimonio, expected);
    }

    void random()
    {
        params(QStringLiteral("R"), 6, QStringLiteral("N"), 3, QStringLiteral("S"));
        // A fixed seed makes the draws repeat from run to run. Nothing is saved in the loop, so
        // the five numbers may coincide; only their shape is checked.
        QRandomGenerator gen(7);
        for (int i = 0; i < 5; ++i) {
            const assets::Generated g = assets::GeraPatrimonio(tdb->db(), itemkind::epis(), QStringLiteral("00012345"), &gen);
            QVERIFY2(g.ok, qPrintable(g.error));
            QCOMPARE(g.patrimonio.size(), 6);
            QVERIFY(std::all_of(g.patrimonio.cbegin(), g.patrimonio.cend(), [](QChar c) { return c.isDigit(); }));
        }
        // The width covers the random digits alone: prefix 345, hyphen and 3 digits make 7
        // characters.
        params(QStringLiteral("R"), 3, QStringLiteral("S"), 3, QStringLiteral("S"));
        const assets::Generated g = assets::GeraPatrimonio(tdb->db(), itemkind::epis(), QStringLiteral("00012345"), &gen);
        QVERIFY(g.ok);
        QVERIFY2(QRegularExpression(QStringLiteral("^345-\\d{3}$")).match(g.patrimonio).hasMatch(), qPrintable(g.patrimonio));
    }

    // A random width 1 has the nine numbers 0..8; all taken, the rule ends with a message.
    void randomExhausted()
    {
        params(QStringLiteral("R"), 1, QStringLiteral("N"), 0, QStringLiteral("N"));
        units(QStringLiteral("indiidi"), QStringLiteral("00000001"), {"0", "1", "2", "3", "4", "5", "6", "7"});
        // No generator is passed here, yet the result is certain because 8 is the one number still
        // free.
        const assets::Generated last = assets::GeraPatrimonio(tdb->db(), itemkind::tools(), QStringLiteral("00000002"));
        QVERIFY(last.ok);
        QCOMPARE(last.patrimonio, QStringLiteral("8"));
        units(QStringLiteral("indiidi"), QStringLiteral("00000001"), {"8"});
        const assets::Generated none = assets::GeraPatrimonio(tdb->db(), itemkind::tools(), QStringLiteral("00000002"));
        QVERIFY(!none.ok);
        QCOMPARE(none.error, assets::exhaustedMessage());
    }

    void widthOutOfRange_data()
    {
        QTest::addColumn<QString>("tipogera");
        QTest::addColumn<int>("width");
        // The tables are empty in these rows, so a refusal can come only from the width and not
        // from a lack of free numbers.
        QTest::newRow("sequential 0") << "S" << 0;
        QTest::newRow("sequential 19") << "S" << 19;
        QTest::newRow("random 0") << "R" << 0;
        QTest::newRow("random 25") << "R" << 25;
    }
    void widthOutOfRange()
    {
        QFETCH(QString, tipogera);
        QFETCH(int, width);
        params(tipogera, width, QStringLiteral("N"), 0, QStringLiteral("N"));
        const assets::Generated g = assets::GeraPatrimonio(tdb->db(), itemkind::tools(), QStringLiteral("00000001"));
        QVERIFY(!g.ok);
        QCOMPARE(g.error, assets::widthMessage());
    }

    // Two workstations offered the same number: the second save, checked again under
    // the lock, is refused.
    void secondSaveOfSameNumberRefused()
    {
        params(QStringLiteral("S"), 4, QStringLiteral("S"), 3, QStringLiteral("S"));
        QSqlDatabase other = tdb->connect(QStringLiteral("second"));
        // Both offers are made before either is saved. Each kind has no units of this code, so
        // both count 0 + 1 and get 345-0001.
        const assets::Generated a = assets::GeraPatrimonio(tdb->db(), itemkind::tools(), QStringLiteral("00012345"));
        const assets::Generated b = assets::GeraPatrimonio(other, itemkind::epis(), QStringLiteral("00012345"));
        QCOMPARE(a.patrimonio, b.patrimonio);
        // The check and the INSERT run inside one hold of the lock; if the check came before it,
        // both workstations could find the number free and store it.
        auto save = [](QSqlDatabase db, const QString &table, const QString &number, QString *err) {
            return assets::withAssetLock(db, [&](QString *e) {
                if (!assets::isFreeEverywhere(db, number, e)) {
                    // A false answer with an empty text means the number is taken; a text already
                    // there is a database error and must not be overwritten.
                    if (e->isEmpty())
                        *e = assets::takenMessage();
                    return false;
                }
                db::Query q(db);
                if (!q.run(QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio) VALUES ('00012345', :p)").arg(table),
                           {{"p", number}})) {
                    *e = db::errorText(q.lastError());
                    return false;
                }
                return true;
            }, err);
        };
        QString err;
        QVERIFY2(save(tdb->db(), QStringLiteral("indifer"), a.patrimonio, &err), qPrintable(err));
        // This save goes to a table that does not hold the number yet, so the refusal comes from
        // the check across tables.
        QVERIFY(!save(other, QStringLiteral("indiepi"), b.patrimonio, &err));
        QCOMPARE(err, assets::takenMessage());
        // The lock was released: the next number saves.
        const assets::Generated c = assets::GeraPatrimonio(other, itemkind::epis(), QStringLiteral("00012345"));
        QVERIFY(c.ok);
        // The EPI count is still 0, so the candidate is 345-0001 again; it is now taken and the
        // search moves on.
        QVERIFY(c.patrimonio != a.patrimonio);
        QVERIFY2(save(other, QStringLiteral("indiepi"), c.patrimonio, &err), qPrintable(err));
    }

    // Two threads, each with its own connection, generate and save 25 numbers for the
    // same item at the same time: every number is stored once.
    void concurrentGenerateAndSave()
    {
        params(QStringLiteral("S"), 5, QStringLiteral("N"), 0, QStringLiteral("N"));
        const test::TestDatabase &t = *tdb;
        QAtomicInt failures = 0;
        // The threads report through an atomic counter and leave the assertions to the main
        // thread.
        auto worker = [&t, &failures](int n) {
            const QString name = QStringLiteral("worker%1").arg(n);
            {
                // A Qt SQL connection may be used only in the thread that opened it, so each
                // worker opens its own.
                QSqlDatabase db = db::connect(name, t.params());
                for (int i = 0; i < 25; ++i) {
                    bool saved = false;
                    // Numbers are generated outside the lock, so both threads may get the same
                    // one. The loser fails the check under the lock and generates again, up to 50
                    // times for each number.
                    for (int attempt = 0; attempt < 50 && !saved; ++attempt) {
                        const assets::Generated g = assets::GeraPatrimonio(db, itemkind::tools(), QStringLiteral("00000077"));
                        if (!g.ok)
                            continue; // a race lost five times over: try again
                        QString err;
                        saved = assets::withAssetLock(db, [&](QString *e) {
                            if (!assets::isFreeEverywhere(db, g.patrimonio, e))
                                return false;
                            db::Query q(db);
                            return q.run(QStringLiteral("INSERT INTO indifer (Codigo, Patrimonio) VALUES ('00000077', :p)"),
                                         {{"p", g.patrimonio}});
                        }, &err);
                    }
                    if (!saved)
                        failures.ref();
                }
            }
            // The inner block has ended, so no QSqlDatabase handle is left; removing a connection
            // still in use would draw a warning from Qt and break its queries.
            QSqlDatabase::removeDatabase(name);
        };
        QThread *a = QThread::create(worker, 1);
        QThread *b = QThread::create(worker, 2);
        a->start();
        b->start();
        // The threads must have finished before the deletes below, since destroying a running
        // QThread aborts the program.
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        delete a;
        delete b;
        QCOMPARE(failures.loadRelaxed(), 0);
        QCOMPARE(tdb->count(QStringLiteral("indifer"), QStringLiteral("Codigo = '00000077'")), 50);
        // 2 threads × 25 numbers give 50 rows; 50 distinct values as well prove that none was
        // stored twice.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT COUNT(DISTINCT Patrimonio) FROM indifer")).toInt(), 50);
    }
};

QTEST_GUILESS_MAIN(TestAssetNumbers)
#include "test_assetnumbers.moc"
