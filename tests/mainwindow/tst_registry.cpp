// Every window built in the tree is in the program's registry: each library's
// registerWindows is called from the program's main.cpp, and every window class
// with a designer name is registered (bar the few the start-up shows itself).
#include "shell/about/AboutBox.h"
#include "shell/mainwindow/MenuTable.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/windows/Registration.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <functional>

using namespace tav;
using namespace Qt::StringLiterals;

namespace {

QString sourceDir() { return qEnvironmentVariable("TAVELMOR_SOURCE_DIR"); }

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The sources of the program (not tests, benchmarks or build trees).
QStringList programSources(const QStringList &filters)
{
    QStringList files;
    const QString root = sourceDir();
    for (const QString &top : {u"platform"_s, u"data"_s, u"shell"_s, u"registries"_s, u"deliveries"_s,
                               u"terms"_s, u"returns"_s, u"stock"_s, u"maintenance"_s, u"loans"_s,
                               u"admin"_s, u"reports"_s}) {
        QDirIterator it(root + u"/"_s + top, filters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

// The registrations the program makes, one per library; the test fails when a
// library with its own registration is missing here.
struct Registration {
    QString header;
    QString call; // as main.cpp writes it
    std::function<void(WindowRegistry &)> run;
};
const QList<Registration> &registrations()
{
    static const QList<Registration> list = {
        {u"shell/about/AboutBox.h"_s, u"registerAboutWindow(registry)"_s,
         [](WindowRegistry &r) { registerAboutWindow(r); }},
        {u"stock/windows/Registration.h"_s, u"registerWindows(registry"_s,
         [](WindowRegistry &r) { registerWindows(r); }},
    };
    return list;
}

// Windows the start-up or their callers show directly, never through the registry.
const QSet<QString> kShownDirectly = {
    u"TForm1"_s,   // the main window
    u"TForm37"_s,  // login
    u"TForm48"_s,  // company choice
    u"TForm54"_s,  // splash
    u"TForm171"_s, // migrations
    u"TForm93"_s,  // alerts: start-up and the "Alerta" item
    u"TForm29"_s,  // employee picker, opened by its callers
    u"TForm49"_s,  // item picker, opened by its callers
    u"TfrmAtualizando"_s,
};

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void everyLibraryRegistersFromMain()
    {
        QVERIFY2(!sourceDir().isEmpty(), "TAVELMOR_SOURCE_DIR");
        const QString main = readText(sourceDir() + u"/apps/dezaduroruv/main.cpp"_s);
        QVERIFY(!main.isEmpty());
        static const QRegularExpression decl(u"^\\s*void\\s+register\\w*Windows?\\s*\\(\\s*WindowRegistry\\s*&"_s,
                                             QRegularExpression::MultilineOption);
        QSet<QString> declaring;
        for (const QString &h : programSources({u"*.h"_s})) {
            if (decl.match(readText(h)).hasMatch())
                declaring.insert(QDir(sourceDir()).relativeFilePath(h));
        }
        QSet<QString> known;
        for (const Registration &r : registrations()) {
            known.insert(r.header);
            QVERIFY2(main.contains(u"#include \""_s + r.header + u"\""_s), qPrintable(r.header));
            QVERIFY2(main.contains(r.call), qPrintable(r.call));
        }
        QCOMPARE(declaring, known);
    }

    void everyBuiltWindowIsRegistered()
    {
        WindowRegistry registry;
        for (const Registration &r : registrations())
            r.run(registry);
        static const QRegularExpression name(
            u"setObjectName\\((?:QStringLiteral\\()?u?\"(T(?:Form\\d+|Frm\\w+|devolucao|AboutBox|frm\\w+))\""_s);
        QSet<QString> built;
        for (const QString &f : programSources({u"*.cpp"_s})) {
            auto it = name.globalMatch(readText(f));
            while (it.hasNext())
                built.insert(it.next().captured(1));
        }
        QVERIFY(built.contains(u"TAboutBox"_s));
        for (const QString &w : built) {
            if (kShownDirectly.contains(w))
                continue;
            QVERIFY2(registry.contains(w), qPrintable(w + u" is built but not registered"_s));
        }
        // Each registered factory builds its own window.
        test::ScriptedPrompt prompt;
        for (const QString &w : registry.names()) {
            QWidget *x = registry.create(w, nullptr);
            QVERIFY2(x, qPrintable(w));
            QCOMPARE(x->objectName(), w);
            delete x;
        }
        // Menu windows that are registered open in the mode the program expects of them.
        QCOMPARE(registry.mode(u"TAboutBox"_s), WindowMode::Modal);
    }
};

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
