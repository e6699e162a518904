/*
 * Builds the SQL conditions that separate write-offs of loans from those of employees.
 */
#include "data/LoanWriteOffs.h"

namespace tav::loanwriteoffs {

QString isLoanWriteOff(const QString &alias)
{
    // arg() replaces every %1, so the alias qualifies each column of the outer row.
    return QStringLiteral("EXISTS (SELECT 1 FROM emprestimos lwo WHERE lwo.Codigo = %1.Codigo AND lwo.Tipo = %1.Tipo "
                          "AND lwo.Matricula = %1.Matricula AND lwo.Empresa = %1.Unidade AND lwo.Irrecuperavel = 'S' "
                          "AND lwo.DataDevol = %1.Data)")
        .arg(alias);
}

QString isEmployeeWriteOff(const QString &alias)
{
    // EXISTS is never null, so a row with an empty `Unidade` counts as an employee's.
    return QStringLiteral("NOT ") + isLoanWriteOff(alias);
}

} // namespace tav::loanwriteoffs
