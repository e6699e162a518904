/*
 * Creates a MySQL database when it is missing, runs the creation scripts in it and turns the
 * outcome into a text for the user. createDatabaseAndTables opens the same named connection up to
 * three times in turn: on information_schema to look for the database, on mysql to create it, and
 * on the database itself to run the scripts. A Step carries the handle of the current connection
 * and is emptied before the next one opens. loadSettings and storeSettings translate between
 * Settings and the zodi connection fields.
 */
#include "dbcreator/DbCreator.h"

#include "data/Db.h"
#include "platform/IniFile.h"
#include "shell/settings/ZodiSettings.h"

#include <QElapsedTimer>

namespace tav::creator {
namespace {
const QString kConnection = QStringLiteral("dorvimex");

struct Step {
    QSqlDatabase db;
    QString error;
    bool tooSlow = false;
};

Step connectStep(const Settings &s, const QString &database, const Options &o)
{
    if (o.waitMessage)
        o.waitMessage(QStringLiteral("Aguarde, verificando base de dados..."));
    db::Params p;
    p.host = s.host;
    bool ok = false;
    p.port = s.port.trimmed().toInt(&ok);
    p.database = database;
    p.user = s.user;
    p.password = s.password;
    p.socket = o.socket;
    // Rounds the limit up to whole seconds with a floor of 1: 1500 ms gives (1500 + 999) / 1000 =
    // 2, and 0 ms gives 1.
    p.connectTimeoutSec = qMax(1, (o.connectLimitMs + 999) / 1000);
    Step step;
    if (!ok || p.port <= 0 || p.port > 65535) {
        step.error = QStringLiteral("Porta inválida: \"%1\"").arg(s.port);
        return step;
    }
    QElapsedTimer timer;
    timer.start();
    step.db = db::connect(kConnection, p, &step.error);
    // Only a connection that did open can be too slow; one that failed keeps its error and is
    // reported as a connection error.
    if (step.db.isOpen() && timer.elapsed() > o.connectLimitMs)
        step.tooSlow = true;
    return step;
}
} // namespace

Settings loadSettings(IniFile &ini, const QString &defaultPassword)
{
    const zodi::ConnectionSettings c = zodi::readConnection(ini, defaultPassword);
    return {c.database, c.server, c.port, c.user, c.password};
}

void storeSettings(IniFile &ini, const Settings &s)
{
    zodi::writeConnection(ini, {s.database, s.host, s.port, s.user, s.password});
}

QString Result::message() const
{
    switch (status) {
    case Created:
        return QStringLiteral("Banco de dados e tabelas criadas!");
    case CreatedWithFailures:
        // A database that was there already was not created now.
        return (databaseCreated ? QStringLiteral("Banco de dados criado, mas %1 de %2 comandos falharam.\n")
                                : QStringLiteral("%1 de %2 comandos falharam.\n"))
                   .arg(report.failed).arg(report.executed)
            + QStringLiteral("Primeiro erro: ") + error;
    case ConnectionError:
        return error;
    case ScriptMissing:
        return QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
            .arg(report.readErrorFile, error);
    case TooSlow:
        return QStringLiteral("Problema para abrir MYSQL!");
    }
    return QString();
}

Result createDatabaseAndTables(const Settings &s, const Options &o)
{
    Result r;
    Step step;
    // r.error has to be assigned before step is reset, because err may refer to step.error. The
    // reset also drops step's handle before the connection is closed.
    auto fail = [&](Result::Status st, const QString &err) {
        r.status = st;
        r.error = err;
        step = Step{};
        db::disconnect(kConnection);
        return r;
    };

    step = connectStep(s, QStringLiteral("information_schema"), o);
    if (step.tooSlow)
        return fail(Result::TooSlow, QString());
    if (!step.db.isOpen())
        return fail(Result::ConnectionError, step.error);

    QString err;
    const bool exists = schema::databaseExists(step.db, s.database, &err);
    // exists means nothing when the check itself failed, so the error is tested before acting on
    // it.
    if (!err.isEmpty())
        return fail(Result::ConnectionError, err);
    if (!exists) {
        step = Step{}; // the old handle must go before the connection is reopened
        step = connectStep(s, QStringLiteral("mysql"), o);
        if (step.tooSlow)
            return fail(Result::TooSlow, QString());
        if (!step.db.isOpen())
            return fail(Result::ConnectionError, step.error);
        if (!schema::createDatabase(step.db, s.database, &err))
            return fail(Result::ConnectionError, err);
        r.databaseCreated = true;
    }

    step = Step{};
    step = connectStep(s, s.database, o);
    if (step.tooSlow)
        return fail(Result::TooSlow, QString());
    if (!step.db.isOpen())
        return fail(Result::ConnectionError, step.error);

    if (o.waitMessage)
        o.waitMessage(QStringLiteral("Aguarde, criando base de dados..."));
    r.report = schema::runCreationScripts(step.db, o.scriptsDir);
    step = Step{};
    db::disconnect(kConnection);
    // Tested before the failure count, since the scripts after an unreadable one did not run and
    // the count covers only part of the work.
    if (r.report.readError) {
        r.status = Result::ScriptMissing;
        r.error = r.report.firstError;
    } else if (r.report.failed > 0) {
        r.status = Result::CreatedWithFailures;
        r.error = r.report.firstError;
    } else {
        r.status = Result::Created;
    }
    return r;
}

} // namespace tav::creator
