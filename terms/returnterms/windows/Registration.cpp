/*
 * Ties the return-term window names to factories in the registry, each with the mode its window
 * opens in. The factories hold a connection function, not a database handle: it is called while a
 * window is being built, so a handle is fetched per window and nothing is opened at registration.
 * The parent the registry supplies goes straight to the window's constructor.
 */
#include "terms/returnterms/windows/Registration.h"

#include "shell/windows/WindowRegistry.h"
#include "terms/returnterms/windows/CumulativeTermWindow.h"
#include "terms/returnterms/windows/ForwardingWindow.h"
#include "terms/returnterms/windows/ProtocolWindow.h"
#include "terms/returnterms/windows/ReturnReprintWindow.h"
#include "terms/returnterms/windows/ReturnTermWindow.h"
#include "terms/returnterms/windows/TermGroupingWindow.h"
#include "terms/returnterms/windows/TermLookupWindows.h"
#include "terms/returnterms/windows/TermTextsWindow.h"

namespace tav {

void registerReturnTermWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty function would throw std::bad_function_call when the first window is built. The
    // fallback looks up Qt's default connection at that same late moment, so the connection may be
    // added after this registration has run.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    // From the menu embedded; the return screen runs it modally by name.
    registry.add(QStringLiteral("TForm68"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new terms::ReturnTermWindow(connection(), p); });
    registry.add(QStringLiteral("TForm12"), WindowMode::Modal,
                 [connection](QWidget *p) { return new terms::ReturnReprintWindow(connection(), p); });
    registry.add(QStringLiteral("TForm78"), WindowMode::Modal,
                 [connection](QWidget *p) { return new terms::TermLookupWindow(connection(), p); });
    registry.add(QStringLiteral("TForm122"), WindowMode::Modal,
                 [connection](QWidget *p) { return new terms::EmployeeTermsWindow(connection(), p); });
    registry.add(QStringLiteral("TForm72"), WindowMode::Modal,
                 [connection](QWidget *p) { return new terms::TermGroupingWindow(connection(), p); });
    registry.add(QStringLiteral("TForm24"), WindowMode::Modal,
                 [connection](QWidget *p) { return new terms::ForwardingWindow(connection(), p); });
    registry.add(QStringLiteral("TForm134"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new terms::ProtocolWindow(connection(), p); });
    // One class serves three window names. k is captured by value, so each factory keeps its own
    // kind after the loop has moved on; a reference would dangle.
    for (terms::Kind k : {terms::Kind::Epi, terms::Kind::Tools, terms::Kind::Misc})
        registry.add(terms::cumulativeKind(k).window, WindowMode::Modal,
                     [connection, k](QWidget *p) { return new terms::CumulativeTermWindow(connection(), k, p); });
    registry.add(QStringLiteral("TForm58"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new terms::TermTextsWindow(connection(), p); });
}

} // namespace tav
