// Storage locations hidden per user.
#include "data/Db.h"
#include "data/locations/LocationFilter.h"
#include "shell/session/Session.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace tav;

// Checks how the storage locations a user may not see are read, held and applied to location
// lists, stock lists and other queries. The tests share one seeded database and two pieces of
// process-wide state, the session's user name and the current filter. Most set the name first and
// then call FiltraLocaisPermitidos, which gets only a connection and reads the user from the
// session. Later calls to LocationFilter take no user, so they answer for whoever was loaded last.
class TestLocations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void conditionBindsEveryValue();
    void userWithRowsHidesLocationsAndStock();
    void twoUsersInARow();
    void failingQueryKeepsFilter();

private:
    static QStringList locals(const QList<LocationStock> &rows);
    test::TestDatabase *m_db = nullptr;
};

QStringList TestLocations::locals(const QList<LocationStock> &rows)
{
    QStringList out;
    for (const LocationStock &r : rows)
        out << r.local;
    return out;
}

void TestLocations::initTestCase()
{
    m_db = new test::TestDatabase;
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Old locations are deleted first because the tests count exactly four. The permiteloc rows
    // name what is hidden, not what is allowed: joana loses two locations, pedro the one with a
    // quote in its name, and a user without rows loses none.
    const QStringList sql = {
        "DELETE FROM localizacao",
        "INSERT INTO localizacao (Localizacao) VALUES ('Almoxarifado 1'),('Almoxarifado 2'),"
        "('Obra Norte'),('Depósito d''Água')",
        "INSERT INTO permiteloc (Usuario, Local) VALUES ('joana','Almoxarifado 2'),('joana','Obra Norte'),"
        "('pedro','Depósito d''Água')",
        "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('E1','Almoxarifado 1',5),"
        "('E1','Almoxarifado 2',7),('E1','Obra Norte',1),('E2','Obra Norte',4)",
        "INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('F1','Obra Norte',2),('F1','Almoxarifado 1',3)",
        "INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('I1','Depósito d''Água',9),('I1','Almoxarifado 2',1)",
    };
    for (const QString &s : sql)
        QVERIFY(m_db->exec(s));
}

void TestLocations::cleanupTestCase() { delete m_db; }

// Qt Test runs this before each test function. The filter outlives a test, so without the reset
// one test would start with the hidden locations of the one before.
void TestLocations::init() { LocationFilter::setCurrent({}); }

void TestLocations::conditionBindsEveryValue()
{
    // An empty list must give no SQL at all, so that callers can append andClause() to a WHERE
    // without checking first.
    QVERIFY(LocationFilter::condition(QStringLiteral("Local"), {}).isEmpty());
    QCOMPARE(LocationFilter::condition(QStringLiteral("Local"), {}).andClause(), QString());
    const SqlCondition c = LocationFilter::condition(QStringLiteral("Local"), {"A", "B' OR '1'='1"});
    QCOMPARE(c.sql, QStringLiteral("Local NOT IN (:oculto0, :oculto1)"));
    QCOMPARE(c.binds.value("oculto1").toString(), QStringLiteral("B' OR '1'='1"));
    // A value that looks like SQL is only a value: every location stays.
    LocationFilter::setCurrent({"B' OR '1'='1"});
    QCOMPARE(LocationFilter::visibleLocations(m_db->db()).size(), 4);
}

void TestLocations::userWithRowsHidesLocationsAndStock()
{
    session().UsuarioAtual = QStringLiteral("joana");
    QVERIFY(FiltraLocaisPermitidos(m_db->db()));
    QCOMPARE(LocationFilter::current(), QStringList({"Almoxarifado 2", "Obra Norte"}));
    const QSqlDatabase db = m_db->db();
    QCOMPARE(LocationFilter::visibleLocations(db), QStringList({"Almoxarifado 1", "Depósito d'Água"}));
    QCOMPARE(locals(LocationFilter::visibleStock(db, "E", "E1")), QStringList{"Almoxarifado 1"});
    QVERIFY(LocationFilter::visibleStock(db, "E", "E2").isEmpty());
    QCOMPARE(locals(LocationFilter::visibleStock(db, "F", "F1")), QStringList{"Almoxarifado 1"});
    QCOMPARE(locals(LocationFilter::visibleStock(db, "I", "I1")), QStringList{"Depósito d'Água"});
    // Starts as true so that the check below proves the call cleared it. The empty list alone
    // can't show an unknown kind, because E2 above is also empty, simply because its only location
    // is hidden.
    bool ok = true;
    QVERIFY(LocationFilter::visibleStock(db, "Ferramenta", "F1", &ok).isEmpty());
    QVERIFY(!ok);
    // The hidden name is "Obra Norte", so the match ignores case and the trailing blank.
    QVERIFY(LocationFilter::isHidden(QStringLiteral("obra norte ")));
    QVERIFY(!LocationFilter::isHidden(QStringLiteral("Almoxarifado 1")));

    // A domain query of another table applies the same condition.
    const SqlCondition c = LocationFilter::currentCondition(QStringLiteral("Local"));
    db::Query q(db);
    // "WHERE 1 = 1" gives the clause something to follow. All of estoquee sums to 5 + 7 + 1 + 4 =
    // 17; without Almoxarifado 2 and Obra Norte only the 5 is left.
    QVERIFY(q.run(QStringLiteral("SELECT SUM(Quantidade) FROM estoquee WHERE 1 = 1") + c.andClause(), c.binds));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 5.0);
}

void TestLocations::twoUsersInARow()
{
    const QSqlDatabase db = m_db->db();
    // The one whose location name holds a quote.
    session().UsuarioAtual = QStringLiteral("pedro");
    QVERIFY(FiltraLocaisPermitidos(db));
    QCOMPARE(LocationFilter::visibleLocations(db), QStringList({"Almoxarifado 1", "Almoxarifado 2", "Obra Norte"}));
    QCOMPARE(locals(LocationFilter::visibleStock(db, "I", "I1")), QStringList{"Almoxarifado 2"});

    // Only a difference is checked, so nothing here relies on the size or direction of the step.
    const int before = LocationFilter::generation();
    session().UsuarioAtual = QStringLiteral("joana");
    QVERIFY(FiltraLocaisPermitidos(db));
    QVERIFY(LocationFilter::generation() != before);
    QCOMPARE(LocationFilter::visibleLocations(db), QStringList({"Almoxarifado 1", "Depósito d'Água"}));

    // A user without rows sees every location, whoever logged in before him.
    session().UsuarioAtual = QStringLiteral("Administrador");
    QVERIFY(FiltraLocaisPermitidos(db));
    QVERIFY(LocationFilter::current().isEmpty());
    QCOMPARE(LocationFilter::visibleLocations(db).size(), 4);
    QCOMPARE(LocationFilter::visibleStock(db, "E", "E1").size(), 3);
}

void TestLocations::failingQueryKeepsFilter()
{
    session().UsuarioAtual = QStringLiteral("joana");
    QVERIFY(FiltraLocaisPermitidos(m_db->db()));
    QSqlDatabase closed = m_db->connect(QStringLiteral("closed"));
    closed.close();
    session().UsuarioAtual = QStringLiteral("Administrador");
    QVERIFY(!FiltraLocaisPermitidos(closed));
    // The session already names Administrador, but joana's list must stay. Emptying it on a failed
    // read would look just like a user without rows and show every location.
    QCOMPARE(LocationFilter::current(), QStringList({"Almoxarifado 2", "Obra Norte"}));
}

QTEST_GUILESS_MAIN(TestLocations)
#include "tst_locations.moc"
