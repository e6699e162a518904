#pragma once
// The windows of what came back, was lost or consumed, and of movement histories.
#include <QSqlDatabase>
#include <functional>

namespace tav {

class WindowRegistry;

void registerCustodyHistoryWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav
