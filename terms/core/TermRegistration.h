#pragma once
// Registers an issued custody term in one transaction: the register's "R" header,
// then for each line the claim of its pending row, its custody row and its history
// row. A line claimed meanwhile by another workstation (termed or taken back), or any
// failed statement, rolls the whole term back: the lines stay pending, the number
// stays spent, and the caller shows the kind's message with the database's text.
#include "terms/core/TermData.h"

#include <QDateTime>
#include <QSqlError>
#include <functional>

namespace tav::terms {

// The steps both term recordings (custody and return) take, inside the caller's
// transaction: each returns false with err set when a statement fails.
namespace recording {
// A null of the column's type where the value is missing.
QVariant nullable(const QDate &d);
QVariant nullable(const QTime &t);
QVariant nullText(const QString &s);
// Today, and the time of day to the second, from the clock.
struct Moment {
    QDate today;
    QTime now;
};
Moment moment();
// The employee row held in share mode while the term is written; refusal set (and
// false) when there is no such employee.
bool holdEmployeeIn(QSqlDatabase db, const QString &matricula, QString *refusal, QSqlError *err);
// Claims the pending rows by their keys, 200 to a statement: sql has %1 where the keys'
// marks go, binds its other parameters. *all is false when a statement matched fewer
// rows than it had keys (a row claimed meanwhile elsewhere).
bool claimByKeysIn(QSqlDatabase db, const QString &sql, const QVariantMap &binds, const QVector<qint64> &keys,
                   bool *all, QSqlError *err);
// Rows inserted in statements of up to 100 rows each.
bool insertRowsIn(QSqlDatabase db, const QString &table, const QStringList &columns,
                  const QVector<QVariantList> &rows, QSqlError *err);
// The register's row of the term: tipo "R" (issued) or "D" (returned); an existing
// number is refused by the register's key.
bool insertRegisterIn(QSqlDatabase db, const QString &table, const QString &tipo, int numero, const QDate &data,
                      const QString &matricula, const QString &observacoes, QSqlError *err);
} // namespace recording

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
