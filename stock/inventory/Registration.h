#pragma once
// Puts the inventory window into the registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
void registerInventoryWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
