// The return-term window and the term-texts window as a clerk uses them: the look-up,
// the issue for one employee and for all, the consultation, the kind boxes; the texts
// saved without touching a column changed elsewhere, the titles and the "T" buttons.
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "shell/settings/ZodiSettings.h"
#include "terms/returnterms/windows/ReturnTermWindow.h"
#include "terms/returnterms/windows/TermTextsWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/terms/TermFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::terms;

// Drives the two windows over one seeded test database and compares the rows, counters, tab
// captions and titles they leave behind. The first step fixes the clock, turns the report preview
// into a PDF writer and gives tickets no printer; the last one takes these hooks out again. Before
// each test the return, history and voucher tables are emptied, both counters go back to 0 and the
// ini file is removed, so the first term of a test has number 1. The empresa table is not reset: a
// test that changes it hands the change on to the next.
class TestReturnTermWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void returnWindowLooksUpIssuesAndResets();
    void returnWindowKindsAndConsultation();
    void textsKeepWhatOthersChanged();
    void titlesAndDefaults();

private:
    // Saves a picture of the window when TERMS_SHOT_DIR names a folder. Without the variable it
    // does nothing, and no test result depends on the picture.
    template <class W> void shot(W &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TERMS_SHOT_DIR");
        if (!dir.isEmpty())
            w.grab().save(dir + "/" + name + ".png");
    }
    // Inserts one pending return for an employee. The item column differs by table, so its name is
    // passed in; extra is SQL text for the Vale column, and when it is empty the column is left
    // out of the statement. With extra "2" the statement ends in "Contrato, Vale) VALUES (...,
    // 'C1', 2)". Values go in between plain quotes, so they must not hold a quote themselves.
    void addReturn(const QString &table, const QString &codeColumn, const QString &m, const QString &code,
                   const QString &extra = QString())
    {
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO %1 (Matricula, %2, Quantidade, Data, Hora, Motivo, Local, "
                                          "Contrato%3) VALUES ('%4', '%5', 1, '2026-12-10', '14:00:00', 'Fim de obra', "
                                          "'Almoxarifado Central', 'C1'%6)")
                               .arg(table, codeColumn, extra.isEmpty() ? QString() : QStringLiteral(", Vale"), m, code,
                                    extra.isEmpty() ? QString() : QStringLiteral(", ") + extra)));
    }
    QString iniPath() const { return m_dir.filePath("Zodi.ini"); }
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_dir;
    int m_previews = 0;
    // Lent by address to the platform clock, so it has to live until cleanupTestCase installs
    // nullptr.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 19), QTime(9, 50))};
};

void TestReturnTermWindows::initTestCase()
{
    m_db = new test::TestDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(test::seedTermStore(*m_db));
    // A second company beside the seeded one. It gives the navigator somewhere to move to and
    // gives the save test a row to rename.
    QVERIFY(m_db->exec("INSERT INTO empresa (Empresa, TermoEPI) VALUES ('OUTRA SA', 'texto da outra')"));
    Clock::install(&m_clock);
    // Rendering each report to p1.pdf, p2.pdf and so on runs the whole report code without opening
    // a window. The counter lets a test tell a print from a refusal.
    report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
        ++m_previews;
        report::savePdf(r, m_dir.filePath(QString("p%1.pdf").arg(m_previews)));
    });
    // An empty pointer tells the caller that no printer was chosen.
    setTicketPrinterChooser([](QWidget *) { return std::unique_ptr<QPrinter>(); });
    session() = Session();
    // The texts window is expected to open on this company, and the UPDATE statements of the tests
    // find its row by the same name.
    session().NomeEmpresaPrincipal = "ACME Obras";
}

void TestReturnTermWindows::cleanupTestCase()
{
    // The preview handler captures this, so it has to go before the test object does.
    report::setPreviewHandler({});
    setTicketPrinterChooser({});
    Clock::install(nullptr);
    delete m_db;
}

