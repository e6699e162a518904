// The tabs of the authorized modifications window as the administrator uses them:
// questions, closing messages, the buttons' state, and the rows written.
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "admin/authorized/windows/ExclusionsPage.h"
#include "admin/authorized/windows/MergePage.h"
#include "admin/authorized/windows/TermIdentificationPage.h"
#include "admin/authorized/windows/TermsPage.h"
#include "data/session/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::authorized;

// Works at two levels in each test: it drives the real window through the pages' accessors, then
// checks both the widgets and the rows in the database. The window is built inside the test, after
// init() has put back the same few rows, so what one test deletes or merges does not reach the
// next. A ScriptedPrompt stands in for the message boxes and records what was asked and said. It
// must exist before the click that raises a question.
class TestAuthorizedPages : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Counts in the database itself, not in a page's model, so a check built on it sees what was
    // really written.
    qint64 n(const QString &table, const QString &where) const { return tdb->count(table, where); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        // A failed check in initTestCase() makes QtTest skip the test functions, so none of them
        // runs on an invalid database.
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    // QtTest runs this before each test function and again before each row of a _data table, so
    // the three rows of exclusions() all start from a stock of 10.
    void init()
    {
        // The session is shared by the whole process and is assigned afresh here, so nothing a
        // previous window left in it survives.
        session() = Session();
        QVERIFY(tdb->truncate({"empregados", "envioepi", "aenviarepi", "epi", "estoquee", "histepi", "historicoenvios",
                               "localizacao"}));
        // The codes are stored as eight digits while the tests type "1" or "2", so finding ANA
        // also proves that the short form is matched to 00000001.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001', 'ANA', 'X'), ('00000002', 'ANA 2', 'X')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade) VALUES ('00000010', 'LUVA', 10)"));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A')"));
        // This 10 is the base of the stock check at the end of exclusions().
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000010', 'A', 10)"));
    }

    // "Excluir" asks, deletes, shows the closing message, deletes the employee only
    // with the box ticked, and is disabled again in every case.
    void exclusions_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<qint64>("employeeLeft");
        QTest::addColumn<qint64>("rowsLeft");
        QTest::newRow("histories only") << false << true << qint64(1) << qint64(0);
        QTest::newRow("and the employee") << true << true << qint64(0) << qint64(0);
        // The box is ticked on purpose: after a "no", even the ticked employee must stay, with one
        // row in aenviarepi and one in envioepi making the 2.
        QTest::newRow("answered no") << true << false << qint64(1) << qint64(2);
    }
    void exclusions()
    {
        QFETCH(bool, tick);
        QFETCH(bool, answerYes);
        QFETCH(qint64, employeeLeft);
        QFETCH(qint64, rowsLeft);
        // The two rows carry different quantities, 2 waiting to be sent and 1 already sent, so the
        // stock check can tell which of them is given back.
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (Matricula, Codigo, Quantidade, Local) VALUES ('00000001', '00000010', 2, 'A')"));
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Quantidade) VALUES ('00000001', '00000010', 1)"));
        test::ScriptedPrompt prompt;
        // The answer has to be queued now, because the question is asked while click() is still
        // running.
        prompt.answers << (answerYes ? Prompt::Yes : Prompt::No);
        AuthorizedWindow w(tdb->db());
        auto *p = w.pageOf<ExclusionsPage>();
        QVERIFY(p);
        // button() looks the button up by its group id, not by its position. Id 0 is the employee
        // kind, as the name found below shows.
        p->kindGroup()->button(0)->click();
        p->deleteRecordBox()->setChecked(tick);
        p->codeField()->setText("1");
        // setText() moves no focus and does not emit editingFinished, so the step that looks the
        // code up is started by hand.
        w.leaveField(p->codeField());
        QCOMPARE(p->nameShown()->text(), QStringLiteral("ANA"));
        // click() does nothing on a disabled button, so without this check a failed lookup would
        // surface later as a missing question.
        QVERIFY(p->excluirButton()->isEnabled());
        p->excluirButton()->click();
        // Comparing the whole list also proves that the question was asked exactly once.
        QCOMPARE(prompt.questions, QStringList{"Deseja realmente excluir ?"});
        QVERIFY(!p->excluirButton()->isEnabled());
        QCOMPARE(n("empregados", "Matricula = '00000001'"), employeeLeft);
        QCOMPARE(n("aenviarepi", "") + n("envioepi", ""), rowsLeft);
        if (answerYes)
            QCOMPARE(prompt.messages.first().text,
                     QStringLiteral("EPIs / ferramentas do empregado excluídas.\rAgora é possível excluir o empregado normalmente."));
        else
            QVERIFY(prompt.messages.isEmpty());
        // Deleting returns the waiting quantity to stock, 10 + 2 = 12. The sent quantity of 1 is
        // not added, which would give 13. After a "no" the 10 is untouched.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquee WHERE Codigo = '00000010'").toDouble(), answerYes ? 12.0 : 10.0);
    }

    // Merge: the stock box only for items; the origin field never enables "Agrupar".
    void mergeControls()
    {
        // No answer is queued here, so the test relies on the prompt letting an unscripted
        // question go ahead.
        test::ScriptedPrompt prompt;
        AuthorizedWindow w(tdb->db());
        auto *p = w.pageOf<MergePage>();
        QVERIFY(p);
        p->kindGroup()->button(0)->click();
        QVERIFY(!p->moveStockBox()->isEnabled());
        // For employees the box is disabled yet still ticked, so its tick and its enabled state
        // have to be kept apart.
        QVERIFY(p->moveStockBox()->isChecked());
        p->originField()->setText("1");
        w.leaveField(p->originField());
        QCOMPARE(p->originName()->text(), QStringLiteral("ANA"));
        // The origin is valid and its name is shown, yet the button stays off. It turns on when
        // the destination is left.
        QVERIFY(!p->agruparButton()->isEnabled());
        p->destinationField()->setText("2");
        w.leaveField(p->destinationField());
        QVERIFY(p->agruparButton()->isEnabled());
        // Gives the origin one delivery to hand over. After the merge it must belong to 00000002,
        // and employee 00000001 must be gone.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Quantidade) VALUES ('00000001', '00000010', 1)"));
        p->agruparButton()->click();
        QCOMPARE(prompt.questions, QStringList{"Deseja realmente agrupar ?"});
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Finalizou agrupamento de matrícula!"));
        QCOMPARE(n("envioepi", "Matricula = '00000002'"), 1);
        QCOMPARE(n("empregados", "Matricula = '00000001'"), 0);
        QVERIFY(!p->agruparButton()->isEnabled());
        // Changing the kind must also clear the origin, since an employee's code left there would
        // be read as an item's code.
        p->kindGroup()->button(2)->click();
        QVERIFY(p->moveStockBox()->isEnabled());
        QVERIFY(p->originField()->text().isEmpty());
    }

    // "Termos": leaving the number says when no term has it, or when it is no number,
    // instead of showing an empty list or term 1's rows.
    void termNumberMessages_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<int>("headers");
        // Number 3 is in both tables the test fills, registrode_epi and historicoenvios. Number 4
        // is only in the second, so it counts as known but has no header to list, and 99 is in
        // neither.
        QTest::newRow("a printed term") << "3" << "" << 1;
        QTest::newRow("rows without register") << "4" << "" << 0;
        QTest::newRow("unknown number") << "99" << TermsPage::notFoundText() << 0;
        QTest::newRow("letters") << "abc" << "Número não é válido" << 0;
        QTest::newRow("negative") << "-1" << "Número não é válido" << 0;
        // The 0 in this row is never compared, because the test returns before the header check
        // when nothing was typed.
        QTest::newRow("left empty") << "" << "" << 0;
    }
    void termNumberMessages()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, headers);
        // init() does not empty this table, so the test does it itself. Clearing it first is what
        // makes a row independent of how the previous one ended.
        QVERIFY(tdb->truncate({"registrode_epi"}));
        // Term 1 is registered as a trap: if "abc" were turned into term 1, one header would
        // appear where 0 is expected.
        QVERIFY(tdb->exec("INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('R', 3, '2024-01-01', '00000001'), "
                          "('R', 1, '2024-01-01', '00000001')"));
        QVERIFY(tdb->exec("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, NumeroTermo) VALUES "
                          "('00000001', '00000010', 'E', '2024-01-01', 3), ('00000001', '00000010', 'E', '2024-01-01', 4)"));
        test::ScriptedPrompt prompt;
        AuthorizedWindow w(tdb->db());
        auto *p = w.pageOf<TermsPage>();
        QVERIFY(p);
        // Entering, typing and leaving are called in the order a user would cause them, without
        // needing real focus.
        p->numberEntered();
        p->numberField()->setText(typed);
        p->numberLeft();
        // lastMessage() is asked for only when something was said. Otherwise a null string is
        // compared, which Qt treats as equal to the empty text in the table.
        QCOMPARE(prompt.allMessages().isEmpty() ? QString() : prompt.lastMessage(), message);
        if (typed.isEmpty())
            return; // the empty field lists term 1, as it always did
        QCOMPARE(p->headerModel()->rowCount(), headers);
        // Deleting with stock needs a header to act on, so the button follows the header count: on
        // for term 3, off for term 4.
        QCOMPARE(p->deleteWithStock()->isEnabled(), headers > 0);
        QVERIFY(tdb->truncate({"registrode_epi"}));
    }

    // The picker and the name sit beside the code field they belong to.
    void caPickerBesideItsCode()
    {
        AuthorizedWindow w(tdb->db());
        // Positions mean something only after a real layout, hence the fixed size, show() and the
        // wait for exposure.
        w.resize(1180, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *code = w.findChild<QLineEdit *>("Edit12");
        auto *picker = w.findChild<QPushButton *>("SpeedButton12");
        QVERIFY(code && picker);
        // A page behind another tab may not have been laid out yet, so the tab holding the field
        // is brought to the front before measuring.
        auto *tabs = w.findChild<QTabWidget *>();
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(code))
                tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // Both edges are mapped to window coordinates because the widgets may have different
        // parents. With the field ending at x = 180 and the picker starting at 185 the gap is 5. A
        // negative gap means that they overlap or that the picker is on the left.
        const int gap = picker->mapTo(&w, QPoint(0, 0)).x() - code->mapTo(&w, QPoint(code->width(), 0)).x();
        QVERIFY2(gap >= 0 && gap <= 30, qPrintable(QString::number(gap)));
        w.reject();
    }

    // The default filter lists the returns without term of everybody; the term
    // search lists the same employee's deliveries of that EPI up to the return date,
    // newest first; a double click writes the term and the row leaves the list.
    void termIdentification()
    {
        // Two returns have no term and the third already has 5, so the default filter must show 2
        // rows.
        QVERIFY(tdb->exec("INSERT INTO histepi (Matricula, EPI, Quantidade, Data, NumeroResp) VALUES "
                          "('00000001', '00000010', 1, '2024-03-10', NULL), ('00000002', '00000010', 1, '2024-03-10', NULL), "
                          "('00000001', '00000010', 1, '2024-03-11', 5)"));
        // For the return of 2024-03-10 only terms 8 and 7 fit. Term 9 was delivered after the
        // return, 10 has type F and 11 belongs to the other employee.
        QVERIFY(tdb->exec("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, NumeroTermo) VALUES "
                          "('00000001', '00000010', 'E', '2024-01-01', 7), ('00000001', '00000010', 'E', '2024-02-01', 8), "
                          "('00000001', '00000010', 'E', '2024-04-01', 9), ('00000001', '00000010', 'F', '2024-02-02', 10), "
                          "('00000002', '00000010', 'E', '2024-02-03', 11)"));
        test::ScriptedPrompt prompt;
        AuthorizedWindow w(tdb->db());
        auto *p = w.pageOf<TermIdentificationPage>();
        QVERIFY(p);
        w.show();
        ReturnRowsModel *m = p->model(ReturnHistory::Epi);
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->rowAt(0)->matricula, QStringLiteral("00000001"));
        // Column 7 holds the term number, the one cell here that must accept typing. Its
        // neighbour, column 6, must refuse it.
        QVERIFY(m->flags(m->index(0, 7)) & Qt::ItemIsEditable);
        QVERIFY(!(m->flags(m->index(0, 6)) & Qt::ItemIsEditable));

        p->histories()->setCurrentIndex(0);
        // The search works on the grid's current row, so the row has to be selected before
        // buscaTermo() is called.
        p->grid(ReturnHistory::Epi)->setCurrentIndex(m->index(0, 0));
        p->buscaTermo();
        // isHidden() reads the panel's own state, whereas isVisible() would also be false if the
        // page itself were not on screen.
        QVERIFY(!p->deliveriesPanel()->isHidden());
        QCOMPARE(p->deliveriesGrid()->rowCount(), 2);
        QCOMPARE(p->deliveriesGrid()->item(0, 1)->text(), QStringLiteral("8"));
        QCOMPARE(p->panelEmployee()->text(), QStringLiteral("00000001"));
        // Row 0 is the newest delivery, term 8, and that number must reach NumeroResp of the
        // return selected above.
        p->deliveryChosen(0);
        QVERIFY(p->deliveriesPanel()->isHidden());
        QCOMPARE(n("histepi", "Matricula = '00000001' AND Data = '2024-03-10' AND NumeroResp = 8"), 1);
        QCOMPARE(m->rowCount(), 1);

        // A number typed in "Nº Resp" is written at once.
        QVERIFY(m->setData(m->index(0, 7), "42", Qt::EditRole));
        // Row 0 is now employee 00000002, because the first return left the list when it got its
        // term.
        QCOMPARE(n("histepi", "Matricula = '00000002' AND NumeroResp = 42"), 1);

        // "00000000" is all employees, though the field says it is nobody.
        w.enterField(p->employeeField());
        p->employeeField()->setText("");
        w.leaveField(p->employeeField());
        QCOMPARE(p->employeeField()->text(), QStringLiteral("00000000"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado!"));
        // setChecked() does not emit clicked, so the list is refreshed by calling
        // verificahistoricos() directly.
        p->filterGroup()->button(2)->setChecked(true);
        p->verificahistoricos();
        // With this filter the returns that already have a term are listed too, so the three rows
        // inserted at the start are back.
        QCOMPARE(m->rowCount(), 3);
        // A day that does not exist is said; the list is not refreshed without a period.
        p->filterGroup()->button(0)->setChecked(true);
        p->from()->setText("31/02/2024");
        p->to()->setText("31/03/2024");
        p->verificahistoricos();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("'31/02/2024' não é uma data válida."));
        // The 3 rows are those of the previous filter, which shows that the refresh stopped at the
        // invalid date instead of emptying the list.
        QCOMPARE(m->rowCount(), 3);
        w.reject();
    }
};

// The moc file has to be included below because the Q_OBJECT class is declared in this .cpp and
// not in a header.
QTEST_MAIN(TestAuthorizedPages)
#include "test_authorizedpages.moc"
