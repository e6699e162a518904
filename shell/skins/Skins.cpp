#include "shell/skins/Skins.h"

#include "platform/Paths.h"
#include "shell/skins/ProgramStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
    // A picture the sheet names by a relative path lies beside the sheet; Qt would
    // look for it under the working folder.
    static const QRegularExpression relative(QStringLiteral("url\\(\\s*(?![/:])([^)\\s]+)\\s*\\)"));
    const QString dir = QFileInfo(path).absolutePath();
    QString out;
    qsizetype last = 0;
    auto it = relative.globalMatch(*text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(*text).mid(last, m.capturedStart() - last);
        out += QStringLiteral("url(") + QDir(dir).filePath(m.captured(1)) + QLatin1Char(')');
        last = m.capturedEnd();
    }
    out += QStringView(*text).mid(last);
    *text = out;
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
