#pragma once
// The merge form of the key-change runner: every row recorded under an origin key
// (an employee number, an item code) is rewritten to a destination key that already
// exists, as ONE transaction. Both parent rows are locked FOR UPDATE in ascending key
// order, so two merges of the same pair, or a merge and a recording, wait for each
// other; the origin's parent row is deleted at the end when asked. Any failing
// statement rolls the whole merge back.
//
//     keychange::MergePlan plan;
//     plan.parentTable = "empregados"; plan.parentKey = "Matricula";
//     plan.targets = {{{"limite", "Matricula"}, {"Codigo"}},   // the destination's limit of a code stays
//                     {{"histepi", "Matricula"}}};
//     plan.deleteOrigin = true;
//     keychange::MergeResult r = keychange::merge(db, plan, "00000007", "00000042");
//
// A target row that would duplicate a unique key the destination already holds is
// the destination's to keep: the origin's colliding rows are deleted first, then the
// others rewritten (UPDATE IGNORE would also turn other errors into warnings).
#include "registries/core/KeyChange.h"

#include <QSqlError>
#include <QStringList>

namespace tav::keychange {

struct MergeTarget {
    Target target;
    // The other columns of a unique key that holds target.codeColumn; empty: none.
    QStringList uniqueWith;
};

// Rows of table whose valueColumn the origin and the destination both hold under
// codeColumn refuse the merge (an asset number both items have).
struct SharedValue {
    QString table;
    QString codeColumn;
    QString valueColumn;
};

struct MergePlan {
    QString parentTable;
    QString parentKey;
    QList<SharedValue> refuseShared;
    QList<MergeTarget> targets;
    bool deleteOrigin = false;
    // Runs after both parent rows are locked and before the targets (the stock moves
    // of an item merge, whose locks come before the movement rows'); false rolls back.
    std::function<bool(QSqlError *err)> beforeTargets;
};

struct MergeResult {
    bool ok = false;
    bool originMissing = false;      // nothing changed
    bool destinationMissing = false; // nothing changed
    QString sharedValue;             // the value both hold: refused, nothing changed
    QString error;                   // database error for the user
    qint64 rowsChanged = 0;          // target rows rewritten
    qint64 rowsDropped = 0;          // origin rows that collided with the destination's
};

// Test hook: afterStatement is called after each target with its index; false fails
// the merge there (and rolls it back).
MergeResult merge(QSqlDatabase db, const MergePlan &plan, const QString &origin, const QString &destination,
                  const std::function<bool(int index)> &afterStatement = {});

} // namespace tav::keychange
