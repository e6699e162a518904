#include "reports/custody/people/Registration.h"

#include "reports/custody/people/KitShortfallWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerCustodyPeopleWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace custody;
    registry.add(QStringLiteral("TForm166"), WindowMode::Modal,
                 [connection](QWidget *p) { return new KitShortfallWindow(connection(), p); });
}

} // namespace tav
