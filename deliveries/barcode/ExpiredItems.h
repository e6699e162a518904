#pragma once
// "Consulta Itens com  Vencidos" (TForm121) without widgets: what one employee holds
// of one kind, EPIs only when a date that matters is reached, and which rows are
// painted red. Read over the held-items query of the deliveries.
//
//     const ExpiredList l = itensVencidos(db, session().MatriculaAtual, session().TipoItemAtual, today());
//     for (const HeldItem &h : l.rows) paint(h, pintaVermelho(h, today()));
#include "deliveries/rules/HeldItems.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav::deliveries {

struct ExpiredList {
    bool ok = true;            // false: the custody query failed (the list is empty)
    QString error;
    bool showCA = false;       // the CA columns are shown for EPIs only
    QString titulo;            // "Consulta itens em poder: " + name; empty when the employee is unknown
    QVector<HeldItem> rows;    // dtVenceVU = delivery date + VidaUtil days
};

// tipo: the kind letter only ("E", "F", "I"); the word ("EPI") or anything else lists nothing.
ExpiredList itensVencidos(QSqlDatabase db, const QString &matricula, const QString &tipo, const QDate &today);

// The EPI filter: a return date, the CA validity or the life end on or before today;
// a missing date counts as 30/12/1899, so a row without one is listed.
bool epiVencido(const HeldItem &h, const QDate &today);

// Red when a return date, CA validity or life end is set and reached. A return date
// of 30/12/1899 is what deliveries write for "none" and counts as empty; a CA validity
// of 30/12/1899 means expired or undated at delivery and paints.
bool pintaVermelho(const HeldItem &h, const QDate &today);

} // namespace tav::deliveries
