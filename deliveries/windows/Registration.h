#pragma once
// Puts the delivery windows into the program's window registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
}

namespace tav::deliveries {
// connection: the program's database connection (the default connection when empty).
void registerWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav::deliveries
