/*
 * Registers the transfer window under its registry key, with a factory that asks for the
 * connection when it builds a window, not at registration.
 */
#include "stock/locations/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "stock/locations/TransferWindow.h"

namespace tav {

void registerTransferWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm158"), WindowMode::Modal,
                 [connection](QWidget *p) { return new TransferWindow(connection(), p); });
}

} // namespace tav
