#pragma once
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
}

namespace tav::authorized {

// TForm71, modal; the parameters window opens it by name.
void registerAuthorizedWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav::authorized
