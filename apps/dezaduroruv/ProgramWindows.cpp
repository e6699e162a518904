/*
 * Fills the window registry with the windows of the program's libraries, one call per library.
 * Nearly every call also passes a small function that returns the connection named "main", so no
 * connection is looked up here when the function is passed. Main calls this before it builds
 * ProgramShell on the same registry, and windows are then found there by name, as UsersWindow does
 * with TForm156.
 */
#include "apps/dezaduroruv/ProgramWindows.h"

#include "admin/authorized/windows/Registration.h"
#include "admin/windows/Registration.h"
#include "deliveries/barcode/Registration.h"
#include "deliveries/batch/Registration.h"
#include "deliveries/counter/CounterWindow.h"
#include "deliveries/releases/windows/Registration.h"
#include "deliveries/windows/Registration.h"
#include "loans/windows/Registration.h"
#include "maintenance/sending/Registration.h"
#include "purchasing/purchases/windows/Registration.h"
#include "purchasing/requests/windows/Registration.h"
#include "purchasing/transfers/windows/Registration.h"
#include "registries/badges/BadgePrintWindow.h"
#include "registries/employees/windows/Registration.h"
#include "registries/labels/LabelWindows.h"
#include "registries/organisation/windows/Registration.h"
#include "registries/windows/Registration.h"
#include "reports/custody/employee/Registration.h"
#include "reports/custody/history/Registration.h"
#include "reports/custody/people/Registration.h"
#include "returns/consumables/Registration.h"
#include "returns/exchange/Registration.h"
#include "returns/miscwriteoffs/Registration.h"
#include "returns/vouchers/Registration.h"
#include "returns/windows/Registration.h"
#include "shell/about/AboutBox.h"
#include "stock/history/Registration.h"
#include "stock/inventory/Registration.h"
#include "stock/locations/Registration.h"
#include "stock/replenishment/Registration.h"
#include "reports/stock/windows/Registration.h"
#include "stock/windows/Registration.h"
#include "terms/returnterms/windows/Registration.h"
#include "terms/windows/Registration.h"
#include "shell/windows/WindowRegistry.h"

#include <QSqlDatabase>

namespace tav {

// Every window library of the program puts its windows into the registry here,
// explicitly: a self-registering object in a static library would be dropped by
// the linker.
void registerProgramWindows(WindowRegistry &registry)
{
    // The one call without a connection function.
    registerAboutWindow(registry);
    // The function looks the connection up by name on each call and captures nothing, so it can be
    // kept after this call returns. The false matters: by default QSqlDatabase::database opens a
    // closed connection, while here a closed one is returned closed. If no connection has the name
    // "main" yet, the result is an invalid QSqlDatabase and not an error, so this registration can
    // run before the connection exists.
    registerTermWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerReturnTermWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    deliveries::registerWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    deliveries::registerCounterWindow(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    deliveries::registerBarcodeWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    deliveries::registerBatchDeliveryWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    deliveries::registerReleaseWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    // Without a qualifier this is tav::registerWindows. The deliveries, maintenance, registries
    // and admin namespaces each have a function of the same name, told apart only by the prefix.
    // Dropping a prefix would still compile and would register the stock windows a second time in
    // place of the intended ones.
    registerWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); }); // stock
    registerReturnWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerVoucherWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerExchangeWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerConsumableWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerMiscWriteOffWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    maintenance::registerWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerLoanWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    labels::registerLabelWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    badges::registerBadgeWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    // Not the same function as registerWarehouseTransferWindows further down, in spite of the near
    // names. Both calls are needed, and removing one as a duplicate would leave its windows out of
    // the registry.
    registerTransferWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerOrganisationWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registries::registerWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerReplenishmentWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerInventoryWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerPurchaseHistoryWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerEmployeeWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerPurchaseWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerRequestWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerWarehouseTransferWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    // UsersWindow::restricoes asks the registry for TForm156 before opening it. A window left
    // unregistered therefore gives no error there: its button just opens nothing.
    admin::registerWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    authorized::registerAuthorizedWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    // The custody reports come from three libraries, each with its own function; leaving one call
    // out loses that library's windows and the build still succeeds.
    registerCustodyEmployeeWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerCustodyHistoryWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerCustodyPeopleWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    registerStockReportWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
}

} // namespace tav
