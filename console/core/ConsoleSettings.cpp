/*
 * Reads what the console needs before it can connect: the skin, the connection and the companies.
 * readZodi also saves the settings file it has read. Its connection serves readCompanies as the
 * one company when no list file exists, and startConnection as the fallback for an empty list.
 */
#include "console/core/ConsoleSettings.h"

#include "platform/Installation.h"
#include "shell/company/CompanyList.h"

namespace tav::console {

StartSettings readZodi(const QString &path)
{
    StartSettings s;
    zodi::ZodiFile file(path);
    s.skin = file.value(zodi::kSkin, zodi::kSkin);
    // Looked at before readConnection, since afterwards the file may hold the default and a blank
    // could no longer be told.
    const bool blankPassword = file.value(zodi::kBaseDados, zodi::kPassword).isEmpty();
    s.connection = zodi::readConnection(file, installation::defaultDatabasePassword());
    // The file gets the deployment's default; the console itself tries its own fallback.
    if (blankPassword)
        s.connection.password = installation::consoleFallbackDatabasePassword();
    s.saved = file.save();
    return s;
}

QVector<Company> readCompanies(const zodi::ConnectionSettings &zodiConnection, bool *fromFile, const QString &path)
{
    const QString file = path.isEmpty() ? company::defaultPath() : path;
    QVector<Company> out;
    const bool exists = company::listFileExists(file);
    if (fromFile)
        *fromFile = exists;
    if (!exists) {
        out.push_back({1, QStringLiteral("Empresa principal"), zodiConnection});
        return out;
    }
    const company::List list = company::read(file);
    int n = 0;
    for (const company::Entry &raw : list.entries) {
        // The connection takes the trimmed fields, so stray blanks do not end up in a host or
        // database name.
        const company::Entry e = raw.trimmed();
        Company c;
        c.number = ++n;
        c.name = raw.name; // as written: " Filial" keeps its blank
        c.connection = {e.database, e.host, e.port, e.user, e.password};
        out.push_back(c);
    }
    return out;
}

zodi::ConnectionSettings startConnection(const QVector<Company> &companies,
                                         const zodi::ConnectionSettings &zodiConnection)
{
    return companies.isEmpty() ? zodiConnection : companies.first().connection;
}

} // namespace tav::console
