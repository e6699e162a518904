#pragma once
// The recordings of the employee registry that reach beyond the employee's own row:
// the number change, carried to every table that records the employee, and the
// deletion, refused while anything in the movement tables names him. No widgets; the
// window asks its questions and shows the messages below.
#include "registries/core/KeyChange.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tav::employees {

inline const QString kMatriculaJaCadastrada = QStringLiteral("Matrícula já cadastrada!");
inline const QString kRestricaoExclusao = QStringLiteral("Empregado possui restrição para exclusão.");

// The tables whose `Matricula` follows a number change, in order. `emprestimos` is
// left out: its number is a borrower of a related company, not our employee.
const QList<keychange::Target> &numberTargets();
// empregados first (its row locked FOR UPDATE), then numberTargets().
keychange::Plan numberChangePlan();

// One count of the deletion guard: rows of `table` whose Matricula is the employee's.
struct GuardCount {
    QString table;
    QString column; // the counted column
};
const QList<GuardCount> &deletionGuard();

struct NumberChange {
    enum Outcome { Unchanged, Changed, Duplicate, NotFound, Failed };
    Outcome outcome = Failed;
    QString antes;  // the number before
    QString depois; // the new number, padded and cleaned
    QString error;  // Failed: the database's message
    qint64 rowsChanged = 0;
};

class EmployeeRecords {
public:
    explicit EmployeeRecords(QSqlDatabase db) : m_db(std::move(db)) {}

    // "Altera" once the user said yes: the typed number goes through the number rule
    // (no message here: the window shows it while normalising the edit); equal to the
    // number before it is no change. Otherwise the employee row and every table of
    // the list change in one transaction; a number another employee has refuses and
    // nothing moves. Test hook: see keychange::run.
    NumberChange changeNumber(const QString &antes, const QString &typed,
                              const std::function<bool(int)> &afterStatement = {});

    // Sum of the guard's counts for the number; -1 (and *error) when a count fails.
    qint64 restrictionCount(const QString &matricula, QString *error = nullptr);

    enum class DeleteOutcome { Deleted, Restricted, NotFound, Failed };
    // "Excluir" once the user said yes: under the employee row locked FOR UPDATE the
    // guard is counted again; with nothing found his item blocks and his row go, all
    // in one transaction. A recording holds that row LOCK IN SHARE MODE, so a
    // movement either lands before the count (and refuses) or finds him gone.
    // Test hook: afterGuard runs once the counts passed, before the deletes.
    DeleteOutcome deleteEmployee(const QString &matricula, QString *error = nullptr,
                                 const std::function<void()> &afterGuard = {});

private:
    QSqlDatabase m_db;
};

} // namespace tav::employees
