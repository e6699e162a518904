#pragma once
// Puts the windows of the transfers to other warehouses into the registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
void registerWarehouseTransferWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
