/*
 * Runs the database creator against a real server and checks what it leaves behind: tables, keys,
 * initial rows, and the outcome and message of failing runs. These tests build a Settings value,
 * hand it with Options to createDatabaseAndTables and read the Result, then look at the server
 * over a separate connection where the data matters. The databases that get created carry the
 * process id in their names and are dropped before and after use. The last test drives
 * CreatorWindow instead and compares its fields with the ini file it writes.
 */
#include "data/Db.h"
#include "data/SchemaScripts.h"
#include "dbcreator/CreatorWindow.h"
#include "dbcreator/DbCreator.h"
#include "platform/IniFile.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace tav;

namespace {

creator::Settings settingsFor(const QString &database)
{
    const db::Params p = test::serverParams();
    return {database, p.host, QString::number(p.port), p.user, p.password};
}

creator::Options options(const QString &dir = test::sqlDir())
{
    creator::Options o;
    o.scriptsDir = dir;
    o.connectLimitMs = 10000;
    return o;
}

QSqlDatabase admin()
{
    return db::connect(QStringLiteral("admin"), test::serverParams());
}

// IF EXISTS lets a test call this before its first run, to clear a leftover, as well as at its
// end. The name goes through quoteIdentifier because one test puts a backtick in it.
void dropDatabase(const QString &name)
{
    QSqlQuery q(admin());
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + db::quoteIdentifier(name));
}

// Names come one per line, trimmed and lower-cased, with blank lines skipped. An unreadable file
// gives an empty list, which the caller must catch, since a loop over no tables would check
// nothing.
QStringList expectedTables()
{
    QFile f(test::sqlDir() + QStringLiteral("/tables.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty())
            out << QString::fromLatin1(l.trimmed()).toLower();
    return out;
}

// Row count of every table, to see that a second run duplicates nothing.
QMap<QString, qint64> rowCounts(QSqlDatabase d, const QStringList &tables)
{
    QMap<QString, qint64> out;
    for (const QString &t : tables) {
        QSqlQuery q(d);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + db::quoteIdentifier(t));
        // -1 marks a table that could not be counted, so it differs from an empty table with 0
        // rows.
        out[t] = q.next() ? q.value(0).toLongLong() : -1;
    }
    return out;
}

} // namespace

class TestCreator : public QObject {
    Q_OBJECT
private slots:
    void createsEverySchemaObjectAndRerunsCleanly()
    {
        const QString name = QStringLiteral("t_creator_full_%1").arg(QCoreApplication::applicationPid());
        dropDatabase(name);
        creator::Result r = creator::createDatabaseAndTables(settingsFor(name), options());
        QVERIFY2(r.status == creator::Result::Created, qPrintable(r.message()));
        QVERIFY(r.databaseCreated);
        QCOMPARE(r.report.failed, 0);
        QCOMPARE(r.report.scripts.size(), 4);
        // Every statement a script holds was sent.
        for (const auto &s : r.report.scripts) {
            QVERIFY2(s.statements > 0, qPrintable(s.file));
            QCOMPARE(s.executed, s.statements);
        }

        db::Params p = test::serverParams();
        p.database = name;
        QSqlDatabase d = db::connect(QStringLiteral("created"), p);
        QVERIFY(d.isOpen());

        // Every table exists and every one can find its rows by a key.
        const QStringList tables = expectedTables();
        // Keeps the loop below from passing on an empty or cut list.
        QVERIFY(tables.size() > 90);
        QSqlQuery q(d);
        for (const QString &t : tables) {
            // STATISTICS has one row per indexed column, and NON_UNIQUE = 0 keeps primary keys and
            // unique indexes. A count above 0 therefore means that at least one such key exists.
            QVERIFY(q.exec(QStringLiteral(
                "SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                "AND TABLE_NAME = '%1' AND NON_UNIQUE = 0").arg(t)));
            QVERIFY(q.next());
            QVERIFY2(q.value(0).toInt() > 0, qPrintable(t + QStringLiteral(" has no key")));
            QVERIFY(q.exec(QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE "
                                          "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1'").arg(t)));
            QVERIFY2(q.next(), qPrintable(t + QStringLiteral(" missing")));
            QCOMPARE(q.value(0).toString(), QStringLiteral("InnoDB"));
        }
        // Money and quantities keep their digits.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                      "TABLE_SCHEMA = DATABASE() AND DATA_TYPE = 'float'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // The initial rows.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM numeros")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM empresa WHERE Empresa = 'Empresa Modelo'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);

        // A live counter and a parameter changed between two runs stay as they are.
        QVERIFY(q.exec(QStringLiteral("UPDATE numeros SET NumeroResp = 4711, RequerSenha = 'S'")));
        // Taken after the update, so the snapshot shows the rows the second run starts from.
        // Counts alone would miss an overwritten value, which is why 4711 and S are read back as
        // well.
        const auto before = rowCounts(d, tables);
        r = creator::createDatabaseAndTables(settingsFor(name), options());
        QVERIFY2(r.status == creator::Result::Created, qPrintable(r.message()));
        QVERIFY(!r.databaseCreated);
        QCOMPARE(r.report.failed, 0);
        QCOMPARE(rowCounts(d, tables), before);
        QVERIFY(q.exec(QStringLiteral("SELECT NumeroResp, RequerSenha FROM numeros")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 4711);
        QCOMPARE(q.value(1).toString(), QStringLiteral("S"));
        // The query and the handle are released before the named connection is taken down, because
        // Qt wants no copy of a connection in use when it is removed.
        q = QSqlQuery();
        d = QSqlDatabase();
        db::disconnect(QStringLiteral("created"));
        dropDatabase(name);
    }

    // A failing statement is counted and its error shown; a missing script stops the run.
    void reportsFailuresAndMissingScripts()
    {
        QTemporaryDir dir;
        for (const auto &s : schema::creationScripts())
            QVERIFY(QFile::copy(test::sqlDir() + "/" + s.file, dir.filePath(s.file)));
        {
            // The added statement spans two lines because the splitter does not look for an end on
            // a statement's first line; written on one line at the end of the file it would be
            // dropped instead of failing. The inner block closes the file before the creator reads
            // it.
            QFile f(dir.filePath(QStringLiteral("criar4_povoa_inicial.sql")));
            QVERIFY(f.open(QIODevice::Append));
            f.write("\nINSERT INTO tabela_que_nao_existe (a)\n VALUES (1);\n");
        }
        const QString name = QStringLiteral("t_creator_fail_%1").arg(QCoreApplication::applicationPid());
        dropDatabase(name);
        creator::Result r = creator::createDatabaseAndTables(settingsFor(name), options(dir.path()));
        QCOMPARE(r.status, creator::Result::CreatedWithFailures);
        QCOMPARE(r.report.failed, 1);
        QVERIFY(r.message().contains(QStringLiteral("1 de")));
        QVERIFY(r.message().contains(QStringLiteral("tabela_que_nao_existe")));
        QVERIFY(r.message().contains(QStringLiteral("criado")));
        // Run again on the database it made: the failure is reported, the creation not.
        r = creator::createDatabaseAndTables(settingsFor(name), options(dir.path()));
        QCOMPARE(r.status, creator::Result::CreatedWithFailures);
        QVERIFY(!r.databaseCreated);
        QCOMPARE(r.report.failed, 1);
        // With the database already there, the message has to open with the count of failures,
        // since there is no creation to announce before it.
        QVERIFY(r.message().startsWith(QStringLiteral("1 de")));
        QVERIFY(!r.message().contains(QStringLiteral("criado")));

        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("criar2_indexes.sql"))));
        r = creator::createDatabaseAndTables(settingsFor(name), options(dir.path()));
        QCOMPARE(r.status, creator::Result::ScriptMissing);
        QCOMPARE(r.report.scripts.size(), 2); // script 1 ran, script 2 missing, 3 and 4 not tried
        QVERIFY(r.message().contains(QStringLiteral("criar2_indexes.sql")));
        dropDatabase(name);
    }

