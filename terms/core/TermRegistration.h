#pragma once
// Registers an issued custody term in one transaction: the register's "R" header,
// then for each line the claim of its pending row, its custody row and its history
// row. A line claimed meanwhile by another workstation (termed or taken back), or any
// failed statement, rolls the whole term back: the lines stay pending, the number
// stays spent, and the caller shows the kind's message with the database's text.
#include "terms/core/TermData.h"

#include <QDateTime>
#include <functional>

namespace tav::terms {

// Where the one-employee window registers differently.
struct RegistrationFlags {
    bool copyValorDia = false;          // valordia into custody and history rows
    bool keepObservationBreaks = false; // the header's observation as typed
    bool toolSectorFromPending = false; // tools: Setor := Canteiro, Supervisor := the pending row's
};

struct RegistrationResult {
    bool ok = false;
    bool conflict = false; // a line was no longer pending
    QString message;       // the kind's message and the reason, when !ok
};

class TermRegistration {
public:
    explicit TermRegistration(QSqlDatabase db) : m_db(db) {}

    // lines: the term's pending lines as printed (all of one employee and kind).
    RegistrationResult registra(const TermKind &kind, int numero, const TermEmployee &employee,
                                const QVector<TermLine> &lines, const QString &observacoes,
                                const RegistrationFlags &flags = {},
                                const std::function<void(int done)> &progress = {});

private:
    QSqlDatabase m_db;
};

} // namespace tav::terms
