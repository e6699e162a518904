/*
 * Opens the program's database within a time limit, then reads from it what a session needs:
 * parameters, company, title and logos. conectaBase() drops the old connection, checks the port,
 * probes the server, connects and tries the tables. The outcome comes back in a ConnectResult; a
 * failing one also writes the error log and, unless switched off, shows a message.
 * carregaParametros() needs an open connection and writes into the Session. The table opener in
 * g_opener is shared by the whole program and counts only if set before conectaBase() reaches the
 * tables, and only when the options bring none of their own.
 */
#include "shell/connection/Connection.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "data/ErrorText.h"
#include "data/ServerProbe.h"
#include "shell/session/Session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QSaveFile>
#include <QSqlRecord>
#include <QVariant>

namespace tav::connection {

// Ends with a null pointer, which is what stops the loop in schemaTables().
extern const char *const kSchemaTables[]; // generated from the scripts' table list

namespace {
// Empty until setDefaultTableOpener() is called; while empty, defaultTableOpener() falls back to
// checking the schema's tables.
TableOpener g_opener;
} // namespace

QString cannotOpenMessage() { return QStringLiteral("Base de dados não pode ser aberta!"); }
QString timeoutMessage() { return QStringLiteral("Esgotado o tempo para conexão a base de dados!"); }
QString disconnectedMessage() { return QStringLiteral("Base de Dados desconectada"); }
QString tablesFailedMessage()
{
    return QStringLiteral("Problema para abrir a base de dados, que pode ser devido a:\n"
                          " - configuração incorreta da base no arquivo Zodi.ini;\n"
                          " - executável e base de dados de versões diferentes.\n"
                          "Leia o arquivo LogErro.txt");
}

QString noAnswerReason(const db::Params &p, int limitSec)
{
    return QStringLiteral("O servidor %1:%2 não respondeu em %3 s (rede parada ou servidor travado).")
        .arg(p.host).arg(p.port).arg(limitSec);
}

// A known code gives a sentence for the user, with the server's own text in parentheses on the
// next line. An unknown code leaves reason empty, and the server's text then stands alone.
QString failureReason(int code, const QString &serverText, const db::Params &p)
{
    QString reason;
    switch (code) {
    case 1045:
        reason = QStringLiteral("Acesso negado ao usuário \"%1\": usuário ou senha incorretos.").arg(p.user);
        break;
    case 1044:
        // Both values go in through one arg() call, so a "%2" inside the user name is not taken
        // for the place of the database name.
        reason = QStringLiteral("Acesso negado ao usuário \"%1\" à base de dados \"%2\".").arg(p.user, p.database);
        break;
    case 1049:
        reason = QStringLiteral("A base de dados \"%1\" não existe no servidor %2.").arg(p.database, p.host);
        break;
    case 2002:
    case 2003:
        reason = QStringLiteral("O servidor %1:%2 recusou a conexão (não há servidor de banco de dados nesse "
                                "endereço ou porta).")
                     .arg(p.host)
                     .arg(p.port);
        break;
    case 2005:
        reason = QStringLiteral("O servidor \"%1\" não foi encontrado na rede.").arg(p.host);
        break;
    case 2013:
    case 2006:
        reason = db::lostConnectionText(p.host, p.port);
        break;
    default:
        break;
    }
    QString server = serverText.trimmed();
    if (p.password.size() >= 3)
        server.replace(p.password, QStringLiteral("***"));
    if (reason.isEmpty())
        return server;
    return server.isEmpty() ? reason : reason + QStringLiteral("\n(") + server + QLatin1Char(')');
}

bool appendErrorLog(const QString &path, const QString &text, const QDateTime &at)
{
    return db::appendLogLine(path, text, at);
}

void reportRefusal(const QString &text, const QString &serverText)
{
    if (!serverText.isEmpty())
        db::logServerText(serverText); // once, when the data layer worded it already
    // When the server's text is the message itself, a null detail is passed so the box does not
    // say the same thing twice.
    errorWithDetail(text, serverText == text ? QString() : serverText);
}

db::Params paramsFor(const Session &s, int port, const ConnectOptions &o)
{
    db::Params p;
    p.host = s.ServidorBanco;
    p.port = port;
    p.database = s.BaseDados;
    p.user = s.UsuarioBanco;
    p.password = s.SenhaBanco;
    p.socket = o.socket;
    // The driver takes whole seconds, so the limit is rounded up and is at least one: 60000 ms
    // gives 60, 1500 ms gives (1500 + 999) / 1000 = 2, and 0 ms gives 1.
    p.connectTimeoutSec = qMax(1, (o.limitMs + 999) / 1000);
    return p;
}

QString failedTableText(const QString &name)
{
    return QStringLiteral("Tabela :") + name + QStringLiteral(" não pode ser aberta");
}

const QStringList &schemaTables()
{
    // Built once, on the first call; later calls return a reference to the same list.
    static const QStringList names = [] {
        QStringList n;
        for (int i = 0; kSchemaTables[i]; ++i)
            n << QString::fromLatin1(kSchemaTables[i]);
        return n;
    }();
    return names;
}

// LIMIT 0 makes the server find and open the table without sending rows, so even a large table
// costs little. A failure is noted and the loop goes on, so the log can list every failing table
// rather than the first. The result keeps the order of names.
QStringList checkTables(QSqlDatabase db, const QStringList &names)
{
    QStringList failed;
    for (const QString &t : names) {
        db::Query q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(db::quoteIdentifier(t))))
            failed << t;
    }
    return failed;
}

