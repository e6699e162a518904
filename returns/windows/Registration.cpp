/*
 * Registers the return windows by name, each with a factory that builds it for the parent it is
 * given. The factories hold the connection getter and not a connection, so the database is asked
 * for anew each time a window is built.
 */
#include "returns/windows/Registration.h"

#include "returns/windows/ChosenReturnDialog.h"
#include "returns/windows/ReturnScreen.h"
#include "returns/windows/ReversalWindow.h"
#include "returns/windows/SingleReturnDialog.h"
#include "returns/windows/TermReturnDialog.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerReturnWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty std::function throws when called, so Qt's default connection stands in. This has to
    // come before the adds, because each lambda copies the getter as it is at that moment.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace returns;
    registry.add(QStringLiteral("Tdevolucao"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new ReturnScreen(connection(), p); });
    registry.add(QStringLiteral("TForm141"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new ReversalWindow(connection(), p); });
    // Opened by the return screen; registered so every window can be found by name.
    registry.add(QStringLiteral("TFrmTipoDv"), WindowMode::Modal,
                 [connection](QWidget *p) { return new SingleReturnDialog(connection(), p); });
    registry.add(QStringLiteral("TForm99"), WindowMode::Modal,
                 [connection](QWidget *p) { return new ChosenReturnDialog(connection(), p); });
    registry.add(QStringLiteral("TForm139"), WindowMode::Modal,
                 [connection](QWidget *p) { return new TermReturnDialog(connection(), p); });
}

} // namespace tav
