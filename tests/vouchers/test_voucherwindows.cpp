// The voucher window and the loose-voucher window as a clerk uses them: the lists of
// the last 30 days, choosing the employee, the receipt and what it marks, the
// discount term, the list printed and exported, and the maintenance of the chosen
// employee's vouchers.
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Export.h"
#include "platform/spreadsheet/Opener.h"
#include "returns/vouchers/LooseVoucherWindow.h"
#include "returns/vouchers/VoucherListModel.h"
#include "returns/vouchers/VoucherWindow.h"
#include "returns/windows/ReturnWidgets.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/vouchers/VoucherFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::vouchers;
using namespace tav::test;

namespace {
// Finds a descendant by object name and type, at any depth. A wrong name or type gives null, and
// the warning names the missing child, which helps because the callers use the pointer straight
// away.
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
    // Without this variable the function returns before show(), so in an ordinary run the windows
    // stay hidden and the checks have to work on windows that were never shown.
    const QString dir = qEnvironmentVariable("TAVELMOR_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->show();
    // Lets the event loop run so that layout and painting are done before grab() takes the
    // picture.
    QTest::qWait(50);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
// Imitates a user typing and leaving the field. setText() clears the modified flag and emits no
// textEdited, so the flag is set after it and both signals are emitted by hand, the edit before
// the end of editing.
void type(QLineEdit *e, const QString &text)
{
    e->setText(text);
    e->setModified(true);
    emit e->textEdited(text);
    emit e->editingFinished();
}
// Records the paths it is asked to open and starts no program. Reporting success from
// openDefault() lets the export run to its end, and the test then checks the recorded file.
class FakeOpener final : public sheet::Opener {
public:
    bool openDefault(const QString &path) override
    {
        opened << path;
        return true;
    }
    bool openOffice(const QString &) override { return false; }
    QStringList opened;
};
} // namespace

// Qt Test runs the test slots in the order they are declared. The database, clock, opener and
// folder are set up once for all of them, while init() resets the rows, the session and the
// recorded calls before each one, so no test depends on another.
class TestVoucherWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // Starts without a database, because the database is opened only in initTestCase(), which then
    // fills in the pointer.
    VoucherFixture fx{nullptr};
    // Fixes the time at 14:05 on 19/12/2026, so the default period and the Data and Hora stored
    // with a new voucher can be compared with literal values.
    FixedClock clock{QDateTime(kHoje, QTime(14, 5))};
    QTemporaryDir tmp;
    FakeOpener opener;
    QStringList previews;

private slots:
    void initTestCase()
    {
        // Opened under Qt's default connection name, so code that asks for
        // QSqlDatabase::database() without a name reaches this database too.
        tdb = std::make_unique<TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        fx.tdb = tdb.get();
        Clock::install(&clock);
        sheet::Opener::install(&opener);
        sheet::setExportFolder(tmp.path());
        // Keeps the name of each previewed report in order, so a test can tell which report was
        // produced, or that none was. The handler captures this object, so cleanupTestCase() takes
        // it out again.
        report::setPreviewHandler([this](const report::PreparedReport &p, QWidget *) { previews << p.report().name; });
    }
    void cleanupTestCase()
    {
        // The handler, opener and clock were installed from members of this object, so they are
        // removed here while those members still exist.
        report::setPreviewHandler({});
        returns::setDialogRunner({});
        sheet::Opener::install(nullptr);
        sheet::setExportFolder(QString());
        Clock::install(nullptr);
        tdb.reset();
    }
    void init()
    {
        QVERIFY(fx.reset());
        session() = Session();
        session().NomeEmpresaPrincipal = QStringLiteral("TAVELMOR");
        // A runner left by the previous test captures that test's locals by reference. It has to
        // go before another window can call it.
        returns::setDialogRunner({});
        previews.clear();
        opener.opened.clear();
    }

