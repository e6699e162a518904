// The hand-off with the biometric reader, against a stand-in that answers through the
// X clipboard as the reader does.
#include "shell/helpers/Biometric.h"
#include "shell/helpers/Program.h"
#include "shell/session/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace tav;

namespace {
const QString kNotRegistered = QStringLiteral("Empregado não cadastrado!");
const QString kProblem = QStringLiteral("Problema na execução do aplicativo de leitor!");
const QString kStartError = QStringLiteral("Erro ao executar o aplicativo de Skelvano!");

// STANDIN_RUN_DIR must be a quoted literal macro, since QStringLiteral takes nothing else. The pid
// and log files both live in this folder.
QString runDir() { return QStringLiteral(STANDIN_RUN_DIR); }
QString pidFile() { return runDir() + QStringLiteral("/skelvano-standin.pid"); }
QString logFile() { return runDir() + QStringLiteral("/skelvano-standin.log"); }

// Stops the stand-in's background child named by the pid file, if it is still ours.
void stopStandIn()
{
    QFile f(pidFile());
    if (!f.open(QIODevice::ReadOnly))
        return;
    const qint64 pid = f.readAll().trimmed().toLongLong();
    f.close();
    QFile::remove(pidFile());
    // Missing or non-numeric text parses as 0. For kill(), 0 and negative values mean whole
    // process groups and 1 is init, so none of them may reach the call below.
    if (pid <= 1)
        return;
    QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains("skelvano_standin")) {
        ::kill(pid_t(pid), SIGTERM);
        // Signal 0 only asks whether the process still exists. 50 rounds of 20 ms wait about one
        // second at most for it to go.
        for (int i = 0; i < 50 && ::kill(pid_t(pid), 0) == 0; ++i)
            QTest::qWait(20);
    }
}

// Call this before starting a reader: the child process inherits the environment as it is at that
// moment. All three variables are rewritten each time, so an exit code from an earlier case does
// not carry over.
void standIn(const QByteArray &mode, const QByteArray &answer = {}, int exitCode = 0)
{
    qputenv("STANDIN_MODE", mode);
    qputenv("STANDIN_ANSWER", answer);
    qputenv("STANDIN_EXIT", QByteArray::number(exitCode));
}

