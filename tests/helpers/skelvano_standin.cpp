// Stand-in for the biometric reader, behaving as xclip does: the foreground process
// sets the clipboard through a background child and exits; the child serves the text
// until another program takes the clipboard (or it is stopped by its pid file).
//
// Told what to do by the environment the test sets:
//   STANDIN_MODE    answer (default) | none (exit, clipboard untouched) | hang (never end)
//                   | record (write the clipboard seen at start to STANDIN_LOG)
//   STANDIN_ANSWER  the text to leave on the clipboard
//   STANDIN_EXIT    the foreground's exit code (default 0)
//   STANDIN_PIDFILE where the background child writes its pid
//   STANDIN_LOG     the argument (and in record mode the clipboard) is appended here
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void appendLog(const QByteArray &line)
{
    const QByteArray path = qgetenv("STANDIN_LOG");
    if (path.isEmpty())
        return;
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::Append))
        f.write(line + '\n');
}

int serveAnswer(int argc, char **argv, int readyFd)
{
    QGuiApplication app(argc, argv);
    QClipboard *cb = QGuiApplication::clipboard();
    cb->setText(QString::fromUtf8(qgetenv("STANDIN_ANSWER")));
    bool owned = true;
    QObject::connect(cb, &QClipboard::changed, &app, [&](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !cb->ownsClipboard() && owned) {
            owned = false;
            app.quit();
        }
    });
    QGuiApplication::processEvents();
    const QByteArray pidFile = qgetenv("STANDIN_PIDFILE");
    if (!pidFile.isEmpty()) {
        QFile f(QString::fromLocal8Bit(pidFile));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QByteArray::number(qint64(::getpid())) + '\n');
    }
    const char ok = 1;
    (void)!::write(readyFd, &ok, 1);
    ::close(readyFd);
    // Never outlive a forgotten test by much.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray arg = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const QByteArray mode = qgetenv("STANDIN_MODE");
    const int exitCode = qEnvironmentVariableIntValue("STANDIN_EXIT");
    appendLog("arg " + arg);

    if (mode == "hang") {
        for (;;)
            ::pause();
    }
    if (mode == "none")
        return exitCode;
    if (mode == "record") {
        QGuiApplication app(argc, argv);
        appendLog("clipboard " + QGuiApplication::clipboard()->text().toUtf8());
        return exitCode;
    }

    int fds[2];
    if (::pipe(fds) != 0)
        return 90;
    const pid_t child = ::fork();
    if (child < 0)
        return 91;
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (null > 2)
            ::close(null);
        ::_exit(serveAnswer(argc, argv, fds[1]));
    }
    ::close(fds[1]);
    char ready = 0;
    const bool served = ::read(fds[0], &ready, 1) == 1;
    ::close(fds[0]);
    return served ? exitCode : 92;
}