    void listsReceiptAndTerm()
    {
        const int a1 = fx.add({.matricula = kEmpA, .data = kHoje.addDays(-3), .patrimonio = QStringLiteral("E000001"), .valor = 80});
        // Thirty days back is 19/11/2026, the first day of the default period, so this voucher
        // must be listed. The one added below at 31 days falls on 18/11 and must not be.
        const int a2 = fx.add({.matricula = kEmpA, .data = kHoje.addDays(-30), .valor = 20});
        const int a3 = fx.add({.matricula = kEmpA, .data = kHoje.addDays(-2), .impresso = kHoje.addDays(-1)});
        const int b1 = fx.add({.matricula = kEmpB, .data = kHoje.addDays(-1)});
        fx.add({.matricula = kEmpA, .data = kHoje.addDays(-31)}); // before the period
        ScriptedPrompt prompt;
        VoucherWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm73"));
        QCOMPARE(child<QLineEdit>(&w, "Edit1")->text(), kTodos);
        QCOMPARE(child<QLineEdit>(&w, "XDateEdit1")->displayText(), QStringLiteral("19/11/2026"));
        QCOMPARE(child<QLineEdit>(&w, "XDateEdit2")->displayText(), QStringLiteral("19/12/2026"));
        // The unprinted ones are a1, a2 and b1, for both employees. Only a3 already has a print
        // date.
        QCOMPARE(w.lista(Lista::NaoImpressos)->rowCount(), 3);
        QCOMPARE(w.lista(Lista::Impressos)->rowCount(), 1);
        shot(&w, QStringLiteral("tform73_todos"));

        // No employee: no receipt.
        w.recibo();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Informe o nome do empregado"));
        // "1" is padded; an unknown number leaves the lists as they were.
        type(child<QLineEdit>(&w, "Edit1"), QStringLiteral("999"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não cadastrado"));
        QCOMPARE(w.lista(Lista::NaoImpressos)->rowCount(), 3);
        type(child<QLineEdit>(&w, "Edit1"), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(&w, "Edit1")->text(), kEmpA);
        QCOMPARE(child<QLabel>(&w, "Label4")->text(), QStringLiteral("Maria Souza"));
        QCOMPARE(w.lista(Lista::NaoImpressos)->rowCount(), 2);

        // The reprint answered No prints nothing.
        prompt.answers = {Prompt::No};
        w.reimpressao();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente reimprimir o recibo para \"Maria Souza\" ?"));
        QVERIFY(previews.isEmpty());

        // The receipt: the preview, then its two vouchers marked with today.
        w.recibo();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente imprimir o recibo para \"Maria Souza\" ?"));
        QCOMPARE(previews, QStringList{QStringLiteral("Recibo")});
        QCOMPARE(fx.column(a1, "dataimpresso").toDate(), kHoje);
        QCOMPARE(fx.column(a2, "dataimpresso").toDate(), kHoje);
        // a3 was printed yesterday and keeps that date: a receipt marks only vouchers not yet
        // printed. b1 stays unmarked because it belongs to the other employee.
        QCOMPARE(fx.column(a3, "dataimpresso").toDate(), kHoje.addDays(-1));
        QVERIFY(fx.column(b1, "dataimpresso").isNull());
        QCOMPARE(w.lista(Lista::NaoImpressos)->rowCount(), 0);
        QCOMPARE(w.lista(Lista::Impressos)->rowCount(), 3);
        // Printing the receipt leaves the first tab in front, whereas the reprint below brings the
        // second one forward.
        QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), 0);
        w.reimpressao();
        QCOMPARE(previews.last(), QStringLiteral("ReciboI"));
        QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), 1);

        // A bad period is refused before anything is printed.
        type(child<QLineEdit>(&w, "XDateEdit2"), QString());
        // Clearing the end date empties the list at once, without a message; the message comes
        // only when a receipt is asked for. Typing the date again brings the three rows back.
        QCOMPARE(w.lista(Lista::Impressos)->rowCount(), 0);
        w.recibo();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Informe um período válido"));
        type(child<QLineEdit>(&w, "XDateEdit2"), QStringLiteral("19/12/2026"));
        QCOMPARE(w.lista(Lista::Impressos)->rowCount(), 3);

        // The discount term: edited in its panel, saved alone.
        w.termo();
        auto *memo = child<QPlainTextEdit>(&w, "DBMemo1");
        QVERIFY(child<QGroupBox>(&w, "Panel3")->isVisible() || !w.isVisible());
        QCOMPARE(memo->toPlainText(), QStringLiteral("Autorizo o desconto em folha dos valores acima."));
        shot(&w, QStringLiteral("tform73_termo"));
        memo->setPlainText(QStringLiteral("Autorizo o desconto.\nEm 3 parcelas."));
        w.fechaTermo();
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT TermoDesconto FROM empresa")).toString(),
                 QStringLiteral("Autorizo o desconto.\nEm 3 parcelas."));
        // The city still has its old value, which shows that saving the term did not overwrite the
        // rest of the company row.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Cidade FROM empresa")).toString(), QStringLiteral("Recife"));
        child<QCheckBox>(&w, "CheckBox1")->setChecked(false);
        w.termo();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Selecione a opção para imprimir termo"));

        // The list printed (the panel closes) and exported (it stays open).
        w.abrePainel(false);
        w.executaPainel();
        QCOMPARE(previews.last(), QStringLiteral("RelTodos"));
        // isVisibleTo() tells whether the panel would appear if the window were shown, so it gives
        // a real answer even while the window itself is hidden.
        QVERIFY(!child<QGroupBox>(&w, "Panel2")->isVisibleTo(&w));
        w.abrePainel(true);
        QCOMPARE(child<QPushButton>(&w, "sButton8")->text(), QStringLiteral("Exportar"));
        w.executaPainel();
        QCOMPARE(opener.opened.size(), 1);
        QVERIFY(QFileInfo::exists(opener.opened.first()));
        QVERIFY(child<QGroupBox>(&w, "Panel2")->isVisibleTo(&w));
        // Neither marks anything.
        QVERIFY(fx.column(b1, "dataimpresso").isNull());
    }

    void looseVouchersAndMaintenance()
    {
        const int a1 = fx.add({.matricula = kEmpA, .data = kHoje.addDays(-3), .valor = 80});
        const int a2 = fx.add({.matricula = kEmpA, .data = kHoje.addDays(-2), .valor = 15});
        fx.add({.matricula = kEmpB, .data = kHoje.addDays(-2)});
        ScriptedPrompt prompt;
        VoucherWindow w(tdb->db());
        // With no employee chosen this stops at the message. The runner is installed only
        // afterwards, so the count of 1 checked at the end belongs to the second call.
        w.manutencao();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Informe a matrícula do empregado"));
        type(child<QLineEdit>(&w, "Edit1"), kEmpA);
        int ran = 0;
        // Called with the dialog from inside manutencao(), in place of waiting for a user. It
        // counts before checking the type, so a final count of 1 also means that no other dialog
        // was opened.
        returns::setDialogRunner([&](QDialog &d) {
            ++ran;
            auto *lw = qobject_cast<LooseVoucherWindow *>(&d);
            if (!lw)
                return 0;
            // QCOMPARE and QVERIFY leave the enclosing function with a plain return when they
            // fail, which does not compile in a lambda returning int. The inner void lambda takes
            // that return, and accept() after it still closes the dialog.
            [&] {
                QCOMPARE(lw->objectName(), QStringLiteral("TForm35"));
                QCOMPARE(lw->vales().size(), 2);
                shot(lw, QStringLiteral("tform35_manutencao"));
                // A new loose voucher: the tool kind, the code padded and looked up, the value proposed.
                child<QRadioButton>(lw, "RadioKind0")->setChecked(true);
                auto *code = child<QLineEdit>(lw, "Edit2");
                // setText() does not emit editingFinished, so the handler for leaving the field is
                // called directly. The unknown code is reported and then cleared from the field.
                code->setText(QStringLiteral("1"));
                lw->saiCodigo();
                QCOMPARE(prompt.lastMessage(), QStringLiteral("Ferramenta não cadastrada!"));
                QCOMPARE(code->text(), QString());
                code->setText(kTool);
                lw->saiCodigo();
                QCOMPARE(child<QLabel>(lw, "Label11")->text(), QStringLiteral("Furadeira"));
                child<QLineEdit>(lw, "XNumEdit2")->setText(QStringLiteral("2"));
                lw->saiQuantidade();
                QCOMPARE(child<QLineEdit>(lw, "XNumEdit1")->text(), QStringLiteral("600.00"));
                child<QLineEdit>(lw, "XNumEdit3")->setText(QStringLiteral("x"));
                lw->registraVale();
                QVERIFY(prompt.lastMessage().contains(QStringLiteral("não é um valor inteiro válido")));
                // The bad instalment count stopped the voucher before anything was inserted. The
                // fixture's own vouchers are of another kind, so zero is the expected count.
                QCOMPARE(tdb->count(QStringLiteral("vales"), QStringLiteral("Tipo = 'F'")), qint64(0));
                child<QLineEdit>(lw, "XNumEdit3")->setText(QStringLiteral("1"));
                child<QRadioButton>(lw, "RadioVenda")->setChecked(true);
                shot(lw, QStringLiteral("tform35_registra"));
                lw->registraVale();
                // One count checks the whole row: quantity 2 in Vale, the proposed 600 in
                // ValorVale, the sale option in TipoVV, and the date and time from the fixed
                // clock. A wrong column would make the count 0.
                QCOMPARE(tdb->count(QStringLiteral("vales"),
                                    QStringLiteral("Tipo = 'F' AND Item = '10000001' AND ValorVale = 600 AND Vale = 2 "
                                                   "AND NParcela = 1 AND TipoVV = 'Venda' AND Matricula = '00000001' "
                                                   "AND Data = '2026-12-19' AND Hora = '14:05:00' AND dataimpresso IS NULL")),
                         qint64(1));
                QCOMPARE(code->text(), QString());
                QCOMPARE(child<QLineEdit>(lw, "XNumEdit1")->text(), QString());
                QCOMPARE(lw->vales().size(), 3);

                // The bound fields: a payment date typed, saved when another voucher is chosen.
                lw->selecionaLinha(0);
                QCOMPARE(lw->vales().at(0).contador, a1);
                type(child<QLineEdit>(lw, "DBEdit10"), QStringLiteral("20/12/2026"));
                lw->selecionaLinha(1);
                QCOMPARE(fx.column(a1, "datapagto").toDate(), QDate(2026, 12, 20));
                QCOMPARE(lw->linhaAtual(), 1);
                // A corrected asset number takes the unit's observation at once.
                type(child<QLineEdit>(lw, "DBEdit4"), QStringLiteral("E000001"));
                lw->saiPatrimonioManut();
                // Read while the same row is still selected: unlike the payment date above, this
                // change does not wait for another voucher to be chosen.
                QCOMPARE(fx.column(a2, "ObservPat").toString(), QStringLiteral("Casco riscado"));
                QCOMPARE(fx.column(a2, "Patrimonio").toString(), QStringLiteral("E000001"));
                // Deleting asks first and removes only the selected voucher.
                prompt.answers = {Prompt::No};
                lw->excluiSelecionado();
                QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar este vale de Capacete no valor de 15.00 ?"));
                // Three vouchers from the fixture plus the one just registered. The second call
                // finds no scripted answer left, goes ahead and leaves three.
                QCOMPARE(tdb->count(QStringLiteral("vales")), qint64(4));
                lw->excluiSelecionado();
                QCOMPARE(tdb->count(QStringLiteral("vales")), qint64(3));
                QCOMPARE(tdb->count(QStringLiteral("vales"), QStringLiteral("Contador = %1").arg(a2)), qint64(0));
                // A pending edit is saved when the window closes.
                lw->selecionaLinha(0);
                type(child<QLineEdit>(lw, "DBEdit7"), QStringLiteral("81.5"));
            }();
            d.accept();
            return 1;
        });
        w.manutencao();
        QCOMPARE(ran, 1);
        // init() replaced the session with a new one, so this value was set during this test.
        QCOMPARE(session().MatriculaAtual, kEmpA);
        QCOMPARE(fx.column(a1, "ValorVale").toDouble(), 81.5);
        // Back in the list window, the lists show the new voucher.
        QCOMPARE(w.lista(Lista::NaoImpressos)->rowCount(), 2);
    }

    // A refused edit is shown and kept: the window stays on that voucher with what was
    // typed, nothing is written, and it closes once the value is corrected.
    void refusedEditStaysOnTheVoucher()
    {
        const int a1 = fx.add({.matricula = kEmpA, .data = kHoje.addDays(-3), .valor = 80});
        fx.add({.matricula = kEmpA, .data = kHoje.addDays(-2), .valor = 15});
        ScriptedPrompt prompt;
        VoucherWindow w(tdb->db());
        w.manutencao();
        type(child<QLineEdit>(&w, "Edit1"), kEmpA);
        int ran = 0;
        returns::setDialogRunner([&](QDialog &d) {
            auto *lw = qobject_cast<LooseVoucherWindow *>(&d);
            if (!lw)
                return 0;
            ++ran;
            [&] {
                lw->selecionaLinha(0);
                QCOMPARE(lw->vales().at(0).contador, a1);
                auto *valor = child<QLineEdit>(lw, "DBEdit7");
                type(valor, QStringLiteral("-5"));
                // Taken after the typing, so the comparison below counts only the messages caused
                // by changing rows: exactly one, not one for each field or signal.
                const qsizetype boxes = prompt.messages.size();
                lw->selecionaLinha(1);
                QCOMPARE(prompt.messages.size(), boxes + 1);
                QCOMPARE(prompt.lastMessage(), QStringLiteral("Não foi possível gravar as alterações do vale."));
                QCOMPARE(lw->linhaAtual(), 0);
                QCOMPARE(valor->text(), QStringLiteral("-5"));
                QCOMPARE(fx.column(a1, "ValorVale").toDouble(), 80.0);
                // Closing is refused too while the edit cannot be stored.
                d.accept();
                QVERIFY(d.result() != QDialog::Accepted);
                QCOMPARE(fx.column(a1, "ValorVale").toDouble(), 80.0);
                // The corrected value is what lets the accept() after this block succeed. It also
                // replaces the refused -5, so 81.5 is what reaches the table.
                type(valor, QStringLiteral("81.5"));
            }();
            d.accept();
            // Returns the dialog's own result rather than a fixed 1, because accept() can be
            // refused here.
            return d.result();
        });
        w.manutencao();
        QCOMPARE(ran, 1);
        QCOMPARE(fx.column(a1, "ValorVale").toDouble(), 81.5);
    }
};

QTEST_MAIN(TestVoucherWindows)
#include "test_voucherwindows.moc"