    void quotesTheDatabaseName()
    {
        // The backtick would close a quoted identifier unless it is doubled, and the apostrophe
        // would close a string literal, so the name tests both ways a name can enter a statement.
        const QString name = QStringLiteral("t_cr`eat'or_%1").arg(QCoreApplication::applicationPid());
        dropDatabase(name);
        creator::Result r = creator::createDatabaseAndTables(settingsFor(name), options());
        QVERIFY2(r.status == creator::Result::Created, qPrintable(r.message()));
        QString err;
        QVERIFY(schema::databaseExists(admin(), name, &err));
        dropDatabase(name);
    }

    // An empty column makes refusedConnections keep the value from settingsFor, so each row breaks
    // one setting only.
    void refusedConnections_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << QString() << QStringLiteral("errada");
        QTest::newRow("port not a number") << QStringLiteral("33x6") << QString();
    }

    void refusedConnections()
    {
        QFETCH(QString, port);
        QFETCH(QString, password);
        creator::Settings s = settingsFor(QStringLiteral("t_never_made"));
        if (!port.isEmpty())
            s.port = port;
        if (!password.isEmpty())
            s.password = password;
        const creator::Result r = creator::createDatabaseAndTables(s, options());
        QCOMPARE(r.status, creator::Result::ConnectionError);
        QVERIFY(!r.message().isEmpty());
        // The message must not repeat the password that was used; the row with the bad port brings
        // none of its own, so a fixed text is looked for there.
        QVERIFY(!r.message().contains(password.isEmpty() ? QStringLiteral("tavtest-pw") : password));
    }

    // The window: defaults written at start into a file with no database section,
    // blanks written as blanks by "Criar", the file readable by its owner only.
    void windowSettings()
    {
        QTemporaryDir home;
        // Both variables are set before the window is built, so its configuration comes from the
        // temporary home and its password field from the environment.
        qputenv("TAVELMOR_HOME", home.path().toUtf8());
        qputenv("TAVELMOR_DEFAULT_DB_PASSWORD", "senha-da-instalacao");
        {
            QFile f(home.filePath(QStringLiteral("Zodi.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Skin]\r\nSkin=none\r\n");
        }
        test::ScriptedPrompt prompt;
        CreatorWindow w;
        w.loadConfiguration();
        QCOMPARE(w.databaseEdit()->text(), QStringLiteral("tavelmor"));
        QCOMPARE(w.hostEdit()->text(), QStringLiteral("localhost"));
        QCOMPARE(w.portEdit()->text(), QStringLiteral("3306"));
        QCOMPARE(w.userEdit()->text(), QStringLiteral("root"));
        QCOMPARE(w.passwordEdit()->text(), QStringLiteral("senha-da-instalacao"));
        IniFile ini(home.filePath(QStringLiteral("Zodi.ini")));
        QVERIFY(ini.load());
        QCOMPARE(ini.value("BASE DE DADOS", "DataBase"), QStringLiteral("tavelmor"));
        // The file was written with Skin and is looked up in lower case: names match without
        // regard to case, and the section that was there first survives the added one.
        QCOMPARE(ini.value("skin", "skin"), QStringLiteral("none"));
        QCOMPARE(QFile::permissions(ini.path()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        // "Criar" against a port where no server listens: the blanks are stored.
        w.databaseEdit()->clear();
        w.userEdit()->clear();
        w.passwordEdit()->clear();
        w.portEdit()->setText(QStringLiteral("1"));
        w.hostEdit()->setText(QStringLiteral("127.0.0.1"));
        w.setConnectLimitMs(1000);
        w.create();
        QVERIFY(ini.load());
        // The default x tells a stored blank from a missing key, which would return x.
        QCOMPARE(ini.value("BASE DE DADOS", "DataBase", "x"), QString());
        QCOMPARE(ini.value("BASE DE DADOS", "Porta"), QStringLiteral("1"));
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY(prompt.messages[0].kind == Prompt::Kind::Error);
        qunsetenv("TAVELMOR_DEFAULT_DB_PASSWORD");
    }
};

QTEST_MAIN(TestCreator)
#include "test_creator.moc"
