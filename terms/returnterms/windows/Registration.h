#pragma once
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
// The return-term windows, by their designer names.
void registerReturnTermWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
