// The employee choice list of the custody reports: entries by name with their
// numbers beside them, and what a typed or chosen text means.
#include "reports/custody/core/EmployeeChoices.h"

#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace tav;
using namespace tav::custody;

// One seeded database, made in initTestCase and held in m_db, serves all the tests that expect
// entries, while each test loads its own EmployeeChoices from it. The tests check the order of the
// entries first, then how a text and a list index together lead to one employee, and last a load
// that fails.
class TestEmployeeChoices : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

private slots:
    void initTestCase()
    {
        m_db = new test::TestDatabase;
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // Two employees of one name, given out of name order.
        QVERIFY(m_db->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES "
                           "('00000030','Carla','X'), ('00000010','Bruno','X'), ('00000020','Ana','X'),"
                           "('00000005','Bruno','X')"));
    }
    void cleanupTestCase() { delete m_db; }

    void entries()
    {
        EmployeeChoices c;
        QVERIFY(c.carrega(m_db->db(), EmployeeChoices::Texto::MatriculaNome));
        // Sorted by name, and by number within one name: 00000005 comes before 00000010 although
        // it was inserted after it.
        QCOMPARE(c.textos(), (QStringList{"00000020 Ana", "00000005 Bruno", "00000010 Bruno", "00000030 Carla"}));
        QCOMPARE(c.matriculas(), (QStringList{"00000020", "00000005", "00000010", "00000030"}));
        EmployeeChoices n;
        QVERIFY(n.carrega(m_db->db(), EmployeeChoices::Texto::Nome));
        QCOMPARE(n.textos(), (QStringList{"Ana", "Bruno", "Bruno", "Carla"}));
        // The numbers run parallel to the texts whichever text is shown, so a position in one list
        // serves for the other.
        QCOMPARE(n.matriculas(), c.matriculas());
    }

    void escolha_data()
    {
        QTest::addColumn<bool>("porNome");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("matricula");
        // The index counts the "all" entry as 0, so entry i of textos() stands at index i + 1; -1
        // means nothing was chosen.
        const int todos = EmployeeChoices::Escolha::Todos, emp = EmployeeChoices::Escolha::Empregado,
                  nao = EmployeeChoices::Escolha::NaoEncontrado;
        QTest::newRow("all entry") << false << "Todos os Empregados" << 0 << todos << "";
        QTest::newRow("all word, typed") << false << "Todos" << -1 << todos << "";
        QTest::newRow("lower case is a value") << false << "todos" << -1 << nao << "";
        // Index 3 is textos()[2], the Bruno of 00000010.
        QTest::newRow("chosen entry") << false << "00000010 Bruno" << 3 << emp << "00000010";
        QTest::newRow("typed entry") << false << "00000030 Carla" << -1 << emp << "00000030";
        // The text wins over an index that points to another entry, here 00000010.
        QTest::newRow("typed over a chosen entry") << false << "00000020 Ana" << 3 << emp << "00000020";
        QTest::newRow("no entry") << false << "00000099 Zé" << -1 << nao << "";
        QTest::newRow("a number alone") << false << "00000010" << -1 << nao << "";
        QTest::newRow("empty text") << false << "" << -1 << nao << "";
        // Both Brunos match the text, so only the index tells them apart: 3 gives matriculas()[2].
        QTest::newRow("second of one name, chosen") << true << "Bruno" << 3 << emp << "00000010";
        QTest::newRow("one name, typed: the first") << true << "Bruno" << -1 << emp << "00000005";
        // With four entries the last index is 4; 9 is ignored and the first match by text is
        // taken.
        QTest::newRow("index past the end") << true << "Bruno" << 9 << emp << "00000005";
    }
    void escolha()
    {
        QFETCH(bool, porNome);
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, tipo);
        QFETCH(QString, matricula);
        EmployeeChoices c;
        QVERIFY(c.carrega(m_db->db(), porNome ? EmployeeChoices::Texto::Nome : EmployeeChoices::Texto::MatriculaNome));
        const EmployeeChoices::Escolha e = c.escolha(text, index);
        QCOMPARE(int(e.tipo), tipo);
        QCOMPARE(e.matricula, matricula);
    }

    void failedStatement()
    {
        // A database without the table.
        test::TestDatabase empty(QStringLiteral("empty"), false);
        QVERIFY2(empty.isValid(), qPrintable(empty.error()));
        EmployeeChoices c;
        QSqlError err;
        // The load reports failure through both its result and the error passed in, and leaves the
        // list empty.
        QVERIFY(!c.carrega(empty.db(), EmployeeChoices::Texto::Nome, &err));
        QVERIFY(err.isValid());
        QCOMPARE(c.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEmployeeChoices)
#include "test_employeechoices.moc"
