#pragma once
#include <QSqlDatabase>
#include <functional>

namespace tav {

class WindowRegistry;

// The employee listings and shortfall windows, by their designer names.
void registerCustodyPeopleWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav
