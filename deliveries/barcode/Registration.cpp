/*
 * Tells the window registry how to build the two barcode windows, one embedded and one modal, each
 * on a database handle fetched when the window is built.
 */
#include "deliveries/barcode/Registration.h"

#include "deliveries/barcode/BarcodeDeliveryWindow.h"
#include "deliveries/barcode/ExpiredItemsWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav::deliveries {

void registerBarcodeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Calling an empty std::function throws, so the default Qt connection takes its place.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm143"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new BarcodeDeliveryWindow(connection(), p); });
    registry.add(QStringLiteral("TForm121"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ExpiredItemsWindow(connection(), p); });
}

} // namespace tav::deliveries
