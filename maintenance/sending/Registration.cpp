/*
 * Registers the seven maintenance windows under fixed text keys, each with its mode and a function
 * that builds it under a given parent. Each of these functions holds its own copy of connection
 * and calls it when the window is built, so a window gets the connection current at that time and
 * not the one at registration.
 */
#include "maintenance/sending/Registration.h"

#include "maintenance/reports/AssetRegisterWindow.h"
#include "maintenance/reports/MaintenanceHistoryWindow.h"
#include "maintenance/reports/MaintenanceReportsWindow.h"
#include "maintenance/sending/MaintenanceReturnWindow.h"
#include "maintenance/sending/SendToMaintenanceWindow.h"
#include "maintenance/tests/CalibrationWindows.h"
#include "shell/windows/WindowRegistry.h"

namespace tav::maintenance {

void registerWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Must come before the lambdas below copy connection, since calling an empty std::function
    // throws.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    // The key is the same text that the window sets as its object name.
    registry.add(QStringLiteral("TFrmtranf"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new SendToMaintenanceWindow(connection(), p); });
    registry.add(QStringLiteral("TFrmManutDev"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new MaintenanceReturnWindow(connection(), p); });
    registry.add(QStringLiteral("TForm56"), WindowMode::Modal,
                 [connection](QWidget *p) { return new AssetRegisterWindow(connection(), p); });
    registry.add(QStringLiteral("TForm60"), WindowMode::Modal,
                 [connection](QWidget *p) { return new MaintenanceHistoryWindow(connection(), p); });
    registry.add(QStringLiteral("TForm90"), WindowMode::Modal,
                 [connection](QWidget *p) { return new MaintenanceReportsWindow(connection(), p); });
    registry.add(QStringLiteral("TForm76"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CalibrationRecordWindow(connection(), p); });
    registry.add(QStringLiteral("TForm77"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CalibrationListsWindow(connection(), p); });
}

} // namespace tav::maintenance
