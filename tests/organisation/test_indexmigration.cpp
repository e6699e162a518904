// The dated migration of the location and supplier-column indexes, on a database
// made without them, run twice.
#include "data/migrations/Migrations.h"
#include "tests/organisation/Fixture.h"

#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace tav;

// Tests that the migration adds the location and supplier indexes to a database lacking them, and
// that running it again is harmless. The expected indexes are not written out here but parsed from
// the migration statements themselves, and their presence is looked up in the server's information
// schema. The test first sees them in a fresh database, then drops them with their migration
// records to imitate an older one, and migrates three times: with both missing, with both present,
// and with only the records missing.
class TestIndexMigration : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    struct Index {
        QString table, name, column;
    };
    // The index statements of the list, read back from their text.
    QList<Index> listed(QList<int> *numbers)
    {
        QList<Index> out;
        // Reads one clause: ADD INDEX IF NOT EXISTS `ix_a` (`b`) yields the name ix_a and the
        // column b. An index over several columns, or a clause spelled otherwise, would not match
        // and would go unchecked.
        static const QRegularExpression add(QStringLiteral("ADD INDEX IF NOT EXISTS `(\\w+)` \\(`(\\w+)`\\)"));
        static const QRegularExpression table(QStringLiteral("^ALTER TABLE `(\\w+)` ADD INDEX"));
        for (const migrations::Statement &s : migrations::list()) {
            const auto t = table.match(s.sql);
            // Other index statements in the list are passed over; only those mentioning one of
            // these three names belong to this test.
            if (!t.hasMatch() || !(s.sql.contains("ix_local") || s.sql.contains("ix_fornecedor") || s.sql.contains("ix_codfornece")))
                continue;
            *numbers << s.number;
            // One ALTER TABLE may add several indexes, so the list of indexes can be longer than
            // the list of statement numbers. The two must not be swapped in the counts below.
            auto it = add.globalMatch(s.sql);
            while (it.hasNext()) {
                const auto m = it.next();
                out << Index{t.captured(1), m.captured(1), m.captured(2)};
            }
        }
        return out;
    }
    bool hasIndex(const Index &i)
    {
        // The schema has one row per index column, so a count of 1 means that this index exists on
        // exactly this column.
        return tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE() "
                                          "AND table_name = '%1' AND index_name = '%2' AND column_name = '%3'")
                               .arg(i.table, i.name, i.column))
                   .toInt() == 1;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }

    void bringsTheIndexesOnceAndOnlyOnce()
    {
        QList<int> numbers;
        const QList<Index> indexes = listed(&numbers);
        // Every location column of the creation scripts and the twelve supplier columns.
        QVERIFY(indexes.size() >= 37 + 12);
        for (const char *t : {"requisita", "regrequisita", "transferencia", "regtransfere", "baixainsumos", "notascompra",
                              "aquisicoes", "comprainsumos", "indifer", "indiepi", "indiidi", "vendas"}) {
            bool found = false;
            for (const Index &i : indexes)
                found = found || (i.table == QLatin1String(t) && (i.name == "ix_fornecedor" || i.name == "ix_codfornece"));
            // The table name is the failure message, so the table lacking its supplier index is
            // named.
            QVERIFY2(found, t);
        }
        // The creation scripts have them all already.
        for (const Index &i : indexes)
            QVERIFY2(hasIndex(i), qPrintable(i.table + ' ' + i.name));

        // An older database: without them, and without their record.
        for (const Index &i : indexes)
            QVERIFY(tdb->exec(QStringLiteral("ALTER TABLE `%1` DROP INDEX `%2`").arg(i.table, i.name)));
        QStringList n;
        for (int x : numbers)
            n << QString::number(x);
        // With the numbers still recorded, the migration would count these statements as done and
        // skip them, and the dropped indexes would stay away.
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM atualizacaotabelas WHERE Numero IN (%1)").arg(n.join(','))));
        QVERIFY(!hasIndex(indexes.first()));

        migrations::DatabaseRun r = migrations::migrateDatabase(tdb->db());
        QCOMPARE(r.status, migrations::DatabaseRun::Migrated);
        QCOMPARE(r.failed, 0);
        // The total counts statements, not indexes, and equals the number of records removed:
        // nothing else was pending.
        QCOMPARE(r.applied, numbers.size());
        for (const Index &i : indexes)
            QVERIFY2(hasIndex(i), qPrintable(i.table + ' ' + i.name));

        r = migrations::migrateDatabase(tdb->db());
        QCOMPARE(r.applied + r.failed + r.alreadyThere, 0);
        // On the second run every statement in the list is found in the record and skipped, not
        // just those of this test.
        QCOMPARE(r.skipped, int(migrations::list().size()));

        // Run again without the record (a database that lost it): nothing fails.
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM atualizacaotabelas WHERE Numero IN (%1)").arg(n.join(','))));
        r = migrations::migrateDatabase(tdb->db());
        QCOMPARE(r.failed, 0);
        // The indexes exist this time, so a statement may be reported as applied or as already
        // there; only the sum is fixed.
        QCOMPARE(r.applied + r.alreadyThere, numbers.size());
    }
};

QTEST_GUILESS_MAIN(TestIndexMigration)
#include "test_indexmigration.moc"
