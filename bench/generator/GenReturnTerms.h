#pragma once
// What the return-term windows read besides the returns themselves: the "D" register
// row of every return term in the return histories (counters put past them), receipt
// numbers on part of the delivery history, and about 20,000 protocol entries (at scale
// 1.0) over the newest terms. Set-based and deterministic; run after the histories.
#include <QDate>
#include <QSqlDatabase>

namespace tav::bench {

// Throws std::runtime_error naming the statement that failed.
void addReturnTermData(QSqlDatabase db, double scale, const QDate &today);

} // namespace tav::bench
