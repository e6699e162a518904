// The authorized modifications window's frame: its tabs, and the code-field and
// picker rules every tab shares, on fields attached the way a page attaches them.
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::authorized;

// Lets CodeKind be used as a QTest data column; it must come before the first addColumn or QFETCH
// of that type.
Q_DECLARE_METATYPE(tav::authorized::CodeKind)

class TestAuthorizedFrame : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // The widgets are children of the window, which deletes them, so the plain pointers are valid
    // only while w lives. A test must keep the fixture for as long as it uses them.
    struct Fixture {
        std::unique_ptr<AuthorizedWindow> w;
        QLineEdit *edit;
        QLabel *name, *second;
        QPushButton *action, *picker;
        QProgressBar *progress;
        CodeKind kind = CodeKind::None;
    };
    // Builds a window with one extra code field attached to it, so the shared rules can be tested
    // without depending on a particular tab.
    std::unique_ptr<Fixture> make(CodeKind kind, CodeField::Variant variant = CodeField::Variant::Normal)
    {
        auto f = std::make_unique<Fixture>();
        f->w = std::make_unique<AuthorizedWindow>(tdb->db());
        f->kind = kind;
        f->edit = new QLineEdit(f->w.get());
        f->name = new QLabel(f->w.get());
        f->second = new QLabel(f->w.get());
        f->action = new QPushButton(f->w.get());
        f->action->setEnabled(false); // as every page starts it
        f->picker = new QPushButton(f->w.get());
        f->progress = new QProgressBar(f->w.get());
        // Starts away from zero so that a reset of the bar can be seen.
        f->progress->setValue(40);
        CodeField c;
        c.edit = f->edit;
        c.name = f->name;
        c.second = f->second;
        c.action = f->action;
        c.picker = f->picker;
        c.progress = f->progress;
        c.variant = variant;
        // The fixture is on the heap, so its address stays the same when the unique_ptr is
        // returned. A local Fixture returned by value could leave the lambda below with a dangling
        // pointer.
        Fixture *raw = f.get();
        // The field receives a function instead of a fixed kind, so the kind can be read from the
        // fixture at the time it is needed.
        c.kind = [raw] { return raw->kind; };
        // The widgets must be set in c before this call, and the tests call enterField, leaveField
        // and pick only after it.
        f->w->attachCodeField(c);
        return f;
    }

