/*
 * Maintains the location names and the columns that repeat them as text. Adding, renaming and
 * deleting check the user's access first, then work inside one transaction that starts by locking
 * the location's row and reading its stored spelling. The column lists decide which tables a
 * rename rewrites, which ones block a delete and which ones a delete blanks. Inside a transaction
 * a refusal sets the result and returns false; a false return with the result still at Done
 * therefore means that the database failed.
 */
#include "stock/core/LocationRegistry.h"

#include "data/Db.h"
#include "data/ErrorText.h"
#include "shell/session/Session.h"

#include <QVariant>

namespace tav {
namespace {

// A table added here is both rewritten by a rename and checked before a delete, since both lists
// are built from this one.
QList<LocationColumn> movementColumns()
{
    QList<LocationColumn> cols;
    for (const char *table : {"vendas", "retornoepi", "retornoferramenta", "retornoinsumo", "aquisicoes",
                              "comprainsumos", "aenviarepi", "ferramentas", "saidainsumos", "envioferramenta",
                              "envioepi", "historicoenvios", "devolucao", "devolveepi", "devolveinsumos",
                              "irrecuperavel", "consumidos", "histdev", "histepi", "baixainsumos",
                              "ferramentasdep", "epidep", "insumosdep", "histmanut", "manutencao",
                              "emprestimos", "transferencia", "balcaoitens"})
        cols.append({QString::fromLatin1(table), QStringLiteral("Local")});
    return cols;
}

const QList<LocationColumn> &stockColumns()
{
    static const QList<LocationColumn> cols = {
        {QStringLiteral("estoquee"), QStringLiteral("Local")},
        {QStringLiteral("estoquef"), QStringLiteral("Local")},
        {QStringLiteral("estoquei"), QStringLiteral("Local")},
    };
    return cols;
}

const QList<LocationColumn> &unitAndTransferColumns()
{
    // A transfer row names two locations, so transfloc appears once for its origin and once for
    // its destination.
    static const QList<LocationColumn> cols = {
        {QStringLiteral("indifer"), QStringLiteral("local")},
        {QStringLiteral("indiepi"), QStringLiteral("local")},
        {QStringLiteral("indiidi"), QStringLiteral("local")},
        {QStringLiteral("transfloc"), QStringLiteral("LOrigem")},
        {QStringLiteral("transfloc"), QStringLiteral("LDestino")},
    };
    return cols;
}

QString ident(const LocationColumn &c)
{
    return db::quoteIdentifier(c.table) + QLatin1Char('.') + db::quoteIdentifier(c.column);
}

// The location row as stored (its exact spelling), locked for the transaction.
bool lockRow(QSqlDatabase dbc, const QString &name, QString *stored, bool *found, QSqlError *err)
{
    // FOR UPDATE keeps other transactions from changing or deleting the row until this one ends.
    // The stored spelling is read back because the match ignores case, so the name passed in may
    // be written differently.
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT Localizacao FROM localizacao WHERE Localizacao = :n FOR UPDATE"),
               {{"n", name}})) {
        *err = q.lastError();
        return false;
    }
    // A missing row is not a failure: the function still returns true, and the caller must look at
    // found.
    stored->clear();
    *found = q.next();
    if (*found)
        *stored = q.value(0).toString();
    return true;
}

// A refused name names its column even when the server does not: the look-ups compare
// the typed name, and their refusal names none.
QString worded(const QString &error)
{
    return db::withCaptions(error, {{QStringLiteral("Localizacao"), QStringLiteral("Localizacao")}});
}

LocationRegistry::Result outcome(LocationRegistry::Outcome o)
{
    LocationRegistry::Result r;
    r.outcome = o;
    return r;
}

} // namespace

namespace locations {

const QList<LocationColumn> &renamedColumns()
{
    // Built once, on the first call. The permiteloc entry makes a user's hidden locations follow
    // the rename; it is absent from the guarded list, so hiding a location does not block its
    // deletion.
    static const QList<LocationColumn> cols = [] {
        QList<LocationColumn> c = stockColumns();
        c.append({QStringLiteral("epi"), QStringLiteral("Localizacao")});
        c.append({QStringLiteral("itens"), QStringLiteral("Localizacao")});
        c.append({QStringLiteral("insumos"), QStringLiteral("Localizacao")});
        c.append(movementColumns());
        c.append(unitAndTransferColumns());
        c.append({QStringLiteral("permiteloc"), QStringLiteral("Local")});
        return c;
    }();
    return cols;
}

const QList<LocationColumn> &guardedColumns()
{
    // The default location in epi, itens and insumos is left out because exclui blanks it, so it
    // is no reason to refuse.
    static const QList<LocationColumn> cols = [] {
        QList<LocationColumn> c = stockColumns();
        c.append(movementColumns());
        c.append(unitAndTransferColumns());
        return c;
    }();
    return cols;
}

const QList<LocationColumn> &clearedOnDelete()
{
    static const QList<LocationColumn> cols = {
        {QStringLiteral("epi"), QStringLiteral("Localizacao")},
        {QStringLiteral("itens"), QStringLiteral("Localizacao")},
        {QStringLiteral("insumos"), QStringLiteral("Localizacao")},
    };
    return cols;
}

} // namespace locations

