/*
 * Wires the main window to the session, connection, updater, alerts and keep-alive through
 * callbacks that look up the session or the connection when they run. The window's first showing
 * starts runStartup, which hands m_view and m_steps to startup::run. The connect step creates the
 * data module and then the keep-alive, so users of either pointer must allow for null. A company
 * change drops the data module and goes through the same sequence again. Handlers registered
 * through free functions are emptied in the destructor before the objects they use are destroyed.
 */
#include "shell/startup/ProgramShell.h"

#include "data/ServerProbe.h"
#include "data/WaitWindow.h"
#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/UncertainWrite.h"
#include "platform/version/VersionInfo.h"
#include "shell/alerts/AlertsController.h"
#include "shell/backup/DatabaseBackup.h"
#include "shell/company/CompanyChoiceWindow.h"
#include "shell/company/CompanyList.h"
#include "shell/connection/Connection.h"
#include "shell/connection/StartupMigrations.h"
#include "shell/helpers/OpenQueries.h"
#include "shell/login/LoginWindow.h"
#include "shell/mainwindow/AlertBar.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/reporting/StockRefusalLog.h"
#include "shell/reporting/SupplierList.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"
#include "shell/startup/KeepAlive.h"
#include "shell/update/UpdateFeedback.h"
#include "shell/update/Updater.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tav {

namespace {

// Lets the start-up sequence drive the main window without knowing its class. It holds plain
// references, so the window and the session must exist for as long as its methods are called.
class MainWindowView final : public startup::View {
public:
    MainWindowView(MainWindow &w, Session &s) : m_w(w), m_s(s) {}
    void setStatus(int panel, const QString &text) override { m_w.setStatusText(panel, text); }
    void setCompanyChangeVisible(bool v) override { m_w.setComponentVisible(u"Acessoatelaparaalteraraempresa1"_s, v); }
    void setPranvestaVisible(bool v) override { m_w.setComponentVisible(u"Pranvesta1"_s, v); }
    void setGroupTitle(const QString &t) override { m_w.groupTitleLabel()->setText(t); }
    void setCompanyTitle(const QString &t) override { m_w.companyTitleLabel()->setText(t); }
    void showLogos(const QString &empresa) override
    {
        // The false argument keeps the lookup from opening the connection as a side effect. With a
        // closed connection the logos on screen stay as they are.
        QSqlDatabase db = QSqlDatabase::database(connection::kMainConnection, false);
        if (!db.isOpen())
            return;
        const connection::Logos logos = connection::loadLogos(db, empresa);
        // MostraLogos copies the logo size of the company it shows.
        m_s.LogoAltura = logos.altura;
        m_s.LogoLargura = logos.largura;
        connection::showLogo(m_w.logoLabel(), logos.empresa, logos.largura, logos.altura);
        connection::showLogo(m_w.secondLogoLabel(), logos.patrocinado, logos.largura, logos.altura);
    }
    void aplicaDireitos() override
    {
        // Restrictions left by the previous user are lifted first; otherwise a login with wider
        // rights would keep the narrower menu. The rights of the current session are then applied
        // on top.
        m_w.clearRestrictions();
        m_w.setComponentVisible(u"DigitiaparaSkelvanoLeitura1"_s, m_s.leitorBiometrico());
        m_w.aplicaDireitos();
    }
    void restrictNonAdministrator() override { m_w.restrictNonAdministrator(); }
    // The sequence calls this as its last act. runStartup stops the timer beforehand, so no tick
    // arrives while the steps run, and a sequence that ended early leaves it stopped.
    void startKeepAlive() override { m_w.keepAliveTimer()->start(); }

private:
    MainWindow &m_w;
    Session &m_s;
};

bool isS(const QString &v) { return v == QLatin1String("S"); }

// Built anew for each backup, so it carries the server and login the session holds at that moment.
// A port text that is not a number becomes 0.
BackupSettings backupSettings(const Session &s)
{
    BackupSettings b;
    b.connection.host = s.ServidorBanco;
    b.connection.port = s.PortaBanco.toInt();
    b.connection.database = s.BaseDados;
    b.connection.user = s.UsuarioBanco;
    b.connection.password = s.SenhaBanco;
    return b;
}

} // namespace