// Passing an empty function brings the schema check back.
void setDefaultTableOpener(TableOpener opener) { g_opener = std::move(opener); }

TableOpener defaultTableOpener()
{
    if (g_opener)
        return g_opener;
    return [](QSqlDatabase db) { return checkTables(db, schemaTables()); };
}

// No entries give an empty text, without even the heading. Otherwise there is a dated heading, a
// rule of 85 dashes and one numbered line per entry, with CR LF line ends on any platform.
QString errorLogText(const QStringList &entries, const QDateTime &at)
{
    if (entries.isEmpty())
        return QString();
    const QString eol = QStringLiteral("\r\n");
    QString out = QStringLiteral("LOG DE ERRO DE ABERTURA ") + at.date().toString(QStringLiteral("dd/MM/yyyy"))
        + QLatin1Char(' ') + at.time().toString(QStringLiteral("HH:mm:ss")) + eol;
    out += QString(85, QLatin1Char('-')) + eol;
    // Numbers are padded with zeros to the width of the largest one, so the texts line up: with 12
    // entries the width is 2 and the first line begins "01  Tabela :".
    const int width = int(QString::number(entries.size()).size());
    for (int i = 0; i < entries.size(); ++i)
        out += QStringLiteral("%1  %2").arg(i + 1, width, 10, QLatin1Char('0')).arg(entries[i]) + eol;
    return out;
}

bool writeErrorLog(const QString &path, const QStringList &entries, const QDateTime &at)
{
    // QSaveFile writes to a temporary file and replaces the log only in commit(), so a failed
    // write leaves the previous log whole. commit() also returns false after a failed write(),
    // which is why that result is not tested on its own.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(errorLogText(entries, at).toLatin1());
    return f.commit();
}

