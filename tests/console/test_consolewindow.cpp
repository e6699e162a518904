// The console's window as an administrator uses it, on two company databases: the run
// over the ticked companies, the discard rule, the item code, the six months, and every
// choice previewed (to PDF, read back) and exported (the workbook read back).
#include "console/ConsoleWindow.h"
#include "platform/Clock.h"
#include "shell/formats/DialogTexts.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Export.h"
#include "platform/spreadsheet/Opener.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "data/pickers/Pickers.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;

namespace {

// Takes the place of the program's file opener while it lives, so an exported workbook is recorded
// instead of being launched on the desktop. The destructor puts nullptr back, so a test keeps it
// as a local that outlives its exports.
class FakeOpener final : public sheet::Opener {
public:
    FakeOpener() { Opener::install(this); }
    ~FakeOpener() override { Opener::install(nullptr); }
    // Reporting success keeps the export on its normal path. Both ways of opening append to one
    // list, so a test can count exports without knowing which of the two was used.
    bool openDefault(const QString &path) override { opened << path; return true; }
    bool openOffice(const QString &path) override { opened << path; return true; }
    QStringList opened;
};

// One company entry for the list file. An empty user or password means the test server's own, so
// most tests give only a name and a database.
struct Block {
    QString name;
    QString database;
    QString user;
    QString password;
};

// Writes six lines per block: "#" plus the name, host, database, port, user, password. The name
// goes straight after the "#", so " Filial" becomes "# Filial" and an empty name leaves a bare
// "#". All six values go into one arg() call, so a "%" sequence inside a password is not taken for
// a placeholder.
QByteArray listFile(const QList<Block> &blocks)
{
    const db::Params p = test::serverParams();
    QByteArray out;
    for (const Block &b : blocks)
        out += QStringLiteral("#%1\n%2\n%3\n%4\n%5\n%6\n")
                   .arg(b.name, p.host, b.database, QString::number(p.port),
                        b.user.isEmpty() ? p.user : b.user, b.password.isEmpty() ? p.password : b.password)
                   .toUtf8();
    return out;
}

// Loaded into both databases, and the expected figures further down are worked out from these
// rows. EPI deliveries are 8 LUVA and 2 BOTA per company; the tool and misc deliveries are there
// to show they stay out of EPI figures. M2 has a delivery but no row in empregados, which gives
// the employee curve a matricula without a name. Changing a quantity, price or date here means
// recalculating reportsAndSheets_data and periodDates_data.
const char *const kFixture[] = {
    "INSERT INTO epi (Codigo, Nome, Unidade, UnitBase) VALUES ('00000001', 'LUVA', 'PAR', 2), ('00000002', 'BOTA', 'PAR', 5)",
    "INSERT INTO itens (Codigo, Nome, Unidade, UnitBase) VALUES ('00000011', 'ALICATE', 'UN', 7)",
    "INSERT INTO insumos (Codigo, Nome, Unidade, UnitBase) VALUES ('00000021', 'PILHA', 'UN', 1)",
    "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('M1', 'ANA', 'X')",
    "INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Quantidade, Data) VALUES"
    " ('M1', '00000001', 'E', 8, '2024-03-10'), ('M2', '00000002', 'E', 2, '2024-02-10'),"
    " ('M1', '00000011', 'F', 1, '2024-03-11'), ('M1', '00000021', 'I', 3, '2024-01-05')",
    "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000001', 'A', 12)",
};

} // namespace

// The two databases are filled once and shared by the tests, which only read them, so their order
// does not matter. Each test builds its own window through window() and reaches the widgets by
// object name; renaming a widget in the form breaks the lookups here.
class TestConsoleWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Exports go to the temporary folder, which is removed together with m_home.
        sheet::setExportFolder(m_home.path());
        qputenv("TAVELMOR_DEFAULT_DB_PASSWORD", "padrao");
        QVERIFY(m_a.isValid());
        QVERIFY(m_b.isValid());
        for (const char *sql : kFixture) {
            QVERIFY(m_a.exec(QString::fromUtf8(sql)));
            QVERIFY(m_b.exec(QString::fromUtf8(sql)));
        }
        // Makes the companies' stocks differ, 12 against 3, so a synthesis that read one company
        // twice would show. At the unit value of 2 that is 24.00 for Matriz and 6.00 for Norte,
        // 30.00 together.
        QVERIFY(m_b.exec(QStringLiteral("UPDATE estoquee SET Quantidade = 3")));
        Clock::install(&m_clock);
        // A modal picker would wait for a user and hang the run; this answers each one as
        // cancelled.
        pickers::setRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    // The clock, the picker runner and the preview handler are program-wide and outlast the single
    // tests. The clock has to be uninstalled here because it points at m_clock, a member of this
    // object.
    void cleanupTestCase()
    {
        Clock::install(nullptr);
        pickers::setRunner({});
        report::setPreviewHandler({});
    }

    // Every ticked entry is read by its number, "# Filial" too; a nameless block shifts nothing.
    void runReadsEveryTickedCompany()
    {
        test::ScriptedPrompt prompt;
        std::unique_ptr<ConsoleWindow> w = window({{QStringLiteral("Matriz"), m_a.name()},
                                                   {QString(), m_a.name()},
                                                   {QStringLiteral(" Filial"), m_b.name()}});
        // Three blocks give two entries, as the nameless one is not listed. List row 1 therefore
        // stands for the third block, and a run that used the list row as the block number would
        // open the wrong one.
        QCOMPARE(list(*w)->count(), 2);
        w->generate();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Finalização da geração da consulta. Já pode imprimir/exportar!"));
        QSet<QString> companies;
        for (const console::SummaryRow &r : w->summary().rows())
            companies.insert(r.empresa);
        QCOMPARE(companies, (QSet<QString>{QStringLiteral("Matriz"), QStringLiteral(" Filial")}));
        QVERIFY(button(*w, "sButton4")->isEnabled());
        QVERIFY(button(*w, "sButton3")->isEnabled());
        // The companies are read in list order, and the current one after the run is the last that
        // was read.
        QCOMPARE(w->currentCompany(), QStringLiteral(" Filial"));

        // Only the second ticked.
        list(*w)->item(0)->setCheckState(Qt::Unchecked);
        // The second run starts from an empty summary: if it added to the first, Matriz would
        // still be among the companies.
        w->generate();
        companies.clear();
        for (const console::SummaryRow &r : w->summary().rows())
            companies.insert(r.empresa);
        QCOMPARE(companies, QSet<QString>{QStringLiteral(" Filial")});
    }

    void noCompanyTicked()
    {
        test::ScriptedPrompt prompt;
        std::unique_ptr<ConsoleWindow> w = window({{QStringLiteral("Matriz"), m_a.name()}});
        list(*w)->item(0)->setCheckState(Qt::Unchecked);
        w->generate();
        // A run over no company is no error. It ends with the usual message, once, and only the
        // two buttons show that there is nothing to print or export.
        QCOMPARE(prompt.allMessages(), QStringList{QStringLiteral("Finalização da geração da consulta. Já pode imprimir/exportar!")});
        QVERIFY(!button(*w, "sButton4")->isEnabled());
        // The employee curve is built on the connection left from before.
        w->setChoice(ConsoleWindow::CurvaEmpregados);
        w->generate();
        QVERIFY(button(*w, "sButton4")->isEnabled());
        QVERIFY(button(*w, "sButton3")->isEnabled());
    }

    // A company that cannot be opened mid-run stops it with the database's error.
    void companyThatCannotBeOpened()
    {
        test::ScriptedPrompt prompt;
        std::unique_ptr<ConsoleWindow> w = window({{QStringLiteral("Matriz"), m_a.name()},
                                                   {QStringLiteral("Quebrada"), QStringLiteral("nao_existe_console")},
                                                   {QStringLiteral("Norte"), m_b.name()}});
        w->generate();
        // The error is the only message; the closing one must not follow it. Norte comes after the
        // broken entry and is not read, though it could be opened.
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY2(prompt.lastMessage().startsWith(QStringLiteral("Empresa Quebrada: ")), qPrintable(prompt.lastMessage()));
        QVERIFY(prompt.lastMessage().contains(QStringLiteral("nao_existe_console")));
        for (const console::SummaryRow &r : w->summary().rows())
            QCOMPARE(r.empresa, QStringLiteral("Matriz"));
        // The rows of Matriz, read before the failure, stay in the summary, but the buttons stay
        // off so that a partial result cannot be printed or exported.
        QVERIFY(!w->summary().isEmpty());
        QVERIFY(!button(*w, "sButton4")->isEnabled());
    }

    // The run never writes: an account that may only read does the whole of it.
    void readsWithAReadOnlyAccount()
    {
        // The process id keeps the account name apart from that of another test run on the same
        // server. The account that runs the tests needs the right to create users and to grant.
        const QString user = QStringLiteral("console_ro_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(m_a.exec(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'so-leitura'").arg(user)));
        // The grants for both databases go through m_a's connection; accounts belong to the
        // server, not to one database.
        for (const test::TestDatabase *d : {&m_a, &m_b})
            QVERIFY(m_a.exec(QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'127.0.0.1'").arg(d->name(), user)));
        test::ScriptedPrompt prompt;
        std::unique_ptr<ConsoleWindow> w = window({{QStringLiteral("Matriz"), m_a.name(), user, QStringLiteral("so-leitura")},
                                                   {QStringLiteral("Norte"), m_b.name(), user, QStringLiteral("so-leitura")}});
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
        FakeOpener opener;
        // Goes through the nine choices, 0 to 8, as CurvaEmpregados is the last. Each is
        // generated, previewed and exported, so a write in any of the three steps would be refused
        // by the server and show up as an extra message or a missing workbook.
        for (int c = 0; c <= ConsoleWindow::CurvaEmpregados; ++c) {
            w->setChoice(c);
            w->generate();
            w->showReport();
            w->exportSheet();
        }
        // Dropped before the comparisons, since a failing QCOMPARE returns at once and would leave
        // the account on the server.
        m_a.exec(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user));
        QCOMPARE(prompt.messages.size(), 9); // the closing message of each run, nothing else
        QCOMPARE(opener.opened.size(), 9);
    }

    // Which handler discards the results (RadioGroup3Click does not).
    void discardRule_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("discards");
        // Each name here must also be a key of the map in discardRule().
        for (const char *h : {"CheckBox1Click", "RadioGroup2Click", "RadioGroup1Click", "Edit1Enter", "SpeedButton1Click",
                              "SpeedButton2Click", "DateEdit1Exit", "DateEdit2Exit", "sCheckBox1Click"})
            QTest::newRow(h) << QString::fromLatin1(h) << true;
        QTest::newRow("RadioGroup3Click") << QStringLiteral("RadioGroup3Click") << false;
    }
    // Starts from a finished run, fires one handler and checks that the summary and both buttons
    // change together. Results that no longer match the criteria on screen must not stay
    // printable.
    void discardRule()
    {
        QFETCH(QString, handler);
        QFETCH(bool, discards);
        test::ScriptedPrompt prompt;
        std::unique_ptr<ConsoleWindow> w = window({{QStringLiteral("Matriz"), m_a.name()}});
        w->generate();
        QVERIFY(!w->summary().isEmpty());
        // Maps each handler name to the call that triggers it. A name without an entry would yield
        // an empty std::function, and calling that throws. Some handlers discard with nothing
        // really changed: leaving a date field counts although no date was typed, and pickItem
        // counts although the picker runner does not accept any dialog.
        const QHash<QString, std::function<void()>> handlers{
            {QStringLiteral("CheckBox1Click"), [&] { w->setPeriodOn(true); }},
            {QStringLiteral("RadioGroup2Click"), [&] { w->setItemSelection(true); }},
            {QStringLiteral("RadioGroup1Click"), [&] { w->setItemKind(1); }},
            {QStringLiteral("Edit1Enter"), [&] { w->enterItemCode(); }},
            {QStringLiteral("SpeedButton1Click"), [&] { w->pickItem(); }},
            {QStringLiteral("SpeedButton2Click"), [&] { w->findChild<QAbstractButton *>(QStringLiteral("SpeedButton2"))->click(); }},
            {QStringLiteral("DateEdit1Exit"), [&] { w->leaveStartDate(); }},
            {QStringLiteral("DateEdit2Exit"), [&] { w->leaveEndDate(); }},
            {QStringLiteral("sCheckBox1Click"), [&] { w->findChild<QAbstractButton *>(QStringLiteral("sCheckBox2"))->click(); }},
            {QStringLiteral("RadioGroup3Click"), [&] { w->setChoice(ConsoleWindow::Nome); }},
        };
        handlers.value(handler)();
        QCOMPARE(w->summary().isEmpty(), discards);
        QCOMPARE(button(*w, "sButton4")->isEnabled(), !discards);
        QCOMPARE(button(*w, "sButton3")->isEnabled(), !discards);
    }

    void itemCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // A short code is filled with zeros to the eight digits of the catalogue, so "1" finds
        // 00000001.
        QTest::newRow("registered, three digits") << "1" << "00000001" << "LUVA" << QString();
        QTest::newRow("\"Todos\"") << "Todos" << "Todos" << "Todos os itens" << "EPI não cadastrado!";
        QTest::newRow("not registered") << "999" << "Todos" << "Todos os itens" << "EPI não cadastrado!";
    }
    // Follows the user's order: item selection on, focus into the field, text, focus out. The
    // lookup happens on leaving, so the field, the name label and the message are compared only
    // after that.
    void itemCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        std::unique_ptr<ConsoleWindow> w = window({{QStringLiteral("Matriz"), m_a.name()}});
        w->setItemSelection(true);
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        w->enterItemCode();
        edit->setText(typed);
        w->leaveItemCode();
        QCOMPARE(edit->text(), code);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label12"))->text(), name);
        QCOMPARE(prompt.lastMessage(), message);
        if (message.isEmpty()) {
            // "Item selecionado" reads that item alone.
            w->generate();
            QCOMPARE(w->summary().rows().size(), 1);
            QCOMPARE(w->summary().rows().at(0).codigo, QStringLiteral("00000001"));
        }
    }

    // A period needs its start; an end before it (or none) becomes the start.
    void periodDates_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toAfter");
        QTest::addColumn<double>("entrega"); // of LUVA, delivered on 10/03/2024
        // The end is moved up to 10/03, which leaves a period of one day. Both ends are included,
        // so the delivery of 10/03 counts and LUVA shows 8.
        QTest::newRow("end before start") << "10/03/2024" << "01/03/2024" << "Finalização da geração da consulta. Já pode imprimir/exportar!"
                                          << "10/03/2024" << 8.0;
        // The missing end becomes 11/03, one day after the delivery, so the item is still listed
        // but with 0 delivered.
        QTest::newRow("no end") << "11/03/2024" << "" << "Finalização da geração da consulta. Já pode imprimir/exportar!"
                                << "11/03/2024" << 0.0;
        // Without a start nothing is read and the end date stays as typed. The -1 is no quantity;
        // it tells periodDates() to expect an empty summary.
        QTest::newRow("no start") << "" << "31/03/2024" << "Data inicial não informada!" << "31/03/2024" << -1.0;
    }
    void periodDates()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QFETCH(QString, toAfter);
        QFETCH(double, entrega);
        test::ScriptedPrompt prompt;
        std::unique_ptr<ConsoleWindow> w = window({{QStringLiteral("Matriz"), m_a.name()}});
        w->setPeriodOn(true);
        auto *d1 = w->findChild<QLineEdit *>(QStringLiteral("DateEdit1"));
        auto *d2 = w->findChild<QLineEdit *>(QStringLiteral("DateEdit2"));
        d1->setText(from);
        d2->setText(to);
        w->generate();
        QCOMPARE(prompt.lastMessage(), message);
        QCOMPARE(d2->text(), toAfter);
        if (entrega < 0) {
            QVERIFY(w->summary().isEmpty());
            return;
        }
        for (const console::SummaryRow &r : w->summary().rows())
            if (r.codigo == QLatin1String("00000001"))
                QCOMPARE(r.t[console::Entrega], entrega);
    }

    // The end date fixes the seven months; changing it moves them.
    void sixMonthsFromTheEndDate()
    {
        test::ScriptedPrompt prompt;
        std::unique_ptr<ConsoleWindow> w = window({{QStringLiteral("Matriz"), m_a.name()}});
        auto *d1 = w->findChild<QLineEdit *>(QStringLiteral("DateEdit1"));
        auto *d2 = w->findChild<QLineEdit *>(QStringLiteral("DateEdit2"));
        // Choosing the six months ticks the period and locks its box, then takes the dates from
        // the clock: 31/03/2024 gives March as the end month and a start six months earlier, on
        // 01/09/2023.
        w->setChoice(ConsoleWindow::Semestre);
        QVERIFY(w->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());
        QVERIFY(!w->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isEnabled());
        QCOMPARE(d1->text(), QStringLiteral("01/09/2023"));
        QCOMPARE(d2->text(), QStringLiteral("31/03/2024"));
        QStringList headings;
        // Index 6 is the oldest month and 1 the one before the end month, so counting down gives
        // the headings in calendar order.
        for (int k = 6; k >= 1; --k)
            headings << w->months().at(k).heading;
        QCOMPARE(headings, (QStringList{"SET/2023", "OUT/2023", "NOV/2023", "DEZ/2023", "JAN/2024", "FEV/2024"}));
        w->generate();
        QVERIFY(!w->summary().semester().isEmpty());
        // A day in mid-month is widened to the whole month: 15/01/2024 becomes 31/01/2024 and the
        // start moves to 01/07/2023. The figures read for the old months are dropped, as they
        // would stand under the wrong headings.
        d2->setText(QStringLiteral("15/01/2024"));
        w->leaveEndDate();
        QVERIFY(w->summary().semester().isEmpty());
        QCOMPARE(d1->text(), QStringLiteral("01/07/2023"));
        QCOMPARE(d2->text(), QStringLiteral("31/01/2024"));
        QCOMPARE(w->months().at(6).heading, QStringLiteral("JUL/2023"));
    }

    // Each choice previewed (saved as PDF and read back) and exported (read back).
    void reportsAndSheets_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("financial");
        QTest::addColumn<QStringList>("printed");  // texts the PDF shows
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("headings"); // the first headings of the sheet
        QTest::addColumn<QVariantList>("firstRow");
        // Texts shared by the four movement reports, choices 0 to 3. The 12.00 is the LUVA stock
        // of Matriz.
        const QStringList movement{"RELAÇÃO CONSOLIDADA COM INFORMAÇÕES DO ESTOQUE", "Página 1 de 1", "ENTRADAS", "SAÍDAS",
                                   "LUVA", "12.00"};
        QTest::newRow("0 Empresa/Código") << 0 << false << (movement + QStringList{"EMPRESA: Matriz", "DIF"}) << "TblResumo"
                                          << QStringList{"Empresa", "Código", "Descrição"}
                                          << QVariantList{"Matriz", "00000001", "LUVA"};
        // By name, BOTA comes before LUVA, so the first row is 00000002; by code it is 00000001.
        // The first data row is thus enough to tell the orders apart.
        QTest::newRow("1 Empresa/Nome") << 1 << false << movement << "TblResumo"
                                        << QStringList{"Empresa", "Código", "Descrição"}
                                        << QVariantList{"Matriz", "00000002", "BOTA"};
        QTest::newRow("2 Código") << 2 << false << (movement + QStringList{"EMPRESA"}) << "TblResumo"
                                  << QStringList{"Empresa", "Código"} << QVariantList{"Matriz", "00000001"};
        QTest::newRow("3 Nome") << 3 << false << movement << "TblResumo" << QStringList{"Empresa", "Código"}
                                << QVariantList{"Matriz", "00000002"};
        // Adds up both companies: LUVA 8 + 8 = 16 and BOTA 2 + 2 = 4, so LUVA has 16 of 20, or
        // 80.00 %, and BOTA brings the running share to 100.00 %. With the tool and misc
        // deliveries counted in, the share would be lower.
        QTest::newRow("4 Curva ABC") << 4 << false
                                     << QStringList{"CURVA ABC - FÍSICO", "Totais", "LUVA", "80.00 %", "100.00 %"}
                                     << "TblCurva" << QStringList{"Código", "Tipo", "Descrição", "Quantidade"}
                                     << QVariantList{"00000001", "E", "LUVA", 16.0};
        // Values are stock times unit value: 12 x 2 = 24.00 for Matriz, in column f01, and with
        // the 3 x 2 = 6.00 of Norte 30.00 in total. The legend ties the column numbers to the
        // company names.
        QTest::newRow("5 Síntese (código), financeira")
            << 5 << true << QStringList{"SÍNTESE DE ESTOQUE CONSOLIDADA - FINANCEIRO", "Legenda:", "01 - Matriz", "02 - Norte", "24.00", "30.00"}
            << "TblSintese" << QStringList{"Tipo", "Código", "Descrição", "Vl Unitário", "f01"}
            << QVariantList{"E", "00000001", "LUVA", 2.0, 24.0};
        QTest::newRow("6 Síntese (descrição)") << 6 << false << QStringList{"SÍNTESE DE ESTOQUE CONSOLIDADA - FÍSICO", "BOTA"}
                                               << "TblSintese" << QStringList{"Tipo", "Código"} << QVariantList{"E", "00000002"};
        // The average is taken over the six months before the end month: the 2 BOTA of February
        // give 2 / 6 = 0.33. The 8 LUVA were delivered in March, the end month itself.
        QTest::newRow("7 Seis meses") << 7 << false
                                      << QStringList{"RELAÇÃO DE ENTREGAS NOS ÚLTIMOS 6 (SEIS) MESES", "FEV/2024", "MÉDIA", "NO MÊS", "0.33"}
                                      << "TblSemestre" << QStringList{"Empresa", "Tipo", "Código", "Descrição"}
                                      << QVariantList{"Matriz", "E", "00000002", "BOTA"};
        // M1 has 8 because only EPI deliveries count, not the tool or the 3 misc items. N/C is
        // expected in print because M2 is not in empregados.
        QTest::newRow("8 Curva ABC empregados") << 8 << false
                                                << QStringList{"CURVA ABC EMPREGADOS - FÍSICO", "MATRÍCULA", "ANA", "N/C"}
                                                << "tblCurvaEmpregado" << QStringList{"matricula", "nome", "quantidade"}
                                                << QVariantList{"M1", "ANA", 8.0};
    }
    void reportsAndSheets()
    {
        QFETCH(int, choice);
        QFETCH(bool, financial);
        QFETCH(QStringList, printed);
        QFETCH(QString, sheet);
        QFETCH(QStringList, headings);
        QFETCH(QVariantList, firstRow);
        test::ScriptedPrompt prompt;
        FakeOpener opener;
        std::unique_ptr<ConsoleWindow> w = window({{QStringLiteral("Matriz"), m_a.name()}, {QStringLiteral("Norte"), m_b.name()}});
        const QString pdf = m_home.filePath(QStringLiteral("choice%1.pdf").arg(choice));
        // The preview is saved as a PDF instead of opening a window. A failing QVERIFY in here
        // leaves only the lambda; the test is marked as failed but goes on to the reading below.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { QVERIFY(report::savePdf(r, pdf)); });
        w->setChoice(choice);
        // Set before the run, as a user would, and only for the row that expects money instead of
        // quantities.
        if (financial)
            w->findChild<QAbstractButton *>(QStringLiteral("RadioGroup4_1"))->click();
        if (choice == ConsoleWindow::CurvaEmpregados)
            list(*w)->item(1)->setCheckState(Qt::Unchecked); // the curve reads the company connected last
        w->generate();
        w->showReport();
        QString error;
        QStringList words;
        // The PDF gives single words, so they are joined with one blank each to let expected texts
        // of several words, such as "EMPRESA: Matriz", be found.
        for (const test::PdfWord &word : test::pdfWords(pdf, &error))
            words << word.text;
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString text = words.join(QLatin1Char(' '));
        for (const QString &t : printed)
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in: ") + text.left(600)));
        QVERIFY(test::pdfOverlaps(pdf).isEmpty());

        // Exports the same run that was previewed, without a new generate(), so the sheet and the
        // PDF come from the same rows.
        w->exportSheet();
        QCOMPARE(opener.opened.size(), 1);
        auto reader = sheet::openWorkbook(w->lastExport(), &error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->sheetNames().value(0), sheet);
        QVector<sheet::CellRow> rows;
        QVERIFY(reader->readAll(0, &rows, &error));
        // Row 0 holds the headings and row 1 the first item, so fewer than two rows means that no
        // data was exported.
        QVERIFY(rows.size() >= 2);
        for (int i = 0; i < headings.size(); ++i)
            QCOMPARE(rows.at(0).value(i).toString(), headings.at(i));
        // Compared as variants, not as text: quantities and values are expected as numbers, codes
        // as text with their leading zeros.
        for (int i = 0; i < firstRow.size(); ++i)
            QCOMPARE(rows.at(1).value(i), firstRow.at(i));
    }

    // The company list in two columns; the window keeps its width when "Item
    // selecionado" shows its panel; a port that is no number is said in Portuguese;
    // the window bar shows "Pranvesta" alone and the boxes are the main program's.
    void layoutPortAndNames()
    {
        test::ScriptedPrompt prompt;
        QList<Block> blocks;
        for (int i = 1; i <= 5; ++i)
            blocks.append({QStringLiteral("Empresa %1").arg(i), m_a.name()});
        std::unique_ptr<ConsoleWindow> w = window(blocks);
        w->show();
        // The list gets its real geometry only once the window is on screen, so measuring before
        // that would give meaningless positions.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QListWidget *l = list(*w);
        // Low enough that the five entries do not fit into one column and have to wrap into the
        // second.
        l->setFixedHeight(90);
        QApplication::processEvents();
        const int half = l->viewport()->width() / 2;
        QSet<int> columns;
        for (int i = 0; i < l->count(); ++i) {
            const QRect r = l->visualItemRect(l->item(i));
            // The item rectangles move with scrolling; adding the scroll position gives the place
            // within the whole list. The extra pixel in the width check allows for the halved
            // width being rounded down.
            columns.insert(r.left() + l->horizontalScrollBar()->value());
            QVERIFY2(r.width() <= half + 1, qPrintable(QString::number(r.width())));
        }
        QCOMPARE(columns, (QSet<int>{0, half}));
        // Column-wise, in entry order: the second column goes on from the first.
        QVERIFY(l->visualItemRect(l->item(0)).left() < l->visualItemRect(l->item(l->count() - 1)).left());

        const int width = w->width();
        w->setItemSelection(true);
        // A name far wider than the panel: the label must not push the window wider, neither when
        // the panel appears nor when it goes away.
        w->findChild<QLabel *>(QStringLiteral("Label12"))->setText(QString(50, u'W'));
        QApplication::processEvents();
        QCOMPARE(w->width(), width);
        w->setItemSelection(false);
        QApplication::processEvents();
        QCOMPARE(w->width(), width);

        zodi::ConnectionSettings bad;
        bad.server = QStringLiteral("127.0.0.1");
        // The blank inside makes the port no number. The text is quoted in the message as typed,
        // so the user can find it in the settings.
        bad.port = QStringLiteral("33 480");
        console::ConsoleConnection conn;
        QCOMPARE(conn.connect(bad).error, QStringLiteral("'33 480' não é um número válido."));

        // Kept for the end of the test because it changes program-wide state: afterwards the
        // current prompt is the Portuguese one and no longer the scripted one.
        setUpConsoleProgram();
        QCOMPARE(w->windowTitle(), QStringLiteral("Pranvesta"));
        QCOMPARE(w->windowIconText(), QStringLiteral("Pranvesta - Múltiplas Bases"));
        // Without a display name of its own the desktop adds nothing to the caption.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Pranvesta"));
        QVERIFY(dynamic_cast<dialogs::PortuguesePrompt *>(&Prompt::current()));
    }

