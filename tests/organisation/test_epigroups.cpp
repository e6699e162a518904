// EPI groups against the database: the resolution of a group to the EPI that fits
// an employee, the code change carried in one transaction, the deletion, members.
#include "registries/organisation/EpiGroups.h"
#include "tests/organisation/Fixture.h"

#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::org;
using Outcome = EpiGroupRegistry::Outcome;

// Checks the EPI group functions and EpiGroupRegistry against a real test database. A group has a
// kind, the kind points to one size column of the employee, and the size found there selects the
// member whose EPI is the answer. The registry tests change, delete and fill groups, then count
// rows in the related tables to see what was carried along. A hook called after each statement
// makes a change fail midway, to prove that it is undone. Each test calls clean() first, because
// there is no init() to empty the tables.
class TestEpiGroups : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // It stands outside the private slots, so Qt Test does not run it as a test of its own. The
    // five tables are those that the group functions read or change in these tests.
    void clean()
    {
        for (const char *t : {"grupoepi", "codgrupoepi", "kit_epi", "epi", "empregados"})
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
    }
    // Writes the row directly, past the registry, so the code is not normalised: callers must pass
    // the full eight characters, such as 00000012.
    void group(const QString &codigo, const QString &tipo)
    {
        QVERIFY(test::insertRow(*tdb, QStringLiteral("grupoepi"), {{"codigo", codigo}, {"grupo", "Artigo " + codigo}, {"Tipo", tipo}}));
    }
    // Here variacao is the size, such as P or 42, and epi is the code that this size resolves to.
    void member(const QString &grupo, const QString &variacao, const QString &epi)
    {
        QVERIFY(test::insertRow(*tdb, QStringLiteral("codgrupoepi"), {{"grupoepi", grupo}, {"variacao", variacao}, {"codigo", epi}}));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }

    void resolution_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("sizeColumn");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("expected");
        // Each group has members P, M and 42; the employee's size column holds `size`.
        QTest::newRow("Calça by NCalca") << QStringLiteral("Calça") << "NCalca" << "M" << "EPI-M";
        QTest::newRow("Calçado by NBota") << QStringLiteral("Calçado") << "NBota" << "42" << "EPI-42";
        QTest::newRow("Camisa by NCamisa") << "Camisa" << "NCamisa" << "P" << "EPI-P";
        QTest::newRow("Guarda pó by GuardaPO") << QStringLiteral("Guarda pó/Jaleco") << "GuardaPO" << "M" << "EPI-M";
        QTest::newRow("Macacão by Macacao") << QStringLiteral("Macacão") << "Macacao" << "P" << "EPI-P";
        // Without a kind there is no size column to look in, so even an employee whose trousers
        // size M has a member gets no EPI.
        QTest::newRow("no kind") << "" << "NCalca" << "M" << "";
        QTest::newRow("size without member") << "Camisa" << "NCamisa" << "GG" << "";
        // An empty size must not match anything; the second group set up below even has a member
        // with an empty size to tempt the lookup.
        QTest::newRow("empty size") << "Camisa" << "NCamisa" << "" << "";
        // The size of another kind's column does not count.
        QTest::newRow("other column") << "Camisa" << "NCalca" << "M" << "";
    }
    void resolution()
    {
        // First row traced: group 00000012 is of kind Calça and has members P, M and 42; the
        // employee has NCalca = M; the kind leads to NCalca, M leads to the member M, and the
        // answer is EPI-M.
        QFETCH(QString, tipo);
        QFETCH(QString, sizeColumn);
        QFETCH(QString, size);
        QFETCH(QString, expected);
        clean();
        group(QStringLiteral("00000012"), tipo);
        for (const char *v : {"P", "M", "42"})
            member(QStringLiteral("00000012"), QString::fromLatin1(v), QStringLiteral("EPI-") + QLatin1String(v));
        // Another group with the same sizes must not answer.
        group(QStringLiteral("00000099"), tipo);
        // It holds exactly the size being looked for, so a lookup that forgot the group would
        // return OUTRO. In the GG row this is the only member of that size, and the answer must
        // still be empty.
        member(QStringLiteral("00000099"), size, QStringLiteral("OUTRO"));
        // The column name comes from the data row, which lets one test body fill a different size
        // column of the employee each time.
        QVERIFY(test::insertRow(*tdb, QStringLiteral("empregados"), {{"Matricula", "00000001"}, {sizeColumn, size}}));
        const Resolution r = resolveGrupo(tdb->db(), QStringLiteral("00000012"), QStringLiteral("00000001"));
        // Finding no EPI is a normal answer, so ok stays true in the rows that expect an empty
        // code.
        QVERIFY(r.ok);
        QCOMPARE(r.epi, expected);
        // The same answer is asked for by size, without an employee. When the filled column is not
        // the one of the group's kind, as in the row with Camisa and NCalca, the size passed is X,
        // which no member has, so the expected result is empty there too.
        QCOMPARE(resolveGrupoTamanho(tdb->db(), QStringLiteral("00000012"), sizeColumn == colunaTamanho(tipo) ? size : QStringLiteral("X")).epi,
                 expected);
    }

    void resolutionOfMissingGroupOrEmployee()
    {
        clean();
        group(QStringLiteral("00000012"), QStringLiteral("Camisa"));
        member(QStringLiteral("00000012"), QStringLiteral("M"), QStringLiteral("EPI-M"));
        QVERIFY(test::insertRow(*tdb, QStringLiteral("empregados"), {{"Matricula", "00000001"}, {"NCamisa", "M"}}));
        // First a group that does not exist, then an employee who does not exist, each beside a
        // valid partner. The third call joins the two valid codes and shows that the empty answers
        // were not caused by bad test data.
        QCOMPARE(resolveGrupo(tdb->db(), QStringLiteral("00000013"), QStringLiteral("00000001")).epi, QString());
        QCOMPARE(resolveGrupo(tdb->db(), QStringLiteral("00000012"), QStringLiteral("00000002")).epi, QString());
        QCOMPARE(resolveGrupo(tdb->db(), QStringLiteral("00000012"), QStringLiteral("00000001")).epi, QStringLiteral("EPI-M"));
    }

    // 12 -> 13 moves members, kit lines of kind G and EPIs; other kit lines that
    // happen to hold the code as an EPI code stay; a taken code moves nothing; a
    // failure midway changes nothing.
    void codeChange()
    {
        clean();
        group(QStringLiteral("00000012"), QStringLiteral("Camisa"));
        group(QStringLiteral("00000020"), QStringLiteral("Camisa"));
        member(QStringLiteral("00000012"), QStringLiteral("P"), QStringLiteral("E1"));
        member(QStringLiteral("00000012"), QStringLiteral("M"), QStringLiteral("E2"));
        // Two kit lines hold the same text and differ only in tipo: with G it is a group code and
        // must follow the change, with E it is an EPI code and must stay.
        QVERIFY(test::insertRow(*tdb, QStringLiteral("kit_epi"), {{"NomeKit", "K"}, {"EPI", "00000012"}, {"tipo", "G"}}));
        QVERIFY(test::insertRow(*tdb, QStringLiteral("kit_epi"), {{"NomeKit", "K"}, {"EPI", "00000012"}, {"tipo", "E"}}));
        QVERIFY(test::insertRow(*tdb, QStringLiteral("epi"), {{"Codigo", "E1"}, {"grupoepi", "00000012"}}));
        QVERIFY(test::insertRow(*tdb, QStringLiteral("epi"), {{"Codigo", "E2"}, {"grupoepi", "00000012"}}));
        EpiGroupRegistry reg(tdb->db());

        for (int stop = 0; stop < 3; ++stop) {
            // The hook gets the index of the statement just run, and returning false makes the
            // operation fail there. The loop stops after statements 0, 1 and 2 in turn, so a
            // partial change is tried at three depths.
            reg.setAfterStatement([stop](int i) { return i != stop; });
            QCOMPARE(reg.changeCode(QStringLiteral("00000012"), QStringLiteral("13")).outcome, Outcome::Error);
            // Both members still carry the old code and no group has the new one, so the work done
            // before the stop was rolled back. Each round therefore starts from the same rows as
            // the one before.
            QCOMPARE(test::holding(*tdb, "codgrupoepi", "grupoepi", "00000012"), 2);
            QCOMPARE(test::holding(*tdb, "grupoepi", "codigo", "00000013"), 0);
        }
        // An empty function takes the hook away; otherwise the later calls would still stop at
        // index 2.
        reg.setAfterStatement({});

        // Group 00000020 was created above for this case. The refusal has to come before any row
        // is carried, or the two groups' EPIs would be mixed and could not be told apart again.
        QCOMPARE(reg.changeCode(QStringLiteral("00000012"), QStringLiteral("00000020")).outcome, Outcome::Duplicate);
        QCOMPARE(test::holding(*tdb, "epi", "grupoepi", "00000012"), 2);

        const EpiGroupRegistry::Result r = reg.changeCode(QStringLiteral("00000012"), QStringLiteral("13"));
        QCOMPARE(r.outcome, Outcome::Done);
        // Five rows follow the code: two members, one kit line of kind G and two EPIs. The group's
        // own row is not part of the count.
        QCOMPARE(r.rowsMoved, 5);
        QCOMPARE(test::holding(*tdb, "grupoepi", "codigo", "00000013"), 1);
        QCOMPARE(test::holding(*tdb, "codgrupoepi", "grupoepi", "00000013"), 2);
        QCOMPARE(test::holding(*tdb, "epi", "grupoepi", "00000013"), 2);
        QCOMPARE(tdb->count("kit_epi", "EPI = '00000013' AND tipo = 'G'"), 1);
        QCOMPARE(tdb->count("kit_epi", "EPI = '00000012' AND tipo = 'E'"), 1);

        // A new group (no code before) carries nothing.
        QCOMPARE(reg.changeCode(QString(), QStringLiteral("14")).outcome, Outcome::Unchanged);
        // The typed 13 is padded to 00000013, the code the group already has, so nothing is moved
        // and it is not taken for a duplicate of itself.
        QCOMPARE(reg.changeCode(QStringLiteral("00000013"), QStringLiteral("13")).outcome, Outcome::Unchanged);
    }

    void deletion()
    {
        clean();
        group(QStringLiteral("00000012"), QStringLiteral("Camisa"));
        member(QStringLiteral("00000012"), QStringLiteral("P"), QStringLiteral("E1"));
        QVERIFY(test::insertRow(*tdb, QStringLiteral("kit_epi"), {{"NomeKit", "K"}, {"EPI", "00000012"}, {"tipo", "G"}}));
        QVERIFY(test::insertRow(*tdb, QStringLiteral("kit_epi"), {{"NomeKit", "K"}, {"EPI", "00000012"}, {"tipo", "E"}}));
        QVERIFY(test::insertRow(*tdb, QStringLiteral("epi"), {{"Codigo", "E1"}, {"grupoepi", "00000012"}}));
        EpiGroupRegistry reg(tdb->db());
        // Lets the statements with index 0 and 1 through and fails at index 2, so the rollback has
        // earlier work to undo.
        reg.setAfterStatement([](int i) { return i != 2; });
        QCOMPARE(reg.removeGroup(QStringLiteral("00000012")).outcome, Outcome::Error);
        // Both kit lines and the member are present again after the failed deletion.
        QCOMPARE(tdb->count("kit_epi"), 2);
        QCOMPARE(tdb->count("codgrupoepi"), 1);
        reg.setAfterStatement({});
        QCOMPARE(reg.removeGroup(QStringLiteral("00000012")).outcome, Outcome::Done);
        QCOMPARE(tdb->count("grupoepi"), 0);
        QCOMPARE(tdb->count("codgrupoepi"), 0);
        QCOMPARE(tdb->count("kit_epi", "tipo = 'G'"), 0);
        // The line of kind E holds the same text as an EPI code, so deleting the group must not
        // take it along.
        QCOMPARE(tdb->count("kit_epi", "tipo = 'E'"), 1);
        // The EPI itself survives the deletion of its group; only its group code is blanked.
        QCOMPARE(test::holding(*tdb, "epi", "grupoepi", ""), 1);
        QCOMPARE(reg.removeGroup(QStringLiteral("00000012")).outcome, Outcome::NotFound);
    }

    void groupsAndMembers()
    {
        clean();
        EpiGroupRegistry reg(tdb->db());
        QCOMPARE(reg.insertGroup({QStringLiteral("ab"), QStringLiteral("Camisa azul"), QStringLiteral("Camisa")}).outcome, Outcome::Done);
        // The first code was typed as ab and stored as 000000AB. The duplicate check works on that
        // stored form, so the two spellings are the same group.
        QCOMPARE(reg.insertGroup({QStringLiteral("000000AB"), QString(), QString()}).outcome, Outcome::Duplicate);
        QCOMPARE(reg.groups().size(), 1);
        QCOMPARE(reg.groups()[0].codigo, QStringLiteral("000000AB"));
        QVERIFY(test::insertRow(*tdb, QStringLiteral("epi"), {{"Codigo", "E1"}, {"Nome", "Camisa P"}, {"grupoepi", "000000AB"}}));
        QVERIFY(test::insertRow(*tdb, QStringLiteral("epi"), {{"Codigo", "E9"}, {"Nome", "Outra"}, {"grupoepi", ""}}));
        // Only EPIs of the group are offered as members.
        const auto epis = reg.episOfGroup(QStringLiteral("000000AB"));
        // E9 has an empty group code and is left out.
        QCOMPARE(epis.size(), 1);
        QCOMPARE(epis[0].first, QStringLiteral("E1"));

        // A member without EPI is not stored; the size is upper-cased.
        QCOMPARE(reg.saveMember({0, QStringLiteral("000000AB"), QStringLiteral("p"), QString(), {}}).outcome, Outcome::Discarded);
        QCOMPARE(tdb->count("codgrupoepi"), 0);
        // Id 0 marks a member not stored yet; the result brings the id of the new row, which is
        // compared with the listed one below and then used to remove it.
        const EpiGroupRegistry::Result m = reg.saveMember({0, QStringLiteral("000000AB"), QStringLiteral("p"), QStringLiteral("E1"), {}});
        QCOMPARE(m.outcome, Outcome::Done);
        const QList<GroupMember> members = reg.members(QStringLiteral("000000AB"));
        QCOMPARE(members.size(), 1);
        QCOMPARE(members[0].variacao, QStringLiteral("P"));
        // Only the code E1 was given when saving; the name in the list is the one the epi table
        // holds for that code.
        QCOMPARE(members[0].nome, QStringLiteral("Camisa P"));
        QCOMPARE(members[0].id, m.id);
        QCOMPARE(reg.removeMember(m.id).outcome, Outcome::Done);
        QCOMPARE(tdb->count("codgrupoepi"), 0);
    }
};

QTEST_GUILESS_MAIN(TestEpiGroups)
#include "test_epigroups.moc"
