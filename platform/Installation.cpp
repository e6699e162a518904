/*
 * Finds two database passwords through one lookup: the environment first, then instalacao.ini,
 * read anew when it is needed.
 */
#include "platform/Installation.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace tav::installation {

namespace {
QString setting(const char *env, const QString &key)
{
    // A variable that is set but empty still wins over the file and gives a blank; a missing file
    // or key gives one too.
    if (qEnvironmentVariableIsSet(env))
        return qEnvironmentVariable(env);
    IniFile ini(paths::installFile(QStringLiteral("instalacao.ini")));
    if (!ini.load())
        return QString();
    return ini.value(QStringLiteral("Instalacao"), key);
}
} // namespace

QString defaultDatabasePassword()
{
    return setting("TAVELMOR_DEFAULT_DB_PASSWORD", QStringLiteral("SenhaPadraoBanco"));
}

QString consoleFallbackDatabasePassword()
{
    const QString p = setting("TAVELMOR_CONSOLE_DB_PASSWORD", QStringLiteral("SenhaReservaConsole"));
    return p.isEmpty() ? defaultDatabasePassword() : p;
}

} // namespace tav::installation
