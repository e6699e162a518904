#pragma once
// The smaller corrections of the authorized modifications, each one transaction:
// custody moved from one employee number to another, a composition copied to another
// item, a CA registered on an EPI's movements of a period.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tav::authorized {

struct CorrectionOutcome {
    bool ok = false;
    bool refused = false; // a check refused it: nothing was written
    QString message;      // the closing message, the refusal or the database's text
    qint64 rows = 0;      // rows written
};

// "Transferir": every table that records an employee, but his own person records
// (fingerprints, pictures, badges), moves from one number to the other; the origin
// stays registered. Loans and their write-offs belong to a related company's holder
// and stay. One number in both fields changes nothing.
CorrectionOutcome transferCustody(QSqlDatabase db, const QString &from, const QString &to,
                                  const std::function<bool(int)> &afterStatement = {});

// "Duplicar": the composition of a tool or misc item copied to another of the same
// kind. toolKind true: composicaoferr, else composicao.
struct CompositionCheck {
    QString refusal; // the message that stops the copy, empty when it may go on
    int rows = 0;    // the origin's components
};
CompositionCheck checkComposition(QSqlDatabase db, bool toolKind, const QString &origin, const QString &destination);
// The components the destination lacks (by component code), each with "N/C" as asset
// number and the destination's own name as description.
CorrectionOutcome copyComposition(QSqlDatabase db, bool toolKind, const QString &origin, const QString &destination);

// "Modifica" of "Registra CA".
struct CaRegistration {
    QString codigo;
    QString caAnterior; // "*" (first character): movements without CA
    QDate de, ate;
    QString caAtual;
    QDate validade;
};
// The first check that fails, in the tab's order; empty when all pass.
QString checkCaRegistration(const CaRegistration &c);
CorrectionOutcome registraCA(QSqlDatabase db, const CaRegistration &c);

} // namespace tav::authorized
