/*
 * Keeps one process-wide list of close callbacks, each tied to an owner through a QPointer, and
 * runs them on request. Entries of destroyed owners are pruned at the next use of the list, so an
 * owner need not unregister before it dies.
 */
#include "shell/helpers/OpenQueries.h"

#include <QPointer>
#include <QSqlQueryModel>
#include <QVector>

namespace tav {

namespace {
struct Entry {
    QPointer<QObject> owner;
    std::function<void()> close;
};

QVector<Entry> &entries()
{
    static QVector<Entry> list;
    return list;
}

void prune()
{
    auto &list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry &e) { return e.owner.isNull(); }),
               list.end());
}
} // namespace

void OpenQueries::add(QObject *owner, std::function<void()> close)
{
    if (!owner || !close)
        return;
    prune();
    entries().push_back({owner, std::move(close)});
}

void OpenQueries::add(QSqlQueryModel *model)
{
    add(model, [model] { model->clear(); });
}

void OpenQueries::remove(QObject *owner)
{
    auto &list = entries();
    // One owner may hold several entries, since add does not merge repeats; all of them go here.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [owner](const Entry &e) { return e.owner.isNull() || e.owner == owner; }),
               list.end());
}

int OpenQueries::count()
{
    prune();
    return int(entries().size());
}

void FechaConsultas()
{
    prune();
    // A copy: a close may register or remove entries.
    const QVector<Entry> list = entries();
    for (const Entry &e : list) {
        // An earlier close in this loop may have destroyed this owner, and its callback could then
        // touch a dead object.
        if (e.owner.isNull())
            continue;
        try {
            e.close();
        } catch (...) {
        }
    }
}

} // namespace tav
