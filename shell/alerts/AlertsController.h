#pragma once
// The main window's side of the alerts: its table (TblAlertas), the rotation
// (Timer2), the menu item "Alerta" and the rotation after the parameters window.
// When they run at start is the start-up sequence's business.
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

    // GeraAlertas into the table; the number of alerts.
    int build(QSqlDatabase db, QWidget *parent);
    // The alerts window, modal.
    void showWindow(QSqlDatabase db, QWidget *parent);
    // Alerta1Click
    void menuAlerta(QSqlDatabase db, QWidget *parent);
    // After the parameters window: the rotation restarts on the rows already found.
    void afterParameters(QWidget *parent);
    // VerificaVencimentos on the rows of the last build (none: the bar stays hidden).
    void verificaVencimentos();
    // At exit: the rotation stops, the table is closed.
    void close();

    // The window opening is replaceable, so tests run without a modal dialog.
    using WindowRunner = std::function<void(QSqlDatabase, AlertTable *, QWidget *)>;
    void setWindowRunner(WindowRunner r) { m_runner = std::move(r); }

private:
    AlertTable m_table;
    AlertRotation m_rotation;
    bool m_built = false;
    WindowRunner m_runner;
};

} // namespace tav::alerts