void TestReturnTermWindows::init()
{
    for (const char *t : {"devolveepi", "devolucao", "devolveinsumos", "histepi", "histdev", "vales", "registrode_epi",
                          "registrosdevresp", "reginsumos"})
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1").arg(t)));
    // The tests compare issued numbers with 1, which holds only while both counters start from 0.
    QVERIFY(m_db->exec("UPDATE numeros SET NumeroDevol = 0, NumeroTermoDevIns = 0"));
    QFile::remove(iniPath());
    m_previews = 0;
}

void TestReturnTermWindows::returnWindowLooksUpIssuesAndResets()
{
    // The Vale value is what makes this issue touch vales: one row there must carry the return
    // number 1 afterwards.
    addReturn("devolveepi", "Codigo", "00000001", "E0000001", "2");
    addReturn("devolveepi", "Codigo", "00000002", "E0000002");
    addReturn("devolveinsumos", "Codigo", "00000002", "I0000001");
    test::ScriptedPrompt prompt;
    ReturnTermWindow w(m_db->db(), nullptr, iniPath());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    shot(w, "TForm68");
    // The captions count the pending rows of all employees before one is chosen: two EPI rows of
    // two employees give "(2)". A kind without rows shows no number.
    QCOMPARE(w.tabs()->tabText(0), QString("EPIs (2)"));
    QCOMPARE(w.tabs()->tabText(1), QString("Ferramentas"));
    QCOMPARE(w.tabs()->tabText(2), QString("Itens diversos (1)"));
    auto *edit = w.findChild<QLineEdit *>("Edit1");
    edit->setText("1");
    w.localizaEmpregado();
    QCOMPARE(edit->text(), QString("00000001"));
    QCOMPARE(w.findChild<QLabel *>("Label3")->text(), QString("ANA SOUZA"));
    QVERIFY(w.temPendencia());
    w.findChild<QPlainTextEdit *>("Memo1")->setPlainText("linha 1\nlinha 2");
    // Answers are queued before the click, because the question is asked while the click is still
    // being handled.
    prompt.answers = {Prompt::Yes};
    w.findChild<QPushButton *>("sButton1")->click();
    QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.allMessages().join('|')));
    QCOMPARE(prompt.questions, QStringList{"Deseja realmente imprimir o termo ?"});
    // The line break of the observation is dropped without a blank, so "linha 1" and "linha 2" are
    // stored as "linha 1linha 2".
    QCOMPARE(m_db->count("registrode_epi", "Tipo = 'D' AND Numero = 1 AND Observacoes = 'linha 1linha 2'"), 1);
    QCOMPARE(m_db->count("vales", "NumeroDevol = 1"), 1);
    QCOMPARE(m_previews, 1);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(w.tabs()->tabText(0), QString("EPIs (1)"));
    // Answered No: nothing issued, the window reset all the same.
    edit->setText("2");
    prompt.answers = {Prompt::No};
    w.imprimeTermo();
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(test::counter(*m_db, "NumeroDevol"), 1);
    // "Todos" of misc items, from its page.
    w.findChild<QCheckBox *>("CheckBox3")->click();
    QCOMPARE(w.tabs()->currentIndex(), 2);
    edit->setText("2");
    prompt.answers = {Prompt::Yes};
    w.imprimeTodos();
    // Misc returns are numbered by a counter of their own: NumeroDevol already stands at 1 from
    // the EPI term, and this term still gets 1.
    QCOMPARE(m_db->count("devolveinsumos", "NumeroTermo = 1"), 1);
    QCOMPARE(m_db->count("reginsumos", "Tipo = 'D' AND Numero = 1"), 1);
    QCOMPARE(w.tabs()->tabText(2), QString("Itens diversos"));
    // No employee typed.
    edit->clear();
    w.imprimeTermo();
    QCOMPARE(prompt.lastMessage(), QString("Deve ser informado o empregado"));
    w.imprimeTodos();
    QCOMPARE(prompt.lastMessage(), QString("Deve ser informado o empregado"));
}

