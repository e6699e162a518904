/*
 * Edits the quantity and note of an item at each location, under the rules for the current user.
 * policy() gathers the mode from the session's parameters and the user's hidden locations; the
 * caller passes that policy to grava or exclui, which check it before they touch the table named
 * by the item kind. Quantities of existing rows are changed by a difference, so movements recorded
 * meanwhile by others are kept. Duplicates are left for the database to detect and are turned into
 * an outcome of their own.
 */
#include "stock/core/StockPerLocation.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "shell/session/Session.h"
#include "stock/core/LocationRegistry.h"

#include <QVariant>
#include <cmath>

namespace tav {
namespace {

// The server compares names ignoring case and trailing blanks; so does the policy
// (accents are left as they are: the registry refuses such near-duplicates anyway).
QString key(const QString &local)
{
    // "Sala 2 " and "SALA 2" both become "sala 2". Leading blanks are kept and still tell two
    // names apart.
    QString k = local;
    while (!k.isEmpty() && k.back().isSpace())
        k.chop(1);
    return k.toCaseFolded();
}

StockPerLocation::Result result(StockPerLocation::Outcome o, const QString &e = QString())
{
    StockPerLocation::Result r;
    r.outcome = o;
    r.error = e;
    return r;
}

} // namespace

StockPerLocationPolicy::Mode StockPerLocationPolicy::modeOf(const QString &permiteLoc)
{
    // The match is exact: an empty value or a lower-case "s" gives Unset.
    if (permiteLoc == QLatin1String("S"))
        return Mode::Allowed;
    if (permiteLoc == QLatin1String("N"))
        return Mode::Locked;
    return Mode::Unset;
}

bool StockPerLocationPolicy::rowLocked(const QString &local) const
{
    // The set must hold names already passed through key(), as policy() inserts them; a raw name
    // with capitals would never match.
    return restricted.contains(key(local));
}

StockPerLocationPolicy StockPerLocation::policy(const Session &s)
{
    StockPerLocationPolicy p;
    p.mode = StockPerLocationPolicy::modeOf(s.parametros.PermiteLoc);
    for (const QString &l : LocationRegistry(m_db).ocultos(s.UsuarioAtual))
        p.restricted.insert(key(l));
    return p;
}

StockPerLocation::Result StockPerLocation::grava(const ItemKind &kind, const QString &codigo,
                                           const StockPerLocationEdit &e, const StockPerLocationPolicy &p)
{
    // A location may be set to 0 or below (a correction), never beyond what the
    // column keeps.
    if (!values::isSignedQuantity(e.typed) || !values::isSignedQuantity(e.shown))
        return result(Outcome::Error, values::invalidQuantity());
    const QString table = db::quoteIdentifier(kind.stockTable);
    if (e.isNew) {
        if (!p.canInsert() || p.rowLocked(e.local))
            return result(Outcome::Denied);
        if (e.local.trimmed().isEmpty())
            return result(Outcome::Empty);
        db::Query q(m_db);
        if (!q.run(QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade, observa) VALUES (:c, :l, :q, :o)").arg(table),
                   {{"c", codigo}, {"l", e.local}, {"q", e.typed}, {"o", e.observa}})) {
            // 1062 is MySQL's duplicate-key error: the item already has a row at this location.
            // Leaving this to the insert avoids a gap between a check and the write.
            if (db::errorCode(q.lastError()) == 1062)
                return result(Outcome::Duplicate);
            return result(Outcome::Error, db::errorText(q.lastError()));
        }
        return result(Outcome::Done);
    }

    // The row's present location is checked first, so on a hidden location not even the note can
    // be changed.
    if (p.rowLocked(e.originalLocal))
        return result(Outcome::Denied);
    const bool moved = e.local != e.originalLocal;
    // If the user saw 10 and typed 12, the difference is +2; should another workstation have
    // lowered the stock to 7 meanwhile, the row ends at 9, not 12. A null quantity counts as 0 in
    // the update.
    const double delta = e.typed - e.shown;
    if ((moved || delta != 0) && !p.localEditable(e.originalLocal))
        return result(Outcome::Denied); // PermiteLoc "N": the note alone may change
    // The target is checked as well, so stock cannot be moved into a location hidden from this
    // user.
    if (moved && p.rowLocked(e.local))
        return result(Outcome::Denied);
    if (moved && e.local.trimmed().isEmpty())
        return result(Outcome::Empty);
    db::Query q(m_db);
    // The row is found by its original location because the same statement may change Local.
    if (!q.run(QStringLiteral("UPDATE %1 SET Local = :nl, Quantidade = COALESCE(Quantidade, 0) + :d, observa = :o "
                              "WHERE Codigo = :c AND Local = :l").arg(table),
               {{"nl", e.local}, {"d", delta}, {"o", e.observa}, {"c", codigo}, {"l", e.originalLocal}})) {
        if (db::errorCode(q.lastError()) == 1062)
            return result(Outcome::Duplicate);
        return result(Outcome::Error, db::errorText(q.lastError()));
    }
    if (q.numRowsAffected() < 1)
        return result(Outcome::NotFound);
    return result(Outcome::Done);
}

StockPerLocation::Result StockPerLocation::exclui(const ItemKind &kind, const QString &codigo, const QString &local,
                                            const StockPerLocationPolicy &p)
{
    if (!p.canDelete(local))
        return result(Outcome::Denied);
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM %1 WHERE Codigo = :c AND Local = :l").arg(db::quoteIdentifier(kind.stockTable)),
               {{"c", codigo}, {"l", local}}))
        return result(Outcome::Error, db::errorText(q.lastError()));
    // No row matched, for example because another workstation had already deleted it.
    if (q.numRowsAffected() < 1)
        return result(Outcome::NotFound);
    return result(Outcome::Done);
}

} // namespace tav
