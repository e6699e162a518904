// Dezaduroruv, the main program of the store.
#include "platform/Prompt.h"
#include "terms/windows/Registration.h"
#include "terms/returnterms/windows/Registration.h"
#include "registries/organisation/windows/Registration.h"
#include "shell/about/AboutBox.h"
#include "shell/formats/DialogTexts.h"
#include "shell/formats/Formats.h"
#include "shell/formats/KeyboardFilter.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/session/Session.h"
#include "shell/startup/ProgramShell.h"
#include "shell/startup/SingleInstance.h"
#include "shell/startup/SplashWindow.h"
#include "shell/windows/WindowRegistry.h"
#include "returns/windows/Registration.h"
#include "returns/vouchers/Registration.h"
#include "returns/exchange/Registration.h"
#include "returns/consumables/Registration.h"
#include "returns/miscwriteoffs/Registration.h"
#include "stock/locations/Registration.h"
#include "deliveries/windows/Registration.h"
#include "deliveries/counter/CounterWindow.h"
#include "deliveries/barcode/Registration.h"
#include "deliveries/batch/Registration.h"
#include "deliveries/releases/windows/Registration.h"
#include "registries/windows/Registration.h"
#include "stock/history/Registration.h"
#include "purchasing/purchases/windows/Registration.h"
#include "purchasing/requests/windows/Registration.h"
#include "purchasing/transfers/windows/Registration.h"
#include "stock/inventory/Registration.h"
#include "stock/replenishment/Registration.h"
#include "stock/windows/Registration.h"
#include "maintenance/sending/Registration.h"
#include "registries/employees/windows/Registration.h"
#include "registries/labels/LabelWindows.h"
#include "registries/badges/BadgePrintWindow.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QTimer>

namespace {

// Every window library of the program puts its windows into the registry here,
// explicitly: a self-registering object in a static library would be dropped by
// the linker.
void registerProgramWindows(tav::WindowRegistry &registry)
{
    tav::registerAboutWindow(registry);
    tav::registerTermWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerReturnTermWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::deliveries::registerWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::deliveries::registerCounterWindow(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::deliveries::registerBarcodeWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::deliveries::registerBatchDeliveryWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::deliveries::registerReleaseWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); }); // stock
    tav::registerReturnWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerVoucherWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerExchangeWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerConsumableWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerMiscWriteOffWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::maintenance::registerWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::labels::registerLabelWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::badges::registerBadgeWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerTransferWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerOrganisationWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registries::registerWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerReplenishmentWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerInventoryWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerPurchaseHistoryWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerEmployeeWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerPurchaseWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerRequestWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
    tav::registerWarehouseTransferWindows(registry, [] { return QSqlDatabase::database(QStringLiteral("main"), false); });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    tav::fmt::applyProgramFormats();

    // A running instance is found; this one starts anyway and brings that one's
    // window up when it ends.
    tav::SingleInstance instance;

    auto *splash = new tav::SplashWindow;
    splash->show();
    app.processEvents();

    tav::dialogs::install();
    static tav::dialogs::PortuguesePrompt prompt;
    tav::Prompt::install(&prompt);
    QApplication::setApplicationName(QStringLiteral("Tavelmor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavelmor"));
    tav::KeyboardFilter::install();

    tav::WindowRegistry &registry = tav::windowRegistry();
    registerProgramWindows(registry);
    tav::ProgramShell shell(registry, tav::session());
    QObject::connect(&instance, &tav::SingleInstance::raiseRequested, shell.mainWindow(), [&shell] {
        shell.mainWindow()->showNormal();
        shell.mainWindow()->raise();
        shell.mainWindow()->activateWindow();
    });

    QObject::connect(&shell, &tav::ProgramShell::startupFinished, &app, [](bool ended) {
        // A step that ends the program ends it: nothing else runs.
        if (ended)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });

    splash->setPanelText(QStringLiteral("Abrindo base de dados."));
    splash->hide();
    delete splash;

    shell.mainWindow()->show();
    const int rc = app.exec();
    if (instance.otherInstanceFound())
        instance.notifyFirst();
    return rc;
}
