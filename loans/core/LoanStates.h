#pragma once
// A loan has no status column: its state is read from its term and return columns.
// These four conditions are the only place that reading is written; they cover every
// row and no row meets two of them, so a loan is never listed both for cancel and for
// return, and a returned loan in neither.
//   lent, no term:      NumResp, DataDevol and NumDevol null  (may be cancelled)
//   termed:             NumResp set, DataDevol and NumDevol null  (may be returned)
//   returned:           DataDevol set, NumDevol null  (waits for its return term)
//   closed:             NumDevol set  (history only)
// A numbered unit counts as lent while a loan of it has DataDevol null.
#include <QDate>
#include <QString>
#include <QVariant>

namespace tav::loans {

enum class LoanState { Lent, Termed, Returned, Closed };

// The condition for `state` on the loan columns, under `alias` ("" for none).
QString stateCondition(LoanState state, const QString &alias = QString());
// The same reading on values fetched from a row (a null QVariant is a null column).
LoanState stateOf(const QVariant &numResp, const QVariant &dataDevol, const QVariant &numDevol);

} // namespace tav::loans
