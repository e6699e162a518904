/*
 * Adds the three stock windows to the registry, each under its form name with a factory that
 * builds it on request.
 */
#include "stock/windows/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "stock/windows/LocationRegistryWindow.h"
#include "stock/windows/LocationStockWindow.h"
#include "stock/windows/StockAdjustmentWindow.h"

namespace tav {

void registerWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Without a supplied source, Qt's default connection is used. The factories copy the function
    // and call it per window, so the connection is looked up at opening time.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm125"), WindowMode::Modal,
                 [connection](QWidget *p) { return new LocationRegistryWindow(connection(), p); });
    registry.add(QStringLiteral("TForm155"), WindowMode::Modal,
                 [connection](QWidget *p) { return new LocationStockWindow(connection(), p); });
    registry.add(QStringLiteral("TForm55"), WindowMode::Modal,
                 [connection](QWidget *p) { return new StockAdjustmentWindow(connection(), p); });
}

} // namespace tav
