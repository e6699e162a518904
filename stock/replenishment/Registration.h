#pragma once
// Puts the minimum-stock window into the registry (the menu and the start-up open it by name).
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
void registerReplenishmentWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
