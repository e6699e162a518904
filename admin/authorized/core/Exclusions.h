#pragma once
// "Exclusões": every movement of one employee or one item code deleted, in one
// transaction, so that the registry's own delete checks can then let it go.
// Employees: every pending row of a registered item (EPIs, tools, misc items under
// no term) goes back to its catalogue and location first; a loan's write-off under
// the same number is a related company's and stays. Items: EPIs and tools give their
// pending quantities back to the catalogue, then their location rows go with the
// rest; misc items give nothing back.
#include "admin/authorized/core/CodeLookup.h"

#include <QSqlDatabase>
#include <QString>

namespace tav::authorized {

struct ExclusionOutcome {
    bool ok = false;
    QString message; // the closing message, or the database's text
    int returned = 0; // pending rows given back to stock (employees)
};

class Exclusions {
public:
    explicit Exclusions(QSqlDatabase db) : m_db(std::move(db)) {}

    ExclusionOutcome processar(CodeKind kind, const QString &code);

    // With "Além do histórico excluir ...": the employee or item itself, through its
    // registry's deletion (which refuses while anything still names it). Empty when
    // deleted; the refusal or error otherwise.
    QString deleteRecord(CodeKind kind, const QString &code);

private:
    ExclusionOutcome employee(const QString &matricula);
    ExclusionOutcome item(CodeKind kind, const QString &codigo);

    QSqlDatabase m_db;
};

} // namespace tav::authorized