QStringList LocationRegistry::locais(QString *error)
{
    QStringList names;
    db::Query q(m_db);
    // On failure the list is empty and error holds the message; on success error is cleared. A
    // caller that must tell "no locations" from "not read" has to pass error.
    if (!q.run(QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao"))) {
        if (error)
            *error = db::errorText(q.lastError());
        return names;
    }
    while (q.next())
        names.append(q.value(0).toString());
    if (error)
        error->clear();
    return names;
}

bool LocationRegistry::restrito(const QString &usuario, const QString &local)
{
    db::Query q(m_db);
    // The existence of a row is what restricts; its content is not read.
    if (!q.run(QStringLiteral("SELECT 1 FROM permiteloc WHERE Usuario = :u AND Local = :l LIMIT 1"),
               {{"u", usuario}, {"l", local}}))
        return true;
    return q.next();
}

QStringList LocationRegistry::ocultos(const QString &usuario)
{
    QStringList names;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Local FROM permiteloc WHERE Usuario = :u ORDER BY Local"), {{"u", usuario}}))
        while (q.next())
            names.append(q.value(0).toString());
    return names;
}

LocationAccess LocationRegistry::acesso(const Session &s)
{
    LocationAccess a;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT VerCadastD FROM usuarios WHERE Usuario = :u"), {{"u", s.UsuarioAtual}}))
        return a; // unreadable: locked
    if (q.next()) {
        a.userRowFound = true;
        // Any stored value other than "N" grants both rights, an empty one included.
        a.canAddDelete = a.canEditNames = q.value(0).toString() != QLatin1String("N");
    } else {
        // No user row: only the default session or an administrator works here.
        a.canAddDelete = a.canEditNames = s.SessaoPadrao || s.isAdministrator();
    }
    return a;
}

bool LocationRegistry::nomeEditavel(const Session &s, const QString &local)
{
    // Two separate rights must agree: the one read now from the user's row and the VerCadast right
    // held by the session. The per-location restriction comes last and is skipped for an empty
    // name, which has no row to be hidden.
    if (!acesso(s).canEditNames || !s.direitos.granted(QStringLiteral("VerCadast")))
        return false;
    return local.isEmpty() || !restrito(s.UsuarioAtual, local);
}

LocationRegistry::Result LocationRegistry::adiciona(const Session &s, const QString &nome)
{
    if (!acesso(s).canAddDelete)
        return outcome(Outcome::Denied);
    // Trimming serves the test alone; the name is stored as it was typed, blanks included.
    if (nome.trimmed().isEmpty())
        return outcome(Outcome::Empty);
    Result r = outcome(Outcome::Done);
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        QString stored;
        bool found = false;
        if (!lockRow(m_db, nome, &stored, &found, err))
            return false;
        // The stored spelling goes back to the caller, since it can differ in case from the typed
        // one: typing "sala 1" may report "Sala 1".
        if (found) {
            r = outcome(Outcome::Duplicate);
            r.existing = stored;
            return false;
        }
        db::Query ins(m_db);
        if (!ins.run(QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES (:n)"), {{"n", nome}})) {
            *err = ins.lastError();
            return false;
        }
        return true;
    }, &error);
    // A Duplicate set inside the transaction also gives ok false, so the outcome is tested too;
    // otherwise a plain refusal would be reported as a database error.
    if (!ok && r.outcome == Outcome::Done) {
        r = outcome(Outcome::Error);
        r.error = worded(error);
    }
    return r;
}

