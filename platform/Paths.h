#pragma once
// "Beside the program" is two folders here: the install folder (the executable's,
// holding what we ship) and the data folder (holding what the programs write).
#include <QString>

namespace tav::paths {

// The executable's folder; TAVELMOR_INSTALL_DIR overrides it (tests).
QString installDir();
// TAVELMOR_HOME, else the install folder when writable, else the user's data folder.
// Created when missing.
QString dataDir();
QString installFile(const QString &name);
QString dataFile(const QString &name);

} // namespace tav::paths
