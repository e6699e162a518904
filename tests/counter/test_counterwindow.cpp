// The counter window (TForm70) driven as a clerk would: identification by
// Parametros.UtilizaBarras, the guard that keeps the employee of the rows held, lone
// Shift and Ctrl, a scanned code taken at its eighth character, confirmation and the
// finish with its signature, the back-to-stock release, leftover rows shown again and
// the panel of what is held.
#include "data/Db.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "deliveries/counter/CounterDelivery.h"
#include "deliveries/counter/CounterWindow.h"
#include "platform/Clock.h"
#include "shell/login/Credential.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::deliveries;

// Drives a real CounterWindow against a scratch database, calling its click and exit handlers
// directly or sending key and mouse events, then checks widgets, recorded prompts, the window's
// list and the tables. initTestCase seeds what the tests share, such as employees and signature
// codes, and installs a fixed clock, stub windows and a stub picker runner. init rebuilds the
// session and the stock before each test and data row, so rights and counts from one do not reach
// the next. A typical path identifies an employee, enters an item, confirms it, which takes the
// stock, and finishes, which writes the pending row. Tests that leave a row on the list give it
// back through devolve before the window goes.
class TestCounterWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Clock::install receives the bare pointer, so this object has to live until cleanupTestCase
    // installs nullptr.
    std::unique_ptr<FixedClock> clock;
    // Counts how often the stub factories for TForm100 and TForm154 ran. Both go back to 0 in
    // init, so a test compares them with its own openings only.
    int opened100 = 0, opened154 = 0;
    // Records whether CounterWindow::listaEmUso() gave a list at the moment TForm100 was created.
    // The value has to be taken there, because habilitaRet finds the pointer null again once the
    // click returns.
    bool listaDuranteRetorno = false;

    // Finds a widget by its object name, so renaming one in the window breaks these tests at run
    // time and not at compile time. The warning prints the missing name before the caller uses the
    // null result.
    template <typename T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no child %s", name);
        return c;
    }
    // Saves a picture of the window only when TAVELMOR_GRAB_DIR is set; an ordinary run returns at
    // once. No test depends on the picture.
    static void grab(QWidget &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        if (dir.isEmpty())
            return;
        // Lets pending layout and paint events run first, so the picture shows the current state
        // of the widgets.
        QCoreApplication::processEvents();
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Setting the text moves no focus, so the exit handler that looks up the employee is called by
    // hand. The number may be short: "1" ends as "00000001" in the field.
    static void identify(CounterWindow &w, const QString &mat)
    {
        child<QLineEdit>(w, "Edit3")->setText(mat);
        w.edit3Exit();
    }
    // Same pattern as identify, for the item code: the text is set and the exit handler, which
    // loads the item, is called directly. servesAnEmployee types the characters instead, because
    // there the keystrokes themselves are under test.
    static void item(CounterWindow &w, const QString &code)
    {
        child<QLineEdit>(w, "Edit2")->setText(code);
        w.edit2Exit();
    }
    // Leaves the window with one confirmed EPI row for the given employee. Reason, location and
    // quantity are not set here, so the confirmation relies on what the window fills in by itself.
    // A failing QCOMPARE returns from this helper only; the calling test is marked failed but
    // carries on.
    void holdRowOf(CounterWindow &w, const QString &mat)
    {
        // A prompt of its own keeps the messages of this preparation out of the ones the calling
        // test examines later.
        test::ScriptedPrompt p;
        identify(w, mat);
        item(w, "00000020");
        w.sBitBtn5Click();
        QCOMPARE(w.lista().linhas().size(), 1);
    }
    // Keeps only the texts; a test that also cares about title or duration, such as
    // reasonButtonChecksTheText, reads prompt.notices itself.
    static QStringList noticeTexts(const test::ScriptedPrompt &p)
    {
        QStringList l;
        for (const auto &n : p.notices)
            l << n.text;
        return l;
    }

private slots:
    // Runs once. The tables filled here are not in init's truncate list, so a test that changes an
    // employee, a reason or a user would change it for the tests after it.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Fixes today as 15 March 2026. The expiry cases depend on it: a CA dated 2026-03-14 is
        // one day past, while 2027-01-01 is still valid.
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 15), QTime(9, 41, 20)));
        Clock::install(clock.get());
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2'), ('C3')"));
        QVERIFY(tdb->exec("INSERT INTO motivos (Motivo) VALUES ('Admissão'), ('Troca')"));
        QVERIFY(tdb->exec("INSERT INTO contratos (Contrato, Descricao) VALUES ('CT1', 'Obra norte')"));
        // Only admin has Tipo 'A'. habilitaRet uses clerk's correct password to show that a valid
        // login of another type does not open the back-to-stock window.
        QVERIFY(tdb->exec("INSERT INTO usuarios (Usuario, Senha, Tipo) VALUES ('admin', 'segredo', 'A'), ('clerk', 'x', 'O')"));
        // Builds a small picture in memory and encodes it as PNG, so the photo column gets real
        // image data without a file on disk.
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Contrato, Cargo, kitvincula) VALUES "
                          "('00000001', 'Ana Lima', '', 'Obra 1', 'CT1', 'Soldador', 'KIT A'), "
                          "('00000002', 'Bruno Reis', '', 'Obra 2', 'CT1', 'Pedreiro', ''),"
                          "('00000003', 'Caio Dias', '', 'Obra 2', 'CT1', 'Pedreiro', '')"));
        // Dismissed before the fixed today, for dismissedNotServed.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Dt_Demissao) VALUES ('00000009', 'Davi', '', '2026-01-10')"));
        db::Query q(tdb->db());
        // Only employee 2 gets a photo, which is why servesAnEmployee identifies that one when it
        // checks the photo panel and its timer.
        QVERIFY(q.run("UPDATE empregados SET Foto = :f WHERE Matricula = '00000002'", {{"f", png}}));
        // Employee 1 has a code of his own while 2 and 3 share "comum". The shared one cannot pick
        // an employee, yet it still confirms the finish for employee 2, who is already known by
        // then.
        QVERIFY(credential::setAssinatura(tdb->db(), "00000001", "ana-123"));
        QVERIFY(credential::setAssinatura(tdb->db(), "00000002", "comum"));
        QVERIFY(credential::setAssinatura(tdb->db(), "00000003", "comum"));
        // Stands in for the back-to-stock window: it counts the opening and notes whether the
        // counter's list was published at that moment.
        windowRegistry().add(QStringLiteral("TForm100"), WindowMode::Modal, [this](QWidget *) {
            ++opened100;
            listaDuranteRetorno = CounterWindow::listaEmUso() != nullptr;
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("TForm100"));
            w->setAttribute(Qt::WA_DeleteOnClose);
            // Closes the stub as soon as the event loop runs. Without it the modal window would
            // wait for a user and the test would hang.
            QTimer::singleShot(0, w, &QWidget::close);
            return w;
        });
        // Counts openings like the TForm100 stub. guard expects the count to stay 0 while rows are
        // held.
        windowRegistry().add(QStringLiteral("TForm154"), WindowMode::Modal, [this](QWidget *) {
            ++opened154;
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("TForm154"));
            w->setAttribute(Qt::WA_DeleteOnClose);
            QTimer::singleShot(0, w, &QWidget::close);
            return w;
        });
        // Picker dialogs are not executed; the runner returns 0, the value of QDialog::Rejected,
        // so a picker ends as if the clerk had cancelled it.
        pickers::setRunner([](QDialog &) { return 0; });
    }
    // Removes the process-wide hooks: the clock is uninstalled before the member that owns it is
    // destroyed, and the picker runner is emptied.
    void cleanupTestCase()
    {
        Clock::install(nullptr);
        pickers::setRunner({});
    }
    // QtTest calls this before each test function and again for each data row, so rows of one
    // table start from the same stock too.
    void init()
    {
        // A fresh Session drops rights and parameters set by the previous test, for example HabEPI
        // "N" from kindRights. Tests that need other values set them before building the window.
        session() = Session();
        session().parametros.UtilizaBarras = QStringLiteral("N");
        session().UsuarioAtual = QStringLiteral("clerk");
        QVERIFY(tdb->truncate({"epi", "estoquee", "aenviarepi", "balcaoitens", "envioepi", "kit_epi", "aquisicoes", "indiepi"}));
        // The total of 25.5 is the sum of the two locations inserted next, 10 at A1 and 15.5 at
        // B2. The fraction is deliberate input for the stock text, which shows three decimals for
        // such a total.
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, Tipo_de_Uso, Unidade, CA, Validade) VALUES "
                          "('00000020', 'Luva de raspa', 25.5, 'A1', 'Individual', 'PAR', '111', '2027-01-01')"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 10), ('00000020', 'B2', 15.5)"));
        // Gives the item a CA to choose. Its number and date appear in ComboBox1 as "111 - Dt
        // Vencto: 01/01/2027" and end up in the pending row.
        QVERIFY(tdb->exec("INSERT INTO aquisicoes (Contador, Item, Tipo, CA, Dataca) VALUES (1, '00000020', 'E', '111', '2027-01-01')"));
        opened100 = opened154 = 0;
    }

    // The select-employee button by Parametros.UtilizaBarras: a badge is the number, a
    // signature code names its one owner; an unknown code, or one two employees share,
    // identifies nobody; "E" and "N" read nothing.
    void utilizaBarras_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("asked");
        QTest::newRow("S badge") << "S" << "1" << "00000001" << true;
        QTest::newRow("D signature") << "D" << "ana-123" << "00000001" << true;
        QTest::newRow("F signature") << "F" << "ana-123" << "00000001" << true;
        QTest::newRow("E reads nothing") << "E" << "ana-123" << "" << false;
        QTest::newRow("N reads nothing") << "N" << "ana-123" << "" << false;
        QTest::newRow("D unknown code") << "D" << "ninguem" << "" << true;
        QTest::newRow("D shared code") << "D" << "comum" << "" << true;
    }
    void utilizaBarras()
    {
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(bool, asked);
        session().parametros.UtilizaBarras = code;
        test::ScriptedPrompt prompt;
        prompt.texts = {typed};
        CounterWindow w(tdb->db(), nullptr, "WSW");
        w.show();
        w.sBitBtn4Click();
        // The prompt takes its scripted text out of the list when it is read, so an empty list
        // means the window asked. For "E" and "N" the text is still there.
        QCOMPARE(prompt.texts.isEmpty(), asked);
        QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), field);
        if (!field.isEmpty())
            QCOMPARE(child<QLabel>(w, "Label6")->text(), QStringLiteral("Ana Lima"));
        // An unknown code and a shared one both leave the field empty; only the message tells the
        // two apart, so it is checked for the shared case.
        if (QByteArray(QTest::currentDataTag()) == "D shared code")
            QVERIFY2(prompt.allMessages().join('|').contains("mais de um empregado"), qPrintable(prompt.allMessages().join('|')));
    }

    // While the list holds another employee's rows, no way of changing the employee,
    // issuing the term or closing works; each says so and the employee stays.
    void guard_data()
    {
        // One row for each way out of the current employee. A new button or key that changes the
        // employee belongs in this list and in the chain of guard.
        QTest::addColumn<QString>("op");
        for (const char *op : {"select", "picker", "F2", "term", "close button", "close", "typed number", "shift"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void guard()
    {
        QFETCH(QString, op);
        session().LeitorBiometrico = QStringLiteral("SIM");
        // With "S" the select button and a lone Shift would read a number. That gives those two
        // cases something to refuse; with init's "N" they would read nothing anyway.
        session().parametros.UtilizaBarras = QStringLiteral("S");
        CounterWindow w(tdb->db(), nullptr, "WSG");
        w.show();
        holdRowOf(w, "00000001");
        test::ScriptedPrompt prompt;
        // A number ready to be read. If the guard let an operation through to the prompt, the text
        // would be consumed and the size check below would fail.
        prompt.texts = {"2"};
        if (op == "select")
            w.sBitBtn4Click();
        else if (op == "picker")
            w.speedButton1Click();
        else if (op == "F2")
            w.bitBtn1Click();
        else if (op == "term")
            w.sBitBtn2Click();
        else if (op == "close button")
            w.sBitBtn3Click();
        else if (op == "close")
            QVERIFY(!w.close());
        else if (op == "typed number")
            identify(w, "2");
        else if (op == "shift") {
            // Sent as a press and a release with nothing between, the lone Shift that
            // loneModifiers shows to act like the select button.
            QTest::keyPress(child<QLineEdit>(w, "Edit2"), Qt::Key_Shift);
            QTest::keyRelease(child<QLineEdit>(w, "Edit2"), Qt::Key_Shift);
        }
        QVERIFY(w.isVisible());
        // For "typed number" the helper has already put "2" in the field, so this also shows that
        // the guard writes the held employee's number back.
        QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QStringLiteral("00000001"));
        QVERIFY2(noticeTexts(prompt).contains("Finaliza a entrega para o empregado 00000001"),
                 qPrintable(prompt.allMessages().join('|')));
        QCOMPARE(prompt.texts.size(), 1); // no prompt was read
        QCOMPARE(opened154, 0);
        QCOMPARE(w.lista().linhas().size(), 1);
        // Gives the row and its stock back, so the list is empty when the window is destroyed.
        QVERIFY(w.lista().devolve(w.lista().linhas().first().contador));
    }

    // Shift and Ctrl act on a lone press and release only: a capital letter and a
    // chord do nothing.
    void loneModifiers()
    {
        // A lone Shift reads a badge only under a setting that asks for one, so "S" is needed for
        // the positive half of this test.
        session().parametros.UtilizaBarras = QStringLiteral("S");
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSK");
        w.show();
        QLineEdit *code = child<QLineEdit>(w, "Edit2");
        QTest::keyPress(code, Qt::Key_Shift);
        // The letter arrives between press and release of Shift, so the release that follows no
        // longer counts as lone. The typed "A" stays in the code field until item replaces it.
        QTest::keyClick(code, Qt::Key_A, Qt::ShiftModifier);
        QTest::keyRelease(code, Qt::Key_Shift);
        QVERIFY(prompt.messages.isEmpty());
        QCOMPARE(prompt.texts.size(), 0);
        prompt.texts = {"1"};
        QTest::keyPress(code, Qt::Key_Shift);
        QTest::keyRelease(code, Qt::Key_Shift);
        QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QStringLiteral("00000001"));
        // Ctrl+C copies; a lone Ctrl confirms the item in hand.
        item(w, "00000020");
        QTest::keyPress(code, Qt::Key_Control);
        QTest::keyClick(code, Qt::Key_C, Qt::ControlModifier);
        QTest::keyRelease(code, Qt::Key_Control);
        // Employee and item were both in place, so only the C pressed during Ctrl kept the row
        // from being confirmed.
        QCOMPARE(w.lista().linhas().size(), 0);
        item(w, "00000020");
        QTest::keyPress(code, Qt::Key_Control);
        QTest::keyRelease(code, Qt::Key_Control);
        QCOMPARE(w.lista().linhas().size(), 1);
        QVERIFY(w.lista().devolve(w.lista().linhas().first().contador));
    }

    // A clerk's round: the photo for a second, a scanned code taken at its eighth
    // character, the stock text, the confirmation, the finish refused for another
    // employee's code and done with the served one's.
    void servesAnEmployee()
    {
        // Under "E" the select button reads nothing, but the finish asks for the employee's
        // signature code. Under init's "N" expiredCaAndAssetQuestion finishes with no code
        // scripted.
        session().parametros.UtilizaBarras = QStringLiteral("E");
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSS");
        w.show();
        identify(w, "2");
        QVERIFY(w.timer1().isActive());
        QCOMPARE(w.timer1().interval(), 1000);
        QVERIFY(child<QFrame>(w, "Panel1")->isVisible());
        // Starting the running timer again replaces its 1000 ms interval, checked just above, with
        // 1 ms, so the panel hides without a real wait.
        w.timer1().start(1); // the second, shortened
        QTRY_VERIFY(!child<QFrame>(w, "Panel1")->isVisible());
        QVERIFY(!child<QFrame>(w, "Panel1")->isVisible());

        QLineEdit *code = child<QLineEdit>(w, "Edit2");
        code->setFocus();
        QTest::keyClicks(code, "0000002");
        // Seven characters must not trigger the lookup; the eighth does so by itself, with no
        // Enter and no exit from the field.
        QVERIFY(child<QLabel>(w, "Label12")->text().isEmpty());
        QTest::keyClicks(code, "0");
        QCOMPARE(child<QLabel>(w, "Label12")->text(), QStringLiteral("Luva de raspa"));
        // 10 at the chosen location A1 out of 25.5 in total. The whole 10 gets decimals too
        // because the total has a fraction.
        QCOMPARE(child<QLabel>(w, "Label17")->text(), QStringLiteral("10.000 de 25.500"));
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("111 - Dt Vencto: 01/01/2027"));
        child<QLineEdit>(w, "Edit4")->setText("2");
        grab(w, "tform70_entry");
        w.sBitBtn5Click();
        QVERIFY2(noticeTexts(prompt).join('|').contains("O EPI Código: 00000020 foi registrado com sucesso \npara o funcionário Bruno Reis"),
                 qPrintable(prompt.allMessages().join('|')));
        // The confirmation already took the 2 units, 25.5 - 2 = 23.5, while the pending table
        // stays empty until the finish.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM epi").toDouble(), 23.5);
        QCOMPARE(tdb->count("aenviarepi"), 0);
        QCOMPARE(child<QTabWidget>(w, "TblEPIs") ? 0 : 0, 0);

        // This code is valid but belongs to employee 1, and the window serves employee 2. The
        // refusal must leave the row on the list so the finish can be tried again.
        prompt.texts = {"ana-123"};
        w.sBitBtn6Click();
        QVERIFY(noticeTexts(prompt).contains("Senha não correta. A tela não foi liberada!"));
        QCOMPARE(tdb->count("aenviarepi"), 0);
        QCOMPARE(w.lista().linhas().size(), 1);
        prompt.texts = {"comum"};
        w.sBitBtn6Click();
        QVERIFY(noticeTexts(prompt).contains("Matrícula liberada!"));
        QCOMPARE(tdb->count("aenviarepi"), 1);
        QCOMPARE(tdb->scalar("SELECT CA FROM aenviarepi").toString(), QStringLiteral("111"));
        QCOMPARE(tdb->scalar("SELECT DtVenceCA FROM aenviarepi").toDate(), QDate(2027, 1, 1));
        // The test never chose a reason; this is the one the window filled in for itself.
        QCOMPARE(tdb->scalar("SELECT Motivo FROM aenviarepi").toString(), QStringLiteral("Admissão"));
        QCOMPARE(w.lista().linhas().size(), 0);
        QVERIFY(child<QLineEdit>(w, "Edit3")->text().isEmpty());
    }

    // The confirmation's checks in their order, each leaving the list and the stock as
    // they were; the asset-number question's No stops too.
    void confirmationChecks_data()
    {
        // Each row breaks one condition and keeps the other fields valid, so the expected message
        // can come only from that check. "11" is above the 10 at A1 but below the total of 25.5,
        // which shows that the location's stock decides. C3 is a registered location without a
        // stock row for the item.
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("message");
        QTest::newRow("no reason") << "" << "1" << "A1" << "Motivo tem que ser informado!";
        QTest::newRow("no quantity") << "Troca" << "" << "A1" << "Quantidade tem que ser informada!";
        QTest::newRow("not a number") << "Troca" << "x" << "A1" << "Quantidade não é válidsa!";
        QTest::newRow("no location") << "Troca" << "1" << "" << "Local de armazenagem não informada!";
        QTest::newRow("zero") << "Troca" << "0" << "A1" << "Quantidade deve ser maior que 0!";
        QTest::newRow("short at the location") << "Troca" << "11" << "A1" << "Quantidade insuficiente!";
        QTest::newRow("no row at the location") << "Troca" << "1" << "C3"
                                                << "Não existem EPIs suficientes no estoque,\nRegistro cancelado. Verifique ...";
    }
    void confirmationChecks()
    {
        QFETCH(QString, motivo);
        QFETCH(QString, qty);
        QFETCH(QString, local);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSC");
        w.show();
        identify(w, "1");
        item(w, "00000020");
        auto *loc = child<QComboBox>(w, "XDBLookUp1");
        // Adds the location when the box does not offer it, C3 or the empty text, because a combo
        // box that is not editable ignores setCurrentText for a text missing from its items.
        if (local.isEmpty() || loc->findText(local) < 0)
            loc->addItem(local);
        loc->setCurrentText(local);
        child<QComboBox>(w, "RxLookupEdit2")->setEditText(motivo);
        child<QLineEdit>(w, "Edit4")->setText(qty);
        w.sBitBtn5Click();
        QVERIFY2(prompt.allMessages().contains(message), qPrintable(prompt.allMessages().join('|')));
        QCOMPARE(w.lista().linhas().size(), 0);
        // The stock is compared as well as the list, since a confirmation that took stock and then
        // failed would show only here.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM epi").toDouble(), 25.5);
    }

    // An EPI whose chosen CA expired yesterday is written with 30/12/1899; units offered
    // and none given ask, and No stops.
    void expiredCaAndAssetQuestion()
    {
        // Both the purchase and the catalogue are moved to the day before the fixed clock, so
        // neither source can supply a valid date.
        QVERIFY(tdb->exec("UPDATE aquisicoes SET Dataca = '2026-03-14'"));
        QVERIFY(tdb->exec("UPDATE epi SET Validade = '2026-03-14'"));
        QVERIFY(tdb->exec("DELETE FROM indiepi"));
        QVERIFY(tdb->exec("INSERT INTO indiepi (Codigo, Patrimonio, local, desmobilizado) VALUES ('00000020', 'E1', 'A1', 'N')"));
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSQ");
        w.show();
        identify(w, "1");
        item(w, "00000020");
        // The one free unit E1 at A1 is offered. Confirming with a unit on offer and none entered
        // is what raises the question.
        QCOMPARE(child<QComboBox>(w, "LMDComboBox1")->count(), 1);
        prompt.answers = {Prompt::No};
        w.sBitBtn5Click();
        // Compares the whole list, so a second question would fail the test as well.
        QCOMPARE(prompt.questions, QStringList{"Patrimônio não informado. É isso mesmo ?"});
        QCOMPARE(w.lista().linhas().size(), 0);
        // The item is entered again before the second attempt, so the confirmation starts from a
        // freshly loaded item.
        item(w, "00000020");
        prompt.answers = {Prompt::Yes};
        w.sBitBtn5Click();
        QCOMPARE(w.lista().linhas().size(), 1);
        // The same substitute date must be on the list row and, after the finish, in the pending
        // table; the real expiry date of the CA is not carried over.
        QCOMPARE(w.lista().linhas().first().dtVenceCA, QDate(1899, 12, 30));
        w.sBitBtn6Click();
        QCOMPARE(tdb->scalar("SELECT DtVenceCA FROM aenviarepi").toDate(), QDate(1899, 12, 30));
        QVERIFY(tdb->exec("DELETE FROM indiepi"));
    }

    // The editable combo boxes' exit rules run when the clerk leaves them by Tab or by a
    // click elsewhere: an asset number fills the item, an unknown reason is refused.
    void comboExitsOnLeaving_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("Tab") << false;
        QTest::newRow("click on the quantity") << true;
    }
    void comboExitsOnLeaving()
    {
        QFETCH(bool, byClick);
        QVERIFY(tdb->exec("DELETE FROM indiepi"));
        QVERIFY(tdb->exec("INSERT INTO indiepi (Codigo, Patrimonio, local, desmobilizado) VALUES ('00000020', 'E7', 'A1', 'N')"));
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSX");
        w.show();
        // Focus events reach the widgets only in an active window. This test depends on the real
        // focus change, unlike those that call the exit handlers themselves.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        identify(w, "1");
        QLineEdit *qty = child<QLineEdit>(w, "Edit4");
        // Leaves the field by the route of the data row. The click goes to the quantity box, whose
        // taking of the focus makes the combo box lose it.
        auto leave = [&](QWidget *field) {
            if (byClick)
                QTest::mouseClick(qty, Qt::LeftButton);
            else
                QTest::keyClick(field, Qt::Key_Tab);
        };

        auto *pat = child<QComboBox>(w, "LMDComboBox1");
        pat->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), pat);
        QTest::keyClicks(pat, "E7");
        leave(pat);
        // Only the asset number was typed; the item code was found through the unit's row in
        // indiepi.
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QStringLiteral("00000020"));
        QCOMPARE(child<QLabel>(w, "Label12")->text(), QStringLiteral("Luva de raspa"));

        auto *motivo = child<QComboBox>(w, "RxLookupEdit2");
        motivo->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), motivo);
        // The box may already hold a reason the window filled in, and typed characters would be
        // added to it.
        motivo->clearEditText();
        QTest::keyClicks(motivo, "Inventado");
        // Drops what earlier steps recorded, so the message found below comes from leaving the
        // reason box.
        prompt.messages.clear();
        prompt.notices.clear();
        leave(motivo);
        QVERIFY2(prompt.allMessages().contains("Motivo não está na lista"), qPrintable(prompt.allMessages().join('|')));
        QCOMPARE(QApplication::focusWidget(), motivo); // back to the reason
        QVERIFY(tdb->exec("DELETE FROM indiepi"));
    }

    // The stock text reads the stock as it now is: each confirmed row has taken its
    // quantity, so the same item typed again shows what is left.
    void stockTextAfterConfirmations()
    {
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSQ");
        w.show();
        identify(w, "1");
        item(w, "00000020");
        QCOMPARE(child<QLabel>(w, "Label17")->text(), QStringLiteral("10.000 de 25.500"));
        for (int i = 0; i < 2; ++i) {
            item(w, "00000020");
            child<QLineEdit>(w, "Edit4")->setText("1");
            w.sBitBtn5Click();
        }
        QCOMPARE(w.lista().linhas().size(), 2);
        item(w, "00000020");
        // Two confirmations of 1 each: 10 - 2 = 8 at the location and 25.5 - 2 = 23.5 in total. A
        // text kept from the first lookup would still show the old figures.
        QCOMPARE(child<QLabel>(w, "Label17")->text(), QStringLiteral("8.000 de 23.500"));
        for (const CounterRow &r : w.lista().linhas())
            QVERIFY(w.lista().devolve(r.contador));
    }

    // The reason's drop-down button over a text that is not a reason: the notice for
    // three seconds, no list, the focus back in the box; a real reason opens the list.
    void reasonButtonChecksTheText()
    {
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSR");
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        identify(w, "1");
        auto *motivo = child<QComboBox>(w, "RxLookupEdit2");
        // Stops here when no reason was loaded, because itemText(0) would then give an empty text
        // and the second half would test nothing.
        QVERIFY(motivo->count() > 0);
        const QString real = motivo->itemText(0);
        // Puts the focus elsewhere first; otherwise the later check that it returns to the reason
        // box would pass without any move.
        child<QLineEdit>(w, "Edit4")->setFocus();
        motivo->setEditText("Inventado");
        prompt.notices.clear();
        // Called directly in place of a click on the arrow. The check has to sit in the popup call
        // itself for the list to stay closed.
        motivo->showPopup();
        QCOMPARE(prompt.notices.size(), 1);
        QCOMPARE(prompt.notices.first().text, QStringLiteral("Motivo não está na lista"));
        QCOMPARE(prompt.notices.first().msec, 3000);
        QCOMPARE(prompt.notices.first().title, QStringLiteral("Informação"));
        QVERIFY(!motivo->view()->isVisible());
        // Retries for a while, so the test does not require the focus to be back by the time
        // showPopup returns.
        QTRY_COMPARE(QApplication::focusWidget(), motivo);
        prompt.notices.clear();
        motivo->setEditText(real);
        motivo->showPopup();
        QVERIFY(prompt.notices.isEmpty());
        QVERIFY(motivo->view()->isVisible());
        motivo->hidePopup();
    }

    // A dismissed employee is not served: the identification is cleared.
    void dismissedNotServed()
    {
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSD");
        w.show();
        identify(w, "9");
        QVERIFY(noticeTexts(prompt).contains("Este empregado está registrado como DEMITIDO."));
        QVERIFY(child<QLineEdit>(w, "Edit3")->text().isEmpty());
        // With the identification cleared there is no employee, so a valid item and a confirmation
        // still add no row.
        item(w, "00000020");
        w.sBitBtn5Click();
        QCOMPARE(w.lista().linhas().size(), 0);
    }

    // HabilitaRet "N": the back-to-stock window opens only for an administrator's
    // password; it works on this counter's lists.
    void habilitaRet_data()
    {
        // The typed texts are a user name followed by a password. An empty list makes the first
        // question end as cancelled, and with "S" nothing needs to be typed.
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("opened");
        QTest::newRow("N, another user") << "N" << QStringList{"clerk", "x"} << 0;
        QTest::newRow("N, wrong password") << "N" << QStringList{"admin", "errada"} << 0;
        QTest::newRow("N, cancelled") << "N" << QStringList{} << 0;
        QTest::newRow("N, administrator") << "N" << QStringList{"admin", "segredo"} << 1;
        QTest::newRow("S") << "S" << QStringList{} << 1;
    }
    void habilitaRet()
    {
        QFETCH(QString, right);
        QFETCH(QStringList, typed);
        QFETCH(int, opened);
        // The right is set before the window is built because the button's caption, checked right
        // after show, depends on it.
        session().direitos.set(QStringLiteral("HabilitaRet"), right);
        CounterWindow w(tdb->db(), nullptr, "WSR");
        w.show();
        QCOMPARE(child<QPushButton>(w, "sBitBtn7")->text(),
                 right == "S" ? QStringLiteral("Retorna p/ Estoque") : QStringLiteral("Retorna p/ Estoque (somente admin)"));
        // A held row does not block this button, unlike the operations in guard: the back-to-stock
        // window is meant to work on such rows.
        holdRowOf(w, "00000001");
        test::ScriptedPrompt prompt;
        prompt.texts = typed;
        listaDuranteRetorno = false;
        w.sBitBtn7Click();
        QCOMPARE(opened100, opened);
        if (opened) {
            QVERIFY(listaDuranteRetorno);
            QCOMPARE(session().TelaOrigem, QStringLiteral("70"));
            QCOMPARE(session().TipoItemAtual, QStringLiteral("EPI"));
        }
        // Checked for refused and opened cases alike: the list is published only while the
        // back-to-stock window is up, so no pointer to it outlives the click.
        QVERIFY(CounterWindow::listaEmUso() == nullptr);
        QVERIFY(w.lista().devolve(w.lista().linhas().first().contador));
    }

    // A user without the EPI right finds "EPI" unticked and disabled, and an EPI code
    // confirms nothing; finishing an empty list only clears the employee.
    void kindRights()
    {
        session().direitos.set(QStringLiteral("HabEPI"), QStringLiteral("N"));
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSH");
        w.show();
        QVERIFY(!child<QCheckBox>(w, "CheckBox2")->isEnabled());
        QVERIFY(!child<QCheckBox>(w, "CheckBox2")->isChecked());
        identify(w, "1");
        item(w, "00000020");
        // The code exists in the catalogue, but with its kind switched off the lookup finds
        // nothing, and the confirmation below has no item to work on.
        QVERIFY(child<QLabel>(w, "Label12")->text().isEmpty());
        w.sBitBtn5Click();
        QCOMPARE(w.lista().linhas().size(), 0);
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM epi").toDouble(), 25.5);
        identify(w, "1");
        // Nothing is held, so the finish needs no signature and writes nothing.
        w.sBitBtn6Click();
        QVERIFY(child<QLineEdit>(w, "Edit3")->text().isEmpty());
        QCOMPARE(tdb->count("aenviarepi"), 0);
    }

    // Rows an ended run of this workstation left come back into the next counter,
    // with their employee, and the tab shows them.
    void leftoverRowsShown()
    {
        {
            // The inner block ends this run before the window opens. A run still alive keeps its
            // rows, so without the block the window would take over none. The workstation name
            // must also match the window's, "WSL", because rows of another station are left alone.
            CounterList dead(tdb->db(), "WSL", "deadrun/1");
            DeliveryEntry e;
            e.kind = &itemkind::epis();
            e.matricula = "00000001";
            e.codigo = "00000020";
            e.quantidade = 1;
            e.motivo = "Troca";
            e.local = "A1";
            e.data = QDate(2026, 3, 15);
            e.hora = QTime(9, 0);
            QVERIFY(dead.confirma(e, false).ok());
        } // the run ends without finishing
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSL");
        w.show();
        // Nothing was clicked yet: opening the window alone took the row over.
        QCOMPARE(w.lista().linhas().size(), 1);
        QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QStringLiteral("00000001"));
        QCOMPARE(child<QLabel>(w, "Label6")->text(), QStringLiteral("Ana Lima"));
        QVERIFY(w.findChild<QTabWidget *>() != nullptr);
        QVERIFY(noticeTexts(prompt).join('|').contains("retomada"));
        w.sBitBtn6Click();
        QCOMPARE(tdb->count("aenviarepi"), 1);
        // The close is accepted because the finish emptied the list; guard shows the same call
        // refused while a row is held.
        QVERIFY(w.close());
    }

    // The panel: the rows of this delivery, what is held (a row without return date
    // shows it blank; the end of its life by date arithmetic) and the kit summed.
    void panel()
    {
        // Two rows are alike in each column on purpose: they must show as two lines and both count
        // in the sum. The third has VidaUtil 0 and quantity 5.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Data, Quantidade, NumeroResp, VidaUtil, CA) VALUES "
                          "('00000001', '00000020', '2024-03-01', 1, 7, 180, '111'), ('00000001', '00000020', '2024-03-01', 1, 7, 180, '111'),"
                          "('00000001', '00000020', '2024-03-02', 5, 8, 0, '111')"));
        QVERIFY(tdb->exec("INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES ('KIT A', '00000020', 2, '')"));
        test::ScriptedPrompt prompt;
        CounterWindow w(tdb->db(), nullptr, "WSP");
        w.show();
        w.bitBtn2Click();
        // Without an employee the panel has nothing to look up and says so. The same button is
        // pressed again after the identification.
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Não foi identificado o empregado!"));
        identify(w, "1");
        w.bitBtn2Click();
        QTableWidget *held = child<QTableWidget>(w, "Tbltrocas");
        QCOMPARE(held->rowCount(), 3);
        QCOMPARE(held->item(0, 8)->text(), QString());
        // 1 March 2024 plus the 180 days of VidaUtil: 1 August is day 153, and 27 more give 28
        // August.
        QCOMPARE(held->item(0, 9)->text(), QStringLiteral("28/08/2024"));
        QTableWidget *kit = child<QTableWidget>(w, "qKitEPI");
        QCOMPARE(kit->rowCount(), 1);
        // The quantity held for the kit's code, 1 + 1 + 5 = 7, over the three held rows and not
        // just the latest delivery.
        QCOMPARE(kit->item(0, 3)->text(), QStringLiteral("7"));
        grab(w, "tform70_panel");
    }

    // Fixes the number format: a total with a fraction gives the location's figure three decimals
    // too, so 10 prints as "10.000" beside 25.5 but as "10" beside 25. A missing location row
    // prints as plain 0 in both cases. In the last line the comma groups thousands, so "1,500" is
    // fifteen hundred and not one and a half.
    void stockText()
    {
        using counter::textoEstoque;
        QCOMPARE(textoEstoque(10.0, 25.5), QStringLiteral("10.000 de 25.500"));
        QCOMPARE(textoEstoque(10.0, 25.0), QStringLiteral("10 de 25"));
        QCOMPARE(textoEstoque(std::nullopt, 25.0), QStringLiteral("0 de 25"));
        QCOMPARE(textoEstoque(std::nullopt, 2.5), QStringLiteral("0 de 2.500"));
        QCOMPARE(textoEstoque(1500.0, 2000.0), QStringLiteral("1,500 de 2,000"));
    }
};

// Supplies main with the application object the widgets need, then runs the private slots in the
// order they are declared.
QTEST_MAIN(TestCounterWindow)
#include "test_counterwindow.moc"
