#pragma once
// Puts the voucher windows into the program's window registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
// connection: the program's database connection (the default connection when empty).
void registerVoucherWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
