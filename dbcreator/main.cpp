/*
 * Starts the Qt application, shows its one window and returns the event loop's exit code.
 */
#include "dbcreator/CreatorWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvimex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dorvimex"));
    tav::CreatorWindow window;
    window.show();
    return app.exec();
}
