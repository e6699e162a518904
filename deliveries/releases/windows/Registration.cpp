/*
 * Puts the two release windows in the window registry as modal windows, each built by a factory
 * that asks `connection` for its database only when the window is created.
 */
#include "deliveries/releases/windows/Registration.h"

#include "deliveries/releases/windows/ReleaseWindows.h"
#include "shell/windows/WindowRegistry.h"

namespace tav::deliveries {

void registerReleaseWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // The header's default argument is an empty function, which here becomes Qt's default
    // connection.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm148"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ReleaseRequestWindow(connection(), p); });
    registry.add(QStringLiteral("TForm130"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ReleasesWindow(connection(), p); });
}

} // namespace tav::deliveries
