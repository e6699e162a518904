// The three term windows as a clerk uses them: the issue window's lists, options and
// buttons, the one-employee window with its settings titles, and the reprint window.
// TERMS_SHOT_DIR keeps a picture of each window for a look.
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "shell/session/Session.h"
#include "terms/windows/SingleTermWindow.h"
#include "terms/windows/TermIssueWindow.h"
#include "terms/windows/TermReprintWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/terms/TermFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::terms;

// One database serves all the cases, and init() empties the term rows before each. The cases that
// issue terms expect their first number to be 1, so they rely on that clearing and not on the
// order they run in.
class TestTermWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void issueWindowListsIssuesAndResets();
    void issueWindowOptionsExcludeEachOther();
    void singleWindowTitlesAndKind();
    void reprintWindowChoosesAndStores();

private:
    // Without TERMS_SHOT_DIR this does nothing. The result of save() is not looked at, so a folder
    // that cannot be written never fails a case.
    template <class W> void shot(W &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TERMS_SHOT_DIR");
        if (!dir.isEmpty())
            w.grab().save(dir + "/" + name + ".png");
    }
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_dir;
    int m_previews = 0;
    FixedClock m_clock{QDateTime(QDate(2026, 12, 19), QTime(7, 50))};
};

void TestTermWindows::initTestCase()
{
    // Opened under Qt's default connection name, so a query built without naming a connection
    // reaches the test database too.
    m_db = new test::TestDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(test::seedTermStore(*m_db));
    QVERIFY(m_db->exec("INSERT INTO kitferramentas (Kit) VALUES ('KIT SOLDA'), ('KIT PINTURA')"));
    Clock::install(&m_clock);
    // Stands in for the preview window: it counts the report and renders it to a PDF. The counter
    // goes up before the name is built, so the first is p1.pdf. As init() zeroes the counter, each
    // case writes over the files of the one before.
    report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
        ++m_previews;
        report::savePdf(r, m_dir.filePath(QString("p%1.pdf").arg(m_previews)));
    });
    // The chooser hands back a null printer, so no case depends on the printers of the machine.
    setTicketPrinterChooser([](QWidget *) { return std::unique_ptr<QPrinter>(); });
    session() = Session();
    session().NomeEmpresaPrincipal = "ACME Obras";
}

void TestTermWindows::cleanupTestCase()
{
    // The preview handler captures this and the clock is a member, so both are taken out before
    // the test object goes away.
    report::setPreviewHandler({});
    setTicketPrinterChooser({});
    Clock::install(nullptr);
    delete m_db;
}

void TestTermWindows::init()
{
    QVERIFY(test::clearTermRows(*m_db));
    m_previews = 0;
}

