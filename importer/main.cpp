/*
 * Creates the application object before any widget, prepares the program, then runs the window's
 * event loop.
 */
#include "importer/ImporterWindow.h"
#include "shell/formats/WheelGuard.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tav::setUpImporterProgram();
    tav::WheelGuard::install();
    tav::ImporterWindow window;
    window.show();
    return app.exec();
}
