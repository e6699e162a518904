// The code change of tools and EPIs against the real database: every table that
// holds the kind's code follows in one transaction, the other kind's rows with the
// same code stay, an existing code refuses, and a failure midway changes nothing.
#include "data/Db.h"
#include "registries/core/KeyChange.h"
#include "registries/core/RegistryKind.h"
#include "tests/registries/RowFixture.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;

namespace {
// Both catalogues and the tables listed by the two kinds are seeded with one shared code, then
// keychange::run renames it for one kind and the tests count rows by code and kind. The tables
// come from each kind's codeChange list, so a target added there is seeded and checked without
// touching the tests. The tests share one database, opened in initTestCase, and each starts with
// seed(), which empties those tables first.
const QString kOld = QStringLiteral("00000007");
const QString kNew = QStringLiteral("00000042");

// Gives the kind letter of the kind that k is not: 'F' when k is EPIs, 'E' when k is tools.
QString otherLetter(const registry::RegistryKind &k) { return k.isEpi ? QStringLiteral("F") : QStringLiteral("E"); }
} // namespace

class TestKeyChange : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Counts a target's rows for a code. The kind is used only when the target has a kind column;
    // otherwise it is ignored and the table's rows count whatever kind they belong to. Code and
    // kind go into the SQL between quotes as they are, so they must not contain a quote.
    qint64 rowsWith(const keychange::Target &t, const QString &code, const QString &kind) const
    {
        QString where = QStringLiteral("%1 = '%2'").arg(db::quoteIdentifier(t.codeColumn), code);
        if (!t.kindColumn.isEmpty())
            where += QStringLiteral(" AND %1 = '%2'").arg(db::quoteIdentifier(t.kindColumn), kind);
        if (!t.condition.isEmpty())
            where += QStringLiteral(" AND ") + t.condition;
        return tdb->count(t.table, where);
    }

    // Both catalogues hold kOld; every code table of both kinds gets a row of its own
    // kind with kOld, and the kind-restricted tables also a row of the other kind.
    void seed()
    {
        QStringList tables;
        for (const registry::RegistryKind *k : {&registry::tools(), &registry::epis()})
            for (const keychange::Target &t : k->codeChange)
                tables << t.table;
        // The catalogues must be emptied as well: a kNew left in itens by the duplicate case would
        // make the next change refuse for the wrong reason.
        tables << QStringLiteral("itens") << QStringLiteral("epi");
        tables.removeDuplicates();
        QVERIFY(tdb->truncate(tables));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO itens (Codigo, Nome) VALUES ('%1', 'Martelo')").arg(kOld)));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO epi (Codigo, Nome) VALUES ('%1', 'Luva')").arg(kOld)));
        for (const registry::RegistryKind *k : {&registry::tools(), &registry::epis()}) {
            for (const keychange::Target &t : k->codeChange) {
                // Only code and kind are set, so the rest of the row as insertRow leaves it has to
                // satisfy t.condition; otherwise rowsWith would not find it.
                QVariantMap own{{t.codeColumn, kOld}};
                if (!t.kindColumn.isEmpty())
                    own.insert(t.kindColumn, t.kindValue);
                QVERIFY2(test::insertRow(tdb->db(), t.table, own), qPrintable(t.table));
                if (!t.kindColumn.isEmpty()) {
                    // A table listed by both kinds gets this pair once from each pass, which is
                    // why later checks ask for at least one row and not for an exact count.
                    QVariantMap other{{t.codeColumn, kOld}, {t.kindColumn, otherLetter(*k)}};
                    QVERIFY2(test::insertRow(tdb->db(), t.table, other), qPrintable(t.table));
                }
            }
        }
        // A kit line naming an EPI group with the same code is not an EPI.
        QVERIFY(test::insertRow(tdb->db(), QStringLiteral("kit_epi"),
                                {{QStringLiteral("EPI"), kOld}, {QStringLiteral("tipo"), QStringLiteral("G")}}));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }

    void everyCodeTableFollows_data()
    {
        QTest::addColumn<bool>("epi");
        QTest::newRow("tools") << false;
        QTest::newRow("EPIs") << true;
    }
    void everyCodeTableFollows()
    {
        QFETCH(bool, epi);
        const registry::RegistryKind &k = epi ? registry::epis() : registry::tools();
        const registry::RegistryKind &other = epi ? registry::tools() : registry::epis();
        seed();
        const keychange::Result r = keychange::run(tdb->db(), k.codeChangePlan(), kOld, kNew);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tdb->count(k.item->catalogue, QStringLiteral("Codigo = '%1'").arg(kNew)), 1);
        QCOMPARE(tdb->count(other.item->catalogue, QStringLiteral("Codigo = '%1'").arg(kOld)), 1);
        for (const keychange::Target &t : k.codeChange) {
            // Both checks are needed: no row with the old code would also hold if the rows had
            // been deleted, and a row with the new code would also hold if only some had moved.
            QVERIFY2(rowsWith(t, kOld, t.kindValue) == 0, qPrintable(t.table + "." + t.codeColumn));
            QVERIFY2(rowsWith(t, kNew, t.kindValue) >= 1, qPrintable(t.table + "." + t.codeColumn));
        }
        // The other kind's rows keep the old code: those of its own tables and the
        // other-kind rows of the shared tables.
        for (const keychange::Target &t : other.codeChange) {
            const bool shared = std::any_of(k.codeChange.cbegin(), k.codeChange.cend(), [&](const keychange::Target &m) {
                return m.table == t.table && m.codeColumn == t.codeColumn;
            });
            // Without a kind column nothing in the row tells whose code it is, so a row of the
            // other kind may rightly have moved with this change.
            if (shared && t.kindColumn.isEmpty())
                continue;
            QVERIFY2(rowsWith(t, kOld, t.kindValue) >= 1, qPrintable("other kind: " + t.table));
        }
        if (epi)
            QCOMPARE(tdb->count(QStringLiteral("kit_epi"), QStringLiteral("EPI = '%1' AND tipo = 'G'").arg(kOld)), 1);
    }

    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("new code exists") << "duplicate";
        QTest::newRow("failure midway") << "midway";
        QTest::newRow("statement refused") << "refused";
        QTest::newRow("old code missing") << "missing";
    }
    // The word in how picks the obstacle and also the expected answer: "duplicate" and "missing"
    // set their own flag and leave the error empty, while "midway" and "refused" set neither flag
    // and must carry an error text.
    void refusalsChangeNothing()
    {
        QFETCH(QString, how);
        const registry::RegistryKind &k = registry::tools();
        seed();
        keychange::Plan plan = k.codeChangePlan();
        std::function<bool(int)> hook;
        QString from = kOld;
        if (how == QLatin1String("duplicate"))
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO itens (Codigo, Nome) VALUES ('%1', 'Serrote')").arg(kNew)));
        else if (how == QLatin1String("midway"))
            hook = [](int i) { return i < 10; };
        else if (how == QLatin1String("refused"))
            plan.targets.insert(5, {QStringLiteral("itens"), QStringLiteral("NaoExiste"), {}, {}, {}});
        else
            from = QStringLiteral("00000099");
        const keychange::Result r = keychange::run(tdb->db(), plan, from, kNew, hook);
        QVERIFY(!r.ok);
        QCOMPARE(r.duplicate, how == QLatin1String("duplicate"));
        QCOMPARE(r.notFound, how == QLatin1String("missing"));
        QCOMPARE(r.error.isEmpty(), how == QLatin1String("duplicate") || how == QLatin1String("missing"));
        QCOMPARE(tdb->count(QStringLiteral("itens"), QStringLiteral("Codigo = '%1'").arg(kOld)), 1);
        // Each target got a row of its own in seed(), so a single table left with the new code
        // shows up here.
        for (const keychange::Target &t : k.codeChange)
            QVERIFY2(rowsWith(t, kOld, t.kindValue) >= 1, qPrintable(t.table));
    }

    // An EPI with the new code does not stop a tool from taking it.
    void otherKindsCodeDoesNotRefuse()
    {
        seed();
        // The EPI catalogue now holds both codes, while itens holds only kOld; the duplicate check
        // must therefore look in the tool catalogue alone.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO epi (Codigo, Nome) VALUES ('%1', 'Bota')").arg(kNew)));
        const keychange::Result r = keychange::run(tdb->db(), registry::tools().codeChangePlan(), kOld, kNew);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tdb->count(QStringLiteral("itens"), QStringLiteral("Codigo = '%1'").arg(kNew)), 1);
    }
};

QTEST_GUILESS_MAIN(TestKeyChange)
#include "test_keychange.moc"
