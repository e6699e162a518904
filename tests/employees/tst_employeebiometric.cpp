// The employee registry's enrolment and identification through the biometric reader's
// stand-in, which answers through the X clipboard as the reader does: the employee
// found becomes current, "00000000" says nothing, an unknown one gets the registry's
// message, a failing reader its own.
#include "data/module/DataModule3.h"
#include "data/session/Session.h"
#include "registries/employees/EmployeeRegistry.h"
#include "registries/employees/windows/EmployeeRegistryWindow.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/Program.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace tav;

namespace {
QString runDir() { return QStringLiteral(STANDIN_RUN_DIR); }
QString logFile() { return runDir() + QStringLiteral("/employee-standin.log"); }
// A log that does not exist yet reads as an empty text, so the polling checks simply go on
// waiting.
QString log()
{
    QFile f(logFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
// The child process inherits these variables when it starts, so they must be set before the window
// starts the reader.
void standIn(const QByteArray &answer, int exitCode = 0)
{
    qputenv("STANDIN_MODE", "answer");
    qputenv("STANDIN_ANSWER", answer);
    qputenv("STANDIN_EXIT", QByteArray::number(exitCode));
}
} // namespace

class TestEmployeeBiometric : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    std::unique_ptr<dm::DataModule3> module;

private slots:
    void initTestCase()
    {
        // The answers travel through the X clipboard, which other Qt platforms such as offscreen
        // do not provide.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs an X server (xvfb-run)");
        QDir().mkpath(runDir());
        qputenv("STANDIN_LOG", QFile::encodeName(logFile()));
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES "
                          "('00000045', 'Ana', 'ACME'), ('00000050', 'Bruno', 'ACME')"));
        module = std::make_unique<dm::DataModule3>(tdb->db());
        QString err;
        QVERIFY2(module->open(&err), qPrintable(err));
    }
    void init()
    {
        // Without a fresh session the MatriculaAtual left by the "found" row would still be there
        // in the rows that expect it empty.
        session() = Session();
        session().LeitorBiometrico = QStringLiteral("SIM");
        session().NomeEmpresaPrincipal = QStringLiteral("ACME");
        // An "arg V" left from an earlier row would otherwise satisfy the check on this one.
        QFile::remove(logFile());
        setProgramWaitLimit(20000);
    }
    void cleanup() { setProgramWaitLimit(-1); }

    void identification_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("matriculaAtual");
        QTest::addColumn<QString>("message");
        // An answer is the eight-digit number followed directly by the company: 00000050 and ACME.
        QTest::newRow("found") << QByteArray("00000050ACME") << 0 << "00000050" << "00000050" << "";
        QTest::newRow("no finger matched") << QByteArray("00000000") << 0 << "00000045" << "" << "";
        QTest::newRow("unknown") << QByteArray("00000099ACME") << 0 << "00000045" << ""
                                 << employees::kEmpregadoEmpresaNaoCadastrado;
        // The answer names an existing employee, but exit code 2 outweighs it: the current row
        // stays and only the message appears.
        QTest::newRow("reader fails") << QByteArray("00000050ACME") << 2 << "00000045" << ""
                                      << "Problema na execução do aplicativo de leitor!";
    }
    void identification()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, exitCode);
        QFETCH(QString, current);
        QFETCH(QString, matriculaAtual);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        standIn(answer, exitCode);
        BiometricReader reader(QStringLiteral(STANDIN_PATH));
        EmployeeRegistryWindow w(tdb->db());
        // The window lives on the stack, so Qt must not delete it when it closes.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setReader(&reader);
        // Starting from Ana makes both results visible: a match moves to 00000050, anything else
        // stays on 00000045.
        QVERIFY(w.moveToNumber("00000045"));
        // The window is not shown, so isVisible() would be false here; isVisibleTo() tells whether
        // the control would appear with it.
        QVERIFY(w.control("PnSkelvano")->isVisibleTo(&w));
        qobject_cast<QPushButton *>(w.control("BtnConsulta"))->click();
        QCOMPARE(w.currentNumber(), current);
        QCOMPARE(session().MatriculaAtual, matriculaAtual);
        // Compares the whole list, so an extra message fails the row as well as a missing one.
        QCOMPARE(prompt.allMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(log().contains(QLatin1String("arg V")));
    }

    // Enrolment: the number and company on the clipboard, the reader started with "C".
    void enrolment()
    {
        test::ScriptedPrompt prompt;
        qputenv("STANDIN_MODE", "record");
        BiometricReader reader(QStringLiteral(STANDIN_PATH));
        EmployeeRegistryWindow w(tdb->db());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setReader(&reader);
        QVERIFY(w.moveToNumber("00000050"));
        w.enrol();
        QCOMPARE(session().MatriculaAtual, QStringLiteral("00000050"));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("arg C")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("00000050ACME")), 10000);
        QVERIFY(prompt.messages.isEmpty());
    }
};

QTEST_MAIN(TestEmployeeBiometric)
#include "tst_employeebiometric.moc"
