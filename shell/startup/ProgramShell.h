#pragma once
// The main program put together: the main window, the data module, the alert
// table, and the start-up sequence wired to the settings, company choice,
// migrations, connection, update, login, alerts and the windows it shows.
#include "shell/startup/Startup.h"

#include <QObject>
#include <QSqlDatabase>
#include <memory>

namespace tav {
class KeepAlive;
class MainWindow;
class WindowRegistry;
struct Session;
namespace dm { class DataModule3; }
namespace alerts { class AlertsController; }

class ProgramShell : public QObject {
    Q_OBJECT
public:
    ProgramShell(WindowRegistry &registry, Session &session, QObject *parent = nullptr);
    ~ProgramShell() override;

    MainWindow *mainWindow() const { return m_window.get(); }
    QSqlDatabase database() const;
    // Timer1's keep-alive, once the connection step has connected.
    KeepAlive *keepAlive() const { return m_keepAlive.get(); }
    // The steps the program runs (tests replace some of them).
    startup::Steps &steps() { return m_steps; }
    // Runs the start-up sequence.
    startup::Result runStartup();
    // LeConfiguracao as the parameters window runs it after saving the settings: the
    // settings are read again and the network folder checked; a newer program there
    // is installed only when the user agrees, and the main window then closes.
    void settingsSaved();

signals:
    // ended: a step ended the program (the program then quits).
    void startupFinished(bool ended);

private:
    void buildSteps();
    void wireMenu();
    void refreshCompany();
    void changeCompany();
    void showModal(const QString &name);

    WindowRegistry &m_registry;
    Session &m_session;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<startup::View> m_view;
    std::unique_ptr<dm::DataModule3> m_dataModule;
    std::unique_ptr<KeepAlive> m_keepAlive;
    alerts::AlertsController *m_alerts = nullptr;
    startup::Steps m_steps;
    QString m_currentCompany;
    bool m_running = false;
};

} // namespace tav
