#pragma once
// GeraAlertas: what is due or overdue — CA validity, return dates and useful life of
// held items, calibrations, tests, maintenance returns and protocols. Each generator
// is one query whose date conditions the server applies; the rows it returns are
// judged here with the exact rules and day counts.
#include "shell/alerts/AlertTable.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class QWidget;

namespace tav::alerts {

struct Options {
    QDate today;
    int tempoAntes = 0;        // days ahead
    bool alertaVenceCA = false;
    bool alertaVenceVida = false;
    bool habEPI = true, habFerr = true, habInsumos = true;
    bool *cancel = nullptr;    // CancelaProcesso: checked before each row
    std::function<void()> pump; // lets Escape be seen while the build runs

    // From the session's parameters and rights; today from the clock.
    static Options fromSession();
};

// The generators, in the order the build runs them. Each appends to table; an error
// ends that generator only. Returns false when its statement failed.
bool AlertasEPI(QSqlDatabase db, AlertTable &table, const Options &o);
bool AlertasFerramentas(QSqlDatabase db, AlertTable &table, const Options &o);
bool AlertasInsumos(QSqlDatabase db, AlertTable &table, const Options &o);
bool AlertasAfericao(QSqlDatabase db, AlertTable &table, const Options &o);
bool AlertasTestes(QSqlDatabase db, AlertTable &table, const Options &o);
bool AlertasManutencao(QSqlDatabase db, AlertTable &table, const Options &o);
bool AlertasProtocolos(QSqlDatabase db, AlertTable &table, const Options &o);

// Empties the table and runs every generator the rights allow. Returns the number of alerts.
int build(QSqlDatabase db, AlertTable &table, const Options &o);

// The build as the main program runs it: open queries closed, the cancel flag cleared,
// the wait window "Aguarde, verificando alertas..." shown while it runs.
int GeraAlertas(QSqlDatabase db, AlertTable &table, QWidget *parent = nullptr);

// The generators' statements with the values of o written in (for measuring them with
// other tools; the values are dates and numbers made here, not outside input).
QStringList alertStatements(const Options &o);

// Asks the system to give back freed memory.
void LiberaMemoria();

} // namespace tav::alerts
