#pragma once
// Devolve: the ticked consumables of the alerts window are written off as consumed
// when the window closes with its box ticked.
#include "shell/alerts/AlertTable.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>

namespace tav::alerts {

struct WriteOffResult {
    int written = 0;         // consumed rows recorded
    QStringList alreadyGone; // custody rows another workstation returned meanwhile
    QStringList errors;      // database errors, one per row that could not be written
};

// One transaction per ticked custody row: the row is locked by its counter, its
// current quantity is recorded in `consumidos` (with the user and the row's location)
// and the row is deleted. Alerts written off leave the table; a second alert of the
// same custody row is skipped silently.
WriteOffResult Devolve(QSqlDatabase db, AlertTable &table, const QString &usuario,
                       const QDateTime &now);

} // namespace tav::alerts
