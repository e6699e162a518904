// Configura.cfg and the company choice window.
#include "shell/company/CompanyChoiceWindow.h"
#include "shell/company/CompanyList.h"
#include "shell/session/Session.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tav;

// Follows a company list from bytes to session: parse and read turn Configura.cfg into entries,
// CompanyChoiceWindow offers the named ones, and applyChoice copies the chosen one into the
// Session. An entry without a database gets the default connection and leaves EmpresaEscolhida at
// 0. The tests cover malformed and missing lists, file permissions, the window's size and its two
// buttons. Lists are built in memory or in temporary folders, and a scripted prompt records the
// messages.
class TestCompany : public QObject {
    Q_OBJECT
private slots:
    // Fixes the default password through the environment, so that choice can expect padrao when
    // the defaults apply.
    void initTestCase() { qputenv("TAVELMOR_DEFAULT_DB_PASSWORD", "padrao"); }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("firstBlock"); // host, database, port, user, password
        QTest::addColumn<int>("ignored");

        QTest::newRow("empty") << QByteArray() << QStringList() << QStringList() << 0;
        QTest::newRow("no block") << QByteArray("notas\r\nsem blocos\r\n") << QStringList() << QStringList() << 0;
        QTest::newRow("notes before, CRLF")
            << QByteArray("administrador: ver abaixo\r\n#Alfa\r\nsrv1\r\nalfa\r\n3306\r\nu1\r\np1\r\n#Beta\r\nsrv2\r\nbeta\r\n3307\r\nu2\r\np2\r\n")
            << QStringList{"Alfa", "Beta"} << QStringList{"srv1", "alfa", "3306", "u1", "p1"} << 0;
        // Spaces are kept in names and values alike; trimming would alter a password that begins
        // or ends with a space.
        QTest::newRow("values untrimmed, LF")
            << QByteArray("# Alfa \n srv \nalfa\n3306\nu\n senha com espaço \n")
            << QStringList{" Alfa "} << QStringList{" srv ", "alfa", "3306", "u", " senha com espaço "} << 0;
        // Lines absent at the end of the file become empty fields, and the block is still listed.
        QTest::newRow("cut short at the end")
            << QByteArray("#Alfa\r\nsrv\r\nalfa\r\n") << QStringList{"Alfa"}
            << QStringList{"srv", "alfa", "", "", ""} << 0;
        // The five lines after a name are taken by position, so a # there is part of the value and
        // does not open a new block.
        QTest::newRow("password beginning with #")
            << QByteArray("#Alfa\nsrv\nalfa\n3306\nu\n#segredo\n#Beta\nh\nb\n1\nu\np\n")
            << QStringList{"Alfa", "Beta"} << QStringList{"srv", "alfa", "3306", "u", "#segredo"} << 0;
        // parse keeps the nameless block; it is the window that leaves it out, as windowFlow
        // shows.
        QTest::newRow("block without a name")
            << QByteArray("#\nh0\nd0\n1\nu\np\n#Beta\nh\nb\n1\nu\np\n")
            << QStringList{"", "Beta"} << QStringList{"h0", "d0", "1", "u", "p"} << 0;
        // The bytes e7 and e3 are ç and ã in Latin-1 and would not be valid as UTF-8 here.
        QTest::newRow("latin1 name") << QByteArray("#Constru\xe7\xe3o\nh\nd\n1\nu\np\n")
                                     << QStringList{QStringLiteral("Construção")} << QStringList{"h", "d", "1", "u", "p"} << 0;
        QByteArray many;
        QStringList manyNames;
        // Of 32 blocks the first 30 are kept and the last 2 are counted as ignored, so names are
        // collected up to E30.
        for (int i = 1; i <= 32; ++i) {
            many += "#E" + QByteArray::number(i) + "\nh\nd\n1\nu\np\n";
            if (i <= 30)
                manyNames << QStringLiteral("E%1").arg(i);
        }
        QTest::newRow("more than 30 blocks") << many << manyNames << QStringList{"h", "d", "1", "u", "p"} << 2;
    }
    void parse()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, names);
        QFETCH(QStringList, firstBlock);
        const company::List l = company::parse(content);
        QStringList got;
        for (const company::Entry &e : l.entries)
            got << e.name;
        QCOMPARE(got, names);
        // Rows that expect no block leave this list empty, and calling first on their empty
        // entries would be invalid.
        if (!firstBlock.isEmpty()) {
            const company::Entry &e = l.entries.first();
            QCOMPARE((QStringList{e.host, e.database, e.port, e.user, e.password}), firstBlock);
        }
        QTEST(l.blocksIgnored, "ignored");
    }

    // A missing list is reported through exists, and the choice ends as Closed without showing the
    // window for an answer.
    void missingFile()
    {
        const company::List l = company::read(QStringLiteral("/nonexistent/Configura.cfg"));
        QVERIFY(!l.exists);
        QVERIFY(l.entries.isEmpty());
        Session s;
        QCOMPARE(chooseCompany(s, nullptr, QStringLiteral("/nonexistent/Configura.cfg")),
                 CompanyChoiceWindow::Outcome::Closed);
    }

    void unreadableFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Configura.cfg"));
        // A folder with the file's name exists but cannot be opened as a file, and this holds
        // whatever rights the test user has.
        QVERIFY(QDir().mkdir(path)); // there, but no file to read
        const company::List l = company::read(path);
        QVERIFY(l.exists);
        QVERIFY(!l.readable);
        test::ScriptedPrompt prompt;
        Session s;
        QCOMPARE(chooseCompany(s, nullptr, path), CompanyChoiceWindow::Outcome::Closed);
        // Unlike some silent endings, an unreadable list must be explained to the user by exactly
        // one message.
        QCOMPARE(prompt.messages.size(), 1);
    }

    // Reading the list closes it to other users: it holds every company's password.
    void listTightenedToOwner()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Configura.cfg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#Matriz\r\nlocalhost\r\nmatriz\r\n3306\r\nroot\r\nsegredo\r\n");
        // Closing flushes the text to disk before read opens the same path.
        f.close();
        // Starts with read rights for group and others, so the comparison below can show that read
        // took them away.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
        const company::List l = company::read(path);
        QCOMPARE(l.entries.size(), 1);
        QCOMPARE(l.entries.first().password, QStringLiteral("segredo"));
        // Qt reports the rights of the current user beside those of the owner. The test owns the
        // file, so both pairs appear in the expected value.
        QCOMPARE(QFile::permissions(path),
                 QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                          | QFileDevice::WriteUser));
    }

    void choice()
    {
        Session s;
        company::applyChoice({"Alfa", "srv", "alfa", "3307", "u", "p"}, s);
        QCOMPARE(s.EmpresaAcesso, QStringLiteral("Alfa"));
        QCOMPARE(s.BaseDados, QStringLiteral("alfa"));
        QCOMPARE(s.ServidorBanco, QStringLiteral("srv"));
        QCOMPARE(s.PortaBanco, QStringLiteral("3307"));
        QCOMPARE(s.EmpresaEscolhida, 1);
        // A block without a database falls back to the defaults and is not "chosen".
        company::applyChoice({"Vazia", "srv", "  ", "9", "u", "p"}, s);
        QCOMPARE(s.EmpresaAcesso, QStringLiteral("Vazia"));
        QCOMPARE(s.BaseDados, QStringLiteral("tavelmor"));
        QCOMPARE(s.ServidorBanco, QStringLiteral("localhost"));
        QCOMPARE(s.PortaBanco, QStringLiteral("3306"));
        QCOMPARE(s.UsuarioBanco, QStringLiteral("root"));
        QCOMPARE(s.SenhaBanco, QStringLiteral("padrao"));
        // The same session held 1 after the first choice, so this also shows that the flag is
        // cleared again.
        QCOMPARE(s.EmpresaEscolhida, 0);
    }

    void windowSizes_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("height");
        // One and two companies share the smallest height; beyond that the group grows with the
        // list.
        QTest::newRow("1") << 1 << 60;
        QTest::newRow("2") << 2 << 60;
        QTest::newRow("5") << 5 << 120;
        QTest::newRow("30") << 30 << 420;
    }
    void windowSizes()
    {
        QFETCH(int, blocks);
        company::List l;
        for (int i = 0; i < blocks; ++i)
            l.entries << company::Entry{QStringLiteral("Empresa %1").arg(i + 1), "h", "d", "1", "u", "p"};
        Session s;
        CompanyChoiceWindow w(l, s);
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("TForm48"));
        QCOMPARE(w.width(), 372);
        // Compares with the height column of the current row.
        QTEST(w.radioGroup()->height(), "height");
        QCOMPARE(w.radioGroup()->findChildren<QRadioButton *>().size(), blocks);
        // Leaves a picture of the five-company window in the working directory.
        if (blocks == 5)
            w.grab().save(QStringLiteral("company_choice.png"));
    }

    // A company name as long as a list block holds is shown whole: the window widens.
    void longNameReadsWhole()
    {
        company::List l;
        l.entries << company::Entry{QStringLiteral("Companhia Brasileira de Montagens Industriais Ltda"), "h", "d", "1", "u", "p"}
                  << company::Entry{QStringLiteral("Alfa"), "h", "d", "1", "u", "p"};
        Session s;
        CompanyChoiceWindow w(l, s);
        w.show();
        // Waits until the window is on screen, so the layout has settled before widths and
        // positions are read.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.width() > 372);
        // A button as wide as its size hint shows its full text, and lying inside the group means
        // that it is not clipped by the frame.
        for (QRadioButton *b : w.radioGroup()->findChildren<QRadioButton *>())
            QVERIFY2(b->width() >= b->sizeHint().width() && w.radioGroup()->rect().contains(b->geometry()),
                     qPrintable(b->text()));
    }

    void windowFlow()
    {
        // Three entries: 0 has no name, 1 is complete, 2 has an empty database line. Two buttons
        // are therefore expected for entries 1 and 2.
        const company::List l = company::parse(
            "#\nh0\nd0\n1\nu\np\n#Alfa\nsrv\nalfa\n3307\nua\npa\n#Sem base\nsrv\n\n3306\nu\np\n");
        Session s;
        test::ScriptedPrompt prompt;
        CompanyChoiceWindow w(l, s);
        w.show();
        const QList<QRadioButton *> items = w.radioGroup()->findChildren<QRadioButton *>();
        QCOMPARE(items.size(), 2); // the nameless block is not listed
        QCOMPARE(items[0]->text(), QStringLiteral("Alfa"));

        // "Acessa" without a choice keeps the window open.
        QTest::mouseClick(w.acessaButton(), Qt::LeftButton);
        QCOMPARE(prompt.lastMessage(), company::selectCompanyMessage());
        QCOMPARE(w.outcome(), CompanyChoiceWindow::Outcome::Closed);
        QVERIFY(w.isVisible());

        // A block without a database says so and stays chosen.
        QTest::mouseClick(items[1], Qt::LeftButton, {}, QPoint(8, items[1]->height() / 2));
        QCOMPARE(prompt.lastMessage(), company::notConfiguredMessage());
        // The answer is the position in the parsed list and not among the buttons: the second
        // button stands for entry 2.
        QCOMPARE(w.chosenEntry(), 2);

        // The listed name keeps its own block's settings.
        QTest::mouseClick(items[0], Qt::LeftButton, {}, QPoint(8, items[0]->height() / 2));
        QTest::mouseClick(w.acessaButton(), Qt::LeftButton);
        QCOMPARE(w.outcome(), CompanyChoiceWindow::Outcome::Chosen);
        QCOMPARE(s.BaseDados, QStringLiteral("alfa"));
        QCOMPARE(s.PortaBanco, QStringLiteral("3307"));
        QCOMPARE(s.SenhaBanco, QStringLiteral("pa"));
        QCOMPARE(s.EmpresaEscolhida, 1);
        QVERIFY(!w.isVisible());
    }

    void encerraAndEnter()
    {
        const company::List l = company::parse("#Alfa\nsrv\nalfa\n3307\nua\npa\n");
        Session s;
        CompanyChoiceWindow w(l, s);
        w.show();
        // Keyboard focus works within the active window, so it is activated before the button
        // takes focus.
        QApplication::setActiveWindow(&w);
        auto *item = w.radioGroup()->findChild<QRadioButton *>();
        item->setFocus();
        QTest::keyClick(item, Qt::Key_Return);
        // Return moves on from the button. The check fails just when the button is still the
        // application's focus widget.
        QVERIFY(!item->hasFocus() || !QApplication::focusWidget() || QApplication::focusWidget() != item);
        // Return on a company must not accept it; Closed is the outcome the window holds until a
        // button decides.
        QCOMPARE(w.outcome(), CompanyChoiceWindow::Outcome::Closed);
        QTest::mouseClick(w.encerraButton(), Qt::LeftButton);
        QCOMPARE(w.outcome(), CompanyChoiceWindow::Outcome::Quit);
        // Leaving through this button applies nothing, so the session's database is still empty.
        QCOMPARE(s.BaseDados, QString());
    }
};

QTEST_MAIN(TestCompany)
#include "test_company.moc"
