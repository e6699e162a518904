#pragma once
// The generator's releases side: foremen and their crews (some members dismissed),
// owed tool and misc rows, consumed and open releases and release requests.
#include <QDate>
#include <QSqlDatabase>

namespace tav::bench {

// Set-based over the employees and catalogues already loaded; deterministic. Throws
// std::runtime_error on a failed statement; prints "rows <table>: <n>" for its tables.
void generateReleases(QSqlDatabase db, const QDate &today);

} // namespace tav::bench
