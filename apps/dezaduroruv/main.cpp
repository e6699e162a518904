// Dezaduroruv, the main program of the store.
#include "apps/dezaduroruv/ProgramWindows.h"
#include "platform/Prompt.h"
#include "shell/formats/DialogTexts.h"
#include "shell/formats/Formats.h"
#include "shell/formats/KeyboardFilter.h"
#include "shell/formats/WheelGuard.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/session/Session.h"
#include "shell/startup/ProgramShell.h"
#include "shell/startup/SingleInstance.h"
#include "shell/startup/SplashWindow.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Built before QApplication and ended straight after it, so that it spans the application's
    // construction; moving either line changes what it covers.
    tav::fmt::PortugueseDates dates;
    QApplication app(argc, argv);
    dates.done();
    tav::fmt::applyProgramFormats();

    // A running instance is found; this one starts anyway and brings that one's
    // window up when it ends.
    tav::SingleInstance instance;

    auto *splash = new tav::SplashWindow;
    splash->show();
    // The event loop is not running yet, so the splash window is painted only if events are
    // handled here.
    app.processEvents();

    tav::dialogs::install();
    // Static, because only its address is installed: the prompt has to live as long as anything
    // may ask through it.
    static tav::dialogs::PortuguesePrompt prompt;
    tav::Prompt::install(&prompt);
    QApplication::setApplicationName(QStringLiteral("Tavelmor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavelmor"));
    tav::KeyboardFilter::install();
    tav::WheelGuard::install();

    tav::WindowRegistry &registry = tav::windowRegistry();
    // The registry is filled before the shell receives it.
    tav::registerProgramWindows(registry);
    tav::ProgramShell shell(registry, tav::session());
    QObject::connect(&instance, &tav::SingleInstance::raiseRequested, shell.mainWindow(), [&shell] {
        shell.mainWindow()->showNormal();
        shell.mainWindow()->raise();
        shell.mainWindow()->activateWindow();
    });

    QObject::connect(&shell, &tav::ProgramShell::startupFinished, &app, [](bool ended) {
        // A step that ends the program ends it: nothing else runs.
        if (ended)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });

    splash->setPanelText(QStringLiteral("Abrindo base de dados."));
    splash->hide();
    delete splash;

    shell.mainWindow()->show();
    const int rc = app.exec();
    if (instance.otherInstanceFound())
        instance.notifyFirst();
    return rc;
}
