#pragma once
// Puts the window of the moves between storage locations into the registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
void registerTransferWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
