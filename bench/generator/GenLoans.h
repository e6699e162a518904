#pragma once
// The loans of the benchmark database: the entities of the holders, closed quantity
// loans of unnumbered items up to about 20,000 loans, about 300 untermed loans over
// 60 holders (one holder with 200), 200 returned loans waiting for their return
// term, and the loan term counters past the numbers used.
#include <QDate>
#include <QSqlDatabase>

namespace tav::bench {

struct LoanDataSizes {
    double scale = 1.0;
    QDate today;
    int codesF = 0, codesE = 0, codesI = 0; // catalogue sizes; the second half is unnumbered
};

// Throws std::runtime_error naming the statement that failed.
void addLoanData(QSqlDatabase db, const LoanDataSizes &s);

} // namespace tav::bench
