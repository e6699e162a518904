#pragma once
// What employees hold, as the return windows list it: the return screen's three
// lists read page by page (keyset pages in the list's order, one statement a page
// with the names and useful life joined), the chosen-rows list of one employee and
// the look-up of a custody row by its custody-term number.
#include "data/ItemKind.h"
#include "returns/core/ReturnRecorder.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tav::returns {

inline const QString kTodos = QStringLiteral("00000000");

struct HoldingRow {
    CustodyRow row;
    QString nomeEmpregado, nomeItem;
    QVariant vidaPadrao; // the catalogue's useful life
    int vidaUso = 0;     // DiasEntre(today, delivery date)
    int vidaResta = 0;   // the row's own life minus the days in use, 0 without a life
};

// Where a page ends, to read the next one after it.
struct HoldingKey {
    QDate data;
    QString matricula, codigo;
    int contador = 0;
};

class HoldingsQuery {
public:
    explicit HoldingsQuery(QSqlDatabase db) : m_db(std::move(db)) {}

    // Rows held of returnable items (Consumivel other than "S"; misc items only under
    // a term), newest delivery first, then code (every employee: then employee and
    // code); matricula kTodos lists every employee. `after` continues a list.
    // nullopt when the statement failed.
    std::optional<QList<HoldingRow>> page(const ItemKind &kind, const QString &matricula, int limit,
                                          const std::optional<HoldingKey> &after = std::nullopt);
    std::optional<qint64> count(const ItemKind &kind, const QString &matricula);
    // The list's first row of the employee and item (the item filter); nullopt when none.
    std::optional<HoldingRow> first(const ItemKind &kind, const QString &matricula, const QString &codigo);
    static HoldingKey keyOf(const HoldingRow &r);

    // The chosen-rows window's lines of one employee: returnable items (misc items
    // with a positive quantity, with or without a term), by item name and asset number.
    struct Line {
        CustodyRow row;
        QString nome;
        QString text; // "dd/mm/yyyy hh:mm code name asset (location)"
    };
    std::optional<QList<Line>> linhasEscolha(const ItemKind &kind, const QString &matricula);

    // The return by custody-term number: the term's register row (misc items: the
    // first issued row under that number), then the first custody row of the term's
    // employee with that item.
    struct TermLookup {
        QString error;       // the message of the first step that failed; empty when found
        QString matricula;   // the term's employee
        QString nomeEmpregado;
        QString nomeItem;
        CatalogueItem item;
        CustodyRow row;
    };
    TermLookup porTermo(const ItemKind &kind, int termo, const QString &codigo);

private:
    QSqlDatabase m_db;
};

} // namespace tav::returns
