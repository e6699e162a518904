/*
 * Starts desktop programs on a finished file, through an opener that can be swapped for the whole
 * process; without an installed one, a shared desktop opener serves.
 */
#include "platform/spreadsheet/Opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tav::sheet {

namespace {

class DesktopOpener final : public Opener {
public:
    bool openDefault(const QString &path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    bool openOffice(const QString &path) override
    {
        for (const char *program : {"libreoffice", "soffice", "ooffice"}) {
            const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(program));
            // The first program found decides: if it fails to start, the later names are not
            // tried. Detached, it outlives this process.
            if (!exe.isEmpty())
                return QProcess::startDetached(exe, {QStringLiteral("--calc"), path});
        }
        return false;
    }
};

Opener *g_installed = nullptr;

} // namespace

Opener &Opener::current()
{
    static DesktopOpener desktop;
    return g_installed ? *g_installed : desktop;
}

void Opener::install(Opener *o)
{
    g_installed = o;
}

} // namespace tav::sheet
