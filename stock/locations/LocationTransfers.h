#pragma once
// Moves of stock between two storage locations of the store, recorded in
// `transfloc`: the list with its filters, a new move, the correction and the
// deletion of a recorded move, and the rows of the printed list. Each recording
// is one transaction with its `transfloc` row; the total of the item never moves.
#include "data/ItemKind.h"
#include "shell/reporting/ReportHeader.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <memory>
#include <optional>

namespace tav {
namespace dm {
class Dataset;
}
namespace report {
struct Report;
}

// The kind as the window's lists name it: "EPI", "Ferramenta", "Item diverso".
namespace transferkinds {
const ItemKind *fromText(const QString &text); // nullptr for "Todos os tipos" and anything else
QString textOf(const QString &letter);         // "E" -> "EPI"; empty for anything else
} // namespace transferkinds

struct TransferFilter {
    QDate de, ate;         // both valid: Data between them, both included
    QString tipo;          // "Todos os tipos", "EPI", "Ferramenta", "Item diverso"
    QString origem, destino; // empty: any
};

struct TransferRecord {
    int contador = 0;
    QDate data;
    QTime hora;
    QString codigo, tipo;
    double quantidade = 0;
    QString origem, destino, motivo;
    bool sameAs(const TransferRecord &o) const; // every stored column, as the server compares texts
};

struct TransferItem {
    bool found = false;
    QString codigo, nome, unidade, localizacao;
    QByteArray foto;
};

struct TransferOutcome {
    bool ok = false;
    QString message;        // for the user when not ok
    bool insufficient = false; // the origin holds less than the move takes
    bool changed = false;   // the recorded row was changed or deleted meanwhile
    double saldo = 0;       // insufficient: what the origin held
    int contador = 0;       // new move: the row's number
    explicit operator bool() const { return ok; }
};

class LocationTransfers {
public:
    explicit LocationTransfers(QSqlDatabase db);
    ~LocationTransfers();

    // FiltraTransferencias: the list, read page by page, ordered by Data, Hora, codigo,
    // with the item's Nome and Unidade from the catalogue of its kind.
    dm::Dataset *list();
    bool filtra(const TransferFilter &filter, QString *error = nullptr);
    const TransferFilter &filter() const { return m_filter; }

    TransferItem item(const ItemKind &kind, const QString &codigo);
    // SaldoNoLocal: the row's quantity, 0 without row (and when it cannot be read).
    double saldo(const ItemKind &kind, const QString &codigo, const QString &local);
    // What location `local` held before the recorded move: now + its quantity at
    // the origin, - it at the destination.
    static double antesDaTransferencia(double agora, const TransferRecord &r, const QString &local);

    // A new move; the origin is checked again under its row lock, so a quantity
    // greater than the origin holds is refused however it was shown.
    TransferOutcome transfere(const ItemKind &kind, const QString &codigo, const QString &origem,
                              const QString &destino, double quantidade, const QDate &data, const QTime &hora,
                              const QString &motivo);
    std::optional<TransferRecord> registro(int contador);
    // The correction: undo the row as stored, write the edited row, apply it, in one
    // transaction. `lido` is the row as the window loaded it: when the stored row
    // differs (or is gone) nothing is written and `changed` is set.
    TransferOutcome altera(const TransferRecord &lido, const TransferRecord &editado);
    TransferOutcome exclui(const TransferRecord &lido);

    // The printed list "Relato" over the rows of the filter, header left to the caller.
    // When its read fails, *error holds the database's message and the list is empty.
    report::Report relatorio(const TransferFilter &filter, QString *error = nullptr);
    // Its key in the header rule: a missing row is made with the fixed code and date.
    static reporting::ReportKey chaveRelatorio();

private:
    TransferOutcome corrige(const TransferRecord &lido, const TransferRecord *editado);
    QSqlDatabase m_db;
    std::unique_ptr<dm::Dataset> m_list;
    TransferFilter m_filter;
};

// "#,0" or "#,0.000": thousands separators, three decimals only with a fraction.
QString transferQuantityText(double v);

} // namespace tav
