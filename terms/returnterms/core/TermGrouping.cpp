/*
 * Merges one term of an employee into another of the same kind and type. The detail rows of the
 * old number are moved to the new one, then the old register row is deleted. The statements are
 * chosen before the transaction starts; inside it the employee and both register rows are locked
 * and checked before anything changes. A refusal or a failed statement leaves both terms as they
 * were.
 */
#include "terms/returnterms/core/TermGrouping.h"

#include "data/Db.h"

#include <QSet>

namespace tav::terms {

QVector<RegisterEntry> TermGrouping::lista(Kind kind, const QString &tipo, const QString &matricula, bool *ok)
{
    return registerEntries(m_db, kind, tipo, matricula, QStringLiteral(" ORDER BY Numero"), ok);
}

GroupingResult TermGrouping::agrupa(Kind kind, const QString &tipo, int antigo, int novo, const QString &matricula)
{
    GroupingResult res;
    // Needed for more than tidiness: with equal numbers the updates would change nothing, and the
    // delete would then remove the term's sole register row.
    if (antigo == novo) {
        res.message = sameNumberMessage();
        return res;
    }
    const TermKind &k = termKind(kind);
    // Whatever is not "D" takes the custody branch below.
    const bool devolucao = tipo == QLatin1String("D");
    // The statements of a kind and type; tables and columns from this fixed list only.
    struct Move {
        QString sql;
        // Set when the SQL contains :letra, so that the value is bound just where the placeholder
        // exists.
        bool withLetter;
    };
    QVector<Move> moves;
    if (devolucao) {
        if (kind == Kind::Tools)
            moves << Move{QStringLiteral("UPDATE histdev SET NumeroDevol = :novo WHERE NumeroDevol = :antigo"), false};
        else if (kind == Kind::Epi)
            moves << Move{QStringLiteral("UPDATE histepi SET NumeroDevol = :novo WHERE NumeroDevol = :antigo"), false};
        else
            moves << Move{QStringLiteral("UPDATE devolveinsumos SET NumeroTermo = :novo WHERE NumeroTermo = :antigo"), false};
    } else {
        const QString column = kind == Kind::Misc ? QStringLiteral("NumeroTermo") : QStringLiteral("NumeroResp");
        // The column name is used twice through %2; for EPIs it becomes "SET NumeroResp = :novo
        // WHERE NumeroResp = :antigo".
        moves << Move{QStringLiteral("UPDATE %1 SET %2 = :novo WHERE %2 = :antigo").arg(k.custodyTable, column), false};
        // The same number can occur under different letters in this table, so the kind's letter
        // limits the move to its own rows.
        moves << Move{QStringLiteral("UPDATE historicoenvios SET NumeroTermo = :novo WHERE Tipo = :letra AND NumeroTermo = :antigo"),
                      true};
    }
    QString refusal;
    QString dbError;
    int moved = 0;
    const bool committed = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        // Reset with the refusal, or a repeated run would add its rows to an earlier count.
        moved = 0;
        // The employee, then both register rows: both must be the employee's terms.
        {
            db::Query q(m_db);
            // The share lock keeps the employee row from being changed or deleted until the
            // transaction ends.
            if (!q.run(QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
                       {{QStringLiteral("m"), matricula}})) {
                *err = q.lastError();
                return false;
            }
            if (!q.next()) {
                refusal = QStringLiteral("Empregado não cadastrado");
                return false;
            }
        }
        {
            db::Query q(m_db);
            // Locks both register rows until the end, so another station cannot group or delete
            // either meanwhile. They are requested in number order, so grouping 5 into 9 and 9
            // into 5 at once both ask for 5 first.
            if (!q.run(QStringLiteral("SELECT Numero FROM %1 WHERE Tipo = :t AND Matricula = :m AND Numero IN (:a, :b) "
                                      "ORDER BY Numero FOR UPDATE")
                           .arg(k.registerTable),
                       {{QStringLiteral("t"), tipo}, {QStringLiteral("m"), matricula}, {QStringLiteral("a"), antigo},
                        {QStringLiteral("b"), novo}})) {
                *err = q.lastError();
                return false;
            }
            QSet<int> found;
            while (q.next())
                found.insert(q.value(0).toInt());
            // Both numbers must be found. If 5 was already merged elsewhere, the query returns 9
            // alone and nothing is moved.
            if (!found.contains(antigo) || !found.contains(novo)) {
                refusal = QStringLiteral("Os dois termos devem ser desta matrícula (um deles foi agrupado ou excluído "
                                         "em outra estação).");
                return false;
            }
        }
        // The updates select by number without the employee, so they rely on the ownership check
        // above and must stay after it.
        for (const Move &m : moves) {
            QVariantMap b{{QStringLiteral("novo"), novo}, {QStringLiteral("antigo"), antigo}};
            if (m.withLetter)
                b.insert(QStringLiteral("letra"), QString(k.letter));
            db::Query q(m_db);
            if (!q.run(m.sql, b)) {
                *err = q.lastError();
                return false;
            }
            // Adds up the detail rows of all statements; the deleted register row is not counted,
            // and 0 is a valid result.
            moved += q.numRowsAffected();
        }
        db::Query q(m_db);
        if (!q.run(QStringLiteral("DELETE FROM %1 WHERE Numero = :antigo AND Matricula = :m AND Tipo = :t").arg(k.registerTable),
                   {{QStringLiteral("antigo"), antigo}, {QStringLiteral("m"), matricula}, {QStringLiteral("t"), tipo}})) {
            *err = q.lastError();
            return false;
        }
        return true;
    }, &dbError);
    if (committed) {
        res.ok = true;
        res.moved = moved;
        return res;
    }
    const QString head = QStringLiteral("Os termos não foram agrupados; nada foi alterado.");
    const QString reason = !refusal.isEmpty() ? refusal : dbError;
    // A missing employee is reported by itself, other failures below the general sentence. The
    // case is recognised by comparing the text, so this literal and the one assigned inside the
    // transaction must stay identical.
    res.message = refusal == QLatin1String("Empregado não cadastrado") ? refusal : head + QLatin1Char('\n') + reason;
    return res;
}

} // namespace tav::terms
