#pragma once
#include <QSqlDatabase>
#include <functional>

namespace tav {

class WindowRegistry;

// The windows of one employee's custody reports, by their designer names.
void registerCustodyEmployeeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav
