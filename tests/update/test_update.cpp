// The update against a real FTP server on loopback (pyftpdlib) and a network folder,
// applied to a temporary program folder.
#include "platform/archive/ZipArchive.h"
#include "platform/signing/Signature.h"
#include "platform/version/VersionInfo.h"
#include "shell/update/UpdateFeedback.h"
#include "shell/update/Updater.h"
#include "data/WaitWindow.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace tav;

namespace {

// The same account goes to the server's command line and to settings(), so a login succeeds unless
// a test changes one side. The password holds a space, so it has to survive both as one argument
// and in the login.
const QString kUser = QStringLiteral("atualiza");
const QString kPassword = QStringLiteral("s3nha ftp");
// Relative on purpose: it is joined to the server's root to get the path on disk and also given to
// the updater as the folder to open after login.
const QString kRemote = QStringLiteral("tavelmor/versoes");

// A file that cannot be opened reads as empty, the same as an empty file. Comparisons of "before"
// and "after" therefore mean something only once installOld() has put a program in place.
QByteArray readFile(const QString &p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so tests can name files in folders that do not exist yet. The
// file is closed on return, so the server finds it complete. A failing QVERIFY leaves this helper,
// not the calling test, though the test is marked as failed.
void writeFile(const QString &p, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray hashOf(const QString &p)
{
    return QCryptographicHash::hash(readFile(p), QCryptographicHash::Sha256).toHex();
}

// Keeps what the updater reports so that a test can check it afterwards. The cancel flag is set
// before the run and does not change by itself, so a cancelled run is cancelled from the first
// time it is asked.
struct RecordingFeedback : UpdateFeedback {
    bool cancel = false;
    bool cancelled() const override { return cancel; }
    QStringList shown;
    QList<QPair<qint64, qint64>> steps;
    int closed = 0;
    void show(const QString &m, bool) override { shown << m; }
    void progress(qint64 d, qint64 t) override { steps << qMakePair(d, t); }
    void close() override { ++closed; }
};

// Ends the server whose pid is in the file and returns true if one was signalled. The file is
// removed before the checks, so a stale pid is not tried again on the next run.
bool stopByPidFile(const QString &pidFile)
{
    // A missing or unreadable file gives 0 here, which the next check turns away.
    const qint64 pid = readFile(pidFile).trimmed().toLongLong();
    QFile::remove(pidFile);
    // Zero or a negative number would make kill() address a whole process group instead of one
    // process.
    if (pid <= 0)
        return false;
    // Only a server of ours: a recycled pid must not be hit.
    if (!readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("pyftpdlib"))
        return false;
    ::kill(pid_t(pid), SIGTERM);
    // Signal 0 delivers nothing and just tells whether the process still exists. It is asked every
    // 50 ms for up to 5 seconds, so the server has time to end by itself.
    QElapsedTimer t;
    t.start();
    while (::kill(pid_t(pid), 0) == 0 && t.elapsed() < 5000)
        QTest::qWait(50);
    // Still there after the wait: ended by force, so that it does not outlive the run.
    if (::kill(pid_t(pid), 0) == 0)
        ::kill(pid_t(pid), SIGKILL);
    return true;
}

} // namespace

// One FTP server and one key pair serve the whole run, while init() gives every test and every
// data row an empty remote folder, program folder and network folder. Tests set the stage with the
// put… helpers and installOld(), run an Updater on a copy of settings(), then look at the messages
// and the files on disk.
class TestUpdate : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_serverRoot;
    QString m_pidFile;
    int m_port = 0;
    // Made anew for the run, so no key has to be stored with the tests.
    signing::KeyPair m_keys;
    std::unique_ptr<QTemporaryDir> m_prog;
    std::unique_ptr<QTemporaryDir> m_net;

    // The path on disk of what a client sees under kRemote, so tests publish files by writing them
    // directly, without an upload.
    QString remote(const QString &name) const { return QDir(m_serverRoot.path()).filePath(kRemote + "/" + name); }
    QString prog(const QString &name) const { return QDir(m_prog->path()).filePath(name); }
    QString publicKey() const { return QString::fromLatin1(m_keys.publicKey.toBase64()); }

    // Empties the published folder but leaves the root above it, which the running server was
    // started with, so the server need not be restarted between tests.
    void clearServer()
    {
        QDir d(QDir(m_serverRoot.path()).filePath(kRemote));
        d.removeRecursively();
        QDir().mkpath(d.path());
    }
    // The signature as the server offers it: Base64 with a line end. An empty secret stands for
    // the run's own key; passing another one gives a well-formed signature that the configured
    // public key must reject.
    QByteArray sigOf(const QByteArray &data, const QByteArray &secret = {})
    {
        return signing::sign(data, secret.isEmpty() ? m_keys.secretKey : secret).toBase64() + "\n";
    }
    // A null string leaves the Numero line out but keeps its section, while an empty string would
    // write "Numero=" with nothing after it. With putVersions(QString(), "1.0") the file has a
    // Numero under [VersaoFTPBio] and none under [VersaoFTP], so a reader that ignored the
    // sections would wrongly find 1.0.
    void putVersions(const QString &main, const QString &bio = QString())
    {
        QByteArray ini = "[VersaoFTP]\r\n";
        if (!main.isNull())
            ini += "Numero=" + main.toLatin1() + "\r\n";
        ini += "[VersaoFTPBio]\r\n";
        if (!bio.isNull())
            ini += "Numero=" + bio.toLatin1() + "\r\n";
        writeFile(remote("VersaoFTP.ini"), ini);
    }
    // Each entry is a name, its content and its Unix mode in octal. The archive is built in a
    // temporary folder that disappears on return, so the bytes are read back first; a failed write
    // shows up as a warning in the test log.
    QByteArray zip(const QList<archive::Entry> &entries)
    {
        QTemporaryDir d;
        const QString p = d.filePath("x.zip");
        QString err;
        if (!archive::writeZip(p, entries, &err))
            qWarning() << err;
        return readFile(p);
    }
    // Signs exactly the bytes it publishes, whatever they are. Archives with bad contents thus
    // pass the signature check and reach the later checks that the refusals are about.
    void putSigned(const QString &name, const QByteArray &data)
    {
        writeFile(remote(name), data);
        writeFile(remote(name + ".sig"), sigOf(data));
    }
    static QByteArray program(const char *which) { return readFile(QString::fromLatin1(which)); }

    void installOld()
    {
        // QFile::copy does not overwrite, so this needs the fresh program folder that init()
        // provides.
        QVERIFY(QFile::copy(QStringLiteral(TAV_FAKE_OLD), prog("dezaduroruv")));
        // Qt keeps one hex digit per class, in the order owner, current user, group, others:
        // 0x7755 is rwx for the first two and r-x for the rest, the same as mode 0755.
        QFile(prog("dezaduroruv")).setPermissions(QFileDevice::Permissions(0x7755));
    }
    // A working setup for the local server. Tests take a copy and spoil or extend one part of it,
    // so a different result can be traced to that part.
    UpdateSettings settings() const
    {
        UpdateSettings s;
        s.programFolder = m_prog->path();
        s.automatic = true;
        s.ftpHost = QStringLiteral("127.0.0.1");
        s.ftpPort = m_port;
        s.ftpUser = kUser;
        s.ftpPassword = kPassword;
        s.ftpFolder = kRemote;
        s.publicKeyBase64 = publicKey();
        return s;
    }
    QStringList leftovers() const
    {
        // The names start with a dot, and without QDir::Hidden they would not be listed, so the
        // checks for an empty list would pass no matter what was left behind.
        return QDir(m_prog->path()).entryList({".atualizacao*"}, QDir::AllEntries | QDir::Hidden);
    }
    Updater::StartOutcome runStart(Updater &u)
    {
        // Answers "online" without looking, so the result does not depend on the machine's own
        // internet connection. The tests about being offline set their own answer instead.
        u.setConnectivityCheck([] { return true; });
        return u.runAtStart();
    }

private slots:
    void initTestCase()
    {
        m_keys = signing::generateKeyPair();
        // The pid file and the log need a place that outlives the temporary folders, so that a
        // later run can find a server still running.
        const QString home = qEnvironmentVariable("TAVELMOR_HOME", QDir::tempPath());
        QDir().mkpath(home);
        m_pidFile = QDir(home).filePath("ftpserver.pid");
        stopByPidFile(m_pidFile); // a server left by a killed run
        {
            // Port 0 lets the system choose a free port. The probe closes at the end of this
            // block, which frees the number for the server started below.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            m_port = probe.serverPort();
        }
        clearServer();
        QProcess p;
        p.setProgram(QStringLiteral("/usr/bin/python3"));
        p.setArguments({"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(m_port), "-d",
                        m_serverRoot.path(), "-u", kUser, "-P", kPassword});
        // The server is detached and must not share the test's own streams; its error output goes
        // to a log file beside the pid file.
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QDir(home).filePath("ftpserver.log"));
        qint64 pid = 0;
        // A detached process outlives the QProcess object, so the pid is the one handle left to
        // stop it by. It is written to the file at once, before the wait below can fail.
        QVERIFY(p.startDetached(&pid));
        writeFile(m_pidFile, QByteArray::number(pid));
        QElapsedTimer t;
        t.start();
        bool up = false;
        // A successful start means that the process was launched, not that it listens yet.
        // Connections are tried until one is accepted, for up to 15 seconds.
        while (!up && t.elapsed() < 15000) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            up = s.waitForConnected(200);
            if (!up)
                QTest::qWait(100);
        }
        QVERIFY2(up, "the FTP server did not start");
    }
    void cleanupTestCase() { stopByPidFile(m_pidFile); }

    // Qt Test calls this before each test function and also before each data row, so no row sees
    // files installed by the row before it.
    void init()
    {
        m_prog = std::make_unique<QTemporaryDir>();
        m_net = std::make_unique<QTemporaryDir>();
        clearServer();
    }

    // A signed archive announced with a higher version: installed, kept executable, the
    // previous program kept aside, and the restarted program is the new one.
    void installsSignedUpdateAndRestarts()
    {
        installOld();
        test::ScriptedPrompt prompt;
        // Random bytes do not compress, so the archive stays larger than 307,200 bytes and the
        // progress total can be checked against that size. The fixed seed gives the same bytes in
        // every run: 76,800 numbers of 4 bytes fill the array exactly.
        QByteArray extra(300 * 1024, '\0');
        QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(extra.data()), extra.size() / 4);
        putVersions("9.1.182.0");
        putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0700},
                                       {"Skins/novo.skn", extra, 0644}}));
        RecordingFeedback fb;
        Updater u(settings(), &fb);
        QCOMPARE(runStart(u), Updater::StartOutcome::Restart);
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.allMessages().join('|')));
        QCOMPARE(version::LeVersaoArquivo(prog("dezaduroruv"), "FileVersion"), QStringLiteral("9.1.182.0"));
        // The old version number under the second name shows that the previous program was kept
        // and not overwritten.
        QCOMPARE(version::LeVersaoArquivo(prog("rarirevidiz_uvivar"), "FileVersion"), QStringLiteral("9.1.181.0"));
        // The archive stores the program as 0700, so the rights for group and others checked here
        // cannot come from the entry's mode; the updater has to add them.
        const auto perms = QFile(prog("dezaduroruv")).permissions();
        QVERIFY(perms.testFlag(QFileDevice::ExeOwner) && perms.testFlag(QFileDevice::ExeGroup)
                && perms.testFlag(QFileDevice::ExeOther) && perms.testFlag(QFileDevice::ReadOther));
        QCOMPARE(readFile(prog("Skins/novo.skn")), extra);
        // The version file stays in the program folder after an update, while the downloaded
        // archive must be gone.
        QVERIFY(QFile::exists(prog("VersaoFTP.ini")));
        QVERIFY(!QFile::exists(prog("Tavelmor.zip")));
        QCOMPARE(leftovers(), QStringList());
        // the wait window's text and a progress that reached the whole size
        QCOMPARE(fb.shown, QStringList{"Aguarde, existe uma versão mais recente. O sistema será atualizado!"});
        QVERIFY(!fb.steps.isEmpty());
        // The last report must have the amount done equal to the total, or the wait window would
        // close short of 100%.
        QCOMPARE(fb.steps.last().first, fb.steps.last().second);
        QVERIFY(fb.steps.last().second > 300 * 1024);
        QCOMPARE(fb.closed, 1);

        const QString out = prog("started.txt");
        // The restarted program inherits this variable and writes its version to the file named
        // there. The variable is removed again once the process has been started, because the
        // child has its own copy of the environment.
        qputenv("TAVELMOR_FAKE_OUT", out.toLocal8Bit());
        QVERIFY(u.restartProgram());
        qunsetenv("TAVELMOR_FAKE_OUT");
        // The restart does not wait for the new process, so the file is polled for up to 10
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
        QCOMPARE(readFile(out), QByteArray("9.1.182.0"));

        // the next start finds nothing newer: no update loop
        Updater again(settings(), &fb);
        QCOMPARE(runStart(again), Updater::StartOutcome::Continue);
        QVERIFY(prompt.messages.isEmpty());
    }

    // The first column picks the branch in refusals() that prepares the server, the second is a
    // piece of the message expected. A new row needs its own branch: a name without one leaves the
    // server with no archive, the same as "noarchive".
    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        // Messages ending in a colon and a space are beginnings; the cause that follows is not
        // compared.
        QTest::newRow("login refused") << "login" << "Erro ao acessar o servidor de atualização: ";
        QTest::newRow("no version file") << "noversionfile" << "Erro ao baixar o arquivo de versão do servidor: ";
        QTest::newRow("no Numero") << "nonumero" << "não informa a versão ([VersaoFTP] Numero)";
        QTest::newRow("Numero not a version") << "badnumero" << "versão inválida";
        QTest::newRow("no archive") << "noarchive" << "Erro ao baixar a atualização: ";
        QTest::newRow("no key configured") << "nokey" << "não há chave pública de atualização configurada";
        QTest::newRow("no signature") << "nosig" << "\"Tavelmor.zip\" não tem assinatura no servidor";
        QTest::newRow("tampered archive") << "tampered" << "a assinatura de \"Tavelmor.zip\" não confere";
        QTest::newRow("signed by another key") << "otherkey" << "a assinatura de \"Tavelmor.zip\" não confere";
        QTest::newRow("truncated archive") << "truncated" << "está corrompido ou incompleto";
        QTest::newRow("climbing entry") << "climb" << "contém um caminho não permitido: \"../dezaduroruv\"";
        QTest::newRow("absolute entry") << "absolute" << "contém um caminho não permitido";
        QTest::newRow("no program") << "noprogram" << "não contém o programa \"dezaduroruv\"";
        // The name is 1,088 letters plus the 12 bytes of "/dezaduroruv", 1,100 in all. Cut at
        // 1,023 bytes it would be a row of x without any folder, which looks like a harmless file
        // name.
        QTest::newRow("entry name of 1,100 bytes") << "longname" << "contém um caminho não permitido";
        QTest::newRow("symlink entry") << "symlink" << "contém uma ligação simbólica: \"leiame.txt\"";
        QTest::newRow("two entries of one name") << "duplicate" << "contém duas entradas \"dezaduroruv\"";
        QTest::newRow("settings file entry") << "zodi" << "contém \"Zodi.ini\", um arquivo de configuração";
        QTest::newRow("log file entry, other case") << "logerro" << "contém \"doc/logerro.TXT\"";
        QTest::newRow("the key of the sealed secrets") << "key" << "contém \"segredos.key\", um arquivo de configuração";
        QTest::newRow("program older than announced") << "older" << "tem a versão \"9.1.181.0\", mas o servidor anunciou \"9.1.182.0\"";
    }
    // Each refused update says why and leaves the installed program as it was.
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        installOld();
        const QByteArray before = hashOf(prog("dezaduroruv"));
        // Valid in every respect. The text file beside the program is a marker: if it turns up in
        // the program folder, something was unpacked before the refusal.
        const QByteArray good = zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0755}, {"leiame.txt", "novo", 0644}});
        UpdateSettings s = settings();
        // A newer version is announced by default, so each branch below reaches the step it is
        // about; the branches on the version file replace or remove it.
        putVersions("9.1.182.0");
        if (what == "login") {
            s.ftpPassword = "errada";
        } else if (what == "noversionfile") {
            QFile::remove(remote("VersaoFTP.ini"));
        } else if (what == "nonumero") {
            putVersions(QString(), "1.0");
        } else if (what == "badnumero") {
            putVersions("9.1.x");
        } else if (what == "noarchive") {
        } else if (what == "nokey") {
            // The archive and its signature are both good here, so the missing key is the sole
            // reason to refuse.
            putSigned("Tavelmor.zip", good);
            s.publicKeyBase64.clear();
        } else if (what == "nosig") {
            writeFile(remote("Tavelmor.zip"), good);
        } else if (what == "tampered") {
            putSigned("Tavelmor.zip", good);
            // Flips the lowest bit of the middle byte. The size stays the same and the signature
            // on the server is still the one for the untouched archive, so only checking the
            // content can reveal the change.
            QByteArray t = good;
            t[t.size() / 2] = char(t[t.size() / 2] ^ 1);
            writeFile(remote("Tavelmor.zip"), t);
        } else if (what == "otherkey") {
            writeFile(remote("Tavelmor.zip"), good);
            // The signature is genuine for these bytes but made with a key pair created on the
            // spot, so it must fail against the configured public key.
            writeFile(remote("Tavelmor.zip.sig"), sigOf(good, signing::generateKeyPair().secretKey));
        } else if (what == "truncated") {
            // A zip keeps its directory of entries at the end, so keeping the first two thirds
            // loses it.
            putSigned("Tavelmor.zip", good.left(good.size() * 2 / 3)); // signed as it is: the zip itself is cut
        } else if (what == "climb") {
            // A harmless entry comes first and a proper program last. Neither may be installed, so
            // the names have to be checked before anything is put in place.
            putSigned("Tavelmor.zip", zip({{"leiame.txt", "a", 0644}, {"../dezaduroruv", program(TAV_FAKE_NEW), 0755},
                                           {"dezaduroruv", program(TAV_FAKE_NEW), 0755}}));
        } else if (what == "absolute") {
            // The absolute path points into the program folder itself, so the check for "intruso"
            // further down would find the file if it were written.
            putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0755},
                                           {QDir(m_prog->path()).filePath("intruso"), "x", 0644}}));
        } else if (what == "noprogram") {
            // The program is present but inside a folder; it counts only at the top level of the
            // archive.
            putSigned("Tavelmor.zip", zip({{"leiame.txt", "novo", 0644}, {"bin/dezaduroruv", program(TAV_FAKE_NEW), 0755}}));
        } else if (what == "longname") {
            // cut at 1,023 bytes as a fixed buffer would, the name changes meaning
            putSigned("Tavelmor.zip", zip({{QString(1088, 'x') + "/dezaduroruv", program(TAV_FAKE_NEW), 0755},
                                           {"dezaduroruv", program(TAV_FAKE_NEW), 0755}}));
        } else if (what == "symlink") {
            // Mode 0120777 is the Unix type for a symbolic link with all rights, and the entry's
            // content is the link's target, here the installed program.
            putSigned("Tavelmor.zip", zip({{"leiame.txt", QDir(m_prog->path()).filePath("dezaduroruv").toUtf8(), 0120777},
                                           {"dezaduroruv", program(TAV_FAKE_NEW), 0755}}));
        } else if (what == "duplicate") {
            // The two programs differ in version, so which of them was checked and which was
            // installed would depend on the order of reading.
            putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0755}, {"leiame.txt", "a", 0644},
                                           {"dezaduroruv", program(TAV_FAKE_OLD), 0755}}));
        } else if (what == "zodi") {
            putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0755},
                                           {"Zodi.ini", "[BASE DE DADOS]\r\nServer=intruso\r\n", 0644}}));
        } else if (what == "logerro") {
            putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0755}, {"doc/logerro.TXT", "x", 0644}}));
        } else if (what == "key") {
            putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0755}, {"segredos.key", "x", 0600}}));
        } else if (what == "older") {
            // The signature is valid but the program inside is 9.1.181.0. This keeps an old signed
            // archive from being passed off under a higher number in the version file.
            putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_OLD), 0755}}));
        }
        test::ScriptedPrompt prompt;
        // No feedback object is given, so these runs also cover an updater that has no wait
        // window.
        Updater u(s);
        QCOMPARE(runStart(u), Updater::StartOutcome::Continue);
        // Exactly one message: a refusal must neither pass silently nor be reported twice.
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY2(prompt.lastMessage().contains(message), qPrintable(prompt.lastMessage()));
        QCOMPARE(hashOf(prog("dezaduroruv")), before);
        // Together these look for what the different rows tried to bring in, and for the set-aside
        // copy, which would show that replacing the program had already begun.
        QVERIFY(!QFile::exists(prog("leiame.txt")));
        QVERIFY(!QFile::exists(prog("intruso")));
        QVERIFY(!QFile::exists(prog("Zodi.ini")));
        QVERIFY(!QFile::exists(prog("doc")));
        QVERIFY(!QFile::exists(prog("rarirevidiz_uvivar")));
        QCOMPARE(leftovers(), QStringList());
        // The hash covers the content alone, so the right to execute is checked separately.
        QVERIFY(QFileInfo(prog("dezaduroruv")).isExecutable());
    }

    void nothingNewer_data()
    {
        QTest::addColumn<QString>("announced");
        QTest::newRow("same version") << "9.1.181.0";
        QTest::newRow("text-greater but older") << "9.1.99.0";
        // The last part, 1, is greater than the installed 0, but the first part, 1, is less than 9
        // and must decide.
        QTest::newRow("old with bigger low 16 bits") << "1.0.0.1";
    }
    void nothingNewer()
    {
        QFETCH(QString, announced);
        installOld();
        const QByteArray before = hashOf(prog("dezaduroruv"));
        putVersions(announced);
        // A good archive with a newer program is on offer, so the comparison of versions is all
        // that prevents an installation.
        putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0755}}));
        test::ScriptedPrompt prompt;
        Updater u(settings());
        QCOMPARE(runStart(u), Updater::StartOutcome::Continue);
        QVERIFY(prompt.messages.isEmpty());
        QCOMPARE(hashOf(prog("dezaduroruv")), before);
    }

    // Escape in the wait window stops the download; nothing is installed.
    void cancelledDownload()
    {
        installOld();
        const QByteArray before = hashOf(prog("dezaduroruv"));
        putVersions("9.1.182.0");
        putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0755}}));
        RecordingFeedback fb;
        // Set before the start, so the download is stopped at the first check. The message
        // expected below belongs to the archive, which means that the version file had already
        // been fetched.
        fb.cancel = true;
        test::ScriptedPrompt prompt;
        Updater u(settings(), &fb);
        QCOMPARE(runStart(u), Updater::StartOutcome::Continue);
        QCOMPARE(prompt.allMessages(), QStringList{"Erro ao baixar a atualização: cancelada pelo usuário"});
        QCOMPARE(hashOf(prog("dezaduroruv")), before);
        QCOMPARE(leftovers(), QStringList());
    }

    void offlineOrOffSkipsSilently()
    {
        installOld();
        putVersions("9.1.182.0");
        test::ScriptedPrompt prompt;
        Updater off(settings());
        // The settings are good and a newer version is announced, so the answer "offline" alone
        // has to stop the update.
        off.setConnectivityCheck([] { return false; });
        QCOMPARE(off.runAtStart(), Updater::StartOutcome::Continue);
        UpdateSettings s = settings();
        s.automatic = false;
        // If the switched-off updater contacted the server anyway, the wrong password would
        // produce a login message and the check for no messages would fail.
        s.ftpPassword = "errada";
        Updater disabled(s);
        QCOMPARE(runStart(disabled), Updater::StartOutcome::Continue);
        QVERIFY(prompt.messages.isEmpty());
        // A run that reaches the server leaves this file in the program folder, so its absence
        // shows that nothing was downloaded.
        QVERIFY(!QFile::exists(prog("VersaoFTP.ini")));
    }

    // A server that accepts and never speaks: given up after the time limit, with a message.
    void silentServer()
    {
        installOld();
        QTcpServer silent; // connections wait in the backlog, unanswered
        // The system completes the connection for a listening socket, so connecting succeeds and
        // it is the missing greeting that must run into the time limit.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        UpdateSettings s = settings();
        s.ftpPort = silent.serverPort();
        s.timeoutSec = 1;
        test::ScriptedPrompt prompt;
        Updater u(s);
        QElapsedTimer t;
        t.start();
        QCOMPARE(runStart(u), Updater::StartOutcome::Continue);
        // Well above the limit of 1 second, to allow for a slow machine, yet low enough to notice
        // a wait that ignores the setting.
        QVERIFY(t.elapsed() < 10000);
        QVERIFY2(prompt.lastMessage().startsWith("Erro ao acessar o servidor de atualização: "),
                 qPrintable(prompt.lastMessage()));
    }

    void notWritableFolder()
    {
        putVersions("9.1.182.0");
        putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0755}}));
        UpdateSettings s = settings();
        // Permission bits do not stop root, so that case uses a folder where files cannot be
        // created. No program is installed there, which is why the version check at the end is
        // skipped for root.
        const bool root = ::geteuid() == 0;
        if (root) {
            s.programFolder = QStringLiteral("/proc"); // root writes anywhere else
        } else {
            installOld();
            // Done after installOld(), which itself needs to write. The owner can still list and
            // read the folder but not add or replace files.
            QFile(m_prog->path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        test::ScriptedPrompt prompt;
        Updater u(s);
        // The result is kept and compared later, because a failing QCOMPARE returns at once and
        // would leave the folder read-only, so that its contents could not be removed.
        const auto outcome = runStart(u);
        QFile(m_prog->path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(outcome, Updater::StartOutcome::Continue);
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY2(prompt.lastMessage().contains("não permite gravação"), qPrintable(prompt.lastMessage()));
        if (!root)
            QCOMPARE(version::LeVersaoArquivo(prog("dezaduroruv"), "FileVersion"), QStringLiteral("9.1.181.0"));
    }

    // The biometric reader: installed from its archive when the main program is current;
    // its version is recorded beside it, so the next start does not install it again.
    void biometricProgram()
    {
        installOld();
        UpdateSettings s = settings();
        s.biometric = true;
        // The main program is announced with the version already installed, so the reader is the
        // only thing to update.
        putVersions("9.1.181.0", "2.5");
        // The script is stored without the right to execute, so the executable file found below
        // owes that right to the updater.
        putSigned("Skelvano.zip", zip({{"skelvano", "#!/bin/sh\necho leitor\n", 0644}}));
        test::ScriptedPrompt prompt;
        RecordingFeedback fb;
        Updater u(s, &fb);
        // Continue and not Restart: replacing the reader does not require the main program to
        // start again.
        QCOMPARE(runStart(u), Updater::StartOutcome::Continue);
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.allMessages().join('|')));
        QCOMPARE(fb.shown, QStringList{"Aguarde, existe uma versão mais recente do aplicativo de Skelvano. "
                                       "O sistema será atualizado!"});
        QVERIFY(QFileInfo(prog("skelvano")).isExecutable());
        // A shell script carries no version of its own, so the number read here comes from the
        // record written at installation.
        QCOMPARE(version::LeVersaoArquivo(prog("skelvano"), "FileVersion"), QStringLiteral("2.5"));
        QCOMPARE(version::LeVersaoArquivo(prog("dezaduroruv"), "FileVersion"), QStringLiteral("9.1.181.0"));

        // same number again: nothing to do; a tampered newer one: refused, 2.5 stays
        Updater again(s, &fb);
        QCOMPARE(runStart(again), Updater::StartOutcome::Continue);
        QVERIFY(prompt.messages.isEmpty());
        putVersions("9.1.181.0", "2.6");
        // Writes the archive alone. The signature of the 2.5 archive is still on the server, so
        // this is a signature that does not match, not one that is missing.
        writeFile(remote("Skelvano.zip"), zip({{"skelvano", "#!/bin/sh\necho outro\n", 0755}}));
        Updater tampered(s, &fb);
        QCOMPARE(runStart(tampered), Updater::StartOutcome::Continue);
        QVERIFY2(prompt.lastMessage().contains("a assinatura de \"Skelvano.zip\" não confere"), qPrintable(prompt.lastMessage()));
        QCOMPARE(version::LeVersaoArquivo(prog("skelvano"), "FileVersion"), QStringLiteral("2.5"));
        // Both the recorded number and the content must stay: a refused archive may not replace
        // one without the other.
        QCOMPARE(readFile(prog("skelvano")), QByteArray("#!/bin/sh\necho leitor\n"));
    }

    // The messages are compared whole, so any change to the wording in the program has to be made
    // here too.
    void manualCheck_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QString>("message");
        QTest::newRow("newer") << true << "9.1.182.0" << "Existe uma atualização disponível. Caso não consigo baixar entre em contato com o administrador!";
        QTest::newRow("same") << true << "9.1.181.0" << "Você já possui a última versão!";
        QTest::newRow("older") << true << "9.1.99.0" << "Você já possui a última versão!";
        // A newer version is announced in this row as well, so the message depends on the
        // connectivity answer alone.
        QTest::newRow("offline") << false << "9.1.182.0" << "Você não está conectada a internet!";
    }
    void manualCheck()
    {
        QFETCH(bool, online);
        QFETCH(QString, announced);
        QFETCH(QString, message);
        installOld();
        const QByteArray before = hashOf(prog("dezaduroruv"));
        putVersions(announced);
        // A complete signed update is available, and the unchanged hash at the end shows that the
        // manual check informs the user without installing.
        putSigned("Tavelmor.zip", zip({{"dezaduroruv", program(TAV_FAKE_NEW), 0755}}));
        UpdateSettings s = settings();
        s.automatic = false; // plays no part here
        s.ftpHost = QStringLiteral("127.0.0.1:%1").arg(m_port); // the port given with the host
        s.ftpPort = 21;
        test::ScriptedPrompt prompt;
        Updater u(s);
        u.setConnectivityCheck([online] { return online; });
        u.Verificaoatualizao1Click();
        QCOMPARE(prompt.allMessages(), QStringList{message});
        QCOMPARE(hashOf(prog("dezaduroruv")), before);
        QCOMPARE(leftovers(), QStringList());
    }

    // The network folder: a signed newer program is put in place; unsigned or older ones
    // are not; when asked first, "no" leaves everything as it was.
    void networkFolder()
    {
        installOld();
        const QString folderProg = QDir(m_net->path()).filePath("dezaduroruv");
        UpdateSettings s = settings();
        s.networkFolder = m_net->path();
        test::ScriptedPrompt prompt;
        RecordingFeedback fb;

        // folder without the program: nothing
        QCOMPARE(Updater(s, &fb).checkNetworkFolder(), Updater::NetworkOutcome::NoUpdate);

        // unsigned newer program: refused
        QVERIFY(QFile::copy(QStringLiteral(TAV_FAKE_NEW), folderProg));
        const QByteArray before = hashOf(prog("dezaduroruv"));
        // A new Updater is made for every call, so what carries over from one step to the next is
        // the files on disk, the prompt and the feedback.
        QCOMPARE(Updater(s, &fb).checkNetworkFolder(), Updater::NetworkOutcome::NoUpdate);
        QVERIFY2(prompt.lastMessage().contains("não tem assinatura"), qPrintable(prompt.lastMessage()));
        QCOMPARE(hashOf(prog("dezaduroruv")), before);
        // One entry after two calls: the folder without a program showed nothing, and the unsigned
        // program showed the wait text before it was refused.
        QCOMPARE(fb.shown, QStringList{"Aguarde, atualizando executável..."});

        // signed: asked first (the settings were saved while working), "no" keeps it
        writeFile(signing::signatureFileFor(folderProg), sigOf(readFile(folderProg)));
        // Drops the refusal above, so the later checks for an empty list cover just the steps from
        // here on.
        prompt.messages.clear();
        prompt.answers = {Prompt::No};
        // The argument asks for a question before installing, and the single answer prepared is
        // "no". The program is now signed, so the answer is what keeps the old one.
        QCOMPARE(Updater(s, &fb).checkNetworkFolder(true), Updater::NetworkOutcome::Declined);
        QCOMPARE(prompt.questions.size(), 1);
        QCOMPARE(hashOf(prog("dezaduroruv")), before);

        // at start: installed, the program must close
        QCOMPARE(Updater(s, &fb).checkNetworkFolder(), Updater::NetworkOutcome::Installed);
        QVERIFY(prompt.messages.isEmpty());
        QCOMPARE(version::LeVersaoArquivo(prog("dezaduroruv"), "FileVersion"), QStringLiteral("9.1.182.0"));
        QVERIFY(QFileInfo(prog("dezaduroruv")).isExecutable());
        QCOMPARE(leftovers(), QStringList());
        // and then nothing more to do
        QCOMPARE(Updater(s, &fb).checkNetworkFolder(), Updater::NetworkOutcome::NoUpdate);

        // a folder program greater as text but older as a number: no update
        QFile::remove(folderProg);
        // The file is just a version block, enough for its version to be read. It is signed again
        // below because the content changed, which leaves the older number as the one reason not
        // to install: 99 is less than the installed 182.
        writeFile(folderProg, version::makeBlock({{"FileVersion", "9.1.99.0"}}));
        writeFile(signing::signatureFileFor(folderProg), sigOf(readFile(folderProg)));
        QCOMPARE(Updater(s, &fb).checkNetworkFolder(), Updater::NetworkOutcome::NoUpdate);
        QCOMPARE(version::LeVersaoArquivo(prog("dezaduroruv"), "FileVersion"), QStringLiteral("9.1.182.0"));
        QVERIFY(prompt.messages.isEmpty());
    }

    void networkFolderBiometric()
    {
        installOld();
        UpdateSettings s = settings();
        s.networkFolder = m_net->path();
        s.biometric = true;
        s.publicKeyBase64 = QString::fromLatin1(m_keys.publicKey.toHex()); // a key written in hex
        // The folder holds the reader and no main program, so the Installed result below can come
        // from the reader alone.
        const QString folderBio = QDir(m_net->path()).filePath("skelvano");
        writeFile(folderBio, "#!/bin/sh\necho leitor 3\n");
        // The number goes in a record beside the script, not in it, so the signature made next
        // covers the script's bytes alone.
        QVERIFY(version::writeRecordedVersion(folderBio, "3.0"));
        writeFile(signing::signatureFileFor(folderBio), sigOf(readFile(folderBio)));
        test::ScriptedPrompt prompt;
        QCOMPARE(Updater(s).checkNetworkFolder(), Updater::NetworkOutcome::Installed);
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.allMessages().join('|')));
        QCOMPARE(version::LeVersaoArquivo(prog("skelvano"), "FileVersion"), QStringLiteral("3.0"));
        QVERIFY(QFileInfo(prog("skelvano")).isExecutable());
        QCOMPARE(Updater(s).checkNetworkFolder(), Updater::NetworkOutcome::NoUpdate);
        // without a key, a newer program is refused with a message
        QVERIFY(version::writeRecordedVersion(folderBio, "3.1"));
        // The higher recorded number makes the reader count as newer, and its signature still fits
        // the unchanged script. Without a key it must be refused all the same.
        s.publicKeyBase64.clear();
        QCOMPARE(Updater(s).checkNetworkFolder(), Updater::NetworkOutcome::NoUpdate);
        QVERIFY(prompt.lastMessage().contains("não há chave pública"));
        QCOMPARE(version::LeVersaoArquivo(prog("skelvano"), "FileVersion"), QStringLiteral("3.0"));
    }

    void waitWindowFeedback()
    {
        WaitWindowFeedback fb;
        fb.show("Aguarde, existe uma versão mais recente. O sistema será atualizado!", true);
        QVERIFY(fb.window());
        QCOMPARE(fb.window()->objectName(), QStringLiteral("TfrmAtualizando"));
        // The amounts are in bytes: 1,048,576 of 2,097,152 is 50%, shown in units of 1,024 bytes
        // as 1,024 KB of 2,048 KB with a comma for thousands.
        fb.progress(1024 * 1024, 2048 * 1024);
        QCOMPARE(fb.window()->line2(), QStringLiteral("Porcentagem: 50%"));
        QCOMPARE(fb.window()->line3(), QStringLiteral("Transmitidos: 1,024 KB de 2,048 KB"));
        QCOMPARE(fb.window()->message(), QStringLiteral("Aguarde, existe uma versão mais recente. O sistema será atualizado!"));
        QVERIFY(fb.window()->progressShown());
        fb.close();
        // Closing must also give up the window, so that fb.window() is null afterwards and not a
        // pointer to a closed window.
        QVERIFY(!fb.window());
    }
};

// Creates the application object that the window and the sockets rely on, then runs the private
// slots as tests. The moc file is included after it because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TestUpdate)
#include "test_update.moc"
