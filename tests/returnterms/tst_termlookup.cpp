// The term look-ups: by term number and by receipt (bound, compared as text), the
// terms of one employee, and what the two windows open.
#include "data/session/Session.h"
#include "terms/returnterms/windows/TermLookupWindows.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/terms/TermFixture.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QtTest>

using namespace tav;
using namespace tav::terms;

// Reads a fixed set of terms, seeded once, through the look-up class and through its two windows.
// A search yields six rows in a fixed order, issued before returned for tools, EPIs and misc
// items, and the tests address the rows by that position. The windows report what they would open
// through an opener callback, which the tests replace by a list. No test writes to the term
// tables, so no reset between tests is needed.
class TestTermLookup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void byNumberShowsEveryKindAndType();
    void byReceiptIsBoundText_data();
    void byReceiptIsBoundText();
    void lookupWindowOpensTheReprintOfItsRow();
    void employeeWindowListsTermsOfOneEmployee();

private:
    test::TestDatabase *m_db = nullptr;
};

void TestTermLookup::initTestCase()
{
    m_db = new test::TestDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(test::seedTermStore(*m_db));
    session() = Session();
    // Number 1 occurs as an issued tool term, a returned EPI term and an issued misc term, so a
    // search for it fills rows 0, 3 and 4 and leaves the rest empty.
    QVERIFY(m_db->exec("INSERT INTO registrosdevresp (Tipo, Numero, Data, Matricula) VALUES ('R', 1, '2026-12-01', "
                       "'00000001'), ('D', 2, '2026-12-02', '00000001')"));
    QVERIFY(m_db->exec("INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('D', 1, '2026-12-03', '00000002'), "
                       "('R', 3, '2026-12-04', '00000001')"));
    // This employee code is not in the registry; the look-up must still show the term, with an
    // empty name.
    QVERIFY(m_db->exec("INSERT INTO reginsumos (Tipo, Numero, Data, Matricula) VALUES ('R', 1, '2026-12-05', '99999999')"));
    // The doubled quote is SQL's way of writing one, so the stored receipt is R'%x. It holds both
    // a quote and a LIKE wildcard, and it is shared by three rows.
    QVERIFY(m_db->exec("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Recibo, NumeroTermo) VALUES "
                       "('00000001', 'I0000001', 'I', '2026-11-20', 'R''%x', 12), "
                       "('00000002', 'E0000001', 'E', '2026-11-21', 'R''%x', 13)"));
    QVERIFY(m_db->exec("INSERT INTO devolveinsumos (Matricula, Codigo, Data, Recibo, NumeroTermo) VALUES "
                       "('00000001', 'I0000001', '2026-12-06', 'R''%x', 4)"));
}

void TestTermLookup::cleanupTestCase()
{
    delete m_db;
}

void TestTermLookup::byNumberShowsEveryKindAndType()
{
    TermLookup l(m_db->db());
    QVector<LookupRow> rows;
    QVERIFY(l.filtrar(1, &rows));
    // Kinds without a match keep their place, with found() false, so the positions do not shift.
    QCOMPARE(rows.size(), 6);
    // Tools issued, tools returned, EPIs issued, EPIs returned, misc issued, misc returned.
    QCOMPARE(rows[0].matricula, QString("00000001"));
    QCOMPARE(rows[0].empregado, QString("ANA SOUZA"));
    QCOMPARE(rows[0].data, QString("01/12/2026"));
    QVERIFY(!rows[1].found());
    QVERIFY(!rows[2].found());
    QCOMPARE(rows[3].empregado, QString("BRUNO LIMA"));
    QCOMPARE(rows[4].matricula, QString("99999999"));
    QVERIFY(rows[4].empregado.isEmpty()); // not registered
    QVERIFY(rows[0].termo.isEmpty());
    // Text that is no number counts as 1, the term the window also searches on opening. Blanks
    // around a number are ignored.
    QCOMPARE(TermLookup::numeroDigitado("abc"), 1);
    QCOMPARE(TermLookup::numeroDigitado(" 42 "), 42);
}

void TestTermLookup::byReceiptIsBoundText_data()
{
    QTest::addColumn<QString>("recibo");
    QTest::addColumn<bool>("found");
    QTest::newRow("exato") << "R'%x" << true;
    // A LIKE comparison would match the stored receipt here; plain equality does not.
    QTest::newRow("curinga") << "R%" << false;
    // Pasted into the statement, this text would make the condition true for every row. As a bound
    // value it is just a receipt that nobody has.
    QTest::newRow("aspas") << "' OR '1'='1" << false;
}

