/*
 * Keeps the registry of related entities and of the holders registered under them: lists,
 * searches, inserts, edits, photos, key changes and deletions. Plain reads and edits are single
 * statements, while adding a holder and deleting take a row lock in a transaction so that they
 * cannot cross each other. Key changes are described as a plan, the parent row plus the tables
 * that repeat its key, and handed to the shared runner. Codes are padded by the key changes only;
 * the other methods use them as given, so callers pad first.
 */
#include "loans/core/LoanRegistry.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/LoanWriteOffs.h"
#include "registries/core/KeyChange.h"

namespace tav::loans {
namespace {

// Callers may pass no error pointer; the failure then shows only in the empty or false result.
void setError(QString *error, const QSqlError &e)
{
    if (error)
        *error = db::errorText(e);
}

// An empty text is stored as a typed NULL, so a field left blank and one cleared later look the
// same in the table.
QVariant text(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
// An invalid date stands for "none" and is likewise stored as NULL.
QVariant date(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

// The loans' write-offs, as they stand in the UPDATE of the runner.
const QString kWriteOffs = loanwriteoffs::isLoanWriteOff(QStringLiteral("irrecuperavel"));

// The order of the tests matters: success first, then a missing required row, a duplicate key, a
// missing parent. What fits none of these is a database failure, and only that one carries the
// error text.
KeyChangeOutcome fromRunner(const keychange::Result &r, const QString &novo)
{
    KeyChangeOutcome o;
    o.novo = novo;
    o.rowsChanged = r.rowsChanged;
    if (r.ok)
        o.kind = KeyChangeOutcome::Changed;
    else if (r.requiredMissing >= 0)
        o.kind = KeyChangeOutcome::EntityMissing;
    else if (r.duplicate)
        o.kind = KeyChangeOutcome::Duplicate;
    else if (r.notFound)
        o.kind = KeyChangeOutcome::NotFound;
    else {
        o.kind = KeyChangeOutcome::Failed;
        o.error = r.error;
        // A failed change reports no rows, even if some statements had already counted theirs.
        o.rowsChanged = 0;
    }
    return o;
}

// The key changed through the plan; nothing done when the new key is the old one.
KeyChangeOutcome changeKey(QSqlDatabase db, const keychange::Plan &plan, const QString &antigo, const QString &novo,
                           const LoanRegistry::AfterStatement &after)
{
    // Compared after padding, so typing "7" for entity "007" ends here without touching the
    // database. It also means that nothing checks whether the old key exists.
    if (novo == antigo) {
        KeyChangeOutcome o;
        o.kind = KeyChangeOutcome::Unchanged;
        o.novo = novo;
        return o;
    }
    return fromRunner(keychange::run(db, plan, antigo, novo, after), novo);
}

// The order is tied to the indexes 0 to 14 in holderFrom, so the two must change together. The
// aliases f and c must be present in the query that uses this list. Of the photo only its presence
// is read, which keeps the image bytes out of the lists.
const QString kHolderColumns = QStringLiteral(
    "f.Matricula, f.Empresa, f.Nome, f.Cargo, f.Setor, f.Supervisor, f.Encarregado, f.Contrato, f.RG, f.ExpRG, "
    "f.CPF, f.dt_admissao, f.dt_demissao, c.Nome, f.foto IS NOT NULL");

HolderRecord holderFrom(const QSqlQuery &q)
{
    HolderRecord h;
    h.matricula = q.value(0).toString();
    h.empresa = q.value(1).toString();
    h.nome = q.value(2).toString();
    h.cargo = q.value(3).toString();
    h.setor = q.value(4).toString();
    h.supervisor = q.value(5).toString();
    h.encarregado = q.value(6).toString();
    h.contrato = q.value(7).toString();
    h.rg = q.value(8).toString();
    h.expRg = q.value(9).toString();
    h.cpf = q.value(10).toString();
    h.admissao = q.value(11).toDate();
    h.demissao = q.value(12).toDate();
    // Empty when the entity row is missing, since the lists reach it by a LEFT JOIN.
    h.nomeEntidade = q.value(13).toString();
    h.hasFoto = q.value(14).toBool();
    return h;
}

// Shared by the insert and the update, which use the same placeholder names, so a new column needs
// its bind here and its place in both statements. The two key fields are bound as they are, not
// turned into NULL when empty.
QVariantMap holderBinds(const HolderRecord &h)
{
    return {{"m", h.matricula},          {"e", h.empresa},        {"nome", text(h.nome)},
            {"cargo", text(h.cargo)},    {"setor", text(h.setor)}, {"sup", text(h.supervisor)},
            {"enc", text(h.encarregado)}, {"con", text(h.contrato)}, {"rg", text(h.rg)},
            {"exp", text(h.expRg.toUpper())}, {"cpf", text(h.cpf)}, {"adm", date(h.admissao)},
            {"dem", date(h.demissao)}};
}

} // namespace

// Entity codes are 3 characters wide: " 7" becomes "007". A longer code is not cut.
QString LoanRegistry::padEntity(const QString &typed) { return typed.trimmed().rightJustified(3, QLatin1Char('0')); }
// The same 8-character form that LoanRecorder gives a holder's number before looking it up; a
// different width here would keep lendings from finding the holder.
QString LoanRegistry::padHolder(const QString &typed) { return typed.trimmed().rightJustified(8, QLatin1Char('0')); }

// Passes a null text, which findEntities takes as "no filter"; an empty but non-null text would
// not do the same.
QList<EntityRecord> LoanRegistry::entities(QString *error) const { return findEntities(QString(), error); }

QList<EntityRecord> LoanRegistry::findEntities(const QString &text, QString *error) const
{
    QList<EntityRecord> out;
    db::Query q(m_db);
    // Null and empty differ. Null lists the whole table by code; an empty text runs the search
    // with "%%", which matches the rows whose name is not NULL and sorts them by name.
    const bool all = text.isNull();
    if (!q.run(all ? QStringLiteral("SELECT Codigo, Nome FROM ecorrelatas ORDER BY Codigo")
                   : QStringLiteral("SELECT Codigo, Nome FROM ecorrelatas WHERE UPPER(Nome) LIKE :t ORDER BY Nome, Codigo"),
               all ? QVariantMap{} : QVariantMap{{"t", QStringLiteral("%") + text.toUpper() + QStringLiteral("%")}})) {
        // The list comes back empty on failure as well, so only `error` tells a failed read from
        // an empty table.
        setError(error, q.lastError());
        return out;
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QList<HolderRecord> LoanRegistry::holders(QString *error) const
{
    QList<HolderRecord> out;
    db::Query q(m_db);
    // The LEFT JOIN keeps holders whose entity is not registered; an inner join would hide them
    // from the window where they could be corrected.
    if (!q.run(QStringLiteral("SELECT ") + kHolderColumns
               + QStringLiteral(" FROM funciconexo f LEFT JOIN ecorrelatas c ON c.Codigo = f.Empresa "
                                "ORDER BY f.Matricula, f.Empresa"))) {
        setError(error, q.lastError());
        return out;
    }
    while (q.next())
        out.append(holderFrom(q));
    return out;
}

QList<HolderRecord> LoanRegistry::findHolders(const QString &text, QString *error) const
{
    QList<HolderRecord> out;
    db::Query q(m_db);
    // Both sides are upper-cased, so "silva" finds "Silva" anywhere in the name. Number and entity
    // settle the order among equal names.
    if (!q.run(QStringLiteral("SELECT ") + kHolderColumns
                   + QStringLiteral(" FROM funciconexo f LEFT JOIN ecorrelatas c ON c.Codigo = f.Empresa "
                                    "WHERE UPPER(f.Nome) LIKE :t ORDER BY f.Nome, f.Matricula, f.Empresa"),
               {{"t", QStringLiteral("%") + text.toUpper() + QStringLiteral("%")}})) {
        setError(error, q.lastError());
        return out;
    }
    while (q.next())
        out.append(holderFrom(q));
    return out;
}

// False stands for both "not there" and "could not read"; a caller that must know the difference
// has to pass `error`.
bool LoanRegistry::entityExists(const QString &codigo, QString *error) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT 1 FROM ecorrelatas WHERE Codigo = :c"), {{"c", codigo}})) {
        setError(error, q.lastError());
        return false;
    }
    return q.next();
}

qint64 LoanRegistry::holderCount(const QString &codigo) const
{
    db::Query q(m_db);
    // Returns -1 on failure, so that 0 can be relied on as a real count of no holders.
    if (!q.run(QStringLiteral("SELECT COUNT(*) FROM funciconexo WHERE Empresa = :c"), {{"c", codigo}}) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

qint64 LoanRegistry::loanCount(const QString &matricula) const
{
    db::Query q(m_db);
    // Counts by number alone, under whatever entity and in whatever state, which is the same count
    // that blocks deleteHolder.
    if (!q.run(QStringLiteral("SELECT COUNT(*) FROM emprestimos WHERE Matricula = :m"), {{"m", matricula}}) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

QStringList LoanRegistry::pickList(PickList list) const
{
    // Table and column from this fixed map only.
    static const char *const sql[] = {"SELECT CARGO FROM cargos ORDER BY CARGO", "SELECT Setor FROM setor ORDER BY Setor",
                                      "SELECT Supervisores FROM super ORDER BY Supervisores"};
    QStringList out;
    db::Query q(m_db);
    // The enum's value is the index into the array, so the statements must stay in the order of
    // PickList and a new list needs its entry at the matching position. A failed read gives an
    // empty list.
    if (q.run(QString::fromLatin1(sql[int(list)])))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QList<QPair<QString, QString>> LoanRegistry::contratos() const
{
    QList<QPair<QString, QString>> out;
    db::Query q(m_db);
    // Pairs of contract and description, sorted by the description; the contract settles the order
    // of equal ones.
    if (q.run(QStringLiteral("SELECT Contrato, Descricao FROM contratos ORDER BY Descricao, Contrato")))
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

SaveOutcome LoanRegistry::addEntity(const QString &codigo, const QString &nome)
{
    SaveOutcome o;
    db::Query q(m_db);
    if (q.run(QStringLiteral("INSERT INTO ecorrelatas (Codigo, Nome) VALUES (:c, :n)"), {{"c", codigo}, {"n", text(nome)}})) {
        o.kind = SaveOutcome::Saved;
        return o;
    }
    // The table's unique key decides on duplicates, with no lookup beforehand that another counter
    // could overtake. 1062 is MySQL's code for a duplicate key. The error text is filled in for
    // both outcomes.
    o.kind = db::errorCode(q.lastError()) == 1062 ? SaveOutcome::Duplicate : SaveOutcome::Failed;
    o.error = db::errorText(q.lastError());
    return o;
}

SaveOutcome LoanRegistry::saveEntityName(const QString &codigo, const QString &nome)
{
    SaveOutcome o;
    db::Query q(m_db);
    // Saved tells that the statement ran, not that a row had this code. The code itself is changed
    // through changeEntityCode, which also carries it to the dependent tables.
    if (q.run(QStringLiteral("UPDATE ecorrelatas SET Nome = :n WHERE Codigo = :c"), {{"c", codigo}, {"n", text(nome)}}))
        o.kind = SaveOutcome::Saved;
    else
        o.error = db::errorText(q.lastError());
    return o;
}

// A holder's start and end of work: none, or a day of the program's years.
static bool holderDatesRefused(const HolderRecord &h, SaveOutcome *o)
{
    // The two dates are checked one by one and are not compared with each other. `o` is written
    // only when one of them is refused.
    if (values::isOptionalDate(h.admissao) && values::isOptionalDate(h.demissao))
        return false;
    o->kind = SaveOutcome::Failed;
    o->error = values::invalidDate();
    return true;
}

// Inserts the holder only while its entity is there. The flags set in the body name the rule that
// stopped it, and the error text comes from the transaction.
SaveOutcome LoanRegistry::addHolder(const HolderRecord &h)
{
    SaveOutcome o;
    if (holderDatesRefused(h, &o))
        return o;
    bool missing = false, duplicate = false;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Reset on entry, so a flag could not survive into another pass of the body.
        missing = duplicate = false;
        // The entity in share mode: its deletion waits, or this insert sees it gone.
        db::Query ent(m_db);
        // Pairs with the FOR UPDATE in deleteEntity. If the deletion holds the row first, this
        // read waits and then finds nothing; if the insert is first, the deletion waits and then
        // counts the new holder.
        if (!ent.run(QStringLiteral("SELECT 1 FROM ecorrelatas WHERE Codigo = :e LOCK IN SHARE MODE"),
                     {{"e", h.empresa}})) {
            *err = ent.lastError();
            return false;
        }
        if (!ent.next()) {
            missing = true;
            return false;
        }
        db::Query ins(m_db);
        if (!ins.run(QStringLiteral("INSERT INTO funciconexo (Matricula, Empresa, Nome, Cargo, Setor, Supervisor, "
                                    "Encarregado, Contrato, RG, ExpRG, CPF, dt_admissao, dt_demissao) VALUES (:m, :e, "
                                    ":nome, :cargo, :setor, :sup, :enc, :con, :rg, :exp, :cpf, :adm, :dem)"),
                     holderBinds(h))) {
            // Noted here because the transaction hands back only a text, from which the code could
            // no longer be told.
            duplicate = db::errorCode(ins.lastError()) == 1062;
            *err = ins.lastError();
            return false;
        }
        return true;
    }, &o.error);
    // The flags are asked before the general failure, otherwise a missing entity or a duplicate
    // would show as a database error.
    o.kind = ok ? SaveOutcome::Saved
         : missing ? SaveOutcome::EntityMissing
         : duplicate ? SaveOutcome::Duplicate
                     : SaveOutcome::Failed;
    return o;
}

SaveOutcome LoanRegistry::saveHolder(const HolderRecord &h)
{
    SaveOutcome o;
    if (holderDatesRefused(h, &o))
        return o;
    db::Query q(m_db);
    // Number and entity only select the row. Changing them here would leave the holder's loans
    // behind under the old key, which is why the key changes below exist. The photo is saved apart
    // and is not touched.
    if (q.run(QStringLiteral("UPDATE funciconexo SET Nome = :nome, Cargo = :cargo, Setor = :setor, Supervisor = :sup, "
                             "Encarregado = :enc, Contrato = :con, RG = :rg, ExpRG = :exp, CPF = :cpf, "
                             "dt_admissao = :adm, dt_demissao = :dem WHERE Matricula = :m AND Empresa = :e"),
              holderBinds(h)))
        o.kind = SaveOutcome::Saved;
    else
        o.error = db::errorText(q.lastError());
    return o;
}

SaveOutcome LoanRegistry::saveFoto(const QString &matricula, const QString &empresa, const QByteArray &foto)
{
    SaveOutcome o;
    db::Query q(m_db);
    // Empty bytes are stored as NULL, which is how a photo is removed. An empty value instead
    // would still read as `hasFoto`, because the lists test IS NOT NULL.
    if (q.run(QStringLiteral("UPDATE funciconexo SET foto = :f WHERE Matricula = :m AND Empresa = :e"),
              {{"f", foto.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(foto)},
               {"m", matricula},
               {"e", empresa}}))
        o.kind = SaveOutcome::Saved;
    else
        o.error = db::errorText(q.lastError());
    return o;
}

// An empty result covers a failed read, an unknown holder and a holder without a photo alike.
QByteArray LoanRegistry::foto(const QString &matricula, const QString &empresa) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT foto FROM funciconexo WHERE Matricula = :m AND Empresa = :e"),
               {{"m", matricula}, {"e", empresa}})
        || !q.next())
        return {};
    return q.value(0).toByteArray();
}

KeyChangeOutcome LoanRegistry::changeEntityCode(const QString &antigo, const QString &typed, const AfterStatement &after)
{
    const QString novo = padEntity(typed);
    keychange::Plan plan;
    plan.parentTable = QStringLiteral("ecorrelatas");
    plan.parentKey = QStringLiteral("Codigo");
    // The tables that repeat the entity code. In the write-offs the change is limited by
    // kWriteOffs to rows that come from loans, since other rows of that table are not this
    // registry's to change.
    plan.targets = {
        {QStringLiteral("funciconexo"), QStringLiteral("Empresa"), {}, {}, {}},
        {QStringLiteral("irrecuperavel"), QStringLiteral("Unidade"), {}, {}, kWriteOffs},
        {QStringLiteral("emprestimos"), QStringLiteral("Empresa"), {}, {}, {}},
    };
    return changeKey(m_db, plan, antigo, novo, after);
}

// The holder's key is the pair of number and entity. The entity is the fixed half, both in the
// parent and in the targets: changing 00000010 to 00000025 under entity 001 leaves a holder
// 00000010 under 002, and that holder's loans, as they were.
KeyChangeOutcome LoanRegistry::changeHolderNumber(const QString &antigo, const QString &typed, const QString &empresa,
                                                  const LoanRegistry::AfterStatement &after)
{
    const QString novo = padHolder(typed);
    keychange::Plan plan;
    plan.parentTable = QStringLiteral("funciconexo");
    plan.parentKey = QStringLiteral("Matricula");
    plan.parentKindColumn = QStringLiteral("Empresa");
    plan.parentKindValue = empresa;
    plan.targets = {
        {QStringLiteral("irrecuperavel"), QStringLiteral("Matricula"), QStringLiteral("Unidade"), empresa, kWriteOffs},
        {QStringLiteral("emprestimos"), QStringLiteral("Matricula"), QStringLiteral("Empresa"), empresa, {}},
    };
    return changeKey(m_db, plan, antigo, novo, after);
}

// The mirror of changeHolderNumber: here the number is the fixed half and the entity changes, so
// the key and kind columns trade places in the plan.
KeyChangeOutcome LoanRegistry::changeHolderEntity(const QString &matricula, const QString &antigo,
                                                  const QString &typed, const AfterStatement &after)
{
    const QString novo = padEntity(typed);
    keychange::Plan plan;
    // The new entity must already be registered. If it is not, the runner reports the missing row
    // and fromRunner turns it into EntityMissing.
    plan.required = {{QStringLiteral("ecorrelatas"), QStringLiteral("Codigo"), novo}};
    plan.parentTable = QStringLiteral("funciconexo");
    plan.parentKey = QStringLiteral("Empresa");
    plan.parentKindColumn = QStringLiteral("Matricula");
    plan.parentKindValue = matricula;
    // The same two tables as for a change of number. A table that comes to repeat the holder's key
    // would have to be added to both plans, and to changeEntityCode if it holds the entity code.
    plan.targets = {
        {QStringLiteral("irrecuperavel"), QStringLiteral("Unidade"), QStringLiteral("Matricula"), matricula, kWriteOffs},
        {QStringLiteral("emprestimos"), QStringLiteral("Empresa"), QStringLiteral("Matricula"), matricula, {}},
    };
    return changeKey(m_db, plan, antigo, novo, after);
}

namespace {
// Locks the row, counts what still refers to it and deletes it only when nothing does,
// all in one transaction, so a lending cannot slip in between the count and the delete.
DeleteOutcome guardedDelete(QSqlDatabase db, const QString &lockSql, const QString &countSql,
                            const QVariantMap &countBinds, const QString &deleteSql, const QVariantMap &binds)
{
    DeleteOutcome o;
    const bool ok = db::inTransaction(db, [&](QSqlError *err) {
        // Starts from a fresh outcome, so a kind or count from an earlier pass of the body could
        // not linger.
        o = DeleteOutcome{};
        db::Query lock(db);
        // The FOR UPDATE read comes before the count. Lendings and new holders read the same row
        // in share mode, so they wait from here until the deletion ends.
        if (!lock.run(lockSql, binds)) {
            *err = lock.lastError();
            return false;
        }
        if (!lock.next()) {
            o.kind = DeleteOutcome::Gone;
            return false;
        }
        db::Query count(db);
        // A count that cannot be read stops the deletion; it is not taken as 0.
        if (!count.run(countSql, countBinds) || !count.next()) {
            *err = count.lastError();
            return false;
        }
        // Kept in the outcome, so that a blocked deletion can tell how many rows stand in its way.
        o.count = count.value(0).toLongLong();
        if (o.count > 0) {
            o.kind = DeleteOutcome::Blocked;
            return false;
        }
        db::Query del(db);
        if (!del.run(deleteSql, binds)) {
            *err = del.lastError();
            return false;
        }
        return true;
    }, &o.error);
    // Gone and Blocked were set inside the body and are kept. Another false return means that a
    // statement or the transaction itself failed.
    if (ok)
        o.kind = DeleteOutcome::Deleted;
    else if (o.kind != DeleteOutcome::Gone && o.kind != DeleteOutcome::Blocked)
        o.kind = DeleteOutcome::Failed;
    return o;
}
} // namespace

DeleteOutcome LoanRegistry::deleteEntity(const QString &codigo)
{
    const QVariantMap c{{"c", codigo}};
    // Only the holders are counted, not the loans. One map serves the three statements because
    // they bind the same single code.
    return guardedDelete(m_db, QStringLiteral("SELECT 1 FROM ecorrelatas WHERE Codigo = :c FOR UPDATE"),
                         QStringLiteral("SELECT COUNT(*) FROM funciconexo WHERE Empresa = :c"), c,
                         QStringLiteral("DELETE FROM ecorrelatas WHERE Codigo = :c"), c);
}

// The count has its own binds as it uses the number alone. With holder 00000010 under both 001 and
// 002, a loan under 002 blocks deleting the one under 001. Returned loans count as well, since the
// statement does not filter by state.
DeleteOutcome LoanRegistry::deleteHolder(const QString &matricula, const QString &empresa)
{
    // Loans of this number under any entity block it, as the registry always did.
    return guardedDelete(m_db, QStringLiteral("SELECT 1 FROM funciconexo WHERE Matricula = :m AND Empresa = :e FOR UPDATE"),
                         QStringLiteral("SELECT COUNT(*) FROM emprestimos WHERE Matricula = :m"), {{"m", matricula}},
                         QStringLiteral("DELETE FROM funciconexo WHERE Matricula = :m AND Empresa = :e"),
                         {{"m", matricula}, {"e", empresa}});
}

} // namespace tav::loans
