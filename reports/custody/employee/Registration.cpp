#include "reports/custody/employee/Registration.h"

#include "reports/custody/employee/CustodyStatusWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerCustodyEmployeeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace custody;
    registry.add(QStringLiteral("TForm19"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CustodyStatusWindow(connection(), StatusKind::ferramentas(), p); });
    registry.add(QStringLiteral("TForm23"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CustodyStatusWindow(connection(), StatusKind::epis(), p); });
}

} // namespace tav
