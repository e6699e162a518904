#pragma once
// Supply figures of request lines: what purchases under a line's order number have
// delivered of it. Never stored; every reader computes them here, for many lines at
// once, with one grouped statement per purchase table. Which supplier's purchases
// count depends on the reader: the requests window, the data module's line dataset
// and the receipt by order count any supplier; the purchase-line windows, the
// invoice window's open orders and the request list only the line's own supplier.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav::dm::supply {

enum class Scope { Any, Own };

struct RequestLine {
    QString tipo;       // "F", "E" or "I"
    QString pedido;     // order number
    QString codigo;     // item code
    QString fornecedor; // the line's supplier (counts under Scope::Own)
    double qtdade = 0;  // requested
    QDate dtEntrega;    // expected delivery; invalid when not set
};

struct Figures {
    double qtdFornece = 0; // QtdFornece: supplied so far
    QDate dataFornece;     // DataFornece: latest supply, invalid when none
    bool recebido = false; // supplied at least what was requested
    int atraso = 0;        // Atraso: days to the expected delivery (negative: late)
};

// Figures of `lines`, in their order. false (and *error) when a statement failed;
// the lines it concerned then read as not supplied.
bool figures(QSqlDatabase db, const QVector<RequestLine> &lines, Scope scope, QVector<Figures> *out,
             QString *error = nullptr);

// Atraso: 0, except for a line with an expected date after 01/01/1900 and supplied
// below what it asked: then that date minus today in whole days.
int atraso(double qtdade, const QDate &dtEntrega, double qtdFornece, const QDate &today);

} // namespace tav::dm::supply
