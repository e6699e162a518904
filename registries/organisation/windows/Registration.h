#pragma once
// Puts the organisation windows (the small lists, EPI groups, default CA, suppliers,
// company record) into the program's window registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
// connection: the program's database connection (the default connection when empty).
void registerOrganisationWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
