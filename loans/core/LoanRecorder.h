#pragma once
// Lending an item to a holder of a related company, cancelling an untermed loan and
// recording the return of a termed one. A loan takes its stock (and its numbered
// unit) once and gives them back once, whatever several counters do at the same
// time: each recording is one transaction, its checks made again under the locks it
// writes under, and its message comes only after the commit. Loans never touch the
// employees' custody. Locks, in the program's one order:
//   lend:   the location's registry row (share), the entity then the holder (share,
//           where the employee stands), the catalogue row and the location's stock
//           row (FOR UPDATE, StockService), the unit (status::claimUnit), the loan row;
//   cancel: the location (share), the catalogue row, the stock, the loan FOR UPDATE;
//   return: the location (share), the catalogue row, the stock or the write-off
//           row, the loan FOR UPDATE.
// An item missing from its catalogue cannot be lent; a loan of one is still closed
// by its cancel or return, with no stock moved.
#include "data/ItemKind.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace tav::loans {

struct LendRequest {
    const ItemKind *kind = nullptr;
    QString matricula;  // the holder's number (padded to 8 here)
    QString empresa;    // the entity code
    QString codigo;     // the item code (padded to 8 here)
    QString local;
    QString patrimonio; // a unit's asset number, or a misc item's free reference
    QString motivo, contrato, ca;
    QString usuario;    // PResponsa
    QDate data;         // invalid: today
    QString hora;       // "hh:mm"; unreadable: now
    double quantidade = 0;
};

struct CancelRequest {
    int numero = 0;
};

struct ReturnRequest {
    int numero = 0;
    // What the window showed of the loan, checked again under its lock.
    QString codigo, local;
    double quantidade = 0;
    QString usuario;
    QDate data;     // invalid: today
    QString hora;   // "hh:mm"; unreadable: now
    QString motivo;
    double paga = 0;   // quantity to pay
    double vale = 0;   // its value, kept to 4 decimals
    bool irrecuperavel = false;
    QString defeito;
};

struct LoanOutcome {
    enum Kind {
        Done,        // committed; `message` is the success text
        Refused,     // a rule refused it: nothing written; `message` says why
        ResetEntry,  // refused, and the window starts the entry again (stock short, entity gone)
        Gone,        // the loan is no longer there (a return then does nothing)
        Error        // the database failed: nothing written; `message` is its text
    } kind = Error;
    QString message;
    int numero = 0;    // lend: the new loan's number
    QString nomeItem;  // the item's name, when read

    bool ok() const { return kind == Done; }
};

class LoanRecorder {
public:
    explicit LoanRecorder(QSqlDatabase db) : m_db(std::move(db)) {}

    LoanOutcome lend(const LendRequest &request);
    // Needs no question asked here: the window asks before calling.
    LoanOutcome cancel(const CancelRequest &request);
    LoanOutcome returnLoan(const ReturnRequest &request);

    static QString notFoundText(const ItemKind &kind);   // "EPI não cadastrado!" …
    static QString shortStockText(const ItemKind &kind); // "Não existem EPIs suficientes no estoque,\n…"
    static QString unitTakenText(const ItemKind &kind);  // "EPI com este patrimônio não está disponível"

private:
    QSqlDatabase m_db;
};

} // namespace tav::loans
