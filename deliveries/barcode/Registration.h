#pragma once
// The barcode delivery (TForm143, opened from the tool bar) and the held items with
// expired dates (TForm121, modal, opened by the delivery windows).
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
}

namespace tav::deliveries {

void registerBarcodeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav::deliveries
