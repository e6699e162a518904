// A stand-in program that carries our version block: prints its own FileVersion and,
// when TAVELMOR_FAKE_OUT names a file, writes it there (so a test sees it was started).
#include "platform/version/VersionInfo.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString v = tav::version::LeVersaoArquivo(QCoreApplication::applicationFilePath(),
                                                    QStringLiteral("FileVersion"));
    std::printf("%s\n", qPrintable(v));
    const QString out = qEnvironmentVariable("TAVELMOR_FAKE_OUT");
    if (!out.isEmpty()) {
        QFile f(out + QStringLiteral(".tmp"));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(v.toUtf8());
            f.close();
            QFile::rename(out + QStringLiteral(".tmp"), out);
        }
    }
    return 0;
}
