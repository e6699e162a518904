#include "returns/vouchers/Registration.h"

#include "data/session/Session.h"
#include "returns/vouchers/LooseVoucherWindow.h"
#include "returns/vouchers/VoucherWindow.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerVoucherWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    using namespace vouchers;
    registry.add(QStringLiteral("TForm73"), WindowMode::Modal,
                 [connection](QWidget *p) { return new VoucherWindow(connection(), p); });
    // Opened by TForm73 for the employee it made current; registered so it can be found by name.
    registry.add(QStringLiteral("TForm35"), WindowMode::Modal,
                 [connection](QWidget *p) { return new LooseVoucherWindow(connection(), session().MatriculaAtual, p); });
}

} // namespace tav
