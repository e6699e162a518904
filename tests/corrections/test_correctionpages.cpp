// The four correction tabs as an administrator uses them, on a real database: the
// stock adjustment's prompt, the term tab's lookup, buttons and keys, the
// inconsistency list and the write-off lists with their deletions.
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "admin/authorized/windows/InconsistencyPage.h"
#include "admin/authorized/windows/PagedRowsModel.h"
#include "admin/authorized/windows/StockAdjustmentPage.h"
#include "admin/authorized/windows/TermsPage.h"
#include "admin/authorized/windows/WriteOffsPage.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTabWidget>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::authorized;

// Works the authorized window's stock, term, inconsistency and write-off tabs on a real database
// and compares what the widgets show with what the tables hold. Before a test function or data row
// runs, init() empties the tables and writes the same small seed again, so expected counts and
// stock figures can be worked out by hand. A test then makes a ScriptedPrompt with the answers it
// wants, builds an AuthorizedWindow on the shared connection, gets its page through pageOf() and
// drives the fields and buttons. Inside a test the blocks build on each other, so moving one
// changes the figures that later ones expect.
class TestCorrectionPages : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // The text is split at every semicolon, even one inside a quoted value, so seed data must not
    // contain any. Blank pieces are dropped, and the first statement that fails ends the run with
    // false, which the callers turn into a failed test through QVERIFY.
    bool seed(const QString &sql)
    {
        for (const QString &s : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty() && !tdb->exec(s.trimmed()))
                return false;
        return true;
    }
    // A NULL converts to 0.0 here, so a check against zero could not tell the two apart.
    double scalar(const QString &sql) { return tdb->scalar(sql).toDouble(); }
    static void grab(QWidget *w, const char *name)
    {
        // Pictures are taken only if TAVELMOR_GRAB_DIR names a directory. The result of save() is
        // not looked at, so a picture that cannot be written does not fail a test.
        const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
    }

