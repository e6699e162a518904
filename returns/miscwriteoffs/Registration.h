#pragma once
// Puts the write-off of miscellaneous items (TForm119) and its report window
// (TForm120) into the program's window registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
// connection: the program's database connection (the default connection when empty).
void registerMiscWriteOffWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
