/*
 * Answers the registry window's questions about employees and stores the signature code. The
 * look-up lists and searches are single reads on m_db and keep no state between calls.
 * numberLeft() applies the number rule and goes to the database through exists() only for a new
 * record. setSignature() holds a server lock around signatureTaken() and the write, so the check
 * and the storing act as one step between stations.
 */
#include "registries/employees/EmployeeRegistry.h"

#include "data/Db.h"
#include "data/NamedLock.h"
#include "registries/core/UnitSteps.h"
#include "shell/helpers/Helpers.h"
#include "shell/login/Credential.h"

namespace tav::employees {

namespace {
// The name of the server lock every signature write takes.
const QString kSignatureLock = QStringLiteral("tavelmor_assinatura_empregado");
} // namespace

QStringList EmployeeRegistry::lookup(Lookup which)
{
    switch (which) {
    case Lookup::Setor: return registry::columnValues(m_db, QStringLiteral("Setor"), QStringLiteral("setor"));
    case Lookup::Cargo: return registry::columnValues(m_db, QStringLiteral("CARGO"), QStringLiteral("cargos"));
    case Lookup::Encarregado: return registry::columnValues(m_db, QStringLiteral("Encarregados"), QStringLiteral("supervisores"));
    case Lookup::Supervisores: return registry::columnValues(m_db, QStringLiteral("Supervisores"), QStringLiteral("super"));
    case Lookup::Gerencia: return registry::columnValues(m_db, QStringLiteral("Gerente"), QStringLiteral("gerencia"));
    case Lookup::Contrato: return registry::columnValues(m_db, QStringLiteral("Contrato"), QStringLiteral("contratos"));
    case Lookup::Kit: return registry::columnValues(m_db, QStringLiteral("Kit"), QStringLiteral("kitferramentas"));
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new Lookup value has no case.
    return {};
}

// A failed read and an empty table both give an empty list.
QList<QPair<QString, QString>> EmployeeRegistry::shifts()
{
    QList<QPair<QString, QString>> out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Turno, Descricao FROM turnos ORDER BY Turno")))
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QStringList EmployeeRegistry::companies()
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Empresa FROM empresa ORDER BY Empresa")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// First means first by name, the same order companies() uses, so this equals the first entry of
// that list.
QString EmployeeRegistry::firstCompany()
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Empresa FROM empresa ORDER BY Empresa LIMIT 1")) && q.next())
        return q.value(0).toString();
    return QString();
}

bool EmployeeRegistry::exists(const QString &matricula)
{
    db::Query q(m_db);
    return q.run(QStringLiteral("SELECT COUNT(Matricula) FROM empregados WHERE Matricula = :m"),
                 {{QStringLiteral("m"), matricula}})
        && q.next() && q.value(0).toLongLong() > 0;
}

QString EmployeeRegistry::nameOf(const QString &matricula)
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Nome FROM empregados WHERE Matricula = :m"), {{QStringLiteral("m"), matricula}})
        && q.next())
        return q.value(0).toString();
    return QString();
}

// The tests run in a fixed order: blank, same number, saved employee, new employee. Only the last
// one needs a query. For a saved employee with onEntry "00000123", typing another number gives
// PutBack with "00000123", whether or not the typed number exists.
NumberEntry EmployeeRegistry::numberLeft(const QString &onEntry, const QString &typed, bool newRecord)
{
    NumberEntry r;
    if (typed.trimmed().isEmpty()) {
        r.outcome = NumberEntry::Cancel;
        return r;
    }
    r.matricula = NormalizaMatricula(typed);
    // An empty onEntry means there is no earlier number to compare with, so it can never count as
    // the same one.
    if (!onEntry.isEmpty() && r.matricula == onEntry) {
        r.outcome = NumberEntry::Unchanged;
        return r;
    }
    if (!newRecord) {
        // His movement rows keep the old number: only the change panel moves them.
        r.outcome = onEntry.isEmpty() ? NumberEntry::Unchanged : NumberEntry::PutBack;
        r.matricula = onEntry.isEmpty() ? r.matricula : onEntry;
        return r;
    }
    r.outcome = exists(r.matricula) ? NumberEntry::Taken : NumberEntry::Accept;
    return r;
}

// Typing "123" tries "123" and then "00000123". Padding never shortens, so a text of 8 characters
// or more is simply tried twice. The number comes from the row found, not from the typed text.
QString EmployeeRegistry::localizar(const QString &typed)
{
    if (typed.isEmpty())
        return QString();
    db::Query q(m_db);
    for (const QString &candidate : {typed, typed.rightJustified(8, QLatin1Char('0'))})
        if (q.run(QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula = :m LIMIT 1"),
                  {{QStringLiteral("m"), candidate}})
            && q.next())
            return q.value(0).toString();
    return QString();
}

// The employee's own entry among the holders is skipped, so entering his present code again is
// accepted. False can also mean that the read failed; a caller that depends on the answer has to
// look at *error too, as setSignature() does.
bool EmployeeRegistry::signatureTaken(const QString &matricula, const QString &code, QString *error)
{
    if (code.trimmed().isEmpty())
        return false;
    const QStringList holders = credential::empregadosComAssinatura(m_db, code.trimmed(), error);
    for (const QString &m : holders)
        if (m != matricula)
            return true;
    return false;
}

EmployeeRegistry::Signature EmployeeRegistry::setSignature(const QString &matricula, const QString &code, QString *error)
{
    const QString value = code.trimmed();
    db::Query lock(m_db);
    // GET_LOCK waits up to 10 seconds and returns 1 when the lock is obtained, 0 on a timeout and
    // NULL on an error; the last two both read as not 1. The lock belongs to the database session,
    // so it has to be released on this same connection.
    if (!lock.run(QStringLiteral("SELECT GET_LOCK(:n, 10)"), {{QStringLiteral("n"), kSignatureLock}}) || !lock.next()
        || lock.value(0).toInt() != 1) {
        if (error)
            *error = lock.lastError().isValid() ? db::errorText(lock.lastError())
                                                : QStringLiteral("Assinatura não gravada: outra estação está gravando uma assinatura.");
        return Signature::Failed;
    }
    Signature result = Signature::Stored;
    QString err;
    // The order matters: a holder found gives Taken, a failed check is caught by the text in err,
    // and only then is the code written. An empty value skips the check, since clearing a code
    // cannot collide with anyone.
    if (!value.isEmpty() && signatureTaken(matricula, value, &err))
        result = Signature::Taken;
    else if (!err.isEmpty())
        result = Signature::Failed;
    // Clearing a code already clear changes no row; that is no failure.
    else if (!credential::setAssinatura(m_db, matricula, value, &err) && !(value.isEmpty() && err.isEmpty()))
        result = Signature::Failed;
    // Here a failure without a database message means that a non-empty code changed no row, which
    // is reported as a missing employee.
    if (result == Signature::Failed && error)
        *error = err.isEmpty() ? QStringLiteral("Empregado não encontrado.") : err;
    // Not released, the session is closed so the server frees it for the other stations.
    db::releaseLock(m_db, QStringLiteral("SELECT RELEASE_LOCK(:n)"), {{QStringLiteral("n"), kSignatureLock}});
    // From obtaining the lock to this point there is no early return; one added in between would
    // skip the release above.
    return result;
}

} // namespace tav::employees
