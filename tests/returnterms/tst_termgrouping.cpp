// The grouping of two terms: the rows that move and the ones that stay, the whole
// grouping rolled back on a failure, the refusals, and the window.
#include "data/session/Session.h"
#include "terms/returnterms/windows/TermGroupingWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/terms/TermFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace tav;
using namespace tav::terms;

// Checks how one term is merged into another, first through TermGrouping directly and then through
// its window. Every test starts from the same small set of rows, written afresh by init, in which
// number 12 is used on purpose by several kinds, types and employees. A merge that filters by
// number alone would therefore move rows that the tests expect to stay. The window test then
// covers the refusals and the refreshed lists.
class TestTermGrouping : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void responsibilityMovesItsKindOnly();
    void returnTouchesItsHistoryOnly();
    void failureLeavesNothingHalfDone();
    void windowRefusesAndGroups();

private:
    test::TestDatabase *m_db = nullptr;
};

void TestTermGrouping::initTestCase()
{
    m_db = new test::TestDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(test::seedTermStore(*m_db));
    session() = Session();
    // The window test turns the HabEPI right off and on again, so the session starts from the
    // default rights.
    session().direitos = Direitos::defaults();
}

void TestTermGrouping::cleanupTestCase()
{
    delete m_db;
}

void TestTermGrouping::init()
{
    for (const char *t : {"envioferramenta", "envioepi", "historicoenvios", "histepi", "histdev", "registrosdevresp",
                          "registrode_epi", "reginsumos"})
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1").arg(t)));
    // The failure test leaves its trigger in place. Dropped here, it cannot block the history
    // updates of the next test.
    QVERIFY(m_db->exec("DROP TRIGGER IF EXISTS hist_falha"));
    // Employee 00000001 has the issue terms 12 and 15, which can be merged, and a return term that
    // is also numbered 12 and must survive that merge.
    QVERIFY(m_db->exec("INSERT INTO registrosdevresp (Tipo, Numero, Data, Matricula) VALUES ('R', 12, '2026-12-01', "
                       "'00000001'), ('R', 15, '2026-12-02', '00000001'), ('D', 12, '2026-12-03', '00000001')"));
    // The return terms 12 and 20 belong to one employee, while the issue term 12 belongs to
    // another.
    QVERIFY(m_db->exec("INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('D', 12, '2026-12-01', "
                       "'00000001'), ('D', 20, '2026-12-05', '00000001'), ('R', 12, '2026-12-01', '00000002')"));
    // Two rows on term 12 and one on term 15, so a full merge leaves three rows on 15.
    QVERIFY(m_db->exec("INSERT INTO envioferramenta (Matricula, Codigo, Data, Quantidade, NumeroResp) VALUES "
                       "('00000001', 'F0000001', '2026-12-01', 1, 12), ('00000001', 'F0000002', '2026-12-01', 1, 12), "
                       "('00000001', 'F0000001', '2026-12-02', 1, 15)"));
    QVERIFY(m_db->exec("INSERT INTO envioepi (Matricula, Codigo, Data, Quantidade, NumeroResp) VALUES "
                       "('00000002', 'E0000001', '2026-12-01', 1, 12)"));
    // All three rows carry number 12 but they are of two types, so the history update has to look
    // at Tipo as well.
    QVERIFY(m_db->exec("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, NumeroTermo) VALUES "
                       "('00000001', 'F0000001', 'F', '2026-12-01', 12), ('00000001', 'F0000002', 'F', '2026-12-01', 12), "
                       "('00000002', 'E0000001', 'E', '2026-12-01', 12)"));
    QVERIFY(m_db->exec("INSERT INTO histepi (Matricula, EPI, Data, Quantidade, NumeroDevol) VALUES "
                       "('00000001', 'E0000001', '2026-12-01', 1, 12), ('00000001', 'E0000002', '2026-12-05', 1, 20)"));
    QVERIFY(m_db->exec("INSERT INTO histdev (Matricula, Ferramenta, Data, Quant, NumeroDevol) VALUES "
                       "('00000001', 'F0000001', '2026-12-01', 1, 12)"));
}

void TestTermGrouping::responsibilityMovesItsKindOnly()
{
    const GroupingResult r = TermGrouping(m_db->db()).agrupa(Kind::Tools, "R", 12, 15, "00000001");
    QVERIFY2(r.ok, qPrintable(r.message));
    // The two rows of term 12 join the one already on 15. Of the history, just the two tool rows
    // follow, and the register keeps one issue term.
    QCOMPARE(m_db->count("envioferramenta", "NumeroResp = 15"), 3);
    QCOMPARE(m_db->count("historicoenvios", "Tipo = 'F' AND NumeroTermo = 15"), 2);
    QCOMPARE(m_db->count("historicoenvios", "Tipo = 'E' AND NumeroTermo = 12"), 1);
    QCOMPARE(m_db->count("envioepi", "NumeroResp = 12"), 1);
    QCOMPARE(m_db->count("registrosdevresp", "Tipo = 'R'"), 1);
    QCOMPARE(m_db->count("registrosdevresp", "Tipo = 'D' AND Numero = 12"), 1); // the return term stays
    QCOMPARE(m_db->count("histdev", "NumeroDevol = 12"), 1);
}

