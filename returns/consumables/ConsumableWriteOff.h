#pragma once
// The write-off of consumables held by employees: one custody row for all or part
// of its quantity (used up, or back to stock as a pending return "Retorno baixa"),
// several whole rows of one employee, or one item for many employees. Each
// write-off is one transaction in the program's lock order: the location's
// registry row (share), the employee(s) (share), the catalogue row(s) FOR UPDATE,
// stock through StockService, then the custody rows FOR UPDATE by their counter,
// whose current quantity is what gets written off.
#include "data/ItemKind.h"
#include "returns/core/ReturnRecorder.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tav::returns {

inline const QString kRetornoBaixa = QStringLiteral("Retorno baixa");

// A custody row of a consumable with the two names the lists show.
struct ConsumableRow {
    CustodyRow row;
    QString nomeEmpregado, nomeItem;
};

// A list statement for a paged grid (the grid adds LIMIT/OFFSET).
struct ListStatement {
    QString sql;
    QVariantMap binds;
    QStringList headers; // captions of the shown columns; the counter follows them, hidden
};

// The three lists of the write-off window and the look-ups around them.
class ConsumableLists {
public:
    explicit ConsumableLists(QSqlDatabase db) : m_db(std::move(db)) {}

    // The kind's rows of consumable items (misc items under a term) held by the
    // employee, by code and date; kTodos: every employee, by employee, code, date.
    // `rows` is the list's count (conta), which picks the plan for every employee:
    // a long list walks the custody rows in index order and stops after a page; a
    // short one (few consumables held) starts from the consumable items and sorts
    // what they hold. Unknown (-1): a long list.
    static ListStatement lista(const ItemKind &kind, const QString &matricula, qint64 rows = -1);
    std::optional<qint64> conta(const ItemKind &kind, const QString &matricula);
    // The first row of the list with that employee and code (the code check).
    std::optional<int> primeira(const ItemKind &kind, const QString &matricula, const QString &codigo);
    // One custody row by its counter, with the names.
    std::optional<ConsumableRow> linha(const ItemKind &kind, int contador);
    // The multiple panel: the employee's rows in list order, at most `limit`.
    std::optional<QList<ConsumableRow>> linhasEmpregado(const ItemKind &kind, const QString &matricula, int limit = 100);
    // Every custody row of the item, whoever holds it, by employee (the one-item window).
    std::optional<QList<ConsumableRow>> detentores(const ItemKind &kind, const QString &codigo);

    // "code name dd/mm/yyyy" and "matricula name dd/mm/yyyy(local)".
    static QString textoMultipla(const ConsumableRow &r);
    static QString textoDetentor(const ConsumableRow &r);

private:
    QSqlDatabase m_db;
};

// "Baixar este item".
struct SingleWriteOff {
    const ItemKind *kind = nullptr;
    int contador = 0;
    QString matricula;     // the row's employee, as the list showed it
    QString codigo;
    double quantidade = 0; // to write off
    double held = 0;       // what the row held when the panel opened
    bool retornaEstoque = false;
    QString usuario;       // PResponsa
};

// The checks made before the confirmation, in their order.
struct WriteOffCheck {
    enum Result { Ok, Refused, Skip } result = Ok; // Skip: nothing to do, no message
    QString message;
    QString nomeEmpregado;
};

class ConsumableWriteOff {
public:
    explicit ConsumableWriteOff(QSqlDatabase db) : m_db(std::move(db)) {}

    WriteOffCheck confere(const SingleWriteOff &request);
    // The checks again, then the write-off in one transaction. A row gone meanwhile
    // is refused with no message; one holding less than asked now, with
    // "Quantidade superior a entrega!".
    Outcome baixa(const SingleWriteOff &request);
    // Whole rows of one employee, always consumed; rows gone or no longer his are skipped.
    Outcome baixaVarias(const ItemKind &kind, const QString &matricula, const QList<int> &contadores,
                        const QString &usuario);
    // Whole rows of one item for many employees, consumed; ends with "Baixa realizada!".
    Outcome baixaItem(const ItemKind &kind, const QString &codigo, const QList<int> &contadores,
                      const QString &usuario);

    static QString confirmaUma(const ItemKind &kind, const QString &nomeItem);
    static QString confirmaVarias(const ItemKind &kind, const QString &nomeEmpregado);
    static QString confirmaItem(const ItemKind &kind, const QString &codigo);
    static QString codigoNaoEncontrado(const ItemKind &kind); // the picker's unknown code

private:
    // The frame of the whole-row write-offs: the rows read unlocked first, then one
    // transaction where `lockHeads` takes the employee(s) and catalogue row(s), the
    // rows are locked FOR UPDATE, and each row still `kept` is written off in full.
    using HeadsLock = std::function<bool(const QHash<int, CustodyRow> &seen, QHash<QString, CatalogueItem> *items,
                                         QString *refusal, QSqlError *err)>;
    using RowKept = std::function<bool(const CustodyRow &now, const CustodyRow &seen)>;
    Outcome wholeRows(const ItemKind &kind, const QList<int> &contadores, const QString &usuario,
                      const HeadsLock &lockHeads, const RowKept &kept);
    bool writeRowIn(const ItemKind &kind, const CustodyRow &row, double q, const CatalogueItem *item, bool toStock,
                    const QString &usuario, QSqlError *err, QString *refusal);
    QSqlDatabase m_db;
};

} // namespace tav::returns
