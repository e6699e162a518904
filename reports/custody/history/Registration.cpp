/*
 * Hands the window registry one factory for each custody history window, under its form name and
 * as modal. A factory asks for the database connection when it runs, not at registration, so a
 * connection opened or replaced in between is the one its window gets.
 */
#include "reports/custody/history/Registration.h"

#include "reports/custody/history/ConsumablesReturnedWindow.h"
#include "reports/custody/history/DailyValuesWindow.h"
#include "reports/custody/history/DeliveryResultsWindow.h"
#include "reports/custody/history/IrrecoverablesWindow.h"
#include "reports/custody/history/MovementHistoryWindow.h"
#include "reports/custody/history/ReturnedInPeriodWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerCustodyHistoryWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Calling an empty std::function would throw, so a caller that passes none gets Qt's default
    // connection.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace custody;
    // The lambda holds its own copy of connection, because the factory can outlive this call.
    registry.add(QStringLiteral("TForm142"), WindowMode::Modal,
                 [connection](QWidget *p) { return new IrrecoverablesWindow(connection(), p); });
    registry.add(QStringLiteral("TForm135"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ReturnedInPeriodWindow(connection(), p); });
    registry.add(QStringLiteral("TForm2"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ConsumablesReturnedWindow(connection(), p); });
    registry.add(QStringLiteral("TForm167"), WindowMode::Modal,
                 [connection](QWidget *p) { return new DailyValuesWindow(connection(), p); });
    registry.add(QStringLiteral("TForm85"), WindowMode::Modal,
                 [connection](QWidget *p) { return new MovementHistoryWindow(connection(), p); });
    registry.add(QStringLiteral("TForm153"), WindowMode::Modal,
                 [connection](QWidget *p) { return new DeliveryResultsWindow(connection(), p); });
}

} // namespace tav
