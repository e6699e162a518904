/*
 * Ties form names to factories that build the matching window when the registry calls them. No
 * window is created and no connection is fetched here; each factory carries its own copy of the
 * connection function and calls it for every window it makes.
 */
#include "deliveries/batch/Registration.h"

#include "deliveries/batch/BackToStockWindow.h"
#include "deliveries/batch/CrewWindow.h"
#include "deliveries/batch/KitWindow.h"
#include "deliveries/batch/LimitsWindows.h"
#include "deliveries/batch/OwedWindows.h"
#include "shell/windows/WindowRegistry.h"

namespace tav::deliveries {

void registerBatchDeliveryWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty function is replaced by Qt's default connection. This must come before the first
    // add(), because the factories copy `connection` as it is at that point.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm100"), WindowMode::Modal,
                 [connection](QWidget *p) { return new BackToStockWindow(connection(), p); });
    registry.add(QStringLiteral("TForm75"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new OwedMoverWindow(connection(), p); });
    // This name and the two below that build OwedListWindow differ only in the kind; each must
    // equal the object name textsFor() gives for that kind.
    registry.add(QStringLiteral("TForm8"), WindowMode::Modal,
                 [connection](QWidget *p) { return new OwedListWindow(connection(), itemkind::tools(), p); });
    registry.add(QStringLiteral("TForm9"), WindowMode::Modal,
                 [connection](QWidget *p) { return new OwedListWindow(connection(), itemkind::epis(), p); });
    registry.add(QStringLiteral("TForm131"), WindowMode::Modal,
                 [connection](QWidget *p) { return new OwedListWindow(connection(), itemkind::miscellaneous(), p); });
    registry.add(QStringLiteral("TForm51"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CrewWindow(connection(), p); });
    registry.add(QStringLiteral("TForm161"), WindowMode::Modal,
                 [connection](QWidget *p) { return new GroupLimitsWindow(connection(), p); });
    registry.add(QStringLiteral("TForm10"), WindowMode::Modal,
                 [connection](QWidget *p) { return new KitWindow(connection(), p); });
    registry.add(QStringLiteral("TForm47"), WindowMode::Modal,
                 [connection](QWidget *p) { return new LimitsExceededWindow(connection(), p); });
}

} // namespace tav::deliveries
