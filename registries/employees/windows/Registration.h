#pragma once
// The employee windows in the program's window registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;

void registerEmployeeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav
