// The lists held by text: renames carried and deletions cleaned as one transaction
// per change, refused renames, imports on showing, and two workstations at once.
#include "registries/organisation/ValueLists.h"
#include "tests/organisation/Fixture.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

using namespace tav;
using namespace tav::org;
using Outcome = ListRegistry::Outcome;

// Drives ListRegistry over the list descriptions against a real database and counts, after each
// call, which rows hold the old and the new value. The tests share the one database that
// initTestCase() opens. Tests that write rows call clean() first and then put in their own, so
// none relies on what an earlier one left. A description names the list's table and its holders: a
// rename follows `carries`, a delete follows `cleanUps`. Failures are forced through the
// setAfterStatement() hook, and the tests for two workstations open a further connection inside
// each thread.
class TestValueLists : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Hands back a reference, so the window name must be one that listDescription() knows; in a
    // debug build the assert stops on a misspelt name before it is dereferenced.
    const ListDescription &desc(const QString &w)
    {
        const ListDescription *d = listDescription(w);
        Q_ASSERT(d);
        return *d;
    }
    // One table can hold the value in several columns, or appear under both `carries` and
    // `cleanUps`. The duplicates are dropped so that clean() empties each table once.
    QStringList holderTables(const ListDescription &d)
    {
        QStringList t{d.table};
        for (const Holder &h : d.carries)
            t << h.table;
        for (const CleanUp &c : d.cleanUps)
            t << c.holder.table;
        t.removeDuplicates();
        return t;
    }
    // Empties whole tables, not just the seeded values, since the tests below count rows exactly.
    // A QVERIFY that fails in here records the failure and returns from clean() alone; the calling
    // test goes on.
    void clean(const ListDescription &d)
    {
        for (const QString &t : holderTables(d))
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(t)));
    }
    // The list row and `n` rows of every holder with that value.
    void seed(const ListDescription &d, const QString &value, int n)
    {
        // Only the name column is given, so the other columns of the list row must be able to do
        // without a value.
        QVERIFY(test::insertRow(*tdb, d.table, {{d.nameColumn, value}}));
        QList<Holder> holders = d.carries;
        // A holder that is both carried and cleaned up is taken once. Seeded twice, it would have
        // 6 rows instead of 3 and every exact count would be off.
        for (const CleanUp &c : d.cleanUps)
            if (!holders.contains(c.holder))
                holders << c.holder;
        // Each row fills one column. Two holders in the same table therefore get `n` rows each,
        // and a rename of one column never counts a row that belongs to the other.
        for (const Holder &h : holders)
            for (int i = 0; i < n; ++i)
                QVERIFY(test::insertRow(*tdb, h.table, {{h.column, value}}));
    }
    qint64 held(const Holder &h, const QString &v) { return test::holding(*tdb, h.table, h.column, v); }
    qint64 listed(const ListDescription &d, const QString &v) { return test::holding(*tdb, d.table, d.nameColumn, v); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        // When this check fails QtTest runs none of the tests, so the others may use tdb without
        // asking whether it is valid.
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }

    void everyListIsDescribed()
    {
        const QStringList windows{"TForm160", "TFrmCargos", "TForm7", "TFrmSetor", "TFrmEncarregados", "TForm98",
                                  "TForm87", "TForm62", "TForm14", "TFrmTipo", "TForm126", "TFrmUnidade", "TForm169"};
        // Thirteen names are listed and each must be found below. A fourteenth description added
        // without its window name here fails on the count.
        QCOMPARE(listDescriptions().size(), windows.size());
        for (const QString &w : windows) {
            const ListDescription *d = listDescription(w);
            QVERIFY2(d, qPrintable(w));
            // Every column named exists in the database (the names come from code only).
            for (const ListColumn &c : d->columns)
                QVERIFY2(tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                                                    "DATABASE() AND table_name = '%1' AND column_name = '%2'")
                                         .arg(d->table, c.name))
                                 .toInt() == 1,
                         qPrintable(d->table + '.' + c.name));
        }
    }

    void carries_data()
    {
        QTest::addColumn<QString>("window");
        // The rows come from the descriptions themselves: a list that gains its first carried
        // holder is tested without a change here, and one with no carries is passed over.
        for (const ListDescription &d : listDescriptions())
            if (!d.carries.isEmpty())
                QTest::newRow(qPrintable(d.window)) << d.window;
    }
    // A rename moves every holder; the same name again changes nothing; a taken name
    // moves nothing; a new row (no name before) carries nothing; a failure forced
    // after any statement changes nothing.
    void carries()
    {
        QFETCH(QString, window);
        const ListDescription &d = desc(window);
        clean(d);
        // Different counts, 3 and 2, tell the values apart. If the refused rename below merged
        // them, OUTRA would show 5.
        seed(d, QStringLiteral("OBRA"), 3);
        seed(d, QStringLiteral("OUTRA"), 2);
        // One row per holder with an empty value. It shows later whether a list row that had no
        // name before wrongly pulls the empty holders along.
        for (const Holder &h : d.carries)
            QVERIFY(test::insertRow(*tdb, h.table, {{h.column, QStringLiteral("")}}));
        ListRegistry reg(tdb->db(), d);

        ListRegistry::Result r = reg.rename(QStringLiteral("OBRA"), QStringLiteral("OBRA 2"));
        QCOMPARE(r.outcome, Outcome::Done);
        // Only holder rows are counted, not the list row itself: a list with two carried holders
        // reports 3 * 2 = 6.
        QCOMPARE(r.rowsMoved, qint64(3 * d.carries.size()));
        QCOMPARE(listed(d, QStringLiteral("OBRA 2")), 1);
        QCOMPARE(listed(d, QStringLiteral("OBRA")), 0);
        for (const Holder &h : d.carries) {
            QCOMPARE(held(h, QStringLiteral("OBRA 2")), 3);
            QCOMPARE(held(h, QStringLiteral("OBRA")), 0);
            QCOMPARE(held(h, QStringLiteral("OUTRA")), 2);
        }

        QCOMPARE(reg.rename(QStringLiteral("OBRA 2"), QStringLiteral("OBRA 2")).outcome, Outcome::Unchanged);

        // OUTRA is already listed, so the rename must be refused before any holder is touched;
        // both values keep their own counts.
        r = reg.rename(QStringLiteral("OBRA 2"), QStringLiteral("OUTRA"));
        QCOMPARE(r.outcome, Outcome::Duplicate);
        QCOMPARE(r.rowsMoved, 0);
        for (const Holder &h : d.carries) {
            QCOMPARE(held(h, QStringLiteral("OBRA 2")), 3);
            QCOMPARE(held(h, QStringLiteral("OUTRA")), 2);
        }

        // A new row: no name before, nothing carried (the empty holders stay empty).
        QCOMPARE(reg.rename(QString(), QStringLiteral("NOVA")).outcome, Outcome::Unchanged);
        // Adding the row is the work of insert(). The rename just above reports Unchanged and
        // leaves NOVA unlisted, or this insert would be a duplicate.
        QCOMPARE(reg.insert({{d.nameColumn, QStringLiteral("NOVA")}}).outcome, Outcome::Done);
        for (const Holder &h : d.carries) {
            // Counts the single row seeded above with an empty value: the null string given here
            // finds the row stored as "".
            QCOMPARE(held(h, QString()), 1);
            QCOMPARE(held(h, QStringLiteral("NOVA")), 0);
        }

        // Fails the rename once at each carried holder; with two of them `stop` is 0, then 1. Each
        // pass can start from OBRA 2 with its 3 rows only because the pass before was undone
        // completely.
        for (int stop = 0; stop < d.carries.size(); ++stop) {
            reg.setAfterStatement([stop](int i) { return i != stop; });
            r = reg.rename(QStringLiteral("OBRA 2"), QStringLiteral("OBRA 3"));
            QVERIFY(r.outcome == Outcome::Error);
            QCOMPARE(listed(d, QStringLiteral("OBRA 2")), 1);
            QCOMPARE(listed(d, QStringLiteral("OBRA 3")), 0);
            for (const Holder &h : d.carries)
                QCOMPARE(held(h, QStringLiteral("OBRA 2")), 3);
        }
        // The last hook still answers false for the final index and would make the respelling
        // below fail as well.
        reg.setAfterStatement({});

        // A respelling in other letter case is the same entry, not a taken name.
        r = reg.rename(QStringLiteral("OBRA 2"), QStringLiteral("Obra 2"));
        QCOMPARE(r.outcome, Outcome::Done);
        QCOMPARE(listed(d, QStringLiteral("Obra 2")), 1);
        for (const Holder &h : d.carries) {
            QCOMPARE(held(h, QStringLiteral("Obra 2")), 3);
            QCOMPARE(held(h, QStringLiteral("OUTRA")), 2);
        }
    }

    void listsWithoutCarry_data()
    {
        QTest::addColumn<QString>("window");
        // Named by hand, unlike carries_data(), so a list that moves from one group to the other
        // has to be changed here too.
        for (const char *w : {"TForm87", "TForm62", "TForm14", "TFrmUnidade"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    // Renaming moves the row alone; a taken value is refused.
    void listsWithoutCarry()
    {
        QFETCH(QString, window);
        const ListDescription &d = desc(window);
        clean(d);
        // The list rows are put in directly, without seed(): some of these lists have holders to
        // clean up, which play no part in a rename.
        QVERIFY(test::insertRow(*tdb, d.table, {{d.nameColumn, QStringLiteral("A")}}));
        QVERIFY(test::insertRow(*tdb, d.table, {{d.nameColumn, QStringLiteral("B")}}));
        ListRegistry reg(tdb->db(), d);
        // The refused rename comes first, while A and B both exist. It must leave A in place, as
        // the next line renames that same row.
        QCOMPARE(reg.rename(QStringLiteral("A"), QStringLiteral("B")).outcome, Outcome::Duplicate);
        QCOMPARE(reg.rename(QStringLiteral("A"), QStringLiteral("C")).outcome, Outcome::Done);
        QCOMPARE(listed(d, QStringLiteral("C")), 1);
        QCOMPARE(listed(d, QStringLiteral("A")), 0);
        // Checked against the name as it is now: C exists only through the rename above.
        QCOMPARE(reg.insert({{d.nameColumn, QStringLiteral("C")}}).outcome, Outcome::Duplicate);
        // A name of blanks alone counts as no name, so the answer is Empty and no row is added.
        QCOMPARE(reg.insert({{d.nameColumn, QStringLiteral("  ")}}).outcome, Outcome::Empty);
    }

    void deleteEffects_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // The two counts together tell three results apart: 2 and 0 means untouched, 0 and 2 means
        // the column was emptied, and 0 and 0 means neither count finds the rows any more.
        QTest::addColumn<int>("keptValue");   // rows still holding the deleted value
        QTest::addColumn<int>("emptied");     // rows now empty
        // seed(): 2 rows per holder with the value.
        QTest::newRow("sectors keep their employees") << "TFrmSetor" << "empregados" << "Setor" << 2 << 0;
        QTest::newRow("positions: employees lose it") << "TFrmCargos" << "empregados" << "Cargo" << 0 << 2;
        QTest::newRow("groups lose their limits") << "TForm160" << "idvidafu" << "grupo" << 0 << 0;
        QTest::newRow("groups: positions emptied") << "TForm160" << "cargos" << "grupo" << 0 << 2;
        QTest::newRow("supervisors") << "TForm7" << "empregados" << "Supervisores" << 0 << 2;
        QTest::newRow("foremen") << "TFrmEncarregados" << "empregados" << "Encarregado" << 0 << 2;
        QTest::newRow("managements") << "TForm98" << "empregados" << "Turma" << 0 << 2;
        QTest::newRow("contracts: employees") << "TForm62" << "empregados" << "Contrato" << 0 << 2;
        QTest::newRow("contracts: purchases keep it") << "TForm62" << "aquisicoes" << "Contrato" << 2 << 0;
        QTest::newRow("kinds of use: tools") << "TFrmTipo" << "itens" << "Tipo_de_uso" << 0 << 2;
        QTest::newRow("material types: EPIs") << "TForm126" << "epi" << "TipoMaterial" << 0 << 2;
        QTest::newRow("owners: misc items") << "TForm169" << "insumos" << "nompropria" << 0 << 2;
        QTest::newRow("units: items keep it") << "TFrmUnidade" << "epi" << "Unidade" << 2 << 0;
    }
    void deleteEffects()
    {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, keptValue);
        QFETCH(int, emptied);
        const ListDescription &d = desc(window);
        clean(d);
        // clean() reaches only the tables the description names. The table of this data row may be
        // outside it, as a delete that must leave a table alone has no need to name it.
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(table)));
        seed(d, QStringLiteral("OBRA"), 2);
        Holder extra{table, column, {}, {}};
        // seed() has already filled the column if the description knows it. Otherwise two rows are
        // added here, so each case starts with exactly 2 and the expected counts mean the same.
        if (held(extra, QStringLiteral("OBRA")) == 0)
            for (int i = 0; i < 2; ++i)
                QVERIFY(test::insertRow(*tdb, table, {{column, QStringLiteral("OBRA")}}));
        ListRegistry reg(tdb->db(), d);
        // remove() works by key, not by name, and rows() is where the key comes from.
        const QList<ListRow> rows = reg.rows();
        QCOMPARE(rows.size(), 1);

        // Forced to fail midway first: nothing changes.
        if (d.cleanUps.size() > 0) {
            // Stops at the index of the last clean-up: with three of them that is index 2, when
            // the earlier ones have already run and must be undone.
            reg.setAfterStatement([n = d.cleanUps.size() - 1](int i) { return i != n; });
            QCOMPARE(reg.remove(rows[0].key).outcome, Outcome::Error);
            QCOMPARE(listed(d, QStringLiteral("OBRA")), 1);
            QCOMPARE(held(extra, QStringLiteral("OBRA")), 2);
            reg.setAfterStatement({});
        }

        // The same key serves again after the failed attempt, which shows that the list row was
        // kept and not written anew.
        QCOMPARE(reg.remove(rows[0].key).outcome, Outcome::Done);
        QCOMPARE(listed(d, QStringLiteral("OBRA")), 0);
        QCOMPARE(held(extra, QStringLiteral("OBRA")), keptValue);
        QCOMPARE(held(extra, QString()), emptied);
        QCOMPARE(reg.remove(rows[0].key).outcome, Outcome::NotFound);
    }

    // Two workstations rename two entries to one name at the same moment: one wins,
    // the other moves nothing.
    void twoConnectionsOneName()
    {
        const ListDescription &d = desc(QStringLiteral("TFrmSetor"));
        clean(d);
        seed(d, QStringLiteral("A"), 3);
        seed(d, QStringLiteral("B"), 4);
        ListRegistry first(tdb->db(), d);
        std::atomic<int> secondOutcome{-1};
        // Starting at -1, this fails the check for zero below if the second thread never stores a
        // result.
        std::atomic<qint64> secondMoved{-1};
        QThread *other = nullptr;
        // The hook runs inside the first rename, before its commit, which is the only moment when
        // the two transactions can overlap.
        first.setAfterStatement([&](int) {
            // The first holds the new name uncommitted while the second tries it.
            other = QThread::create([&] {
                // A Qt SQL connection belongs to the thread that made it, so this one is opened in
                // here and not handed in.
                QSqlDatabase db2 = tdb->connect(QStringLiteral("second"));
                ListRegistry second(db2, d);
                const ListRegistry::Result r = second.rename(QStringLiteral("B"), QStringLiteral("Z"));
                secondOutcome = int(r.outcome);
                secondMoved = r.rowsMoved;
            });
            other->start();
            // Gives the second time to reach the taken name while this transaction is open.
            // Joining the thread here could block, as the second may be waiting for a lock that
            // only the commit releases.
            QThread::msleep(400);
            return true;
        });
        QCOMPARE(first.rename(QStringLiteral("A"), QStringLiteral("Z")).outcome, Outcome::Done);
        QVERIFY(other->wait(30000));
        delete other;
        // Either refusal will do, since the clash may end as a taken name or as a failed
        // statement. What matters is that no row moved.
        QVERIFY(secondOutcome == int(Outcome::Duplicate) || secondOutcome == int(Outcome::Error));
        QCOMPARE(qint64(secondMoved), 0);
        const Holder emp = d.carries[0];
        // 3 rows and not 7: the 4 that hold B were not merged into Z.
        QCOMPARE(held(emp, QStringLiteral("Z")), 3);
        QCOMPARE(held(emp, QStringLiteral("B")), 4);
        QCOMPARE(listed(d, QStringLiteral("B")), 1);
        QCOMPARE(listed(d, QStringLiteral("Z")), 1);
    }

    void contractsImport()
    {
        const ListDescription &d = desc(QStringLiteral("TForm62"));
        clean(d);
        // Has a description, so an import that replaced the row instead of leaving it alone would
        // be seen.
        QVERIFY(test::insertRow(*tdb, QStringLiteral("contratos"), {{"Contrato", "C1"}, {"Descricao", "Obra 1"}}));
        for (const char *c : {"C1", "C2", "C2", "c3", "C3", ""})
            QVERIFY(test::insertRow(*tdb, QStringLiteral("empregados"), {{"Contrato", QString::fromLatin1(c)}}));
        // A null QString variant is stored as NULL, which is a different case from the "" in the
        // loop; neither may become a contract.
        QVERIFY(test::insertRow(*tdb, QStringLiteral("empregados"), {{"Contrato", QVariant(QMetaType(QMetaType::QString))}}));
        ListRegistry reg(tdb->db(), d);
        QCOMPARE(reg.importMissing(), 2); // C2 and one of c3/C3
        QCOMPARE(tdb->count(QStringLiteral("contratos")), 3);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Descricao FROM contratos WHERE Contrato = 'C1'")).toString(),
                 QStringLiteral("Obra 1"));
        // The import fills in the name alone and leaves the description NULL.
        QVERIFY(tdb->scalar(QStringLiteral("SELECT Descricao FROM contratos WHERE Contrato = 'C2'")).isNull());
        QCOMPARE(reg.importMissing(), 0);
        QCOMPARE(tdb->count(QStringLiteral("contratos")), 3);
    }

    void ownersImportTwiceAndFromTwoConnections()
    {
        const ListDescription &d = desc(QStringLiteral("TForm169"));
        clean(d);
        QVERIFY(test::insertRow(*tdb, QStringLiteral("propriet"), {{"nome", "LOCADORA X"}, {"codigo", "1"}}));
        const char *names[] = {"LOCADORA X", "LOCADORA Y", "LOCADORA Z"};
        // Each name stands in all three tables, so LOCADORA Y and Z are found three times each and
        // must still be added once.
        for (const char *t : {"epi", "itens", "insumos"})
            for (const char *n : names)
                QVERIFY(test::insertRow(*tdb, QString::fromLatin1(t), {{"nompropria", QString::fromLatin1(n)}}));
        QVERIFY(test::insertRow(*tdb, QStringLiteral("itens"), {{"nompropria", ""}}));

        // Two workstations open the window together.
        QSemaphore go;
        std::atomic<qint64> added{0};
        QList<QThread *> threads;
        for (int i = 0; i < 2; ++i) {
            // `i` is copied because the loop changes it. The rest is captured by reference, which
            // holds because both threads are joined before the function goes on.
            threads << QThread::create([&, i] {
                QSqlDatabase db = tdb->connect(QStringLiteral("owners%1").arg(i));
                ListRegistry reg(db, d);
                go.acquire();
                added += reg.importMissing();
            });
            threads.last()->start();
        }
        go.release(2);
        for (QThread *t : threads) {
            QVERIFY(t->wait(30000));
            delete t;
        }
        // The sum over both threads: however the two names are shared out, 2 rows are added. If
        // each thread added both, it would be 4.
        QCOMPARE(qint64(added), 2);
        for (const char *n : names)
            QCOMPARE(test::holding(*tdb, QStringLiteral("propriet"), QStringLiteral("nome"), QString::fromLatin1(n)), 1);
        QCOMPARE(tdb->count(QStringLiteral("propriet")), 3);
        ListRegistry reg(tdb->db(), d);
        QCOMPARE(reg.importMissing(), 0);
        QCOMPARE(tdb->count(QStringLiteral("propriet")), 3);
        QVERIFY(reg.ownerByName(QStringLiteral("LOCADORA Y")).isValid());
        QVERIFY(!reg.ownerByName(QStringLiteral("NINGUEM")).isValid());
    }

    void ownersByIdAndUpdate()
    {
        const ListDescription &d = desc(QStringLiteral("TForm169"));
        clean(d);
        ListRegistry reg(tdb->db(), d);
        const ListRegistry::Result a = reg.insert({{"codigo", "01"}, {"nome", "DONO"}});
        QCOMPARE(a.outcome, Outcome::Done);
        QVERIFY(a.key.toInt() > 0);
        // Owner names have no key: the same name is another row (the window checks it).
        QCOMPARE(reg.update(a.key, {{"codigo", "02"}, {"nome", "DONO 2"}}).outcome, Outcome::Done);
        const QList<ListRow> rows = reg.rows();
        // Still one row: the update found it by key and changed it in place, although code and
        // name are both new.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].values.value("codigo").toString(), QStringLiteral("02"));
        QCOMPARE(rows[0].values.value("nome").toString(), QStringLiteral("DONO 2"));
    }
};

// No widgets are used here, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestValueLists)
#include "test_valuelists.moc"
