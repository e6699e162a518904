/*
 * Registers the requests window as embedded under the name TForm79.
 */
#include "stock/requests/windows/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "stock/requests/windows/RequestsWindow.h"

namespace tav {

void registerRequestWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Calling an empty function would throw, so the default connection stands in; it is fetched at
    // each opening.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm79"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new requests::RequestsWindow(connection(), p); });
}

} // namespace tav
