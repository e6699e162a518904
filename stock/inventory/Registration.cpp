/*
 * Registers the inventory dialog as a modal window under the name TForm42; the connection function
 * runs each time a window is created, not at registration.
 */
#include "stock/inventory/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "stock/inventory/InventoryWindow.h"

namespace tav {

void registerInventoryWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm42"), WindowMode::Modal,
                 [connection](QWidget *p) { return new InventoryWindow(connection(), p); });
}

} // namespace tav
