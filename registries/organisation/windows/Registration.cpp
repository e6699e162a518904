/*
 * Hands the window registry one factory per list description and four more for the other windows.
 * Nothing is opened here: each factory keeps its own copy of the connection function and calls it
 * when it runs, so the database handle is fetched for each window as it is made.
 */
#include "registries/organisation/windows/Registration.h"

#include "registries/organisation/windows/CompanyWindow.h"
#include "registries/organisation/windows/DefaultCaWindow.h"
#include "registries/organisation/windows/EpiGroupWindow.h"
#include "registries/organisation/windows/ListWindow.h"
#include "registries/organisation/windows/SupplierWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerOrganisationWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Must come before the factories copy connection, since calling an empty std::function throws.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    for (const org::ListDescription &d : org::listDescriptions()) {
        const QString window = d.window;
        // The description is looked up by name when the factory runs and the result is
        // dereferenced, so the name must still be found then.
        registry.add(window, WindowMode::Modal, [connection, window](QWidget *p) -> QWidget * {
            return new ListWindow(connection(), *org::listDescription(window), p);
        });
    }
    registry.add(QStringLiteral("TForm163"), WindowMode::Modal,
                 [connection](QWidget *p) { return new EpiGroupWindow(connection(), p); });
    registry.add(QStringLiteral("TForm92"), WindowMode::Modal,
                 [connection](QWidget *p) { return new DefaultCaWindow(connection(), p); });
    registry.add(QStringLiteral("TForm3"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new SupplierWindow(connection(), p); });
    registry.add(QStringLiteral("TForm66"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new CompanyWindow(connection(), p); });
}

} // namespace tav
