#pragma once
// Taking deliveries that no custody term covers yet back to stock: the pending row
// removed and its quantity returned to the item's catalogue and storage location, in
// one transaction per row. A row termed or taken back meanwhile is left alone; a
// movement the stock refuses keeps the row. Nothing else is written (no history, no
// owed rows, releases stay consumed). The reversal of untermed deliveries uses the
// in-transaction step as well.
//
// Counter mode works on the counter's list in progress (its rows already took their
// stock): each row is given back by the list itself.
#include "data/ItemKind.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QTime>
#include <QVector>

namespace tav::deliveries {

class CounterList;

struct BackToStockLine {
    int contador = 0;
    QDate data;
    QTime hora;
    QString codigo, nome, patrimonio, local;
    double quantidade = 0;
    // "dd/mm/yyyy hh:mm code name asset (location)"
    QString texto() const;
};

class BackToStock {
public:
    explicit BackToStock(QSqlDatabase db) : m_db(std::move(db)) {}

    // Pending mode: the employee's pending rows of the kind (misc items: quantity above
    // 0 and no term), by item name then asset number. *ok false on a database error.
    QVector<BackToStockLine> pendentes(const ItemKind &kind, const QString &matricula, bool *ok = nullptr) const;
    // Counter mode: every row of the counter's list of the kind, in the list's order.
    static QVector<BackToStockLine> doBalcao(const CounterList &list, const ItemKind &kind, bool *ok = nullptr);

    enum class Outcome {
        Returned, // row removed, stock given back
        Gone,     // no such untermed row (termed, taken back or never there): nothing written
        Changed,  // the row changed between the read and its lock: nothing kept, run again
        Refused,  // the stock movement was refused (*refusal): nothing kept
    };
    // Inside the caller's transaction. False when the caller must roll back (a database
    // error in *err, or Changed/Refused); true for Returned and Gone.
    static bool retornaPendenteIn(QSqlDatabase db, const ItemKind &kind, int contador, Outcome *outcome,
                                  QSqlError *err, QString *refusal);

    struct LineResult {
        Outcome outcome = Outcome::Gone;
        bool failed = false; // a database error (message)
        QString message;     // refusal or error text
    };
    // One row, its own transaction.
    LineResult retornaPendente(const ItemKind &kind, int contador);

    struct RunResult {
        int returned = 0, skipped = 0;
        QStringList refusals;  // rows kept because the stock refused them
        bool ok = true;        // false: a database error stopped the run at failedContador
        int failedContador = 0;
        QString error;
    };
    // The ticked lines from first to last, one transaction each; the first database
    // error stops the run (earlier lines stay done).
    RunResult retornaPendentes(const ItemKind &kind, const QVector<int> &contadores);
    // Counter mode: each ticked row still on the list given back by the list.
    static RunResult retornaDoBalcao(CounterList &list, const ItemKind &kind, const QVector<int> &contadores);

private:
    QSqlDatabase m_db;
};

} // namespace tav::deliveries
