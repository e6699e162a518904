#pragma once
// Records a printed return term in one transaction, exactly the rows that were
// printed (by their keys): the employee row in share mode first, then per row its
// pending row claimed (EPIs and tools: deleted, exactly one row each; misc items:
// stamped with the number while it has none), its history row, its voucher, the
// consumed mark on that return's own consumed row, and once the register's "D" row.
// A printed row gone or termed meanwhile, or any failed statement, rolls the whole
// term back; the number stays spent.
#include "terms/returnterms/core/ReturnTermData.h"

namespace tav::terms {

struct ReturnRecordResult {
    bool ok = false;
    bool conflict = false; // a printed row was no longer pending
    QString message;       // for the user when !ok
};

class ReturnTermRecorder {
public:
    explicit ReturnTermRecorder(QSqlDatabase db) : m_db(db) {}

    ReturnRecordResult registra(const ReturnTermKind &kind, int numero, const QString &matricula,
                                const QVector<ReturnLine> &printed, const QString &observacoes);

private:
    QSqlDatabase m_db;
};

} // namespace tav::terms