void TestTermGrouping::returnTouchesItsHistoryOnly()
{
    // Merging return terms rewrites NumeroDevol in histepi, giving 1 + 1 = 2 rows on term 20. The
    // issue history keeps its three rows on 12, because a return is not recorded there by this
    // number.
    const GroupingResult r = TermGrouping(m_db->db()).agrupa(Kind::Epi, "D", 12, 20, "00000001");
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(m_db->count("histepi", "NumeroDevol = 20"), 2);
    QCOMPARE(m_db->count("registrode_epi", "Tipo = 'D'"), 1);
    QCOMPARE(m_db->count("registrode_epi", "Tipo = 'R' AND Numero = 12"), 1);
    QCOMPARE(m_db->count("historicoenvios", "NumeroTermo = 12"), 3);
    // Another employee's term is never a target.
    const GroupingResult other = TermGrouping(m_db->db()).agrupa(Kind::Epi, "R", 12, 20, "00000001");
    QVERIFY(!other.ok);
    QCOMPARE(m_db->count("registrode_epi", "Tipo = 'R' AND Numero = 12"), 1);
}

void TestTermGrouping::failureLeavesNothingHalfDone()
{
    // The trigger makes the database itself refuse the update of the issue history. This fails the
    // grouping partway without any hook in the program.
    QVERIFY(m_db->exec("CREATE TRIGGER hist_falha BEFORE UPDATE ON historicoenvios FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'historico travado'"));
    const GroupingResult r = TermGrouping(m_db->db()).agrupa(Kind::Tools, "R", 12, 15, "00000001");
    QVERIFY(!r.ok);
    QVERIFY(r.message.contains("historico travado"));
    // Delivery rows and register must both still show 12, whichever of them was changed before the
    // failure; that takes one transaction around all the updates. The database's own text has to
    // reach the message.
    QCOMPARE(m_db->count("envioferramenta", "NumeroResp = 12"), 2);
    QCOMPARE(m_db->count("registrosdevresp", "Tipo = 'R' AND Numero = 12"), 1);
}

void TestTermGrouping::windowRefusesAndGroups()
{
    test::ScriptedPrompt prompt;
    // The last argument supplies the employee code to start with; "1" comes out padded to eight
    // digits.
    TermGroupingWindow w(m_db->db(), nullptr, [] { return QString("1"); });
    QList<QPair<bool, QString>> opened;
    // Records what would be opened instead of opening it. The flag is true for return terms, as
    // the reprint at the end shows.
    w.opener = [&](bool d, const QString &m) { opened << qMakePair(d, m); };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.matricula()->text(), QString("00000001"));
    QCOMPARE(w.tabs()->tabText(0), QString("Ferramentas (2)"));
    QCOMPARE(w.tabs()->tabText(1), QString("EPIs"));
    QCOMPARE(w.antigo()->count(), 2);
    if (!qEnvironmentVariable("TERMS_SHOT_DIR").isEmpty())
        w.grab().save(qEnvironmentVariable("TERMS_SHOT_DIR") + "/TForm72.png");
    // Nothing chosen: nothing happens.
    w.agrupar();
    QVERIFY(prompt.messages.isEmpty());
    // Both boxes on the first entry means the same term twice, which is refused with its own
    // message.
    w.antigo()->setCurrentIndex(0);
    w.novo()->setCurrentIndex(0);
    w.agrupar();
    QCOMPARE(prompt.lastMessage(), TermGrouping::sameNumberMessage());
    // EPI return terms without the EPI right.
    w.selectType(true);
    QCOMPARE(w.tabs()->tabText(1), QString("EPIs (2)"));
    w.selectKind(1);
    w.antigo()->setCurrentIndex(0);
    w.novo()->setCurrentIndex(1);
    session().direitos.set("HabEPI", "N");
    w.agrupar();
    QCOMPARE(prompt.lastMessage(), TermGrouping::noRightMessage());
    QCOMPARE(m_db->count("histepi", "NumeroDevol = 12"), 1);
    // With the right restored, the same choice goes through without being made again, so a refusal
    // has to leave both boxes as they were. The lists are then reloaded and one term remains.
    session().direitos.set("HabEPI", "S");
    w.agrupar();
    QCOMPARE(m_db->count("histepi", "NumeroDevol = 20"), 2);
    QCOMPARE(w.tabs()->tabText(1), QString("EPIs (1)"));
    w.reimpressao();
    QCOMPARE(opened, (QList<QPair<bool, QString>>{{true, "00000001"}}));
    // An unknown employee clears the lists.
    w.matricula()->setText("888");
    w.saiMatricula();
    QCOMPARE(prompt.lastMessage(), QString("Empregado não cadastrado"));
    QCOMPARE(w.tabs()->tabText(1), QString("EPIs"));
    QCOMPARE(w.antigo()->count(), 0);
}

QTEST_MAIN(TestTermGrouping)
#include "tst_termgrouping.moc"
