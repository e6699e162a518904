#pragma once
// The one rule by which stock moves: an item's stock is kept twice, as the total
// `Quantidade` of its catalogue row and split over the storage locations in the
// kind's per-location table. A movement changes both by the same quantity, in one
// transaction, by relative updates, so workstations moving the same item at once
// never overwrite each other. Every stock-moving window goes through here.
#include "data/ItemKind.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

namespace tav {

struct StockResult {
    bool ok = false;
    QString error; // for the user; empty when ok
    bool insufficient = false; // retiraDoLocal: the location holds less than asked
    double saldo = 0;          // retiraDoLocal: what the location held
    explicit operator bool() const { return ok; }
    static StockResult success() { return {true, {}}; }
    static StockResult failure(const QString &e) { return {false, e}; }
};

struct StockItem {
    bool found = false;
    QString codigo, nome, localizacao;
    double quantidade = 0; // a NULL total reads 0
};

struct LocationStockRow {
    QString local;
    double quantidade = 0;
    QString observa;
};

struct BalanceCheck {
    bool ok = false;       // both figures could be read
    QString error;
    bool itemFound = false;
    double total = 0;      // the catalogue's Quantidade
    double somaLocais = 0; // sum over every per-location row
    bool balanced = false; // equal once both are rounded to 4 decimals
};

class StockService {
public:
    explicit StockService(QSqlDatabase db) : m_db(std::move(db)) {}

    // MovimentaEstoque: q (positive in, negative out) into location `local`:
    // catalogue total and the (code, local) row, the row created when missing.
    // Refused when the item has no catalogue row.
    StockResult movimentaEstoque(const ItemKind &kind, const QString &codigo,
                                 const QString &local, double q);
    // A move between two locations: the origin loses q, the destination gains q,
    // the total is unchanged.
    StockResult transfereLocal(const ItemKind &kind, const QString &codigo,
                               const QString &origem, const QString &destino, double q);

    // The same steps for a caller that records its own rows in a transaction it
    // already opened on this connection (a delivery and its stock together).
    // Returns false with *err set on a database error, or with *refusal set when
    // the movement is refused; the caller rolls back.
    static bool movimentaEstoqueIn(QSqlDatabase db, const ItemKind &kind, const QString &codigo,
                                   const QString &local, double q, QSqlError *err,
                                   QString *refusal);
    // Takes q (> 0) out of `local` only when SaldoNoLocal there is at least q; the
    // check and the movement run under the same row locks, so two workstations
    // cannot both take the last units. Refused with `insufficient` set otherwise.
    StockResult retiraDoLocal(const ItemKind &kind, const QString &codigo, const QString &local, double q);
    // The same inside the caller's transaction; *saldo gets the quantity found.
    static bool retiraDoLocalIn(QSqlDatabase db, const ItemKind &kind, const QString &codigo,
                                const QString &local, double q, QSqlError *err, QString *refusal,
                                bool *insufficient, double *saldo);
    // The location's registry row in share mode, so a deletion or rename of it
    // cannot interleave with the movement. Without a registry row only an existing
    // stock row of the item may move (*refusal set otherwise); the empty name moves.
    static bool lockLocationIn(QSqlDatabase db, const ItemKind &kind, const QString &codigo,
                               const QString &local, QSqlError *err, QString *refusal);
    static bool moveLocationRowIn(QSqlDatabase db, const ItemKind &kind, const QString &codigo,
                                  const QString &local, double q, QSqlError *err);
    // A move between two locations inside the caller's transaction: the catalogue
    // row is locked first (as every movement), then, with checkOrigin, the origin's
    // row, and the move is refused with *insufficient set when q is greater than
    // what the origin holds (*saldo gets it; no row holds 0). The total is unchanged.
    static bool transfereLocalIn(QSqlDatabase db, const ItemKind &kind, const QString &codigo,
                                 const QString &origem, const QString &destino, double q, bool checkOrigin,
                                 QSqlError *err, QString *refusal, bool *insufficient = nullptr,
                                 double *saldo = nullptr);

    // SaldoNoLocal: the quantity at (code, local); 0 when there is no row;
    // nullopt when the database could not be read.
    std::optional<double> saldoNoLocal(const ItemKind &kind, const QString &codigo,
                                       const QString &local);
    // TotalizaLocais: the sum over every row of the item in the kind's table
    // (every location, hidden ones too); 0 without rows.
    std::optional<double> totalizaLocais(const ItemKind &kind, const QString &codigo);
    // The balance check: the catalogue total against TotalizaLocais, both rounded
    // to four decimals (half to even).
    BalanceCheck verificaEquilibrio(const ItemKind &kind, const QString &codigo);

    StockItem item(const ItemKind &kind, const QString &codigo);
    // Every per-location row of the item, by location name (the tables, unfiltered).
    std::optional<QList<LocationStockRow>> linhas(const ItemKind &kind, const QString &codigo);

    // Stock adjustment: the catalogue total becomes `digitado`, applied as the
    // change against `mostrado` (the value the window showed), so a movement made
    // meanwhile by another workstation is kept. Only the total changes.
    StockResult ajustaTotal(const ItemKind &kind, const QString &codigo, double mostrado,
                            double digitado);

    // The counted stock of an item: the total becomes `contado`, and the row of the
    // item's default location (`Localizacao`) becomes `contado` minus every other
    // location, so the locations add up to the total again; the row is made when
    // missing and may go negative. One transaction under the catalogue row's lock;
    // on success `saldo` holds the total stored.
    StockResult acertaEstoque(const ItemKind &kind, const QString &codigo, double contado);

    QSqlDatabase database() const { return m_db; }

private:
    QSqlDatabase m_db;
};

// Round half to even at 4 decimals, as the balance check compares.
double roundTo4(double v);
// 1234.5 -> "1,234.500": thousands ",", decimal ".", exactly three decimals.
QString formatQuantity3(double v);

} // namespace tav
