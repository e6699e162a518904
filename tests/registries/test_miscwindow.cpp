// The misc-item registry window (TForm113) driven as a clerk uses it: its pages and
// captions, the lock that saves and moves leave alone, "," typed as ".", and a sale
// entered, registered and deleted through the panel "VENDA DO ITEM".
#include "data/Db.h"
#include "data/module/DataModule3.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "registries/core/RegistryKind.h"
#include "registries/miscitems/widgets/SalePanel.h"
#include "registries/windows/ItemRegistryWindow.h"
#include "tests/registries/RowFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;

// The rows are seeded once and Qt Test runs the slots in the order they are declared. The sale
// test therefore deletes the sale it made, and saleEdges after it finds no sales, no vouchers and
// R-001 free. A test added in between has to leave the same state.
class TestMiscWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Declared after the database, so it is destroyed before the connection it was given.
    std::unique_ptr<dm::DataModule3> module;
    std::unique_ptr<FixedClock> clock;

    // Shows a misc window at a fixed size and lets the pending events run before the caller looks
    // at it. The caller owns the window through the pointer, so deletion on close is switched off;
    // otherwise closing it would lead to a second delete.
    std::unique_ptr<ItemRegistryWindow> open()
    {
        auto w = std::make_unique<ItemRegistryWindow>(registry::miscellaneous(), tdb->db());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 760);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    // A failed check returns from this helper, so a null button is not reached. The enabled check
    // matters because Qt silently ignores click() on a disabled button, and the test would fail
    // later with a less clear reason.
    void click(QWidget *w, const QString &name)
    {
        auto *b = qobject_cast<QPushButton *>(w);
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(b->isEnabled(), qPrintable(name + " disabled"));
        b->click();
        QCoreApplication::processEvents();
    }
    // Saves a picture only when the variable names a directory; a normal run writes no image.
    void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_SHOTS");
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void initTestCase()
    {
        // The database is opened under Qt's default connection name, so code that asks for a
        // connection without a name gets this one as well.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 12, 19), QTime(9, 30)));
        Clock::install(clock.get());
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('Geral'), ('Almox')"));
        // Two opposite items: 00000003 has two units and a stock of 2, while 00000004 has neither
        // and serves the case where there is nothing to sell.
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Localizacao, Quantidade) VALUES "
                          "('00000003', 'Rádio comunicador', 'Almox', 2), ('00000004', 'Cadeado', 'Geral', 0)"));
        QVERIFY(tdb->exec("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000003', 'Almox', 2)"));
        QVERIFY(tdb->exec("INSERT INTO indiidi (Codigo, Patrimonio, Descricao, local, desmobilizado) VALUES "
                          "('00000003', 'R-001', 'Motorola preto', 'Almox', 'N'), ('00000003', 'R-002', 'Motorola azul', 'Almox', 'N')"));
        QVERIFY(test::insertRow(tdb->db(), "empregados", {{"Matricula", "00000011"}, {"Nome", "Ana Souza"}}));
        module = std::make_unique<dm::DataModule3>(tdb->db());
        QString err;
        QVERIFY2(module->open(&err), qPrintable(err));
    }
    void cleanupTestCase() { Clock::install(nullptr); }
    void init()
    {
        // A fresh session for each test and each data row, so rights set by one do not carry over
        // to the next.
        session() = Session();
        session().direitos.set("autorizapatr", "S");
    }

    void pagesAndLock()
    {
        test::ScriptedPrompt prompt;
        auto w = open();
        QCOMPARE(w->objectName(), QStringLiteral("TForm113"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Cadastramento de insumos"));
        QStringList tabs;
        for (int i = 0; i < w->pages()->count(); ++i)
            tabs << w->pages()->tabText(i);
        // The order matters beyond the captions: the sale tests open "Controle Patrimônio" by its
        // index 1.
        QCOMPARE(tabs, (QStringList{"Cadastramento do item", "Controle Patrimônio", "Compras", "Composição do item",
                                    "Em Poder", "Itens cadastrados"}));
        QVERIFY(w->isLocked());
        w->toggleLock();
        QVERIFY(!w->isLocked());
        // A "," typed in the name becomes ".".
        w->field("Nome")->setFocus();
        // Puts the cursor at the end with nothing selected, so the typed text is added to the
        // name. Real key events are sent because setText would bypass the handling of typed keys.
        w->field("Nome")->end(false);
        QTest::keyClicks(w->field("Nome"), " 1,5");
        QVERIFY(w->field("Nome")->text().endsWith(" 1.5"));
        w->grava();
        QVERIFY(!w->isLocked()); // saving keeps the lock as it was
        // Reads back by the window's current code, so the test does not assume which item is shown
        // first.
        QVERIFY(tdb->scalar("SELECT Nome FROM insumos WHERE Codigo = '" + w->currentCode() + "'").toString().endsWith(" 1.5"));
        click(w->control("BtnProximo"), "next");
        QVERIFY(!w->isLocked());
        shot(w.get(), "tform113-item");
    }

    // The photo hint and the extra-entries panel are the misc window's own, not the tools'.
    void ownPhotoHintAndExtraEntries_data()
    {
        QTest::addColumn<bool>("misc");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("misc") << true << "Utilize imagens na proporção de 1x1 em baixa resolução com tamanho até 30 kb."
                              << "REGISTRO DE ENTRADA EXTRA NO ESTOQUE" << "Qtdade";
        QTest::newRow("tools") << false << "Utilize imagens na proporção de 1x1 em baixa resolução."
                               << "REGISTROS DE ENTRADAS EXTRAS NO ESTOQUE" << "Quantidade";
    }
    void ownPhotoHintAndExtraEntries()
    {
        QFETCH(bool, misc);
        QFETCH(QString, hint);
        QFETCH(QString, caption);
        QFETCH(QString, quantity);
        test::ScriptedPrompt prompt;
        std::unique_ptr<ItemRegistryWindow> w;
        if (misc) {
            w = open();
        } else {
            // The tools window is never shown; its texts can be read without that. The checks that
            // need a visible panel come after the early return and run for the misc window alone.
            w = std::make_unique<ItemRegistryWindow>(registry::tools(), tdb->db());
            w->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        QCOMPARE(w->control("BtnFoto")->toolTip(), hint);
        QWidget *panel = w->control("PanelEntradasExtras");
        QVERIFY(panel);
        // Only direct children are searched, so a label nested deeper in the panel cannot be taken
        // for its title.
        auto *title = panel->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(title);
        QCOMPARE(title->text(), caption);
        auto *grid = panel->findChild<QTableView *>("GridEntradasExtras");
        QVERIFY(grid);
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), quantity);
        if (!misc)
            return;
        w->toggleLock();
        click(w->control("BtnEntradasExtras"), "Entradas Extras");
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->geometry(), QRect(0, 120, 1038, 521));
        shot(w.get(), "tform113-extras");
    }

    // "Venda" on a free unit, "Registra", then the sale shown read-only; "Exclui".
    void sellThroughThePanel()
    {
        test::ScriptedPrompt prompt;
        // The one answer is for the question that "Exclui" asks before it deletes the sale.
        prompt.answers = {Prompt::Yes};
        auto w = open();
        QVERIFY(w->moveToCode("00000003"));
        w->pages()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        w->toggleLock();
        click(w->control("BtnVenda"), "Venda");
        SalePanel *p = w->salePanel();
        QVERIFY(p->isVisible());
        // entering() tells a new sale being typed from a registered one being shown; the panel is
        // the same for both.
        QVERIFY(p->entering());
        auto edit = [p](const char *n) { return qobject_cast<QLineEdit *>(p->control(QLatin1String(n))); };
        QCOMPARE(edit("Parcelado")->text(), QStringLiteral("1"));
        QCOMPARE(edit("intervalo")->text(), QStringLiteral("30"));
        edit("Matricula")->setText("11");
        // setText does not emit editingFinished, so the signal is sent by hand to trigger the
        // lookup, which pads "11" to "00000011".
        emit edit("Matricula")->editingFinished();
        QCOMPARE(edit("Matricula")->text(), QStringLiteral("00000011"));
        edit("valor")->setText("250.00");
        edit("Parcelado")->setText("2");
        edit("DtVenctoInicial")->setText("10/01/2027");
        shot(w.get(), "tform113-venda");
        click(p->control("BtnVendaRegistra"), "Registra");
        // The panel closes only when the sale went through; if it is still open, the last message
        // shown gives the reason.
        QVERIFY2(!p->isVisible(), qPrintable(prompt.messages.isEmpty() ? QString() : prompt.messages.last().text));
        // No unit was picked in the test, so the sale goes to R-001, the first of the two, with
        // that unit's own location.
        QCOMPARE(tdb->count("vendas", "Patrimonio = 'R-001' AND Matricula = '00000011' AND Local = 'Almox'"), 1);
        // 250 in 2 instalments gives two vouchers of 125.
        QCOMPARE(tdb->count("vales", "Patrimonio = 'R-001' AND ABS(ValorVale - 125) < 0.001"), 2);
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquei WHERE Codigo = '00000003' AND Local = 'Almox'").toDouble(), 1.0);
        // Again on the sold unit: read-only, "Registra" disabled, the buyer's vouchers listed.
        click(w->control("BtnVenda"), "Venda");
        // The same button now finds the unit sold and shows the stored sale instead of starting a
        // new one.
        QVERIFY(!p->entering());
        QVERIFY(!p->control("BtnVendaRegistra")->isEnabled());
        QCOMPARE(p->vouchersGrid()->model()->rowCount(), 2);
        click(p->control("BtnVendaExclui"), "Exclui");
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar este registro de venda  ?"));
        // Neither voucher was printed, so both go with the sale, and the stock climbs from 1 back
        // to the seeded 2.
        QCOMPARE(tdb->count("vendas"), 0);
        QCOMPARE(tdb->count("vales"), 0);
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquei WHERE Codigo = '00000003' AND Local = 'Almox'").toDouble(), 2.0);
    }

    // "Venda" on an item without units does nothing; "Fecha" drops a sale not
    // registered; an unknown buyer is named and left as typed.
    void saleEdges()
    {
        test::ScriptedPrompt prompt;
        auto w = open();
        QVERIFY(w->moveToCode("00000004"));
        w->pages()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        // Called directly and not through the button, so the check holds whether or not the button
        // is enabled for such an item.
        w->venda();
        QVERIFY(!w->salePanel()->isVisible());
        QVERIFY(w->moveToCode("00000003"));
        w->atualizaCompra();
        // Setting the index that is already current emits no signal, so the page is left and
        // entered again to make the change of page happen for the new item.
        w->pages()->setCurrentIndex(0);
        w->pages()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        w->venda();
        SalePanel *p = w->salePanel();
        QVERIFY(p->isVisible());
        auto *mat = qobject_cast<QLineEdit *>(p->control("Matricula"));
        mat->setText("77");
        emit mat->editingFinished();
        QCOMPARE(prompt.messages.last().text, QStringLiteral("Empregado não cadastrado!"));
        // An unknown number stays exactly as typed, without the padding that a known one gets, so
        // the clerk can correct it.
        QCOMPARE(mat->text(), QStringLiteral("77"));
        p->fecha();
        QVERIFY(!p->isVisible());
        QCOMPARE(tdb->count("vendas"), 0);
        QCOMPARE(tdb->count("vales"), 0);
        // Closing the panel must leave the window ready to start another sale.
        QVERIFY(w->control("BtnVenda")->isEnabled());
    }
};

// Real widgets are created here, so the test needs the full application object and not just the
// core one.
QTEST_MAIN(TestMiscWindow)
#include "test_miscwindow.moc"
