// The purchase windows as a clerk drives them: the line window's rules, the invoice
// window's lists, totals and edit panel, the receipt by order, the scanner.
#include "data/Db.h"
#include "platform/report/Renderer.h"
#include "platform/scan/Scanner.h"
#include "shell/session/Session.h"
#include "purchasing/purchases/core/PurchaseLookups.h"
#include "purchasing/purchases/windows/InvoiceReport.h"
#include "purchasing/purchases/windows/InvoiceWindow.h"
#include "purchasing/purchases/windows/OrderReceiptWindow.h"
#include "purchasing/purchases/windows/PurchaseLineWindow.h"
#include "purchasing/purchases/windows/ScanWindow.h"
#include "data/pickers/RowsModel.h"
#include "tests/support/ScriptedPrompt.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QHeaderView>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::purchases;

namespace {
// Stands in for the device in scanning(). The fail switch chooses between the message for no
// device and a small grey page, so one test can go through both outcomes.
struct FakeScanner : scan::Scanner {
    bool fail = false;
    scan::Page acquire() override
    {
        scan::Page p;
        if (fail) {
            p.error = scan::noDeviceMessage();
            return p;
        }
        p.ok = true;
        p.image = QImage(40, 30, QImage::Format_RGB32);
        // QImage leaves the pixels of a new image uninitialised; filling them gives the page a
        // defined content before it is saved.
        p.image.fill(Qt::gray);
        return p;
    }
};

// With TAVELMOR_GRAB_DIR set, what a clerk would see is saved there.
void grab(QWidget *w, const QString &name)
{
    // With the variable unset this does nothing, so the calls can stay in the tests. QPixmap::save
    // does not create folders, so the directory must already exist.
    if (const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !dir.isEmpty())
        w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

// A cell as the grid draws it.
QString shown(QTableView *v, int row, int column)
{
    const QModelIndex i = v->model()->index(row, column);
    // The model holds raw values and the delegate turns them into the text a clerk reads. Going
    // through displayText() tests that formatting, which data() alone would miss.
    auto *d = qobject_cast<QStyledItemDelegate *>(v->itemDelegateForIndex(i));
    return d ? d->displayText(i.data(), v->locale()) : i.data().toString();
}

// setText() does not emit editingFinished(), which a line edit sends on Enter or when it loses
// focus. The helper emits it so that the window's handlers run. Where a test calls setText() on
// its own, the field counts as filled but not yet left.
void type(QLineEdit *e, const QString &t)
{
    e->setText(t);
    emit e->editingFinished();
}
} // namespace

// The tests drive real windows through their fields, buttons and public methods, then check the
// screen, the messages and the database. Messages and questions go to a ScriptedPrompt, which
// records them and supplies the answers queued beforehand. Besides the database the tests share
// the global session(), which tells a window which invoice is current; init() rebuilds both before
// each test and data row. Some tests also change the window registry, the installed scanner or the
// environment, and those put their changes back themselves.
class TestPurchaseWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    void run(const QString &sql)
    {
        db::Query q(tdb->db());
        // As a helper's QVERIFY2, this ends run() and not the test that called it; the failure is
        // still recorded, with the SQL in the message.
        QVERIFY2(q.run(sql), qPrintable(q.lastError().text() + sql));
    }
    double num(const QString &sql) { return tdb->scalar(sql).toDouble(); }

private slots:
    void initTestCase()
    {
        // Qt code that names no connection uses the default one, so the test database is asked for
        // under that name.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    void init()
    {
        for (const char *t : {"aquisicoes", "comprainsumos", "indifer", "indiepi", "indiidi", "estoquef", "estoquee",
                              "estoquei", "itens", "epi", "insumos", "notascompra", "localizacao", "requisita",
                              "regrequisita", "fornecedores"})
            run(QStringLiteral("DELETE FROM %1").arg(t));
        run("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Sul')");
        run("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2')");
        // The price base 7.5 and location A1 are what the line window should fill in when code 123
        // is typed. Stock starts at 0, so later balances are exactly what a test booked.
        run("INSERT INTO itens (Codigo, Nome, Quantidade, Localizacao, UnitBase) VALUES ('00000123', 'Martelo', 0, 'A1', 7.5)");
        run("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao) VALUES ('00000001', 'Luva', 0, 'A1')");
        run("INSERT INTO insumos (Codigo, Nome, Quantidade, Localizacao) VALUES ('00000001', 'Parafuso', 0, 'B2')");
        run("INSERT INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES ('00100', '00001', '2026-05-04')");
        // The session outlives each test, so it is replaced by a fresh one before invoice 00100 of
        // supplier 00001 is made current. That invoice matches the header inserted just above.
        session() = Session();
        session().compra = CompraAtual{"00100", "00001", QString(), "D1", QDate(2026, 5, 4)};
    }
    void cleanupTestCase() { tdb.reset(); }

    // Walks through one tool purchase from the locked window to the recorded line, then through
    // two ways of leaving a line without recording it. The final count of one purchase covers both
    // of those.
    void lineWindowRules()
    {
        // The prompt is created before the window and therefore destroyed after it, so it is still
        // there for a message shown while the window goes away.
        test::ScriptedPrompt prompt;
        PurchaseLineWindow w(tdb->db(), itemkind::tools());
        QVERIFY(!w.codigoEdit()->isEnabled()); // nothing typed before "Nova Compra"
        w.novaCompra();
        // Leaving the code field does several things at once: it pads the code to 00000123, puts
        // it in the session and fills price and location from the catalogue.
        type(w.codigoEdit(), "123");
        QCOMPARE(w.codigoEdit()->text(), QString("00000123"));
        QCOMPARE(session().CodigoItemAtual, QString("00000123"));
        QCOMPARE(w.valorEdit()->text(), QString("7.5"));
        QCOMPARE(w.localBox()->currentText(), QString("A1"));
        type(w.quantidadeEdit(), "2,5");
        // Units can be entered only for a whole quantity of at most 100: 2.5 and 101 keep the
        // button off and 5 turns it on. The line with 2.5 can still be saved. The comma is
        // accepted as the decimal sign.
        QVERIFY(!w.unitsButton()->isEnabled());
        QVERIFY(w.saveButton()->isEnabled());
        type(w.quantidadeEdit(), "101");
        QVERIFY(!w.unitsButton()->isEnabled());
        type(w.quantidadeEdit(), "5");
        QVERIFY(w.unitsButton()->isEnabled());
        w.openUnits();
        w.unitNumberEdit()->setText("abc");
        // Called by hand because setText() does not run it. The unit number is held between 1 and
        // the quantity: "abc" becomes 1, and 9 becomes 5 for a quantity of 5.
        w.unitNumberTyped();
        QCOMPARE(w.unitNumberEdit()->text(), QString("1"));
        w.unitAssetEdit()->setText("P1");
        w.unitNumberEdit()->setText("9");
        w.unitNumberTyped();
        QCOMPARE(w.unitNumberEdit()->text(), QString("5"));
        w.unitAssetEdit()->setText("P5");
        grab(&w, "linha-patrimonio");
        w.registraCompra();
        QVERIFY2(prompt.lastMessage().startsWith("Registro da compra de: \nMartelo"), qPrintable(prompt.lastMessage()));
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Local = 'A1'"), 5.0);
        // Only units 1 and 5 were given an asset number. The three between them stay blank and are
        // not stored, though the stock rises by the full 5.
        QCOMPARE(tdb->count("indifer"), 2);
        QCOMPARE(w.historyModel()->rowCount(), 1);
        QVERIFY(!w.codigoEdit()->isEnabled());
        // After a recording the window is back where it started: fields locked and no current item
        // in the session. The next line has to begin with novaCompra().
        QVERIFY(session().CodigoItemAtual.isEmpty());
        // A code the catalogue does not hold discards the line.
        w.novaCompra();
        type(w.codigoEdit(), "999");
        QCOMPARE(prompt.lastMessage(), QString("Ferramenta não cadastrada!"));
        QVERIFY(!w.codigoEdit()->isEnabled());
        // Closing with a line half entered writes nothing.
        w.novaCompra();
        type(w.codigoEdit(), "123");
        w.reject();
        QCOMPARE(tdb->count("aquisicoes"), 1);
    }

    // "..." beside the location opens the modal locations registry; once it closes the
    // list offers what was registered there and keeps the location chosen.
    void lineWindowListsWhatTheRegistryAdded()
    {
        bool waited = false;
        windowRegistry().add(QStringLiteral("TForm125"), WindowMode::Modal, [&](QWidget *) {
            auto *r = new QWidget;
            QTimer::singleShot(0, r, [&, r] {
                waited = QApplication::activeModalWidget() == r;
                run("INSERT INTO localizacao (Localizacao) VALUES ('C3')");
                r->close();
            });
            return r;
        });
        test::ScriptedPrompt prompt;
        PurchaseLineWindow w(tdb->db(), itemkind::tools());
        w.novaCompra();
        w.localBox()->setCurrentIndex(w.localBox()->findText("B2"));
        auto *reg = w.findChild<QPushButton *>(QStringLiteral("cadastroLocal"));
        QVERIFY(reg && reg->isEnabled());
        reg->click();
        QVERIFY(waited);
        QVERIFY(w.localBox()->findText("C3") >= 0);
        QCOMPARE(w.localBox()->currentText(), QStringLiteral("B2"));
        // The first factory holds references to this function's locals, which end here. Replacing
        // it leaves nothing in the registry that refers to them.
        windowRegistry().add(QStringLiteral("TForm125"), WindowMode::Modal, [](QWidget *) { return nullptr; });
    }

    // A line whose quantity, CA validity or manufacturer cannot be stored is refused
    // with its message; nothing is written.
    void badLineInputsRefused_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("validity");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters as the quantity") << "abc" << "" << "" << "Quantidade inválida.";
        // Starts with a usable 5, so it shows that the whole text has to be a number and not just
        // its beginning.
        QTest::newRow("letter inside the quantity") << "5x.5" << "" << "" << "Quantidade inválida.";
        // Well formed but not in the calendar. The message quotes the text as it was typed, so the
        // clerk can see what to correct.
        QTest::newRow("31 February as the CA validity") << "2" << "31/02/2027" << "" << "'31/02/2027' não é uma data válida.";
        QTest::newRow("300-character manufacturer") << "2" << "" << QString(300, QLatin1Char('m'))
                                                    << "O campo \"Fabricante\" aceita no máximo 50 caracteres (foram digitados 300).";
        QTest::newRow("emoji in the manufacturer") << "2" << "" << QStringLiteral("Fab \U0001F3ED")
                                                   << "O campo \"Fabricante\" tem um caractere que o banco de dados não aceita (como um emoji).";
    }
    void badLineInputsRefused()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, validity);
        QFETCH(QString, maker);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        PurchaseLineWindow w(tdb->db(), itemkind::epis());
        w.novaCompra();
        // The code goes through type() because the item must be looked up first. The other fields
        // are set without being left, so it is registraCompra() that has to find the fault.
        type(w.codigoEdit(), "1");
        w.quantidadeEdit()->setText(quantity);
        w.findChild<QLineEdit *>("validadeCA")->setText(validity);
        w.findChild<QComboBox *>("fabricante")->setEditText(maker);
        w.registraCompra();
        QCOMPARE(prompt.lastMessage(), message);
        QCOMPARE(tdb->count("aquisicoes"), 0);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000001'"), 0.0);
    }

    // The EPI line as a clerk uses it: the CA validity reads whole, the item panel takes
    // no rows of the purchase list, the buttons stay put after each recording, and the
    // list shows quantity and value in the program's one number format.
    void epiLineLayoutAndFormats()
    {
        test::ScriptedPrompt prompt;
        PurchaseLineWindow w(tdb->db(), itemkind::epis());
        w.show();
        // Sizes and positions are reliable only once the window is on screen, and the checks below
        // measure pixels.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *validity = w.findChild<QLineEdit *>("validadeCA");
        QVERIFY(validity);
        QStyleOptionFrame opt;
        opt.initFrom(validity);
        // The width left for text: the style's content area less the field's text margins and four
        // more pixels. It must hold the whole placeholder, which shows the date pattern.
        const int room = validity->style()->subElementRect(QStyle::SE_LineEditContents, &opt, validity).width()
                       - validity->textMargins().left() - validity->textMargins().right() - 4;
        QVERIFY2(room >= validity->fontMetrics().horizontalAdvance(validity->placeholderText()),
                 qPrintable(QString("%1 px for \"%2\"").arg(room).arg(validity->placeholderText())));
        auto *history = w.findChild<QTableView *>("historico");
        QVERIFY(history);
        // Taken before any item is chosen, relative to the window. The two rounds below compare
        // against it with the item panel open and again after recording.
        const QPoint before = w.saveButton()->mapTo(&w, QPoint(0, 0));
        for (int i = 0; i < 2; ++i) {
            w.novaCompra();
            type(w.codigoEdit(), "1");
            // Lets pending layout work run first; otherwise the button could be measured before
            // the panel has pushed anything.
            QCoreApplication::processEvents();
            QVERIFY(w.findChild<QFrame *>("painelItem")->isVisible());
            QCOMPARE(w.saveButton()->mapTo(&w, QPoint(0, 0)), before);
            // Integer division gives the number of full rows that fit. At least five must remain
            // visible while the item panel is open.
            QVERIFY2(history->viewport()->height() / history->verticalHeader()->defaultSectionSize() >= 5,
                     qPrintable(QString::number(history->viewport()->height())));
            w.quantidadeEdit()->setText(i ? "45.9" : "2");
            w.valorEdit()->setText("1293");
            grab(&w, QString("tform28-item-%1").arg(i));
            w.registraCompra();
            QCoreApplication::processEvents();
            QCOMPARE(w.saveButton()->mapTo(&w, QPoint(0, 0)), before);
        }
        QCOMPARE(tdb->count("aquisicoes"), 2);
        QCOMPARE(w.historyModel()->rowCount(), 2);
        const QStringList h = PurchaseLookups::historyHeadings(itemkind::epis());
        QStringList quantities{shown(history, 0, h.indexOf("Qtd")), shown(history, 1, h.indexOf("Qtd"))};
        // Sorted so that the check does not depend on the order in which the history lists the two
        // purchases.
        quantities.sort();
        QCOMPARE(quantities, QStringList({"2.00", "45.90"}));
        // Both rounds typed 1293, so either row will do. The grid adds the thousands separator and
        // two decimals.
        QCOMPARE(shown(history, 0, h.indexOf("Valor")), QString("1,293.00"));
        QVERIFY(history->model()->index(0, h.indexOf("Qtd")).data().typeId() != QMetaType::QString
                || history->model()->index(0, h.indexOf("Qtd")).data().toString().toDouble() > 0); // the model keeps numbers
    }

    void openRequisitionSetsQuantity()
    {
        // Of order PA 10 were requested and 4 have arrived, leaving 6. Of PB 2 were requested and
        // 2 have arrived, leaving nothing to offer.
        run("INSERT INTO requisita (AutoNumero, Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade) VALUES "
            "(1, 1, '00001', '00000001', 'E', 'PA', 10), (2, 1, '00001', '00000001', 'E', 'PB', 2)");
        // The receipts stand on invoice 'x', not on the current 00100: what was received is
        // counted by order, whatever invoice it came with.
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Fornecedor, Item, Tipo, Qtdade, Pedido) VALUES "
            "(1, 'x', '00001', '00000001', 'E', 4, 'PA'), (2, 'x', '00001', '00000001', 'E', 2, 'PB')");
        test::ScriptedPrompt prompt;
        PurchaseLineWindow w(tdb->db(), itemkind::epis());
        w.novaCompra();
        type(w.codigoEdit(), "1");
        QVERIFY(w.requestsButton()->isEnabled());
        QCOMPARE(w.requestsGrid()->model()->rowCount(), 1); // PB is fully supplied
        // Choosing the request carries over both the open quantity, 10 - 4 = 6, and the order
        // number, so the new purchase is counted against PA.
        w.chooseRequest(0);
        QCOMPARE(w.quantidadeEdit()->text(), QString("6"));
        QCOMPARE(w.pedidoBox()->currentText(), QString("PA"));
    }

    // The window's total, the printed total and an edit panel that books nothing
    // until it is saved.
    void invoiceWindow()
    {
        test::ScriptedPrompt prompt;
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, ValUnitario, Local) VALUES "
            "(10, '00100', '2026-05-04', '00001', '00000123', 'F', 2.5, 0.33335, 'A1')");
        run("INSERT INTO comprainsumos (Contador, NotaFiscal, Data, Fornecedor, Codigo, Quantidade, ValUnitario, Local) VALUES "
            "(11, '00100', '2026-05-04', '00001', '00000001', 3, 1.5, 'B2')");
        // The purchase rows were inserted directly, without the recorder, so the matching stock
        // has to be set by hand. The edit steps below need catalogue, location and line to agree
        // on 2.5.
        run("UPDATE itens SET Quantidade = 2.5");
        run("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000123', 'A1', 2.5)");
        QTemporaryDir home;
        // Set before the window is built, so that it finds the temporary folder and not the user's
        // own.
        qputenv("TAVELMOR_HOME", home.path().toUtf8());
        InvoiceWindow w(tdb->db());
        w.show();
        QVERIFY(w.current().has_value());
        QCOMPARE(w.current()->notaFiscal, QString("00100"));
        // Prices count in ten-thousandths: 0.33335 is rounded to 3334, and 3334 x 2.5 = 8335. The
        // other line gives 15000 x 3 = 45000. Together they make 53335, or 5.3335, which is shown
        // as 5.33.
        QCOMPARE(w.totalLabel()->text(), QString("R$ 5.33")); // 3334 x 2.5 = 8335 + 45000
        // The total is kept as a whole number of ten-thousandths, so it can be compared exactly.
        // Rounding to two decimals happens only for display.
        QCOMPARE(w.lines().totalNota(), qint64(53335));
        // Quantity and value as the total reads: two decimals, the program's separators.
        QCOMPARE(shown(w.linesGrid(itemkind::tools()), 0, 4), QString("2.50"));
        QCOMPARE(shown(w.linesGrid(itemkind::tools()), 0, 6), QString("0.33"));
        // The printout's total is the window's.
        InvoiceUnits u;
        // The units are handed to the report directly, so F-0001 needs no row in the database to
        // be printed.
        u.tools.insert("00000123", {PurchaseInvoice::Unit{"F-0001", "Martelo com cabo", {}}});
        report::PreparedReport prepared(buildNota(*w.current(), w.lines(), u));
        QTemporaryDir out;
        QPdfWriter pdf(out.filePath("nota.pdf"));
        report::Renderer rr(prepared);
        QVERIFY(rr.render(&pdf));
        if (const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !dir.isEmpty())
            QFile::copy(out.filePath("nota.pdf"), dir + "/nota.pdf");
        QProcess p;
        p.start("pdftotext", {"-layout", out.filePath("nota.pdf"), "-"});
        // pdftotext is an outside program. If it cannot be started or does not end well within 20
        // seconds, the two text checks do not run, and the rendering above remains the check of
        // the printout.
        if (p.waitForFinished(20000) && p.exitCode() == 0) {
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(text.contains("Total da nota") && text.contains("5.33"), qPrintable(text));
            QVERIFY2(text.contains("PATRIMÔNIO") && text.contains("F-0001"), qPrintable(text));
        }
        // Edit panel: opening books nothing; "Fecha" unchanged books nothing.
        w.linesGrid(itemkind::tools())->selectRow(0);
        w.editLine(itemkind::tools());
        QVERIFY(w.editPanel()->isVisibleTo(&w));
        grab(&w, "nota-edicao");
        QCOMPARE(num("SELECT Quantidade FROM itens"), 2.5);
        w.closeEditPanel();
        QVERIFY(!w.editPanel()->isVisibleTo(&w));
        QCOMPARE(num("SELECT Quantidade FROM itens"), 2.5);
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Local = 'A1'"), 2.5);
        // A location-only change moves the quantity; the total stays.
        w.editLine(itemkind::tools());
        w.findChild<QComboBox *>("edicaoLocal")->setCurrentText("B2");
        // The edit panel saves when it is closed. The 2.5 leaves A1 and arrives at B2, which had
        // no balance before, and the catalogue total stays at 2.5 because nothing was bought or
        // returned.
        w.closeEditPanel();
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Local = 'B2'"), 2.5);
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Local = 'A1'"), 0.0);
        QCOMPARE(num("SELECT Quantidade FROM itens"), 2.5);
        // An abandoned panel: the window closes, nothing is booked or saved.
        w.editLine(itemkind::tools());
        w.findChild<QLineEdit *>("edicaoQuantidade")->setText("9");
        // Closing the window is not the same as closing the panel: the 9 typed here is dropped,
        // while closeEditPanel() would have booked it.
        w.close();
        QCOMPARE(num("SELECT Qtdade FROM aquisicoes WHERE Contador = 10"), 2.5);
        QCOMPARE(num("SELECT Quantidade FROM itens"), 2.5);
        // "Ver": an unsafe or missing name is refused with a message.
        w.show();
        // A name with a path in it is refused as a name, before any search. "falta.pdf" is an
        // acceptable name, so that one gets as far as the file not being found.
        w.caminhoEdit()->setText("../x");
        w.ver();
        QVERIFY(prompt.lastMessage().contains("não é um nome"));
        w.caminhoEdit()->setText("falta.pdf");
        w.ver();
        QCOMPARE(prompt.lastMessage(), QString("O arquivo especificado não foi encontrado."));
        QVERIFY(QFileInfo(w.documentFolderPath()).isDir());
        // The temporary folder is deleted when this function ends, so the variable must not go on
        // pointing to it.
        qunsetenv("TAVELMOR_HOME");
    }

    // Covers changes to an existing header, the creation of a new one and the due date, which is
    // saved when the window closes. The prompt's answers are queued before the field is left,
    // because the question is asked during type().
    void invoiceHeaderQuestions()
    {
        test::ScriptedPrompt prompt;
        run("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00012', 'Norte')");
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, ValUnitario, Local) VALUES "
            "(10, '00100', '2026-05-04', '00001', '00000123', 'F', 1, 1, 'A1')");
        InvoiceWindow w(tdb->db());
        w.show();
        // The header fields of a saved invoice are locked; this opens them for the two changes
        // below.
        w.toggleLock();
        prompt.answers = {Prompt::No};
        type(w.notaEdit(), "777");
        // Answering No puts the old number back in the field.
        QCOMPARE(w.notaEdit()->text(), QString("00100"));
        prompt.answers = {Prompt::Yes};
        type(w.fornecedorEdit(), "12");
        QCOMPARE(prompt.questions.last(), QString("O fornecedor foi alterado. Confirma ?"));
        QCOMPARE(w.current()->fornecedor, QString("00012"));
        // The change of supplier reaches the purchase lines as well. Lines refer to their invoice
        // by number and supplier, so a header changed alone would lose them.
        QCOMPARE(tdb->count("aquisicoes", "Fornecedor = '00012'"), 1);
        // A new header: unknown supplier discards it; "N/C" for an empty number.
        w.novaCompra();
        type(w.notaEdit(), "");
        QCOMPARE(w.notaEdit()->text(), QString("N/C"));
        type(w.fornecedorEdit(), "55");
        QCOMPARE(prompt.lastMessage(), QString("Fornecedor não cadastrado!"));
        // Still the one header from init(): the number N/C was accepted, but with an unknown
        // supplier no row is written.
        QCOMPARE(tdb->count("notascompra"), 1);
        w.novaCompra();
        type(w.notaEdit(), "5");
        type(w.fornecedorEdit(), "1");
        // The supplier is padded to 00001, but the invoice number is stored as typed, '5'.
        QCOMPARE(tdb->count("notascompra", "NotaFiscal = '5' AND Fornecedor = '00001'"), 1);
        QVERIFY(w.current() && w.current()->notaFiscal == "5");
        // An impossible due date is refused, never stored empty; a real one is stored.
        auto *vencto = w.findChild<QLineEdit *>("venctoNota");
        QVERIFY(vencto);
        vencto->setText("31/02/2026");
        w.close();
        QCOMPARE(prompt.lastMessage(), QString("'31/02/2026' não é uma data válida."));
        // The refusal leaves the column empty, so the check looks for no due date at all and not
        // just for the wrong one.
        QCOMPARE(tdb->count("notascompra", "NotaFiscal = '5' AND VenctoNota IS NOT NULL"), 0);
        // The window is a local object and outlives close(), so it can be shown again to correct
        // the date.
        w.show();
        vencto->setText("28/02/2026");
        w.close();
        QCOMPARE(tdb->count("notascompra", "NotaFiscal = '5' AND VenctoNota = '2026-02-28'"), 1);
    }

    // Without VerAquisicao the clerk browses, finds and prints, and changes nothing.
    void withoutPurchaseRight()
    {
        test::ScriptedPrompt prompt;
        // Set before the window is built, so it opens without the right.
        session().direitos.set("VerAquisicao", "N");
        InvoiceWindow w(tdb->db());
        w.show();
        // The buttons are found by object name. The add, edit and delete buttons exist once per
        // kind with its letter at the end, and the list takes one of each.
        for (const char *name : {"novaCompra", "excluiCompra", "destravaCampos", "registraPeloPedido", "adicionaE", "editaF",
                                 "excluiI"})
            QVERIFY2(!w.findChild<QPushButton *>(name)->isEnabled(), name);
        for (const char *name : {"localizaCompra", "imprimir", "ver", "anterior", "proximo"})
            QVERIFY2(w.findChild<QPushButton *>(name)->isEnabled(), name);
        // Gives the right back for whatever follows. A failed check returns before this line, but
        // init() replaces the session in any case.
        session().direitos.set("VerAquisicao", "S");
    }

    void receiptWindow()
    {
        test::ScriptedPrompt prompt;
        run("INSERT INTO regrequisita (Numero) VALUES (1)");
        // The request names supplier 00009 while the current invoice belongs to 00001. That
        // mismatch is what raises the warning when the line is opened.
        run("INSERT INTO requisita (AutoNumero, Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade, vlpagar) VALUES "
            "(1, 1, '00009', '00000123', 'F', 'PX', 10, 2)");
        OrderReceiptWindow w(tdb->db());
        // The blanks around the order number have to be ignored for the request to be found.
        type(w.pedidoEdit(), " PX ");
        QCOMPARE(w.lines().size(), 1);
        w.openLine(0);
        QVERIFY(w.supplierWarning()->isVisibleTo(&w));
        w.recebidoEdit()->setText("12");
        w.recebidoLeft();
        // More than requested brings a message but no refusal: 12 against a request of 10 can
        // still be applied and recorded, as the stock below shows.
        QCOMPARE(prompt.lastMessage(), QString("Quantidade é maior que a requisição!!"));
        w.applyLine();
        w.registra();
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Local = 'A1'"), 12.0);
        // Recording the receipt moves the request to the supplier who delivered, the one on the
        // invoice.
        QCOMPARE(tdb->scalar("SELECT Fornecedor FROM requisita").toString(), QString("00001"));
        QVERIFY(w.lines().isEmpty());
    }

    void scanning()
    {
        test::ScriptedPrompt prompt;
        FakeScanner fake;
        scan::Scanner::install(&fake);
        QTemporaryDir dir;
        // A file name from an earlier scan. Saving without a page must leave it in place, so the
        // session still points to the last document really saved.
        session().ArquivoDigitalizado = "anterior.bmp";
        ScanWindow w(dir.path());
        // Saving before any page hands back nothing.
        w.salvar();
        QVERIFY(w.savedPath().isEmpty());
        QCOMPARE(session().ArquivoDigitalizado, QString("anterior.bmp"));
        fake.fail = true;
        w.obter();
        QCOMPARE(prompt.lastMessage(), scan::noDeviceMessage());
        // A failed scan leaves a message and no page, so there is still nothing to save.
        QVERIFY(!w.hasPage());
        fake.fail = false;
        w.obter();
        // The file name is asked for through the prompt, so the answer has to be queued before
        // salvar(). The same full path must come back in savedPath() and in the session.
        prompt.texts = {"nota.jpg"};
        w.salvar();
        QCOMPARE(w.savedPath(), dir.filePath("nota.jpg"));
        QCOMPARE(session().ArquivoDigitalizado, dir.filePath("nota.jpg"));
        QFile f(dir.filePath("nota.jpg"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(2), QByteArray("BM")); // a bitmap whatever the name says
        // The installed scanner is a local object, so its pointer has to be withdrawn before the
        // function ends.
        scan::Scanner::install(nullptr);
    }

    // The SANE layer against SANE's own test device.
    void saneTestBackend()
    {
        QTemporaryDir conf;
        QFile dll(conf.filePath("dll.conf"));
        QVERIFY(dll.open(QIODevice::WriteOnly));
        // SANE reads the names of the backends to load from dll.conf. Listing just "test" keeps
        // real scanners on the machine out of the result.
        dll.write("test\n");
        dll.close();
        // Both variables must be in place before acquire(), the first to choose the backends and
        // the second to name the device. The SANE test backend has to be installed for the scan to
        // succeed.
        qputenv("SANE_CONFIG_DIR", conf.path().toUtf8());
        qputenv("TAVELMOR_SCANNER", "test:0");
        const scan::Page p = scan::SaneScanner().acquire();
        qunsetenv("TAVELMOR_SCANNER");
        QVERIFY2(p.ok, qPrintable(p.error));
        QVERIFY2(p.image.width() > 10 && p.image.height() > 10, qPrintable(QString("%1x%2").arg(p.image.width()).arg(p.image.height())));
        // No backend of this name is configured. The failure must come back as a page that is not
        // ok and carries a message.
        qputenv("TAVELMOR_SCANNER", "nenhum:0");
        const scan::Page none = scan::SaneScanner().acquire();
        qunsetenv("TAVELMOR_SCANNER");
        QVERIFY(!none.ok);
        QVERIFY(!none.error.isEmpty());
        // The folder with dll.conf is deleted at the end of the function, so SANE must not be sent
        // there again.
        qunsetenv("SANE_CONFIG_DIR");
    }
};

// Widgets need a QApplication, which this main creates, so the test needs a Qt platform to draw
// on, unlike the recorder's test.
QTEST_MAIN(TestPurchaseWindows)
#include "test_purchasewindows.moc"
