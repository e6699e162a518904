#pragma once
// The key-change runner: gives a catalogue row (an item, an employee, a code of a
// small registry) a new key and carries it to every table that holds it, as ONE
// transaction. The parent row is locked first (FOR UPDATE); a new key that already
// belongs to another parent row refuses the change and nothing is written (one that
// only respells the old key in case or accents renames the row itself); any
// failing statement rolls the whole change back.
//
// The tables come from a declared list in code (never from input):
//
//     keychange::Plan plan;
//     plan.parentTable = "itens"; plan.parentKey = "Codigo";
//     plan.targets = {
//         {"aquisicoes", "Item", "Tipo", "F"},        // only the rows of kind "F"
//         {"estoquef", "Codigo"},                      // every row with the code
//         {"kit_epi", "EPI", {}, {}, "(`tipo` IS NULL OR `tipo` <> 'G')"}, // fixed extra condition
//     };
//     keychange::Result r = keychange::run(db, plan, "00000007", "00000042");
//     if (r.duplicate) warn("Ferramenta já cadastrada!");
//     else if (!r.ok) error(r.error);
//
// Several targets may name the same table with different columns (composicaoferr's
// Codigo and coditem). Runs through db::inTransaction, so a deadlock retries.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tav::keychange {

struct Target {
    QString table;
    QString codeColumn;
    QString kindColumn;   // empty: no kind restriction
    QString kindValue;    // the kind letter the rows must hold in kindColumn
    QString condition;    // an extra fixed condition written in code, or empty
};

// A row that must exist for the change to be made (the entity a holder moves to),
// read in share mode before the parent row, so its deletion waits for the change.
struct RequiredRow {
    QString table;
    QString column;
    QString value;
};

struct Plan {
    QList<RequiredRow> required;
    QString parentTable;
    QString parentKey;
    QString parentKindColumn; // when the parent table holds several kinds (rare); empty otherwise
    QString parentKindValue;
    QList<Target> targets;
};

struct Result {
    bool ok = false;
    bool duplicate = false; // the new key is taken: nothing changed
    bool notFound = false;  // the old key has no parent row: nothing changed
    int requiredMissing = -1; // index of the required row that is not there: nothing changed
    QString error;          // database error for the user
    qint64 rowsChanged = 0; // over every target (not the parent row)
};

// Renames oldKey to newKey in the parent table and every target. Test hook: when
// `afterStatement` is set it is called after each target statement with its index;
// returning false makes the run fail there (and roll back).
Result run(QSqlDatabase db, const Plan &plan, const QString &oldKey, const QString &newKey,
           const std::function<bool(int index)> &afterStatement = {});

// A registry's result from a run: its outcome (Duplicate, NotFound, Done or Error),
// the rows carried and the error for the user.
template <class RegistryResult>
RegistryResult &settle(RegistryResult &r, const Result &k)
{
    using Outcome = decltype(r.outcome);
    r.rowsMoved = k.rowsChanged;
    r.outcome = k.duplicate ? Outcome::Duplicate : k.notFound ? Outcome::NotFound : k.ok ? Outcome::Done : Outcome::Error;
    r.error = k.error;
    return r;
}

// The UPDATE statement of one target (with :novo, :antigo and, when used, :tipo).
QString statementFor(const Target &t);

} // namespace tav::keychange