QString log()
{
    QFile f(logFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class TestBiometric : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void identification_data();
    void identification();
    void previousAnswerDoesNotComeBack();
    void readerThatNeverEnds();
    void missingReader();
    void readerOnlyWhenEnabled();
    void enrolAndManage();

private:
    // Owned here and deleted in cleanupTestCase(). It starts null so that the delete is harmless
    // if initTestCase() stops before creating it.
    test::TestDatabase *m_db = nullptr;
};

void TestBiometric::initTestCase()
{
    // The answer travels between two processes through the X clipboard, so a platform plugin
    // without an X server cannot carry it.
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs an X server (xvfb-run)");
    QDir().mkpath(runDir());
    stopStandIn(); // a stale one from a killed run
    qputenv("STANDIN_PIDFILE", QFile::encodeName(pidFile()));
    qputenv("STANDIN_LOG", QFile::encodeName(logFile()));
    m_db = new test::TestDatabase;
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // One row per case: a plain number, a number with letters, an employee of another company, and
    // one with no company stored.
    QVERIFY(m_db->exec(QStringLiteral(
        "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES "
        "('00000042','Ana','ACME'),('0000AB42','Bia','ACME'),('00000043','Caio','Outra Ltda'),"
        "('00000044','Dora','')")));
    session().NomeEmpresaPrincipal = QStringLiteral("ACME");
}

void TestBiometric::cleanupTestCase()
{
    stopStandIn();
    delete m_db;
}

void TestBiometric::init()
{
    // Runs before each test and each data row, so changes a case makes to the session do not reach
    // the next one.
    session().LeitorBiometrico = QStringLiteral("SIM");
    // No answer in these tests carries this number, so a case can tell a session left untouched
    // (00000001) from one that was cleared (empty).
    session().MatriculaAtual = QStringLiteral("00000001");
    QFile::remove(logFile());
    setProgramWaitLimit(20000); // a broken run fails the test instead of hanging it
    // Qt Test forgets this pattern when a test function ends, so it has to be set again here each
    // time.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Cannot set X11 selection owner")));
}

void TestBiometric::cleanup()
{
    // Also undoes the short limit of readerThatNeverEnds(), even when that test fails halfway.
    setProgramWaitLimit(-1);
}

void TestBiometric::identification_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("matricula"); // MatriculaAtual afterwards
    QTest::addColumn<QString>("message");   // empty: none

    QTest::newRow("valid") << QByteArray("00000042ACME") << 0 << true << "00000042" << "";
    QTest::newRow("valid, line end") << QByteArray("00000042ACME\n") << 0 << true << "00000042" << "";
    // All zeros is the reader's "nobody": the session number is cleared, but no message is shown.
    QTest::newRow("no finger matched") << QByteArray("00000000") << 0 << false << "" << "";
    QTest::newRow("unknown employee") << QByteArray("00000099ACME") << 0 << false << "" << kNotRegistered;
    QTest::newRow("other company") << QByteArray("00000042Outra Ltda") << 0 << false << "" << kNotRegistered;
    QTest::newRow("garbled") << QByteArray("4;2") << 0 << false << "" << kNotRegistered;
    QTest::newRow("empty answer") << QByteArray("") << 0 << false << "" << kNotRegistered;
    QTest::newRow("letters in the number") << QByteArray("0000AB42ACME") << 0 << true << "0000AB42" << "";
    QTest::newRow("number case is exact") << QByteArray("0000ab42ACME") << 0 << false << "" << kNotRegistered;
    // With no company after the number, ACME from the session is assumed: 00000042 is found there,
    // while 00000043 below belongs to Outra Ltda and is refused.
    QTest::newRow("empty company: main one") << QByteArray("00000042") << 0 << true << "00000042" << "";
    QTest::newRow("empty company: none stored") << QByteArray("00000044") << 0 << true << "00000044" << "";
    QTest::newRow("empty company: not the main") << QByteArray("00000043") << 0 << false << "" << kNotRegistered;
    QTest::newRow("accented company") << QByteArray("00000043Outra Ltda") << 0 << true << "00000043" << "";
    // The answer itself is valid, but a non-zero exit code outweighs it.
    QTest::newRow("reader fails") << QByteArray("00000042ACME") << 3 << false << "" << kProblem;
}

