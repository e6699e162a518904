#pragma once
// Puts the stock report windows (TForm94, TForm107, TForm157, TForm144, TForm170,
// TForm172, TForm82, TForm128) into the program's window registry.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
// connection: the program's database connection (the default connection when empty).
void registerStockReportWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
