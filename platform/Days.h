#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

namespace tav {

// Whole days between two moments: 1 when they are exactly equal, otherwise |a - b| in
// days rounded half up (so less than half a day apart gives 0). Every day count of
// alerts, terms, returns and reports uses it.
int DiasEntre(const QDateTime &a, const QDateTime &b);
int DiasEntre(const QDate &a, const QDate &b);

// What deliveries store for "no date", and what a blank masked date field reads as.
QDate dataVazia(); // 30/12/1899

// A date a clerk sees as empty: none at all, or 30/12/1899, which the program and the
// databases it inherits store for "no date". Shown blank in grids and documents.
bool isEmptyDate(const QDate &d);

// The one text of a date for grids, printouts and exports: "dd/mm/yyyy" ("dd/mm/yy"
// short), "dd/mm/yyyy hh:mm" with the time; blank for an empty date. fmt::date, the
// grid and report layers' date formats and the sheet writer's date text all come here;
// what is stored does not change.
QString shownDate(const QDate &d, bool shortYear = false);
QString shownDateTime(const QDateTime &dt);

} // namespace tav
