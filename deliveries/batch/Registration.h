#pragma once
// The windows of kits, crews, owed items, untermed deliveries back to stock and
// delivery limits.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
}

namespace tav::deliveries {

void registerBatchDeliveryWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav::deliveries
