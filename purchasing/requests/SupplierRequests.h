#pragma once
// Requests to suppliers or to a central store: the numbered header `regrequisita`
// and its lines `requisita`, with the supply figures computed from purchases
// (data module's supply rule, counting any supplier here). Numbers come from the
// atomic counter; every recording of more than one row is one transaction.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "purchasing/core/NumberedDocument.h"

namespace tav::requests {

struct RequestHeader : numbered::HeaderKey {
    QString fornecedor, pedido, aplicabilidade, formapagto, observacao;
    QString nomeFornece; // read only
};

struct RequestLine : numbered::LineKey {
    QString fornecedor, codigo, tipo, pedido, observacao;
    std::optional<double> qtdade;
    double vlpagar = 0;
    QDate dtEntrega;
    // Read only, computed when the line is read.
    QString nomeItem, nomeFornecedor;
    double qtdFornece = 0;
    QDate dataFornece;
    int atraso = 0;
    bool recebido = false;
};

using Outcome = numbered::Outcome;

// "123" -> "00123", "" -> "00000" (the editor pads an empty box too).
QString padSupplier(const QString &code);
// "15" -> "00000015".
QString padItem(const QString &code);

class SupplierRequests {
public:
    explicit SupplierRequests(QSqlDatabase db) : m_db(std::move(db)) {}

    // SeqRequisita is "S": numbers are taken from NumeroRequisita.
    bool sequential();
    // Takes the next request number (spent even when the request is never saved).
    Outcome novoNumero();

    QList<RequestHeader> cabecalhos(QString *error = nullptr);
    std::optional<RequestHeader> cabecalho(int numero);
    // Inserts (isNew) or updates the header. A new number already in use is refused
    // with `exists` set: the window then moves to that request.
    Outcome salvaCabecalho(const RequestHeader &h, bool isNew);
    // The header and all its lines, in one transaction.
    Outcome excluiSolicitacao(int numero);
    // AtualizaLista: the distinct stored applications and payment methods, ascending.
    QStringList aplicacoes();
    QStringList formasPagamento();

    // Supplier name by the padded code; nullopt when not registered.
    std::optional<QString> nomeFornecedor(const QString &paddedCode);
    // Item name and last purchase value in the kind's catalogue; nullopt when missing.
    struct Item { QString nome; double ultimoValor = 0; };
    std::optional<Item> item(const QString &tipo, const QString &codigo);

    // A new line of request `h`: kind "E", the header's supplier and order number
    // (or the request number as text when the header has none).
    static RequestLine novaLinha(const RequestHeader &h);
    // Stores the line (insert when autoNumero is 0); a line without a kind gets "E".
    Outcome gravaLinha(RequestLine &line);
    Outcome excluiLinha(int autoNumero);
    // The clean-up when the editor closes, one statement: lines without code, kind
    // or quantity, or with quantity 0, go; negative quantities stay.
    Outcome limpaLinhas(int numero);
    // The request's lines with their figures (any supplier's purchases count).
    QList<RequestLine> linhas(int numero, QString *error = nullptr);

    // Acerto2: lines of the header's supplier without an expected date get its date.
    bool acerto2(int numero, const QDate &data, const QString &fornecedor);
    // Acerto3: lines without a supplier get their header's, one statement for all.
    bool acerto3();
    // CarregaAReceber: every line supplied below what it asked, by expected date and
    // supplier; codigo "00000000" or empty for all items. A fixed number of statements.
    QList<RequestLine> aReceber(const QString &codigo, QString *error = nullptr);

private:
    QList<RequestLine> readLines(const QString &where, const QVariantMap &binds, QString *error);
    QSqlDatabase m_db;
};

} // namespace tav::requests
