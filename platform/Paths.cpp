/*
 * Works out the install and data folders on each call, from the environment first, and joins file
 * names to them; only dataDir() creates its folder.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace tav::paths {

QString installDir()
{
    const QString env = qEnvironmentVariable("TAVELMOR_INSTALL_DIR");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString dataDir()
{
    QString dir = qEnvironmentVariable("TAVELMOR_HOME");
    if (dir.isEmpty()) {
        const QString inst = installDir();
        // access() takes the name in the file system's encoding and tells whether this user may
        // write there.
        if (::access(QFile::encodeName(inst).constData(), W_OK) == 0)
            dir = inst;
        else
            dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/tavelmor");
    }
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

QString installFile(const QString &name) { return QDir(installDir()).filePath(name); }
QString dataFile(const QString &name) { return QDir(dataDir()).filePath(name); }

} // namespace tav::paths
