#pragma once
// Puts the registry windows (tools TForm4, EPIs TForm63) into the program's window registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
namespace registries {
// connection: the program's database connection (the default connection when empty).
void registerWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace registries
} // namespace tav