// The steps depend on their order: the port is checked before any network use, the probe comes
// before the driver's blocking connect, and tables are tried only on an open connection. Every
// return after a wait text has first sent an empty one, so the wait window is freed before a
// message box appears.
ConnectResult conectaBase(const Session &s, const ConnectOptions &o)
{
    ConnectResult r;
    auto wait = [&](const QString &t) { if (o.waitMessage) o.waitMessage(t); };
    const QString logPath = o.logPath.isEmpty() ? paths::dataFile(QStringLiteral("LogErro.txt")) : o.logPath;
    // The text is kept in r.message even when messages are switched off, so the caller can still
    // tell what happened.
    auto show = [&](const QString &text) {
        r.message = text;
        if (o.showMessages)
            error(text);
    };
    // "Base de dados não pode ser aberta!" (or the time-out) with its reason, kept in the log too.
    auto fail = [&](ConnectResult::Status status, const QString &reason) {
        // Shared ending of the Error and TimedOut cases. It appends to the log, while the Failed
        // case at the end replaces the whole file with the list of tables.
        r.status = status;
        r.conexaoOK = false;
        r.reason = reason;
        r.message = status == ConnectResult::TimedOut ? timeoutMessage() : cannotOpenMessage();
        appendErrorLog(logPath, r.message + QLatin1Char(' ') + reason, tav::now());
        if (o.showMessages)
            errorWithDetail(r.message, reason);
        return r;
    };

    // A connection left under this name by an earlier attempt is dropped first, so that even a
    // refused port leaves no old one in use.
    db::disconnect(o.connectionName);
    bool portOk = false;
    const int port = s.PortaBanco.trimmed().toInt(&portOk);
    // Blanks around the number are accepted, so " 3306 " passes; "abc", an empty text, "0" and
    // "65536" are refused here, before any waiting.
    if (!portOk || port <= 0 || port > 65535) {
        r.error = QStringLiteral("Porta inválida: \"%1\"").arg(s.PortaBanco);
        return fail(ConnectResult::Error, r.error + QLatin1Char('.'));
    }
    // From here conexaoOK means "a database name is given". With an empty name the server is still
    // contacted, but the table step is skipped and the result is Failed with "Base de Dados
    // desconectada".
    r.conexaoOK = !s.BaseDados.isEmpty();

    db::Params p = paramsFor(s, port, o);

    // Runs across both the probe and the connect, so the two share one limit instead of each
    // having its own.
    QElapsedTimer timer;
    timer.start();
    wait(QStringLiteral("Aguarde, abrindo base de dados..."));
    // A server that did not answer the table updates of this start is not waited
    // for twice; one that is not known yet is asked with the window still painting.
    if (p.socket.isEmpty() && !db::isAnsweringServer(p.host, port)) {
        // Starts as Silent so that a server already noted as silent goes straight to the time-out
        // below; only an unknown one is probed. A connection through a socket skips this block
        // altogether.
        db::Probe probe = db::Probe::Silent;
        if (!db::isSilentServer(p.host, port))
            probe = db::probeServer(p.host, port, o.limitMs);
        if (probe == db::Probe::Silent) {
            db::noteSilentServer(p.host, port);
            wait(QString());
            r.error = noAnswerReason(p, p.connectTimeoutSec);
            return fail(ConnectResult::TimedOut, r.error);
        }
        // The driver gets only what the probe left of the limit, rounded up: with 60000 ms and a
        // probe of 12000 ms, (48000 + 999) / 1000 = 48 seconds. Any probe result but Silent goes
        // on to the driver, whose error code then supplies the reason.
        p.connectTimeoutSec = int(qMax<qint64>(1, (o.limitMs - timer.elapsed() + 999) / 1000));
    }
    QString err;
    int code = 0;
    QSqlDatabase db = db::connect(o.connectionName, p, &err, &code);
    wait(QString());
    if (!db.isOpen()) {
        r.error = err;
        // The local handle is let go before the connection is dropped by name, because Qt
        // complains about removing a connection that is still in use.
        db = QSqlDatabase();
        db::disconnect(o.connectionName);
        // The driver gives up at the limit; an answer that never came is a time-out.
        if (timer.elapsed() >= qint64(o.limitMs) - 250)
            return fail(ConnectResult::TimedOut, noAnswerReason(p, qMax(1, (o.limitMs + 999) / 1000)));
        // A failure well before the limit is a real answer, such as a wrong password, so the code
        // and text decide the wording.
        return fail(ConnectResult::Error, failureReason(code, err, p));
    }

    // A statement the windows wait on fails within the read limit when the server stops answering.
    db::guardReads(db);
    if (r.conexaoOK) {
        wait(QStringLiteral("Aguarde, abrindo tabelas..."));
        // The opener in the options wins over the installed one, and that one over the schema
        // check.
        const TableOpener opener = o.openTables ? o.openTables : defaultTableOpener();
        const QStringList failed = opener(db);
        for (const QString &t : failed)
            r.failedTables << failedTableText(t);
        if (!failed.isEmpty())
            r.conexaoOK = false;
        wait(QString());
    }
    if (r.conexaoOK) {
        r.status = ConnectResult::Ok;
        return r;
    }
    // Reached with an empty database name or with failed tables. In the first case failedTables is
    // empty, so the log becomes an empty file.
    r.status = ConnectResult::Failed;
    writeErrorLog(o.logPath.isEmpty() ? paths::dataFile(QStringLiteral("LogErro.txt")) : o.logPath,
                  r.failedTables, tav::now());
    show(s.BaseDados.isEmpty() ? disconnectedMessage() : tablesFailedMessage());
    return r;
}

