// The item blocks of an employee: recording (a second block of one code and kind is
// refused by the table's key, another kind is another block), the refusals of a block
// with no kind or code, the list with each item's name, and the blocks window's code
// check and removal.
#include "data/session/Session.h"
#include "data/pickers/RowsModel.h"
#include "platform/Clock.h"
#include "registries/employees/ItemBlocks.h"
#include "registries/employees/windows/ItemBlocksWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;
using employees::ItemBlocks;
using O = employees::ItemBlocks::Outcome;

// Drives ItemBlocks and its window against a test database seeded once with two employees and one
// item in each of three catalogue tables. Each test starts with an empty bloqueio table, records
// blocks through ItemBlocks or through the window, then reads the table, the list or the window's
// model back. Employee and item rows are shared by the tests and stay unchanged, so only the
// blocks differ from one test to the next. The window test keeps one window through a whole
// sequence of entries, where each step starts from the fields the previous one left.
class TestItemBlocks : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000045', 'Ana', 'ACME'), "
                          "('00000050', 'Bruno', 'ACME')"));
        // Code 00000123 is both a tool here and an EPI in the next statement, so a test that mixes
        // up the kinds gets the wrong name or a false duplicate. It is missing from insumos, which
        // is why kind "I" with 123 counts as unknown.
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000123', 'Martelo')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000123', 'Luva')"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, vidautil) VALUES ('00000007', 'Pilha', 30)"));
    }
    void init() { QVERIFY(tdb->exec("DELETE FROM bloqueio")); }

    void recording_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("outcome");
        QTest::newRow("tool") << "F" << "123" << int(O::Recorded);
        QTest::newRow("no kind") << "" << "123" << int(O::NoKind);
        QTest::newRow("no code") << "F" << " " << int(O::NoCode);
        QTest::newRow("unknown") << "I" << "123" << int(O::UnknownItem);
    }
    void recording()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(int, outcome);
        // A fixed time lets the stored Data and Hora be compared to the second.
        FixedClock clock(QDateTime(QDate(2026, 12, 19), QTime(9, 30, 15)));
        Clock::install(&clock);
        ItemBlocks b(tdb->db());
        QCOMPARE(int(b.record(itemkind::fromLetter(kind), code, "00000045", "Alergia")), outcome);
        Clock::install(nullptr);
        QCOMPARE(tdb->count("bloqueio"), outcome == int(O::Recorded) ? 1 : 0);
        // The code was given as "123" and is stored padded to eight digits, 00000123.
        if (outcome == int(O::Recorded))
            QCOMPARE(tdb->scalar("SELECT CONCAT(Codigo, Tipo, Data, ' ', Hora, Motivo) FROM bloqueio").toString(),
                     QStringLiteral("00000123F2026-12-19 09:30:15Alergia"));
    }

    void duplicateAndList()
    {
        ItemBlocks b(tdb->db());
        QCOMPARE(b.record(&itemkind::tools(), "00000123", "00000045", ""), O::Recorded);
        // The short form is padded before it reaches the key, so "123" collides with the
        // "00000123" recorded above.
        QCOMPARE(b.record(&itemkind::tools(), "123", "00000045", ""), O::Duplicate);
        QCOMPARE(b.record(&itemkind::epis(), "123", "00000045", ""), O::Recorded);
        QCOMPARE(b.record(&itemkind::tools(), "123", "00000050", ""), O::Recorded);
        // Inserted by SQL because record() answers UnknownItem for a code its catalogue lacks. The
        // list must still show such a row, with an empty name.
        QVERIFY(tdb->exec("INSERT INTO bloqueio (Codigo, Tipo, Matricula) VALUES ('00000999', 'E', '00000045')"));
        bool ok = false;
        const auto list = b.list("00000045", &ok);
        QVERIFY(ok);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).descricao, QStringLiteral("Luva"));    // E before F
        QCOMPARE(list.at(1).descricao, QStringLiteral("Martelo"));
        QCOMPARE(list.at(2).descricao, QString());                 // not in the catalogue
        // Removal matches code, kind and employee together: the tool block on the same code and
        // Bruno's block both stay.
        QVERIFY(b.remove("00000123", "E", "00000045"));
        QCOMPARE(b.list("00000045").size(), 2);
        QCOMPARE(b.list("00000050").size(), 1);
    }

    void window()
    {
        test::ScriptedPrompt prompt;
        // The window is given only the connection; the employee whose blocks it handles comes from
        // the session.
        session().MatriculaAtual = "00000045";
        ItemBlocksWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm152"));
        w.show();
        w.novo();
        // A code with no kind: refused with a message.
        w.codeEdit()->setText("123");
        w.grava();
        QCOMPARE(prompt.lastMessage(), employees::kBloqueioSemTipo);
        w.kindBox('I')->click();
        // Choosing a kind empties the code, since a code means something only within its kind.
        QVERIFY(w.codeEdit()->text().isEmpty());
        w.codeEdit()->setText("7");
        w.checkCode();
        QCOMPARE(w.codeEdit()->text(), QStringLiteral("00000007"));
        QCOMPARE(w.itemName()->text(), QStringLiteral("Pilha"));
        // For a consumable the check also fills the reason, here with the item's vidautil of 30.
        QCOMPARE(w.reasonEdit()->text(), QStringLiteral("30"));
        w.kindBox('F')->click();
        // The kind boxes exclude each other although they are check boxes.
        QVERIFY(!w.kindBox('I')->isChecked());
        w.codeEdit()->setText("99");
        w.checkCode();
        QCOMPARE(prompt.notices.size(), 1);
        QCOMPARE(prompt.notices.first().text, QStringLiteral("Ferramenta não cadastrada!"));
        QCOMPARE(prompt.notices.first().title, QStringLiteral("Informação"));
        QCOMPARE(prompt.notices.first().msec, 1000);
        QVERIFY(w.codeEdit()->text().isEmpty());
        w.codeEdit()->setText("123");
        w.checkCode();
        w.grava();
        QCOMPARE(prompt.lastMessage(), employees::kBloqueioGravado);
        // The fields still hold the same entry after the first save, so saving again meets the
        // existing block and the grid keeps one row.
        w.grava();
        QCOMPARE(prompt.lastMessage(), employees::kBloqueioJaEfetuado);
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->cell(0, 1).toString(), QStringLiteral("Martelo"));
        // The removal works on the grid's current row, so one has to be selected first.
        w.grid()->setCurrentIndex(w.model()->index(0, 0));
        w.exclui();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar o bloqueio do item 00000123 ?"));
        QCOMPARE(w.model()->rowCount(), 0);
        QCOMPARE(tdb->count("bloqueio"), 0);
    }
};

QTEST_MAIN(TestItemBlocks)
#include "test_itemblocks.moc"
