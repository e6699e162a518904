#pragma once
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;

// The purchase windows: invoices (TForm133), lines (TFrmAquisicao, TForm28, TForm114),
// receipt by order (TForm159) and document scanning (TForm124).
void registerPurchaseWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});
} // namespace tav
