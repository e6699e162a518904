// The database backup with the real dump tool: restored into a second private MariaDB
// and compared table by table; failures leave the day's earlier backup as it was.
#include "platform/Clock.h"
#include "shell/backup/DatabaseBackup.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using namespace tav;

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so callers compare
// with text they expect to be there.
QByteArray readFile(const QString &p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates missing parent folders and replaces any existing content. A failed open is not reported
// here and shows up in the caller's later checks.
void writeFile(const QString &p, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

// Each part can break a different layer: blanks and quotes, the backslash as an escape, # as the
// start of a comment in an option file, and & and $( ) in a shell.
const QString kAwkwardPassword = QStringLiteral("a b&\"'\\#x $(id)");

} // namespace

// Runs the backup code against a private source database and a second server used for restoring.
// Both are set up once, while init() gives each test function and data row empty folders. Tests of
// the dump itself use the real tool; those that need a certain exit code, output or view of the
// call swap in a script from fakeTool(). File names depend on the date, so the clock is fixed, and
// a test that moves it has to move it back.
class TestBackup : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TestDatabase> m_db;
    QString m_restoreDir;
    QString m_mariadbScript;
    // Receives the backups. The fake tool lives in m_toolDir instead, so its script and log never
    // appear in backupFiles().
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTemporaryDir> m_toolDir;
    // The date becomes part of the file names as day, month, year: 5 March 2026 gives 05032026.
    FixedClock m_clock{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};

    // Returns a fresh copy, so a test can spoil a password or port without affecting another.
    // dumpTool is left at its default, which the tests with the real tool rely on.
    BackupSettings settings() const
    {
        BackupSettings s;
        s.connection = m_db->params();
        s.backupFolder = m_folder->path();
        s.programFolder = m_folder->path();
        return s;
    }
    QString file(const QString &name) const { return QDir(m_folder->path()).filePath(name); }
    // Hidden files are included so that a partial dump left behind under a dot name would be
    // noticed too.
    QStringList backupFiles() const { return QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden); }

    // Runs the SQL client on the restore server through the script and returns its standard
    // output. A file given as stdinFile is fed to it as SQL, which is how a dump is restored.
    QString restoreClient(const QStringList &args, const QString &stdinFile = QString(), bool *ok = nullptr) const
    {
        QProcess p;
        p.setProgram(m_mariadbScript);
        p.setArguments(QStringList{"client", m_restoreDir} + args);
        if (!stdinFile.isEmpty())
            p.setStandardInputFile(stdinFile);
        p.start();
        p.waitForFinished(60000);
        // The exit code has a meaning only after a normal exit, so a crashed client must be ruled
        // out as well.
        if (ok)
            *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // A fake dump tool: records how it was called, then behaves as told.
    QString fakeTool(const QByteArray &behaviour)
    {
        const QString tool = QDir(m_toolDir->path()).filePath("fake-dump.sh");
        // The permissions and content of the options file are logged while the tool runs, because
        // the file is gone once the dump returns. The script finds it by cutting the prefix off
        // its first argument. The log is started anew on each call, so after two dumps it
        // describes the second one.
        writeFile(tool, "#!/bin/sh\n"
                        "log=\"$(dirname \"$0\")/fake-dump.log\"\n"
                        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$log\"\n"
                        "opt=${1#--defaults-extra-file=}\n"
                        "echo \"perms=$(stat -c %a \"$opt\")\" >> \"$log\"\n"
                        "echo \"options=$(tr '\\n' ' ' < \"$opt\")\" >> \"$log\"\n"
                        + behaviour);
        // Without the execute bit the script could not be started as a program.
        QFile(tool).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return tool;
    }

private slots:
    void initTestCase()
    {
        // The clock keeps the address of a member of this object, so cleanupTestCase() takes it
        // out again.
        Clock::install(&m_clock);
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // rows that a careless dump would damage: accents, quotes, line breaks, NULLs
        QVERIFY(m_db->exec("INSERT INTO epi (Codigo, Nome, Quantidade) VALUES "
                           "('E1', 'Luva de segurança \"raspa\"', 12.5), ('E2', 'Óculos d''água', NULL), "
                           "('E3', 'linha1\\nlinha2\\\\fim', -3)"));
        // The repeated text has 16 characters, so this one value holds 32,000 of them. That tests
        // long values and makes the dump far larger than the 4096 limit used in failures().
        QVERIFY(m_db->exec("INSERT INTO indiepi (Codigo, Patrimonio, Observa) VALUES "
                           "('E1', 'P-0001', REPEAT('texto longo ção ', 2000))"));
        m_mariadbScript = qEnvironmentVariable("TAVELMOR_SOURCE_DIR") + "/scripts/mariadb.sh";
        m_restoreDir = QDir(qEnvironmentVariable("TAVELMOR_HOME", QDir::tempPath())).filePath("restore-server");
        QProcess start;
        start.start(m_mariadbScript, {"start", m_restoreDir, "0"});
        QVERIFY(start.waitForFinished(60000));
        QVERIFY2(start.exitCode() == 0, start.readAllStandardError().constData());
        // an account whose password holds blanks, quotes and shell characters
        const QString pw = QString(kAwkwardPassword).replace("\\", "\\\\").replace("'", "\\'");
        // The server treats the same user at two hosts as two accounts, and which one matches can
        // depend on how it resolves the local address.
        for (const char *host : {"127.0.0.1", "localhost"}) {
            // An account left by an interrupted run would make CREATE USER fail, so it is dropped
            // first.
            m_db->exec(QStringLiteral("DROP USER IF EXISTS 'tavbk'@'%1'").arg(host));
            // In pw the backslashes were doubled before the quotes were escaped. The other order
            // would double the backslash that escapes the quote and so end the literal early.
            QVERIFY(m_db->exec(QStringLiteral("CREATE USER 'tavbk'@'%1' IDENTIFIED BY '%2'").arg(host, pw)));
            // The rights cover this one database, so awkwardPassword() also shows that the dump
            // needs no server-wide privileges.
            QVERIFY(m_db->exec(QStringLiteral("GRANT ALL ON `%1`.* TO 'tavbk'@'%2'").arg(m_db->name(), host)));
        }
    }
    void cleanupTestCase()
    {
        for (const char *host : {"127.0.0.1", "localhost"})
            m_db->exec(QStringLiteral("DROP USER IF EXISTS 'tavbk'@'%1'").arg(host));
        QProcess stop;
        stop.start(m_mariadbScript, {"stop", m_restoreDir});
        stop.waitForFinished(30000);
        // Uninstalled before m_clock is destroyed together with the test object.
        Clock::install(nullptr);
    }
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which deletes its folder and
        // content.
        m_folder = std::make_unique<QTemporaryDir>();
        m_toolDir = std::make_unique<QTemporaryDir>();
    }

    // The requested backup, restored on another server, gives the same tables.
    void backupRestoresIdentical()
    {
        test::ScriptedPrompt prompt;
        DatabaseBackup b(settings());
        const BackupResult r = b.CRiarBackup1Click();
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(prompt.questions, QStringList{"Deseja realmente fazer o backup?"});
        const QString path = file("BD_05032026_Tavelmor.sql");
        QCOMPARE(r.file, path);
        QCOMPARE(prompt.allMessages(), QStringList{"Backup " + path + " criado com sucesso!"});
        // The finished dump is the only file left in the folder: no partial file and no options
        // file beside it.
        QCOMPARE(backupFiles(), QStringList{"BD_05032026_Tavelmor.sql"});

        bool ok = false;
        // No database is named to the client. The dump creates and selects it itself, because it
        // is made with --databases.
        restoreClient({}, path, &ok);
        QVERIFY(ok);
        QSqlQuery tables(m_db->db());
        QVERIFY(tables.exec("SHOW TABLES"));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        // Guards against an empty comparison: with no tables on either side, the checks below
        // would pass without proving anything.
        QVERIFY(names.size() > 50);
        QMap<QString, QString> source;
        QStringList qualified;
        for (const QString &t : names) {
            QSqlQuery c(m_db->db());
            QVERIFY(c.exec("CHECKSUM TABLE `" + t + "`"));
            QVERIFY(c.next());
            // Names are lowered on both sides because servers can differ in the letter case they
            // keep for table names. A NULL checksum becomes an empty string here.
            source.insert(t.toLower(), c.value(1).toString());
            qualified << "`" + m_db->name() + "`.`" + t + "`";
        }
        // The client has no current database, hence the qualified names. -N drops the heading and
        // -B separates the columns with tabs, which the loop below depends on.
        const QString out = restoreClient({"-N", "-B", "-e", "CHECKSUM TABLE " + qualified.join(", ")}, {}, &ok);
        QVERIFY(ok);
        QMap<QString, QString> restored;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split('\t');
            QCOMPARE(parts.size(), 2);
            // A line such as "base.epi", tab, "123" gives the key "epi" and the value "123". The
            // word NULL is turned into an empty string to match the source side.
            restored.insert(parts[0].section('.', 1).toLower(), parts[1] == "NULL" ? QString() : parts[1]);
        }
        // Equal sizes rule out extra tables, and the loop that follows finds missing or different
        // ones by name.
        QCOMPARE(restored.size(), source.size());
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            QVERIFY2(restored.value(it.key()) == it.value(), qPrintable(it.key()));
        // An empty table has checksum 0, so this proves that the rows inserted at the start took
        // part in the comparison.
        QVERIFY(source.value("epi") != QString("0"));
    }

    // Uses the real tool, which has to read the password back from the options file and log in
    // with it. dumpTo() is called directly, so no question is involved.
    void awkwardPassword()
    {
        BackupSettings s = settings();
        s.connection.user = "tavbk";
        s.connection.password = kAwkwardPassword;
        const BackupResult r = DatabaseBackup(s).dumpTo(file("x.sql"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        // The searched text stops just before the ç, so the check does not depend on the encoding
        // of the file.
        QVERIFY(readFile(file("x.sql")).contains("Luva de segura"));
    }

    // A second requested backup on the same day replaces the first, while the one made at exit has
    // its own prefix and stands beside it. A new day starts a new file, which makes three.
    void sameDayFiles()
    {
        test::ScriptedPrompt prompt;
        DatabaseBackup b(settings());
        QVERIFY(b.CRiarBackup1Click().ok());
        QVERIFY(b.CRiarBackup1Click().ok());
        QCOMPARE(backupFiles(), QStringList{"BD_05032026_Tavelmor.sql"});
        QVERIFY(b.BackupNaSaida(false).ok());
        QStringList files = backupFiles();
        files.sort();
        QCOMPARE(files, (QStringList{"BD_05032026_Tavelmor.sql", "Backup_BD_05032026_Tavelmor.sql"}));
        // 24 * 3600 seconds is exactly one day, so the name changes from 05032026 to 06032026. The
        // clock is shared by the tests, so it is set back right after the call.
        m_clock.advanceSecs(24 * 3600);
        QVERIFY(b.BackupNaSaida(true).ok());
        m_clock.advanceSecs(-24 * 3600);
        QCOMPARE(backupFiles().size(), 3);
        QVERIFY(backupFiles().contains("Backup_BD_06032026_Tavelmor.sql"));
    }

    // A "no" is not a failure: it has its own status, says nothing and writes nothing.
    void declined()
    {
        test::ScriptedPrompt prompt;
        prompt.answers = {Prompt::No};
        QCOMPARE(DatabaseBackup(settings()).CRiarBackup1Click().status, BackupResult::Declined);
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(backupFiles().isEmpty());
    }

    // The last two rows form a pair: one tool exits with 0 but never prints the completion line,
    // the other prints it but exits with 3. Success therefore needs both signs.
    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << "password" << "Access denied";
        QTest::newRow("full disk") << "fulldisk" << "interrompido";
        QTest::newRow("unreachable server") << "port" << "código";
        QTest::newRow("tool ends well but the dump is cut") << "cut" << "a cópia ficou incompleta";
        QTest::newRow("tool fails after a complete dump") << "exit1" << "terminou com o código 3";
    }
    // A failed dump is reported, at exit too, and the day's earlier backup stays.
    void failures()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        BackupSettings s = settings();
        // Each case spoils exactly one setting. The size limit of 4096 bytes plays the full disk,
        // since the real dump is much larger.
        if (what == "password")
            s.connection.password = "errada";
        else if (what == "fulldisk")
            s.fileSizeLimit = 4096;
        else if (what == "port")
            s.connection.port = 1;
        else if (what == "cut")
            s.dumpTool = fakeTool("echo 'CREATE TABLE x (a int);'\nexit 0\n");
        else if (what == "exit1")
            s.dumpTool = fakeTool("echo '-- Dump completed on 2026-03-05'\nexit 3\n");
        // Has the very name the exit backup of this day would use, so a dump written straight to
        // its target would destroy it.
        const QString earlier = file("Backup_BD_05032026_Tavelmor.sql");
        writeFile(earlier, "-- backup anterior\n");
        const QStringList before = backupFiles();
        test::ScriptedPrompt prompt;
        DatabaseBackup b(s);
        const BackupResult r = b.BackupNaSaida(false);
        QCOMPARE(r.status, BackupResult::Failed);
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY2(prompt.lastMessage().startsWith("Backup não foi criado!"), qPrintable(prompt.lastMessage()));
        // The reason must reach the user, not just the general sentence, so a fragment specific to
        // the case is looked for.
        QVERIFY2(prompt.lastMessage().contains(reason), qPrintable(prompt.lastMessage()));
        QCOMPARE(readFile(earlier), QByteArray("-- backup anterior\n"));
        // With hidden files counted in both lists, this also shows that no partial file stays
        // behind.
        QCOMPARE(backupFiles(), before);
        // the requested backup says so too, and leaves no file
        const BackupResult req = b.CRiarBackup1Click();
        QCOMPARE(req.status, BackupResult::Failed);
        QVERIFY(prompt.lastMessage().startsWith("Backup não foi criado!"));
        QVERIFY(!QFile::exists(file("BD_05032026_Tavelmor.sql")));
    }

    // A missing tool has its own status, apart from Failed, and is announced at exit as well,
    // which gives two messages in all.
    void noTool()
    {
        BackupSettings s = settings();
        s.dumpTool = file("nao-existe");
        test::ScriptedPrompt prompt;
        QCOMPARE(DatabaseBackup(s).CRiarBackup1Click().status, BackupResult::NoTool);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Atenção o aplicativo auxiliar mysqldump não se encontra no "
                                                      "diretório, solicite o mesmo ao suporte do sistema "));
        QCOMPARE(DatabaseBackup(s).BackupNaSaida(false).status, BackupResult::NoTool);
        QCOMPARE(prompt.messages.size(), 2);
    }

    // How the tool is called: the options file first and readable by us only, holding the
    // password, which is not on the command line; the port passed; the file removed after.
    void toolArguments()
    {
        BackupSettings s = settings();
        // The fake tool never connects, so the password need not belong to the user. It is there
        // to be searched for in the arguments.
        s.connection.password = kAwkwardPassword;
        s.dumpTool = fakeTool("echo '-- Dump completed on 2026-03-05 10:00:00'\n");
        const QString target = file("saida.sql");
        const BackupResult r = DatabaseBackup(s).dumpTo(target);
        QVERIFY2(r.ok(), qPrintable(r.error));
        const QStringList log = QString::fromUtf8(readFile(QDir(m_toolDir->path()).filePath("fake-dump.log"))).split('\n', Qt::SkipEmptyParts);
        QVERIFY(log.size() > 10);
        // The tool accepts this option only as its first argument, so the order matters and not
        // just its presence.
        QVERIFY(log[0].startsWith("--defaults-extra-file="));
        const QString optionsFile = log[0].mid(QString("--defaults-extra-file=").size());
        // By the time dumpTo() returns, the file holding the password must be gone.
        QVERIFY(!QFile::exists(optionsFile));
        QVERIFY(log.contains("perms=600"));
        const int optIdx = log.indexOf(QRegularExpression("^options=.*"));
        QVERIFY(optIdx > 0);
        // The script turned line breaks into blanks, so the whole options file stands on this one
        // log line.
        QVERIFY(log[optIdx].contains("[client]") && log[optIdx].contains("password="));
        // Cuts the log at the perms line. The options line after it rightly contains the password
        // and would make the search below fail.
        const QStringList args = log.mid(0, log.indexOf(QRegularExpression("^perms=.*")));
        // "b&" is a piece of the password without quotes or backslashes, so it would be found even
        // if the rest had been escaped.
        for (const QString &a : args)
            QVERIFY2(!a.contains("b&"), qPrintable(a));
        QVERIFY(args.contains("-h127.0.0.1"));
        QVERIFY(args.contains("-P" + QString::number(s.connection.port)));
        QVERIFY(args.contains("-u" + s.connection.user));
        for (const char *o : {"--databases", "--opt", "-c", "-e"})
            QVERIFY(args.contains(o));
        // The database name has to come last, where --databases takes it as the database to dump.
        QCOMPARE(args.last(), m_db->name());
        // The file holds exactly what the tool printed, with nothing added by the program.
        QCOMPARE(readFile(target), QByteArray("-- Dump completed on 2026-03-05 10:00:00\n"));
    }

    // Under the usual umask 022: the fresh folder 0700, the file being written and the
    // finished dump 0600 (a dump holds the mail password and every employee's data).
    void ownerOnlyModes()
    {
        // Under 022 files would normally get 0644 and folders 0755, so stricter modes can only
        // come from the backup code. The mask applies to the whole process and is therefore put
        // back after the second dump.
        const mode_t saved = ::umask(022);
        BackupSettings s = settings();
        // Neither level of this path exists yet, so the dump has to create them.
        s.backupFolder = QDir(m_folder->path()).filePath("novo/backup");
        // $$ is the tool's shell, whose standard output is the partial file
        s.dumpTool = fakeTool("echo \"outperms=$(stat -L -c %a /proc/$$/fd/1) dirperms=$(stat -c %a \"$(dirname \"$(readlink /proc/$$/fd/1)\")\")\" >> \"$log\"\n"
                              "echo '-- Dump completed on 2026-03-05 10:00:00'\n");
        DatabaseBackup b(s);
        // The two kinds have different file names, so both dumps still exist when their modes are
        // read below.
        const BackupResult r = b.dumpTo(b.filePath(BackupKind::Requested));
        // an existing folder of a looser mode is tightened too
        QVERIFY(QFile::setPermissions(s.backupFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                          | QFileDevice::ExeOther));
        const BackupResult again = b.dumpTo(b.filePath(BackupKind::AtExit));
        ::umask(saved);
        QVERIFY2(r.ok() && again.ok(), qPrintable(r.error + again.error));
        const QString log = QString::fromUtf8(readFile(QDir(m_toolDir->path()).filePath("fake-dump.log")));
        // The log holds the second call alone, made after the folder was loosened to 0705. So 700
        // here shows that it was tightened before the tool began to write.
        QVERIFY2(log.contains("outperms=600 dirperms=700"), qPrintable(log));
        struct stat st;
        for (const QString &f : {r.file, again.file}) {
            QCOMPARE(::stat(QFile::encodeName(f).constData(), &st), 0);
            // The mask 07777 drops the file type from st_mode but keeps the special bits, so a
            // stray one of those would fail as well.
            QCOMPARE(st.st_mode & 07777, mode_t(0600));
        }
        QCOMPARE(::stat(QFile::encodeName(s.backupFolder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
    }

    // The option file (with the password) of a dump whose program was killed is
    // removed at the next start; that of a program still running is kept.
    void leftoverOptionFilesRemoved()
    {
        QTemporaryDir tmp;
        // a pid above the kernel's largest: no such process
        const QString dead = tmp.filePath(QStringLiteral("tavelmor-backup-%1-AbC123.cnf").arg(4194304 + 7));
        const QString older = tmp.filePath("tavelmor-backup-Xy12Zq.cnf"); // before the pid was in the name
        // Carries the pid of this test, a process that is certainly running during the call.
        const QString alive = tmp.filePath(QStringLiteral("tavelmor-backup-%1-QwErTy.cnf").arg(QCoreApplication::applicationPid()));
        const QString other = tmp.filePath("outro-arquivo.cnf");
        for (const QString &f : {dead, older, alive, other})
            writeFile(f, "[client]\npassword=\"x\"\n");
        // The result is the number of files removed: the one with the dead pid and the one with no
        // pid. The unrelated .cnf file shows that the extension alone is not enough.
        QCOMPARE(DatabaseBackup::removeLeftoverOptionFiles(tmp.path()), 2);
        QVERIFY(!QFile::exists(dead));
        QVERIFY(!QFile::exists(older));
        QVERIFY(QFile::exists(alive));
        QVERIFY(QFile::exists(other));
    }

    void settingValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("Sim") << "Sim" << true;
        QTest::newRow("sim") << "sim" << true;
        QTest::newRow("SIM blanks") << " SIM " << true;
        QTest::newRow("Não") << "Não" << false;
        QTest::newRow("empty") << "" << false;
    }
    // Case and surrounding blanks do not matter, so " SIM " counts as yes, while "Não" and an
    // empty setting mean no backup at exit.
    void settingValue()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        QCOMPARE(backupAtExitWanted(value), on);
    }
};

// The generated main() calls initTestCase() once, then the tests in the order they are declared,
// and cleanupTestCase() at the end.
QTEST_MAIN(TestBackup)
#include "test_backup.moc"
