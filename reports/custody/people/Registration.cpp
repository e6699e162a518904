/*
 * Enters the people windows in the registry under their designer names, each as a modal window
 * with a factory that builds it. Nothing is constructed here: a factory asks connection for a
 * database when it runs and passes it on with the parent it was given.
 */
#include "reports/custody/people/Registration.h"

#include "reports/custody/people/CustodyCorrectionWindow.h"
#include "reports/custody/people/EmployeeListingWindow.h"
#include "reports/custody/people/EmployeeSheetsWindow.h"
#include "reports/custody/people/KitShortfallWindow.h"
#include "reports/custody/people/LifeExpiryWindow.h"
#include "reports/custody/people/UniformSizesWindow.h"
#include "reports/custody/people/UsefulLifeWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerCustodyPeopleWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Calling an empty std::function would throw, so Qt's default connection stands in; it is
    // looked up at each window's creation, not at registration.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace custody;
    // The lambda captures connection by value, because the parameter is gone once this function
    // returns.
    registry.add(QStringLiteral("TForm166"), WindowMode::Modal,
                 [connection](QWidget *p) { return new KitShortfallWindow(connection(), p); });
    registry.add(QStringLiteral("TForm53"), WindowMode::Modal,
                 [connection](QWidget *p) { return new EmployeeListingWindow(connection(), p); });
    registry.add(QStringLiteral("TForm84"), WindowMode::Modal,
                 [connection](QWidget *p) { return new EmployeeSheetsWindow(connection(), p); });
    registry.add(QStringLiteral("TForm137"), WindowMode::Modal,
                 [connection](QWidget *p) { return new UniformSizesWindow(connection(), p); });
    registry.add(QStringLiteral("TForm30"), WindowMode::Modal,
                 [connection](QWidget *p) { return new UsefulLifeWindow(connection(), p); });
    registry.add(QStringLiteral("TForm31"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CustodyCorrectionWindow(connection(), p); });
    registry.add(QStringLiteral("TForm50"), WindowMode::Modal,
                 [connection](QWidget *p) { return new LifeExpiryWindow(connection(), p); });
}

} // namespace tav
