// The consumable write-off windows as a clerk uses them on a small store: the
// lists and their counts, a row chosen and written off from the single panel
// (used up and back to stock), the multiple panel, and the one-item window.
#include "data/session/Session.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "returns/consumables/ConsumableWindows.h"
#include "returns/core/HoldingsQuery.h"
#include "returns/windows/ReturnWidgets.h"
#include "tests/returns/ReturnFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::returns;
using namespace tav::test;

namespace {
// Searches the whole widget tree below w for an object with both this name and this type, so the
// right name on another widget type also gives null. The warning then leaves the name in the log.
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
    // With the variable unset the function returns before show(), so an ordinary run leaves the
    // windows unshown. The checks below therefore ask isHidden(), which tells a panel's own state,
    // and not isVisible(), which is false inside an unshown window.
    const QString dir = qEnvironmentVariable("TAVELMOR_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->show();
    // The event loop has to run for the layout and first paint to settle before the grab.
    QTest::qWait(50);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
// Stands in for a clerk typing and leaving the field. setText() clears the modified flag and does
// not emit editingFinished, so the flag is set after the text and the signal is emitted last, when
// a handler can see both.
void type(QLineEdit *e, const QString &text)
{
    e->setText(text);
    e->setModified(true);
    emit e->editingFinished();
}
void markAll(QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Checked);
}
} // namespace

