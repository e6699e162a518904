#pragma once
// "Modifica contrato": the contract recorded on movements corrected for a range of
// term numbers, for one employee in a period (his own contract with it), or for
// every employee from the contract of his registry.
#include "admin/authorized/core/CodeLookup.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tav::authorized {

enum class ConsumableFilter { All, NonConsumable, Consumable };

struct ContractOutcome {
    bool ok = false;
    QString message; // the closing message or the database's text
    qint64 rows = 0;
    int step = -1;   // the registry run: the statement that failed (0-based), -1 none
};

class Contracts {
public:
    explicit Contracts(QSqlDatabase db) : m_db(std::move(db)) {}

    // The contracts of the registry, (Contrato, Descricao), by code.
    QList<QPair<QString, QString>> list(bool *ok = nullptr) const;

    // Section 1: kind Tool, Epi or Misc; the custody table by its term number and the
    // delivery history by NumeroTermo, in one transaction. A null `consumivel` is
    // neither consumable nor not.
    ContractOutcome byTermRange(CodeKind kind, int first, int last, const QString &contrato, ConsumableFilter filter);

    // Section 2: the employee's own contract and his movements of the period (both
    // days included) in the eleven tables, one transaction; progress(table index) after
    // each table.
    static int periodTableCount();
    ContractOutcome employeePeriod(const QString &matricula, const QString &contrato, const QDate &de,
                                   const QDate &ate, const std::function<void(int)> &progress = {});

    // Section 3: the six tables set from each employee's registered contract (only
    // employees whose contract is not null; an empty one is written) for movements
    // dated from `from` on; with onlyEmpty only rows whose contract is null. Each
    // statement is atomic by itself; the first failure stops the run and is named.
    ContractOutcome fromRegistry(const QDate &from, bool onlyEmpty);

private:
    QSqlDatabase m_db;
};

} // namespace tav::authorized