namespace {
QString text(const QSqlRecord &rec, const char *name)
{
    // A column the table lacks gives an empty text, and 0 in number(), so a `numeros` table
    // without some of these columns still loads.
    const int i = rec.indexOf(QString::fromLatin1(name));
    return i < 0 ? QString() : rec.value(i).toString();
}
int number(const QSqlRecord &rec, const char *name)
{
    const int i = rec.indexOf(QString::fromLatin1(name));
    return i < 0 ? 0 : rec.value(i).toInt();
}
} // namespace

// When the first query fails, p keeps its old values and the result is false. An empty table is no
// failure: p is reset to its defaults and the result is true.
bool loadParametros(QSqlDatabase db, Parametros &p, const QString &empresa, QString *error)
{
    db::Query q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM `numeros` ORDER BY `registro` LIMIT 1"))) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    // Reset only after the query has worked, so no value of a previous company stays behind in a
    // field the new row does not fill.
    p = Parametros{};
    if (q.next()) {
        const QSqlRecord rec = q.record();
        p.MotivoPadrao = text(rec, "MotivoPadrao");
        p.AlertaMSN = text(rec, "AlertaMSN");
        p.RolaAlerta = text(rec, "RolaAlerta");
        p.TempoAlerta = number(rec, "TempoAlerta");
        p.VerLiberados = text(rec, "VerLiberados");
        p.LembreteMinimo = text(rec, "LembreteMinimo");
        p.Tempoantes = number(rec, "Tempoantes");
        p.RequerSenha = text(rec, "RequerSenha");
        p.AlertaInicio = text(rec, "AlertaInicio");
        p.AlertaVenceCA = text(rec, "AlertaVenceCA");
        p.AlertaVenceVida = text(rec, "AlertaVenceVida");
        p.MultiplasEmpresas = text(rec, "MultiplasEmpresas");
        p.LiberaDataEnt = text(rec, "LiberaDataEnt");
        p.TravaMatricula = text(rec, "TravaMatricula");
        p.UtilizaBarras = text(rec, "UtilizaBarras");
        p.EmpresaPrincipal = text(rec, "EmpresaPrincipal");
        p.EmpresaGrupo = text(rec, "EmpresaGrupo");
        p.PermiteLoc = text(rec, "PermiteLoc");
        p.trav_barra = text(rec, "trav_barra");
        p.trav_entr = text(rec, "trav_entr");
        p.sopatri = text(rec, "sopatri");
        p.composai = text(rec, "composai");
        // Keeps every column by its field name, including those without a member of their own.
        for (int i = 0; i < rec.count(); ++i)
            p.all.insert(rec.fieldName(i), rec.value(i));
    }
    // The country is optional: if this query fails or finds no such company, Pais stays at its
    // default and the result is still true.
    db::Query c(db);
    if (c.run(QStringLiteral("SELECT `Pais` FROM `empresa` WHERE `Empresa` = :e"), {{QStringLiteral("e"), empresa}})
        && c.next())
        p.Pais = c.value(0).toString();
    return true;
}

