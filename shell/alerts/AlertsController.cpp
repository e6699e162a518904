/*
 * Ties the alert table, the rotation and the alerts window together for the main window. build()
 * fills the table, showWindow() opens it through m_runner, and verificaVencimentos() passes it to
 * the rotation. m_built records whether a build has taken place since the start or the last
 * close().
 */
#include "shell/alerts/AlertsController.h"

#include "data/WaitWindow.h"
#include "platform/Prompt.h"
#include "shell/alerts/AlertEngine.h"
#include "shell/alerts/AlertsWindow.h"
#include "shell/helpers/OpenQueries.h"
#include "shell/session/Session.h"

namespace tav::alerts {
namespace {
bool yes(const QString &v) { return v == QLatin1String("S"); }
} // namespace

AlertsController::AlertsController(QObject *parent) : QObject(parent)
{
    m_runner = [](QSqlDatabase db, AlertTable *t, QWidget *parent) {
        // exec() returns when the window closes, so the window can live on the stack.
        AlertsWindow w(db, t, parent);
        w.exec();
    };
}

int AlertsController::build(QSqlDatabase db, QWidget *parent)
{
    // Set whatever the build finds, so an empty table still counts as built.
    m_built = true;
    return GeraAlertas(db, m_table, parent);
}

void AlertsController::showWindow(QSqlDatabase db, QWidget *parent) { m_runner(db, &m_table, parent); }

void AlertsController::close()
{
    m_rotation.timer().stop();
    m_table.clear();
    m_built = false;
}

void AlertsController::menuAlerta(QSqlDatabase db, QWidget *parent)
{
    FechaConsultas();
    if (!ask(QStringLiteral("Deseja gerar alertas? ")))
        return;
    if (build(db, parent) == 0) {
        info(QStringLiteral("Nenhum alerta a ser apresentado!"));
        // Beyond emptying the table, this stops a rotation still running on the lines of an
        // earlier build.
        close();
        return;
    }
    showWindow(db, parent);
}

void AlertsController::afterParameters(QWidget *parent)
{
    const Session &s = session();
    if (yes(s.parametros.RolaAlerta) || yes(s.parametros.AlertaMSN)) {
        WaitWindow wait(parent);
        wait.showMessage(QStringLiteral("Aguarde, verificando vencimentos..."));
        verificaVencimentos();
    }
}

// The settings are read from the session at each call, so changed parameters take effect without a
// new build.
void AlertsController::verificaVencimentos()
{
    const Session &s = session();
    // Before any build the table is closed: the bar stays hidden.
    m_rotation.verificaVencimentos(m_built ? &m_table : nullptr, yes(s.parametros.RolaAlerta),
                                   yes(s.parametros.AlertaMSN), s.parametros.TempoAlerta);
}

} // namespace tav::alerts
