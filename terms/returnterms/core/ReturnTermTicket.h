#pragma once
// The 40-column ticket of a return term: pure builders of its lines. They print
// through the custody terms' ImprimeTicket.
#include "terms/core/TermTicket.h"
#include "terms/returnterms/core/ReturnTermData.h"

namespace tav::terms {

struct ReturnTicketInput {
    Kind kind = Kind::Epi;
    bool consultation = false;
    bool reprint = false;    // the reprint's first line and EPI signature spacing
    int numero = 0;
    QString title;         // DevEPI / RouboEPI ... as the window set it
    TermCompany company;
    TermEmployee employee;
    QVector<ReturnLine> lines;
    QString observacoes;   // as typed
};

QStringList MontaCupomEPI(const ReturnTicketInput &in);
QStringList MontaCupomFerramenta(const ReturnTicketInput &in);
QStringList MontaCupomDiversos(const ReturnTicketInput &in);
QStringList montaCupom(const ReturnTicketInput &in); // by in.kind

// ImprimeCupom: the print dialog, then the lines; a cancelled dialog prints nothing.
bool ImprimeCupom(const QStringList &lines, QWidget *parent = nullptr, QString *error = nullptr);

} // namespace tav::terms
