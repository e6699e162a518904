#include "importer/ImporterWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dozireve"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dozireve"));
    tav::ImporterWindow window;
    window.show();
    return app.exec();
}
