#pragma once
// The main window's side of the alerts: its table (TblAlertas), the rotation
// (Timer2) and the three moments the alerts run — at start, from the menu item
// "Alerta", and after the parameters window.
#include "shell/alerts/AlertRotation.h"
#include "shell/alerts/AlertTable.h"

#include <QObject>
#include <QSqlDatabase>

class QWidget;

namespace tav::alerts {

class AlertsController : public QObject {
    Q_OBJECT
public:
    explicit AlertsController(QObject *parent = nullptr);

    AlertTable &table() { return m_table; }
    AlertRotation &rotation() { return m_rotation; }

    // Start-up: with VerAlerta and AlertaInicio the alerts are built and, when any
    // was found, the window opens; then the rotation starts when a switch asks.
    void atStart(QSqlDatabase db, QWidget *parent);
    // Alerta1Click
    void menuAlerta(QSqlDatabase db, QWidget *parent);
    // After the parameters window: the rotation restarts on the rows already found.
    void afterParameters(QWidget *parent);
    // VerificaVencimentos inside the wait window.
    void verificaVencimentos(QWidget *parent);

    // The window opening is replaceable, so tests run without a modal dialog.
    using WindowRunner = std::function<void(QSqlDatabase, AlertTable *, QWidget *)>;
    void setWindowRunner(WindowRunner r) { m_runner = std::move(r); }

private:
    void openWindow(QSqlDatabase db, QWidget *parent);

    AlertTable m_table;
    AlertRotation m_rotation;
    bool m_built = false;
    WindowRunner m_runner;
};

} // namespace tav::alerts
