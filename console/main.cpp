/*
 * Applies program-wide setup before building the console window, then runs the event loop.
 */
#include "console/ConsoleWindow.h"
#include "shell/formats/Formats.h"
#include "shell/formats/WheelGuard.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tav::fmt::applyProgramFormats();
    tav::setUpConsoleProgram();
    tav::WheelGuard::install();
    tav::ConsoleWindow window;
    window.show();
    // A window already ended here never enters the loop.
    if (window.ended())
        return 1;
    return app.exec();
}
