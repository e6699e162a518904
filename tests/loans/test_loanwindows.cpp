// The loan windows as a clerk uses them, offscreen on a seeded database: the entity
// and holder registries, lending, cancelling and returning in TForm105 and its
// movements query; each checked in what the database then holds.
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "loans/windows/LoanPickers.h"
#include "loans/windows/LoanWindow.h"
#include "loans/windows/RegistryWindows.h"
#include "platform/Clock.h"
#include "shell/helpers/Biometric.h"
#include "tests/support/ColumnWidths.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QStyleOptionGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::loans;

// The database, the clock and session() are shared by the whole run, while the windows and prompts
// are locals of each test. init() refills the main tables before every test function and every
// data row, so a test may change those rows freely. What it changes in session() or in the picker
// runner stays changed until it is put back. ScriptedPrompt records the messages and questions and
// gives the answers, and is declared before the windows so that it outlives them.
class TestLoanWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Clock is handed a raw pointer to this object, so it has to live until cleanupTestCase() has
    // installed null in its place.
    std::unique_ptr<FixedClock> fixed;

    // Writes a PNG when TAVELMOR_GRAB_DIR is set and otherwise does nothing. No test compares the
    // pictures; they are there to be looked at.
    static void grab(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Picks an entry as a user would. Qt emits activated() for a user's choice but not for
    // setCurrentIndex(), so a slot tied to that signal would not run unless it is emitted by hand
    // here.
    static void choose(QComboBox *c, const QString &text)
    {
        // findText() gives -1 for an absent text, and setting that index would silently empty the
        // box; the check fails the test first and names the text.
        const int i = c->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // The lending entry of the seed: holder 12, a tool, at Geral.
    static void typeLoan(LoanWindow &w, const QString &codigo, const QString &qt)
    {
        // setText() does not emit editingFinished, so the step that belongs to leaving the field
        // is called by name right after it. The same pairing of setText() and a ...Left() call
        // recurs in most tests here.
        w.holderEdit()->setText("12");
        w.holderLeft();
        // The kind goes before the code because the seed keeps items in a table per kind: 00000001
        // is a row of itens, not of epi.
        w.kindButton('F')->click();
        w.codeEdit()->setText(codigo);
        w.codeLeft();
        // 'Geral' comes from initTestCase() and is where the seed holds its stock of 5, so a loan
        // from here can be followed in estoquef.
        w.locationChoice()->setCurrentIndex(w.locationChoice()->findText("Geral"));
        w.reasonChoice()->setCurrentText("Obra");
        // The quantity is typed as key events, so the field treats it as real typing: "1,5" ends
        // as "1.5" in lendAndCancel(). An empty qt types nothing and leaves the field cleared,
        // which lendingRefusals() uses for the missing quantity.
        w.quantityEdit()->clear();
        QTest::keyClicks(w.quantityEdit(), qt);
    }

    // The one row a list shows reads whole: no column is cut.
    static void wholeFirstRow(QTableView *list)
    {
        // Lets pending layout and resize events run, so the column widths measured below are the
        // final ones.
        QCoreApplication::processEvents();
        // Row 0 is measured column by column and a failure names the column by its caption. The
        // callers fill the list first, as an empty model has no row 0 to measure.
        for (int c = 0; c < list->model()->columnCount(); ++c)
            QVERIFY2(grid::cutCellText(list, list->model()->index(0, c)).isEmpty(),
                     qPrintable(list->model()->headerData(c, Qt::Horizontal).toString()));
    }

private slots:
    // Runs once, before the first test. What is set here is not renewed by init(), so a test that
    // alters it alters it for the tests after it.
    void initTestCase()
    {
        // Today is 10 March 2026 for the whole run. The tests rely on it where they expect
        // DataDevol '2026-03-10' or "Data 10/03/2026".
        fixed = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        Clock::install(fixed.get());
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Locations and reasons are seeded once and are not in the list of tables init() empties,
        // so their rows have to stay as they are here.
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('Geral'), ('Oficina')"));
        QVERIFY(tdb->exec("INSERT INTO motivos (Motivo) VALUES ('Obra'), ('Fim da obra')"));
        // The defaults are loaded first, so the reason set on the next line stands whatever they
        // contain.
        session().setDefaultSession();
        session().parametros.MotivoPadrao = "Obra";
        // A picker opened by a window is answered at once as cancelled. Without a runner of this
        // kind a modal dialog could wait for a user who is not there.
        pickers::setRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    void cleanupTestCase()
    {
        // The empty function takes the runner of the tests away again.
        pickers::setRunner({});
        tdb.reset();
        // Null is installed while the FixedClock still exists; it is destroyed later with the test
        // object, and Clock must not be left pointing at it.
        Clock::install(nullptr);
    }
    // Qt Test calls this before each test function and, for the data-driven ones, before each row,
    // so every "way" or "field" starts from the same records.
    void init()
    {
        // Emptying the tables here rather than after a test also clears what a failed test left
        // behind. Tables outside this list keep their rows, so a test that writes to another table
        // has to add it.
        for (const char *t : {"ecorrelatas", "funciconexo", "emprestimos", "irrecuperavel", "itens", "estoquef",
                              "indifer", "epi", "estoquee"})
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        // Codes are three digits wide, and the gaps are used: 5, 7 and 9 are codes that do not
        // exist yet when a test types them.
        QVERIFY(tdb->exec("INSERT INTO ecorrelatas (Codigo, Nome) VALUES ('001', 'Alfa'), ('003', 'Gama')"));
        // Number 00000012 stands under two entities with different names, so a holder is told
        // apart by number and entity together. The tests see which one a window took by the name:
        // "Rui" is 001, "Rui G" is 003.
        QVERIFY(tdb->exec("INSERT INTO funciconexo (Matricula, Empresa, Nome) VALUES ('00000012', '001', 'Rui'), "
                          "('00000012', '003', 'Rui G'), ('00000013', '001', 'Ana')"));
        // UnitBase 35.5 is the unit value that returnWithVoucher() multiplies by the quantity to
        // pay.
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade, Localizacao, UnitBase) VALUES "
                          "('00000001', 'Furadeira', 5, 'Geral', 35.5)"));
        // The single stock row, 5 pieces at Geral, is the base of the sums in the lending and
        // return tests. As there is no second row, some of them read estoquef without a WHERE.
        QVERIFY(tdb->exec("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000001', 'Geral', 5)"));
        // One numbered unit, F-1, so the unit list of the tool has exactly one entry and any other
        // number is unknown.
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, local) VALUES ('00000001', 'F-1', 'Geral')"));
    }

    void editsTakeTheirColumnWidth()
    {
        LoanWindow loans(tdb->db());
        HolderWindow holders(tdb->db());
        EntityWindow entities(tdb->db());
        int a = 0, b = 0, c = 0;
        // Each call returns the edits that do not match their table's columns and reports a count
        // through its last argument. The three lists are joined, so one run shows the faults of
        // all three windows.
        QStringList wrong = test::wrongEditWidths(&loans, tdb->db(), "emprestimos", "ed", &a);
        wrong += test::wrongEditWidths(&holders, tdb->db(), "funciconexo", "ed", &b);
        wrong += test::wrongEditWidths(&entities, tdb->db(), "ecorrelatas", "ed", &c);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
        // An empty list of wrong edits would also result if no edit had been looked at, so the
        // counts are checked too.
        QVERIFY2(a >= 2 && b >= 6 && c == 2, qPrintable(QStringLiteral("%1 %2 %3").arg(a).arg(b).arg(c)));
    }

    // A typed code is padded and stored; a change to an existing code refuses; an
    // entity with holders cannot be deleted.
    void entityRegistry()
    {
        test::ScriptedPrompt prompt;
        EntityWindow w(tdb->db());
        w.show();
        w.novo();
        w.codeEdit()->setText("7");
        // The name is filled in before the code field is left, because leaving the code is what
        // stores the new entity: the row 007 is read back with its name right after codeLeft().
        w.nameEdit()->setText("Sétima");
        w.codeLeft();
        QCOMPARE(tdb->scalar("SELECT Nome FROM ecorrelatas WHERE Codigo = '007'").toString(), QString("Sétima"));
        QCOMPARE(w.currentCode(), QString("007"));
        // "1" is padded to 001, which the seed already has. The question is asked first and the
        // duplicate is found after the yes, so both a question and a message are expected.
        w.codeEdit()->setText("1");
        w.codeLeft();
        // value(0) gives an empty string when nothing was asked, so a missing question fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(prompt.questions.value(0), QString("Deseja realmente trocar o código da entidade de 007 para 001?"));
        QCOMPARE(prompt.lastMessage(), QString("Não foi possível alterar, pois há duplicidade"));
        // After the refusal the window stands on the entity that owns the typed code, while 007
        // stays in the table under its own code.
        QCOMPARE(w.currentCode(), QString("001"));
        QCOMPARE(tdb->count("ecorrelatas", "Codigo = '007'"), 1);
        w.exclui();
        // The two holders are Rui and Ana under 001; "Rui G" belongs to 003 and is not counted.
        QCOMPARE(prompt.lastMessage(), QString("Esta entidade possui '2' titulares cadastrados e não poderá ser excluída"));
        QCOMPARE(tdb->count("ecorrelatas", "Codigo = '001'"), 1);
        // Answering no puts the old code back.
        prompt.answers = {test::ScriptedPrompt::No};
        // 009 is free, so the one thing that stops this change is the answer no.
        w.codeEdit()->setText("9");
        w.codeLeft();
        QCOMPARE(w.codeEdit()->text(), QString("001"));
        QCOMPARE(tdb->count("ecorrelatas", "Codigo = '009'"), 0);
        // A name the table refuses keeps the entity and the name typed, on Novo and on moving.
        w.nameEdit()->setText(QString::fromUtf8("Alfa \xF0\x9F\x98\x80").repeated(20));
        // The name is read back instead of reusing the literal, as QLineEdit cuts a text to its
        // maxLength. The literal is 7 UTF-16 units repeated 20 times, 140 in all.
        const QString typed = w.nameEdit()->text();
        w.novo();
        // novo() tries to save the open record first; when that fails the window must not pass to
        // a new entry, or the typed name would be lost.
        QVERIFY(!w.editingNew());
        // Moving to the other row is refused in the same way, so the current code is still 001 and
        // the field still holds the typed name.
        w.select(1);
        QCOMPARE(w.currentCode(), QString("001"));
        QCOMPARE(w.nameEdit()->text(), typed);
        QVERIFY(w.isVisible());
        // The stored name is still the seed's, so neither attempt wrote part of the change.
        QCOMPARE(tdb->count("ecorrelatas", "Codigo = '001' AND Nome = 'Alfa'"), 1);
        grab(&w, "tform102");
    }

    // A holder moves to another entity only when it exists; the holder's loans follow.
    void holderRegistry()
    {
        test::ScriptedPrompt prompt;
        // A loan for Ana under 001, so the test can see whether changing her entity also changes
        // her loans.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Quantidade) VALUES "
                          "('00000013', '001', '00000001', 'F', 1)"));
        HolderWindow w(tdb->db());
        w.show();
        w.select(2); // 00000013 / 001
        QCOMPARE(w.currentNumber(), QString("00000013"));
        // "5" becomes 005, which ecorrelatas does not have. The field goes back to 001 and the
        // holder is not moved.
        w.entityEdit()->setText("5");
        w.entityLeft();
        QCOMPARE(prompt.lastMessage(), QString("Entidade não cadastrada. Faça primeiro o cadastro"));
        QCOMPARE(w.entityEdit()->text(), QString("001"));
        w.entityEdit()->setText("3");
        w.entityLeft();
        QCOMPARE(prompt.questions.last(), QString("Deseja realmente trocar a empresa do titular de 001 para 003?"));
        // Empresa has changed in the loan row as well. Had it stayed 001, the loan would belong to
        // a number and entity pair that no longer exists.
        QCOMPARE(tdb->count("emprestimos", "Matricula = '00000013' AND Empresa = '003'"), 1);
        QCOMPARE(w.currentEntity(), QString("003"));
        // The loan moved with the holder still counts against deleting her, now under 003.
        w.exclui();
        QCOMPARE(prompt.lastMessage(),
                 QString("Este titular possui '1' itens na tabela de empréstimos e não poderá ser excluído"));
        // A new holder is saved once its entity is given.
        w.novo();
        // Number and name are filled in before the entity, since leaving the entity field
        // completes the key and saves the row. "40" is stored as 00000040, padded to eight digits.
        w.numberEdit()->setText("40");
        w.numberLeft();
        w.edit("Nome")->setText("Zé");
        w.entityEdit()->setText("1");
        w.entityLeft();
        QCOMPARE(tdb->scalar("SELECT Nome FROM funciconexo WHERE Matricula = '00000040' AND Empresa = '001'").toString(),
                 QString("Zé"));
        grab(&w, "tform103");
    }

    // A refused date keeps the holder and everything typed, whichever way the clerk
    // tries to leave the record; nothing is stored until the date is mended.
    void holderRefusedSave_data()
    {
        // The value doubles as the row's name and as the key that holderRefusedSave() branches on.
        // A new way needs a branch of its own there, as a text it does not know ends in the last
        // one, the entity picker.
        QTest::addColumn<QString>("way");
        for (const char *w : {"Novo", "Próximo", "grid row", "Fecha", "Visualiza", "Exclui", "entity picker"})
            QTest::newRow(w) << QString::fromUtf8(w);
    }
    void holderRefusedSave()
    {
        QFETCH(QString, way);
        test::ScriptedPrompt prompt;
        // Any question raised on the way is answered no, so a confirmed deletion cannot be what
        // changes the record.
        prompt.defaultAnswer = test::ScriptedPrompt::No;
        HolderWindow w(tdb->db());
        w.show();
        w.select(0); // 00000012 / 001
        QCOMPARE(w.currentNumber(), QString("00000012"));
        // RG is NULL in the seed, so the check further down can tell from that column that nothing
        // was written.
        w.edit("RG")->setText("55.123");
        w.edit("Nome")->setText("Rui Souza");
        w.endDate()->setFocus();
        // home(false) puts the cursor at the start without selecting, so the digits fill the date
        // from its first place: 31022027 shows as 31/02/2027.
        w.endDate()->home(false);
        QTest::keyClicks(w.endDate(), "31022027");
        QCOMPARE(w.endDate()->displayText(), QString("31/02/2027"));
        // Each branch is one way of leaving or using the record. They all try to save it first,
        // except the picker, and the checks after the branches are shared by all.
        if (way == "Novo")
            w.novo();
        else if (way == "Próximo")
            w.select(1);
        else if (way == "grid row")
            w.grid()->setCurrentIndex(w.grid()->model()->index(2, 0));
        else if (way == "Fecha")
            w.reject();
        else if (way == "Visualiza")
            w.visualiza();
        else if (way == "Exclui")
            w.exclui();
        else
            w.pickEntity();
        // The runner from initTestCase() cancels the picker, so the bad date is not read on that
        // path and no message is expected.
        if (way != "entity picker") // the picker cancelled changes nothing and saves nothing
            QCOMPARE(prompt.lastMessage(), QString("'31/02/2027' não é uma data válida."));
        // The window is still open, which matters for "Fecha": reject() must not close it over a
        // record that could not be saved.
        QVERIFY(w.isVisible());
        QVERIFY(!w.editingNew());
        QCOMPARE(w.currentNumber(), QString("00000012"));
        QCOMPARE(w.currentEntity(), QString("001"));
        QCOMPARE(w.numberEdit()->text(), QString("00000012"));
        QCOMPARE(w.edit("RG")->text(), QString("55.123"));
        QCOMPARE(w.edit("Nome")->text(), QString("Rui Souza"));
        QCOMPARE(w.endDate()->displayText(), QString("31/02/2027"));
        // For "grid row" the current row was set to 2 from outside, so this shows the grid being
        // put back to the record the fields belong to.
        QCOMPARE(w.grid()->currentIndex().row(), 0);
        // Name and RG were both typed over, yet the row still has its seed values: the refused
        // date holds back the whole record, not just its own column.
        QCOMPARE(tdb->count("funciconexo", "Nome = 'Rui' AND RG IS NULL"), 1);
        // Mended, the next way out saves it, the date typed as digits.
        w.endDate()->setText(QString());
        // Back to the first place before typing, so 01032024 is taken as 1 March 2024 and stored
        // as 2024-03-01.
        w.endDate()->home(false);
        QTest::keyClicks(w.endDate(), "01032024");
        // With a date that can be read, novo() now stores the old record and then starts the new
        // one, so the saved row and editingNew() are both checked.
        w.novo();
        QCOMPARE(tdb->count("funciconexo", "Matricula = '00000012' AND Empresa = '001' AND Nome = 'Rui Souza' "
                                           "AND RG = '55.123' AND dt_demissao = '2024-03-01'"),
                 1);
        QVERIFY(w.editingNew());
    }

    // A date is read as the clerk leaves its field: a day that does not exist is said at
    // once and the focus stays on it, with everything typed and nothing written; digits
    // typed alone are the day, month and year.
    void holderDateLeft_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("message"); // empty: the date is taken
        QTest::addColumn<QString>("stored");  // the column once the record is saved
        // Three cases for each of the two date fields: a full but impossible day, a date broken
        // off after the month, and a good one. The refused cases leave "stored" empty, and that
        // value is not read for them.
        for (const char *f : {"dtAdmissao", "dtDemissao"}) {
            const QString field = QString::fromLatin1(f);
            QTest::addRow("%s 31022027", f) << field << "31022027" << "'31/02/2027' não é uma data válida." << QString();
            QTest::addRow("%s half typed", f) << field << "3102" << "'31/02/' não é uma data válida." << QString();
            QTest::addRow("%s digits 01032024", f) << field << "01032024" << QString() << "2024-03-01";
        }
    }
    void holderDateLeft()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // The column name is joined into the SQL text, as a bound value cannot stand for a name.
        // It comes from these two literals, not from typed text.
        const QString column = field == "dtAdmissao" ? "dt_admissao" : "dt_demissao";
        // With the three columns NULL at the start, the IS NULL check after a refusal shows that
        // nothing was written.
        QVERIFY(tdb->exec("UPDATE funciconexo SET RG = NULL, dt_admissao = NULL, dt_demissao = NULL "
                          "WHERE Matricula = '00000012' AND Empresa = '001'"));
        test::ScriptedPrompt prompt;
        HolderWindow w(tdb->db());
        w.show();
        // Focus moves and focusWidget() depend on the window being active, so the test waits for
        // that before it sends the Tab.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.select(0);
        QCOMPARE(w.currentNumber(), QString("00000012"));
        w.edit("RG")->setText("77.1");
        // The field is found by its object name and the result is null if that name changes, so it
        // is checked before it is used.
        auto *date = w.findChild<QLineEdit *>(field);
        QVERIFY(date);
        date->setFocus();
        date->home(false);
        QTest::keyClicks(date, keys);
        // A real Tab key is sent rather than a ...Left() call, so the focus change itself is under
        // test: the field must get the focus back after the message.
        QTest::keyClick(date, Qt::Key_Tab);
        // The accepted date: no message, the focus has moved on, and the digits show as
        // 01/03/2024.
        if (message.isEmpty()) {
            QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.lastMessage()));
            QVERIFY(QApplication::focusWidget() != date);
            QCOMPARE(date->displayText(), QString("01/03/2024"));
            w.novo();
            QVERIFY(w.editingNew());
            // RG and the date are compared as one text, "77.1|2024-03-01", so the whole record is
            // seen to be saved and not the date alone.
            QCOMPARE(tdb->scalar("SELECT CONCAT(RG, '|', " + column + ") FROM funciconexo "
                                 "WHERE Matricula = '00000012' AND Empresa = '001'").toString(),
                     "77.1|" + stored);
            // What follows is for the refused dates and would fail for a good one.
            return;
        }
        // Comparing the whole list, not the last message, shows that the refusal is said once and
        // not repeated as the focus returns.
        QCOMPARE(prompt.allMessages(), QStringList{message});
        // QCOMPARE wants both sides of one type, hence the cast to QWidget.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(date));
        QVERIFY(!w.editingNew());
        QCOMPARE(w.currentNumber(), QString("00000012"));
        QCOMPARE(w.edit("RG")->text(), QString("77.1"));
        // Both refused inputs begin with 3102, so this holds for the full date and for the one
        // broken off after the month.
        QVERIFY(date->displayText().startsWith(keys.left(2) + "/02"));
        QCOMPARE(tdb->count("funciconexo", "Matricula = '00000012' AND Empresa = '001' AND RG IS NULL AND " + column + " IS NULL"), 1);
        // Once said, the clerk mends it; nothing was written meanwhile.
        date->selectAll();
        // The clerk's way of mending: select, delete, type again. It goes through the field's own
        // editing instead of replacing the text from outside.
        date->del();
        date->home(false);
        QTest::keyClicks(date, "01032024");
        QTest::keyClick(date, Qt::Key_Tab);
        // Still the one message from before: emptying and retyping the date raises no second one.
        QCOMPARE(prompt.allMessages(), QStringList{message});
        w.novo();
        QCOMPARE(tdb->scalar("SELECT CONCAT(RG, '|', " + column + ") FROM funciconexo "
                             "WHERE Matricula = '00000012' AND Empresa = '001'").toString(),
                 QString("77.1|2024-03-01"));
    }

    // Enter and Tab go down the holder form as it reads; the side buttons are clicked only.
    void holderTabOrder()
    {
        HolderWindow w(tdb->db());
        w.show();
        QStringList stops;
        QWidget *at = w.numberEdit();
        // The focus chain is a ring. The limit of 200 steps ends the walk if fewer than twelve
        // stops are found, and the comparison then fails instead of the loop running on.
        for (int i = 0; i < 200 && stops.size() < 12; ++i) {
            // The chain also holds widgets that Tab passes over: hidden or disabled ones, those
            // that take the focus by click alone, and those that hand it to a proxy. Side buttons
            // without the TabFocus bit drop out here.
            if (at->isVisibleTo(&w) && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) && !at->focusProxy())
                stops << at->objectName();
            at = at->nextInFocusChain();
        }
        // The first twelve stops are compared by object name and order; a stop after dtDemissao is
        // not looked at.
        QCOMPARE(stops, (QStringList{"edMatricula", "edNome", "edEmpresa", "cbCargo", "cbSetor", "cbSupervisor",
                                     "cbContrato", "edRG", "edExpRG", "edCPF", "dtAdmissao", "dtDemissao"}));
    }

    // Leaving the return's holder field with an unknown or empty number closes the
    // three lists and the loan chosen: "Devolver" then returns nothing.
    void returnHolderExits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // No seeded holder has the number 77, so this row expects the message; emptying the field
        // is no error and expects none.
        QTest::newRow("unknown number") << "77" << "Titular não cadastrado";
        QTest::newRow("emptied") << "" << "";
    }
    void returnHolderExits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        // The loans given a NumResp are the termed ones in these tests, and those are what the
        // return page is filled with.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                          "Local, NumResp) VALUES (50, '00000012', '001', '00000001', 'F', 1, '2026-03-01', 'Geral', 7)"));
        LoanWindow w(tdb->db());
        w.show();
        // Page 1 is the return to stock, 2 the return from the holder and 3 the movements; page 0
        // is the lending form.
        w.pages()->setCurrentIndex(2);
        w.returnHolderEdit()->setText("12");
        w.returnHolderLeft();
        QCOMPARE(w.returnGrid('F')->model()->rowCount(), 1);
        // Filling the lists already chooses a loan, so there is a choice for the next step to
        // lose.
        QCOMPARE(w.selectedReturn(), 50);
        // The count is kept so that only a message raised by the second holderLeft step is judged;
        // for the emptied field, no new message gives the empty text the row expects.
        const int before = int(prompt.messages.size());
        w.returnHolderEdit()->setText(typed);
        w.returnHolderLeft();
        QCOMPARE(prompt.messages.size() > before ? prompt.lastMessage() : QString(), message);
        for (QChar k : {QChar('E'), QChar('F'), QChar('I')})
            QCOMPARE(w.returnGrid(k)->model()->rowCount(), 0);
        // The caption is back to the plain name, without the number in brackets that a filled list
        // shows.
        QCOMPARE(w.returnPages()->tabText(1), QString("Ferramentas"));
        // 0 stands for no loan chosen.
        QCOMPARE(w.selectedReturn(), 0);
        QVERIFY(w.returnHolderName()->text().isEmpty());
        QVERIFY(w.returnDescription()->text().isEmpty());
        // The reason is filled in so that its absence cannot be what stops devolver(); the missing
        // choice has to do that.
        w.returnReason()->setCurrentText("Fim da obra");
        w.devolver();
        QCOMPARE(tdb->count("emprestimos", "DataDevol IS NULL"), 1);
        // Loan 50 was inserted without lowering the stock, so a return that went through would
        // show as 6 here.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquef").toDouble(), 5.0);
    }

    // Two termed loans of one holder: the second returned straight from the list
    // after the first; each leaves the list and no false message shows.
    void returnSecondLoanFromTheList()
    {
        test::ScriptedPrompt prompt;
        // Both loans are under entity 003, the second entity of number 12. A window that went by
        // the number alone would take 001 and find no loan.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                          "Local, NumResp) VALUES (50, '00000012', '003', '00000001', 'F', 1, '2026-03-01', 'Geral', 7), "
                          "(51, '00000012', '003', '00000001', 'F', 2, '2026-03-02', 'Geral', 7)"));
        LoanWindow w(tdb->db());
        w.show();
        w.pages()->setCurrentIndex(2);
        // The holder of entity 003 chosen by the picker.
        QCOMPARE(w.returnGrid('F')->model()->rowCount(), 0);
        // Stands in for a user's choice: it writes number and entity to the session and accepts,
        // which is how pickers() shows the real dialog handing its choice back.
        pickers::setRunner([](QDialog &) {
            session().MatriculaAtual = "00000012";
            session().EntidadeAtual = "003";
            return int(QDialog::Accepted);
        });
        w.pickReturnHolder();
        // The runner is global and init() does not reset it, so the cancelling one is put back at
        // once.
        pickers::setRunner([](QDialog &) { return int(QDialog::Rejected); });
        QCOMPARE(w.returnHolderName()->text(), QString("Rui G"));
        QCOMPARE(w.returnEntity()->text(), QString("Gama"));
        QCOMPARE(w.returnGrid('F')->model()->rowCount(), 2);
        QCOMPARE(w.selectedReturn(), 50);
        w.returnReason()->setCurrentText("Fim da obra");
        w.devolver();
        QCOMPARE(prompt.lastMessage(), QString("Devolução total de Furadeira concluída"));
        // The number field has been emptied, yet the list keeps the other loan, so the clerk can
        // go on without entering the holder again.
        QCOMPARE(w.returnGrid('F')->model()->rowCount(), 1);
        QVERIFY(w.returnHolderEdit()->text().isEmpty());
        QCOMPARE(w.focusWidget(), w.returnGrid('F')); // not the emptied number field
        // The remaining loan, double-clicked in the list.
        w.selectReturn('F', 0);
        // Choosing from the list brings holder and entity back from the loan itself, as the next
        // checks show; the entity is 003 again, not the first one of that number.
        QCOMPARE(w.selectedReturn(), 51);
        QCOMPARE(w.returnHolderEdit()->text(), QString("00000012"));
        QCOMPARE(w.returnEntity()->text(), QString("Gama"));
        w.returnReason()->setCurrentText("Fim da obra");
        w.devolver();
        QCOMPARE(prompt.lastMessage(), QString("Devolução total de Furadeira concluída"));
        // The whole list of messages is searched, because a false one shown earlier would be
        // hidden behind the last message.
        QVERIFY2(!prompt.allMessages().contains("Titular não cadastrado"), qPrintable(prompt.allMessages().join(" | ")));
        QCOMPARE(w.returnGrid('F')->model()->rowCount(), 0);
        // With no loan left in the list, the focus goes to the number field for the next holder.
        QCOMPARE(w.focusWidget(), w.returnHolderEdit());
        QCOMPARE(tdb->count("emprestimos", "Empresa = '003' AND DataDevol = '2026-03-10'"), 2);
        // 5 in stock plus the returned 1 and 2 gives 8.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquef").toDouble(), 8.0);
    }

    // Names as long as their columns hold read whole in every list of the loan
    // windows when the window has the room; the main text column takes what is left.
    void longNamesReadWhole()
    {
        test::ScriptedPrompt prompt;
        // The texts are 49, 57 and 49 characters long, so left() cuts nothing now; it keeps a
        // longer text within 50, 60 and 50 if one is changed.
        const QString entity = QString("Construtora e Montadora Industrial Alfa Beta Ltda").left(50);
        const QString holder = QString("Maria Aparecida dos Santos Figueiredo de Albuquerque Neto").left(60);
        const QString item = QString("Furadeira de impacto profissional com maleta 220V").left(50);
        QVERIFY(tdb->exec(QStringLiteral("UPDATE ecorrelatas SET Nome = '%1' WHERE Codigo = '001'").arg(entity)));
        QVERIFY(tdb->exec(QStringLiteral("UPDATE funciconexo SET Nome = '%1', CPF = '123.456.789-09', "
                                         "dt_admissao = '2025-01-02', dt_demissao = '2026-12-31' "
                                         "WHERE Matricula = '00000012' AND Empresa = '001'").arg(holder)));
        QVERIFY(tdb->exec(QStringLiteral("UPDATE itens SET Nome = '%1'").arg(item)));
        // Loan 50 has a NumResp and 51 has none, so the lists for return and for untermed loans
        // both have a row to measure.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                          "Local, NumResp, Patrimonio) VALUES (50, '00000012', '001', '00000001', 'F', 2, '2026-03-01', "
                          "'Geral', 7, 'F-1'), (51, '00000012', '001', '00000001', 'F', 1, '2026-03-02', 'Geral', NULL, '')"));
        HolderWindow h(tdb->db());
        // The size is set before show() and is wide enough for every column, so a cut text comes
        // from how the widths are shared out and not from lack of room.
        h.resize(1500, 800);
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        wholeFirstRow(h.grid());
        grab(&h, "tform103_long");
        LoanWindow w(tdb->db());
        w.resize(1500, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.holderEdit()->setText("12");
        w.holderLeft();
        // The tools tab is brought to the front before measuring, as a list on a hidden tab need
        // not have its final width yet.
        w.untermedPages()->setCurrentIndex(1);
        wholeFirstRow(w.untermedGrid('F'));
        w.pages()->setCurrentIndex(1);
        w.cancelPages()->setCurrentIndex(1);
        wholeFirstRow(w.cancelGrid('F'));
        grab(&w, "tform105_cancel_long");
        w.pages()->setCurrentIndex(2);
        w.returnHolderEdit()->setText("12");
        w.returnHolderLeft();
        wholeFirstRow(w.returnGrid('F'));
        grab(&w, "tform105_return_long");
    }

    // At the window's own size, confirming an item of each kind shows its info box with
    // the whole title and moves nothing of the form sideways.
    void confirmedItemMovesNothing()
    {
        test::ScriptedPrompt prompt;
        // A protective item with a long name and a stock of 1234.5, to try the box with a wide
        // title and a quantity that needs a thousands separator.
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, Unidade) VALUES "
                          "('00000002', 'Luva de raspa cano longo', 1234.5, 'Geral', 'PAR')"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000002', 'Geral', 1234.5)"));
        LoanWindow w(tdb->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect window = w.geometry();
        // Notes the left edge and width of four widgets, measured from the window. The vertical
        // place is left out on purpose of the comparison, so the box may push rows down but not
        // sideways.
        auto where = [&] {
            QStringList at;
            for (QWidget *f : {static_cast<QWidget *>(w.holderEdit()), static_cast<QWidget *>(w.codeEdit()),
                               static_cast<QWidget *>(w.quantityEdit()), static_cast<QWidget *>(w.infoBox())})
                at << QStringLiteral("%1:%2,%3").arg(f->objectName()).arg(f->mapTo(&w, QPoint(0, 0)).x()).arg(f->width());
            return at.join(u' ');
        };
        const QString before = where();
        // The two kinds follow each other in the same window and are both compared with the state
        // before the first item, so a shift that builds up would show as well.
        for (const auto &[kind, codigo] : {std::pair{QChar('F'), "1"}, std::pair{QChar('E'), "2"}}) {
            w.holderEdit()->setText("12");
            w.holderLeft();
            w.kindButton(kind)->click();
            w.codeEdit()->setText(QString::fromLatin1(codigo));
            w.codeLeft();
            QCoreApplication::processEvents();
            // If the box did not appear, the item was probably refused, so the last message is
            // given as the reason.
            QVERIFY2(w.infoBox()->isVisible(), qPrintable(prompt.lastMessage()));
            QCOMPARE(w.geometry(), window);
            QCOMPARE(where(), before);
            if (kind == QChar('E')) // the program's quantity format
                QCOMPARE(w.infoBox()->findChild<QLabel *>("lbEstoque")->text(), QString("1,234.50"));
            QGroupBox *box = w.infoBox();
            // QGroupBox keeps its own initStyleOption() protected, so the option is built by hand.
            // The style needs the title and the label sub-control in it to tell where the title is
            // drawn.
            QStyleOptionGroupBox opt;
            opt.initFrom(box);
            opt.text = box->title();
            opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
            // The title's place has to lie inside the box and be at least as wide as the text in
            // the box's font; otherwise the title would be cut.
            QVERIFY2(box->rect().contains(label)
                         && label.width() >= box->fontMetrics().horizontalAdvance(box->title()),
                     qPrintable(box->title()));
            grab(&w, QStringLiteral("tform105_info_%1").arg(kind));
        }
    }

    // The loan lists show quantities as every grid does: "1,234.50", not "1234.5".
    void listsShowTheProgramsNumbers()
    {
        test::ScriptedPrompt prompt;
        // Loan 60 is termed and 61 is not, so the return list and the cancel list each have a
        // quantity to show.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                          "Local, NumResp) VALUES (60, '00000012', '001', '00000001', 'F', 1234.5, '2026-03-01', 'Geral', 7), "
                          "(61, '00000012', '001', '00000001', 'F', 2, '2026-03-02', 'Geral', NULL)"));
        LoanWindow w(tdb->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Reads a cell as it is painted. The model's value may still be 1234.5, as the format can
        // come from the column's delegate, so the delegate is asked for its text and the raw value
        // is used when there is none.
        auto shown = [](QTableView *g, int row, const QString &caption) {
            for (int c = 0; c < g->model()->columnCount(); ++c)
                if (g->model()->headerData(c, Qt::Horizontal).toString() == caption) {
                    const QModelIndex i = g->model()->index(row, c);
                    auto *d = qobject_cast<QStyledItemDelegate *>(g->itemDelegateForIndex(i));
                    return d ? d->displayText(i.data(), g->locale()) : i.data().toString();
                }
            // A caption that is not found gives a text no check below accepts, so a renamed column
            // fails the test with its name.
            return QStringLiteral("no column ") + caption;
        };
        QStringList seen;
        w.pages()->setCurrentIndex(1);
        QTableView *cancel = w.cancelGrid('F');
        for (int r = 0; r < cancel->model()->rowCount(); ++r)
            seen << shown(cancel, r, "Qtdade");
        w.pages()->setCurrentIndex(2);
        w.returnHolderEdit()->setText("12");
        w.returnHolderLeft();
        QTableView *ret = w.returnGrid('F');
        for (int r = 0; r < ret->model()->rowCount(); ++r)
            seen << shown(ret, r, "Qtdade");
        // Needed besides the loop, which would pass on an empty list or on one that shows nothing
        // but 2.00.
        QVERIFY2(seen.contains("1,234.50"), qPrintable(seen.join(' ')));
        for (const QString &t : seen)
            QVERIFY2(t == "1,234.50" || t == "2.00", qPrintable(t));
    }

    // The checks of "ENTREGA" in their order, each keeping what was typed.
    void lendingRefusals()
    {
        test::ScriptedPrompt prompt;
        LoanWindow w(tdb->db());
        w.show();
        // The form is still empty, so several things are missing; the message shows that the
        // holder is checked first.
        w.lend();
        QCOMPARE(prompt.lastMessage(), QString("Matrícula não pode ser vazia!"));
        typeLoan(w, "1", "");
        w.lend();
        QCOMPARE(prompt.lastMessage(), QString("Quantidade deve ser informada!"));
        // setText() passes by the field's key handling and validator, so "1x" reaches the check
        // made in lend().
        w.quantityEdit()->setText("1x");
        w.lend();
        QCOMPARE(prompt.lastMessage(), QString("Quantidade não é válida!"));
        QCOMPARE(w.codeEdit()->text(), QString("00000001"));
        // More than the location holds: the warning, and the entry starts again.
        w.quantityEdit()->setText("6");
        w.lend();
        QVERIFY(prompt.lastMessage().startsWith("Não existem Ferramentas suficientes no estoque,"));
        QVERIFY(w.holderEdit()->text().isEmpty());
        QCOMPARE(tdb->count("emprestimos"), 0);
        // An asset number that is no unit of the tool.
        typeLoan(w, "1", "1");
        // F-1 is the one unit seeded, so X-9 is refused as soon as the field is left and the
        // choice is emptied; the loan further down goes out without an asset number.
        w.unitChoice()->setCurrentText("X-9");
        w.unitLeft();
        QCOMPARE(prompt.lastMessage(), QString("Ferramenta com este patrimônio não está disponível"));
        QVERIFY(w.unitChoice()->currentText().isEmpty());
        // The loan date is typed as digits; an impossible day is refused, nothing lent.
        const auto typeDate = [&](const char *digits) {
            w.dateEdit()->clear();
            w.dateEdit()->home(false);
            QTest::keyClicks(w.dateEdit(), digits);
        };
        typeDate("31022026");
        w.lend();
        QCOMPARE(prompt.lastMessage(), QString("'31/02/2026' não é uma data válida."));
        QCOMPARE(tdb->count("emprestimos"), 0);
        // The rest of the entry survived the refused date, so only the date is typed again. It is
        // 5 March and not the clock's 10 March, which shows that the typed day is the one stored.
        typeDate("05032026");
        w.lend();
        QCOMPARE(tdb->count("emprestimos", "DataEntrega = '2026-03-05'"), 1);
    }

    // A loan from the window, then its cancel from "Retorno ao estoque".
    void lendAndCancel()
    {
        test::ScriptedPrompt prompt;
        LoanWindow w(tdb->db());
        w.show();
        typeLoan(w, "1", "1,5");
        // Number 12 alone fits two holders; the window takes the one under 001 and offers both
        // entities in the list.
        QCOMPARE(w.holderName()->text(), QString("Rui"));
        QCOMPARE(w.entityChoice()->count(), 2);
        QCOMPARE(w.itemName()->text(), QString("Furadeira"));
        QCOMPARE(w.unitChoice()->count(), 1);
        QCOMPARE(w.quantityEdit()->text(), QString("1.5"));
        w.lend();
        QVERIFY2(prompt.lastMessage().startsWith("A ferramenta Código: 00000001 foi registrado com sucesso"),
                 qPrintable(prompt.lastMessage()));
        // 5 less 1.5.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquef WHERE Codigo = '00000001'").toDouble(), 3.5);
        QCOMPARE(tdb->count("emprestimos", "Matricula = '00000012' AND Empresa = '001' AND Quantidade = 1.5 "
                                           "AND Motivo = 'Obra' AND Local = 'Geral'"),
                 1);
        QVERIFY(w.holderEdit()->text().isEmpty());
        QCOMPARE(w.focusWidget(), w.holderEdit()); // the next loan starts with the holder
        QCOMPARE(w.cancelPages()->tabText(1), QString("Ferramentas (1)"));
        // The other entity of the holder, by its code.
        typeLoan(w, "1", "1");
        // Chosen after typeLoan(), since leaving the holder field sets the entity back to the
        // first one.
        choose(w.entityChoice(), "Gama");
        QCOMPARE(w.holderName()->text(), QString("Rui G"));
        // The loan just made belongs to 001, so the list for the same number under 003 is empty.
        QCOMPARE(w.untermedGrid('F')->model()->rowCount(), 0);
        w.unitChoice()->setCurrentText("F-1");
        w.lend();
        QCOMPARE(tdb->count("emprestimos", "Empresa = '003' AND Patrimonio = 'F-1'"), 1);
        grab(&w, "tform105_lend");

        w.pages()->setCurrentIndex(1);
        QCOMPARE(w.cancelGrid('F')->model()->rowCount(), 2);
        // Row 0 is the first loan, of 1.5. The stock check below tells: after both loans it is
        // 2.5, and 4.0 is that plus 1.5, where cancelling the other loan would give 3.5.
        w.cancelGrid('F')->selectRow(0);
        w.cancelSelected('F');
        QCOMPARE(prompt.questions.last(), QString("Deseja realmente cancelar e devolver ao estoque este empréstimo ?"));
        QCOMPARE(tdb->count("emprestimos"), 1);
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquef WHERE Codigo = '00000001'").toDouble(), 4.0);
        w.cancelPages()->setCurrentIndex(1);
        wholeFirstRow(w.cancelGrid('F'));
        grab(&w, "tform105_cancel");
    }

    // A termed loan returned with a voucher; the second click is told it was returned.
    void returnWithVoucher()
    {
        test::ScriptedPrompt prompt;
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                          "Local, NumResp) VALUES (50, '00000012', '001', '00000001', 'F', 2, '2026-03-01', 'Geral', 7)"));
        // 3 is the seed's 5 less the 2 pieces of the loan above, as if it had been made through
        // the window.
        QVERIFY(tdb->exec("UPDATE estoquef SET Quantidade = 3"));
        LoanWindow w(tdb->db());
        w.show();
        w.pages()->setCurrentIndex(2);
        w.returnHolderEdit()->setText("12");
        w.returnHolderLeft();
        QCOMPARE(w.returnHolderName()->text(), QString("Rui"));
        QCOMPARE(w.returnEntity()->text(), QString("Alfa"));
        QCOMPARE(w.returnPages()->currentIndex(), 1);
        QCOMPARE(w.selectedReturn(), 50);
        wholeFirstRow(w.returnGrid('F'));
        QCOMPARE(w.returnDescription()->text(), QString("Furadeira"));
        QCOMPARE(w.unitValue(), 35.5);
        // 1 piece to pay at 35.5 each fills the voucher with 35.50.
        w.payEdit()->setText("1");
        w.payLeft();
        QCOMPARE(w.voucherEdit()->text(), QString("35.50"));
        // Tried without a reason first; the loan stays chosen and the return is tried again below.
        w.devolver();
        QCOMPARE(prompt.lastMessage(), QString("Motivo não informado"));
        w.returnReason()->setCurrentText("Fim da obra");
        // A quantity to pay that cannot be read is refused, nothing returned.
        w.payEdit()->setText("1x");
        w.devolver();
        QCOMPARE(prompt.lastMessage(), QString("'1x' não é um número válido."));
        QCOMPARE(tdb->count("emprestimos", "DataDevol IS NULL"), 1);
        w.payEdit()->setText("1");
        grab(&w, "tform105_return");
        w.devolver();
        QCOMPARE(prompt.lastMessage(), QString("Devolução total de Furadeira concluída"));
        // Paid quantity, voucher value and the mark for irrecoverable, read as one text.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Paga, '/', Vale, '/', Irrecuperavel) FROM emprestimos WHERE Numero = 50").toString(),
                 QString("1/35.5/N"));
        // 3 plus the whole 2 of the loan; the piece that was paid for is not taken off.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquef WHERE Codigo = '00000001'").toDouble(), 5.0);
        QVERIFY(w.returnHolderEdit()->text().isEmpty());
        w.returnReason()->setCurrentText("Fim da obra");
        // The fields are cleared but the returned loan is still the chosen one, so a second click
        // finds its return date and names it, here the day of the fixed clock.
        w.devolver();
        QCOMPARE(prompt.lastMessage(), QString("Devolução já efetuada para o item. Data 10/03/2026"));
    }

    // Irrecoverable: the defect is asked; the stock stays.
    void irrecoverableReturn()
    {
        test::ScriptedPrompt prompt;
        // The answer to the text prompt has to be waiting before devolver() asks for the defect.
        prompt.texts = {"Quebrou"};
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                          "Local, NumResp) VALUES (51, '00000012', '001', '00000001', 'F', 1, '2026-03-01', 'Geral', 7)"));
        LoanWindow w(tdb->db());
        w.show();
        // The holder is entered while page 0 is still in front, so the return list is filled
        // unseen.
        w.returnHolderEdit()->setText("12");
        w.returnHolderLeft();
        // Filled while its page was hidden, the list still reads whole once shown.
        w.pages()->setCurrentIndex(2);
        wholeFirstRow(w.returnGrid('F'));
        grab(&w, "tform105_return_hidden");
        w.returnReason()->setCurrentText("Fim da obra");
        w.irrecoverableBox()->setChecked(true);
        w.devolver();
        QCOMPARE(prompt.lastMessage(), QString("Devolução total de Furadeira concluída"));
        // Unidade receives the entity code of the loan, 001, and Data the day of the return from
        // the fixed clock.
        QCOMPARE(tdb->count("irrecuperavel", "Defeito = 'Quebrou' AND Unidade = '001' AND Matricula = '00000012' "
                                             "AND Data = '2026-03-10'"),
                 1);
        // The loan was inserted without touching the stock, so 5 means nothing was put back; an
        // ordinary return would make it 6.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquef WHERE Codigo = '00000001'").toDouble(), 5.0);
    }

    // The movements query: every loan at start; a holder chosen shows only its
    // loans under its entity; the return period includes both ends.
    void movements()
    {
        test::ScriptedPrompt prompt;
        // Two loans share a number under different entities, two are returned on 5 and 9 March,
        // and the last belongs to 00000099, which has no row in funciconexo.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, DataDevol) "
                          "VALUES ('00000012', '001', '00000001', 'F', 1, '2026-03-01', '2026-03-05'), "
                          "('00000012', '003', '00000001', 'F', 1, '2026-03-02', NULL), "
                          "('00000013', '001', '00000001', 'F', 1, '2026-03-03', '2026-03-09'), "
                          "('00000099', '001', '00000001', 'F', 1, '2026-03-03', NULL)"));
        LoanWindow w(tdb->db());
        w.show();
        QCOMPARE(w.movementCount(), 3); // the loan without its holder row is left out
        // The list of holders is filled before an entry is looked up in it. An entry reads as
        // entity, number and name.
        w.refillMovementHolders();
        choose(w.movementHolder(), "001 00000012 Rui");
        // Number 12 has two loans, but the one under 003 belongs to another holder and is not
        // counted.
        QCOMPARE(w.movementCount(), 1);
        // Refilling also drops the holder chosen above: the two loans counted next belong to
        // different holders.
        w.refillMovementHolders();
        w.movementPeriod()->button(1)->click();
        // The period runs from the first return date to the last, so a bound that left its own day
        // out would lower the count to 1.
        w.movementFrom()->setText("05/03/2026");
        w.movementTo()->setText("09/03/2026");
        w.refreshMovements();
        QCOMPARE(w.movementCount(), 2);
        // The seeded loans are all of kind 'F', so the query for the other kind finds none.
        w.movementKind()->button(0)->click();
        QCOMPARE(w.movementItem()->currentText(), QString("Todos os EPIs"));
        QCOMPARE(w.movementCount(), 0);
        w.pages()->setCurrentIndex(3);
        grab(&w, "tform105_movements");
    }

    // The reader's button shows only with the reader on; a reader that cannot run has
    // its message (what an answer means is the answer check's table).
    void biometricButton()
    {
        test::ScriptedPrompt prompt;
        // The two windows are built after the setting they test, and the first is gone before the
        // second is made. "sim" in small letters has to count as on.
        session().LeitorBiometrico = "NAO";
        {
            LoanWindow off(tdb->db());
            off.show();
            QVERIFY(!off.biometricButton()->isVisible());
        }
        session().LeitorBiometrico = "sim";
        LoanWindow w(tdb->db());
        w.show();
        QVERIFY(w.biometricButton()->isVisible());
        // No program exists at this path, so the start fails and the window has to say so rather
        // than stay silent.
        BiometricReader missing(QStringLiteral("/nonexistent/skelvano"));
        w.setReader(&missing);
        w.biometric();
        QCOMPARE(prompt.lastMessage(), QString("Problema na execução do aplicativo de leitor!"));
        // The session outlives this test and init() does not touch it, so the setting is cleared
        // for the tests that follow.
        session().LeitorBiometrico.clear();
    }

    // The pickers hand their choice back through the session.
    void pickers()
    {
        // This slot has the name of the namespace used for setRunner(). That is no conflict, as
        // C++ passes over functions when it looks up a name before "::".
        LoanPicker p(tdb->db(), LoanPicker::Holders);
        // Small letters find both "Rui" and "Rui G", so the search does not depend on case.
        p.searchEdit()->setText("rui");
        QCOMPARE(p.rowCount(), 2);
        // A value no holder has, so the next check passes only if choose() wrote the number
        // itself.
        session().MatriculaAtual = "x";
        p.choose(1);
        QCOMPARE(session().MatriculaAtual, QString("00000012"));
        // Row 1 is the second of the two, under 003; the number is the same for both, so the
        // entity is what tells them apart.
        QCOMPARE(session().EntidadeAtual, QString("003"));
        LoanPicker e(tdb->db(), LoanPicker::Entities);
        // Taken as text, the quote makes a pattern that no name contains, and the search ends with
        // no rows. "LF" then finds "Alfa" from the middle of the name.
        e.searchEdit()->setText("lf'");
        QCOMPARE(e.rowCount(), 0); // a quote is data
        e.searchEdit()->setText("LF");
        QCOMPARE(e.rowCount(), 1);
    }
};

// QTEST_MAIN builds the QApplication the widgets need and runs the slots in their order of
// declaration. The .moc file is included because a Q_OBJECT class defined in a .cpp has no header
// for moc to work from.
QTEST_MAIN(TestLoanWindows)
#include "test_loanwindows.moc"
