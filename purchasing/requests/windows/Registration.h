#pragma once
// Puts the requests window into the registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
void registerRequestWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
