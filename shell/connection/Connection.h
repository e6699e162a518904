#pragma once
// The main program's database connection: connecting within the time limit
// (ConectaBase), opening the tables with the error log "LogErro.txt", the parameter
// row and company data (CarregaParametros, MostraLogos) and the repair of missing
// item quantities (ZeraQuantidadesNulas).
#include "data/Db.h"

#include <QDateTime>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;

namespace tav {
struct Session;
struct Parametros;

namespace connection {

inline const QString kMainConnection = QStringLiteral("main");

// Messages of the connection step.
QString cannotOpenMessage();   // "Base de dados não pode ser aberta!"
QString timeoutMessage();      // "Esgotado o tempo para conexão a base de dados!"
QString disconnectedMessage(); // "Base de Dados desconectada"
QString tablesFailedMessage(); // the long message pointing at LogErro.txt

// Why a connection failed, for the user and the log: refused, unknown database,
// access denied, no answer, or the server's own text. Never holds the password.
QString failureReason(int errorCode, const QString &serverText, const db::Params &p);
// The reason of a server that did not answer within limitSec.
QString noAnswerReason(const db::Params &p, int limitSec);
// Appends one dated line to "LogErro.txt" (a failure that is not a table list).
bool appendErrorLog(const QString &path, const QString &text, const QDateTime &at);
// A refusal of the database, shown in the standard error box: the program's text,
// with the server's own text as the detail (unless it is that text) and appended to
// LogErro.txt of the data folder.
void reportRefusal(const QString &text, const QString &serverText);

// The text of a table that could not be opened, as the log lists it.
QString failedTableText(const QString &name);

// Opens the tables; returns the names of those that could not be opened. The data
// module installs its own (its datasets); until then the tables of the schema are
// checked.
using TableOpener = std::function<QStringList(QSqlDatabase db)>;
// Checks each table of names with a statement that reads no row.
QStringList checkTables(QSqlDatabase db, const QStringList &names);
// The tables the creation scripts make.
const QStringList &schemaTables();
void setDefaultTableOpener(TableOpener opener);
TableOpener defaultTableOpener();

struct ConnectOptions {
    QString connectionName = kMainConnection;
    int limitMs = 60000;          // handed to the driver in whole seconds
    QString socket;               // tests may use the server's socket
    QString logPath;              // "LogErro.txt" in the data folder when empty
    TableOpener openTables;       // the default opener when empty
    // Shows the wait window's text; an empty text frees it.
    std::function<void(const QString &)> waitMessage;
    bool showMessages = true;     // through the prompt
};

// The session's connection fields as connection parameters (the port already checked).
db::Params paramsFor(const Session &session, int port, const ConnectOptions &options);

struct ConnectResult {
    enum Status {
        Ok,       // connected and every table open (ConexaoOK true)
        Failed,   // ConexaoOK false: empty database name or tables not opened; log written
        Error,    // the attempt failed (bad port, refused, wrong password): the start-up ends
        TimedOut  // the server did not answer within the limit: the program ends
    } status = Error;
    bool conexaoOK = false;
    QString error;             // the server's text, never the password
    QString reason;            // the message's detail (failureReason)
    QStringList failedTables;  // entries of the log
    QString message;           // what was shown to the user

    bool shouldEnd() const { return status != Ok; }
};

// ConectaBase with the session's connection fields; shows its messages (also
// "Base de dados não pode ser aberta!" for an Error) unless told not to.
ConnectResult conectaBase(const Session &session, const ConnectOptions &options = {});

// GravaLogErro: replaces the file with the list (empty list: an empty file).
bool writeErrorLog(const QString &path, const QStringList &entries, const QDateTime &at);
// The log's text.
QString errorLogText(const QStringList &entries, const QDateTime &at);

// CarregaParametros: the first row of `numeros` and empresa.Pais of the company
// row. Returns false (and the error) when the parameter row cannot be read.
bool loadParametros(QSqlDatabase db, Parametros &p, const QString &empresa, QString *error = nullptr);
// The company row the program works with: the named one, else the first.
QString currentCompany(QSqlDatabase db, const QString &preferred = QString());
// The company title of the main window (Label8).
QString companyTitle(const Parametros &p, const QString &empresa);

// MostraLogos
struct Logo {
    QImage image;        // empty when missing or unreadable
    bool visible = false;
};
struct Logos {
    int altura = 0;      // empresa.Comprimento
    int largura = 0;     // empresa.Largura
    Logo empresa;        // empresa.Logo
    Logo patrocinado;    // empresa.logopatrocinado
};
Logos loadLogos(QSqlDatabase db, const QString &empresa);
// Shows a logo in a label at the company's logo size.
void showLogo(QLabel *label, const Logo &logo, int largura, int altura);

struct CarregaResult {
    bool ok = false;
    QString title;
    Logos logos;
    QString error;
};
// CarregaParametros with MostraLogos, filling the session.
CarregaResult carregaParametros(QSqlDatabase db, Session &session, const QString &empresa);

// ZeraQuantidadesNulas: each statement on its own, errors ignored; returns how many failed.
int zeraQuantidadesNulas(QSqlDatabase db);

// The change of company: closes what must be closed, disconnects, and runs the
// start-up again (the main window owns that sequence).
void changeCompany(const QString &connectionName, const std::function<void()> &closeQueries,
                   const std::function<void()> &runStartup);

} // namespace connection
} // namespace tav
