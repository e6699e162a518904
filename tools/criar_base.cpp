// Creates (or brings up to date) a database with the creation scripts, as Dorvimex
// does, without its window; scripts/run.sh uses it for the local server.
#include "dbcreator/DbCreator.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

// Fills a Settings and an Options from the command line, passes both to createDatabaseAndTables
// and prints the outcome on standard output. The connection settings go to an ini file only after
// that call has succeeded, so a failed creation leaves the ini as it was. The exit code is 2 when
// the password file can't be read, and 1 when the creation or the ini write fails.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addHelpOption();
    cl.addOption({"host", "Servidor", "host", "127.0.0.1"});
    cl.addOption({"port", "Porta", "port", "3306"});
    cl.addOption({"user", "Usuário", "user", "root"});
    cl.addOption({"password-file", "Arquivo com a senha", "file"});
    cl.addOption({"database", "Base de dados", "name", "tavelmor"});
    cl.addOption({"ini", "Zodi.ini a gravar", "file"});
    cl.addOption({"scripts", "Pasta dos scripts", "dir"});
    cl.process(app);

    tav::creator::Settings s;
    s.host = cl.value("host");
    s.port = cl.value("port");
    s.user = cl.value("user");
    s.database = cl.value("database");
    if (cl.isSet("password-file")) {
        QFile f(cl.value("password-file"));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
            return 2;
        }
        // Trimming drops the line end that editors leave, so "abc\n" gives "abc"; a password that
        // really starts or ends with a space can't be given this way.
        s.password = QString::fromUtf8(f.readAll()).trimmed();
    }
    tav::creator::Options o;
    o.scriptsDir = cl.isSet("scripts") ? cl.value("scripts") : tav::paths::installDir();
    const tav::creator::Result r = tav::creator::createDatabaseAndTables(s, o);
    // Run at every start: the creation message only when the database is new.
    if (r.status == tav::creator::Result::Created && !r.databaseCreated)
        std::printf("%s\n", qPrintable(QStringLiteral("Base de dados \"%1\" já existe; tabelas conferidas.").arg(s.database)));
    else
        std::printf("%s\n", qPrintable(r.message()));
    // Created also covers a database that already existed, so the status decides here and not
    // databaseCreated; a repeated run still reaches the ini step.
    if (r.status != tav::creator::Result::Created)
        return 1;
    if (cl.isSet("ini")) {
        tav::IniFile ini(cl.value("ini"));
        ini.load();
        tav::creator::storeSettings(ini, s);
        QString err;
        if (!ini.save(true, &err)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(ini.path()), qPrintable(err));
            return 1;
        }
    }
    return 0;
}