void TestReturnTermWindows::returnWindowKindsAndConsultation()
{
    addReturn("devolucao", "Ferramenta", "00000001", "F0000001");
    test::ScriptedPrompt prompt;
    ReturnTermWindow w(m_db->db(), nullptr, iniPath());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *epi = w.findChild<QCheckBox *>("CheckBox1");
    auto *tools = w.findChild<QCheckBox *>("CheckBox2");
    QVERIFY(epi->isChecked());
    // The kind boxes exclude one another when one is ticked, yet clicking the ticked one clears
    // it, which the end of this test uses to reach a state without a kind.
    tools->click();
    QVERIFY(!epi->isChecked() && tools->isChecked());
    QCOMPARE(w.tabs()->currentIndex(), 1);
    // The page change ticks its kind.
    w.tabs()->setCurrentIndex(0);
    QVERIFY(epi->isChecked() && !tools->isChecked());
    // Theft titles for "Roubo" and "Diária"; the ticket boxes hide with "Diária".
    QCOMPARE(w.title(Kind::Tools), QString("TERMO DE DEVOLUÇÃO - FERRAMENTA"));
    // The radio buttons are reached through the parent of the first one found and picked by
    // position. Index 2 must give the theft title and hide Panel1, index 0 must bring the panel
    // back.
    w.findChild<QRadioButton *>()->parentWidget()->findChildren<QRadioButton *>().at(2)->click();
    QCOMPARE(w.title(Kind::Tools), QString("TERMO DE ROUBO - FERRAMENTA"));
    QVERIFY(w.findChild<QWidget *>("Panel1")->isHidden());
    w.findChild<QRadioButton *>()->parentWidget()->findChildren<QRadioButton *>().at(0)->click();
    QVERIFY(!w.findChild<QWidget *>("Panel1")->isHidden());
    // Consultation: prints, changes nothing.
    tools->click();
    auto *edit = w.findChild<QLineEdit *>("Edit1");
    edit->setText("00000001");
    w.consulta();
    QCOMPARE(m_previews, 1);
    // A consultation takes no number and leaves the return pending, so the counter stays at 0 and
    // the row is still in devolucao.
    QCOMPARE(test::counter(*m_db, "NumeroDevol"), 0);
    QCOMPARE(m_db->count("devolucao"), 1);
    QCOMPARE(edit->text(), QString("00000001")); // not reset
    // No kind ticked: nothing prints or is written.
    tools->click();
    QVERIFY(!epi->isChecked() && !tools->isChecked());
    w.consulta();
    // Yes is queued so that the missing print cannot be put down to a refused question.
    prompt.answers = {Prompt::Yes};
    w.imprimeTermo();
    QCOMPARE(m_previews, 1);
    QCOMPARE(test::counter(*m_db, "NumeroDevol"), 0);
}

