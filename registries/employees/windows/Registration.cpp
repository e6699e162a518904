/*
 * Adds the employee dialogs to the window registry under the form names by which they are opened.
 * Each entry is a factory that builds its window with the given parent when called.
 */
#include "registries/employees/windows/Registration.h"

#include "registries/employees/windows/EmployeeFichaPanels.h"
#include "registries/employees/windows/EmployeeRegistryWindow.h"
#include "registries/employees/windows/ItemBlocksWindow.h"
#include "registries/employees/windows/PhotoCaptureWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerEmployeeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty function would throw when called, so Qt's default connection stands in. The
    // factories copy the function and call it per window, so the connection is looked up at
    // opening, not at registration.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm2000"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new EmployeeRegistryWindow(connection(), p); });
    registry.add(QStringLiteral("TForm152"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ItemBlocksWindow(connection(), p); });
    registry.add(QStringLiteral("TForm2000.Ficha"), WindowMode::Modal,
                 [connection](QWidget *p) { return new FichaOptionsPanel(connection(), p); });
    registry.add(QStringLiteral("TForm2000.Autorizacao"), WindowMode::Modal,
                 [connection](QWidget *p) { return new AutorizaDatePanel(connection(), p); });
    // No connection is passed: this window records through the current DataModule3.
    registry.add(QStringLiteral("TForm117"), WindowMode::Modal, [](QWidget *p) { return new PhotoCaptureWindow(p); });
}

} // namespace tav
