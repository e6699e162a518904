#include "console/ConsoleWindow.h"
#include "shell/formats/Formats.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tav::fmt::applyProgramFormats();
    QApplication::setApplicationName(QStringLiteral("Pranvesta"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pranvesta - Múltiplas Bases"));
    tav::ConsoleWindow window;
    window.show();
    if (window.ended())
        return 1;
    return app.exec();
}