void TestReturnTermWindows::textsKeepWhatOthersChanged()
{
    QVERIFY(m_db->exec("UPDATE empresa SET TermoDesconto = 'desconto antigo', TermoEPIR = 'devolução antiga' "
                       "WHERE Empresa = 'ACME Obras'"));
    test::ScriptedPrompt prompt;
    auto *w = new TermTextsWindow(m_db->db(), nullptr, iniPath());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    shot(*w, "TForm58");
    QCOMPARE(w->company(), QString("ACME Obras"));
    QCOMPARE(w->textBox("TermoEPIR")->toPlainText(), QString("devolução antiga"));
    // The voucher window changes its text meanwhile.
    QVERIFY(m_db->exec("UPDATE empresa SET TermoDesconto = 'desconto novo' WHERE Empresa = 'ACME Obras'"));
    // Only this box is edited. The window still holds the old TermoDesconto it loaded, so writing
    // back every column would undo the newer text; the save has to compare with what was loaded.
    w->textBox("TermoEPIR")->setPlainText("devolução\nnova");
    w->findChild<QPushButton *>("sButton1")->click();
    QVERIFY(prompt.messages.isEmpty());
    QCOMPARE(m_db->scalar("SELECT TermoDesconto FROM empresa WHERE Empresa = 'ACME Obras'").toString(),
             QString("desconto novo"));
    QCOMPARE(m_db->scalar("SELECT TermoEPIR FROM empresa WHERE Empresa = 'ACME Obras'").toString(),
             QString("devolução\nnova"));
    // A row gone meanwhile: the failure is said, the window stays open when the user wants.
    TermTexts texts(m_db->db());
    TextMap loaded;
    QVERIFY(texts.load("OUTRA SA", &loaded));
    TextMap edited = loaded;
    edited["TermoBio"] = "bio";
    // Renaming the row makes it vanish for a save that looks it up by the old name, and the save
    // must report that instead of succeeding with no row changed.
    QVERIFY(m_db->exec("UPDATE empresa SET Empresa = 'OUTRA LTDA' WHERE Empresa = 'OUTRA SA'"));
    QString error;
    QVERIFY(!texts.save("OUTRA SA", loaded, edited, &error));
    QVERIFY(error.contains("OUTRA SA"));
    QVERIFY(texts.save("OUTRA LTDA", loaded, loaded, &error)); // nothing changed, nothing written
    // The name is put back because titlesAndDefaults moves to this company and init does not
    // restore empresa.
    QVERIFY(m_db->exec("UPDATE empresa SET Empresa = 'OUTRA SA' WHERE Empresa = 'OUTRA LTDA'"));
}

void TestReturnTermWindows::titlesAndDefaults()
{
    test::ScriptedPrompt prompt;
    // Several companies have to be switched on before the window is built for the navigator to
    // show. The session is shared by the tests, so the last line clears the flag.
    session().parametros.MultiplasEmpresas = "S";
    auto *w = new TermTextsWindow(m_db->db(), nullptr, iniPath());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    {
        // A file without [Titulo]: the fifteen keys are written with their defaults.
        zodi::ZodiFile ini(iniPath());
        for (const QString &key : zodi::termTitleKeys())
            QCOMPARE(ini.value("Titulo", key), zodi::termTitleDefault(key));
        QCOMPARE(ini.value("Titulo", "DespDIV"), QString("TERMO DE DEVOLUÇÃO - ITENS DIVERSOS"));
    }
    QVERIFY(w->findChild<QWidget *>("DBNavigator1")->isVisibleTo(w));
    w->findChild<QToolButton *>("SpeedButton2")->click();
    const QStringList lines = w->textBox("TermoEPI")->toPlainText().split('\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).startsWith(QString(10, ' ') + "De acordo"));
    QVERIFY(lines.at(3).startsWith(QString(10, ' ') + "Tenho"));
    // Two different edits: a blank title is stored blank and falls back to its default on the next
    // load, while a typed title is kept as it is.
    w->titleBox("RouboEPI")->clear();
    w->titleBox("DevEPI")->setText("MEU TÍTULO");
    // The navigator saves before it moves to the next company.
    w->moveCompany(1);
    QCOMPARE(w->company(), QString("OUTRA SA"));
    QCOMPARE(w->textBox("TermoEPI")->toPlainText(), QString("texto da outra"));
    QVERIFY(m_db->scalar("SELECT TermoEPI FROM empresa WHERE Empresa = 'ACME Obras'").toString().startsWith(QString(10, ' ')));
    w->close();
    QVERIFY(prompt.messages.isEmpty());
    {
        zodi::ZodiFile ini(iniPath());
        QCOMPARE(ini.value("Titulo", "DevEPI"), QString("MEU TÍTULO"));
        QCOMPARE(ini.value("Titulo", "RouboEPI"), QString());
    }
    // The next reader restores the blank one.
    QCOMPARE(TermTexts::loadTitles(iniPath()).value("RouboEPI"), QString("TERMO DE ROUBO - EPI"));
    session().parametros.MultiplasEmpresas.clear();
}

QTEST_MAIN(TestReturnTermWindows)
#include "tst_returntermwindows.moc"
