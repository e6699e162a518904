/*
 * Registers three embedded delivery windows that share one class and differ in the spec each is
 * built from.
 */
#include "deliveries/windows/Registration.h"

#include "deliveries/windows/EmployeeDeliveryWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav::deliveries {

void registerWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    const std::pair<QString, const DeliveryWindowSpec *> windows[] = {
        {QStringLiteral("TForm5"), &toolWindowSpec()},
        {QStringLiteral("TForm64"), &epiWindowSpec()},
        {QStringLiteral("TForm115"), &miscWindowSpec()},
    };
    // Each factory keeps its own copy of connection and calls it when a window is made, so
    // registering opens no database itself; desc must point to a lasting spec.
    for (const auto &[name, desc] : windows)
        registry.add(name, WindowMode::Embedded,
                     [connection, desc](QWidget *p) { return new EmployeeDeliveryWindow(connection(), *desc, p); });
}

} // namespace tav::deliveries
