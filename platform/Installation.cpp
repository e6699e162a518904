#include "platform/Installation.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace tav::installation {

QString defaultDatabasePassword()
{
    if (qEnvironmentVariableIsSet("TAVELMOR_DEFAULT_DB_PASSWORD"))
        return qEnvironmentVariable("TAVELMOR_DEFAULT_DB_PASSWORD");
    IniFile ini(paths::installFile(QStringLiteral("instalacao.ini")));
    if (!ini.load())
        return QString();
    return ini.value(QStringLiteral("Instalacao"), QStringLiteral("SenhaPadraoBanco"));
}

} // namespace tav::installation
