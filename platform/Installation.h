#pragma once
#include <QString>

namespace tav::installation {

// The deployment's default database password, written into a new Zodi.ini.
// It is a setting of the installation ("instalacao.ini" in the install folder,
// [Instalacao] SenhaPadraoBanco, or TAVELMOR_DEFAULT_DB_PASSWORD), never a
// value built into the programs.
QString defaultDatabasePassword();

} // namespace tav::installation
