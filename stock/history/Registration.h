#pragma once
// Puts the purchase history window into the registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
void registerPurchaseHistoryWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
