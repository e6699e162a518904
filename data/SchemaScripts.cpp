/*
 * Runs a fixed list of SQL script files over an open connection and adds up the outcome, with two
 * helpers that look up and create a database. Each script is read into lines, cut into statements
 * by its own prefix and suffix, and sent one statement at a time. A refused statement is counted
 * and the run goes on, while an unreadable file ends it.
 */
#include "data/SchemaScripts.h"

#include "data/Db.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>

namespace tav::schema {

const QVector<ScriptSpec> &creationScripts()
{
    // The order matters: an ALTER or INSERT needs its table to exist, and MySQL takes
    // AUTO_INCREMENT only on a column that has a key.
    static const QVector<ScriptSpec> scripts = {
        {QStringLiteral("criar1_banco_de_dados.sql"), QStringLiteral("CREATE"), QStringLiteral("=utf8;")},
        {QStringLiteral("criar2_indexes.sql"), QStringLiteral("ALTER"), QStringLiteral(");")},
        {QStringLiteral("criar3_autoincrement.sql"), QStringLiteral("ALTER"), QStringLiteral("AUTO_INCREMENT;")},
        {QStringLiteral("criar4_povoa_inicial.sql"), QStringLiteral("INSERT INTO"), QStringLiteral(";")},
    };
    return scripts;
}

// With prefix "INSERT INTO" and suffix ";", the lines "INSERT INTO t VALUES " and "(1);" become
// "INSERT INTO t VALUES (1);". The blank has to be in the script, as joining adds none. The prefix
// must stand in the first column, in the same case.
QStringList splitStatements(const QStringList &lines, const QString &prefix, const QString &suffix)
{
    QStringList out;
    QString current;
    bool inside = false;
    for (const QString &line : lines) {
        if (!inside) {
            if (line.startsWith(QLatin1String("--")) || line.isEmpty()
                || !line.startsWith(prefix))
                continue;
            current = line;
            inside = true; // the first line is never tested for the end
            continue;
        }
        current += line;
        if (line.endsWith(suffix)) {
            out << current;
            current.clear();
            inside = false;
        }
    }
    // A statement the file ends inside is dropped.
    return out;
}

bool readScriptLines(const QString &path, QStringList *lines, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QString text = QString::fromUtf8(f.readAll());
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece; the empty one goes, then the
    // carriage returns. An empty file ends up with no lines.
    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    for (QString &r : rows)
        if (r.endsWith(QLatin1Char('\r')))
            r.chop(1);
    *lines = rows;
    return true;
}

ScriptRun runScript(QSqlDatabase db, const QString &path, const ScriptSpec &script)
{
    ScriptRun run;
    run.file = script.file;
    QStringList lines;
    if (!readScriptLines(path, &lines, &run.firstError)) {
        run.readError = true;
        return run;
    }
    const QStringList statements = splitStatements(lines, script.prefix, script.suffix);
    run.statements = int(statements.size());
    for (QString sql : statements) {
        db::Query q(db);
        ++run.executed;
        if (!q.exec(sql)) {
            ++run.failed;
            if (run.firstError.isEmpty())
                run.firstError = db::errorText(q.lastError());
        }
    }
    return run;
}

CreationReport runCreationScripts(QSqlDatabase db, const QString &dir,
                                  const std::function<void(const QString &)> &progress)
{
    CreationReport report;
    for (const ScriptSpec &script : creationScripts()) {
        if (progress)
            progress(script.file);
        ScriptRun run = runScript(db, QDir(dir).filePath(script.file), script);
        report.scripts << run;
        // The unread script is already in the report, so the list shows where the run stopped. An
        // earlier server error keeps its place in firstError.
        if (run.readError) {
            report.readError = true;
            report.readErrorFile = script.file;
            if (report.firstError.isEmpty())
                report.firstError = run.firstError;
            break;
        }
        report.executed += run.executed;
        report.failed += run.failed;
        if (report.firstError.isEmpty() && !run.firstError.isEmpty())
            report.firstError = run.firstError;
    }
    return report;
}

// False also means the query failed. Only error tells the two apart, and it is not cleared here,
// so pass it in empty.
bool databaseExists(QSqlDatabase db, const QString &name, QString *error)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                              "WHERE SCHEMA_NAME = :nome"),
               {{QStringLiteral("nome"), name}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return q.next();
}

bool createDatabase(QSqlDatabase db, const QString &name, QString *error)
{
    db::Query q(db);
    // An identifier cannot be a bound value, so the name is quoted into the text.
    if (!q.exec(QStringLiteral("CREATE DATABASE ") + db::quoteIdentifier(name))) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

} // namespace tav::schema