// Drives the windows through their widgets' object names, so renaming a widget breaks a lookup
// here and not the build. Clicks run their handlers before returning, which is why each result is
// checked on the next line.
class TestConsumableWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // Starts without a database because none is open yet when the test object is built;
    // initTestCase() hands it over.
    ReturnFixture fx{nullptr};
    // Holds today and the time still, so the dates expected in the list texts below do not depend
    // on the day of the run.
    FixedClock clock{QDateTime(kToday, QTime(15, 20))};

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        fx.tdb = tdb.get();
        Clock::install(&clock);
    }
    // The dialog runner and the clock are global hooks, and the clock points at a member of this
    // object, so both are taken out before the object goes.
    void cleanupTestCase()
    {
        setDialogRunner({});
        Clock::install(nullptr);
        tdb.reset();
    }
    void init()
    {
        QVERIFY(fx.reset());
        // A whole new session, so that the delivery chosen in one test cannot satisfy the
        // session().entrega checks of the next. The user set here is the one expected in
        // PResponsa.
        session() = Session();
        session().UsuarioAtual = QStringLiteral("ana");
        // oneItemFromTheWindow() leaves a runner holding references to its own locals; it must be
        // gone before another test opens a dialog.
        setDialogRunner({});
    }

    void singlePanel()
    {
        const ItemKind &epi = itemkind::epis();
        // The tabs count rows and not units: this row of 4 and the next of 2 give "EPIs (2)".
        const int mine = fx.hold(epi, kConsumable, 4, kToday.addDays(-2));
        fx.hold(epi, kConsumable, 2, kToday, kEmp2);
        fx.hold(epi, kReturnable, 1, kToday); // not consumable: never listed
        fx.hold(itemkind::tools(), kConsumable, 1, kToday);
        // Collects messages and questions in place of real boxes. With no answer scripted a
        // confirmation counts as yes, as the first write-off below shows.
        ScriptedPrompt prompt;
        ConsumableWriteOffWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm146"));
        auto *tabs = child<QTabWidget>(&w, "PageControl1");
        QCOMPARE(tabs->tabText(0), QStringLiteral("EPIs (2)"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Ferramentas (1)"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Itens diversos (0)"));
        auto *mat = child<QLineEdit>(&w, "MaskEdit1");
        QCOMPARE(mat->text(), kTodos);
        QCOMPARE(w.model(epi)->headerData(6, Qt::Horizontal).toString(), QStringLiteral("EPI"));
        shot(&w, QStringLiteral("tform146_all"));

        // F8 with nobody, then with an employee but no row chosen.
        w.abrePainelUma();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado!"));
        // The field pads the number to eight digits, "10" to "00000010", and leaving it reloads
        // the lists for that employee, so the first tab falls from 2 rows to 1.
        type(mat, QStringLiteral("10"));
        QCOMPARE(mat->text(), kEmp);
        QCOMPARE(tabs->tabText(0), QStringLiteral("EPIs (1)"));
        w.abrePainelUma();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Entrega do item não encontrado!"));

        // The code check finds the employee's row.
        type(child<QLineEdit>(&w, "MaskEdit3"), QStringLiteral("2"));
        QVERIFY(w.linhaSelecionada());
        QCOMPARE(child<QLabel>(&w, "Label6")->text(), QStringLiteral("Luva"));
        w.abrePainelUma();
        auto *panel = child<QGroupBox>(&w, "SMFramePanel1");
        QVERIFY(!panel->isHidden());
        // Opening the panel copies the chosen row into the session, and the quantity box is filled
        // with all that is held, in three decimals with a point.
        QCOMPARE(session().entrega.ContadorAtual, mine);
        QCOMPARE(session().entrega.QuantidadeAtual, 4.0);
        QCOMPARE(session().entrega.CAAtual, QStringLiteral("12345"));
        auto *qt = child<QLineEdit>(&w, "XNumEdit2");
        QCOMPARE(qt->text(), QStringLiteral("4.000"));
        shot(&w, QStringLiteral("tform146_single"));

        // Above what is held: refused, the panel stays.
        qt->setText(QStringLiteral("5"));
        child<QPushButton>(&w, "sButton4")->click();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Quantidade superior a entrega!"));
        QVERIFY(!panel->isHidden());
        // 1.5 back to stock.
        qt->setText(QStringLiteral("1.5"));
        child<QCheckBox>(&w, "CheckBox4")->setChecked(true);
        child<QPushButton>(&w, "sButton4")->click();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Confirma a baixa do EPI \"Luva\" ?"));
        QVERIFY(panel->isHidden());
        QCOMPARE(fx.custodyQty(epi, mine).toDouble(), 2.5);
        QCOMPARE(fx.stockAt(epi, kConsumable, kDeposito).toDouble(), 1.5);
        QCOMPARE(fx.pending(epi, QStringLiteral("Motivo = 'Retorno baixa' AND Quantidade = 1.5 AND QtdPendente = 2.5")),
                 qint64(1));
        // Reloaded for the employee; the box keeps its state; the rest used up.
        QCOMPARE(mat->text(), kEmp);
        QVERIFY(child<QCheckBox>(&w, "CheckBox4")->isChecked());
        // No code is typed again: after the reload the panel still opens on the same row, now
        // offering the remaining 2.5.
        w.abrePainelUma();
        QCOMPARE(qt->text(), QStringLiteral("2.500"));
        child<QCheckBox>(&w, "CheckBox4")->setChecked(false);
        // One scripted No serves one question; the next confirmation, with nothing left in the
        // script, goes through again.
        prompt.answers = {Prompt::No};
        child<QPushButton>(&w, "sButton4")->click();
        QCOMPARE(fx.custodyQty(epi, mine).toDouble(), 2.5); // No: nothing written
        w.abrePainelUma();
        child<QPushButton>(&w, "sButton4")->click();
        // A row used up is deleted, so its quantity reads as null and not 0. The consumed table
        // gets 2.5 and not 4, because the first 1.5 went back to stock.
        QVERIFY(fx.custodyQty(epi, mine).isNull());
        QCOMPARE(tdb->count(QStringLiteral("consumidos"), QStringLiteral("Quantidade = 2.5 AND PResponsa = 'ana'")), qint64(1));
        QCOMPARE(tabs->tabText(0), QStringLiteral("EPIs (0)"));
    }

    void gridRowAndMultiplePanel()
    {
        const ItemKind &tool = itemkind::tools();
        const int a = fx.hold(tool, kConsumable, 3, kToday.addDays(-1));
        const int b = fx.hold(tool, kConsumable, 1, kToday);
        const int other = fx.hold(tool, kConsumable, 7, kToday, kEmp2);
        ScriptedPrompt prompt;
        ConsumableWriteOffWindow w(tdb->db());
        child<QPushButton>(&w, "sButton7")->click();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Selecione o Empregado!"));
        // F6, then a click on the other employee's row puts him in the field.
        child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
        QVERIFY(child<QCheckBox>(&w, "CheckBox2")->isChecked());
        deliveries::PagedQueryModel *m = w.model(tool);
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->value(2, 0).toString(), kEmp2); // every employee: by employee, code, date
        // Row 0 belongs to kEmp, since the list sorts by employee first. Choosing it fills the
        // employee field, which the multiple panel needs before it opens.
        w.selecionaLinha(tool, 0);
        QCOMPARE(child<QLineEdit>(&w, "MaskEdit1")->text(), kEmp);
        QVERIFY(w.linhaSelecionada());
        child<QPushButton>(&w, "sButton7")->click();
        auto *list = child<QListWidget>(&w, "CheckListBox1");
        QVERIFY(!child<QGroupBox>(&w, "SMFramePanel2")->isHidden());
        // The panel lists the chosen employee's two rows; the third row of the grid, of kEmp2,
        // must stay out and keep its 7 below.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("00000002 Luva 18/12/2026"));
        shot(&w, QStringLiteral("tform146_multiple"));
        child<QPushButton>(&w, "sButton9")->click(); // mark all
        // Another workstation lowers a row meanwhile: what it holds now is written off.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE envioferramenta SET Quantidade = 2 WHERE contador = %1").arg(a)));
        child<QPushButton>(&w, "sButton2")->click();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Confirma a baixa da(s) ferramenta(s) de \"Maria Souza\" ?"));
        QVERIFY(child<QGroupBox>(&w, "SMFramePanel2")->isHidden());
        QVERIFY(fx.custodyQty(tool, a).isNull());
        QVERIFY(fx.custodyQty(tool, b).isNull());
        QCOMPARE(fx.custodyQty(tool, other).toDouble(), 7.0);
        QCOMPARE(tdb->count(QStringLiteral("consumidos"), QStringLiteral("Tipo = 'F'")), qint64(2));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT SUM(Quantidade) FROM consumidos")).toDouble(), 3.0);
        // Back to the showing state: every employee, tab 0.
        QCOMPARE(child<QLineEdit>(&w, "MaskEdit1")->text(), kTodos);
        QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), 0);
    }

    void oneItemWindow()
    {
        const ItemKind &misc = itemkind::miscellaneous();
        // Both rows are of an item not marked as consumable: the window warns about it but still
        // lists the holders and lets them be written off.
        const int a = fx.hold(misc, kReturnable, 2, kToday, kEmp2);
        const int b = fx.hold(misc, kReturnable, 1, kToday, kEmp);
        ScriptedPrompt prompt;
        ItemWriteOffDialog d(tdb->db());
        QCOMPARE(d.objectName(), QStringLiteral("TForm151"));
        child<QPushButton>(&d, "sButton1")->click();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Código não informado!"));
        // click() and not setChecked(), so that clicked() is emitted as well as the state changed.
        // Choosing this kind has to clear the other box.
        child<QCheckBox>(&d, "CheckBox3")->click();
        QVERIFY(!child<QCheckBox>(&d, "CheckBox1")->isChecked());
        auto *code = child<QLineEdit>(&d, "MaskEdit3");
        type(code, QStringLiteral("1"));
        QCOMPARE(code->text(), kReturnable);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Item não está marcado como consumível!"));
        QCOMPARE(child<QLabel>(&d, "Label2")->text(), QStringLiteral("Furadeira"));
        auto *list = child<QListWidget>(&d, "CheckListBox1");
        QCOMPARE(list->count(), 2);
        // Maria Souza's row comes first although it was created second: the holders are listed by
        // employee.
        QCOMPARE(list->item(0)->text(), QStringLiteral("00000010 Maria Souza 19/12/2026(Depósito)"));
        shot(&d, QStringLiteral("tform151"));
        markAll(list);
        child<QPushButton>(&d, "sButton1")->click();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Confirma a devolução do(s) item(ns) de código \"00000001\" ?"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Baixa realizada!"));
        QVERIFY(fx.custodyQty(misc, a).isNull());
        QVERIFY(fx.custodyQty(misc, b).isNull());
        // Each holder gets a consumed row of his own at the unit value: 10.5 stands on the row of
        // 2 units as on the row of 1.
        QCOMPARE(tdb->count(QStringLiteral("consumidos"), QStringLiteral("Tipo = 'I' AND Valor = 10.5")), qint64(2));
        QCOMPARE(code->text(), QString());
        QCOMPARE(list->count(), 0);
    }

    // "Baixar múltiplas de um item" opens the one-item window and reloads afterwards.
    void oneItemFromTheWindow()
    {
        const ItemKind &epi = itemkind::epis();
        fx.hold(epi, kConsumable, 1, kToday, kEmp2);
        ScriptedPrompt prompt;
        ConsumableWriteOffWindow w(tdb->db());
        bool opened = false;
        // Runs in place of the dialog's own event loop, while the click on sButton5 is still being
        // handled. The returned value is the dialog's result; the window reloads even though it is
        // Rejected.
        setDialogRunner([&](QDialog &dlg) {
            opened = dlg.objectName() == QLatin1String("TForm151");
            auto *code = child<QLineEdit>(&dlg, "MaskEdit3");
            type(code, kConsumable);
            markAll(child<QListWidget>(&dlg, "CheckListBox1"));
            child<QPushButton>(&dlg, "sButton1")->click();
            return int(QDialog::Rejected);
        });
        child<QPushButton>(&w, "sButton5")->click();
        // Checked out here because QVERIFY leaves its function with a plain return, which a lambda
        // returning int does not allow.
        QVERIFY(opened);
        QCOMPARE(child<QTabWidget>(&w, "PageControl1")->tabText(0), QStringLiteral("EPIs (0)"));
        QCOMPARE(tdb->count(QStringLiteral("consumidos"), QStringLiteral("Tipo = 'E'")), qint64(1));
    }
};

// Widgets need a QApplication, which this macro creates before the test object.
QTEST_MAIN(TestConsumableWindows)
#include "test_consumablewindows.moc"