private slots:
    void initTestCase()
    {
        // The database and its rows are set up once for the class. The tests here only read them,
        // so there is no truncation between cases.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Code 00000123 is both an employee and a tool but not an EPI, so the kind chosen decides
        // what is found. OITO has a NULL contract, to show that the second label is then empty.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Contrato) VALUES "
                          "('00000123', 'ANA', 'X', 'C-1'), ('12345678', 'OITO', 'X', NULL)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade) VALUES ('00000123', 'MARTELO', 4.5)"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade) VALUES ('00000007', 'LUVA', 2)"));
    }
    // The runner is set outside any one test and stays set until replaced, so it is emptied at the
    // end.
    void cleanupTestCase() { pickers::setRunner({}); }
    // The picker tests pass their choice through the shared session; a fresh one before each case
    // keeps an earlier choice from being taken for a new one.
    void init() { session() = Session(); }

    void tabsInOrder()
    {
        AuthorizedWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm71"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Modificações autorizadas (administrador)"));
        const QStringList expected{"Exclusões", "Modifica Irrecup/Consumíveis", "Agrupar itens", "Modifica contrato",
                                   "Ident Termo Resp", "Termos (exclui/altera)", "Transf Itens / Dupl Composição",
                                   "Registra CA", "Inconsistência", "Acerto estoque"};
        // Comparing the whole list checks the captions, their number and their order together.
        QStringList captions;
        for (int i = 0; i < w.tabs()->count(); ++i)
            captions << w.tabs()->tabText(i);
        QCOMPARE(captions, expected);
        for (int i = 0; i < w.tabs()->count(); ++i) {
            // The search is by object name within one tab page, at any depth, so each page must
            // have its own close button.
            const auto closers = w.tabs()->widget(i)->findChildren<QPushButton *>(QStringLiteral("sButton1"));
            // QCOMPARE leaves the test on failure, so first() below isn't reached with an empty
            // list.
            QCOMPARE(closers.size(), 1);
            QCOMPARE(closers.first()->text(), QStringLiteral("Fecha"));
        }
    }

    // Leaving the field: typed text, the kind chosen, what the field, the two labels
    // and the action button show afterwards.
    void leaveField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<CodeKind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty: 00000000, found nowhere") << "" << CodeKind::Employee << "" << "" << "" << false;
        QTest::newRow("three digits of a tool") << "123" << CodeKind::Tool << "00000123" << "MARTELO" << "4.500" << true;
        QTest::newRow("three digits of an employee") << "123" << CodeKind::Employee << "00000123" << "ANA" << "C-1" << true;
        QTest::newRow("same digits, kind without it") << "123" << CodeKind::Epi << "" << "" << "" << false;
        // Cut to eight characters this would be 12345678, which is OITO. Finding nobody proves
        // that the full text was looked up.
        QTest::newRow("nine characters looked up uncut") << "123456789" << CodeKind::Employee << "" << "" << "" << false;
        QTest::newRow("eight characters as typed") << "12345678" << CodeKind::Employee << "12345678" << "OITO" << "" << true;
        // Without a kind there is no lookup: 7 is padded to 00000007 and stays, whereas a code
        // that was looked up and not found is cleared.
        QTest::newRow("no kind: only padded") << "7" << CodeKind::None << "00000007" << "" << "" << false;
        QTest::newRow("unknown code cleared") << "999" << CodeKind::Misc << "" << "" << "" << false;
    }
    void leaveField()
    {
        QFETCH(QString, typed);
        QFETCH(CodeKind, kind);
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(QString, second);
        QFETCH(bool, enabled);
        test::ScriptedPrompt prompt;
        auto f = make(kind);
        // Entering comes first, as it does for a user, because it clears the field; text set
        // before it would be lost.
        f->w->enterField(f->edit);
        QVERIFY(!f->action->isEnabled());
        f->edit->setText(typed);
        f->w->leaveField(f->edit);
        QCOMPARE(f->edit->text(), field);
        QCOMPARE(f->name->text(), name);
        QCOMPARE(f->second->text(), second);
        QCOMPARE(f->action->isEnabled(), enabled);
        // The window's own record of a found code must agree with the state of the button.
        QCOMPARE(f->w->found(f->edit), enabled);
        // In the normal variant an unknown code is cleared without a message.
        QVERIFY(prompt.messages.isEmpty());
        // Entering again clears everything and disables the action.
        f->w->enterField(f->edit);
        QVERIFY(f->edit->text().isEmpty());
        QVERIFY(f->name->text().isEmpty());
        QVERIFY(!f->action->isEnabled());
    }

    // Covers where the two special variants depart from the normal one: TermSearch keeps an
    // unknown code and reports it, and Contract resets the progress bar.
    void variants()
    {
        test::ScriptedPrompt prompt;
        auto term = make(CodeKind::Employee, CodeField::Variant::TermSearch);
        term->name->setText("kept");
        term->w->enterField(term->edit);
        QCOMPARE(term->name->text(), QStringLiteral("kept")); // only the field is cleared
        // The field is empty at this point, so leaving it pads it to 00000000, which is not a
        // registered employee. The normal variant would clear it in silence.
        term->w->leaveField(term->edit);
        QCOMPARE(term->edit->text(), QStringLiteral("00000000")); // kept, "all employees"
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado!"));

        auto contract = make(CodeKind::Employee, CodeField::Variant::Contract);
        contract->w->enterField(contract->edit);
        QCOMPARE(contract->progress->value(), 0);
        // Raised again so that the reset made by pick can be told from the one made by enterField.
        contract->progress->setValue(30);
        // Stands in for the dialog and closes it without a choice, so the typed 55555555, which is
        // not registered, stays as the number to handle.
        pickers::setRunner([](QDialog &) { return int(QDialog::Rejected); });
        contract->edit->setText("55555555");
        contract->w->pick(contract->edit);
        QCOMPARE(contract->progress->value(), 0);
        // The prompt is shared with the first half of the test, so the one message is the one from
        // TermSearch.
        QCOMPARE(prompt.messages.size(), 1); // nothing said for a number not found here
    }

    // The picker's choice and its three item messages.
    void picker_data()
    {
        QTest::addColumn<CodeKind>("kind");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("employee chosen") << CodeKind::Employee << "00000123" << "00000123" << "ANA" << "";
        // An employee's number stays in the field when it isn't found, while the item kinds below
        // clear theirs.
        QTest::newRow("employee not found") << CodeKind::Employee << "00000999" << "00000999" << "" << "Empregado não encontrado";
        QTest::newRow("EPI chosen") << CodeKind::Epi << "00000007" << "00000007" << "LUVA" << "";
        QTest::newRow("tool not found") << CodeKind::Tool << "00000999" << "" << "" << "Código de ferramenta não encontrado";
        QTest::newRow("EPI not found") << CodeKind::Epi << "00000999" << "" << "" << "Código de EPI não encontrado";
        QTest::newRow("misc not found") << CodeKind::Misc << "00000999" << "" << "" << "Código de item não encontrado";
        QTest::newRow("no kind: nothing") << CodeKind::None << "00000123" << "" << "" << "";
    }
    void picker()
    {
        QFETCH(CodeKind, kind);
        QFETCH(QString, chosen);
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        auto f = make(kind);
        // Replaces the dialog's run: it puts the choice in the session, as a number for employees
        // or an item code otherwise, and accepts. With no kind a code is still set, and pick must
        // ignore it.
        pickers::setRunner([chosen, kind](QDialog &) {
            if (kind == CodeKind::Employee)
                session().MatriculaAtual = chosen;
            else
                session().CodigoItemAtual = chosen;
            return int(QDialog::Accepted);
        });
        f->w->pick(f->edit);
        QCOMPARE(f->edit->text(), field);
        QCOMPARE(f->name->text(), name);
        // The button follows the lookup and not the text: for the employee not found the field is
        // filled but the button stays disabled.
        QCOMPARE(f->action->isEnabled(), !name.isEmpty());
        QCOMPARE(prompt.lastMessage(), message);
    }

    void novo()
    {
        auto f = make(CodeKind::Tool);
        f->edit->setText("123");
        f->w->leaveField(f->edit);
        // Confirms that the code was found first; otherwise the empty labels and disabled button
        // checked below would prove nothing.
        QVERIFY(f->action->isEnabled());
        // Takes the fields to clear as a list, plus the button to disable. The labels aren't
        // passed, so they are reached through the attached field.
        f->w->novo({f->edit}, f->action);
        QVERIFY(f->edit->text().isEmpty());
        QVERIFY(f->name->text().isEmpty());
        QVERIFY(f->second->text().isEmpty());
        QVERIFY(!f->action->isEnabled());
        // The record of the found code must go too, or the window would still report a code for an
        // empty field.
        QVERIFY(!f->w->found(f->edit));
    }
};

// The tests create widgets, so they need the QApplication that this macro sets up when Qt Widgets
// is in use.
QTEST_MAIN(TestAuthorizedFrame)
#include "test_authorizedframe.moc"
