/*
 * Enters the loan windows in the window registry under their form names, all as modal windows.
 * Nothing is built here: each entry is a factory that makes its window for the parent it is
 * handed. The factories keep their own copy of the connection function and call it whenever they
 * run, so a window gets the database that is current at that time.
 */
#include "loans/windows/Registration.h"

#include "loans/reports/windows/LoanReportWindow.h"
#include "loans/terms/windows/LoanTermWindow.h"
#include "loans/windows/LoanPickers.h"
#include "loans/windows/LoanWindow.h"
#include "loans/windows/RegistryWindows.h"
#include "shell/windows/WindowRegistry.h"

namespace tav {

void registerLoanWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // Calling an empty std::function throws, so Qt's default connection stands in for it. This has
    // to come before the first add, because each lambda copies the variable as it is then.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm102"), WindowMode::Modal,
                 [connection](QWidget *p) { return new loans::EntityWindow(connection(), p); });
    registry.add(QStringLiteral("TForm103"), WindowMode::Modal,
                 [connection](QWidget *p) { return new loans::HolderWindow(connection(), p); });
    registry.add(QStringLiteral("TForm104"), WindowMode::Modal,
                 [connection](QWidget *p) { return new loans::LoanPicker(connection(), loans::LoanPicker::Entities, p); });
    registry.add(QStringLiteral("TForm106"), WindowMode::Modal,
                 [connection](QWidget *p) { return new loans::LoanPicker(connection(), loans::LoanPicker::Holders, p); });
    registry.add(QStringLiteral("TForm105"), WindowMode::Modal,
                 [connection](QWidget *p) { return new loans::LoanWindow(connection(), p); });
    registry.add(QStringLiteral("TForm109"), WindowMode::Modal,
                 [connection](QWidget *p) { return new loans::LoanTermWindow(connection(), p); });
    registry.add(QStringLiteral("TForm108"), WindowMode::Modal,
                 [connection](QWidget *p) { return new loans::LoanReportWindow(connection(), p); });
}

} // namespace tav
