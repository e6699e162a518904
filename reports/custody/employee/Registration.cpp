/*
 * Puts the employee custody report windows into the window registry, each under its designer name
 * with a factory that builds it. The factories keep their own copy of the connection source and
 * ask it for a database when they run, so registering needs no open database.
 */
#include "reports/custody/employee/Registration.h"

#include "reports/custody/employee/CheckListWindow.h"
#include "reports/custody/employee/CustodyStatusWindow.h"
#include "reports/custody/employee/EpiHistoryWindow.h"
#include "reports/custody/employee/ItemsHeldWindow.h"
#include "reports/custody/employee/MiscDeliveriesWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerCustodyEmployeeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty source falls back to Qt's default connection; calling an empty std::function would
    // throw.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace custody;
    // TForm19 and TForm23 share one class, and the StatusKind passed alone tells them apart.
    registry.add(QStringLiteral("TForm19"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CustodyStatusWindow(connection(), StatusKind::ferramentas(), p); });
    registry.add(QStringLiteral("TForm23"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CustodyStatusWindow(connection(), StatusKind::epis(), p); });
    registry.add(QStringLiteral("TForm52"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CheckListWindow(connection(), p); });
    registry.add(QStringLiteral("TForm136"), WindowMode::Modal,
                 [connection](QWidget *p) { return new EpiHistoryWindow(connection(), p); });
    registry.add(QStringLiteral("TForm127"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ItemsHeldWindow(connection(), p); });
    registry.add(QStringLiteral("TForm116"), WindowMode::Modal,
                 [connection](QWidget *p) { return new MiscDeliveriesWindow(connection(), p); });
}

} // namespace tav
