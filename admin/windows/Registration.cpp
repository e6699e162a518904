/*
 * Ties five window codes to factories that build the administration dialogs as modal windows. Each
 * factory keeps its own copy of the connection callback and calls it when it runs, so the database
 * is looked up as a window is built and not at registration.
 */
#include "admin/windows/Registration.h"

#include "admin/windows/CaRenewalWindow.h"
#include "admin/windows/CodificationWindow.h"
#include "admin/windows/ParametersWindow.h"
#include "admin/windows/RestrictionsWindow.h"
#include "admin/windows/UsersWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav::admin {

void registerWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Must come before the lambdas copy it: calling an empty std::function throws
    // std::bad_function_call.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm38"), WindowMode::Modal,
                 [connection](QWidget *p) { return new UsersWindow(connection(), p); });
    registry.add(QStringLiteral("TForm65"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ParametersWindow(connection(), p); });
    registry.add(QStringLiteral("TForm149"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CodificationWindow(connection(), p); });
    registry.add(QStringLiteral("TForm150"), WindowMode::Modal,
                 [connection](QWidget *p) { return new CaRenewalWindow(connection(), p); });
    registry.add(QStringLiteral("TForm156"), WindowMode::Modal,
                 [connection](QWidget *p) { return new RestrictionsWindow(connection(), p); });
}

} // namespace tav::admin
