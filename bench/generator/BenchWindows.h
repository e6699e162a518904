#pragma once
// What the benchmarks of windows share (they link the windows; this file only names
// them): the timed opening of a window and the data module opened for it.
#include "bench/generator/BenchCommon.h"
#include "data/module/DataModule3.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace tav::bench {

// The milliseconds of `runs` openings: make() builds the window, which is shown and its
// events processed; then, untimed, after(w) and the window deleted.
template <class Make, class After>
std::vector<double> timedOpenings(int runs, Make make, After after)
{
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        auto *w = make();
        w->show();
        QCoreApplication::processEvents();
        v.push_back(ms(t));
        after(w);
        delete w;
    }
    return v;
}
template <class Make>
std::vector<double> timedOpenings(int runs, Make make)
{
    return timedOpenings(runs, make, [](auto *) {});
}

// The data module on db, its error printed.
inline bool openModule(dm::DataModule3 &module)
{
    QString err;
    if (!module.open(&err)) {
        std::fprintf(stderr, "data module: %s\n", qPrintable(err));
        return false;
    }
    return true;
}

} // namespace tav::bench
