#pragma once
// Transfers of stock to other warehouses: the numbered header `regtransfere` and its
// lines `transferencia`. Every saved line with a code, a kind and a quantity is
// deducted from stock exactly once, booked in the same transaction as the line row
// (an insert deducts, a change gives the stored line back and deducts the new one,
// a deletion gives it back), so stock matches the lines even when a workstation
// stops with the editor open.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "purchasing/core/NumberedDocument.h"

namespace tav::report {
struct Report;
}

namespace tav::transfers {

struct TransferHeader : numbered::HeaderKey {
    QString destinatario, endereco, nfOrigem, fornecedor, observacao;
    QString nomeFornece; // read only
};

struct TransferLine : numbered::LineKey {
    QString codigo, tipo, local, nfOrigem, fornecedor, observacao;
    std::optional<double> qtdade;
    // Read only, from the catalogue of the line's kind (empty when not found).
    QString nomeItem, ncm, nomeFornece;
    bool itemFound = false;
    double estoque = 0; // the catalogue total now; a saved line is already deducted
    double valor = 0;   // the current UltimoValor
    double total() const { return qtdade.value_or(0) * valor; }
    // A line that moves stock: code, kind and a quantity other than 0.
    bool books() const;
};

using Outcome = numbered::Outcome;

struct DoneFilter {
    bool todo = true;      // every date
    QDate de, ate;
    QString destinatario;  // empty or starting with "Todos": every destination
    QString tipo;          // "F", "E", "I"; empty: every kind
};

struct DoneRow {
    int numero = 0;
    QDate data;
    QString destinatario, endereco, codigo, tipo, nomeItem;
    double qtdade = 0, valor = 0;
    double total() const { return qtdade * valor; }
};

struct Destination {
    QString destinatario, endereco;
};

class WarehouseTransfers {
public:
    explicit WarehouseTransfers(QSqlDatabase db) : m_db(std::move(db)) {}

    bool sequential(); // SeqTransfere is "S"
    Outcome novoNumero(); // NumeroTransfere + 1, spent even when unused

    QList<TransferHeader> cabecalhos(QString *error = nullptr);
    std::optional<TransferHeader> cabecalho(int numero);
    // Inserts (isNew) or updates. A new number in use is refused with `exists`.
    Outcome salvaCabecalho(const TransferHeader &h, bool isNew);

    // A new line: kind "E", the header's supplier and origin invoice.
    static TransferLine novaLinha(const TransferHeader &h);
    // Saves the line and books its stock change, one transaction. A line that books
    // without an origin location is refused ("Local de armazenagem não informada!").
    Outcome gravaLinha(TransferLine &line);
    // Deletes the line and gives its stock back, one transaction.
    Outcome excluiLinha(int autoNumero);
    // Lines that book nothing (no code, kind or quantity) go when the editor closes.
    Outcome limpaLinhas(int numero);
    QList<TransferLine> linhas(int numero, QString *error = nullptr);
    // Gives every line back and deletes them with the header, one transaction.
    Outcome excluiTransferencia(int numero);
    // DUPLICAR: copies the lines of transfer `referencia` (typed text) into `numero`,
    // deducting each again, one transaction; refusals as the window shows them.
    Outcome duplica(int numero, const QString &referencia);

    // The destination list: stored (destination, address) pairs matching `busca`
    // (empty: all), plus, with adicionaLocais, location names never used, no address.
    QList<Destination> destinos(const QString &busca, bool adicionaLocais, QString *error = nullptr);
    QStringList destinatarios(); // distinct, ascending

    // Transfers done: the lines of every header, by destination then date.
    QList<DoneRow> realizadas(const DoneFilter &f, QString *error = nullptr);

    // The storage location names, ascending.
    QStringList locais();
    struct Item { QString nome, ncm; double quantidade = 0; };
    std::optional<Item> item(const QString &tipo, const QString &codigo);
    std::optional<QString> nomeFornecedor(const QString &codigo);

    // The transfer form: company as sender, the destination, the lines grouped
    // each time the kind changes, the signature area.
    report::Report ficha(const TransferHeader &h, const QList<TransferLine> &lines);
    // Transfers done, grouped by destination.
    report::Report relatorioRealizadas(const QList<DoneRow> &rows, const QString &periodo);

private:
    QSqlDatabase m_db;
};

} // namespace tav::transfers
