#pragma once
// TForm1, the main window: menu and tool bar built from the menu tables, the panel
// in which work windows embed, the company logos and titles, the alert bar and the
// five-panel status bar. It dispatches every item to the window registry or to its
// own handler; the rules (rights, start-up) live in their own domain code.
#include "shell/helpers/FirstShow.h"
#include "shell/mainwindow/AlertBar.h"
#include "shell/mainwindow/MenuTable.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;

namespace tav {
struct Session;
class WindowRegistry;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(WindowRegistry &registry, Session &session, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The action of a menu item or submenu, the button of the tool bar, by component.
    QAction *action(const QString &component) const;
    QToolButton *button(const QString &component) const;
    bool hasComponent(const QString &component) const;
    bool isComponentEnabled(const QString &component) const;
    bool isComponentVisible(const QString &component) const;
    void setComponentVisible(const QString &component, bool visible);

    // Runs what clicking the item or button does.
    void trigger(const QString &component);

    // The handler of an item whose behaviour is not a registered window (alerts,
    // backup, update check, company change, supplier list, refusal log). An item
    // without a handler or window stays visible and disabled.
    void setActionHandler(const QString &component, std::function<void()> handler);
    // Runs after an item's window was opened (and, for modal ones, closed).
    void setAfterOpen(const QString &component, std::function<void()> handler);

    // AplicaDireitos with the session's rights and level.
    void aplicaDireitos();
    // The start-up's restriction for a user who is not an administrator.
    void restrictNonAdministrator();
    // Clears the start-up restriction (a new run of the start-up sequence).
    void clearRestrictions();
    // An item switched off by the program's own state (no user to log in as), apart
    // from rights and restrictions.
    void setComponentSwitchedOff(const QString &component, bool off);

    // Status bar panels 1..5.
    void setStatusText(int panel, const QString &text);
    QString statusText(int panel) const;
    QLabel *companyTitleLabel() const { return m_label8; }  // Label8
    QLabel *groupTitleLabel() const { return m_label12; }   // Label12
    QLabel *logoLabel() const { return m_logo; }             // LogoEmpresa
    QLabel *secondLogoLabel() const { return m_logo2; }      // logopatrocinado
    AlertBar *alertBar() const { return m_alertBar; }        // sPanel1
    QWidget *embeddingPanel() const { return m_panel8; }     // Panel8
    QTimer *keepAliveTimer() const { return m_timer1; }      // Timer1

    // Opens a registered window as the main menu does: mode E embedded in Panel8
    // (Tela embutida on) or free, a new instance each time; mode M modal.
    QWidget *openWindow(const QString &name);

    // EncerraSistema: asks, makes the backup at exit when the setting asks for it,
    // closes what is open and ends the application. False when the answer was not Sim.
    bool encerraSistema();
    void setBackupAtExit(std::function<void()> backup) { m_backupAtExit = std::move(backup); }
    void setCloseAlerts(std::function<void()> close) { m_closeAlerts = std::move(close); }
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }
    void setKeepAlive(std::function<void()> tick);
    // The connection the exit command closes.
    void setConnectionName(const QString &name) { m_connectionName = name; }

signals:
    // The first showing: the start-up sequence runs.
    void firstShown();

protected:
    void showEvent(QShowEvent *e) override;
    // The close box ends the program at once: no question, no backup.
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildCentre();
    void buildStatusBar();
    void refreshEnabled();
    bool isAvailable(const QString &component) const;
    void dispatch(const QString &component, const QString &window, menu::Mode mode,
                  const QString &tipoItem);
    void installDefaultHandlers();
    void startProgram(const QString &name, const QStringList &args, bool hidden,
                      const QString &failMessage);

    WindowRegistry &m_registry;
    Session &m_session;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<QString, std::function<void()>> m_after;
    QHash<QString, bool> m_rights;
    QSet<QString> m_restricted;
    QSet<QString> m_switchedOff;
    QLabel *m_status[5] = {};
    QWidget *m_panel8 = nullptr;
    QScrollArea *m_panelScroll = nullptr; // around Panel8
    QLabel *m_label8 = nullptr;
    QLabel *m_label12 = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_logo2 = nullptr;
    AlertBar *m_alertBar = nullptr;
    QTimer *m_timer1 = nullptr;
    helpers::FirstShow m_firstShow;
    QString m_connectionName;
    std::function<void()> m_backupAtExit;
    std::function<void()> m_closeAlerts;
    std::function<void()> m_quit;
    std::function<void()> m_keepAlive;
};

} // namespace tav
