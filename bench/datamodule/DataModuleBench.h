#pragma once
// Benchmark of the data module: opening it on a large and on an empty database,
// scrolling a catalogue and a custody dataset, posting into the delivery history at
// two sizes, and the memory it takes. Prints one "name: value unit" line per figure.
#include <QSqlDatabase>
#include <cstdio>

namespace tav::bench {

struct DataModuleBenchOptions {
    int runs = 5;                // runs per figure; the median is printed
    int smallHistoryRows = 10000; // rows of `historicoenvios` in the small case
    int scrollPages = 20;
};

// `large` holds the generated data; `empty` a database fresh from the creation
// scripts (its `historicoenvios` is filled to the small size for the post figure).
bool runDataModuleBench(QSqlDatabase large, QSqlDatabase empty, const DataModuleBenchOptions &o, std::FILE *out);

} // namespace tav::bench
