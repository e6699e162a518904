#pragma once
// The one writer of purchase lines. A line, its stock and its numbered units are one
// transaction, so a line that cannot be saved books nothing and a booking never
// stands without its line. Lock order: the invoice header (share mode), the storage
// location's registry row, the catalogue row, the per-location row (StockService),
// then the line, the units and the request line.
#include "data/ItemKind.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

class QSqlError;

namespace tav::purchases {

struct PurchaseUnit {
    QString patrimonio, descricao, garantia, observa;
    bool gerado = false; // made by "G": must be free in all three unit tables when saved
};

struct PurchaseLine {
    const ItemKind *kind = nullptr;
    // From the invoice header.
    QString notaFiscal, fornecedor, documentoCompra;
    QDate data;
    QString codigo; // item code, padded to 8 when saved
    QString contrato, pedido, fabricante, local;
    QString ca, nfRemessa; // EPI / miscellaneous lines
    QDate dataca;
    double quantidade = 0;
    double valUnitario = 0;
    // Written by the receipt by order only.
    bool withInvoiceDocument = false;
    QDate venctoNota;
    QString caminhoDocumento;
    QVector<PurchaseUnit> units;
};

struct RecordResult {
    bool ok = false;
    QString error;        // for the user when !ok
    int contador = 0;     // the new line's Contador
    QString nome;         // the item's name
    int unitsInserted = 0;
    int unitsSkipped = 0; // asset numbers the item (or, for a generated one, any unit) already had
    explicit operator bool() const { return ok; }
};

// The kind's message for a code its catalogue does not hold.
QString notRegisteredMessage(const ItemKind &kind);
// "Registro da compra de: " ... the confirmation of a saved line.
QString confirmationMessage(const QString &nome, double quantidade);
// A typed or chosen code, left-padded with "0" to 8 characters.
QString padCode(const QString &code);

class PurchaseRecorder {
public:
    explicit PurchaseRecorder(QSqlDatabase db) : m_db(std::move(db)) {}

    // A line of the line windows: quantity 0, no code or no location refused with the
    // window's messages; units registered only when unit 1 has a number, at most the
    // whole part of the quantity and 100 of them.
    RecordResult registraCompra(const PurchaseLine &line);

    // A received order line: the request line `autoNumero` gets the unit price and the
    // invoice's supplier (when its header and line still exist), in the same
    // transaction; every unit typed for it is registered.
    RecordResult registraLinhaPedido(const PurchaseLine &line, int autoNumero);

private:
    RecordResult record(const PurchaseLine &line, const QVector<PurchaseUnit> &units, int autoNumero);
    bool insertUnits(const PurchaseLine &line, const QString &codigo, const ItemKind &kind,
                     const QVector<PurchaseUnit> &units, RecordResult *res, QSqlError *err, QString *refusal);
    QSqlDatabase m_db;
};

} // namespace tav::purchases
