/*
 * Maps a loan's three term and return columns to one of four states, as SQL text and on fetched
 * values; the two functions must change together, or a query and its rows would disagree.
 */
#include "loans/core/LoanStates.h"

namespace tav::loans {

QString stateCondition(LoanState state, const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    switch (state) {
    case LoanState::Lent:
        return QStringLiteral("(%1NumResp IS NULL AND %1DataDevol IS NULL AND %1NumDevol IS NULL)").arg(a);
    case LoanState::Termed:
        return QStringLiteral("(%1NumResp IS NOT NULL AND %1DataDevol IS NULL AND %1NumDevol IS NULL)").arg(a);
    case LoanState::Returned:
        return QStringLiteral("(%1DataDevol IS NOT NULL AND %1NumDevol IS NULL)").arg(a);
    case LoanState::Closed:
        break;
    }
    return QStringLiteral("(%1NumDevol IS NOT NULL)").arg(a);
}

// Tests the latest step first: with NumResp and DataDevol set and NumDevol null the answer is
// Returned, not Termed.
LoanState stateOf(const QVariant &numResp, const QVariant &dataDevol, const QVariant &numDevol)
{
    if (!numDevol.isNull())
        return LoanState::Closed;
    if (!dataDevol.isNull())
        return LoanState::Returned;
    if (!numResp.isNull())
        return LoanState::Termed;
    return LoanState::Lent;
}

} // namespace tav::loans