// A preferred name that is not found exactly, or whose query fails, gives way to the first company
// by name. The result is empty when that query fails too or the table has no rows.
QString currentCompany(QSqlDatabase db, const QString &preferred)
{
    if (!preferred.isEmpty()) {
        db::Query q(db);
        // The collation ignores case and accents: keep only the exact name.
        if (q.run(QStringLiteral("SELECT `Empresa` FROM `empresa` WHERE `Empresa` = :e"),
                  {{QStringLiteral("e"), preferred}})) {
            while (q.next())
                if (q.value(0).toString() == preferred)
                    return preferred;
        }
    }
    db::Query q(db);
    if (q.exec(QStringLiteral("SELECT `Empresa` FROM `empresa` ORDER BY `Empresa` LIMIT 1")) && q.next())
        return q.value(0).toString();
    return QString();
}

QString companyTitle(const Parametros &p, const QString &empresa)
{
    return p.MultiplasEmpresas == QLatin1String("S") ? p.EmpresaGrupo : empresa;
}

// Without a matching row, or when the query fails, the result is the default one: sizes 0 and both
// logos hidden.
Logos loadLogos(QSqlDatabase db, const QString &empresa)
{
    Logos l;
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT `Comprimento`, `Largura`, `Logo`, `logopatrocinado` "
                              "FROM `empresa` WHERE `Empresa` = :e"),
               {{QStringLiteral("e"), empresa}})
        || !q.next())
        return l;
    l.altura = q.value(0).toInt();
    l.largura = q.value(1).toInt();
    // The column numbers follow the order of the SELECT above, so the two must change together. A
    // NULL hides the logo, which is not the same as an unreadable picture.
    auto read = [&](int column, Logo &logo) {
        if (q.value(column).isNull()) {
            logo.visible = false;
            return;
        }
        logo.visible = true;
        // A content that is not a picture leaves the image empty (and visible).
        if (!logo.image.loadFromData(q.value(column).toByteArray()))
            logo.image = QImage();
    };
    read(2, l.empresa);
    read(3, l.patrocinado);
    return l;
}

void showLogo(QLabel *label, const Logo &logo, int largura, int altura)
{
    if (!label)
        return;
    label->setVisible(logo.visible);
    if (logo.image.isNull()) {
        label->clear();
        return;
    }
    QPixmap pm = QPixmap::fromImage(logo.image);
    // Both sizes must be positive for the picture to be stretched to them, whatever its
    // proportions; otherwise it is shown in its own size.
    if (largura > 0 && altura > 0) {
        pm = pm.scaled(largura, altura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        label->setFixedSize(largura, altura);
    }
    label->setPixmap(pm);
}

// The title must come after loadParametros(), since companyTitle() reads the parameters just
// loaded. A failure there is reported in ok and error, but the title and logos are still filled
// in.
CarregaResult carregaParametros(QSqlDatabase db, Session &s, const QString &empresa)
{
    CarregaResult r;
    r.ok = loadParametros(db, s.parametros, empresa, &r.error);
    r.title = companyTitle(s.parametros, empresa);
    r.logos = loadLogos(db, empresa);
    s.LogoAltura = r.logos.altura;
    s.LogoLargura = r.logos.largura;
    return r;
}

int zeraQuantidadesNulas(QSqlDatabase db)
{
    db::LongWork longWork; // whole-table corrections may keep the server busy a while
    static const char *const statements[] = {
        "Update epi Set quantidade=0 where quantidade is null",
        "Update insumos Set quantidade=0 where quantidade is null",
        "Update itens Set quantidade=0 where quantidade is null",
    };
    // Only NULL quantities are touched, so running this again changes nothing more. A statement
    // that fails is counted and does not stop the others.
    int failed = 0;
    for (const char *sql : statements) {
        db::Query q(db);
        if (!q.exec(QString::fromLatin1(sql)))
            ++failed;
    }
    return failed;
}

// The order matters: queries are closed while their connection still exists, and the start-up runs
// last, when the old connection is gone. Either callback may be empty.
void changeCompany(const QString &connectionName, const std::function<void()> &closeQueries,
                   const std::function<void()> &runStartup)
{
    if (closeQueries)
        closeQueries();
    db::disconnect(connectionName);
    if (runStartup)
        runStartup();
}

} // namespace tav::connection
