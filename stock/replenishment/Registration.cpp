/*
 * Registers the minimum-stock dialog as modal under the name TForm89.
 */
#include "stock/replenishment/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "stock/replenishment/MinimumStockWindow.h"

namespace tav {

void registerReplenishmentWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Calling an empty function would throw, so the default connection stands in; it is fetched at
    // each opening.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm89"), WindowMode::Modal,
                 [connection](QWidget *p) { return new MinimumStockWindow(connection(), p); });
}

} // namespace tav