void TestBiometric::identification()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    QFETCH(bool, found);
    QFETCH(QString, matricula);
    QFETCH(QString, message);
    test::ScriptedPrompt prompt;
    standIn("answer", answer, exitCode);
    BiometricReader reader(QStringLiteral(STANDIN_PATH));
    QCOMPARE(IdentificacaoBiometrica(m_db->db(), kNotRegistered, &reader), found);
    QCOMPARE(session().MatriculaAtual, matricula);
    // Compares the whole list, so an extra message fails the case as much as a missing one.
    QCOMPARE(prompt.allMessages(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(log().contains(QLatin1String("arg V")));
}

void TestBiometric::previousAnswerDoesNotComeBack()
{
    test::ScriptedPrompt prompt;
    BiometricReader reader(QStringLiteral(STANDIN_PATH));
    standIn("answer", "00000042ACME");
    QVERIFY(IdentificacaoBiometrica(m_db->db(), kNotRegistered, &reader));
    // The next reader ends without answering: the previous employee must not be taken
    // for the answer, whoever still holds it.
    standIn("none");
    QVERIFY(!IdentificacaoBiometrica(m_db->db(), kNotRegistered, &reader));
    QCOMPARE(session().MatriculaAtual, QString());
    QCOMPARE(prompt.allMessages(), QStringList{kNotRegistered});
    // The same right after a failed reader that left an answer behind.
    standIn("answer", "00000042ACME", 1);
    QVERIFY(!IdentificacaoBiometrica(m_db->db(), kNotRegistered, &reader));
    standIn("none");
    QVERIFY(!IdentificacaoBiometrica(m_db->db(), kNotRegistered, &reader));
    QCOMPARE(session().MatriculaAtual, QString());
    // Four calls, three messages: the first one succeeded silently. The prompt gathers them across
    // all the calls.
    QCOMPARE(prompt.allMessages(), QStringList({kNotRegistered, kProblem, kNotRegistered}));
    QVERIFY(reader.lastSentinel().startsWith(QLatin1String("TAVELMOR-AGUARDA-")));
    // The "none" mode leaves the clipboard alone, so what is there now was put there before the
    // reader started. Finding that marker again is how a reader that gave no answer is recognised.
    QCOMPARE(QGuiApplication::clipboard()->text(), reader.lastSentinel());
}

void TestBiometric::readerThatNeverEnds()
{
    test::ScriptedPrompt prompt;
    setProgramWaitLimit(700);
    standIn("hang");
    BiometricReader reader(QStringLiteral(STANDIN_PATH));
    QElapsedTimer t;
    t.start();
    QVERIFY(!IdentificacaoBiometrica(m_db->db(), kNotRegistered, &reader));
    // Below the 20000 set by init(), so passing shows that the shorter limit was the one applied.
    QVERIFY(t.elapsed() < 15000);
    QCOMPARE(prompt.allMessages(), QStringList{kProblem});
    QCOMPARE(session().MatriculaAtual, QString());
}

void TestBiometric::missingReader()
{
    test::ScriptedPrompt prompt;
    BiometricReader reader(QDir(runDir()).filePath(QStringLiteral("no-such-reader")));
    QVERIFY(!IdentificacaoBiometrica(m_db->db(), kNotRegistered, &reader));
    QVERIFY(!CadastraDigitais(QStringLiteral("00000042"), QStringLiteral("ACME"), &reader));
    QVERIFY(!GerenciaDigitais(&reader));
    // Identification reports a reader that cannot start as an execution problem; enrolling and
    // managing report a start error instead.
    QCOMPARE(prompt.allMessages(), QStringList({kProblem, kStartError, kStartError}));
    // The default reader lives in the install folder.
    QCOMPARE(QFileInfo(BiometricReader().program()).fileName(), QStringLiteral("skelvano"));
}

void TestBiometric::readerOnlyWhenEnabled()
{
    test::ScriptedPrompt prompt;
    session().LeitorBiometrico = QStringLiteral("nao");
    // A valid answer is prepared, so a reader started by mistake would identify someone and fail
    // the checks below.
    standIn("answer", "00000042ACME");
    BiometricReader reader(QStringLiteral(STANDIN_PATH));
    QVERIFY(!IdentificacaoBiometrica(m_db->db(), kNotRegistered, &reader));
    QVERIFY(log().isEmpty());
    // Switched off, identification returns before clearing the session number, unlike a failed
    // reading.
    QCOMPARE(session().MatriculaAtual, QStringLiteral("00000001"));
    // Letter case and surrounding blanks in the setting do not matter.
    session().LeitorBiometrico = QStringLiteral(" sim ");
    QVERIFY(IdentificacaoBiometrica(m_db->db(), kNotRegistered, &reader));
    QVERIFY(prompt.messages.isEmpty());
}

void TestBiometric::enrolAndManage()
{
    test::ScriptedPrompt prompt;
    BiometricReader reader(QStringLiteral(STANDIN_PATH));
    standIn("record");
    // Not waited for: the reader reads the clipboard while we go on serving it.
    QVERIFY(CadastraDigitais(QStringLiteral("0000AB42"), QStringLiteral("ACME"), &reader));
    // The number and company are handed over joined, in the same form as an answer. The waiting
    // macro keeps the event loop running, which this process needs to serve its clipboard to the
    // reader.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("clipboard 0000AB42ACME")), 15000);
    QVERIFY(log().contains(QLatin1String("arg C")));
    QFile::remove(logFile());
    QVERIFY(GerenciaDigitais(&reader));
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("arg G")), 15000);
    QVERIFY(prompt.messages.isEmpty());
}

// Creates a GUI application object, which the clipboard needs; a core-only main would not do.
QTEST_MAIN(TestBiometric)
#include "tst_biometric.moc"