void TestTermLookup::byReceiptIsBoundText()
{
    QFETCH(QString, recibo);
    QFETCH(bool, found);
    TermLookup l(m_db->db());
    QVector<LookupRow> rows;
    QVERIFY(l.filtrar2(recibo, &rows));
    // The three rows that hold the receipt sit under issued misc, returned misc and issued EPIs.
    // Either all three are found or none, and the other positions stay empty in both cases.
    QCOMPARE(rows[4].found(), found);
    QCOMPARE(rows[5].found(), found);
    QCOMPARE(rows[2].found(), found);
    QVERIFY(!rows[0].found() && !rows[1].found() && !rows[3].found());
    if (found) {
        QCOMPARE(rows[4].termo, QString("12"));
        QCOMPARE(rows[5].termo, QString("4"));
        QCOMPARE(rows[2].empregado, QString("BRUNO LIMA"));
    }
}

void TestTermLookup::lookupWindowOpensTheReprintOfItsRow()
{
    test::ScriptedPrompt prompt;
    TermLookupWindow w(m_db->db());
    QList<QPair<bool, QString>> opened;
    w.opener = [&](bool d, const QString &m) { opened << qMakePair(d, m); };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Opening searches term 1.
    QCOMPARE(w.numero()->text(), QString("1"));
    QCOMPARE(w.rows().at(3).matricula, QString("00000002"));
    if (!qEnvironmentVariable("TERMS_SHOT_DIR").isEmpty())
        w.grab().save(qEnvironmentVariable("TERMS_SHOT_DIR") + "/TForm78.png");
    w.reimprime(3);
    w.reimprime(1); // an empty row does nothing
    w.reimprime(0);
    // Odd positions are returned terms and open with true, even ones with false. The call on the
    // empty row 1 adds nothing, hence two entries for three calls.
    QCOMPARE(opened, (QList<QPair<bool, QString>>{{true, "00000002"}, {false, "00000001"}}));
    // Entering the receipt field clears everything.
    w.recibo()->setFocus();
    // The clearing hangs on the focus event, so the event loop gets a turn before the fields are
    // read.
    QApplication::processEvents();
    QVERIFY(w.numero()->text().isEmpty());
    QVERIFY(!w.rows().at(3).found());
    w.recibo()->setText("R'%x");
    w.filtrar2();
    QCOMPARE(w.rows().at(5).termo, QString("4"));
    QVERIFY(prompt.messages.isEmpty());
}

void TestTermLookup::employeeWindowListsTermsOfOneEmployee()
{
    test::ScriptedPrompt prompt;
    EmployeeTermsWindow w(m_db->db());
    QList<QPair<bool, QString>> opened;
    w.opener = [&](bool d, const QString &m) { opened << qMakePair(d, m); };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Without an employee the window shows eight zeros and puts the same value into the session.
    QCOMPARE(w.matricula()->text(), QString("00000000"));
    QCOMPARE(session().MatriculaAtual, QString("00000000"));
    w.matricula()->setText("1");
    w.saiMatricula();
    QCOMPARE(w.matricula()->text(), QString("00000001"));
    QCOMPARE(session().MatriculaAtual, QString("00000001"));
    QCOMPARE(w.list(Kind::Tools, false)->rowCount(), 1);
    QCOMPARE(w.list(Kind::Tools, true)->rowCount(), 1);
    QCOMPARE(w.list(Kind::Epi, false)->rowCount(), 1);
    QCOMPARE(w.list(Kind::Epi, true)->rowCount(), 0);
    QCOMPARE(w.list(Kind::Epi, false)->item(0, 0)->data(Qt::DisplayRole).toInt(), 3);
    w.reimprime(true);
    // Not registered: "00000000" and empty lists, the reprint on the former employee.
    w.matricula()->setText("777");
    w.saiMatricula();
    QCOMPARE(w.matricula()->text(), QString("00000000"));
    QCOMPARE(w.list(Kind::Tools, false)->rowCount(), 0);
    w.reimprime(false);
    // The first reprint ran while employee 1 was loaded. After the failed look-up the opener
    // receives an empty code, neither the zeros in the field nor the 777 that was typed.
    QCOMPARE(opened, (QList<QPair<bool, QString>>{{true, "00000001"}, {false, QString()}}));
    QVERIFY(prompt.messages.isEmpty());
}

QTEST_MAIN(TestTermLookup)
#include "tst_termlookup.moc"
