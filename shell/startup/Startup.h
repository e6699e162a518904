#pragma once
// The start-up sequence the main window runs when it is first shown (and again
// after a change of company), as domain steps. Every piece that belongs to another
// part of the program (settings, company choice, migrations, connection, update,
// login, alerts, the windows shown on the way) is a step given by the caller, so
// tests run the sequence against a test database with scripted answers.
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tav {
struct Session;

namespace startup {

// What the sequence shows on the main window.
class View {
public:
    virtual ~View() = default;
    virtual void setStatus(int panel, const QString &text) = 0;
    virtual void setCompanyChangeVisible(bool visible) = 0; // "Acesso a tela para alterar a empresa"
    virtual void setPranvestaVisible(bool visible) = 0;
    virtual void setGroupTitle(const QString &text) = 0;    // Label12
    virtual void setCompanyTitle(const QString &text) = 0;  // Label8
    virtual void showLogos(const QString &empresa) = 0;     // MostraLogos for the current company
    virtual void aplicaDireitos() = 0;                       // the session's rights on menus and buttons
    virtual void restrictNonAdministrator() = 0;
    virtual void startKeepAlive() = 0;                       // Timer1
};

enum class ConnectOutcome { Ok, Failed /* messages shown; the program ends */ };
enum class LoginOutcome { LoggedIn, Ended /* attempts used up or "Encerra" */ };

// The pieces of the sequence. An empty step is skipped (as when its part is absent).
struct Steps {
    std::function<void()> closeQueries;         // FechaConsultas
    std::function<bool()> readSettings;         // 3; false: a newer program was put in place, end
    std::function<bool()> companyListExists;    // 4: "Configura.cfg" is there
    std::function<bool()> chooseCompany;        // 4: TForm48; false: "Encerra"
    std::function<void()> runMigrations;        // 6: TForm171
    std::function<ConnectOutcome()> connect;    // 7: ConectaBase with the tables
    std::function<QSqlDatabase()> database;     // the main connection, after step 7
    std::function<void()> carregaParametros;    // 9
    std::function<bool()> automaticUpdate;      // 11; true: restarted, end
    std::function<LoginOutcome()> login;        // 13: TForm37
    std::function<void()> zeraQuantidades;      // 14
    std::function<void()> minimumStock;         // 16: TForm89
    std::function<int()> buildAlerts;           // 17.1: GeraAlertas, the number of alerts
    std::function<void()> showAlerts;           // 17.1: TForm93
    std::function<void()> verificaVencimentos;  // 17.2
    std::function<void(const QString &)> wait;  // the wait window's text; empty frees it
    std::function<bool()> pranvestaExists;      // 18
    std::function<void()> showReleases;         // 19: TForm130
    QString version;                            // FileVersion of the program, for panel 2
    QString versionDate = QStringLiteral("03/02/2023");
    QString webAddress;                         // panel 3
};

struct Result {
    bool ended = false; // the program must end
    int step = 0;       // the step that ended it (0 when it did not)
};

Result run(Session &session, View &view, const Steps &steps);

// "Usuário do sistema": the start-up's login step again, whatever RequerSenha says.
// The open queries are closed and the login window shown; a login applies the new
// user's rights to the menus and his name to status panel 1; attempts used up end
// the program (ended, step 13), as at start.
Result loginAgain(Session &session, View &view, const Steps &steps);
// Whether the user table holds a row (the item "Usuário do sistema" is off without
// one); true when it cannot be read, so the item stays as it was.
bool usersExist(QSqlDatabase db);

// Step 10: the main company. Sets NomeEmpresaPrincipal and, when EmpresaPrincipal
// names a row exactly, the logo size; removes the sample company "Empresa Modelo".
// Returns the current company row afterwards (empty when there is none).
QString mainCompany(QSqlDatabase db, Session &session);
// Step 19: whether releases are pending (either count above 0; a failing count is 0).
bool releasesPending(QSqlDatabase db);
// Timer1: the keep-alive statement; its error is ignored.
void keepAlive(QSqlDatabase db, const QString &usuario);

inline const QString kSampleCompany = QStringLiteral("Empresa Modelo");

} // namespace startup
} // namespace tav
