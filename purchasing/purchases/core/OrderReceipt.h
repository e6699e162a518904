#pragma once
// Receipt by order: the still open lines of one order number turned into purchase
// lines of the current invoice, each one transaction of its own (request line, purchase
// line, stock, units). No widgets.
#include "purchasing/purchases/core/PurchaseInvoice.h"
#include "purchasing/purchases/core/PurchaseRecorder.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tav::purchases {

struct OrderLine {
    int autoNumero = 0, numero = 0;
    QString fornecedor;  // the invoice's supplier, who delivers now
    QString forneAntes;  // the supplier on the request line
    QString codigo, tipo, pedido, nomeItem;
    double qtdade = 0, vlpagar = 0;
    QDate dtEntrega;
    double qtdFornece = 0;
    QDate dataFornece;
    // Editable.
    QString local; // default: the item's Localizacao
    QDate data;    // default: today
    QString fabricante, ca;
    QDate dataca;
    double recebido = 0;
    QVector<PurchaseUnit> units;

    double resta() const { return qtdade - (qtdFornece + recebido); }
    bool otherSupplier() const;
    // "Quantidade é maior que a requisição!!" applies.
    bool aboveRequest() const { return recebido > qtdade - qtdFornece; }
};

struct ReceiptResult {
    bool ok = false;
    QString error;      // the line that stopped the run, for the user
    int registered = 0; // lines written
};

class OrderReceipt {
public:
    explicit OrderReceipt(QSqlDatabase db) : m_db(std::move(db)) {}

    // The lines of the order (typed text trimmed) still above what was supplied by any
    // supplier, by kind then item name.
    QList<OrderLine> load(const QString &pedido, const QString &fornecedorNota, QString *error = nullptr);

    // "Registra compra": every line with a received quantity above 0, from the first;
    // registered lines leave `lines`, a failure stops there with its message.
    ReceiptResult registra(const NotaCompra &nota, const QString &pedido, QList<OrderLine> *lines);

private:
    QSqlDatabase m_db;
};

} // namespace tav::purchases