void TestTermWindows::issueWindowListsIssuesAndResets()
{
    // Two employees have one EPI each and the second also has a misc item, which gives the counts
    // 2 and 1 on the tabs. No tool is pending, and that tab shows its bare name instead of a zero.
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 1));
    QVERIFY(test::addPendingEpi(*m_db, "00000002", "E0000002", 1));
    QVERIFY(test::addPendingMisc(*m_db, "00000002", "I0000001", 1, "0"));
    test::ScriptedPrompt prompt;
    TermIssueWindow w(m_db->db());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    shot(w, "TForm67");
    QCOMPARE(w.tabs()->tabText(0), QString("EPIs (2)"));
    QCOMPARE(w.tabs()->tabText(1), QString("Ferramentas"));
    QCOMPARE(w.tabs()->tabText(2), QString("Itens diversos (1)"));
    auto *edit = w.findChild<QLineEdit *>("Edit1");
    edit->setText("1");
    // Looks the employee up from the typed number, first filling it with zeros to eight digits:
    // "1" becomes "00000001".
    w.verificaPendentes();
    QCOMPARE(edit->text(), QString("00000001"));
    QCOMPARE(w.findChild<QLabel *>("Label4")->text(), QString("ANA SOUZA"));
    QVERIFY(w.temPendentes());
    w.findChild<QPlainTextEdit *>("Memo1")->setPlainText("obs da janela");
    prompt.answers = {Prompt::Yes};
    w.findChild<QPushButton *>("sButton1")->click();
    QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.allMessages().join('|')));
    QCOMPARE(prompt.questions, QStringList{"Deseja realmente imprimir o termo ?"});
    QCOMPARE(m_db->count("registrode_epi", "Numero = 1 AND Matricula = '00000001' AND Observacoes = 'obs da janela'"), 1);
    QCOMPARE(m_previews, 1);
    QVERIFY(edit->text().isEmpty()); // the window resets
    // Only the first employee's line got its term, so of the two pending one is left.
    QCOMPARE(w.tabs()->tabText(0), QString("EPIs (1)"));
    // Consultation with nothing pending for the kind does nothing; an unknown number says so.
    edit->setText("77");
    w.consulta();
    QCOMPARE(prompt.lastMessage(), QString("Matrícula não encontrada"));
    // "Impressão Geral" of misc items: the 0-numbered line gets its term.
    w.findChild<QCheckBox *>("CheckBox5")->click();
    QCOMPARE(w.tabs()->currentIndex(), 2);
    prompt.answers = {Prompt::Yes};
    w.impressaoGeral();
    // The EPI term above already took number 1, so a 1 here also shows that misc terms are
    // numbered on a count of their own.
    QCOMPARE(m_db->count("saidainsumos", "NumeroTermo = 1"), 1);
    QCOMPARE(w.tabs()->tabText(2), QString("Itens diversos"));
    // "Imprimir" without an employee.
    edit->clear();
    w.imprimir();
    QCOMPARE(prompt.lastMessage(), QString("Deve ser informado o empregado"));
}

void TestTermWindows::issueWindowOptionsExcludeEachOther()
{
    TermIssueWindow w(m_db->db());
    w.show();
    auto box = [&](const char *n) { return w.findChild<QCheckBox *>(n); };
    // Goes along the chain 3, 9, 13, 11: each box checked must clear the one checked just before
    // it.
    box("CheckBox3")->setChecked(true);
    box("CheckBox9")->setChecked(true);
    QVERIFY(!box("CheckBox3")->isChecked());
    box("CheckBox13")->setChecked(true);
    QVERIFY(!box("CheckBox9")->isChecked());
    box("CheckBox11")->setChecked(true);
    QVERIFY(!box("CheckBox13")->isChecked());
    box("CheckBox4")->setChecked(true); // the direct print combines with any
    QVERIFY(box("CheckBox11")->isChecked());
    // isVisible() is true only when the parents are shown as well, hence the show() before it.
    QVERIFY(box("CheckBox12")->isVisible()); // opcaovalor "S"
    // click() and not setChecked(): it also emits clicked(), as the user's mouse would. The kind
    // boxes 1, 2 and 5 exclude each other, and the choice brings its tab forward.
    box("CheckBox2")->click();
    QVERIFY(!box("CheckBox1")->isChecked() && !box("CheckBox5")->isChecked());
    QCOMPARE(w.tabs()->currentIndex(), 1);
}

