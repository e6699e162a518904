#pragma once
// Items owed to employees: what a delivery could not hand over for lack of stock,
// kept per kind in ferramentasdep / epidep / insumosdep (no natural key; each row has
// its hidden `rid`). The lists of one employee or of everyone, dropping a row, and
// moving an owed row to a pending delivery once the stock covers it.
//
// A move is one transaction per owed row in the program's lock order: the location,
// the employee, the catalogue, the stock row (checked and taken there), then the owed
// row locked and compared with what was read, the pending row written and the owed row
// deleted. One quantity, the owed quantity rounded half to even, leaves the catalogue
// and the location and becomes the pending row. A row moved or dropped meanwhile is
// skipped; a failure keeps the row owed.
#include "data/ItemKind.h"
#include "deliveries/rules/AvailableUnits.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QTime>
#include <QVector>

namespace tav::deliveries {

// The owed table of a kind and its item column.
struct OwedTable {
    QString table;      // ferramentasdep / epidep / insumosdep
    QString itemColumn; // Ferramenta / EPI / Insumo
    bool hasCanteiro = false;
};
const OwedTable &owedTable(const ItemKind &kind);

struct OwedRow {
    qint64 rid = 0;
    QString matricula, codigo, ocorrencia, supervisor, canteiro, local;
    QString nome, nomeEmpregado; // item's and employee's names ('' when gone)
    double quantidade = 0;
    double noestoque = 0; // the item's total stock
    QDate data;
    QTime hora;
};

// An owed row to write (the kit delivery's short rows).
struct OwedEntry {
    QString matricula, codigo, ocorrencia, supervisor, canteiro, local;
    double quantidade = 0;
    QDate data;
    QTime hora;
};

class OwedItems {
public:
    explicit OwedItems(QSqlDatabase db) : m_db(std::move(db)) {}

    // filtra: the employee's owed rows of the kind. *ok false on a database error.
    QVector<OwedRow> doEmpregado(const ItemKind &kind, const QString &matricula, bool *ok = nullptr) const;
    // Every owed row of the kind, by employee number then item code (the mover's grid).
    // Columns: rid, Data, Hora, Matricula, nomeempreg, Codigo, nome, noestoque,
    // Quantidade, Ocorrencia, Local.
    BuiltQuery todasSql(const ItemKind &kind) const;
    QVector<OwedRow> todas(const ItemKind &kind, bool *ok = nullptr) const;
    OwedRow linha(const ItemKind &kind, qint64 rid) const; // rid 0 when gone

    // Drops one owed row; no stock moves. Rows deleted (0: already gone); -1 on an error.
    int exclui(const ItemKind &kind, qint64 rid, QString *error = nullptr) const;

    // Appends an owed row inside the caller's transaction.
    static bool insereIn(QSqlDatabase db, const ItemKind &kind, const OwedEntry &e, QSqlError *err);

    enum class MoveOutcome { Moved, NotEnoughStock, ItemMissing, EmployeeMissing, Gone, NothingToMove, Failed };
    struct MoveResult {
        MoveOutcome outcome = MoveOutcome::Failed;
        double quantidade = 0; // what left the stock (rounded)
        int contador = 0;      // the pending row written
        QString message;       // a database error or stock refusal
    };
    // One owed row to delivery, its own transaction; `agora` dates the pending row.
    MoveResult move(const ItemKind &kind, qint64 rid, const QDateTime &agora);

    struct MoveAllResult {
        int moved = 0, kept = 0, gone = 0;
        QStringList errors;
    };
    // Every owed row of the kind from the first (employee number, item code) to the
    // last: earlier rows take the stock first.
    MoveAllResult moveAll(const ItemKind &kind, const QDateTime &agora);

    // The owed quantity as it leaves the stock: rounded half to even.
    static double arredonda(double q);

private:
    QSqlDatabase m_db;
};

} // namespace tav::deliveries
