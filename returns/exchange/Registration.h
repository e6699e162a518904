#pragma once
// The exchange (TForm43) and the reversal of untermed deliveries (TForm15).
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;

void registerExchangeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
