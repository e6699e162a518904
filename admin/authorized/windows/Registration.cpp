/*
 * Ties the window name TForm71 to a factory for a modal AuthorizedWindow; the connection function
 * is called whenever the factory runs, not at registration.
 */
#include "admin/authorized/windows/Registration.h"

#include "admin/authorized/windows/AuthorizedWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav::authorized {

void registerAuthorizedWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Without a function from the caller, Qt's default connection is used.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm71"), WindowMode::Modal,
                 [connection](QWidget *p) { return new AuthorizedWindow(connection(), p); });
}

} // namespace tav::authorized
