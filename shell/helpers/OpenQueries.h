#pragma once
// FechaConsultas: windows register the queries they keep open; before another window
// opens, the main window closes them all so every window starts with fresh data.
#include <QObject>
#include <functional>

class QSqlQueryModel;

namespace tav {

class OpenQueries {
public:
    // close runs at the next FechaConsultas while owner lives; the entry goes with owner.
    static void add(QObject *owner, std::function<void()> close);
    // A query model of a window: cleared by FechaConsultas.
    static void add(QSqlQueryModel *model);
    static void remove(QObject *owner);
    static int count();
};

// Closes every registered query in registration order; a failing close is ignored.
void FechaConsultas();

} // namespace tav
