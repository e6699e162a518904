// The wait window and the convention around long work.
#include "shell/helpers/JanelaAguarde.h"
#include "shell/session/Session.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

using namespace tav;

// Checks the wait window by itself and the guard object that shows it around long work. The first
// two tests drive a WaitWindow directly: its text, flags and progress bar, then the Escape key,
// which sets a bool that the work has to poll. The last goes through JanelaAguarde and the cancel
// flag kept in the shared session, and lets an exception end the work while the window is up.
class TestWaitWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Tavelmor")); }
    void looksAndMessage();
    void escapeSetsCancelFlag();
    void conventionFreesWindowOnError();
};

void TestWaitWindow::looksAndMessage()
{
    WaitWindow w;
    QCOMPARE(w.objectName(), QStringLiteral("TfrmAtualizando"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Tavelmor"));
    QCOMPARE(w.message(), QStringLiteral("Aguarde......."));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(WaitWindow::current(), &w);
    QVERIFY(!w.progressShown());

    w.showMessage(QStringLiteral("Aguarde, verificando alertas...\rPara cancelar digite ESC"));
    QVERIFY(w.isVisible());
    QCOMPARE(w.message(), QStringLiteral("Aguarde, verificando alertas...\nPara cancelar digite ESC"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label1"))->text().count(QLatin1Char('\n')), 1);
    w.setLines(QStringLiteral("45%"), QStringLiteral("450 KB"));
    w.setProgress(450, 1000);
    QVERIFY(w.progressShown());
    QCOMPARE(w.progressBar()->value(), 450);
    // Files over 2 GB still fit.
    w.setProgress(qint64(3) << 31, qint64(4) << 31);
    // The bar counts in thousandths: 3 * 2^31 of 4 * 2^31 is three quarters, so 750. The raw byte
    // counts would not fit the int that QProgressBar takes.
    QCOMPARE(w.progressBar()->value(), 750);
    if (qEnvironmentVariableIsSet("TAVELMOR_GRAB"))
        w.grab().save(qEnvironmentVariable("TAVELMOR_GRAB"));
    w.hideProgress();
    QVERIFY(!w.progressShown());
}

void TestWaitWindow::escapeSetsCancelFlag()
{
    // Declared before the window, so that it outlives the window that holds its address.
    bool flag = false;
    WaitWindow w;
    w.setCancelFlag(&flag);
    w.showMessage(QStringLiteral("Aguarde..."));
    QTest::keyClick(&w, Qt::Key_A);
    QVERIFY(!flag);
    QSignalSpy spy(&w, &WaitWindow::cancelRequested);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(flag);
    QCOMPARE(spy.count(), 1);
    QVERIFY(w.isVisible()); // the work goes on until it polls
}

void TestWaitWindow::conventionFreesWindowOnError()
{
    session().CancelaProcesso = true;
    {
        // Work that does not poll leaves an earlier cancel as it is.
        JanelaAguarde wait(QStringLiteral("Aguarde a realização do backup da base de dados!"));
        QVERIFY(session().CancelaProcesso);
    }
    int steps = 0;
    try {
        JanelaAguarde wait(QStringLiteral("Aguarde, verificando alertas..."), nullptr, true);
        QVERIFY(!session().CancelaProcesso);
        QCOMPARE(WaitWindow::current(), wait.window());
        // Escape is pressed in the pass with steps at 3; the increment makes it 4 and the next
        // poll ends the loop, far short of 100.
        for (; steps < 100 && !wait.cancelled(); ++steps) {
            if (steps == 3)
                QTest::keyClick(wait.window(), Qt::Key_Escape);
        }
        // Unwinding destroys the guard before the handler runs, so no current window is left after
        // the catch.
        throw std::runtime_error("the task fails midway");
    } catch (const std::runtime_error &) {
    }
    QCOMPARE(steps, 4);
    QVERIFY(session().CancelaProcesso);
    QCOMPARE(WaitWindow::current(), nullptr);
}

QTEST_MAIN(TestWaitWindow)
#include "tst_waitwindow.moc"
