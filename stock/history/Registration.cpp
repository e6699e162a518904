/*
 * Registers the purchase history dialog as the modal window TForm33, created by a factory.
 */
#include "stock/history/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "stock/history/PurchaseHistoryWindow.h"

namespace tav {

void registerPurchaseHistoryWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Calling an empty std::function throws, so Qt's default connection takes its place.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm33"), WindowMode::Modal,
                 [connection](QWidget *p) { return new PurchaseHistoryWindow(connection(), p); });
}

} // namespace tav
