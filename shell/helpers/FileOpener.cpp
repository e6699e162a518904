/*
 * Opens a path or address through a replaceable opener and turns the outcome into a message.
 * ExecFile calls openPath, which checks local paths on disk before handing a URL to the current
 * opener, and shows a box only when execFileMessage returns text. The installed opener is one
 * global pointer, looked up at each opening.
 */
#include "shell/helpers/FileOpener.h"

#include "platform/Prompt.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace tav {

namespace {
class DesktopOpener final : public FileOpener {
public:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

FileOpener *g_opener = nullptr;

bool isAddress(const QString &path)
{
    const QUrl url(path);
    return url.isValid() && url.scheme().size() > 1 && url.scheme() != QLatin1String("file");
}
} // namespace

FileOpener &FileOpener::current()
{
    static DesktopOpener desktop;
    return g_opener ? *g_opener : desktop;
}

void FileOpener::install(FileOpener *opener) { g_opener = opener; }

ExecFileResult openPath(const QString &path)
{
    QUrl url;
    if (isAddress(path)) {
        url = QUrl(path);
    } else {
        const QFileInfo fi(path);
        if (path.isEmpty())
            return ExecFileResult::FileNotFound;
        // The parent folder decides which message fits: a missing name in an existing folder is
        // FileNotFound, otherwise PathNotFound.
        if (!fi.exists())
            return fi.absoluteDir().exists() ? ExecFileResult::FileNotFound : ExecFileResult::PathNotFound;
        url = QUrl::fromLocalFile(fi.absoluteFilePath());
    }
    return FileOpener::current().open(url) ? ExecFileResult::Opened : ExecFileResult::NoApplication;
}

QString execFileMessage(ExecFileResult r)
{
    switch (r) {
    case ExecFileResult::Opened: return QString();
    case ExecFileResult::FileNotFound: return QStringLiteral("O arquivo especificado não foi encontrado.");
    case ExecFileResult::PathNotFound: return QStringLiteral("O caminho especificado não foi encontrado.");
    case ExecFileResult::NoApplication:
        return QStringLiteral("Não há nenhum aplicativo associado à esta extensão.");
    }
    return QString();
}

void ExecFile(const QString &path)
{
    const QString msg = execFileMessage(openPath(path));
    if (!msg.isEmpty())
        info(msg);
}

} // namespace tav
