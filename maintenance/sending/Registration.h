#pragma once
// Puts the maintenance windows into the program's window registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
namespace maintenance {
// connection: the program's database connection (the default connection when empty).
void registerWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace maintenance
} // namespace tav
