#pragma once
// The start-up step that runs the dated migrations: which databases, which stored
// date, and the window that runs them.
#include "data/migrations/TableUpdateWindow.h"
#include "shell/company/CompanyList.h"
#include "shell/settings/ZodiSettings.h"

class QWidget;

namespace tav::connection {

// Reads [Atualizado] Data (a blank one becomes "01/01/1900", written back), the
// databases of "Configura.cfg" when it exists, else the settings file's one.
MigrationPlan migrationPlan(const QString &zodiPath = zodi::defaultPath(),
                            const QString &listPath = company::defaultPath());
// The support address shown by the window (a setting of the installation).
QString supportEmail();
// Shows the table-update window modally; it runs and closes itself.
migrations::RunResult runTableUpdates(QWidget *parent = nullptr,
                                      const QString &zodiPath = zodi::defaultPath(),
                                      const QString &listPath = company::defaultPath());

} // namespace tav::connection
