/*
 * Makes registry windows openable by name: one per item kind, all built by ItemRegistryWindow,
 * plus the kits window.
 */
#include "registries/windows/Registration.h"

#include "registries/core/RegistryKind.h"
#include "registries/kits/windows/KitsWindow.h"
#include "registries/windows/ItemRegistryWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav::registries {

void registerWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    // Each factory keeps the pointer k, so the kind descriptions must outlive the registry.
    // connection() runs when a window is built, not here.
    for (const registry::RegistryKind *k : {&registry::tools(), &registry::epis(), &registry::miscellaneous()})
        registry.add(k->windowName, WindowMode::Embedded,
                     [connection, k](QWidget *p) { return new ItemRegistryWindow(*k, connection(), p); });
    registry.add(QStringLiteral("TFrmKits"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new KitsWindow(connection(), p); });
}

} // namespace tav::registries
