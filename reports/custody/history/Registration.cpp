#include "reports/custody/history/Registration.h"

#include "reports/custody/history/IrrecoverablesWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerCustodyHistoryWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace custody;
    registry.add(QStringLiteral("TForm142"), WindowMode::Modal,
                 [connection](QWidget *p) { return new IrrecoverablesWindow(connection(), p); });
}

} // namespace tav
