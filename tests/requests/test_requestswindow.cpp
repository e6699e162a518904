// The requests window and its line editor as a clerk uses them: numbered headers,
// a number in use moving to its request, the code look-up with its value, the
// clean-up at close, the "a receber" panel and its message.
#include "data/Db.h"
#include "purchasing/requests/windows/RequestListWindow.h"
#include "purchasing/requests/windows/RequestsWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::requests;

// Drives the requests window, its line editor and the request list window as a clerk would, then
// checks the outcome both in the widgets and by SQL. The slots share one temporary database and
// run in declaration order, so what one slot stores is what a later one finds: the line saved in
// the editor slot is the single row the "a receber" panel expects. A ScriptedPrompt is created
// before the windows in each test, and the messages they raise are read back through it.
class TestRequestsWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // QVERIFY2 returns from this helper and not from the calling slot, so after a failed statement
    // the test is marked failed but the caller goes on.
    void run(const QString &sql)
    {
        db::Query q(tdb->db());
        QVERIFY2(q.run(sql), qPrintable(q.lastError().text() + sql));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Codes are stored at full width, five digits for suppliers and eight for items; the tests
        // type "123" and "15" to exercise the padding.
        run("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00123', 'Forn 123')");
        run("INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000015', 'Martelo', 3, 27.5)");
    }
    void cleanupTestCase() { tdb.reset(); }

    void numberedHeadersAndANumberInUse()
    {
        // 'S' turns the counter on, and a stored 41 makes 42 the first number proposed.
        run("UPDATE numeros SET SeqRequisita = 'S', NumeroRequisita = 41");
        test::ScriptedPrompt prompt;
        RequestsWindow w(tdb->db());
        w.show();
        w.novaSolicitacao();
        QCOMPARE(w.numeroField()->text(), QStringLiteral("42"));
        w.fornecedorField()->setText("123");
        w.fornecedorDeixado();
        QCOMPARE(w.fornecedorField()->text(), QStringLiteral("00123"));
        w.novaSolicitacao(); // saves 42 and proposes 43
        QCOMPARE(tdb->count("regrequisita", "Numero = 42 AND Fornecedor = '00123'"), 1);
        QCOMPARE(w.numeroField()->text(), QStringLiteral("43"));
        // Typing a number in use abandons the new header and shows that request.
        w.numeroField()->setText("42");
        w.numeroDeixado();
        QCOMPARE(w.current().numero, 42);
        QVERIFY(!w.inserting());
        QCOMPARE(w.current().fornecedor, QStringLiteral("00123"));
        // An unknown supplier leaves the typed text as it is: "999" does not become "00999",
        // unlike "123", which was found and padded.
        w.fornecedorField()->setText("999");
        w.fornecedorDeixado();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Fornecedor não cadastrado"));
        QCOMPARE(w.fornecedorField()->text(), QStringLiteral("999"));
    }

    // A header changed after its number was stored shows the change in the header grid.
    void headerGridShowsWhatWasSaved()
    {
        // With the counter off the number is typed by hand, and leaving the field with the free
        // number 50 already stores the header, which is why inserting() is false before the
        // supplier is entered.
        run("UPDATE numeros SET SeqRequisita = 'N'");
        test::ScriptedPrompt prompt;
        RequestsWindow w(tdb->db());
        w.show();
        w.novaSolicitacao();
        w.numeroField()->setText("50");
        w.numeroDeixado();
        QVERIFY(!w.inserting());
        w.fornecedorField()->setText("123");
        w.fornecedorDeixado();
        QVERIFY(w.salva());
        QCOMPARE(tdb->count("regrequisita", "Numero = 50 AND Fornecedor = '00123'"), 1);
        QTableWidget *g = w.headersGrid();
        // The row is looked up by its number in column 0, since its position is not assumed; -1
        // remains if the grid was not refreshed with request 50.
        int row = -1;
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0) && g->item(r, 0)->text() == QLatin1String("50"))
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(g->item(row, 3)->text(), QStringLiteral("00123"));
        QCOMPARE(g->item(row, 4)->text(), QStringLiteral("Forn 123"));
        // Closed with the focus in the number: its exit handler does not run on a
        // half-destroyed window.
        QApplication::setActiveWindow(&w);
        w.numeroField()->setFocus();
    }

    void editorLookUpAndCleanUp()
    {
        // Lines go but headers stay, so the counts below are exact and request 42 from the first
        // slot still has its header.
        run("DELETE FROM requisita");
        test::ScriptedPrompt prompt;
        RequestHeader h;
        h.numero = 42;
        h.fornecedor = "00123";
        {
            RequestLineEditor e(tdb->db(), h);
            e.adiciona();
            e.tipo()->setCurrentIndex(1); // Ferramenta
            e.codigo()->setText("15");
            // 99 is typed before the look-up so that its replacement by the catalogue's 27.5 can
            // be seen.
            e.valor()->setText("99");
            e.codigoDeixado();
            QCOMPARE(e.codigo()->text(), QStringLiteral("00000015"));
            QCOMPARE(e.valor()->text(), QStringLiteral("27.50"));
            e.quantidade()->setText("3");
            e.adiciona(); // the first line is saved; the second stays without quantity
            e.tipo()->setCurrentIndex(1);
            e.codigo()->setText("15");
            e.codigoDeixado();
            e.accept();
        }
        QCOMPARE(tdb->count("requisita"), 1);
        QCOMPARE(tdb->scalar("SELECT Pedido FROM requisita").toString(), QStringLiteral("42"));
        // The stored value is the price of one unit, not 3 x 27.5 = 82.5.
        QCOMPARE(tdb->scalar("SELECT vlpagar FROM requisita").toDouble(), 27.5);
        {
            RequestLineEditor e(tdb->db(), h);
            e.adiciona();
            // The kind decides which catalogue is searched. Item 15 was inserted in itens alone,
            // so the same code that worked as a tool is not found here, and the line is gone after
            // the close.
            e.tipo()->setCurrentIndex(0); // EPI: 15 is not one
            e.codigo()->setText("15");
            e.codigoDeixado();
            QCOMPARE(prompt.lastMessage(), QStringLiteral("Código de EPI não encontrado"));
            e.accept();
        }
        QCOMPARE(tdb->count("requisita"), 1);
    }

    void aReceberPanel()
    {
        test::ScriptedPrompt prompt;
        RequestsWindow w(tdb->db());
        w.show();
        w.consultaAReceber();
        QCOMPARE(w.aReceberGrid()->rowCount(), 1);
        // The row is the line of quantity 3 left by the editor slot, with no purchase against it.
        // Column 5 holds the item code.
        QCOMPARE(w.aReceberGrid()->item(0, 5)->text(), QStringLiteral("00000015"));
        w.carregaAReceber("00000016");
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Nenhum item com status de a receber"));
    }

    void requestListNeedsASelection()
    {
        test::ScriptedPrompt prompt;
        RequestListWindow w(tdb->db());
        // At least one entry must be listed, so that the message below comes from nothing being
        // selected and not from an empty list.
        QVERIFY(w.entries()->count() >= 1);
        w.imprime();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Nenhuma seleção!"));
        // The first caption is empty exactly when there is no company row, so the check holds
        // whether or not the database starts with one.
        QCOMPARE(w.legenda(0)->text().isEmpty(), tdb->count("empresa") == 0);
    }

    // The default signature captions show whole in their boxes.
    void captionsShowWhole()
    {
        test::ScriptedPrompt prompt;
        RequestListWindow w(tdb->db());
        w.show();
        // Pending events are handled first so that the layout has given the boxes their real
        // widths before they are measured.
        QCoreApplication::processEvents();
        for (int i = 0; i < 4; ++i) {
            QLineEdit *e = w.legenda(i);
            e->setText(QStringLiteral("RESPONSÁVEL PELA AUTORIZAÇÃO"));
            QVERIFY2(e->contentsRect().width() - 4 >= e->fontMetrics().horizontalAdvance(e->text()),
                     qPrintable(QString::number(i)));
        }
    }
};

QTEST_MAIN(TestRequestsWindow)
#include "test_requestswindow.moc"