ProgramShell::ProgramShell(WindowRegistry &registry, Session &session, QObject *parent)
    : QObject(parent), m_registry(registry), m_session(session)
{
    // The window comes first because the view keeps a reference to it, and the signal connections
    // and menu handlers below need it too.
    m_window = std::make_unique<MainWindow>(registry, session);
    m_view = std::make_unique<MainWindowView>(*m_window, session);
    m_alerts = new alerts::AlertsController(this);
    connect(&m_alerts->rotation(), &alerts::AlertRotation::barVisibleChanged, m_window->alertBar(), &QWidget::setVisible);
    connect(&m_alerts->rotation(), &alerts::AlertRotation::barTextChanged, m_window->alertBar(), &AlertBar::setText);
    m_window->setConnectionName(connection::kMainConnection);
    // The tick returns at once: the statement runs on the keep-alive's own thread.
    m_window->setKeepAlive([this] {
        // There is no keep-alive before the connect step has succeeded, nor while that step is
        // connecting again, so a tick in that time does nothing.
        if (!m_keepAlive)
            return;
        // The user can change through a new login while the keep-alive lives on, so the name is
        // handed over before each tick.
        m_keepAlive->setUsuario(m_session.UsuarioAtual);
        m_keepAlive->tick();
    });
    // A statement of the main connection ended for want of an answer: the keep-alive's
    // message, once the action that ran it has returned.
    db::setReadEndedHandler([this](const QString &name) {
        if (name != connection::kMainConnection)
            return;
        // Queued, so the call waits for the event loop and does not run inside the database call
        // that was just ended. The pointer is tested when the call runs, because a reconnection
        // may have reset it in between. With this as context, the call is dropped if the shell is
        // gone.
        QMetaObject::invokeMethod(this, [this] {
            if (m_keepAlive)
                m_keepAlive->mainReadEnded();
        }, Qt::QueuedConnection);
    });
    // The steps are filled in by the buildSteps call below; this connection only waits for the
    // window to be shown.
    connect(m_window.get(), &MainWindow::firstShown, this, [this] { runStartup(); });
    buildSteps();
    wireMenu();
    // Windows that open others by name do it the way the main menu does.
    setWindowOpener([w = m_window.get()](const QString &name) { return w->openWindow(name); });
    update::setSettingsSavedHandler([this] { settingsSaved(); });
    // A commit whose answer never came: once the clerk has read the message, the
    // shared rows are read again, so what he checks is what the database holds.
    setUncertainWriteHandler([this] {
        QMetaObject::invokeMethod(this, [] {
            // Only open datasets in Browse state are read again, so a record being entered or
            // changed in another dataset is not reloaded under the user. Without a data module
            // there is nothing to do.
            if (dm::DataModule3 *module = dm::DataModule3::current())
                for (dm::Dataset *d : module->datasets())
                    if (d->isOpen() && d->state() == dm::State::Browse)
                        d->refresh();
        }, Qt::QueuedConnection);
    });
    // A dump's option file holds the database password; one left by a killed program goes.
    DatabaseBackup::removeLeftoverOptionFiles();
}

void ProgramShell::settingsSaved()
{
    // Reading the configuration also refreshes the session's fields, so this runs even when no
    // network folder is set and the method then stops.
    const zodi::LocalSettings local = zodi::leConfiguracao(m_session);
    if (local.caminho.trimmed().isEmpty())
        return;
    // The program is in use here: the user is asked before it closes.
    WaitWindowFeedback feedback;
    Updater updater(zodi::updateSettings(), &feedback);
    if (updater.checkNetworkFolder(true) == Updater::NetworkOutcome::Installed)
        m_window->close();
}

// The handlers go first because their lambdas capture this or the window. The keep-alive follows,
// since its callbacks reach into the shell, and then the data module and the window are released
// explicitly, not left to the reverse order of the members.
ProgramShell::~ProgramShell()
{
    db::setReadEndedHandler({});
    m_keepAlive.reset();
    update::setSettingsSavedHandler({});
    setUncertainWriteHandler({});
    setWindowOpener({});
    m_dataModule.reset();
    m_window.reset();
}

// Looks the connection up by name on each call instead of keeping a handle, so callers get the
// current one after a reconnection. It never opens it: the handle may be closed, and callers that
// depend on it test isOpen.
QSqlDatabase ProgramShell::database() const
{
    return QSqlDatabase::database(connection::kMainConnection, false);
}

void ProgramShell::showModal(const QString &name)
{
    QWidget *w = m_registry.create(name, m_window.get());
    if (!w)
        return;
    // The widget has the main window as parent; this flag makes it a window of its own instead of
    // an area drawn inside the parent.
    w->setWindowFlag(Qt::Window, true);
    if (auto *d = qobject_cast<QDialog *>(w)) {
        // exec blocks until the dialog is closed, so the start-up step that asked for it does not
        // go on before the user is done. The dialog is deleted here and not left to its parent.
        d->exec();
        delete d;
    } else {
        delete w; // the sequence's windows are dialogs
    }
}

