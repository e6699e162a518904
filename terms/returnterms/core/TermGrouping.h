#pragma once
// The grouping of two terms of one employee (TForm72): every row recorded under the
// old number moves to the new one and the old term's register row goes, in one
// transaction that a failure rolls back whole.
#include "terms/core/TermKind.h"
#include "terms/returnterms/core/TermLookup.h"

namespace tav::terms {

struct GroupingResult {
    bool ok = false;
    QString message; // for the user when !ok
    int moved = 0;   // item rows moved
};

class TermGrouping {
public:
    explicit TermGrouping(QSqlDatabase db) : m_db(db) {}

    // tipo: "R" (responsibility) or "D" (return).
    QVector<RegisterEntry> lista(Kind kind, const QString &tipo, const QString &matricula, bool *ok = nullptr);
    GroupingResult agrupa(Kind kind, const QString &tipo, int antigo, int novo, const QString &matricula);

    static QString sameNumberMessage() { return QStringLiteral("Agrupar para mesmo número não é possível."); }
    static QString noRightMessage() { return QStringLiteral("Sem permissão para este tipo de item"); }

private:
    QSqlDatabase m_db;
};

} // namespace tav::terms
