/*
 * Decides whether one numbered unit may be taken, stopping at the first reason against it.
 * claimUnit locks the unit's row, computes its status, compares that with the accepted states,
 * then looks for a counter work row and finally asks the registered checks. Each refusal fills the
 * same Claim with a reason and a message. Checks live in one process-wide list guarded by a mutex,
 * so they must be registered before the claims they should affect.
 */
#include "data/status/UnitClaim.h"

#include "data/Db.h"
#include "data/ItemKind.h"

#include <QMutex>
#include <QVector>

namespace tav::status {
namespace {

QString unitsTable(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Tool: return QStringLiteral("indifer");
    case ItemKind::Epi: return QStringLiteral("indiepi");
    case ItemKind::Misc: return QStringLiteral("indiidi");
    }
    return QStringLiteral("indifer");
}

QVector<TakenCheck> &checks()
{
    static QVector<TakenCheck> c;
    return c;
}
QMutex g_checksMutex;

} // namespace

void addTakenCheck(TakenCheck check)
{
    QMutexLocker lock(&g_checksMutex);
    checks().push_back(std::move(check));
}

Claim claimUnit(QSqlDatabase db, ItemKind kind, const UnitKey &unit, const QStringList &accepted)
{
    Claim c;
    db::Query q(db);
    // The row lock lasts until the caller's transaction ends, so a second claim of this unit waits
    // here.
    if (!q.run(QStringLiteral("SELECT Patrimonio FROM %1 WHERE Codigo = :c AND Patrimonio = :p FOR UPDATE")
                   .arg(unitsTable(kind)),
               {{QStringLiteral("c"), unit.codigo}, {QStringLiteral("p"), unit.patrimonio}})) {
        c.refusal = Claim::DatabaseError;
        c.error = q.lastError();
        c.m_message = db::errorText(c.error);
        return c;
    }
    if (!q.next()) {
        c.refusal = Claim::NotFound;
        c.m_message = QStringLiteral("Patrimônio %1 não cadastrado!").arg(unit.patrimonio);
        return c;
    }
    QSqlError statusError;
    // Passing statusError makes a failing stage end the computation; without it that stage would
    // be skipped and the unit could look free.
    c.status = UnitStatusService::computeOne(db, kind, unit, true, &statusError);
    if (statusError.isValid()) {
        c.refusal = Claim::DatabaseError;
        c.error = statusError;
        c.m_message = db::errorText(c.error);
        return c;
    }
    c.state = c.status.status;
    if (!accepted.contains(c.state)) {
        c.refusal = Claim::NotAvailable;
        c.m_message = QStringLiteral("Patrimônio %1 está %2!").arg(unit.patrimonio, c.state);
        return c;
    }
    // A row of a counter's list in progress has taken the unit already.
    db::Query w(db);
    if (!w.run(QStringLiteral("SELECT 1 FROM %1 WHERE Tipo = :t AND Codigo = :c AND Patrimonio = :p LIMIT 1")
                   .arg(itemkind::counterWorkTable()),
               {{QStringLiteral("t"), QString(kindLetter(kind))}, {QStringLiteral("c"), unit.codigo},
                {QStringLiteral("p"), unit.patrimonio}})) {
        c.refusal = Claim::DatabaseError;
        c.error = w.lastError();
        c.m_message = db::errorText(c.error);
        return c;
    }
    // This refuses even a state the caller accepted: with "Em uso" accepted, a work row still
    // gives NotAvailable. Only state becomes "Reservada"; status keeps the computed result.
    if (w.next()) {
        c.refusal = Claim::NotAvailable;
        c.state = texts::Reservada;
        c.m_message = QStringLiteral("Patrimônio %1 está %2!").arg(unit.patrimonio, c.state);
        return c;
    }
    // Checks run on a copy, outside the mutex, so their queries don't block registration and a
    // check may itself call addTakenCheck.
    QVector<TakenCheck> list;
    {
        QMutexLocker lock(&g_checksMutex);
        list = checks();
    }
    // Registration order matters: the first check returning a text names the state.
    for (const TakenCheck &check : list) {
        if (const std::optional<QString> taken = check(db, kind, unit)) {
            c.refusal = Claim::NotAvailable;
            c.state = *taken;
            c.m_message = QStringLiteral("Patrimônio %1 está %2!").arg(unit.patrimonio, c.state);
            return c;
        }
    }
    return c;
}

} // namespace tav::status