// Only stores the callbacks; startup::run decides their order and whether they are called. Apart
// from the version text, which is read here once, the work happens when a step runs.
void ProgramShell::buildSteps()
{
    startup::Steps &st = m_steps;
    st.closeQueries = [] { FechaConsultas(); };
    st.readSettings = [this] {
        // LeConfiguracao: the session's fields and the skin.
        const zodi::LocalSettings local = zodi::leConfiguracao(m_session);
        zodi::warnNotSaved(local);
        if (!local.caminho.trimmed().isEmpty()) {
            WaitWindowFeedback feedback;
            Updater updater(zodi::updateSettings(), &feedback);
            // An installed update ends the sequence: the new program is started and false tells
            // startup::run to stop at step 3. Any other outcome lets the start go on with the
            // present program.
            if (updater.checkNetworkFolder() == Updater::NetworkOutcome::Installed) {
                updater.restartProgram();
                return false;
            }
        }
        return true;
    };
    st.companyListExists = [] { return company::listFileExists(); };
    st.chooseCompany = [this] {
        // Anything but Quit counts as going on.
        return chooseCompany(m_session, m_window.get()) != CompanyChoiceWindow::Outcome::Quit;
    };
    st.runMigrations = [this] { connection::runTableUpdates(m_window.get()); };
    st.connect = [this] {
        connection::ConnectOptions o;
        o.openTables = [this](QSqlDatabase db) -> QStringList {
            // The old module is destroyed before the new one is built. Assignment alone would
            // construct the new module while the old one still existed.
            m_dataModule.reset();
            m_dataModule = std::make_unique<dm::DataModule3>(db);
            QString error, failed;
            if (!m_dataModule->open(&error, &failed))
                return {failed.isEmpty() ? error : failed};
            return {};
        };
        // An empty text closes the wait window; any other text reuses the one already showing or
        // creates it.
        o.waitMessage = [](const QString &text) {
            if (text.isEmpty()) {
                delete WaitWindow::current();
                return;
            }
            WaitWindow *w = WaitWindow::current();
            if (!w)
                w = new WaitWindow;
            w->showMessage(text);
        };
        // The old keep-alive goes before connecting, as it was built with the parameters of the
        // previous connection. If connecting fails, the pointer stays null and ticks have no
        // effect.
        m_keepAlive.reset();
        const connection::ConnectResult r = connection::conectaBase(m_session, o);
        if (r.shouldEnd())
            return startup::ConnectOutcome::Failed;
        // Created only after conectaBase has succeeded, from the session as it stands then. The
        // trimmed port text gives the number, so " 3306 " becomes 3306.
        m_keepAlive = std::make_unique<KeepAlive>(
            connection::paramsFor(m_session, m_session.PortaBanco.trimmed().toInt(), o), m_session.UsuarioAtual);
        // Connection and user name are looked up at each ping, so a later login is taken into
        // account.
        m_keepAlive->setMainPing([this] { startup::keepAlive(database(), m_session.UsuarioAtual); });
        m_keepAlive->setOnAnswerAgain([] { db::reopenEnded(connection::kMainConnection); });
        return startup::ConnectOutcome::Ok;
    };
    st.database = [this] { return database(); };
    st.carregaParametros = [this] {
        QSqlDatabase db = database();
        connection::carregaParametros(db, m_session, connection::currentCompany(db));
    };
    // True means that the program is being replaced and startup::run must end at step 11. With
    // automatic updates switched off no updater is created.
    st.automaticUpdate = [this] {
        const UpdateSettings settings = zodi::updateSettings();
        if (!settings.automatic)
            return false;
        WaitWindowFeedback feedback;
        Updater updater(settings, &feedback);
        if (updater.runAtStart() == Updater::StartOutcome::Restart) {
            updater.restartProgram();
            return true;
        }
        return false;
    };
    st.login = [this] {
        LoginWindow w(database(), m_session, m_window.get());
        w.exec();
        // Any way of leaving the login window other than a successful login ends the sequence.
        return w.outcome() == LoginWindow::Outcome::LoggedIn ? startup::LoginOutcome::LoggedIn
                                                             : startup::LoginOutcome::Ended;
    };
    st.zeraQuantidades = [this] { connection::zeraQuantidadesNulas(database()); };
    st.minimumStock = [this] { showModal(u"TForm89"_s); };
    st.buildAlerts = [this] { return m_alerts->build(database(), m_window.get()); };
    st.showAlerts = [this] { m_alerts->showWindow(database(), m_window.get()); };
    st.verificaVencimentos = [this] { m_alerts->verificaVencimentos(); };
    st.wait = [](const QString &text) {
        // The static pointer carries the window from one call to the next: the first text creates
        // it, further texts change it, and an empty text deletes it. Resetting the pointer lets a
        // later text create a new window; an empty text without a window is harmless, since
        // deleting null does nothing.
        static WaitWindow *w = nullptr;
        if (text.isEmpty()) {
            delete w;
            w = nullptr;
            return;
        }
        if (!w)
            w = new WaitWindow;
        w->showMessage(text);
    };
    // True only for a file that exists and may be executed, so the menu item is not shown for a
    // program that could not be started.
    st.pranvestaExists = [] { return QFileInfo(paths::installFile(u"pranvesta"_s)).isExecutable(); };
    st.showReleases = [this] { showModal(u"TForm130"_s); };
    st.version = version::LeVersaoArquivo(QCoreApplication::applicationFilePath(), u"FileVersion"_s);
    st.webAddress = u"www.tavelmor.com.br"_s;
}

