/*
 * Registers two windows by name, each with a factory that creates the window on the parent it is
 * given.
 */
#include "returns/exchange/Registration.h"

#include "returns/exchange/ExchangeWindow.h"
#include "returns/exchange/UntermedReversalWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerExchangeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Without a supplied source, Qt's default connection is used. The factories call the function,
    // so the connection is fetched when a window is created, not at registration.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace returns;
    registry.add(QStringLiteral("TForm43"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new ExchangeWindow(connection(), p); });
    registry.add(QStringLiteral("TForm15"), WindowMode::Modal,
                 [connection](QWidget *p) { return new UntermedReversalWindow(connection(), p); });
}

} // namespace tav
