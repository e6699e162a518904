#pragma once
// A holder of a related company who returns a lent item as irrecoverable leaves an
// `irrecuperavel` row just like an employee's write-off. This is the one condition
// that tells them apart, so custody reports, employee deletions, merges and number
// changes never count a loan's write-off against an employee who shares the number:
// the row is a loan's when a loan of the same item, kind and holder number, under the
// entity the row names in `Unidade`, came back irrecoverable on the row's `Data`.
#include <QSqlDatabase>
#include <QString>

namespace tav::loanwriteoffs {

// An SQL condition (no parameters) true for the rows of `irrecuperavel`, under the
// alias given, that are a loan's write-off. The alias must be a plain identifier.
QString isLoanWriteOff(const QString &alias);
// Its negation: the write-offs that belong to employees.
QString isEmployeeWriteOff(const QString &alias);

} // namespace tav::loanwriteoffs
