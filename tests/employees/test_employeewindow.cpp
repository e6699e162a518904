// The employee registry window driven as a clerk uses it, on the data module of a real
// database: "Novo" and the number rule, "Localizar", the lock, the item tabs with
// their counts, the number-change panel and the guarded deletion.
#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "registries/employees/windows/EmployeeRegistryWindow.h"
#include "tests/support/ColumnWidths.h"
#include "tests/support/GridCuts.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QDirIterator>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QtTest>
#include <memory>

using namespace tav;

// Presses the employee window's named buttons and types into its fields, then checks what the
// window shows against what the database holds. One database and one opened data module serve all
// the tests, while the tests open windows of their own and the session is reset before each. The
// tests run in declaration order and lean on what earlier ones left: employee 00000123, saved by
// the number-rule test, is the one the situation filter later finds, and the deletion of 00000050
// is why that test ends with two employees. Tests that add other rows, triggers or style sheets
// take them away again at their end.
class TestEmployeeWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Declared after the database so that it is destroyed first, while its connection still
    // exists.
    std::unique_ptr<dm::DataModule3> module;

    std::unique_ptr<EmployeeRegistryWindow> open()
    {
        auto w = std::make_unique<EmployeeRegistryWindow>(tdb->db());
        // The unique_ptr owns the window. With delete-on-close left on, a test that closes it
        // would have it deleted twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        // Lets the show and layout events run, so sizes and visibility read by the caller are
        // settled.
        QCoreApplication::processEvents();
        return w;
    }
    // Finds the button by name and presses it as long as it is enabled. A failed check marks the
    // test as failed but returns only from this helper, so the caller carries on to its next line.
    void click(EmployeeRegistryWindow &w, const QString &name)
    {
        auto *b = qobject_cast<QPushButton *>(w.control(name));
        QVERIFY2(b, qPrintable(name));
        // click() on a disabled button does nothing and says nothing, so without this check a
        // later assertion would fail for a reason hard to trace.
        QVERIFY2(b->isEnabled(), qPrintable(name + " disabled"));
        b->click();
        QCoreApplication::processEvents();
    }
    // Calls the entry and leaving handlers directly, so the number rule runs without depending on
    // keyboard focus. Entry must come before the text is set, because the rule compares the number
    // on leaving with the one on entry.
    void typeNumber(EmployeeRegistryWindow &w, const QString &text)
    {
        w.numberEntered();
        w.field("Matricula")->setText(text);
        w.numberLeft();
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa) VALUES ('ACME')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES "
                          "('00000045', 'Ana', 'ACME'), ('00000050', 'Bruno', 'ACME')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000001', 'Luva')"));
        // Day zero is what a delivery without a return date stores.
        QVERIFY(tdb->exec("INSERT INTO envioepi (contador, Matricula, Data, Codigo, Quantidade, Dtdevolver) VALUES "
                          "(1, '00000045', '2026-03-02', '00000001', 1, '1899-12-30'),"
                          " (2, '00000045', '2026-03-03', '00000001', 3, '2026-09-01')"));
        // Opened once the rows are in place and before the first window, with the module's own
        // error text shown if it fails.
        module = std::make_unique<dm::DataModule3>(tdb->db());
        QString err;
        QVERIFY2(module->open(&err), qPrintable(err));
    }
    // QtTest calls this before every test and every data row, so a setting such as
    // UtilizaTravamento made in one never reaches the next.
    void init() { session() = Session(); }

    void opensLockedWithCounts()
    {
        auto w = open();
        QCOMPARE(w->objectName(), QStringLiteral("TForm2000"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Cadastramento de empregados"));
        QVERIFY(w->isLocked());
        // The caption names what the button will do, not the present state: a locked window offers
        // "Destrava".
        QCOMPARE(qobject_cast<QPushButton *>(w->control("sBitBtn22"))->text(), QStringLiteral("Destrava"));
        QVERIFY(w->field("Nome")->isReadOnly());
        QVERIFY(!w->control("BtnTrocaMatricula")->isEnabled());
        QCOMPARE(w->currentNumber(), QStringLiteral("00000045"));
        // The figure counts deliveries, not pieces: quantities 1 and 3 give "(2)" and not "(4)". A
        // tab with nothing in it carries no figure.
        QCOMPARE(w->heldPages()->tabText(0), QStringLiteral("EPIs (2)"));
        QCOMPARE(w->heldPages()->tabText(1), QStringLiteral("Ferramentas"));
        QCOMPARE(w->heldModel('E')->rowCount(), 2);
        // "Dt devolver": blank for no date, never "30/12/1899".
        QStringList devolver{w->heldModel('E')->cell(0, 11).toString(), w->heldModel('E')->cell(1, 11).toString()};
        // The order of the two rows is not under test here; once sorted, the blank comes first.
        devolver.sort();
        QCOMPARE(devolver, (QStringList{QString(), QStringLiteral("01/09/2026")}));
        click(*w, "NavProximo");
        QCOMPARE(w->currentNumber(), QStringLiteral("00000050"));
        // The count must follow the record: Bruno holds nothing, so the figure left by Ana has to
        // disappear.
        QCOMPARE(w->heldPages()->tabText(0), QStringLiteral("EPIs"));
    }

    // At the main window's size the held items read whole: the name takes the width
    // the other columns leave, not the return date at the end.
    void heldGridReadsWhole()
    {
        // A long name makes the columns compete for width; with "Luva" any layout would pass. It
        // is set before the window opens and reads it.
        QVERIFY(tdb->exec("UPDATE epi SET Nome = 'Luva de raspa cano longo reforçada na palma' "
                          "WHERE Codigo = '00000001'"));
        auto w = open();
        w->resize(1180, 772);
        click(*w, "NavPrimeiro");
        QCoreApplication::processEvents();
        QCOMPARE(w->currentNumber(), QStringLiteral("00000045"));
        QCOMPARE(w->heldModel('E')->rowCount(), 2);
        auto *g = w->findChild<QTableView *>(QStringLiteral("GridPoderE"));
        QVERIFY(g);
        QCoreApplication::processEvents();
        QVERIFY2(test::cutCells(g).isEmpty(), qPrintable(test::cutCells(g).join('\n')));
        QHeaderView *h = g->horizontalHeader();
        // Column 3 is accepted only if its header says "Nome", so a reordered grid fails here and
        // does not compare the wrong widths below.
        const int nome = w->heldModel('E')->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("Nome") ? 3 : -1;
        QVERIFY(nome == 3);
        QVERIFY2(h->sectionSize(11) < h->sectionSize(nome),
                 qPrintable(QString("Dt devolver %1 px, Nome %2 px").arg(h->sectionSize(11)).arg(h->sectionSize(nome))));
        // Puts the short name back, as the database is shared with the tests that follow.
        QVERIFY(tdb->exec("UPDATE epi SET Nome = 'Luva' WHERE Codigo = '00000001'"));
    }

    // Embedded, the window gets the main window's client area (1180 px wide) whatever
    // its minimum: every button of the bar, the biometric panel's too, keeps its caption.
    void barFitsTheMainWindow()
    {
        // The biometric panel shows only with this setting, which must be made before the window
        // is built; it gives the widest bar.
        session().LeitorBiometrico = QStringLiteral("SIM");
        auto w = open();
        QVERIFY(w->control("PnSkelvano")->isVisible());
        // A minimum above 1180 px could not be met inside the main window, and the bar would be
        // cut.
        QVERIFY2(w->minimumSizeHint().width() <= 1180, qPrintable(QString::number(w->minimumSizeHint().width())));
        w->resize(1180, 772);
        QCoreApplication::processEvents();
        const auto buttons = w->findChild<QWidget *>(QStringLiteral("bar"))->findChildren<QPushButton *>();
        // Guards the loop below: if the search found few buttons or none, the loop would pass
        // without having checked the bar.
        QVERIFY2(buttons.size() >= 19, qPrintable(QString::number(buttons.size())));
        for (QPushButton *b : buttons) {
            QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
            // A button narrower than its size hint cuts its caption.
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->objectName() + " " + b->text()));
        }
    }

    // With UtilizaTravamento the window unlocks only through the administrator's
    // confirmation (cancelled here), but always locks.
    void lockNeedsAdministrator()
    {
        session().direitos.set("UtilizaTravamento", "S");
        test::ScriptedPrompt prompt;
        auto w = open();
        click(*w, "sBitBtn22");
        QVERIFY(w->isLocked());
        // A cancelled confirmation is not an error: the window stays locked without a message.
        QVERIFY(prompt.messages.isEmpty());
        // From here on the setting is off, and the same button unlocks a newly opened window at
        // once.
        session().direitos.set("UtilizaTravamento", "N");
        w = open();
        click(*w, "sBitBtn22");
        QVERIFY(!w->isLocked());
        QCOMPARE(qobject_cast<QPushButton *>(w->control("sBitBtn22"))->text(), QStringLiteral("Trava"));
        QVERIFY(!w->field("Nome")->isReadOnly());
        click(*w, "sBitBtn22");
        QVERIFY(w->isLocked());
    }

    void newEmployeeNumberRule()
    {
        test::ScriptedPrompt prompt;
        auto w = open();
        click(*w, "BtnNovo");
        // "Novo" unlocks by itself; the clerk does not press "Destrava" first.
        QVERIFY(!w->isLocked());
        QCOMPARE(w->employees()->state(), dm::State::Insert);
        typeNumber(*w, "123");
        QCOMPARE(w->field("Matricula")->text(), QStringLiteral("00000123"));
        // The session follows the number as soon as it is accepted, before the record is saved.
        QCOMPARE(session().MatriculaAtual, QStringLiteral("00000123"));
        w->field("Nome")->setText("Carla");
        click(*w, "NavGrava");
        // CONCAT gives NULL if any part is NULL, so this one comparison also proves that the
        // company and the four flags were filled in, each flag with N, though the test typed only
        // number and name.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Nome, Empresa, Acuidade, Inativo, Autorizador, EnviaEmail) FROM empregados "
                             "WHERE Matricula = '00000123'").toString(),
                 QStringLiteral("CarlaACMENNNN"));
        QVERIFY(w->isLocked());

        // An existing number for a new employee: the message and that employee.
        click(*w, "BtnNovo");
        typeNumber(*w, "45");
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Matrícula já cadastrada!"));
        QCOMPARE(w->employees()->state(), dm::State::Browse);
        QCOMPARE(w->currentNumber(), QStringLiteral("00000045"));
        QVERIFY(w->isLocked());

        // Empty: the new employee is dropped and the window locks again.
        click(*w, "BtnNovo");
        typeNumber(*w, "");
        QCOMPARE(w->employees()->state(), dm::State::Browse);
        QVERIFY(w->isLocked());
        // The two seeded employees and 00000123: neither the taken number nor the empty one left a
        // row behind.
        QCOMPARE(tdb->count("empregados"), 3);
    }

    // An existing employee's number typed over in the edit is put back: only "T"
    // changes numbers, carrying his custody along.
    void typedOverNumberPutBack()
    {
        test::ScriptedPrompt prompt;
        auto w = open();
        // Positions on Ana explicitly, because the windows share one data module and the test
        // needs the employee with deliveries.
        QVERIFY(w->moveToNumber("00000045"));
        click(*w, "sBitBtn22");
        // "99" belongs to nobody, so the number is put back because the record exists and not
        // because of a clash.
        typeNumber(*w, "99");
        QCOMPARE(w->field("Matricula")->text(), QStringLiteral("00000045"));
        w->field("Nome")->setText("Ana Maria");
        click(*w, "NavGrava");
        // Saving another field afterwards must not bring the typed number back: no row 00000099
        // exists, and the two deliveries are still Ana's.
        QCOMPARE(tdb->count("empregados", "Matricula = '00000099'"), 0);
        QCOMPARE(tdb->scalar("SELECT Nome FROM empregados WHERE Matricula = '00000045'").toString(), QStringLiteral("Ana Maria"));
        QCOMPARE(tdb->count("envioepi", "Matricula = '00000045'"), 2);
    }

    void localizar()
    {
        test::ScriptedPrompt prompt;
        // The answers are used in order: "45" for the first search, "777" for the second.
        prompt.texts = {"45", "777"};
        auto w = open();
        // Starts on the last employee, so that ending on 00000045 proves the search moved.
        click(*w, "NavUltimo");
        click(*w, "BtnLocalizar");
        QCOMPARE(w->currentNumber(), QStringLiteral("00000045"));
        QCOMPARE(w->heldPages()->tabText(0), QStringLiteral("EPIs (2)"));
        click(*w, "BtnLocalizar");
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Funcionário não existe !!!"));
        QVERIFY(w->isLocked());
    }

    void orderToggles()
    {
        auto w = open();
        auto *b = qobject_cast<QPushButton *>(w->control("BtnOrdem"));
        // The caption names the order the next press will give, so "Ordem NOME" is shown while the
        // list is sorted by Matricula.
        QCOMPARE(b->text(), QStringLiteral("Ordem NOME"));
        click(*w, "BtnOrdem");
        QCOMPARE(b->text(), QStringLiteral("Ordem MATRÍCULA"));
        QCOMPARE(w->employees()->sortColumns().first(), QStringLiteral("Nome"));
        click(*w, "BtnOrdem");
        QCOMPARE(b->text(), QStringLiteral("Ordem NOME"));
        QCOMPARE(w->employees()->sortColumns().first(), QStringLiteral("Matricula"));
    }

    void numberChangePanel()
    {
        test::ScriptedPrompt prompt;
        auto w = open();
        QVERIFY(w->moveToNumber("00000045"));
        click(*w, "sBitBtn22");
        click(*w, "BtnTrocaMatricula");
        QVERIFY(w->control("PnTroca")->isVisible());
        auto *nova = qobject_cast<QLineEdit *>(w->control("NovaMatricula"));
        // A taken number: nothing moves.
        nova->setText("50");
        // "50" is Bruno's number once padded. The change is refused, the panel closes and the
        // window goes to Bruno, locked, which is why the next step has to return to Ana and unlock
        // again.
        click(*w, "BtnAltera");
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Matrícula já cadastrada!"));
        QCOMPARE(tdb->count("envioepi", "Matricula = '00000045'"), 2);
        QVERIFY(!w->control("PnTroca")->isVisible());
        QCOMPARE(w->currentNumber(), QStringLiteral("00000050"));
        QVERIFY(w->isLocked());
        // A free one: he and his custody move.
        QVERIFY(w->moveToNumber("00000045"));
        click(*w, "sBitBtn22");
        click(*w, "BtnTrocaMatricula");
        nova->setText("46");
        // "46" is padded before it is shown in the question, so the clerk confirms the number that
        // will be stored.
        click(*w, "BtnAltera");
        QVERIFY(prompt.questions.last().startsWith("Deseja realmente trocar a Matrícula 00000045 por 00000046?"));
        QCOMPARE(w->currentNumber(), QStringLiteral("00000046"));
        // The deliveries must move with the employee; left under 00000045 they would belong to
        // nobody.
        QCOMPARE(tdb->count("envioepi", "Matricula = '00000046'"), 2);
        QCOMPARE(w->heldPages()->tabText(0), QStringLiteral("EPIs (2)"));
        // Back, for the other cases.
        QVERIFY(!w->isLocked());
        // A successful change leaves the window unlocked, so the panel opens again without
        // "Destrava".
        click(*w, "BtnTrocaMatricula");
        nova->setText("45");
        click(*w, "BtnAltera");
        QCOMPARE(tdb->count("envioepi", "Matricula = '00000045'"), 2);
    }

    void deletion()
    {
        test::ScriptedPrompt prompt;
        auto w = open();
        QVERIFY(w->moveToNumber("00000045"));
        // The question comes first and the refusal after it: Ana's two deliveries stop the
        // deletion even though it was confirmed.
        click(*w, "BtnExcluir");
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar a Matrícula 00000045 ?"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado possui restrição para exclusão."));
        QCOMPARE(tdb->count("empregados", "Matricula = '00000045'"), 1);
        // A row in bloqueio does not stop a deletion as a delivery does; it must go along with the
        // employee, as the count of zero below shows.
        QVERIFY(tdb->exec("INSERT INTO bloqueio (Codigo, Tipo, Matricula) VALUES ('00000001', 'E', '00000050')"));
        QVERIFY(w->moveToNumber("00000050"));
        // The first press uses up this one answer. The second press has none scripted and goes
        // ahead with the deletion.
        prompt.answers = {test::ScriptedPrompt::No};
        click(*w, "BtnExcluir");
        QCOMPARE(tdb->count("empregados", "Matricula = '00000050'"), 1);
        click(*w, "BtnExcluir");
        QCOMPARE(tdb->count("empregados", "Matricula = '00000050'"), 0);
        QCOMPARE(tdb->count("bloqueio"), 0);
        QVERIFY(w->isLocked());
        // The window must not stay on the employee just deleted.
        QVERIFY(w->currentNumber() != QStringLiteral("00000050"));
    }

    void situationFilter()
    {
        // 00000123 is the employee saved by the number-rule test; a dismissal date moves him to
        // the other side of the filter.
        QVERIFY(tdb->exec("UPDATE empregados SET Dt_Demissao = '2026-01-01' WHERE Matricula = '00000123'"));
        auto w = open();
        w->setSituation(2);
        QVERIFY(w->employees()->first());
        QCOMPARE(w->currentNumber(), QStringLiteral("00000123"));
        // Only one employee has a dismissal date, so the filtered list ends after him.
        QVERIFY(!w->employees()->next());
        w->setSituation(1);
        w->employees()->first();
        QCOMPARE(w->currentNumber(), QStringLiteral("00000045"));
        // Closing the window must lift the filter, or whatever uses the employees next would see a
        // shortened list. The window object survives the close, so its dataset can still be
        // walked.
        w->close();
        w->employees()->refresh();
        w->employees()->first();
        // Starts at one because first() already stands on a row; Ana and the dismissed 00000123
        // make two.
        int n = 1;
        while (w->employees()->next())
            ++n;
        QCOMPARE(n, 2);
    }

    // A save the database refuses, whichever button asks for it, shows the database's
    // message in the error box and keeps the new employee as typed; "Cancela" drops him.
    void refusedSaveShownAndKept_data()
    {
        QTest::addColumn<QString>("button");
        // "Novo" and moving to the next row must first save the pending employee, so a refusal
        // reaches them as it does "Grava".
        QTest::newRow("Grava") << "NavGrava";
        QTest::newRow("Novo") << "BtnNovo";
        QTest::newRow("next row") << "NavProximo";
    }
    void refusedSaveShownAndKept()
    {
        QFETCH(QString, button);
        // Refuses only this one name, so the failure comes from the database itself after the
        // window's own checks have passed. It is created and dropped within each data row, since a
        // second CREATE under the same name would fail.
        QVERIFY(tdb->exec("CREATE TRIGGER recusa_empregado BEFORE INSERT ON empregados FOR EACH ROW "
                          "IF NEW.Nome = 'Recusado' THEN SIGNAL SQLSTATE '45000' "
                          "SET MESSAGE_TEXT = 'Empregado recusado pelo banco'; END IF"));
        const qint64 before = tdb->count("empregados");
        test::ScriptedPrompt prompt;
        auto w = open();
        click(*w, "BtnNovo");
        typeNumber(*w, "321");
        w->field("Nome")->setText("Recusado");
        click(*w, button);
        QVERIFY2(prompt.allMessages().join('|').contains("Empregado recusado pelo banco"),
                 qPrintable(prompt.allMessages().join('|')));
        // The refusal must come as an error box and not as a plain notice.
        QCOMPARE(prompt.messages.last().kind, Prompt::Kind::Error);
        QCOMPARE(w->employees()->state(), dm::State::Insert);
        QCOMPARE(w->field("Matricula")->text(), QStringLiteral("00000321"));
        QCOMPARE(w->field("Nome")->text(), QStringLiteral("Recusado"));
        QCOMPARE(tdb->count("empregados"), before);
        // Drops the pending employee, so the next data row does not start in the middle of an
        // insert.
        click(*w, "NavCancela");
        QCOMPARE(w->employees()->state(), dm::State::Browse);
        QVERIFY(tdb->exec("DROP TRIGGER recusa_empregado"));
    }

    // Every edit bound to a text column of empregados takes that column's width (the
    // signature edit holds the secret, whose stored form is wider than what is typed).
    void boundEditsTakeTheirColumnWidth()
    {
        auto w = open();
        int checked = 0;
        const QStringList wrong =
            test::wrongEditWidths(w.get(), tdb->db(), "empregados", {}, &checked, {QStringLiteral("AssinaturaDigital")});
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
        // Guards against an empty pass: if the helper matched few edits or none, the list of wrong
        // ones would be empty too.
        QVERIFY2(checked >= 30, qPrintable(QString::number(checked)));
    }

    // What cannot be stored is refused at "Grava" with a message naming the fault;
    // nothing is written and the new employee stays open as typed.
    void badInputsRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Well formed but not in the calendar, so a check of the pattern alone would let it
        // through.
        QTest::newRow("impossible admission date") << "Dt_Admissao" << "31/02/2025" << "'31/02/2025' não é uma data válida.";
        QTest::newRow("letters as a birth date") << "DtNascimento" << "abc" << "'abc' não é uma data válida.";
        QTest::newRow("letters in the salary") << "Salario" << "5x.5" << "'5x.5' não é um número válido.";
        QTest::newRow("letters in the height") << "Altura" << "abc" << "'abc' não é um número válido.";
        // A valid number elsewhere but not for a whole-number column; it must be refused and not
        // rounded to 12 or 13.
        QTest::newRow("fraction as a house number") << "NumCasa" << "12.5" << "'12.5' não é um número válido.";
        // This character lies outside the Basic Multilingual Plane and takes four bytes in UTF-8.
        // The message names the field because the character may not show on every screen.
        QTest::newRow("emoji in the name") << "Nome" << QStringLiteral("Ana \U0001F600")
                                           << "O campo \"Nome\" tem um caractere que o banco de dados não aceita (como um emoji).";
    }
    void badInputsRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        auto w = open();
        click(*w, "BtnNovo");
        typeNumber(*w, "777");
        // Fills in the name unless the name is what is being tested, so the record has just one
        // fault and the message can come from nothing else.
        if (column != QLatin1String("Nome"))
            w->field("Nome")->setText("Davi");
        w->field(column)->setText(typed);
        click(*w, "NavGrava");
        QCOMPARE(prompt.lastMessage(), message);
        QCOMPARE(tdb->count("empregados", "Matricula = '00000777'"), 0);
        QCOMPARE(w->employees()->state(), dm::State::Insert);
        QVERIFY(!w->isLocked());
        // The refused text must stay as typed, so the clerk can mend it and need not enter it
        // again.
        QCOMPARE(w->field(column)->text(), typed);
        // The page of the refused field is the one shown.
        QVERIFY(w->findChild<QTabWidget *>("PageControl1")->currentWidget()->isAncestorOf(w->field(column)));
        // Mended, the same record is stored.
        w->field(column)->setText(column == QLatin1String("Nome") ? QStringLiteral("Ana") : QString());
        // A name must be replaced by a good one, while an emptied date or number is accepted, so
        // the second "Grava" goes through.
        click(*w, "NavGrava");
        QCOMPARE(tdb->count("empregados", "Matricula = '00000777'"), 1);
        // The next data row uses 777 again and would meet "Matrícula já cadastrada!" if this one
        // stayed. The refresh then tells the dataset of a row removed behind its back.
        QVERIFY(tdb->exec("DELETE FROM empregados WHERE Matricula = '00000777'"));
        w->employees()->refresh();
    }

    // With one company the hidden company box never writes over it; with none the
    // window says a company comes first and keeps what was typed until there is one.
    void companyOfANewEmployee()
    {
        test::ScriptedPrompt prompt;
        // With no company at all there is nothing to give the employee, which is the case the
        // first save below must refuse.
        QVERIFY(tdb->exec("DELETE FROM empresa"));
        auto w = open();
        // isHidden() reads the box's own state; isVisible() would also be false if only its page
        // were not in front.
        QVERIFY(w->findChild<QWidget *>("GbEmpresa")->isHidden());
        click(*w, "BtnNovo");
        typeNumber(*w, "901");
        w->field("Nome")->setText("Elisa");
        w->field("Dt_Admissao")->setText("02/03/2026");
        click(*w, "NavGrava");
        QCOMPARE(prompt.lastMessage(), employees::kCadastreEmpresa);
        QCOMPARE(tdb->count("empregados", "Matricula = '00000901'"), 0);
        QCOMPARE(w->employees()->state(), dm::State::Insert);
        QCOMPARE(w->field("Nome")->text(), QStringLiteral("Elisa"));
        // The company registered meanwhile is the one the employee gets.
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa) VALUES ('ACME')"));
        // Nothing is retyped between the two presses: the kept record takes the new company on the
        // second one.
        click(*w, "NavGrava");
        // The date typed day first, 02/03/2026, must be stored as 2 March, and CONCAT would give
        // NULL if the company or the date were missing.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Nome, '|', Empresa, '|', Dt_Admissao) FROM empregados WHERE Matricula = '00000901'")
                     .toString(),
                 QStringLiteral("Elisa|ACME|2026-03-02"));
        // A second new employee with the one company: the empty hidden box is not written.
        click(*w, "BtnNovo");
        typeNumber(*w, "902");
        w->field("Nome")->setText("Fábio");
        // Empties the hidden box on purpose: if the save took its text, Empresa would be stored
        // blank and not as ACME.
        qobject_cast<QComboBox *>(w->control("Empresa"))->clear();
        click(*w, "NavGrava");
        QCOMPARE(tdb->scalar("SELECT Empresa FROM empregados WHERE Matricula = '00000902'").toString(), QStringLiteral("ACME"));
        QVERIFY(tdb->exec("DELETE FROM empregados WHERE Matricula IN ('00000901', '00000902')"));
        w->employees()->refresh();
    }

    // In the main window's width (1180 px), with no skin and with each skin the
    // program ships, the window needs no more room and its tabs fit in one row: no
    // scroll arrows hide a page, no button of the bar is cut.
    void fitsWithEverySkin()
    {
        // The empty first entry is the run without a skin.
        QStringList sheets{QString()};
        // The skins are read from the source tree, so TAVELMOR_SOURCE_DIR must be set when the
        // test runs.
        QDirIterator it(qEnvironmentVariable("TAVELMOR_SOURCE_DIR") + QStringLiteral("/shell/skins/Skins"), {QStringLiteral("*.qss")},
                        QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            sheets << QString::fromUtf8(f.readAll());
        }
        // With a wrong path no skin is found and the loop would check only the bare window; this
        // makes that a failure.
        QVERIFY(sheets.size() > 1);
        for (const QString &sheet : sheets) {
            // Set before the window is built, so its first layout already uses the skin's fonts
            // and margins.
            qApp->setStyleSheet(sheet);
            auto w = open();
            // Skins are named by their place in the list, in the order the directory gave them,
            // the first file being 1.
            const QString skin = sheet.isEmpty() ? QStringLiteral("no skin") : QStringLiteral("skin %1").arg(sheets.indexOf(sheet));
            QVERIFY2(w->minimumSizeHint().width() <= 1180, qPrintable(skin + QStringLiteral(": %1 px").arg(w->minimumSizeHint().width())));
            w->resize(1180, 772);
            QCoreApplication::processEvents();
            for (QTabWidget *pages : {w->pages(), w->itemPages()}) {
                QTabBar *bar = pages->tabBar();
                // The tab bar's size hint is the width all its tabs need in one row; beyond the
                // width of the pages, scroll arrows appear.
                QVERIFY2(bar->sizeHint().width() <= pages->width(),
                         qPrintable(skin + QStringLiteral(", %1: tabs %2 px in %3").arg(pages->objectName()).arg(bar->sizeHint().width()).arg(pages->width())));
            }
        }
        // The style sheet belongs to the whole application and outlives the window, so it is
        // cleared here.
        qApp->setStyleSheet(QString());
    }
};

// Widgets need a full QApplication, and so a display or an offscreen platform to run on.
QTEST_MAIN(TestEmployeeWindow)
#include "test_employeewindow.moc"
