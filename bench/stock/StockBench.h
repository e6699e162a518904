#pragma once
// Benchmark of the stock windows on the benchmark database: the minimum-stock
// computation against the same statements through the mariadb client, the
// inventory build, the purchase history per keystroke, the opening of the moves
// window, and workstations moving one item between three locations at once.
#include "bench/generator/BenchMain.h"
#include "data/Db.h"

#include <QString>
#include <cstdio>

namespace tav::bench {

struct StockBenchOptions : WorkstationOptions {
    QString client = QStringLiteral("mariadb"); // empty: no client figures
    int moves = 500;
    bool windows = true;  // time the opening of the moves window (needs a QApplication)
};

bool runStockBench(QSqlDatabase db, const db::Params &params, const StockBenchOptions &o, std::FILE *out);

// One workstation of the concurrency figure: `moves` new moves, corrections and
// deletions of the item between the three locations. Prints nothing; returns the
// moves it made and the new moves that drove their origin below 0.
struct MoveTally {
    int done = 0, refused = 0, errors = 0, negative = 0;
};
MoveTally transferWorker(const db::Params &params, const QString &connection, quint64 seed, int moves);

// The item and the three locations the concurrency figure moves.
inline const char *kBenchItem = "29999999";
} // namespace tav::bench