void TestTermWindows::singleWindowTitlesAndKind()
{
    // The settings file covers three cases: a title that is set (RespDIV), one left empty
    // (RespEPI) and the others missing.
    const QString ini = m_dir.filePath("Zodi.ini");
    {
        // The inner block closes the file, so its text is on disk before the window reads it.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Titulo]\r\nRespDIV=TERMO DE ENTREGA DE DIVERSOS\r\nRespEPI=\r\n");
    }
    QVERIFY(test::addPendingMisc(*m_db, "00000001", "I0000001", 2));
    // Set before the window is built, which takes its kind from the session: "I" must leave
    // CheckBox5 checked.
    session().TipoItemAtual = "I";
    test::ScriptedPrompt prompt;
    SingleTermWindow w(m_db->db(), nullptr, [] { return QStringLiteral("00000001"); }, ini);
    QCOMPARE(w.title("RespDIV"), QString("TERMO DE ENTREGA DE DIVERSOS"));
    QCOMPARE(w.title("RespEPI"), QString("TERMO DE RESPONSABILIDADE - EPI"));
    // The file is read back to see that the window completed it: the empty RespEPI now holds its
    // default text, and for the missing titles it is enough that the key is there.
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    for (const char *k : {"RespEPI=TERMO DE RESPONSABILIDADE - EPI", "RouboDIV=", "DevDIV_E=", "DespDIV="})
        QVERIFY2(text.contains(k), k);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    shot(w, "TForm154");
    QVERIFY(w.findChild<QCheckBox *>("CheckBox5")->isChecked());
    QCOMPARE(w.findChild<QLabel *>("DBText2")->text(), QString("ANA SOUZA"));
    prompt.answers = {Prompt::Yes};
    w.imprime();
    QCOMPARE(m_db->count("reginsumos", "Numero = 1"), 1);
    QCOMPARE(m_db->count("saidainsumos", "NumeroTermo = 1 AND valordia = 0.1"), 1);
    QCOMPARE(m_db->count("historicoenvios", "NumeroTermo = 1 AND valordia = 0.1"), 1);
    // The item already has its term, so a second run finds nothing to issue. The counter staying
    // at 1 shows that the refused run used up no number.
    w.imprime();
    QCOMPARE(prompt.lastMessage(), QString("Não existe itens para emissão de termo!"));
    QCOMPARE(test::counter(*m_db, "NumeroTermoEntIns"), 1);
    session().TipoItemAtual.clear();
}

void TestTermWindows::reprintWindowChoosesAndStores()
{
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 1));
    {
        // The term to reprint is made by the issuer directly, with no window: number 1, with the
        // observation "antiga".
        TermIssuer issuer(m_db->db(), Origin::Issue);
        IssueOptions o;
        o.observacoes = "antiga";
        QCOMPARE(issuer.emiteTermos({"00000001"}, Mode::Issue, o, {}).numbers, QVector<int>{1});
    }
    // Zeroed again after issuing, so that the count checked below is of the reprint alone.
    m_previews = 0;
    test::ScriptedPrompt prompt;
    TermReprintWindow w(m_db->db(), nullptr, [] { return QStringLiteral("00000001"); });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    shot(w, "TForm61");
    QCOMPARE(w.matricula()->text(), QString("00000001"));
    QCOMPARE(w.tabs()->tabText(0), QString("EPIs (1)"));
    // Picks the first line of the first tab, which must bring the term's number and its stored
    // observation into the fields.
    w.escolhe(0, 0);
    QCOMPARE(w.numero()->value(), 1);
    QCOMPARE(w.observacoes()->toPlainText(), QString("antiga"));
    // Quotes and a line break must come back from the database exactly as typed, so the text
    // cannot be pasted raw into the SQL.
    w.observacoes()->setPlainText("nova \"obs\"\nlinha 2");
    w.imprimir();
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_db->scalar("SELECT Observacoes FROM registrode_epi WHERE Numero = 1").toString(),
             QString("nova \"obs\"\nlinha 2"));
    // Reprinting keeps the term's number: the counter is still at the 1 that issuing left.
    QCOMPARE(test::counter(*m_db, "NumeroResp"), 1);
    // Another number clears the observation; an unknown employee is refused.
    w.numero()->setValue(9);
    w.saiNumero();
    QVERIFY(w.observacoes()->toPlainText().isEmpty());
    w.matricula()->setText("12");
    w.entraMatricula();
    // The number is filled to eight digits even though the employee is then refused.
    QCOMPARE(w.matricula()->text(), QString("00000012"));
    QCOMPARE(prompt.lastMessage(), QString("Empregado não cadastrado"));
}

QTEST_MAIN(TestTermWindows)
#include "tst_termwindows.moc"
