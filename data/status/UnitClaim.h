#pragma once
// Claiming a numbered unit inside a recording, so one unit never lands in two
// custodies. The caller has opened its transaction and taken the locks that come
// before units in the lock order (document header, employee, catalogue row, stock
// row); the claim then locks the unit row itself (SELECT … FOR UPDATE) and computes
// its status again under that lock. A unit whose state is not accepted is refused
// with the state named, and the caller rolls back.
//
//     db::inTransaction(db, [&](QSqlError *err) {
//         ... catalogue row FOR UPDATE, stock ...
//         const status::Claim c = status::claimUnit(db, status::ItemKind::Tool, {codigo, patrimonio});
//         if (!c.ok()) {               // c.refusal: NotFound / NotAvailable / DatabaseError
//             refusal = c.message();   // "Patrimônio F0001 Em uso" style text; c.state names the state
//             if (c.refusal == status::Claim::DatabaseError) *err = c.error;
//             return false;
//         }
//         ... custody rows ...
//         return true;
//     });
//
// By default only "À disposição" is accepted; a caller that takes back or repairs a
// unit passes the states it accepts. Later subsystems add their own reasons for a
// unit to count as taken (rows of a counter's work table) with addTakenCheck.
#include "data/status/UnitStatus.h"

#include <QSqlError>
#include <functional>
#include <optional>

namespace tav::status {

struct Claim {
    enum Refusal { None, NotFound, NotAvailable, DatabaseError };
    Refusal refusal = None;
    QString state;            // the status found (also when accepted)
    UnitStatusResult status;  // the full computed status
    QSqlError error;          // DatabaseError only

    bool ok() const { return refusal == None; }
    // A text for the user: "Patrimônio <n> não cadastrado!", "Patrimônio <n> está <state>!".
    QString message() const { return m_message; }
    QString m_message;
};

// Claims (codigo, patrimonio) of `kind` inside the caller's open transaction.
Claim claimUnit(QSqlDatabase db, ItemKind kind, const UnitKey &unit,
                const QStringList &accepted = {texts::ADisposicao});

// An extra reason for a free unit to count as taken: returns the state to report
// (for example "Reservada") or nullopt when the unit is not taken by it. Runs inside
// the claim's transaction, after the status was computed and accepted.
using TakenCheck = std::function<std::optional<QString>(QSqlDatabase db, ItemKind kind, const UnitKey &unit)>;
void addTakenCheck(TakenCheck check);

} // namespace tav::status
