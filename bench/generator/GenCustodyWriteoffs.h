#pragma once
// The irrecoverable write-offs' vouchers and the loans' write-offs of the benchmark
// database: see GenCustodyWriteoffs.cpp.
#include <QSqlDatabase>

namespace tav::bench {

// Throws std::runtime_error when a statement fails.
void addCustodyWriteoffData(QSqlDatabase db, double scale, int employees);

} // namespace tav::bench