LocationRegistry::Result LocationRegistry::renomeia(const Session &s, const QString &antigo,
                                                    const QString &novo)
{
    // Tested before the access rights, so saving an untouched name reports Unchanged even for a
    // user who may not rename.
    if (antigo == novo)
        return outcome(Outcome::Unchanged);
    if (antigo.isEmpty() || !nomeEditavel(s, antigo))
        return outcome(Outcome::Denied);
    if (novo.trimmed().isEmpty())
        return outcome(Outcome::Empty);

    Result r = outcome(Outcome::Done);
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Each run of the lambda starts from Done, because the check after the transaction reads
        // Done with a false return as a database failure.
        r = outcome(Outcome::Done);
        QString old;
        bool found = false;
        if (!lockRow(m_db, antigo, &old, &found, err))
            return false;
        if (!found) {
            r = outcome(Outcome::NotFound);
            return false;
        }
        // The caller's old name may differ from the stored one in case: with antigo "sala 1", novo
        // "Sala 1" and "Sala 1" stored, the first test of the method sees a change but there is
        // nothing to write.
        if (old == novo) {
            r = outcome(Outcome::Unchanged);
            return false;
        }
        // The server's comparison ignores case and accents: the row "equal" to the
        // new name is either this one (a case-only change) or another location.
        QString other;
        bool taken = false;
        if (!lockRow(m_db, novo, &other, &taken, err))
            return false;
        // Renaming "Sala 1" to "SALA 1" finds the row itself, so other equals old and the rename
        // goes on. If the look-up returns "Sala 2", another location has the name and the rename
        // is refused before any update.
        if (taken && other != old) {
            r = outcome(Outcome::Duplicate);
            r.existing = other;
            return false;
        }
        db::Query up(m_db);
        if (!up.run(QStringLiteral("UPDATE localizacao SET Localizacao = :novo WHERE Localizacao = :antigo"),
                    {{"novo", novo}, {"antigo", old}})) {
            *err = up.lastError();
            return false;
        }
        // The references are matched by the stored old spelling, after the location's own row has
        // changed. The first statement that fails ends the loop and fails the whole transaction,
        // so the tables do not end up divided between the two names.
        for (const LocationColumn &c : locations::renamedColumns()) {
            db::Query q(m_db);
            const QString col = db::quoteIdentifier(c.column);
            if (!q.run(QStringLiteral("UPDATE %1 SET %2 = :novo WHERE %2 = :antigo")
                           .arg(db::quoteIdentifier(c.table), col),
                       {{"novo", novo}, {"antigo", old}})) {
                *err = q.lastError();
                return false;
            }
        }
        return true;
    }, &error);
    if (!ok && r.outcome == Outcome::Done) {
        r = outcome(Outcome::Error);
        r.error = worded(error);
    }
    return r;
}

bool LocationRegistry::guardIn(const QString &nome, Result *r)
{
    // Stops at the first column that holds the name, so where reports one reference even if
    // several tables have some. The checks run on the same connection as the caller's transaction,
    // when there is one.
    for (const LocationColumn &c : locations::guardedColumns()) {
        db::Query q(m_db);
        const QString col = db::quoteIdentifier(c.column);
        // EXISTS yields one row whether or not a reference is found, so getting no row counts as a
        // failed read, not as "free".
        if (!q.run(QStringLiteral("SELECT EXISTS(SELECT 1 FROM %1 WHERE %2 = :n)")
                       .arg(db::quoteIdentifier(c.table), col),
                   {{"n", nome}})
            || !q.next()) {
            // A guard that cannot be read refuses the delete.
            *r = outcome(Outcome::Error);
            r->error = db::errorText(q.lastError());
            r->where = ident(c);
            return false;
        }
        if (q.value(0).toInt() != 0) {
            *r = outcome(Outcome::InUse);
            r->where = c.table + QLatin1Char('.') + c.column;
            return false;
        }
    }
    *r = outcome(Outcome::Done);
    return true;
}

LocationRegistry::Result LocationRegistry::verificaUso(const QString &nome)
{
    // Nothing is locked here, so the answer can be out of date by the time the user confirms;
    // exclui does not rely on it.
    Result r;
    guardIn(nome, &r);
    return r;
}

LocationRegistry::Result LocationRegistry::exclui(const Session &s, const QString &nome)
{
    // Deleting needs the general right and also that the location is not hidden from this user.
    if (!acesso(s).canAddDelete || restrito(s.UsuarioAtual, nome))
        return outcome(Outcome::Denied);
    Result r = outcome(Outcome::Done);
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        r = outcome(Outcome::Done);
        QString stored;
        bool found = false;
        if (!lockRow(m_db, nome, &stored, &found, err))
            return false;
        if (!found) {
            r = outcome(Outcome::NotFound);
            return false;
        }
        // guardIn has already filled r, with InUse or with its own Error and message. Neither is
        // Done, so the check after the transaction leaves that result as it is.
        if (!guardIn(stored, &r))
            return false;
        // Blanked in the same transaction as the delete, so no catalogue item keeps a default
        // location that has just been removed, and a failed delete does not lose the defaults.
        for (const LocationColumn &c : locations::clearedOnDelete()) {
            db::Query q(m_db);
            const QString col = db::quoteIdentifier(c.column);
            if (!q.run(QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 = :n").arg(db::quoteIdentifier(c.table), col),
                       {{"n", stored}})) {
                *err = q.lastError();
                return false;
            }
        }
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM localizacao WHERE Localizacao = :n"), {{"n", stored}})) {
            *err = del.lastError();
            return false;
        }
        return true;
    }, &error);
    // Reached with Done only when a statement failed; NotFound and the guard's refusals keep their
    // own outcome.
    if (!ok && r.outcome == Outcome::Done) {
        r = outcome(Outcome::Error);
        r.error = error;
    }
    return r;
}

} // namespace tav
