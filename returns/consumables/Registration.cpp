/*
 * Registers the two consumable write-off windows, each with a factory that asks for a database
 * connection whenever it builds its window.
 */
#include "returns/consumables/Registration.h"

#include "returns/consumables/ConsumableWindows.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerConsumableWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty std::function would throw when a factory calls it, so Qt's default connection
    // stands in.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace returns;
    registry.add(QStringLiteral("TForm146"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new ConsumableWriteOffWindow(connection(), p); });
    // Opened by TForm146; registered so every window can be found by name.
    registry.add(QStringLiteral("TForm151"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ItemWriteOffDialog(connection(), p); });
}

} // namespace tav