private:
    // Writes both settings files anew and returns a started window. The main settings point at
    // m_a, whatever the blocks say; the blocks only make up the company list. Truncating matters
    // because the tests share the two file names, and a shorter list would otherwise keep the tail
    // of a longer one.
    std::unique_ptr<ConsoleWindow> window(const QList<Block> &blocks)
    {
        const db::Params p = test::serverParams();
        const QString zodi = m_home.filePath(QStringLiteral("Zodi.ini"));
        QFile z(zodi);
        z.open(QIODevice::WriteOnly | QIODevice::Truncate);
        z.write(QStringLiteral("[BASE DE DADOS]\r\nDataBase=%1\r\nServer=%2\r\nPorta=%3\r\nUserID=%4\r\nPassword=%5\r\n"
                               "[Skin]\r\nSkin=none\r\n")
                    .arg(m_a.name(), p.host, QString::number(p.port), p.user, p.password).toLatin1());
        z.close();
        const QString cfg = m_home.filePath(QStringLiteral("Configura.cfg"));
        QFile c(cfg);
        c.open(QIODevice::WriteOnly | QIODevice::Truncate);
        c.write(listFile(blocks));
        c.close();
        auto w = std::make_unique<ConsoleWindow>();
        // The paths and the time limit have to be set before start(), which works with the files
        // just written.
        w->setSettingsPaths(zodi, cfg);
        w->connection().setLimitMs(5000);
        w->start();
        return w;
    }
    // Returns nullptr if the form has no such object, and the callers use the result unchecked, so
    // the name has to match the form.
    static QListWidget *list(ConsoleWindow &w) { return w.findChild<QListWidget *>(QStringLiteral("CheckListBox1")); }
    static QPushButton *button(ConsoleWindow &w, const char *name)
    {
        return w.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    QTemporaryDir m_home;
    // The last day of March 2024 is the "today" behind the month headings and the default dates in
    // sixMonthsFromTheEndDate and the six months report. Another date would change both.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 31), QTime(10, 30))};
    test::TestDatabase m_a{QStringLiteral("a")};
    test::TestDatabase m_b{QStringLiteral("b")};
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestConsoleWindow)
#include "test_consolewindow.moc"
