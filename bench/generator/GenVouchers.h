#pragma once
// The vouchers (`vales`) of the benchmark database: see GenVouchers.cpp.
#include <QDate>
#include <QSqlDatabase>

namespace tav::bench {

struct VoucherCounts {
    double scale = 1.0;
    quint64 seed = 0;
    QDate today;
    int employees = 0;         // matriculas 00000001 ... of the generated employees
    int tools = 0, epis = 0, misc = 0; // item codes of each catalogue
};

// About 100k vouchers at scale 1.0; throws std::runtime_error when an insert fails.
void generateVouchers(QSqlDatabase db, const VoucherCounts &c);

} // namespace tav::bench
