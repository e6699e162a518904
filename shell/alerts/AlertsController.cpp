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
        AlertsWindow w(db, t, parent);
        w.exec();
    };
}

void AlertsController::openWindow(QSqlDatabase db, QWidget *parent) { m_runner(db, &m_table, parent); }

void AlertsController::atStart(QSqlDatabase db, QWidget *parent)
{
    const Session &s = session();
    if (!s.direitos.granted(QStringLiteral("VerAlerta")))
        return;
    if (yes(s.parametros.AlertaInicio)) {
        GeraAlertas(db, m_table, parent);
        m_built = true;
        if (m_table.size() > 0)
            openWindow(db, parent);
    }
    if (yes(s.parametros.RolaAlerta) || yes(s.parametros.AlertaMSN))
        verificaVencimentos(parent);
}

void AlertsController::menuAlerta(QSqlDatabase db, QWidget *parent)
{
    FechaConsultas();
    if (!ask(QStringLiteral("Deseja gerar alertas? ")))
        return;
    GeraAlertas(db, m_table, parent);
    m_built = true;
    if (m_table.size() == 0) {
        info(QStringLiteral("Nenhum alerta a ser apresentado!"));
        return;
    }
    openWindow(db, parent);
}

void AlertsController::afterParameters(QWidget *parent)
{
    const Session &s = session();
    if (yes(s.parametros.RolaAlerta) || yes(s.parametros.AlertaMSN))
        verificaVencimentos(parent);
}

void AlertsController::verificaVencimentos(QWidget *parent)
{
    const Session &s = session();
    WaitWindow wait(parent);
    wait.showMessage(QStringLiteral("Aguarde, verificando vencimentos..."));
    // Before any build the table is closed: the bar stays hidden.
    m_rotation.verificaVencimentos(m_built ? &m_table : nullptr, yes(s.parametros.RolaAlerta),
                                   yes(s.parametros.AlertaMSN), s.parametros.TempoAlerta);
}

} // namespace tav::alerts
