/*
 * Registers the two request windows under their form names, each with a factory that asks for the
 * database connection only when a window is created.
 */
#include "purchasing/requests/windows/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "purchasing/requests/windows/RequestListWindow.h"
#include "purchasing/requests/windows/RequestsWindow.h"

namespace tav {

void registerRequestWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty std::function throws when called, so the default database connection stands in for
    // it.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm79"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new requests::RequestsWindow(connection(), p); });
    registry.add(QStringLiteral("TForm81"), WindowMode::Modal,
                 [connection](QWidget *p) { return new requests::RequestListWindow(connection(), p); });
}

} // namespace tav
