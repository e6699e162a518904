#pragma once
#include <QString>

namespace tav::installation {

// The deployment's default database password, written into a new Zodi.ini.
// It is a setting of the installation ("instalacao.ini" in the install folder,
// [Instalacao] SenhaPadraoBanco, or TAVELMOR_DEFAULT_DB_PASSWORD), never a
// value built into the programs.
QString defaultDatabasePassword();

// The password the console uses, in memory only, when Zodi.ini's is blank (the file
// still gets the default above): [Instalacao] SenhaReservaConsole or
// TAVELMOR_CONSOLE_DB_PASSWORD; blank: the default above.
QString consoleFallbackDatabasePassword();

} // namespace tav::installation
