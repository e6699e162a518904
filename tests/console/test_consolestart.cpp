// The console's start: Zodi.ini and Configura.cfg as read, the companies kept under
// their entry numbers, the start connection, a silent server, Enter.
#include "console/ConsoleWindow.h"
#include "console/core/ConsoleSettings.h"
#include "platform/IniFile.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;

namespace {
// Each test writes its settings files into a temporary directory, points a ConsoleWindow at them
// and looks at what the window made of them. Paths and time limits are set before start(), since
// start() reads the files and tries the connection. Where messages matter, a ScriptedPrompt is
// created before the window and collects them, so silence can be checked as well as text. The test
// of the Enter key shows the window instead of calling start(). One real database is shared by the
// class, while the other database names exist only as text in the files.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Closed by its destructor, so the bytes are on disk before the window reads the path.
    QFile f(path);
    // On failure this returns from the helper only; the calling test is marked failed but runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Host and user come from the test server. Database, port and password are separate arguments, so
// a test can leave one blank or point to another port.
QByteArray zodiText(const db::Params &p, const QString &database, const QString &port, const QString &password,
                    const QString &skin = QStringLiteral("none"))
{
    // All six values are filled in by a single arg() call, so a percent sign inside a password is
    // not taken for a placeholder.
    return QStringLiteral("[BASE DE DADOS]\r\nDataBase=%1\r\nServer=%2\r\nPorta=%3\r\nUserID=%4\r\nPassword=%5\r\n"
                          "[Skin]\r\nSkin=%6\r\n")
        .arg(database, p.host, port, p.user, password, skin)
        .toLatin1();
}
} // namespace

class TestConsoleStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_db.isValid());
        // The two passwords play different parts in the blank Password row: the connection must
        // carry the second one, and the file must end up with the first.
        qputenv("TAVELMOR_DEFAULT_DB_PASSWORD", "padrao-da-instalacao");
        qputenv("TAVELMOR_CONSOLE_DB_PASSWORD", test::serverParams().password.toLatin1());
    }

    // What the console takes from the two files.
    void readsSettingsAndCompanies_data()
    {
        QTest::addColumn<QByteArray>("zodi");
        QTest::addColumn<QByteArray>("list"); // empty: no list file
        QTest::addColumn<QStringList>("listed");   // check-list entries
        QTest::addColumn<QList<int>>("numbers");   // their company numbers
        QTest::addColumn<QString>("startDatabase");
        QTest::addColumn<QString>("startPort");
        QTest::addColumn<QString>("filePort");     // Porta in the file afterwards
        QTest::addColumn<QString>("filePassword"); // Password in the file afterwards

        const db::Params p = test::serverParams();
        const QString port = QString::number(p.port);
        const QByteArray zodi = zodiText(p, QStringLiteral("base_zodi"), port, p.password);
        // Blanks surround the values on purpose of the check: " base_a" is expected back as
        // "base_a", so the reader has to trim the lines of a block.
        const QByteArray block = QStringLiteral("  %1  \n %2\n%3 \n %4\n%5  \n").arg(p.host, QStringLiteral("base_a"),
                                                                                 port, p.user, p.password).toLatin1();
        // The second and third blocks carry no stray blanks and differ only in the database name.
        const QByteArray blockB = QStringLiteral("%1\nbase_b\n%2\n%3\n%4\n").arg(p.host, port, p.user, p.password).toLatin1();
        const QByteArray blockC = QStringLiteral("%1\nbase_c\n%2\n%3\n%4\n").arg(p.host, port, p.user, p.password).toLatin1();

        // Without a list the window offers a single entry with a fixed name and number 1, and
        // connects to the database of Zodi.ini.
        QTest::newRow("no list file") << zodi << QByteArray() << QStringList{QStringLiteral("Empresa principal")}
                                      << QList<int>{1} << QStringLiteral("base_zodi") << port << port << p.password;
        // The loose line before the first # belongs to no block and is ignored, and CRLF and LF
        // endings are mixed. The start database is base_a, so the first block takes precedence
        // over Zodi.ini.
        QTest::newRow("three blocks")
            << zodi << QByteArray("linha solta\r\n#Matriz\r\n" + block + "#Norte\n" + blockB + "#Sul\n" + blockC)
            << QStringList{QStringLiteral("Matriz"), QStringLiteral("Norte"), QStringLiteral("Sul")}
            << QList<int>{1, 2, 3} << QStringLiteral("base_a") << port << port << p.password;
        // The block without a name is not listed but still uses up its number: Sul keeps 3 and
        // does not move up to 2.
        QTest::newRow("nameless block in the middle")
            << zodi << QByteArray("#Matriz\n" + block + "#\n" + blockB + "#Sul\n" + blockC)
            << QStringList{QStringLiteral("Matriz"), QStringLiteral("Sul")} << QList<int>{1, 3}
            << QStringLiteral("base_a") << port << port << p.password;
        // Unlike the values inside a block, a name keeps its leading blank.
        QTest::newRow("name beginning with a blank")
            << zodi << QByteArray("#Matriz\n" + block + "# Filial\n" + blockB)
            << QStringList{QStringLiteral("Matriz"), QStringLiteral(" Filial")} << QList<int>{1, 2}
            << QStringLiteral("base_a") << port << port << p.password;
        // A blank port becomes 3306 both in the connection and in the file.
        QTest::newRow("blank Porta")
            << zodiText(p, QStringLiteral("base_zodi"), QString(), p.password) << QByteArray()
            << QStringList{QStringLiteral("Empresa principal")} << QList<int>{1} << QStringLiteral("base_zodi")
            << QStringLiteral("3306") << QStringLiteral("3306") << p.password;
        // The file receives the default password, while the connection uses the console's own.
        QTest::newRow("blank Password: fallback used, default written")
            << zodiText(p, QStringLiteral("base_zodi"), port, QString()) << QByteArray()
            << QStringList{QStringLiteral("Empresa principal")} << QList<int>{1} << QStringLiteral("base_zodi")
            << port << port << QStringLiteral("padrao-da-instalacao");
    }
    // Runs one start for each data row, then compares the check list, the connection the window
    // chose and the settings file as it stands afterwards. Whether the database opened is not
    // checked here.
    void readsSettingsAndCompanies()
    {
        QFETCH(QByteArray, zodi);
        QFETCH(QByteArray, list);
        QFETCH(QStringList, listed);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, startDatabase);
        QFETCH(QString, startPort);
        QFETCH(QString, filePort);
        QFETCH(QString, filePassword);

        QTemporaryDir dir;
        const QString zodiPath = dir.filePath(QStringLiteral("Zodi.ini"));
        const QString listPath = dir.filePath(QStringLiteral("Configura.cfg"));
        writeFile(zodiPath, zodi);
        // An empty value leaves the path without a file, which is not the same as a list file with
        // nothing in it.
        if (!list.isEmpty())
            writeFile(listPath, list);

        test::ScriptedPrompt prompt;
        ConsoleWindow w;
        w.setSettingsPaths(zodiPath, listPath);
        w.connection().setLimitMs(5000);
        w.start();

        // Found by object name, so renaming the widget in the window breaks this lookup.
        auto *box = w.findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
        QVERIFY(box);
        QStringList names;
        QList<int> nums;
        for (int i = 0; i < box->count(); ++i) {
            names << box->item(i)->text();
            // The company number travels in the item's user data because the row cannot give it:
            // with a nameless block in the middle, Sul is in row 1 but has number 3.
            nums << box->item(i)->data(Qt::UserRole).toInt();
            QCOMPARE(box->item(i)->checkState(), Qt::Checked);
        }
        QCOMPARE(names, listed);
        QCOMPARE(nums, numbers);
        QCOMPARE(w.currentConnection().database, startDatabase);
        QCOMPARE(w.currentConnection().port, startPort);
        // The console's fallback, never the file's default, is what it tries.
        if (list.isEmpty())
            QCOMPARE(w.currentConnection().password, test::serverParams().password);
        // Loaded again from disk after start(), so these checks see what the window wrote back and
        // not what it holds in memory.
        IniFile ini(zodiPath);
        QVERIFY(ini.load());
        QCOMPARE(ini.value(QStringLiteral("BASE DE DADOS"), QStringLiteral("Porta")), filePort);
        QCOMPARE(ini.value(QStringLiteral("BASE DE DADOS"), QStringLiteral("Password")), filePassword);
        // The skin sits in another section and has to survive the rewriting of port and password.
        QCOMPARE(ini.value(QStringLiteral("Skin"), QStringLiteral("Skin")), QStringLiteral("none"));
        // Start-up errors are silent.
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.allMessages().join(QLatin1Char('|'))));
    }

    // A start database that opens gives the EPI list; one that does not is silent.
    void startsOnEntryOne()
    {
        QVERIFY(m_db.exec(QStringLiteral("INSERT INTO epi (Codigo, Nome) VALUES ('00000007', 'LUVA')")));
        QTemporaryDir dir;
        const db::Params p = test::serverParams();
        const QString zodiPath = dir.filePath(QStringLiteral("Zodi.ini"));
        // Zodi.ini names a database that does not exist while the list names the real one, so an
        // open connection proves that the list's first entry was used.
        writeFile(zodiPath, zodiText(p, QStringLiteral("nao_existe"), QString::number(p.port), p.password));
        const QString listPath = dir.filePath(QStringLiteral("Configura.cfg"));
        writeFile(listPath, QStringLiteral("#Matriz\n%1\n%2\n%3\n%4\n%5\n")
                                .arg(p.host, m_db.name(), QString::number(p.port), p.user, p.password).toLatin1());
        test::ScriptedPrompt prompt;
        {
            // The inner scope destroys the first window and its connection before the second one
            // starts.
            ConsoleWindow w;
            w.setSettingsPaths(zodiPath, listPath);
            w.start();
            QVERIFY(w.connection().isOpen());
            QCOMPARE(w.items().name(QStringLiteral("00000007")), QStringLiteral("LUVA"));
        }
        // Without the list, the Zodi.ini database does not exist: nothing is said.
        QFile::remove(listPath);
        // Same paths as before, but with the list gone only Zodi.ini is left to supply the
        // connection.
        ConsoleWindow w;
        w.setSettingsPaths(zodiPath, listPath);
        w.start();
        QVERIFY(!w.connection().isOpen());
        QCOMPARE(w.items().size(), 0);
        // A missing database leaves the program running with an empty item list; only the
        // unanswered connection of the next test ends it.
        QVERIFY(!w.ended());
        // The prompt outlives both windows, so this covers the successful start as well as the
        // failed one.
        QVERIFY(prompt.messages.isEmpty());
    }

    // A server that accepts and never greets: the two messages, and the program ends.
    void silentServerEndsTheProgram()
    {
        QTcpServer silent; // connections wait in the backlog, unanswered
        // Without a port argument the system picks a free one, which serverPort() then reports for
        // the settings file. The TCP connection itself succeeds, so the client is left waiting for
        // a greeting.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QTemporaryDir dir;
        const db::Params p = test::serverParams();
        const QString zodiPath = dir.filePath(QStringLiteral("Zodi.ini"));
        writeFile(zodiPath, zodiText(p, QStringLiteral("mudo"), QString::number(silent.serverPort()), p.password));
        test::ScriptedPrompt prompt;
        ConsoleWindow w;
        w.setSettingsPaths(zodiPath, dir.filePath(QStringLiteral("Configura.cfg")));
        // 300 ms keeps the wait short; the 5000 ms allowed below leave room for a slow machine and
        // still show that the limit worked.
        w.connection().setLimitMs(300);
        QElapsedTimer t;
        t.start();
        w.start();
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(w.ended());
        // Both texts and their order are fixed: first the timeout, then the failure with the
        // database name from the file, here "mudo".
        QCOMPARE(prompt.allMessages(),
                 (QStringList{QStringLiteral("Esgotado o tempo para conexão a base de dados!"),
                              QStringLiteral("Base de dados mudo não pode ser aberta!")}));
    }

    // Enter moves on and presses nothing.
    void enterMovesToTheNextField()
    {
        QTemporaryDir dir;
        const db::Params p = test::serverParams();
        const QString zodiPath = dir.filePath(QStringLiteral("Zodi.ini"));
        writeFile(zodiPath, zodiText(p, m_db.name(), QString::number(p.port), p.password));
        ConsoleWindow w;
        w.setSettingsPaths(zodiPath, dir.filePath(QStringLiteral("Configura.cfg")));
        w.show();
        // A window that is not yet on screen cannot take the keyboard focus that the check needs.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *box = w.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        QVERIFY(box);
        box->setFocus();
        // Focus arrives through the event loop, so this retries instead of testing once.
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Return);
        // Losing the focus shows that Enter moved on; the box still being unchecked shows that the
        // key did not toggle it.
        QVERIFY(!box->hasFocus());
        QVERIFY(!box->isChecked());
    }

private:
    // Created with the test object; initTestCase checks it first, and a failure there stops the
    // whole class.
    test::TestDatabase m_db;
};

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestConsoleStart)
#include "test_consolestart.moc"
