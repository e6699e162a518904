/*
 * Tells the window registry how to build the purchase windows: a form name, a mode and a factory,
 * which asks for the connection, where the window needs one, only when it runs.
 */
#include "purchasing/purchases/windows/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "purchasing/purchases/windows/InvoiceWindow.h"
#include "purchasing/purchases/windows/OrderReceiptWindow.h"
#include "purchasing/purchases/windows/PurchaseLineWindow.h"
#include "purchasing/purchases/windows/ScanWindow.h"

namespace tav {

void registerPurchaseWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty std::function throws when called, so the default connection is put in before the
    // factories copy it.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace purchases;
    registry.add(QStringLiteral("TForm133"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new InvoiceWindow(connection(), p); });
    // The factory keeps only the pointer k, so the kinds must outlive the registry.
    for (const ItemKind *k : itemkind::all())
        registry.add(lineWindowDesc(*k).objectName, WindowMode::Modal,
                     [connection, k](QWidget *p) { return new PurchaseLineWindow(connection(), *k, p); });
    registry.add(QStringLiteral("TForm159"), WindowMode::Modal,
                 [connection](QWidget *p) { return new OrderReceiptWindow(connection(), p); });
    registry.add(QStringLiteral("TForm124"), WindowMode::Modal, [](QWidget *p) { return new ScanWindow(QString(), p); });
}

} // namespace tav
