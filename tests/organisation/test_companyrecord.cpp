// The company record against the database: default sizes written, the country
// stored, logos, several companies with the last one kept.
#include "registries/organisation/CompanyRecord.h"
#include "tests/organisation/Fixture.h"

#include <QBuffer>
#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

using namespace tav;
using namespace tav::org;
using Outcome = CompanyRecord::Outcome;

// Exercises CompanyRecord against a real test database, created once for the whole run. The
// company table is emptied before each test, so a test inserts the rows it needs and relies on
// nothing left by another. Results are read back either through the record's own methods or by
// direct SQL, which shows that a change reached the table. The last test uses two threads, each
// with its own connection and its own CompanyRecord, to check the rule on the last company under
// competing deletions.
class TestCompanyRecord : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    // Qt Test calls this before each data row as well as each test, so countryStored can insert
    // 'Alfa' again on every row without getting Duplicate.
    void init() { QVERIFY(tdb->exec("DELETE FROM empresa")); }

    void sizesZeroBecomeDefaults()
    {
        // 'Nova' mixes zero and NULL because both count as an unset size; 'Feita' has all three
        // sizes set and must come through untouched.
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa, Comprimento, Largura, Papel) VALUES ('Nova', 0, NULL, 0)"));
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa, Comprimento, Largura, Papel) VALUES ('Feita', 50, 60, 200)"));
        CompanyRecord rec(tdb->db());
        QVERIFY(rec.fixSizes(QStringLiteral("Nova")));
        const QVariantMap v = rec.load(QStringLiteral("Nova"));
        QCOMPARE(v.value("Comprimento").toInt(), 79);
        QCOMPARE(v.value("Largura").toInt(), 121);
        QCOMPARE(v.value("Papel").toInt(), 297);
        // The result tells whether anything was changed: true on the first call for 'Nova', false
        // now that its sizes are filled, and false for 'Feita', which had nothing to fill.
        QVERIFY(!rec.fixSizes(QStringLiteral("Nova")));
        QVERIFY(!rec.fixSizes(QStringLiteral("Feita")));
        QCOMPARE(rec.load(QStringLiteral("Feita")).value("Largura").toInt(), 60);
    }

    void countryStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Portugal") << "Portugal" << "Portugal";
        QTest::newRow("Brasil") << "Brasil" << "Brasil";
        QTest::newRow("anything else") << "Argentina" << "Brasil";
        QTest::newRow("empty") << "" << "Brasil";
    }
    void countryStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        CompanyRecord rec(tdb->db());
        QCOMPARE(rec.insert(QStringLiteral("Alfa")).outcome, Outcome::Done);
        // The country goes in as typed; the change to Brasil happens inside save, so the value
        // read back can differ from the one given.
        QCOMPARE(rec.save(QStringLiteral("Alfa"), {{"Pais", typed}, {"Cidade", "Lisboa"}}).outcome, Outcome::Done);
        QCOMPARE(rec.load(QStringLiteral("Alfa")).value("Pais").toString(), stored);
    }

    void newCompanyAndRename()
    {
        CompanyRecord rec(tdb->db());
        QCOMPARE(rec.insert(QStringLiteral("Alfa"), {{"Cidade", "Recife"}}).outcome, Outcome::Done);
        QVariantMap v = rec.load(QStringLiteral("Alfa"));
        QCOMPARE(v.value("Comprimento").toInt(), 79);
        QCOMPARE(v.value("Largura").toInt(), 121);
        QCOMPARE(v.value("Papel").toInt(), 297);
        QCOMPARE(v.value("Pais").toString(), QStringLiteral("Brasil"));
        QCOMPARE(v.value("Cidade").toString(), QStringLiteral("Recife"));
        QCOMPARE(rec.insert(QStringLiteral("Alfa")).outcome, Outcome::Duplicate);
        // A name made of one blank is refused like an empty one, so no nameless company gets in.
        QCOMPARE(rec.insert(QStringLiteral(" ")).outcome, Outcome::Empty);
        // A rename is an ordinary save: the old name finds the row and the map carries the new
        // one. From here on only 'Alfa S.A.' finds the company.
        QCOMPARE(rec.save(QStringLiteral("Alfa"), {{"Empresa", "Alfa S.A."}}).outcome, Outcome::Done);
        QCOMPARE(rec.companies(), QStringList{QStringLiteral("Alfa S.A.")});
        QCOMPARE(rec.save(QStringLiteral("Alfa S.A."), {{"Empresa", ""}}).outcome, Outcome::Empty);
    }

    void logos()
    {
        CompanyRecord rec(tdb->db());
        rec.insert(QStringLiteral("Alfa"));
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray bmp;
        QBuffer buf(&bmp);
        buf.open(QIODevice::WriteOnly);
        QVERIFY(img.save(&buf, "BMP"));
        QCOMPARE(rec.setLogo(QStringLiteral("Alfa"), false, bmp).outcome, Outcome::Done);
        // The comparison is on bytes, not on decoded pictures, so the logo must be stored and
        // returned without being encoded again.
        QCOMPARE(rec.logo(QStringLiteral("Alfa"), false), bmp);
        // The flag selects one of two separate pictures; setting the first must leave the second
        // empty.
        QVERIFY(rec.logo(QStringLiteral("Alfa"), true).isEmpty());
        QCOMPARE(rec.setLogo(QStringLiteral("Alfa"), false, QByteArray()).outcome, Outcome::Done);
        // An empty byte array clears the logo to SQL NULL rather than to a blob of length zero.
        QVERIFY(tdb->scalar("SELECT Logo FROM empresa").isNull());
    }

    void lastCompanyKept()
    {
        CompanyRecord rec(tdb->db());
        rec.insert(QStringLiteral("Alfa"));
        QCOMPARE(rec.remove(QStringLiteral("Alfa")).outcome, Outcome::LastCompany);
        QCOMPARE(tdb->count("empresa"), 1);
        // The same deletion that was refused a moment ago succeeds once a second company exists,
        // so the refusal depends on the number of rows and not on the name.
        rec.insert(QStringLiteral("Beta"));
        QCOMPARE(rec.remove(QStringLiteral("Alfa")).outcome, Outcome::Done);
        QCOMPARE(rec.companies(), QStringList{QStringLiteral("Beta")});
    }

    // Two workstations delete the last two companies at once: one stays.
    void twoDeletionsKeepOne()
    {
        CompanyRecord rec(tdb->db());
        rec.insert(QStringLiteral("Alfa"));
        rec.insert(QStringLiteral("Beta"));
        // A starting gate: both threads connect first and then wait here, so that the two removals
        // overlap as closely as possible.
        QSemaphore go;
        std::atomic<int> done{0}, refused{0};
        QList<QThread *> threads;
        const QStringList names{QStringLiteral("Alfa"), QStringLiteral("Beta")};
        for (int i = 0; i < 2; ++i) {
            // The index is captured by value because the loop goes on changing it; the rest is
            // shared by reference and stays alive until the threads have been waited for.
            threads << QThread::create([&, i] {
                // A Qt database connection may only be used in the thread that opened it, so each
                // thread makes its own, under its own name: del0 and del1.
                QSqlDatabase db = tdb->connect(QStringLiteral("del%1").arg(i));
                CompanyRecord r(db);
                go.acquire();
                const Outcome o = r.remove(names[i]).outcome;
                // Any other outcome is counted in neither total, so an error in one thread makes
                // the checks below fail.
                if (o == Outcome::Done)
                    ++done;
                else if (o == Outcome::LastCompany)
                    ++refused;
            });
            threads.last()->start();
        }
        go.release(2);
        for (QThread *t : threads) {
            QVERIFY(t->wait(30000));
            delete t;
        }
        // One removal done, one refused and one row left: had both threads counted two companies
        // before deleting, both would succeed and the table would be empty.
        QCOMPARE(int(done), 1);
        QCOMPARE(int(refused), 1);
        QCOMPARE(tdb->count("empresa"), 1);
    }
};

QTEST_GUILESS_MAIN(TestCompanyRecord)
#include "test_companyrecord.moc"
