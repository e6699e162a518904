/*
 * Adds the two transfer windows to the registry, each with a factory that builds it over a
 * database connection.
 */
#include "purchasing/transfers/windows/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "purchasing/transfers/windows/TransfersWindow.h"

namespace tav {

void registerWarehouseTransferWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty function falls back to Qt's default connection, fetched each time a window is
    // built, not at registration.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm111"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new transfers::TransfersWindow(connection(), p); });
    registry.add(QStringLiteral("TForm129"), WindowMode::Modal,
                 [connection](QWidget *p) { return new transfers::TransfersDoneWindow(connection(), p); });
}

} // namespace tav