private slots:
    // Qt Test runs this once, and a failure here keeps the tests from running. The database object
    // then serves the whole class, which is why init() has to clear it between tests.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    void init()
    {
        // Clearing comes first because the seed uses fixed codes and counters. The list must also
        // name the tables that single tests fill, such as aenviarepi, irrecuperavel and
        // consumidos, or their rows would carry over into the next test.
        QVERIFY(tdb->truncate({"localizacao", "empregados", "epi", "itens", "insumos", "estoquee", "estoquef",
                               "estoquei", "registrode_epi", "historicoenvios", "envioepi", "histepi", "vales",
                               "irrecuperavel", "consumidos", "aenviarepi", "indiepi"}));
        // Item 00000001 has 10 in total, split as 4 at A and 6 at B. Term 5 is complete: a
        // register row, history row 11 and a custody row, with quantity 2. Term 6 has nothing but
        // history row 12 with quantity 3, which gives termTab() its term without a header.
        QVERIFY(seed("INSERT INTO localizacao (Localizacao) VALUES ('A'), ('B');"
                     "INSERT INTO empregados (Matricula, Empresa, Nome, Setor) VALUES ('00000010', 'E', 'Ana', 'Obra');"
                     "INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao) VALUES ('00000001', 'Luva', 10, 'A');"
                     "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000001', 'A', 4), ('00000001', 'B', 6);"
                     "INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('R', 5, '2026-12-01', '00000010');"
                     "INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Data, Hora, Quantidade, NumeroTermo, "
                     "Local) VALUES (11, '00000010', '00000001', 'E', '2026-12-01', '08:00:00', 2, 5, 'A'), "
                     "(12, '00000010', '00000001', 'E', '2026-12-01', '08:00:00', 3, 6, 'A');"
                     "INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp, Local) VALUES "
                     "('00000010', '00000001', '2026-12-01', '08:00:00', 2, 5, 'A')"));
    }

    // An accepted count replaces the total, so 15 shows as 15.000, while the other rows expect the
    // seeded 10 to stay. A cancelled prompt is played by giving no answer, and it ends in the same
    // message as an empty text.
    void stockAdjustment_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("message");
        QTest::newRow("counted 15") << QStringList{"15"} << "15.000" << 15.0 << QString();
        QTest::newRow("not a number") << QStringList{"abc"} << "10.000" << 10.0
                                      << "'abc' não é um número válido.";
        QTest::newRow("empty") << QStringList{""} << "10.000" << 10.0 << "'' não é um número válido.";
        QTest::newRow("cancelled") << QStringList{} << "10.000" << 10.0 << "'' não é um número válido.";
    }
    void stockAdjustment()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, label);
        QFETCH(double, total);
        QFETCH(QString, message);
        // The prompt is not passed to the window. It stays in scope for the whole test, and its
        // lists are read afterwards to see what the page asked and said.
        test::ScriptedPrompt prompt;
        prompt.texts = answers;
        AuthorizedWindow w(tdb->db());
        w.show();
        auto *page = w.pageOf<StockAdjustmentPage>();
        QVERIFY(page);
        QCOMPARE(w.tabs()->tabText(w.tabs()->indexOf(page)), QStringLiteral("Acerto estoque"));
        w.tabs()->setCurrentWidget(page);
        // No item has been looked up yet, so there is nothing to adjust. The button must come on
        // once the code below has been found.
        QVERIFY(!page->alterButton()->isEnabled());
        page->kindGroup()->button(1)->click(); // EPI
        // Entering and leaving are called by hand in place of real focus changes. After leaving,
        // the typed 1 must have been filled up with zeros to the eight digits of the stored code,
        // and the name and total must be shown.
        w.enterField(page->codeField());
        page->codeField()->setText("1");
        w.leaveField(page->codeField());
        QCOMPARE(page->codeField()->text(), QStringLiteral("00000001"));
        QCOMPARE(page->nameLabel()->text(), QStringLiteral("Luva"));
        QCOMPARE(page->quantityLabel()->text(), QStringLiteral("10.000"));
        QVERIFY(page->alterButton()->isEnabled());
        page->alterButton()->click();
        QCOMPARE(page->quantityLabel()->text(), label);
        QCOMPARE(scalar("SELECT Quantidade FROM epi"), total);
        // The difference is booked at A, the item's own location, and the expected figure takes
        // B's 6 as unchanged: a count of 15 gives 15 - 6 = 9 at A, a refused one leaves 10 - 6 =
        // 4.
        QCOMPARE(scalar("SELECT Quantidade FROM estoquee WHERE Local = 'A'"), total - 6);
        // value(0) gives an empty entry if no message came, so that case ends as a failed
        // comparison and not as an access outside the list.
        if (message.isEmpty())
            QVERIFY(prompt.messages.isEmpty());
        else
            QCOMPARE(prompt.messages.value(0).text, message);
        grab(&w, "stock-adjustment.png");
    }

    void termTab()
    {
        test::ScriptedPrompt prompt;
        AuthorizedWindow w(tdb->db());
        w.show();
        auto *page = w.pageOf<TermsPage>();
        QVERIFY(page);
        w.tabs()->setCurrentWidget(page);
        // These two calls replace the focus events of the number field. Entering has an effect of
        // its own on the buttons, as the block for term 6 shows, and leaving fills both lists.
        page->numberEntered();
        page->numberField()->setText("5");
        page->numberLeft();
        QCOMPARE(page->headerModel()->rowCount(), 1);
        QCOMPARE(page->headerModel()->item(0, 4)->text(), QStringLiteral("Ana"));
        QCOMPARE(page->rowModel()->rowCount(), 1);
        QCOMPARE(page->rowModel()->item(0, 3)->text(), QStringLiteral("Luva"));
        QVERIFY(page->deleteWithStock()->isEnabled());
        QVERIFY(page->deleteWithoutStock()->isEnabled());
        grab(&w, "terms.png");

        // A number without register row: rows listed, the button with stock disabled
        // from entering, the other keeps its state.
        page->numberEntered();
        QVERIFY(!page->deleteWithStock()->isEnabled());
        page->numberField()->setText("6");
        page->numberLeft();
        QCOMPARE(page->headerModel()->rowCount(), 0);
        QCOMPARE(page->rowModel()->rowCount(), 1);
        QVERIFY(!page->deleteWithStock()->isEnabled());
        QVERIFY(page->deleteWithoutStock()->isEnabled());
        // Without a header the row keys change nothing.
        page->rowGrid()->setCurrentIndex(page->rowModel()->index(0, 0));
        page->rowKey(Qt::Key_Delete);
        QCOMPARE(tdb->count("historicoenvios"), 2);

        // The F11 hint only with "Entrega".
        page->modeGroup()->button(1)->click();
        // isHidden() tells whether the label itself was hidden, so the check does not depend on
        // its parents being on screen.
        QVERIFY(page->f11Hint()->isHidden());
        page->modeGroup()->button(0)->click();
        QVERIFY(!page->f11Hint()->isHidden());

        // DELETE on term 5's row: asked, deleted, given back, the register kept.
        page->numberEntered();
        page->numberField()->setText("5");
        page->numberLeft();
        page->rowGrid()->setCurrentIndex(page->rowModel()->index(0, 0));
        // Deleting gives the 2 delivered pieces back, 10 + 2 = 12, and takes the history row and
        // the custody row together. The register row stays, so term 5 goes into the next block as
        // a header without rows.
        prompt.answers = {test::ScriptedPrompt::Yes};
        page->rowKey(Qt::Key_Delete);
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente excluir o item selecionado ?"));
        QCOMPARE(tdb->count("historicoenvios", "NumeroTermo = 5"), 0);
        QCOMPARE(tdb->count("envioepi"), 0);
        QCOMPARE(scalar("SELECT Quantidade FROM epi"), 12.0);
        QCOMPARE(tdb->count("registrode_epi"), 1);
        QCOMPARE(page->rowModel()->rowCount(), 0);

        // The whole term: asked with the number, then the field emptied and the button disabled.
        prompt.answers = {test::ScriptedPrompt::Yes};
        // Term 5 has no rows left at this point, so what remains to be deleted is its register
        // row.
        page->deleteWithoutStock()->click();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente excluir o termo 5 ?"));
        QCOMPARE(tdb->count("registrode_epi"), 0);
        QVERIFY(page->numberField()->text().isEmpty());
        QVERIFY(!page->deleteWithoutStock()->isEnabled());

        // An invalid time is refused before anything is written.
        page->numberField()->setText("6");
        page->timeField()->setText("25:00");
        // With a Yes at hand, a page that asked and went on to write would change the time, and
        // the count below would show it. That count is 1 because only row 12 is left.
        prompt.answers = {test::ScriptedPrompt::Yes};
        page->changeAll();
        QCOMPARE(prompt.messages.last().text, TermCorrections::invalidTimeText());
        QCOMPARE(tdb->count("historicoenvios", "Hora = '08:00:00'"), 1);

        // A day that does not exist is refused before either button asks anything.
        page->timeField()->clear();
        page->dateField()->setText("31/02/2026");
        page->rowGrid()->setCurrentIndex(page->rowModel()->index(0, 0));
        const int dated = tdb->count("historicoenvios", "Data = '2026-12-01'");
        // Pointers to members take both change actions through the same checks. The number of
        // questions is read anew in each pass, since a question is already a failure here,
        // whatever its answer.
        for (auto change : {&TermsPage::changeAll, &TermsPage::changeSelected}) {
            const int asked = prompt.questions.size();
            prompt.answers = {test::ScriptedPrompt::Yes};
            (page->*change)();
            QCOMPARE(prompt.questions.size(), asked);
            QCOMPARE(prompt.messages.last().text, QStringLiteral("'31/02/2026' não é uma data válida"));
        }
        QCOMPARE(tdb->count("historicoenvios", "Data = '2026-12-01'"), dated);
    }

    void inconsistencyTab()
    {
        // The seed has neither employee 00000099 nor item 00000077, so this row refers to nothing
        // that exists.
        QVERIFY(seed("INSERT INTO aenviarepi (contador, Matricula, Codigo, Quantidade) VALUES (1, '00000099', '00000077', 2)"));
        test::ScriptedPrompt prompt;
        AuthorizedWindow w(tdb->db());
        w.show();
        auto *page = w.pageOf<InconsistencyPage>();
        auto *terms = w.pageOf<TermsPage>();
        QVERIFY(page && terms);
        page->consultar();
        QCOMPARE(page->model()->rowCount(), 2);
        // Its kind choice rebuilds the term tab's lists.
        terms->numberField()->setText("5");
        page->kindGroup()->button(1)->click();
        QCOMPARE(terms->headerModel()->rowCount(), 1);
        QVERIFY(prompt.messages.isEmpty());
    }

    void writeOffTab()
    {
        // The second row has an unknown code and the earlier date, so sorting by date reverses the
        // order of insertion and puts item 00000001 at index 1.
        QVERIFY(seed("INSERT INTO irrecuperavel (Numero, Tipo, Codigo, Quantidade, Local, Data) VALUES "
                     "(1, 'E', '00000001', 2, 'B', '2026-12-02'), (2, 'E', '00000099', 1, 'B', '2026-12-01');"
                     "INSERT INTO consumidos (Contador, Tipo, Codigo, Quantidade, Local, numerotermo) VALUES "
                     "(1, 'E', '00000001', 3, 'A', 8)"));
        test::ScriptedPrompt prompt;
        AuthorizedWindow w(tdb->db());
        w.show();
        auto *page = w.pageOf<WriteOffsPage>();
        QVERIFY(page);
        w.tabs()->setCurrentWidget(page);
        QCOMPARE(page->irrecoverableModel()->rowCount(), 2);
        // By date: the older row first.
        QCOMPARE(page->irrecoverableModel()->rowValues(0).value(3).toString(), QStringLiteral("00000099"));
        QCOMPARE(page->irrecoverableModel()->data(page->irrecoverableModel()->index(1, 4)).toString(),
                 QStringLiteral("Luva"));
        grab(&w, "writeoffs.png");

        page->irrecoverableGrid()->setCurrentIndex(page->irrecoverableModel()->index(1, 0));
        prompt.answers = {test::ScriptedPrompt::Yes};
        page->deleteIrrecoverable();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar 00000001 ?"));
        QCOMPARE(tdb->count("irrecuperavel"), 1);
        // The 2 pieces written off at B come back to the total, 10 + 2 = 12, and to the same
        // location, 6 + 2 = 8.
        QCOMPARE(scalar("SELECT Quantidade FROM epi"), 12.0);
        QCOMPARE(scalar("SELECT Quantidade FROM estoquee WHERE Local = 'B'"), 8.0);
        QCOMPARE(page->irrecoverableModel()->rowCount(), 1);

        // The edit panel saves the reason.
        page->editIrrecoverable(0);
        QVERIFY(!page->editPanel()->isHidden());
        page->editMotivo()->setText("Quebrado");
        page->saveEdit();
        QVERIFY(page->editPanel()->isHidden());
        QCOMPARE(tdb->scalar("SELECT Motivo FROM irrecuperavel").toString(), QStringLiteral("Quebrado"));

        // The consumed row's return term edited in the grid, then the row deleted.
        page->consumedGrid()->setCurrentIndex(page->consumedModel()->index(0, 0));
        QCOMPARE(page->termEdit()->text(), QStringLiteral("8"));
        // Column 10 writes straight to numerodevol, while the 8 shown before is the seeded
        // numerotermo, so the two numbers are stored apart.
        QVERIFY(page->consumedModel()->setData(page->consumedModel()->index(0, 10), 9));
        QCOMPARE(tdb->scalar("SELECT numerodevol FROM consumidos").toInt(), 9);
        prompt.answers = {test::ScriptedPrompt::Yes};
        page->deleteConsumed();
        QCOMPARE(tdb->count("consumidos"), 0);
        // The first deletion left 12, and the 3 consumed pieces make it 15.
        QCOMPARE(scalar("SELECT Quantidade FROM epi"), 15.0);
        // With the list empty, "Excluir" changes nothing.
        const int asked = prompt.questions.size();
        page->deleteConsumed();
        QCOMPARE(prompt.questions.size(), asked);
    }
};

// The pages are widgets and need a QApplication, which this macro creates before the test object.
QTEST_MAIN(TestCorrectionPages)
#include "test_correctionpages.moc"
