// The tool and EPI registry windows driven as a clerk uses them, on the data module
// of a real database: opening on a handed-over item, "Novo" with automatic and typed
// codes, saving, the deletion guard, the lock, the code change and units.
#include "data/Db.h"
#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "registries/core/RegistryKind.h"
#include "registries/windows/ItemRegistryWindow.h"
#include "tests/support/ColumnWidths.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

using namespace tav;

// Each test opens a window with open(), presses its buttons through click() and then checks both
// the widgets and the tables, the latter by SQL that does not pass through the window. The session
// globals choose the item a window opens on, so they are set before open(); init() clears them
// between tests. The database and the data module are made once and shared, so rows stored by one
// test are there for the next. Qt Test runs the slots in the order they are declared, and some
// counts, such as the two tools in typedCodes(), rest on that order.
class TestRegistryWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Declared after tdb because members are destroyed in reverse order: the module, which works
    // on the database's connection, goes first.
    std::unique_ptr<dm::DataModule3> module;

    // Gives the caller a shown window that it owns. Whatever the window should find in session(),
    // such as the handed-over item or the rights, has to be set before this call.
    std::unique_ptr<ItemRegistryWindow> open(const registry::RegistryKind &k)
    {
        auto w = std::make_unique<ItemRegistryWindow>(k, tdb->db());
        // The unique_ptr owns the window. If Qt also deleted it on closing, it would be freed
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        // Lets the events posted by show() be handled before the test looks at the widgets.
        QCoreApplication::processEvents();
        return w;
    }
    // Finds the button by name and insists that it is enabled, since click() on a disabled button
    // does nothing and a later check would fail with no hint of the cause. A failed check here
    // returns from this helper only; the calling test continues.
    void click(ItemRegistryWindow &w, const QString &name)
    {
        auto *b = qobject_cast<QPushButton *>(w.control(name));
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(b->isEnabled(), qPrintable(name + " disabled"));
        b->click();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // The name is that of Qt's default connection, the one a QSqlQuery uses when it is given
        // no database.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('Geral'), ('Almox')"));
        // The two EPIs differ on purpose: 00000007 has 3 in stock, matched by the estoquee row
        // below, and 00000009 has none. deletionGuardAndDelete() needs the first to be refused and
        // the second to go.
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Localizacao, Quantidade) VALUES "
                          "('00000007', 'Luva de raspa', 'Almox', 3), ('00000009', 'Capacete', 'Geral', 0)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Localizacao) VALUES ('00000005', 'Martelo', 'Geral')"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000007', 'Almox', 3)"));
        module = std::make_unique<dm::DataModule3>(tdb->db());
        QString err;
        QVERIFY2(module->open(&err), qPrintable(err));
    }
    // Qt Test calls this before each test and before each row of a data-driven one. A fresh
    // Session keeps the item handed over and the rights set by one test from reaching the next
    // window.
    void init()
    {
        session() = Session();
        session().direitos.set("autorizapatr", "S");
    }

    // The alerts' double click hands an item over: the window opens on it, locked.
    void opensOnHandedOverItemLocked()
    {
        // The type goes with the kind of window: "E" with registry::epis(), and "F" with
        // registry::tools() in the tests further down.
        session().TipoItemAtual = "E";
        session().CodigoItemAtual = "00000009";
        auto w = open(registry::epis());
        QCOMPARE(w->objectName(), QStringLiteral("TForm63"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Cadastramento de EPIs"));
        QCOMPARE(w->currentCode(), QStringLiteral("00000009"));
        QVERIFY(w->isLocked());
        QCOMPARE(qobject_cast<QPushButton *>(w->control("BtnTrava"))->text(), QStringLiteral("Destrava"));
        QVERIFY(w->field("Nome")->isReadOnly());
        QVERIFY(!w->control("BtnAlteraCodigo")->isEnabled());
        QVERIFY(w->control("BtnRevalida")->isEnabled()); // "R" works while locked
        QVERIFY(w->control("BtnSoma")->isEnabled());
        QCOMPARE(w->pages()->tabText(2), QStringLiteral("Controle Patrimônio/Referência"));
        QCOMPARE(qobject_cast<QPushButton *>(w->control("BtnGrava"))->text(), QStringLiteral("Gravar"));
    }

    // With the sequence on, the code is the stored number plus one, padded to eight digits: 41
    // gives 00000042. The field is then read-only, and saving locks the window again.
    void newItemWithAutomaticCode()
    {
        QVERIFY(tdb->exec("UPDATE numeros SET SeqEPI = 'S', NumeroEPI = 41"));
        // Declared before the window in each test that uses it, so that it is destroyed after the
        // window and prompts can be answered for as long as the window lives.
        test::ScriptedPrompt prompt;
        auto w = open(registry::epis());
        click(*w, "BtnNovo");
        QCOMPARE(w->field("Codigo")->text(), QStringLiteral("00000042"));
        QVERIFY(w->field("Codigo")->isReadOnly());
        QVERIFY(!w->isLocked());
        w->field("Nome")->setText(QStringLiteral("Óculos de proteção"));
        click(*w, "BtnGrava");
        QVERIFY(w->isLocked());
        QCOMPARE(tdb->scalar("SELECT Nome FROM epi WHERE Codigo = '00000042'").toString(), QStringLiteral("Óculos de proteção"));
        // Checks the five defaults nobody typed: N, N, Geral, Novo and Normal. CONCAT gives NULL
        // if any part is NULL, so the one comparison also shows that none was left unset.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Consumivel, propria, Localizacao, Estado, Motivo) FROM epi WHERE Codigo = '00000042'").toString(),
                 QStringLiteral("NNGeralNovoNormal"));
        // The setting lives in the shared database. Left on, it would number the new EPI in
        // badInputsRefused(), which types its own code.
        QVERIFY(tdb->exec("UPDATE numeros SET SeqEPI = 'N'"));
    }

    // Enter moves to the next field.
    void enterMovesOn()
    {
        auto w = open(registry::tools());
        // A widget has focus only inside the active window, so the window is activated before the
        // field is given focus.
        w->activateWindow();
        w->field("Nome")->setFocus();
        QTest::keyClick(w->field("Nome"), Qt::Key_Return);
        QVERIFY(!w->field("Nome")->hasFocus());
    }

    // Every edit bound to a text column of the catalogue, and every unit field, takes
    // that column's width from the schema; a test of each kind's window.
    void boundEditsTakeTheirColumnWidth_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("tools") << 0;
        QTest::newRow("EPIs") << 1;
        QTest::newRow("miscellaneous") << 2;
    }
    void boundEditsTakeTheirColumnWidth()
    {
        QFETCH(int, kind);
        // 0 is tools, 1 is EPIs and anything else is miscellaneous; the test table carries a plain
        // number in place of the kind object.
        const registry::RegistryKind &k = kind == 0 ? registry::tools() : kind == 1 ? registry::epis() : registry::miscellaneous();
        auto w = open(k);
        int checked = 0, units = 0;
        QStringList wrong = test::wrongEditWidths(w.get(), tdb->db(), k.item->catalogue, {}, &checked);
        // Unit fields carry the prefix "U_" before the column name, as in U_Patrimonio, which
        // keeps them apart from catalogue fields with the same column.
        wrong += test::wrongEditWidths(w.get(), tdb->db(), k.item->unitsTable, QStringLiteral("U_"), &units);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
        // An empty list of wrong widths would also result if no edit had been matched to a column.
        // The minimum of four in each group rules that out, and the message shows both counts.
        QVERIFY2(checked >= 4 && units >= 4, qPrintable(QStringLiteral("%1 %2").arg(checked).arg(units)));
    }

    // "Gravar" refuses what cannot be stored with the message, writes nothing and
    // keeps the item open as typed.
    void badInputsRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters in the minimum") << "EstoqueMinimo" << "5x.5" << "'5x.5' não é um número válido.";
        QTest::newRow("letters in the maximum") << "Maximo" << "abc" << "'abc' não é um número válido.";
        QTest::newRow("two points in the unit value") << "UnitBase" << "1.2.3" << "'1.2.3' não é um número válido.";
        // This character lies outside the Basic Multilingual Plane, so it takes four bytes in
        // UTF-8, where the accented letters used elsewhere take two.
        QTest::newRow("emoji in the name") << "Nome" << QStringLiteral("Luva \U0001F9E4")
                                           << "O campo \"Nome\" tem um caractere que o banco de dados não aceita (como um emoji).";
    }
    void badInputsRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        auto w = open(registry::epis());
        click(*w, "BtnNovo");
        w->field("Codigo")->setText("71");
        // setText() does not emit editingFinished, so leaving the field is played by this call. It
        // pads "71" to 00000071, the code the counts below look for.
        w->codeLeft();
        // The name is filled in unless it is the column under test, so the value being tried is
        // the only reason for a refusal.
        if (column != QLatin1String("Nome"))
            w->field("Nome")->setText("Bota");
        w->field(column)->setText(typed);
        click(*w, "BtnGrava");
        QCOMPARE(prompt.lastMessage(), message);
        QCOMPARE(tdb->count("epi", "Codigo = '00000071'"), 0);
        // Still in Insert, the record can be mended and saved by the second "Gravar" without
        // pressing "Novo" again.
        QCOMPARE(w->catalogue()->state(), dm::State::Insert);
        QVERIFY(!w->isLocked());
        QCOMPARE(w->field(column)->text(), typed);
        // Mended, the item is stored.
        w->field(column)->setText(column == QLatin1String("Nome") ? QStringLiteral("Bota") : QStringLiteral("2.5"));
        click(*w, "BtnGrava");
        QCOMPARE(tdb->count("epi", "Codigo = '00000071'"), 1);
        // Frees code 00000071 for the next data row. The delete goes past the dataset, so the
        // catalogue is refreshed afterwards to drop the record.
        QVERIFY(tdb->exec("DELETE FROM epi WHERE Codigo = '00000071'"));
        w->catalogue()->refresh();
    }

    void typedCodes()
    {
        test::ScriptedPrompt prompt;
        auto w = open(registry::tools());
        click(*w, "BtnNovo");
        QVERIFY(!w->field("Codigo")->isReadOnly());
        w->field("Codigo")->setText("12");
        w->codeLeft();
        QCOMPARE(w->field("Codigo")->text(), QStringLiteral("00000012"));
        w->field("Nome")->setText("Serrote");
        click(*w, "BtnGrava");
        QCOMPARE(tdb->count("itens", "Codigo = '00000012'"), 1);
        // A typed code that exists: the message and the existing item.
        click(*w, "BtnNovo");
        w->field("Codigo")->setText("5");
        w->codeLeft();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Ferramenta já cadastrada!"));
        QCOMPARE(w->currentCode(), QStringLiteral("00000005"));
        // The two are 00000005 from the seed and 00000012 saved above: the duplicate added
        // nothing. Tests that insert more tools have to stay below this one.
        QCOMPARE(tdb->count("itens"), 2);
        // Leaving the code empty on a new record drops it.
        click(*w, "BtnNovo");
        w->field("Codigo")->setText("");
        w->codeLeft();
        QCOMPARE(w->catalogue()->state(), dm::State::Browse);
    }

    // The first item is refused because of its stock; the second, with none, is deleted once the
    // question is answered with Yes.
    void deletionGuardAndDelete()
    {
        test::ScriptedPrompt prompt;
        session().TipoItemAtual = "E";
        session().CodigoItemAtual = "00000007";
        auto w = open(registry::epis());
        QCOMPARE(w->currentCode(), QStringLiteral("00000007"));
        click(*w, "BtnExclui");
        QCOMPARE(prompt.lastMessage(), QStringLiteral("EPI possui restrição para exclusão."));
        QCOMPARE(tdb->count("epi", "Codigo = '00000007'"), 1);
        QVERIFY(w->moveToCode("00000009"));
        prompt.answers = {Prompt::Yes};
        click(*w, "BtnExclui");
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar o \"Capacete\" ?"));
        QCOMPARE(tdb->count("epi", "Codigo = '00000009'"), 0);
    }

    // With UtilizaTravamento the lock asks the administrator; a cancelled
    // confirmation leaves the window locked without a message.
    void lockAsksTheAdministrator()
    {
        test::ScriptedPrompt prompt;
        session().direitos.set("UtilizaTravamento", "S");
        auto w = open(registry::tools());
        // No reply is scripted for the administrator's confirmation, and that is the cancelled
        // case: still locked, no message.
        click(*w, "BtnTrava");
        QVERIFY(w->isLocked());
        QVERIFY(prompt.messages.isEmpty());
        session().direitos.set("UtilizaTravamento", "N");
        session().direitos.set("TravaExtra", "S");
        // A second window is opened under the changed rights. It unlocks without the
        // administrator, but TravaExtra keeps the extra entries disabled while the unit buttons
        // work.
        auto w2 = open(registry::tools());
        click(*w2, "BtnTrava");
        QVERIFY(!w2->isLocked());
        QCOMPARE(qobject_cast<QPushButton *>(w2->control("BtnTrava"))->text(), QStringLiteral("Trava"));
        QVERIFY(!w2->control("BtnEntradasExtras")->isEnabled());
        QVERIFY(w2->control("BtnUnidadeGera")->isEnabled());
    }

    // The window has to be unlocked first, because BtnAlteraCodigo is disabled while it is locked.
    // The typed "78" is padded to 00000078 before the question is asked, and the change carries
    // the tool's indifer row along with it.
    void codeChangeThroughThePanel()
    {
        test::ScriptedPrompt prompt;
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000077', 'Trena')"));
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio) VALUES ('00000077', 'T1')"));
        session().TipoItemAtual = "F";
        session().CodigoItemAtual = "00000077";
        auto w = open(registry::tools());
        click(*w, "BtnTrava");
        click(*w, "BtnAlteraCodigo");
        QVERIFY(w->control("PanelAlteraCodigo")->isVisible());
        QCOMPARE(qobject_cast<QLineEdit *>(w->control("CodigoAntes"))->text(), QStringLiteral("00000077"));
        qobject_cast<QLineEdit *>(w->control("NovoCodigo"))->setText("78");
        click(*w, "BtnAltera");
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente trocar o código 00000077 por 00000078?"));
        QVERIFY(!w->control("PanelAlteraCodigo")->isVisible());
        QCOMPARE(w->currentCode(), QStringLiteral("00000078"));
        QCOMPARE(tdb->count("indifer", "Codigo = '00000078'"), 1);
    }

    void unitsPage()
    {
        test::ScriptedPrompt prompt;
        QVERIFY(tdb->exec("UPDATE numeros SET tipogera = 'S', pattamanho = 4, patcodigo = 'S', pcodigo = 3, hifen = 'S'"));
        session().TipoItemAtual = "F";
        session().CodigoItemAtual = "00000005";
        auto w = open(registry::tools());
        click(*w, "BtnTrava");
        click(*w, "BtnUnidadeGera");
        // With these settings the number is the last three digits of code 00000005, a hyphen, and
        // the first unit's number padded to four digits: 005-0001.
        QCOMPARE(qobject_cast<QLineEdit *>(w->control("U_Patrimonio"))->text(), QStringLiteral("005-0001"));
        click(*w, "BtnUnidadeGrava");
        QCOMPARE(tdb->count("indifer", "Codigo = '00000005' AND Patrimonio = '005-0001' AND local = 'Geral'"), 1);
        // The unit is handed out; "Exclui" is refused.
        QVERIFY(tdb->exec("INSERT INTO envioferramenta (Codigo, Patrimonio, Data, Hora, Matricula) VALUES ('00000005', '005-0001', '2026-01-01', '10:00', '1')"));
        // The hand-out was written by SQL past the window, so the window is updated before the
        // deletion is tried.
        w->atualizaCompra();
        // A Yes stands ready, so the unit survives because of the restriction and not because a
        // question was declined.
        prompt.answers = {Prompt::Yes};
        click(*w, "BtnUnidadeExclui");
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Patrimônio possui restrição para exclusão."));
        QCOMPARE(tdb->count("indifer", "Codigo = '00000005'"), 1);
        // Pictures are saved only when the variable names a directory; an ordinary run skips this
        // block. The extra entries are closed again before the totals are shown.
        if (const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !dir.isEmpty()) {
            w->pages()->setCurrentIndex(2);
            QCoreApplication::processEvents();
            w->grab().save(dir + "/units.png");
            w->openExtraEntries();
            QCoreApplication::processEvents();
            w->grab().save(dir + "/extras.png");
            w->closeExtraEntries();
            w->showTotals();
            QCoreApplication::processEvents();
            w->grab().save(dir + "/totals.png");
        }
        // Main bar "Patrimônio": unknown number.
        prompt.texts = {QStringLiteral("XX-99")};
        click(*w, "BtnPatrimonio");
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Ferramenta com este patrimônio não encontrada"));
    }

    // The composition editor: "Adiciona" opens "COMPOSIÇÃO - ITEM" on a new component of
    // the current unit; a code that is no tool keeps the former one; "Fecha" writes it;
    // a double click puts a row into edit, the picker button takes the chosen tool, and
    // "Excluir" asks and deletes.
    void compositionEditor()
    {
        test::ScriptedPrompt prompt;
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Localizacao) VALUES ('00000061', 'Lâmina', 'Geral'), "
                          "('00000062', 'Cabo', 'Geral')"));
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, local) VALUES ('00000005', 'M-1', 'Geral'), "
                          "('00000061', 'L-1', 'Geral')"));
        session().TipoItemAtual = "F";
        session().CodigoItemAtual = "00000005";
        auto w = open(registry::tools());
        click(*w, "BtnTrava");
        w->atualizaCompra();
        auto *unit = qobject_cast<QComboBox *>(w->control("K_Unidade"));
        // Tool 00000005 may also still have unit 005-0001 from unitsPage(), so the unit is chosen
        // by name and the choice is checked.
        unit->setCurrentText("M-1");
        QCOMPARE(unit->currentText(), QStringLiteral("M-1"));
        click(*w, "BtnComposicaoAdiciona");
        QWidget *panel = w->control("PanelComposicao");
        QVERIFY(panel->isVisible());
        QCOMPARE(qobject_cast<QComboBox *>(w->control("K_Patrimonio"))->currentText(), QStringLiteral("M-1"));
        auto *code = qobject_cast<QLineEdit *>(w->control("K_Codigo"));
        code->setText("99");
        emit code->editingFinished();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Ferramenta não cadastrada!"));
        // The component is new and had no tool yet, so going back to the former code means an
        // empty field.
        QCOMPARE(code->text(), QString());
        code->setText("61");
        emit code->editingFinished();
        QCOMPARE(qobject_cast<QLabel *>(w->control("K_Item"))->text(), QStringLiteral("Lâmina"));
        auto *patitem = qobject_cast<QComboBox *>(w->control("K_Patitem"));
        // Choosing tool 00000061 fills this list with its units, of which L-1 is the one inserted
        // above.
        QVERIFY(patitem->findText("L-1") >= 0);
        patitem->setCurrentText("L-1");
        qobject_cast<QLineEdit *>(w->control("K_Quantidade"))->setText("2");
        if (const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !dir.isEmpty()) {
            w->pages()->setCurrentIndex(w->pages()->count() - 1);
            for (int i = 0; i < w->pages()->count(); ++i)
                if (w->pages()->tabText(i) == QStringLiteral("Composição do Item"))
                    w->pages()->setCurrentIndex(i);
            QCoreApplication::processEvents();
            w->grab().save(dir + "/composition.png");
        }
        click(*w, "PanelComposicaoFecha");
        QVERIFY(!panel->isVisible());
        QCOMPARE(tdb->count("composicaoferr", "Codigo = '00000005' AND Patrimonio = 'M-1' AND coditem = '00000061' "
                                              "AND Item = 'Lâmina' AND patitem = 'L-1' AND Quantidade = 2 AND MostraTermo = 'S'"),
                 1);

        // A double click puts the row into edit; the picker's tool replaces the code.
        auto *grid = qobject_cast<QTableView *>(w->control("GridComposicao"));
        if (!grid)
            grid = w->findChild<QTableView *>("GridComposicao");
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), 1);
        emit grid->doubleClicked(grid->model()->index(0, 0));
        QVERIFY(panel->isVisible());
        QCOMPARE(code->text(), QStringLiteral("00000061"));
        // Stands in for the dialog: it puts the chosen code into session(), where the window picks
        // it up, and reports acceptance without showing anything. The empty runner set after the
        // click removes it, so later pickers are not answered this way.
        pickers::setRunner([](QDialog &) {
            session().CodigoItemAtual = QStringLiteral("00000062");
            return int(QDialog::Accepted);
        });
        click(*w, "BtnComposicaoItem");
        pickers::setRunner({});
        QCOMPARE(code->text(), QStringLiteral("00000062"));
        // L-1 was a unit of the former tool, so changing the tool resets the unit to N/C. The
        // quantity of 2 stays, and the row count of 1 shows that the row was changed, not added.
        QCOMPARE(patitem->currentText(), QStringLiteral("N/C"));
        click(*w, "PanelComposicaoFecha");
        QCOMPARE(tdb->count("composicaoferr"), 1);
        QCOMPARE(tdb->count("composicaoferr", "coditem = '00000062' AND Item = 'Cabo' AND patitem = 'N/C' AND Quantidade = 2"), 1);

        // "Excluir" asks "Confirme"; "Não" keeps the row, "Sim" deletes it.
        emit grid->doubleClicked(grid->model()->index(0, 0));
        prompt.answers = {Prompt::No};
        click(*w, "BtnComposicaoExclui");
        QCOMPARE(tdb->count("composicaoferr"), 1);
        // The panel is still on the same row after No, so the button can be pressed again without
        // another double click.
        prompt.answers = {Prompt::Yes};
        click(*w, "BtnComposicaoExclui");
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja excluir o registro atual?"));
        QCOMPARE(tdb->count("composicaoferr"), 0);
        click(*w, "PanelComposicaoFecha");
        QCOMPARE(tdb->count("composicaoferr"), 0); // the fresh component without a tool is not written
        QCOMPARE(grid->model()->rowCount(), 0);
    }
};

// The windows are widgets and need a QApplication, which this macro creates; the guiless variant
// would give only a QCoreApplication.
QTEST_MAIN(TestRegistryWindow)
#include "test_registrywindow.moc"
