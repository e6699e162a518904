// The return windows as a clerk uses them on a small store: the screen's lists and
// selection, the dialogs' field rules, the whole-holding panel, the term look-up and
// the reversal window.
#include "data/session/Session.h"
#include "returns/core/ReturnRecorder.h"
#include "returns/windows/ChosenReturnDialog.h"
#include "returns/windows/ReturnScreen.h"
#include "returns/windows/ReturnWidgets.h"
#include "returns/windows/ReversalWindow.h"
#include "returns/windows/SingleReturnDialog.h"
#include "returns/windows/TermReturnDialog.h"
#include "tests/returns/ReturnFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

using namespace tav;
using namespace tav::returns;
using namespace tav::test;

namespace {
// The lookup goes by class as well as by object name and searches nested children too, so a
// renamed widget, or one changed to another class, comes back null; the warning then names it in
// the test log.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning() << "no child" << name;
    return c;
}
// Screenshots for a look at the windows, when asked for (never in the repository).
void shot(QWidget *w, const QString &name)
{
    // Without the variable the widget is left unshown, so the checks that follow a shot must hold
    // for a hidden window as well as for a visible one.
    const QString dir = qEnvironmentVariable("TAVELMOR_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->show();
    // The wait runs the event loop, so that the layout and the first paint are done before the
    // picture is taken.
    QTest::qWait(50);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

// One database serves all the tests and init() empties and refills it before each, so a test may
// count rows from zero but must create its own holdings. The fixture only borrows the database,
// and the dialog runner, the clock and the session are global, which is why they are set and
// cleared here.
class TestReturnWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // Null until initTestCase() has opened the database; tdb keeps the ownership.
    ReturnFixture fx{nullptr};
    // The panel test expects this very time, 15:20, in its hour field.
    FixedClock clock{QDateTime(kToday, QTime(15, 20))};

    // Stands in for a clerk typing and leaving the field. The order matters: setText() clears the
    // modified flag and does not emit editingFinished, so both have to be supplied afterwards, and
    // the flag must be up before the signal runs the window's handler.
    void type(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        e->setModified(true);
        emit e->editingFinished();
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        fx.tdb = tdb.get();
        Clock::install(&clock);
    }
    void cleanupTestCase()
    {
        // The runner and the clock are taken out while what they refer to still exists: clock is a
        // member of this object, and a runner may capture a test's locals.
        setDialogRunner({});
        Clock::install(nullptr);
        tdb.reset();
    }
    void init()
    {
        // Runs before each test. After it the reason list holds exactly NORMAL and DEMISSÃO, which
        // dialogFieldRules() needs for its unknown reason.
        QVERIFY(fx.reset());
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM motivos")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO motivos (Motivo) VALUES ('NORMAL'), ('DEMISSÃO')")));
        // A fresh session drops the rights, employee and item a previous test left behind;
        // kindRights() takes a right away that the others need.
        session() = Session();
        // Runners in these tests capture locals by reference, so one left over from a finished
        // test would point at dead variables.
        setDialogRunner({});
    }

    void screenListsAndEmployee()
    {
        const ItemKind &epi = itemkind::epis();
        // Two returnable EPIs with different employees and one tool give the tab counts 2, 1 and
        // 0; the consumable would make the first one 3 if it were listed.
        fx.hold(epi, kReturnable, 1, kToday.addDays(-2));
        fx.hold(epi, kReturnable, 2, kToday, kEmp2);
        fx.hold(epi, kConsumable, 5, kToday); // never listed
        fx.hold(itemkind::tools(), kReturnable, 1, kToday);
        // Set up before the window in each test, so that messages raised while the window is being
        // built are recorded too.
        ScriptedPrompt prompt;
        ReturnScreen w(tdb->db());
        auto *tabs = child<QTabWidget>(&w, "PageControl1");
        QCOMPARE(tabs->tabText(0), QStringLiteral("EPIs (2)"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Ferramentas (1)"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Itens diversos (0)"));
        shot(&w, QStringLiteral("tdevolucao_all"));
        auto *mat = child<QLineEdit>(&w, "edMatricula");
        QCOMPARE(mat->text(), kTodos);
        // No employee named: the number still sits beside its caption.
        w.resize(1180, 700);
        // The position is only meaningful once the layout has run, hence the wait for the exposed
        // window before measuring.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // mapTo() gives the field's left edge in window coordinates; in a window 1180 wide it must
        // stay under 250, and the failure text prints the real value.
        QVERIFY2(mat->mapTo(&w, QPoint(0, 0)).x() < 250, qPrintable(QString::number(mat->mapTo(&w, QPoint(0, 0)).x())));
        // A short number is completed to its stored form. Naming the employee also narrows the
        // list: the row of kEmp2 drops out and the EPI count goes from 2 to 1.
        type(mat, QStringLiteral("10"));
        QCOMPARE(mat->text(), kEmp);
        QCOMPARE(child<QLabel>(&w, "lbNome")->text(), QStringLiteral("Maria Souza"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("EPIs (1)"));
        // An unknown number falls back to all employees, so the count returns to 2.
        type(mat, QStringLiteral("999"));
        QCOMPARE(mat->text(), kTodos);
        QCOMPARE(tabs->tabText(0), QStringLiteral("EPIs (2)"));

        // F8 right after opening: nothing selected.
        w.devolveSelecionada();
        // The employee is checked before the row: with none named this message comes first, and
        // only after one is typed does the missing selection show up.
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado!"));
        type(mat, kEmp);
        w.devolveSelecionada();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Entrega do item não encontrado!"));

        // The item filter selects the employee's newest row of the item.
        auto *code = child<QLineEdit>(&w, "edCodigo");
        type(code, QStringLiteral("1"));
        QCOMPARE(code->text(), kReturnable);
        QVERIFY(w.linhaSelecionada());
        QCOMPARE(child<QLabel>(&w, "lbItem")->text(), QStringLiteral("Furadeira"));
        // The employee does hold this consumable, but the screen doesn't list it, so the filter
        // finds no row and must also drop the selection made for the previous item.
        type(code, kConsumable);
        QVERIFY(!w.linhaSelecionada());
        QCOMPARE(child<QLabel>(&w, "lbItem")->text(), QStringLiteral("Item não encontrado "));
        shot(&w, QStringLiteral("tdevolucao_employee"));
    }

    // Selecting a row of every employee's list and returning it through the dialog.
    void selectedRowThroughTheDialog()
    {
        const ItemKind &tools = itemkind::tools();
        // The fixture returns the custody row's counter; the test follows this number from the
        // screen through the session into the dialog.
        const int c = fx.hold(tools, kReturnable, 3, kToday.addDays(-1), kEmp2);
        ScriptedPrompt prompt;
        ReturnScreen w(tdb->db());
        w.escolheTipo(tools);
        // Row 0 belongs to kEmp2 while all employees are listed; a single click already puts his
        // number in the field and the kind in the session.
        w.selecionaLinha(tools, 0, false);
        QCOMPARE(child<QLineEdit>(&w, "edMatricula")->text(), kEmp2);
        QCOMPARE(session().TipoItemAtual, QStringLiteral("Ferramenta"));
        w.selecionaLinha(tools, 0, true); // the double click lists the employee's rows
        QCOMPARE(child<QTabWidget>(&w, "PageControl1")->tabText(1), QStringLiteral("Ferramentas (1)"));
        bool shown = false, enabled = false;
        int handed = 0;
        double held = 0;
        QString filled;
        // Takes the place of the dialog's modal loop: the screen hands over the dialog it has
        // built, this code works it, and the returned int is its result. The findings go into
        // outer variables because QVERIFY and QCOMPARE return without a value on failure and so
        // cannot be used in a lambda that returns int.
        setDialogRunner([&](QDialog &d) {
            auto *dlg = qobject_cast<SingleReturnDialog *>(&d);
            if (!dlg)
                return 0;
            shown = true;
            // Read while the dialog is open, to catch what the screen handed over before the
            // return changes anything.
            handed = session().entrega.ContadorAtual;
            held = session().entrega.QuantidadeAtual;
            shot(dlg, QStringLiteral("tfrmtipodv"));
            // Entering the quantity field proposes the whole holding, 3.000. The test then
            // replaces it with 1, and leaving the field checks the figure and enables the button,
            // so the three steps must keep this order.
            dlg->entraQuantidade();
            auto *q = dlg->findChild<QLineEdit *>(QStringLiteral("edQtdDevolver"));
            filled = q->text();
            q->setText(QStringLiteral("1"));
            dlg->saiQuantidade();
            enabled = dlg->findChild<QPushButton *>(QStringLiteral("btDevolver"))->isEnabled();
            dlg->devolver();
            return 1;
        });
        // The runner is called inside this call, so its variables are filled by the time it comes
        // back.
        w.devolveSelecionada();
        QVERIFY(shown);
        QCOMPARE(handed, c);
        QCOMPARE(held, 3.0);
        QCOMPARE(filled, QStringLiteral("3.000"));
        QVERIFY(enabled);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Devolução parcial de Furadeira concluída"));
        // Returning 1 of 3 leaves the same custody row with 2, which makes the return partial; a
        // total one removes the row, as termWindow() shows.
        QCOMPARE(fx.custodyQty(tools, c).toDouble(), 2.0);
        QCOMPARE(w.model(tools)->at(0).row.quantidade, 2.0); // the list was read again
    }

    void dialogFieldRules()
    {
        const ItemKind &epi = itemkind::epis();
        const int c = fx.hold(epi, kReturnable, 4);
        // The dialog's constructor takes only the database, so the kind, employee, item and
        // delivery have to be in the session before it is built, as the screen would have left
        // them.
        Session &s = session();
        s.TipoItemAtual = QStringLiteral("EPI");
        s.MatriculaAtual = kEmp;
        s.CodigoItemAtual = kReturnable;
        s.entrega.ContadorAtual = c;
        s.entrega.QuantidadeAtual = 4;
        s.entrega.DataEntregaAtual = kToday;
        ScriptedPrompt prompt;
        SingleReturnDialog d(tdb->db());
        QVERIFY(d.ready());
        QVERIFY(!child<QPushButton>(&d, "btDevolver")->isEnabled());
        auto *qty = child<QLineEdit>(&d, "edQtdDevolver");
        // 5 is more than the 4 held: the message comes and the button stays off. Entering the
        // field again puts the full 4.000 back, and leaving it with that enables the button.
        qty->setText(QStringLiteral("5"));
        d.saiQuantidade();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Quantidade devolvida não\npode ser maior que a enviada"));
        QVERIFY(!child<QPushButton>(&d, "btDevolver")->isEnabled());
        d.entraQuantidade();
        QCOMPARE(qty->text(), QStringLiteral("4.000"));
        d.saiQuantidade();
        QVERIFY(child<QPushButton>(&d, "btDevolver")->isEnabled());

        // Paying for two at 10.50: 21, and the item is marked irrecoverable.
        auto *pay = child<QLineEdit>(&d, "edQtPagar");
        auto *irr = child<QCheckBox>(&d, "cbIrrecuperavel");
        pay->setText(QStringLiteral("2"));
        d.saiQtPagar();
        QCOMPARE(child<QLineEdit>(&d, "edValorVale")->text(), QStringLiteral("21.00"));
        QVERIFY(irr->isChecked());
        // Going back to zero undoes both effects of the line before: the value returns to 0.00 and
        // the box is unticked.
        pay->setText(QStringLiteral("0"));
        d.saiQtPagar();
        QCOMPARE(child<QLineEdit>(&d, "edValorVale")->text(), QStringLiteral("0.00"));
        QVERIFY(!irr->isChecked());
        // A value needs a quantity to pay for, and that was just set to 0.
        child<QLineEdit>(&d, "edValorVale")->setText(QStringLiteral("3"));
        d.saiValorVale();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Coloque a quantidade de itens para pagamento."));
        // The delivery is dated kToday, so a return the day before would precede it.
        child<QDateEdit>(&d, "edData")->setDate(kToday.addDays(-1));
        d.saiData();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("ATENÇÃO: Item com data de entrega posterior!"));
        child<QComboBox>(&d, "cbMotivo")->setCurrentText(QStringLiteral("PERDIDO"));
        d.saiMotivo();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Motivo não está na lista"));
        // An empty reason stops the return itself, not only the field: nothing has been recorded
        // after devolver().
        child<QComboBox>(&d, "cbMotivo")->setCurrentText(QString());
        d.devolver();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Motivo não informado"));
        QCOMPARE(fx.pending(epi), qint64(0));

        // A value with four decimals is kept to four.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE epi SET UnitBase = 1.33335 WHERE Codigo = '%1'").arg(kReturnable)));
        // The unit value is rounded before it is multiplied: 1.33335 becomes 1.3334, and three of
        // them give 4.0002, where the unrounded price would give 4.00005. The price is changed
        // before this second dialog is built.
        SingleReturnDialog d2(tdb->db());
        QCOMPARE(d2.valorUnitario(), 1.3334);
        child<QLineEdit>(&d2, "edQtPagar")->setText(QStringLiteral("3"));
        d2.saiQtPagar();
        QCOMPARE(d2.valorDoVale(), 4.0002);

        // A consumable: no irrecoverable box.
        s.CodigoItemAtual = kConsumable;
        SingleReturnDialog d3(tdb->db());
        // The dialog is never shown here, so isVisible() would be false for every child;
        // isVisibleTo() tells whether the box would appear along with its dialog.
        QVERIFY(!child<QCheckBox>(&d3, "cbIrrecuperavel")->isVisibleTo(&d3));
        // An unregistered code still lets the object be built; ready() is what a caller has to ask
        // before using the dialog.
        s.CodigoItemAtual = QStringLiteral("00000077");
        SingleReturnDialog d4(tdb->db());
        QVERIFY(!d4.ready());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("EPI não cadastrado!"));
    }

    void wholeHoldingPanel()
    {
        const ItemKind &tools = itemkind::tools();
        fx.hold(tools, kReturnable, 1, kToday.addDays(-1));
        // Two rows with 1 and 2 units: the closing message counts rows, so it says 2 and not 3.
        fx.hold(tools, kReturnable, 2, kToday.addDays(-1));
        ScriptedPrompt prompt;
        ReturnScreen w(tdb->db());
        w.escolheTipo(tools);
        // The panel works on one employee's whole holding, so with all employees listed it only
        // asks for a number.
        w.abrePainel();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Selecione a matrícula para a devolução"));
        type(child<QLineEdit>(&w, "edMatricula"), kEmp);
        w.abrePainel();
        QVERIFY(child<QWidget>(&w, "Panel1")->isVisibleTo(&w));
        QCOMPARE(child<QLineEdit>(&w, "edHora")->text(), QStringLiteral("15:20"));
        shot(&w, QStringLiteral("tdevolucao_panel"));
        prompt.answers = {Prompt::No};
        // Answering No leaves both rows in custody but still ends with the count, 0, and sets the
        // screen back to all employees. That is why the number is typed and the panel opened again
        // before the second attempt.
        w.devolveMatricula();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Confirma a devolução da(s) ferramenta(s) de \"Maria Souza\" ?"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Foram devolvidas 0 ferramentas."));
        QCOMPARE(tdb->count(tools.custodyTable), qint64(2));
        QCOMPARE(child<QLineEdit>(&w, "edMatricula")->text(), kTodos);
        type(child<QLineEdit>(&w, "edMatricula"), kEmp);
        w.abrePainel();
        prompt.answers = {Prompt::Yes};
        w.devolveMatricula();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Foram devolvidas 2 ferramentas."));
        QCOMPARE(tdb->count(tools.custodyTable), qint64(0));
        QVERIFY(!child<QWidget>(&w, "Panel1")->isVisibleTo(&w));
    }

    // A kind the user may not handle: its box is disabled and no return starts.
    void kindRights()
    {
        fx.hold(itemkind::epis(), kReturnable, 1);
        // Set before the windows are built, since their boxes are checked right after
        // construction.
        session().direitos.set(QStringLiteral("HabEPI"), QStringLiteral("N"));
        ScriptedPrompt prompt;
        ReturnScreen w(tdb->db());
        QVERIFY(!child<QCheckBox>(&w, "cbEPI")->isEnabled());
        QVERIFY(child<QCheckBox>(&w, "cbFerramentas")->isEnabled());
        type(child<QLineEdit>(&w, "edMatricula"), kEmp);
        // Without the right a row can still be selected; it is the return that is refused, before
        // any dialog opens.
        w.selecionaLinha(itemkind::epis(), 0, false);
        QVERIFY(w.linhaSelecionada());
        bool opened = false;
        // The comma expression notes the call and yields 0 as the dialog's result.
        setDialogRunner([&](QDialog &) { return opened = true, 0; });
        w.devolveSelecionada();
        QVERIFY(!opened);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Usuário sem permissão para devolver este tipo de item."));
        // The term window follows the same right: its box for the kind is disabled and also left
        // unticked.
        TermReturnDialog t(tdb->db());
        QVERIFY(!child<QCheckBox>(&t, "CheckBox1")->isEnabled());
        QVERIFY(!child<QCheckBox>(&t, "CheckBox1")->isChecked());
    }

    void chosenRowsWindow()
    {
        const ItemKind &epi = itemkind::epis();
        // Delivered tomorrow, 20/12/2026, and listed first; the other row, delivered today, comes
        // second.
        const int a = fx.hold(epi, kReturnable, 2, kToday.addDays(1));
        fx.hold(epi, kReturnable, 1, kToday, kEmp, QStringLiteral("Pátio"), QStringLiteral("Z"));
        session().TipoItemAtual = QStringLiteral("EPI");
        session().MatriculaAtual = kEmp;
        ScriptedPrompt prompt;
        ChosenReturnDialog d(tdb->db());
        QCOMPARE(d.list()->count(), 2);
        QCOMPARE(d.list()->item(0)->text(), QStringLiteral("20/12/2026 08:30 00000001 Furadeira (Depósito)"));
        shot(&d, QStringLiteral("tform99"));
        d.list()->item(0)->setCheckState(Qt::Checked);
        // Leaving the date field checks the ticked rows against the return date and names the item
        // that was delivered later.
        d.saiData();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("ATENÇÃO: Item 00000001 com data de entrega posterior!"));
        d.marcaTodos();
        prompt.answers = {Prompt::Yes};
        // The row delivered tomorrow is passed over and keeps its 2 units, so only today's is
        // returned and counted, and the list, read again, goes from two rows to one.
        d.devolve();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Confirma a devolução do(s) EPI(s) selecionados ?"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Foram devolvidos 1 EPIs."));
        QCOMPARE(d.list()->count(), 1);
        QCOMPARE(fx.custodyQty(epi, a).toDouble(), 2.0);
        prompt.answers = {Prompt::Yes};
        d.devolve(); // nothing checked
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Foram devolvidos 0 EPIs."));
    }

    void termWindow()
    {
        const ItemKind &tools = itemkind::tools();
        const int c = fx.hold(tools, kReturnable, 3);
        // Registers term 77 for the employee, so that the search below has a term to find.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO registrosdevresp (Tipo, Numero, Matricula) VALUES ('R', 77, '%1')").arg(kEmp)));
        ScriptedPrompt prompt;
        TermReturnDialog d(tdb->db());
        // click() rather than setChecked(), so that the box's click handling runs as for a user;
        // the kind lands in the session.
        child<QCheckBox>(&d, "CheckBox2")->click();
        QCOMPARE(session().TipoItemAtual, QStringLiteral("Ferramenta"));
        auto *termo = child<QLineEdit>(&d, "Edit1");
        termo->setText(QStringLiteral("7a"));
        d.saiTermo();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Número do termo não é válido!"));
        termo->setText(QStringLiteral("77"));
        child<QLineEdit>(&d, "Edit2")->setText(QStringLiteral("001"));
        // The search completes 001 to 00000001 and finds the holding; segurando() tells that one
        // is loaded.
        d.busca();
        QCOMPARE(child<QLineEdit>(&d, "Edit2")->text(), QStringLiteral("00000001"));
        QVERIFY(d.segurando());
        QCOMPARE(child<QLabel>(&d, "lbEmPoder")->text(), QStringLiteral("Quantidade em poder do funcionário: 3.000"));
        shot(&d, QStringLiteral("tform139"));
        auto *qty = child<QLineEdit>(&d, "XNumEdit2");
        // Zero is turned down when the return is made, and the holding stays loaded, so the
        // quantity can be corrected without a new search.
        qty->setText(QStringLiteral("0"));
        d.saiQuantidade();
        d.devolver();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Quantidade devolvida deve ser maior que zero."));
        // Entering the field over the zero proposes the full 3 again, which makes this a total
        // return: the custody row is gone, hence the null quantity.
        d.entraQuantidade();
        d.saiQuantidade();
        d.devolver();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Devolução total de Furadeira concluída"));
        QVERIFY(fx.custodyQty(tools, c).isNull());
        QVERIFY(!d.segurando()); // "Nova" ran
        QVERIFY(child<QLineEdit>(&d, "Edit1")->text().isEmpty());
    }

    void reversalWindow()
    {
        const ItemKind &misc = itemkind::miscellaneous();
        const int c = fx.hold(misc, kReturnable, 2);
        SingleRequest rq;
        rq.kind = &misc;
        rq.matricula = kEmp;
        rq.contador = c;
        rq.codigo = kReturnable;
        rq.quantidade = 2;
        rq.motivo = QStringLiteral("NORMAL");
        // The return is recorded directly, without a dialog, and before the window is built, so
        // that the window finds it at opening.
        QVERIFY(ReturnRecorder(tdb->db()).devolve(rq).ok);
        ScriptedPrompt prompt;
        ReversalWindow w(tdb->db());
        QCOMPARE(w.matricula()->text(), kEmp); // proposed at opening
        QCOMPARE(w.grid(misc)->model()->rowCount(), 1);
        shot(&w, QStringLiteral("tform141"));
        // A typed quote is no employee: the lists stay as they were.
        w.matricula()->setText(QStringLiteral("1'OR'1"));
        w.saiMatricula();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Matrícula não encontrada"));
        QCOMPARE(w.grid(misc)->model()->rowCount(), 1);
        prompt.answers = {Prompt::No};
        // With No the return stays recorded; the question names the item.
        w.estornaLinha(misc, 0);
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente estornar devolução de \rFuradeira ?"));
        QCOMPARE(fx.pending(misc), qint64(1));
        // The reversal of all goes by the ticked kinds, so this box has to be set first.
        // Afterwards the return is no longer pending and the grid is empty.
        w.box(misc)->setChecked(true);
        prompt.answers = {Prompt::Yes};
        w.estornaTodos();
        QCOMPARE(fx.pending(misc), qint64(0));
        QCOMPARE(w.grid(misc)->model()->rowCount(), 0);
        // Back in custody: a new row dated as the delivery.
        QCOMPARE(tdb->count(misc.custodyTable, QStringLiteral("Quantidade = 2 AND Data = '2026-12-19' AND TermoI = 'S'")), qint64(1));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestReturnWindows)
#include "test_returnwindows.moc"
