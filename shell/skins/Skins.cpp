#include "shell/skins/Skins.h"

#include "platform/Paths.h"
#include "shell/skins/ProgramStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace tav::skins {
namespace {
const QString kFallback = QStringLiteral("MACOS");

bool readSheet(const QString &path, QString *text)
{
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    *text = QString::fromUtf8(f.readAll());
    return true;
}
} // namespace

QString folder() { return QDir(paths::installDir()).filePath(QStringLiteral("Skins")); }

bool isNone(const QString &name) { return name.trimmed() == QLatin1String("none"); }

QString fileFor(const QString &name)
{
    if (isNone(name))
        return QString();
    QString base = name;
    if (base.endsWith(QLatin1String(".SKN"), Qt::CaseInsensitive)
        || base.endsWith(QLatin1String(".qss"), Qt::CaseInsensitive))
        base.chop(4);
    // The name comes from a settings file: it must stay a plain file name.
    if (base.contains(QLatin1Char('/')) || base.contains(QLatin1Char('\\'))
        || base.contains(QLatin1String("..")))
        return QString();
    return QDir(folder()).filePath(base + QStringLiteral(".qss"));
}

Loaded load(const QString &name)
{
    Loaded r;
    if (isNone(name))
        return r;
    // An empty name tries the file named only by the extension, then falls back.
    const QString file = fileFor(name);
    if (readSheet(file, &r.sheet)) {
        r.styled = true;
        r.file = file;
        return r;
    }
    const QString fb = fileFor(kFallback);
    if (readSheet(fb, &r.sheet)) {
        r.styled = true;
        r.file = fb;
        r.fallback = true;
    }
    return r;
}

Loaded apply(const QString &name)
{
    installProgramLook();
    Loaded r = load(name);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(r.styled ? r.sheet : QString());
    return r;
}

} // namespace tav::skins
