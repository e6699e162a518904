// TForm119 and TForm120 as a clerk uses them, offscreen: the employee write-off from
// a selected holding with the row editor and the supplier check, the refusal
// without a supplier, the write-off from stock preset from the last purchase, and
// the printed list of write-offs read back with pdftotext.
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "registries/widgets/SupplierPanel.h"
#include "returns/miscwriteoffs/MiscWriteOffWindow.h"
#include "returns/miscwriteoffs/WriteOffReport.h"
#include "tests/miscwriteoffs/MiscFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::returns::misc;
using namespace tav::test;

namespace {
// The lookup goes by object name through the whole widget tree, as findChild is recursive by
// default. A miss returns null after a warning that names the widget; the callers here use the
// pointer at once, so name and type must both match.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning() << "no child" << name;
    return c;
}
// setText alone does not emit editingFinished, so it is emitted by hand to run whatever the window
// does when the user leaves the field.
void type(QLineEdit *e, const QString &text)
{
    e->setText(text);
    emit e->editingFinished();
}
// Screenshots for a look at the windows, when asked for (never in the repository).
void shot(QWidget *w, const QString &name)
{
    // Without the variable nothing is shown or saved, so a normal run never makes the windows
    // visible.
    const QString dir = qEnvironmentVariable("TAVELMOR_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->show();
    // The event loop runs for 50 ms so that the widget is laid out and painted before it is
    // grabbed.
    QTest::qWait(50);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

// Each test builds its window on the shared test database, drives it through its widgets, then
// checks both the screen and the stored rows. The database and the fixed clock are set up once,
// while init() resets the rows before each test, so the tests do not depend on each other's data.
// The windows are normally never shown, hence isVisibleTo(&w), which tells whether a panel would
// be visible if its window were.
class TestMiscWriteOffWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // Built without a database because none exists yet; initTestCase() sets the pointer before
    // init() first uses it.
    MiscFixture fx{nullptr};
    FixedClock clock{QDateTime(kHoje, QTime(11, 5))};

    // Compares the displayed text and gives the first matching row, or -1 when there is none. With
    // duplicates the result depends on the grid's order.
    int rowOf(QTableView *g, int column, const QString &value)
    {
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->model()->index(r, column).data().toString() == value)
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // The fixture borrows the database and tdb keeps ownership, so fx must not be used after
        // cleanupTestCase() resets it.
        fx.tdb = tdb.get();
        Clock::install(&clock);
    }
    void cleanupTestCase()
    {
        // The handler set by reportOfWriteOffs() holds references to that method's locals, so it
        // must not stay installed.
        report::setPreviewHandler({});
        Clock::install(nullptr);
        tdb.reset();
    }
    void init() { QVERIFY(fx.reset()); }

    void employeeWriteOffFromSelectedHolding()
    {
        // Two employees hold the same item, so the checks can tell a write-off for one of them
        // from a write-off for the item as a whole. The returned keys are used later to read back
        // what is left of each holding.
        const int radio = fx.hold(kEmpA, kRadio, 3);
        const int other = fx.hold(kEmpA, kPilha, 2);
        const int radioB = fx.hold(kEmpB, kRadio, 1);
        ScriptedPrompt prompt;
        MiscWriteOffWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm119"));
        QCOMPARE(w.tabs()->count(), 3);
        QCOMPARE(w.holdingsGrid()->model()->rowCount(), 3);
        QVERIFY(w.workRows().isEmpty());

        // Two rows carry this item and the first one is taken, whichever employee it belongs to.
        const int sel = rowOf(w.holdingsGrid(), 2, kRadio);
        QVERIFY(sel >= 0);
        w.holdingsGrid()->setCurrentIndex(w.holdingsGrid()->model()->index(sel, 0));
        child<QPushButton>(&w, "sButton1")->click();
        QVERIFY(w.employeePanel()->isVisibleTo(&w));
        // Every holding of that employee and item, each in full.
        const QString mat = w.workRows().value(0).matricula;
        QCOMPARE(w.workRows().size(), 1);
        QCOMPARE(child<QLineEdit>(&w, "Edit1")->text(), kRadio);
        QCOMPARE(child<QLabel>(&w, "Label10")->text(), QStringLiteral("Rádio comunicador"));
        // The total follows the employee that was picked: 3 x 10.50 = 31.50 for the first, 1 x
        // 10.50 = 10.50 for the other.
        QCOMPARE(child<QLineEdit>(&w, "Edit3")->text(), mat == kEmpA ? QStringLiteral("31.50") : QStringLiteral("10.50"));

        // Show the employee's whole holding instead.
        QLineEdit *codigo = child<QLineEdit>(&w, "Edit1");
        // Typing 0 stands for every item: the field changes to kTodos and the label follows.
        type(codigo, QStringLiteral("0"));
        QCOMPARE(codigo->text(), kTodos);
        QCOMPARE(child<QLabel>(&w, "Label10")->text(), QStringLiteral("Todos os itens"));
        // The short number 10 is enough to find the employee. Two rows result, the radios and the
        // batteries; the radio of the other employee stays out.
        type(child<QLineEdit>(&w, "MaskEdit1"), QStringLiteral("10"));
        QCOMPARE(child<QLabel>(&w, "Label11")->text(), QStringLiteral("Maria Souza"));
        QCOMPARE(w.workRows().size(), 2);
        // An unknown item is reported and the field returns to its previous value, so the list
        // keeps a valid selection.
        type(codigo, QStringLiteral("555"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Item não cadastrado!"));
        QCOMPARE(codigo->text(), kTodos);

        // "Baixar" without a supplier.
        child<QPushButton>(&w, "sButton3")->click();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("O fornecedor não foi indicado"));
        // The refusal comes before the confirmation, so no question may have been asked by now.
        QVERIFY(prompt.questions.isEmpty());

        // The supplier is padded and checked.
        QLineEdit *forn = child<QLineEdit>(&w, "Edit6");
        // Only the text is set here, because the check is called directly on the next line. 9 is
        // padded to 00009 first and then looked up, so the padded code stays in the field even
        // when it is refused.
        forn->setText(QStringLiteral("9"));
        w.leaveSupplier(forn, child<QLabel>(&w, "Label12"));
        QCOMPARE(forn->text(), QStringLiteral("00009"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Fornecedor não cadastrado"));
        // ... or taken from the search panel, which lists by the typed name.
        child<QPushButton>(&w, "SpeedButton1")->click();
        SupplierPanel *panel = w.supplierPanel(false);
        QVERIFY(panel->isVisibleTo(&w));
        panel->nameField()->setText(QStringLiteral("rádios"));
        QCOMPARE(panel->rowCount(), 1);
        // Closing the panel hands over the supplier: with one row listed, its code goes to Edit6
        // and its name to Label12.
        panel->closeButton()->click();
        QCOMPARE(forn->text(), QStringLiteral("00001"));
        QCOMPARE(child<QLabel>(&w, "Label12")->text(), QStringLiteral("Rádios do Sul"));
        type(child<QLineEdit>(&w, "Edit2"), QStringLiteral("NF-5"));

        // The row editor: above the holding goes back to it; then 1 of the 3 radios.
        const int r = w.workRows().at(0).codigo == kRadio ? 0 : 1;
        w.editRow(r);
        QVERIFY(w.rowEditor()->isVisibleTo(&w));
        // 7 is more than the 3 held, so the quantity goes back to 3. The next entry, 1, is within
        // the holding and is kept.
        type(child<QLineEdit>(&w, "DBEdit1"), QStringLiteral("7"));
        QCOMPARE(w.workRows().at(r).qtBaixar, 3.0);
        type(child<QLineEdit>(&w, "DBEdit1"), QStringLiteral("1"));
        // Leaving this field also closes the row editor, as the next check shows.
        type(child<QLineEdit>(&w, "DBEdit3"), QStringLiteral("DOC-R"));
        QVERIFY(!w.rowEditor()->isVisibleTo(&w));
        QCOMPARE(child<QLineEdit>(&w, "Edit3")->text(), QStringLiteral("15.00")); // 10.50 + 2 x 2.25
        shot(&w, QStringLiteral("tform119_employee"));

        prompt.answers = {Prompt::Yes};
        child<QPushButton>(&w, "sButton3")->click();
        QCOMPARE(prompt.questions.value(0), QStringLiteral("Deseja realmente dar baixa no(s) item(ns) selecionado(s) ?"));
        // 3 - 1 = 2 radios remain. The batteries were written off in full, 2 - 2 = 0, so their
        // holding is gone and not kept at zero; the other employee's radio is untouched.
        QCOMPARE(fx.held(radio).toDouble(), 2.0);
        QVERIFY(!fx.held(other).isValid());
        QCOMPARE(fx.held(radioB).toDouble(), 1.0);
        QCOMPARE(tdb->count("baixainsumos", "Codigo = '00000001' AND Quantidade = 1 AND DocumentoCompra = 'DOC-R' AND "
                                           "NFRemessa = 'NF-5' AND Fornecedor = '00001'"),
                 1);
        // The batteries are recorded in consumidos, with the full quantity of 2.
        QCOMPARE(tdb->count("consumidos", "Codigo = '00000002' AND Quantidade = 2"), 1);
        // The list is rebuilt: the rest of the radios, in full.
        QCOMPARE(w.workRows().size(), 1);
        QCOMPARE(w.workRows().at(0).qtBaixar, 2.0);
        // Of the three holdings one is used up, which leaves the rest of the radios and the other
        // employee's radio.
        QCOMPARE(w.holdingsGrid()->model()->rowCount(), 2);
    }

    void stockWriteOffPresetFromPurchase()
    {
        ScriptedPrompt prompt;
        MiscWriteOffWindow w(tdb->db());
        QTableView *g = w.stockGrid();
        const int row = rowOf(g, 0, kPilha);
        QVERIFY(row >= 0);
        // The purchase columns on the first page.
        QCOMPARE(g->model()->index(row, 4).data().toString(), QStringLiteral("R-2"));
        QCOMPARE(g->model()->index(row, 5).data().toString(), QStringLiteral("DOC-B"));
        g->setCurrentIndex(g->model()->index(row, 0));
        child<QPushButton>(&w, "sButton8")->click();
        QVERIFY(w.stockPanel()->isVisibleTo(&w));
        // The panel opens filled in: supplier, document and unit value, then the quantity and the
        // place. Only the quantity is changed below.
        QCOMPARE(child<QLineEdit>(&w, "Edit10")->text(), QStringLiteral("00002"));
        QCOMPARE(child<QLabel>(&w, "Label20")->text(), QStringLiteral("Pilhas Norte"));
        QCOMPARE(child<QLineEdit>(&w, "Edit11")->text(), QStringLiteral("DOC-B"));
        QCOMPARE(child<QLineEdit>(&w, "Edit14")->text(), QStringLiteral("2.25"));
        QCOMPARE(child<QLineEdit>(&w, "Edit13")->text(), QStringLiteral("2.000"));
        QCOMPARE(child<QComboBox>(&w, "ComboLocal")->currentText(), kAlmox);
        child<QLineEdit>(&w, "Edit13")->setText(QStringLiteral("3"));
        shot(&w, QStringLiteral("tform119_stock"));

        // Answering No closes the panel too, but must leave no write-off behind.
        prompt.answers = {Prompt::No};
        child<QPushButton>(&w, "sButton16")->click();
        QVERIFY(!w.stockPanel()->isVisibleTo(&w));
        QCOMPARE(tdb->count("baixainsumos"), 0);

        // The grid row is still current, so the button opens the same item again; the quantity is
        // entered anew before the answer Yes.
        child<QPushButton>(&w, "sButton8")->click();
        child<QLineEdit>(&w, "Edit13")->setText(QStringLiteral("3"));
        prompt.answers = {Prompt::Yes};
        child<QPushButton>(&w, "sButton16")->click();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente dar baixa no item selecionado ?"));
        QVERIFY(!w.stockPanel()->isVisibleTo(&w));
        // More may be written off than is in stock: 2 - 3 = -1 is stored as it is.
        QCOMPARE(fx.num("SELECT Quantidade FROM estoquei WHERE Codigo = '00000002' AND Local = 'Almoxarifado'"), -1.0);
        QCOMPARE(tdb->count("baixainsumos", "Codigo = '00000002' AND Quantidade = 3 AND Local = 'Almoxarifado' AND "
                                           "Fornecedor = '00002' AND Valor = 2.25"),
                 1);
        // The written-off tab shows it.
        auto *written = child<QTableView>(&w, "DBGrid2");
        QCOMPARE(written->model()->rowCount(), 1);
        QCOMPARE(written->model()->index(0, 2).data().toString(), QStringLiteral("Pilha AA"));
    }

    void reportOfWriteOffs()
    {
        // The dates fall on both ends of the first period and one day before it. The second row
        // has no employee and must still be listed.
        QVERIFY(tdb->exec("INSERT INTO baixainsumos (Matricula, Codigo, Patrimonio, Data, Contrato, Quantidade, Motivo, "
                          "Fornecedor, NFRemessa, DataBaixa, DocumentoCompra, Local, Valor) VALUES "
                          "('00000010', '00000001', 'R-77', '2026-11-02', 'CT-9', 2, 'Obsoleto', '00001', 'NF-5', "
                          "'2026-12-01', 'DOC-R', 'Almoxarifado', 10.5), "
                          "(NULL, '00000002', '', NULL, NULL, 1234.5, 'Perda', '00002', 'R-9', '2026-12-10', 'DOC-B', "
                          "'Pátio', 2), "
                          "('00000020', '00000001', '', '2026-10-01', '', 1, 'Perda', '00001', 'NF-6', '2026-11-30', '', "
                          "'Almoxarifado', 10.5)"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("relato.pdf"));
        int shown = 0;
        // Takes the prepared report in place of a preview and saves it as a PDF, overwriting the
        // previous one. A failing QVERIFY2 leaves only the lambda, so the test is marked as failed
        // but goes on.
        report::setPreviewHandler([&](const report::PreparedReport &p, QWidget *) {
            ++shown;
            QString err;
            QVERIFY2(report::savePdf(p, pdf, &err), qPrintable(err));
            if (!qEnvironmentVariableIsEmpty("TAVELMOR_SHOTS"))
                QFile::copy(pdf, qEnvironmentVariable("TAVELMOR_SHOTS") + QStringLiteral("/tform120_%1.pdf").arg(shown));
        });
        // Reads the PDF afresh on each call, so it must follow the imprime() whose output is
        // wanted. The option -layout keeps the columns in place and the final dash sends the text
        // to standard output.
        auto text = [&] {
            QProcess pr;
            pr.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            pr.waitForFinished(30000);
            return QString::fromUtf8(pr.readAllStandardOutput());
        };
        WriteOffReportWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm120"));
        QCOMPARE(w.fornecedor()->currentText(), QStringLiteral("Todos os fornecedores"));
        // The entry for all suppliers plus the two suppliers of the fixture.
        QCOMPARE(w.fornecedor()->count(), 3);
        w.de()->setText(QStringLiteral("01/12/2026"));
        w.ate()->setText(QStringLiteral("10/12/2026")); // both ends included
        w.imprime();
        QCOMPARE(shown, 1);
        const QString all = text();
        QVERIFY2(all.contains(QStringLiteral("RELAÇÃO DE BAIXAS EM ITENS DIVERSOS")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("Fornecedor: 00001 Rádios do Sul")));
        QVERIFY(all.contains(QStringLiteral("Fornecedor: 00002 Pilhas Norte")));
        QVERIFY(all.contains(QStringLiteral("Rádio comunicador")));
        QVERIFY(all.contains(QStringLiteral("Maria Souza")));
        // Quantities are printed with three decimals and amounts with two: 1234.5 x 2 = 2,469.00.
        QVERIFY(all.contains(QStringLiteral("1,234.500")));
        QVERIFY(all.contains(QStringLiteral("2,469.00")));
        QVERIFY(all.contains(QStringLiteral("Total do fornecedor")));
        QVERIFY(all.contains(QStringLiteral("Total geral")));
        QVERIFY(all.contains(QStringLiteral("2,490.00"))); // 21.00 + 2,469.00
        QVERIFY(!all.contains(QStringLiteral("José Silva"))); // 30/11 is outside

        // One supplier.
        w.fornecedor()->setCurrentText(QStringLiteral("Rádios do Sul"));
        // The second date is still 10/12, so the write-off of 30/11 now falls inside the period.
        // The supplier's total becomes 2 x 10.50 + 1 x 10.50 = 31.50.
        w.de()->setText(QStringLiteral("01/11/2026"));
        w.imprime();
        const QString one = text();
        QVERIFY(one.contains(QStringLiteral("José Silva")));
        QVERIFY(!one.contains(QStringLiteral("Pilhas Norte")));
        QVERIFY(one.contains(QStringLiteral("31.50")));

        // An empty second date selects nothing.
        w.ate()->clear();
        w.imprime();
        QVERIFY(!text().contains(QStringLiteral("Rádio comunicador")));
    }
};

// The macro supplies main() with the application object that widgets need. As the Q_OBJECT class
// is defined in this .cpp, its moc output has to be included after it.
QTEST_MAIN(TestMiscWriteOffWindow)
#include "test_miscwriteoffwindow.moc"