startup::Result ProgramShell::runStartup()
{
    // Steps such as the login window run an event loop of their own, in which a second start could
    // be requested. That request returns a default result and emits no signal.
    if (m_running)
        return {};
    m_running = true;
    m_window->keepAliveTimer()->stop();
    // Every server gets its one try again in this start.
    db::forgetSilentServers();
    const startup::Result r = startup::run(m_session, *m_view, m_steps);
    m_running = false;
    // Emitted after m_running is cleared, so a receiver may start the sequence again.
    emit startupFinished(r.ended);
    return r;
}

void ProgramShell::refreshCompany()
{
    // Label8 by the rule of CarregaParametros, and the logos.
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    // The company is determined afresh from the database, since this runs after the company data
    // window was open and its rows may have changed.
    const QString empresa = connection::currentCompany(db, m_session.parametros.EmpresaPrincipal);
    m_window->companyTitleLabel()->setText(connection::companyTitle(m_session.parametros, empresa));
    m_view->showLogos(empresa);
}

void ProgramShell::changeCompany()
{
    // The data module works on the connection that is about to be changed, so it is released
    // first. The connect step of the new start-up run builds the next one.
    m_dataModule.reset();
    connection::changeCompany(connection::kMainConnection, [] { FechaConsultas(); },
                              [this] { runStartup(); });
}

void ProgramShell::wireMenu()
{
    MainWindow *w = m_window.get();
    w->setActionHandler(u"Alerta1"_s, [this] { m_alerts->menuAlerta(database(), m_window.get()); });
    w->setActionHandler(u"CRiarBackup1"_s, [this] { DatabaseBackup(backupSettings(m_session)).CRiarBackup1Click(); });
    // The backup object is created when the window asks for it, with the session's connection data
    // at exit.
    w->setBackupAtExit([this] { DatabaseBackup(backupSettings(m_session)).BackupNaSaida(); });
    w->setCloseAlerts([this] { m_alerts->close(); });
    w->setActionHandler(u"Verificaoatualizao1"_s, [] {
        WaitWindowFeedback feedback;
        Updater(zodi::updateSettings(), &feedback).Verificaoatualizao1Click();
    });
    w->setActionHandler(u"Acessoatelaparaalteraraempresa1"_s, [this] { changeCompany(); });
    w->setActionHandler(u"Imprimir1"_s, [this] { reporting::SupplierList(database()).imprimir(m_session, m_window.get()); });
    w->setActionHandler(u"ExportarparaExcel1"_s, [this] { reporting::SupplierList(database()).exportarParaExcel(); });
    w->setActionHandler(u"Impressodologdeitensporestoqueinsuficiente1"_s,
                        [this] { reporting::imprimeSemSaldo(database(), m_session, m_window.get()); });
    w->setAfterOpen(u"DadosdaEmpresa1"_s, [this] { refreshCompany(); });
    // Logging in as another user: the start-up's login step; used-up attempts end
    // the program as they do at start.
    w->setActionHandler(u"Usuriodosistema1"_s, [this] {
        // The login step belongs to the running sequence until that has finished; a second login
        // beside it is refused.
        if (m_running)
            return;
        if (startup::loginAgain(m_session, *m_view, m_steps).ended)
            emit startupFinished(true);
    });
    // The users window's close check leaves the item on while a user remains.
    w->setAfterOpen(u"Acessoutilizandologinesenha1"_s, [this] {
        // With no user left there is nobody to log in as, so the item is switched off. A failed
        // query counts as users existing and keeps it on.
        m_window->setComponentSwitchedOff(u"Usuriodosistema1"_s, !startup::usersExist(database()));
    });
    w->setAfterOpen(u"Numeraoseuqnecial1"_s, [this] {
        QSqlDatabase db = database();
        // Parameters are loaded into the session first, because the alerts are then adjusted to
        // them.
        connection::carregaParametros(db, m_session, connection::currentCompany(db));
        m_alerts->afterParameters(m_window.get());
    });
}

} // namespace tav
