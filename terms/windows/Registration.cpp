/*
 * Registers the issue, single-term and reprint windows under their form names, each with a factory
 * that builds it on request.
 */
#include "terms/windows/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "terms/windows/SingleTermWindow.h"
#include "terms/windows/TermIssueWindow.h"
#include "terms/windows/TermReprintWindow.h"

namespace tav {

void registerTermWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty function falls back to Qt's default connection. The factories call it when a window
    // is opened, not at registration.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm67"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new terms::TermIssueWindow(connection(), p); });
    registry.add(QStringLiteral("TForm154"), WindowMode::Modal,
                 [connection](QWidget *p) { return new terms::SingleTermWindow(connection(), p); });
    registry.add(QStringLiteral("TForm61"), WindowMode::Modal,
                 [connection](QWidget *p) { return new terms::TermReprintWindow(connection(), p); });
}

} // namespace tav
