#pragma once
// One employee's EPI deliveries, in a period or ever, each with the return that
// closed it: each delivery, in the order code, date, time, takes the earliest free
// return (date, time, row) of the same EPI under the same responsibility term, and
// that takes every return row of that moment, so it closes no other delivery. A
// return without a term number closes nothing. Returns of deliveries outside the
// period stay free for the listed ones.
//
// The matching runs in memory over the rows of one snapshot: nothing is written to
// `histepi` (a reset of every matching flag would lock the whole table while returns
// are recorded elsewhere, and another workstation's build would clear this one's).
// Read only, except the company's report footer (`empresa.Rodape`).
#include "reports/custody/core/CheckList.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTime>
#include <QVector>

namespace tav::custody {

struct EpiDelivery {
    QString codigo, nome, motivo, ca, recibo;
    QDate data;
    QTime hora;
    double quantidade = 0;
    QVariant numeroTermo;   // null when the delivery has none
    int vidaUtil = 0;       // the delivery's, else the EPI's
    // The matched return; dtDevolve null while open.
    QDate dtDevolve;
    QTime horaDevolve;
    QString motivoDevolve;
    QVariant numeroDevol;
    double qtdDevolve = 0;  // the matched return rows' quantity
    QDate dtPrevista() const { return vidaUtil > 0 && data.isValid() ? data.addDays(vidaUtil) : QDate(); }
    // Days of use: to today while open; to the return, negative when delivered after it.
    int tempo(const QDate &today) const;
};

struct EpiReturn {
    QString codigo, motivo;
    QVariant numeroResp, numeroDevol;
    QDate data;
    QTime hora;
    double quantidade = 0;
    qint64 contador = 0;
};

class EpiHistory {
public:
    struct Periodo {
        bool todo = true;
        QDate de, ate;
    };
    // Reads the deliveries and the returns in one snapshot and matches them; false
    // (and *error) when a statement failed.
    static bool carrega(QSqlDatabase db, const QString &matricula, const Periodo &p, QVector<EpiDelivery> *out,
                        QSqlError *error = nullptr);
    // The matching alone, on rows already read (deliveries in code, date, time order).
    static void casa(QVector<EpiDelivery> *entregas, const QVector<EpiReturn> &devolucoes);

    // The company's report footer (first company row) and its saving (that column alone).
    static QString rodape(QSqlDatabase db, QSqlError *error = nullptr);
    static bool gravaRodape(QSqlDatabase db, const QString &texto, QString *error = nullptr);

    struct Dados {
        QVector<EpiDelivery> rows;
        CheckEmployee empregado;
        CheckCompany empresa;
        QString periodo; // "Período: ..."
        QString rodape;
        QDate hoje;
    };
    static report::Report relatorio(const Dados &d);
};

} // namespace tav::custody
