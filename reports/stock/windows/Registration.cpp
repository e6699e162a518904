/*
 * Makes the stock report windows available by name. For each one the registry gets a name, a mode
 * and a factory that builds the window for a given parent; the headers above are needed because
 * the factories construct concrete classes. The function itself creates no window and asks for no
 * connection: both wait until a factory is called. The names are plain strings, so whoever opens a
 * window has to use the one given here.
 */
#include "reports/stock/windows/Registration.h"

#include "reports/stock/windows/CaExpiryWindow.h"
#include "reports/stock/windows/CaValidityWindow.h"
#include "reports/stock/windows/ContractMovementsWindow.h"
#include "reports/stock/windows/EpiPurchasesWindow.h"
#include "reports/stock/windows/DeliveriesInPeriodWindow.h"
#include "reports/stock/windows/EntradasSaidasWindow.h"
#include "reports/stock/windows/ExpectedReturnsWindows.h"
#include "reports/stock/windows/FinancialSummaryWindow.h"
#include "reports/stock/windows/IrrecoverablesWindow.h"
#include "reports/stock/windows/ItemCardsWindow.h"
#include "reports/stock/windows/ItemInfoWindow.h"
#include "reports/stock/windows/ItemLocationWindow.h"
#include "reports/stock/windows/ItemListWindows.h"
#include "reports/stock/windows/LastPurchaseWindow.h"
#include "reports/stock/windows/LocatedStockWindow.h"
#include "reports/stock/windows/MiscPurchaseHistoryWindow.h"
#include "reports/stock/windows/MonthlyComparisonWindow.h"
#include "reports/stock/windows/MiscSalesWindow.h"
#include "reports/stock/windows/PrintedTermsWindow.h"
#include "reports/stock/windows/PurchasesDeliveriesWindow.h"
#include "reports/stock/windows/SupplierItemsWindow.h"
#include "reports/stock/windows/SuppliersOfItemWindow.h"
#include "reports/stock/windows/TestsCalibrationsWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

// connection comes by value and is copied into each factory, so the factories do not depend on
// this function's parameter once it has returned.
void registerStockReportWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // The fallback has to be in place before the first add, since each factory copies connection
    // as it stands at that moment. Calling an empty std::function would throw
    // std::bad_function_call; the substitute returns Qt's default connection.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace stockreports;
    // The entries all follow this pattern: connection() runs when the window is built, not now, so
    // the database may be set up after registration. The window takes p as its parent, and a new
    // call of the factory gives a new window.
    registry.add(QStringLiteral("TForm94"), WindowMode::Modal,
                 [connection](QWidget *p) { return new EntradasSaidasWindow(connection(), p); });
    registry.add(QStringLiteral("TForm107"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ItemInfoWindow(connection(), p); });
    registry.add(QStringLiteral("TForm157"), WindowMode::Modal,
                 [connection](QWidget *p) { return new LocatedStockWindow(connection(), p); });
    registry.add(QStringLiteral("TForm144"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ItemCardsWindow(connection(), p); });
    // This class and UsefulLifeWindow below have no include of their own name above, so removing a
    // header that looks unrelated can break these entries.
    registry.add(QStringLiteral("TForm170"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ExtraEntriesWindow(connection(), p); });
    registry.add(QStringLiteral("TForm172"), WindowMode::Modal,
                 [connection](QWidget *p) { return new UsefulLifeWindow(connection(), p); });
    registry.add(QStringLiteral("TForm82"), WindowMode::Modal,
                 [connection](QWidget *p) { return new IrrecoverablesWindow(connection(), p); });
    registry.add(QStringLiteral("TForm128"), WindowMode::Modal,
                 [connection](QWidget *p) { return new TestsCalibrationsWindow(connection(), p); });
    registry.add(QStringLiteral("TForm86"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ExpectedReturnsWindow(connection(), p); });
    // No menu item opens it; it is reached by its name.
    registry.add(QStringLiteral("TForm83"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ExpectedReturnsByDateWindow(connection(), p); });
    // Building this window already runs a query: its constructor calls filtro to fill both lists,
    // so connection() has to give a usable database by then.
    registry.add(QStringLiteral("TForm101"), WindowMode::Modal,
                 [connection](QWidget *p) { return new PrintedTermsWindow(connection(), p); });
    registry.add(QStringLiteral("TForm17"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ItemLocationWindow(connection(), p); });
    registry.add(QStringLiteral("TForm25"), WindowMode::Modal,
                 [connection](QWidget *p) { return new DeliveriesInPeriodWindow(connection(), p); });
    registry.add(QStringLiteral("TForm26"), WindowMode::Modal,
                 [connection](QWidget *p) { return new FinancialSummaryWindow(connection(), p); });
    // The constructor reads the material types for its combo box, so this window too uses the
    // database before the user asks for anything.
    registry.add(QStringLiteral("TForm132"), WindowMode::Modal,
                 [connection](QWidget *p) { return new MonthlyComparisonWindow(connection(), p); });
    registry.add(QStringLiteral("TForm140"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ContractMovementsWindow(connection(), p); });
    // This name and the next leave the numbered pattern and differ from each other in capitals
    // ("Itensfor", "FornItem"), so copy them rather than retype them.
    registry.add(QStringLiteral("TFrmItensfor"), WindowMode::Modal,
                 [connection](QWidget *p) { return new SupplierItemsWindow(connection(), p); });
    registry.add(QStringLiteral("TFrmFornItem"), WindowMode::Modal,
                 [connection](QWidget *p) { return new SuppliersOfItemWindow(connection(), p); });
    registry.add(QStringLiteral("TForm164"), WindowMode::Modal,
                 [connection](QWidget *p) { return new LastPurchaseWindow(connection(), p); });
    // The window's constructor passes the same name to quadro as a separate literal, so a rename
    // has to be made in both places. TForm101, TForm132 and TForm147 do likewise.
    registry.add(QStringLiteral("TForm168"), WindowMode::Modal,
                 [connection](QWidget *p) { return new PurchasesDeliveriesWindow(connection(), p); });
    registry.add(QStringLiteral("TForm118"), WindowMode::Modal,
                 [connection](QWidget *p) { return new MiscPurchaseHistoryWindow(connection(), p); });
    registry.add(QStringLiteral("TForm138"), WindowMode::Modal,
                 [connection](QWidget *p) { return new EpiPurchasesWindow(connection(), p); });
    registry.add(QStringLiteral("TForm147"), WindowMode::Modal,
                 [connection](QWidget *p) { return new MiscSalesWindow(connection(), p); });
    // No menu item opens it; it is reached by its name.
    registry.add(QStringLiteral("TForm88"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CaValidityWindow(connection(), p); });
    registry.add(QStringLiteral("TForm110"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CaExpiryWindow(connection(), p); });
}

} // namespace tav
