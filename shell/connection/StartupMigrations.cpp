/*
 * Prepares and runs the table updates done at start-up. migrationPlan() gathers the target
 * databases, the date of the last update and a callback that stores a new date; runTableUpdates()
 * hands that plan to a modal window and returns its result once the window has closed.
 */
#include "shell/connection/StartupMigrations.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace tav::connection {

QString supportEmail()
{
    // The variable wins whenever it is set, even to an empty text.
    if (qEnvironmentVariableIsSet("TAVELMOR_SUPPORT_EMAIL"))
        return qEnvironmentVariable("TAVELMOR_SUPPORT_EMAIL");
    IniFile ini(paths::installFile(QStringLiteral("instalacao.ini")));
    ini.load();
    return ini.value(QStringLiteral("Instalacao"), QStringLiteral("EmailSuporte"));
}

MigrationPlan migrationPlan(const QString &zodiPath, const QString &listPath)
{
    MigrationPlan plan;
    // A list file that cannot be read counts as none: the settings file's database.
    const company::List list = company::read(listPath);
    {
        zodi::ZodiFile file(zodiPath);
        plan.storedDate = file.value(zodi::kAtualizado, zodi::kData);
        if (plan.storedDate.isEmpty()) {
            // Written back at once, so the next start finds a date instead of a blank.
            plan.storedDate = QStringLiteral("01/01/1900");
            file.setValue(zodi::kAtualizado, zodi::kData, plan.storedDate);
            file.save(); // errors writing the settings file are ignored
        }
        if (!list.readable) {
            migrations::Target t;
            t.name = QStringLiteral("Zodi.ini");
            t.database = file.value(zodi::kBaseDados, zodi::kDataBase);
            t.host = file.value(zodi::kBaseDados, zodi::kServer);
            t.port = file.value(zodi::kBaseDados, zodi::kPorta);
            t.user = file.value(zodi::kBaseDados, zodi::kUserID);
            t.password = file.value(zodi::kBaseDados, zodi::kPassword);
            plan.targets << t;
        }
    }
    // A readable list without blocks gives no targets at all; the settings file's database is not
    // used in its place.
    if (list.readable) {
        for (const company::Entry &e : list.entries)
            plan.targets << migrations::Target{e.name, e.host, e.database, e.port, e.user, e.password};
    }
    plan.supportEmail = supportEmail();
    // The path is captured by value because the callback is called after this function has
    // returned.
    plan.storeDate = [zodiPath](const QString &date) { zodi::setMigrationDate(date, zodiPath); };
    return plan;
}

migrations::RunResult runTableUpdates(QWidget *parent, const QString &zodiPath, const QString &listPath)
{
    TableUpdateWindow w(migrationPlan(zodiPath, listPath), parent);
    w.exec();
    return w.result();
}

} // namespace tav::connection
