/*
 * Enters two modal windows in the registry by name, each with a factory that asks the connection
 * function for the database when it builds its window.
 */
#include "returns/miscwriteoffs/Registration.h"

#include "returns/miscwriteoffs/MiscWriteOffWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerMiscWriteOffWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Called at each window's creation, so the default connection may be set up after this
    // registration.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace returns::misc;
    registry.add(QStringLiteral("TForm119"), WindowMode::Modal,
                 [connection](QWidget *p) { return new MiscWriteOffWindow(connection(), p); });
    // Opened by TForm119; registered so every window can be found by name.
    registry.add(QStringLiteral("TForm120"), WindowMode::Modal,
                 [connection](QWidget *p) { return new WriteOffReportWindow(connection(), p); });
}

} // namespace tav
