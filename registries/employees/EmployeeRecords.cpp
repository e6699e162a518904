/*
 * Moves an employee to a new number and deletes an employee, each across several tables. Two fixed
 * lists drive the work: numberTargets() goes into the plan that keychange::run executes, and
 * deletionGuard() names the counts that restrictionCount() adds up. deleteEmployee() calls
 * restrictionCount() on its own connection, after locking the employee row and before deleting, so
 * the count and the deletes see the same state. The guard's tables are a subset of the change
 * targets, so a new movement table has to be considered for both lists.
 */
#include "registries/employees/EmployeeRecords.h"

#include "data/Db.h"
#include "data/LoanWriteOffs.h"
#include "registries/core/UnitSteps.h"
#include "shell/helpers/Helpers.h"

namespace tav::employees {

namespace {
// A target with no further condition: the three empty members stay at their defaults. The
// irrecuperavel entry below is written out in full because it fills the last one with a condition
// on its rows.
keychange::Target byNumber(const char *table) { return {QString::fromLatin1(table), QStringLiteral("Matricula"), {}, {}, {}}; }
} // namespace

// The list is built on the first call and then shared, so the returned reference stays valid for
// the life of the program.
const QList<keychange::Target> &numberTargets()
{
    // The registry's own list, without the tables our schema does not have (alertas,
    // consulta, consultapa, expfunci, extrapola, filtroenvio, provisbaixa, trocas),
    // then the other tables that keep the number: fingerprints, releases, documents,
    // badges, maintenance, sales and the miscellaneous-item records.
    static const QList<keychange::Target> targets{
        byNumber("aenviarepi"),      byNumber("baixainsumos"),   byNumber("bloqueio"),
        byNumber("consumidos"),      byNumber("devolucao"),      byNumber("devolveepi"),
        byNumber("devolveinsumos"),  byNumber("envioepi"),       byNumber("envioferramenta"),
        byNumber("epidep"),          byNumber("ferramentas"),    byNumber("ferramentasdep"),
        byNumber("histdev"),         byNumber("histepi"),        byNumber("historicoenvios"),
        // A loan holder's write-off under the same number is not the employee's.
        {QStringLiteral("irrecuperavel"), QStringLiteral("Matricula"), {}, {},
         loanwriteoffs::isEmployeeWriteOff(QStringLiteral("irrecuperavel"))},
        byNumber("limite"),          byNumber("registrode_epi"),
        byNumber("registrosdevresp"), byNumber("saidainsumos"),  byNumber("sintese"),
        byNumber("vales"),
        byNumber("aglibera"),        byNumber("dideduzov"),      byNumber("bancoimagens"),
        byNumber("cracha"),          byNumber("crachasai"),      byNumber("histmanut"),
        byNumber("manutencao"),      byNumber("insumosdep"),     byNumber("protocolo"),
        byNumber("reginsumos"),      byNumber("vendas"),         byNumber("digitais"),
    };
    return targets;
}

// The plan is made afresh for each change and takes its own copy of the targets. empregados
// appears only as the parent; it is not in numberTargets() and must not be added there.
keychange::Plan numberChangePlan()
{
    keychange::Plan plan;
    plan.parentTable = QStringLiteral("empregados");
    plan.parentKey = QStringLiteral("Matricula");
    plan.targets = numberTargets();
    return plan;
}

// The counted column matters, since COUNT(column) skips rows where it is NULL. bloqueio is not
// listed although it holds the number: deleteEmployee() removes those rows itself, so a block does
// not keep the employee.
const QList<GuardCount> &deletionGuard()
{
    static const QList<GuardCount> counts{
        {QStringLiteral("aenviarepi"), QStringLiteral("Codigo")},
        {QStringLiteral("envioepi"), QStringLiteral("Codigo")},
        {QStringLiteral("histepi"), QStringLiteral("EPI")},
        {QStringLiteral("irrecuperavel"), QStringLiteral("Codigo")},
        {QStringLiteral("epidep"), QStringLiteral("EPI")},
        {QStringLiteral("devolveepi"), QStringLiteral("Codigo")},
        {QStringLiteral("ferramentas"), QStringLiteral("Codigo")},
        {QStringLiteral("envioferramenta"), QStringLiteral("Codigo")},
        {QStringLiteral("histdev"), QStringLiteral("Ferramenta")},
        {QStringLiteral("ferramentasdep"), QStringLiteral("Ferramenta")},
        {QStringLiteral("devolucao"), QStringLiteral("Ferramenta")},
        {QStringLiteral("historicoenvios"), QStringLiteral("Matricula")},
        {QStringLiteral("vales"), QStringLiteral("Matricula")},
        {QStringLiteral("saidainsumos"), QStringLiteral("Matricula")},
        {QStringLiteral("devolveinsumos"), QStringLiteral("Matricula")},
    };
    return counts;
}

NumberChange EmployeeRecords::changeNumber(const QString &antes, const QString &typed,
                                           const std::function<bool(int)> &afterStatement)
{
    NumberChange c;
    c.antes = antes;
    c.depois = NormalizaMatricula(typed, false);
    // The comparison comes after the number rule, so a typed form that normalises to the present
    // number ends here without a statement. antes is compared as it was given and therefore has to
    // be the stored form.
    if (c.depois == antes) {
        c.outcome = NumberChange::Unchanged;
        return c;
    }
    const keychange::Result r = keychange::run(m_db, numberChangePlan(), antes, c.depois, afterStatement);
    c.rowsChanged = r.rowsChanged;
    // The flags are tested from success to the specific refusals; whatever is left is a failure.
    // Only that last branch fills error, and it resets rowsChanged to 0 so that no count is shown
    // for a change that did not happen.
    if (r.ok)
        c.outcome = NumberChange::Changed;
    else if (r.duplicate)
        c.outcome = NumberChange::Duplicate;
    else if (r.notFound)
        c.outcome = NumberChange::NotFound;
    else {
        c.outcome = NumberChange::Failed;
        c.error = r.error;
        c.rowsChanged = 0;
    }
    return c;
}

qint64 EmployeeRecords::restrictionCount(const QString &matricula, QString *error)
{
    qint64 total = 0;
    // One statement per table, all added together: two rows in vales and one in histdev give 3.
    // The caller learns that something exists, not where.
    for (const GuardCount &g : deletionGuard()) {
        db::Query q(m_db);
        // A loan holder of a related company may share the number: his write-offs
        // do not keep the employee registered.
        const QString loans = g.table == QLatin1String("irrecuperavel")
            ? QStringLiteral(" AND ") + loanwriteoffs::isEmployeeWriteOff(QStringLiteral("irrecuperavel"))
            : QString();
        // A count that cannot be read must not count as none.
        if (!q.run(QStringLiteral("SELECT COUNT(%1) AS Total FROM %2 WHERE Matricula = :vMatr%3")
                       .arg(db::quoteIdentifier(g.column), db::quoteIdentifier(g.table), loans),
                   {{QStringLiteral("vMatr"), matricula}})
            || !q.next()) {
            if (error)
                *error = db::errorText(q.lastError());
            // The partial total is dropped on the first failed count. Callers must treat -1 as a
            // refusal, so the test before a delete is for exactly 0.
            return -1;
        }
        total += q.value(0).toLongLong();
    }
    return total;
}

EmployeeRecords::DeleteOutcome EmployeeRecords::deleteEmployee(const QString &matricula, QString *error,
                                                               const std::function<void()> &afterGuard)
{
    QString err;
    QString guardError;
    const DeleteOutcome outcome = registry::recordOutcome(
        m_db, DeleteOutcome::Deleted, DeleteOutcome::Failed, [&](QSqlError *e, DeleteOutcome &out) {
        // Cleared on entry, so a text left by an earlier pass through this step cannot be reported
        // for the present one.
        guardError.clear();
        db::Query lock(m_db);
        if (!registry::runOr(lock, QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula = :m FOR UPDATE"),
                             {{QStringLiteral("m"), matricula}}, e))
            return false;
        if (!lock.next()) {
            out = DeleteOutcome::NotFound;
            return false;
        }
        const qint64 n = restrictionCount(matricula, &guardError);
        // Only 0 lets the deletes run. A positive count is reported as Restricted; a negative one
        // leaves out untouched, and its reason is in guardError rather than in e.
        if (n != 0) {
            if (n > 0)
                out = DeleteOutcome::Restricted;
            return false;
        }
        if (afterGuard)
            afterGuard();
        return registry::runEach(m_db, {QStringLiteral("DELETE FROM bloqueio WHERE Matricula = :m"),
                                        QStringLiteral("DELETE FROM empregados WHERE Matricula = :m")},
                                 {{QStringLiteral("m"), matricula}}, e);
    }, &err);
    // A failed count never reaches err through the transaction step, so its text is fetched here.
    // A database error from the step itself has precedence.
    if (outcome == DeleteOutcome::Failed && err.isEmpty())
        err = guardError;
    // NotFound and Restricted are answers, not errors: the caller's string comes back empty for
    // them, as it does for Deleted.
    if (outcome != DeleteOutcome::Failed)
        err.clear();
    if (error)
        *error = err;
    return outcome;
}

} // namespace tav::employees
