// Suppliers against the database: generated codes, the code change over every
// column that names a supplier, the name search, deletion.
#include "registries/core/KeyChange.h"
#include "registries/organisation/Suppliers.h"
#include "tests/organisation/Fixture.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::org;
using Outcome = SupplierRegistry::Outcome;

// Exercises SupplierRegistry against a real test database, checking both the returned Outcome and
// the rows left behind. QtTest runs the private slots in order, with initTestCase first to open
// the one database they share through tdb. Tests that need known suppliers call clean() at their
// start and build their own rows, because nothing is removed when a test ends. The list of columns
// naming a supplier comes from supplierCodePlan(), so clean() and the code change test follow the
// same plan.
class TestSuppliers : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Empties the suppliers and each table in the plan, whole tables rather than chosen rows. The
    // counter row in numeros is left alone, so tests that depend on it set it themselves.
    void clean()
    {
        QVERIFY(tdb->exec("DELETE FROM fornecedores"));
        for (const keychange::Target &t : supplierCodePlan().targets)
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(t.table)));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }

    void generatedCodes()
    {
        // The counter holds the last number given out: from 41 the next code is 42, padded to five
        // digits as 00042, and 42 is written back.
        QVERIFY(tdb->exec("UPDATE numeros SET NumeroFornecedor = 41, SeqFornece = 'S'"));
        SupplierRegistry reg(tdb->db());
        QVERIFY(reg.sequenciaAutomatica());
        const SupplierRegistry::Result r = reg.novoCodigo();
        QCOMPARE(r.outcome, Outcome::Done);
        QCOMPARE(r.codigo, QStringLiteral("00042"));
        QCOMPARE(tdb->scalar("SELECT NumeroFornecedor FROM numeros").toInt(), 42);
        // The same registry object must see the new flag, so the setting cannot be read once and
        // kept.
        QVERIFY(tdb->exec("UPDATE numeros SET SeqFornece = 'N'"));
        QVERIFY(!reg.sequenciaAutomatica());
    }

    // Two workstations press "Novo" at once: two different codes.
    void twoConnectionsPressNovo()
    {
        QVERIFY(tdb->exec("UPDATE numeros SET NumeroFornecedor = 100"));
        // Starts with no permits, so each thread waits at acquire() after connecting and
        // release(2) lets both loops run against each other.
        QSemaphore go;
        QStringList codes;
        QMutex m;
        QList<QThread *> threads;
        for (int i = 0; i < 2; ++i) {
            threads << QThread::create([&, i] {
                // A Qt SQL connection may only be used in the thread that opened it, so each
                // worker opens its own under a distinct name.
                QSqlDatabase db = tdb->connect(QStringLiteral("novo%1").arg(i));
                SupplierRegistry reg(db);
                go.acquire();
                for (int k = 0; k < 20; ++k) {
                    const SupplierRegistry::Result r = reg.novoCodigo();
                    if (r.outcome == Outcome::Done && reg.insert(r.codigo).outcome == Outcome::Done) {
                        QMutexLocker l(&m);
                        codes << r.codigo;
                    }
                }
            });
            threads.last()->start();
        }
        go.release(2);
        // Waiting for both threads comes before reading codes, which is then safe to read without
        // the mutex.
        for (QThread *t : threads) {
            QVERIFY(t->wait(30000));
            delete t;
        }
        // Two threads of 20 give 40. A code refused by insert would lower this count, and one
        // accepted twice would show after removeDuplicates(). The counter ending at 140, from 100,
        // shows that no number was skipped.
        QCOMPARE(codes.size(), 40);
        codes.removeDuplicates();
        QCOMPARE(codes.size(), 40);
        QCOMPARE(tdb->scalar("SELECT NumeroFornecedor FROM numeros").toInt(), 140);
    }

    void insertRules()
    {
        clean();
        SupplierRegistry reg(tdb->db());
        // Short codes are padded on the way in: "7" is stored as 00007, which is why inserting
        // 00007 below is a duplicate.
        QCOMPARE(reg.insert(QStringLiteral("7"), {{"Nome", "Ferragens"}}).outcome, Outcome::Done);
        QVERIFY(reg.exists(QStringLiteral("00007")));
        QCOMPARE(reg.row(QStringLiteral("00007")).value("Nome").toString(), QStringLiteral("Ferragens"));
        QCOMPARE(reg.insert(QStringLiteral("00007")).outcome, Outcome::Duplicate);
        QCOMPARE(reg.insert(QStringLiteral(" ")).outcome, Outcome::Empty);
        QCOMPARE(reg.save(QStringLiteral("00007"), {{"Cidade", "Santos"}, {"Codigo", "99999"}}).outcome, Outcome::Done);
        QVERIFY(reg.exists(QStringLiteral("00007"))); // the code is never saved by save()
    }

    // A row in every column that names a supplier: the change moves them all, in one
    // transaction; a taken code or a failure midway moves nothing.
    void codeChangeOverEveryColumn()
    {
        clean();
        SupplierRegistry reg(tdb->db());
        QVERIFY(reg.insert(QStringLiteral("00007")).outcome == Outcome::Done);
        QVERIFY(reg.insert(QStringLiteral("00009")).outcome == Outcome::Done);
        const QList<keychange::Target> targets = supplierCodePlan().targets;
        QCOMPARE(targets.size(), 12);
        for (const keychange::Target &t : targets) {
            QVERIFY(test::insertRow(*tdb, t.table, {{t.codeColumn, "00007"}}));
            // The 00009 rows are bystanders: they must still be there after 00007 has moved.
            QVERIFY(test::insertRow(*tdb, t.table, {{t.codeColumn, "00009"}}));
        }
        // The hook returns false at the first, a middle and a late statement index. Each time
        // changeCode must answer Error and leave the one 00007 row in each target column, so
        // earlier updates were rolled back.
        for (int stop : {0, 5, 11}) {
            reg.setAfterStatement([stop](int i) { return i != stop; });
            QCOMPARE(reg.changeCode(QStringLiteral("00007"), QStringLiteral("8")).outcome, Outcome::Error);
            for (const keychange::Target &t : targets)
                QCOMPARE(test::holding(*tdb, t.table, t.codeColumn, "00007"), 1);
            QVERIFY(reg.exists(QStringLiteral("00007")));
        }
        // Clears the hook, which would otherwise still stop the changes below at index 11.
        reg.setAfterStatement({});
        QCOMPARE(reg.changeCode(QStringLiteral("00007"), QStringLiteral("9")).outcome, Outcome::Duplicate);
        QCOMPARE(test::holding(*tdb, "aquisicoes", "Fornecedor", "00007"), 1);

        const SupplierRegistry::Result r = reg.changeCode(QStringLiteral("00007"), QStringLiteral("8"));
        QCOMPARE(r.outcome, Outcome::Done);
        QCOMPARE(r.codigo, QStringLiteral("00008"));
        // One 00007 row per target column gives 12; the supplier's own row is not in the count.
        QCOMPARE(r.rowsMoved, 12);
        for (const keychange::Target &t : targets) {
            QVERIFY2(test::holding(*tdb, t.table, t.codeColumn, "00008") == 1, qPrintable(t.table));
            QCOMPARE(test::holding(*tdb, t.table, t.codeColumn, "00007"), 0);
            QCOMPARE(test::holding(*tdb, t.table, t.codeColumn, "00009"), 1);
        }
        QVERIFY(!reg.exists(QStringLiteral("00007")));
        QVERIFY(reg.exists(QStringLiteral("00008")));
        // A new supplier (no code before) carries nothing.
        QCOMPARE(reg.changeCode(QString(), QStringLiteral("10")).outcome, Outcome::Unchanged);
    }

    // QtTest pairs this table with nameSearch() by its name and runs that test once per row.
    void nameSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("part, any case") << "  silva " << "00001";
        // Both "Ferragens Silva" and "A_B Ferramentas" match; the second sorts first by name, so
        // 00004 is expected.
        QTest::newRow("first by name") << "ferra" << "00004";
        QTest::newRow("percent is a character") << "100%" << "00003";
        // As a wildcard this would match all four names, and the first by name would not be 00003.
        QTest::newRow("percent alone: only the name holding it") << "%" << "00003";
        QTest::newRow("underscore alone: only the name holding it") << "_" << "00004";
        QTest::newRow("underscore is a character") << "A_B" << "00004";
        QTest::newRow("none") << "inexistente" << "";
    }
    void nameSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        clean();
        SupplierRegistry reg(tdb->db());
        reg.insert(QStringLiteral("1"), {{"Nome", "Ferragens Silva"}});
        // Differs from "A_B" only where the underscore stands, so it would match too if the
        // underscore were a wildcard.
        reg.insert(QStringLiteral("2"), {{"Nome", "AXB Comércio"}});
        reg.insert(QStringLiteral("3"), {{"Nome", "Desconto 100% Ltda"}});
        reg.insert(QStringLiteral("4"), {{"Nome", "A_B Ferramentas"}});
        QCOMPARE(reg.findByName(typed), found);
    }

    void listOrderAndDelete()
    {
        clean();
        SupplierRegistry reg(tdb->db());
        // Code order and name order are opposite here, so the two list() calls must start with
        // different suppliers: false sorts by code, true by name.
        reg.insert(QStringLiteral("2"), {{"Nome", "Alfa"}});
        reg.insert(QStringLiteral("1"), {{"Nome", "Beta"}});
        QVERIFY(test::insertRow(*tdb, "aquisicoes", {{"Fornecedor", "00002"}}));
        QCOMPARE(reg.list(false).first().value("Codigo").toString(), QStringLiteral("00001"));
        QCOMPARE(reg.list(true).first().value("Codigo").toString(), QStringLiteral("00002"));
        // No guard: the purchases keep the code.
        QCOMPARE(reg.remove(QStringLiteral("00002")).outcome, Outcome::Done);
        QCOMPARE(test::holding(*tdb, "aquisicoes", "Fornecedor", "00002"), 1);
        QCOMPARE(reg.list(false).size(), 1);
    }
};

// The tests need no window system, so this main creates only a QCoreApplication. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSuppliers)
#include "test_suppliers.moc"
