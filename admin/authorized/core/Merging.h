#pragma once
// "Agrupar itens": an employee number or an item code merged into another that
// already exists, in one transaction (keychange::merge). Employees: every table of the
// number change, loans and their write-offs excepted (a related company's borrower,
// not our employee). Items: every table of the kind's code change, the stock per
// location apart; with moveStock it moves location by location and the catalogue
// quantity follows, under both catalogue rows' locks.
#include "admin/authorized/core/CodeLookup.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tav::authorized {

struct MergeOutcome {
    bool ok = false;
    QString message; // the closing message, or the refusal / the database's text
    bool refused = false; // refused before anything was written
};

class Merging {
public:
    explicit Merging(QSqlDatabase db) : m_db(std::move(db)) {}

    // kind: Employee, Tool, Epi or Misc; moveStock is read for the item kinds only.
    // Test hook: see keychange::merge.
    MergeOutcome merge(CodeKind kind, const QString &origin, const QString &destination, bool moveStock,
                       bool deleteOrigin, const std::function<bool(int)> &afterStatement = {});

private:
    QSqlDatabase m_db;
};

} // namespace tav::authorized
