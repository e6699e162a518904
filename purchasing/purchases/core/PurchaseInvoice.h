#pragma once
// The invoice headers (`notascompra`) and the lines of one invoice: the identity
// (NotaFiscal, Fornecedor) and its changes, the three line lists with their totals,
// the open orders, the correction and deletion of a saved line with its stock.
// No widgets; the invoice window calls this.
#include "data/ItemKind.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace tav::purchases {

struct NotaCompra {
    QString notaFiscal, fornecedor;
    QDate data;
    QString documentoCompra;
    QDate venctoNota;
    QString caminhoDocumento, contrato, pedido;
    QString nomeFornecedor; // read only
    bool sameKey(const NotaCompra &o) const;
};

// Money in fixed point: integer ten-thousandths.
using Money4 = qint64;
// ValUnitario taken with 4 decimals times the quantity, rounded to 1/10000, ties to even.
Money4 lineValue(double valUnitario, double quantidade);
double toDouble(Money4 m);
// "1,234.57": the program's money format (report::formatMoney) with 2 decimals.
QString formatMoney(Money4 m);

struct InvoiceLine {
    int contador = 0;
    QString codigo, nome, ncm;
    double quantidade = 0;
    double qtSolicitou = 0, qtEntregue = 0;
    double valUnitario = 0;
    QString pedido, contrato, local, fabricante;
    QString ca;      // EPIs
    QDate dataca;    // EPIs
    QString nfRemessa; // miscellaneous items
    QDate data;
    Money4 valorTotal = 0;
};

struct InvoiceLines {
    QList<InvoiceLine> epis, tools, misc; // each by item name
    Money4 totalEPI = 0, totalFerramentas = 0, totalInsumos = 0;
    Money4 totalNota() const { return totalEPI + totalFerramentas + totalInsumos; }
    const QList<InvoiceLine> &of(const ItemKind &k) const;
    QList<InvoiceLine> &of(const ItemKind &k);
};

struct HeaderFilter {
    QString fornecedor; // empty: any
    QDate data;         // invalid: any
};

struct Outcome {
    bool ok = false;
    QString error;               // for the user when !ok
    std::optional<NotaCompra> moveTo; // a header the window moves to (an existing pair)
    bool gone = false;           // the row is no longer there (another station): nothing to keep
    explicit operator bool() const { return ok; }
};

// An edit of a saved line in its panel.
struct LineEdit {
    QString contrato, pedido, fabricante, local, ca, nfRemessa;
    QDate dataca;
    double valUnitario = 0;
    double quantidade = 0;
    std::optional<QDate> dtDevolucao; // misc units recorded with the line; unset: untouched
};

// The document folder: [Atualizado] "Caminho", or the data folder when blank,
// followed directly by "DocumentoCompra".
QString documentFolder(const QString &caminho, const QString &dataFolder);
// The file "Ver" may open for a stored name: a bare name (no separator, no ".."),
// an existing regular, non-executable file of the folder. Empty with *why otherwise.
QString documentToOpen(const QString &folder, const QString &stored, QString *why);
// Copies a chosen file into the folder under its own name; refused when another file
// holds that name there. Returns the bare name, empty with *why on refusal.
QString copyIntoFolder(const QString &folder, const QString &source, QString *why);

class PurchaseInvoice {
public:
    explicit PurchaseInvoice(QSqlDatabase db) : m_db(std::move(db)) {}

    // Supplier codes are 5 characters, left-padded with "0"; an empty one is "00000".
    static QString padSupplier(const QString &code);
    // "00000" or a code of `fornecedores`.
    bool supplierKnown(const QString &code, QString *error = nullptr);

    // Headers in Data, NotaFiscal order under the filter; a page of them.
    QList<NotaCompra> headers(const HeaderFilter &f, int offset, int limit, QString *error = nullptr);
    int headerCount(const HeaderFilter &f, QString *error = nullptr);
    std::optional<NotaCompra> lastHeader(const HeaderFilter &f);
    // The header after (step 1) or before (step -1) `from` in that order.
    std::optional<NotaCompra> neighbour(const HeaderFilter &f, const NotaCompra &from, int step);
    // The first header, in that order and under the filter, with this invoice number.
    std::optional<NotaCompra> find(const HeaderFilter &f, const QString &notaFiscal);
    std::optional<NotaCompra> header(const QString &notaFiscal, const QString &fornecedor);

    // Stores a header under its pair: a new one is inserted ("N/C" for an empty
    // number, the supplier padded and known), an existing one gets its plain fields.
    // A new pair that already exists is not stored twice: moveTo is that header.
    Outcome save(const NotaCompra &h, bool isNew);

    // PropagaCabecalho: the header `from` gets a new number, supplier or date and
    // every line of the old pair in the database, all three kinds, follows, in one
    // transaction with the header row locked and stored first. A pair that already
    // exists is refused and moveTo is it; no line moves. Units stay.
    Outcome changeIdentity(const NotaCompra &from, const QString &notaFiscal, const QString &fornecedor);
    Outcome changeDate(const NotaCompra &from, const QDate &data);

    // "Exclui compra": refused while the invoice has lines, checked inside the delete.
    Outcome remove(const NotaCompra &h);

    // CarregaItensNota for the three kinds: a fixed number of statements whatever the
    // number of lines.
    bool loadLines(const QString &notaFiscal, const QString &fornecedor, InvoiceLines *out, QString *error = nullptr);
    // One kind only.
    bool loadLines(const ItemKind &kind, const QString &notaFiscal, const QString &fornecedor, InvoiceLines *out,
                   QString *error = nullptr);

    // CarregaPedidosNota: order numbers of the supplier with at least one open line
    // (its own purchases count), once each, in order-number order.
    QStringList openOrders(const QString &fornecedor);
    // CarregaPedidosLinha: the same for one item of one kind.
    QStringList openOrders(const QString &fornecedor, const ItemKind &kind, const QString &codigo);

    // CarregaFabricantes: distinct manufacturers of the kind's purchase table, sorted.
    QStringList manufacturers(const ItemKind &kind);
    // The line windows' list: every supplier name, then the manufacturers not among
    // them (for EPIs also those of `retornoepi`), sorted.
    QStringList manufacturersWithSuppliers(const ItemKind &kind);

    // The numbered units of the lines, keyed by item code: invoice, supplier, code.
    struct Unit {
        QString patrimonio, descricao;
        QDate dtDevolucao;
    };
    QHash<QString, QList<Unit>> units(const ItemKind &kind, const QString &notaFiscal, const QString &fornecedor,
                                      QString *error = nullptr);

    // A saved line's panel closed by "Fecha": the line stored and the difference
    // against the stored line booked (old quantity out of the old location, new into
    // the new), in one transaction; a refusal books nothing.
    Outcome saveLine(const ItemKind &kind, int contador, const LineEdit &e);
    // "Exclui item selecionado": the row and its stock in one transaction.
    Outcome deleteLine(const ItemKind &kind, int contador);

private:
    QSqlDatabase m_db;
};

} // namespace tav::purchases
