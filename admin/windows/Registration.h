#pragma once
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
}

namespace tav::admin {

// The administration windows, all modal.
void registerWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav::admin
