#pragma once
// The reversal of a return still waiting in its pending-return table: the quantity
// goes back into the employee's custody row (the one of the delivery, or a new one
// dated as the delivery), out of stock again when it went to stock, and the
// write-off and unpaid voucher rows of the return go. One transaction per line, in
// the lock order of every return; the line is claimed by its delete before anything
// else is written, so two workstations never reverse it twice.
#include "data/ItemKind.h"
#include "returns/core/ReturnRecorder.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tav::returns {

struct ReversalRow {
    PendingLine line;
    QString nome; // the item's name
};

struct ReversalResult {
    bool ok = false;
    bool refused = false;
    QString message; // the refusal or the database error; empty on success
};

class ReturnReversal {
public:
    explicit ReturnReversal(QSqlDatabase db) : m_db(std::move(db)) {}

    // The employee's pending returns of the kind, oldest first (the window's lists).
    QList<ReversalRow> linhas(const ItemKind &kind, const QString &matricula, bool *ok = nullptr);
    // The employee the window proposes when it opens: the first pending EPI return's,
    // else the first tool return's, else the first misc-item return's; empty when none.
    QString primeiraMatricula();

    ReversalResult estorna(const ItemKind &kind, int contador);
    // Every line of the kind of the employee, one after the other; lines refused
    // (their item left the catalogue, a paid voucher...) are skipped and counted.
    int estornaTodos(const ItemKind &kind, const QString &matricula, int *refused = nullptr);

    static QString pergunta(const QString &nomeItem);      // double click
    static QString perguntaTodos(const QString &nomeEmpregado); // "Estornar"

private:
    QSqlDatabase m_db;
};

} // namespace tav::returns
