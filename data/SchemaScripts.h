#pragma once
// The four creation scripts and the line splitter that cuts them into statements.
// A statement starts on a line beginning with the script's prefix and ends on a
// later line ending with its suffix; lines are joined without line breaks.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace tav::schema {

struct ScriptSpec {
    QString file;
    QString prefix;
    QString suffix;
};

// criar1 … criar4, in the order they run.
const QVector<ScriptSpec> &creationScripts();

// Splits the lines of one script (line ends already removed).
QStringList splitStatements(const QStringList &lines, const QString &prefix, const QString &suffix);

struct ScriptRun {
    QString file;
    bool readError = false; // the file is missing or unreadable; nothing of it ran
    int statements = 0;     // statements the script holds
    int executed = 0;       // statements sent to the server
    int failed = 0;
    QString firstError;     // the server's text of the first failure
};

struct CreationReport {
    QVector<ScriptRun> scripts;
    bool readError = false;
    QString readErrorFile;
    int executed = 0;
    int failed = 0;
    QString firstError;
    bool ok() const { return !readError && failed == 0; }
};

// Reads one script file; false when it cannot be read.
bool readScriptLines(const QString &path, QStringList *lines, QString *error = nullptr);

ScriptRun runScript(QSqlDatabase db, const QString &path, const ScriptSpec &script);

// Runs the four scripts from dir in order; a script that cannot be read stops the run.
// progress, when given, is called before each script with its file name.
CreationReport runCreationScripts(QSqlDatabase db, const QString &dir,
                                  const std::function<void(const QString &)> &progress = {});

// True when the server holds a database of that name.
bool databaseExists(QSqlDatabase db, const QString &name, QString *error = nullptr);
// CREATE DATABASE with the name safely quoted.
bool createDatabase(QSqlDatabase db, const QString &name, QString *error = nullptr);

} // namespace tav::schema
