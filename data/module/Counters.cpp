/*
 * Hands out, corrects and shows the running numbers kept as columns of one row of `numeros`. Each
 * operation first maps the requested name to the fixed list, then runs its statement, and reports
 * through Result, where value counts only when ok is true. take() and setTyped() each change the
 * row in a single UPDATE that works on the stored value, so a number read earlier by the caller is
 * not written back blindly.
 */
#include "data/module/Counters.h"

#include "data/Db.h"

#include <QSqlError>
#include <QThread>
#include <QVariant>

namespace tav::counters {

namespace {
// Total runs of the statement, the first one included.
constexpr int kTakeAttempts = 10;
}

const QStringList &columns()
{
    static const QStringList names = {
        QStringLiteral("NumeroDevol"),       QStringLiteral("NumeroResp"),
        QStringLiteral("NumeroEPI"),         QStringLiteral("NumeroFerramenta"),
        QStringLiteral("NumeroFornecedor"),  QStringLiteral("NumeroRequisita"),
        QStringLiteral("NTEmprestimo"),      QStringLiteral("NDEmprestimo"),
        QStringLiteral("NumeroTransfere"),   QStringLiteral("NumInsumo"),
        QStringLiteral("NumeroTermoDevIns"), QStringLiteral("NumeroTermoEntIns"),
        QStringLiteral("SeqProtocolo"),
    };
    return names;
}

// Gives the list's own spelling of the name whatever its case, so "numeroepi" becomes "NumeroEPI",
// and an empty string for an unlisted one. The result goes into the SQL text, because a column
// name cannot be bound as a value; a new counter must therefore be added to columns() first.
static QString canonical(const QString &column)
{
    for (const QString &c : columns())
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

bool isCounter(const QString &column) { return !canonical(column).isEmpty(); }

Result take(QSqlDatabase db, const QString &column, int registro)
{
    Result r;
    const QString col = canonical(column);
    if (col.isEmpty()) {
        r.error = QStringLiteral("Contador desconhecido: %1").arg(column);
        return r;
    }
    const QString c = db::quoteIdentifier(col);
    db::Query q(db);
    // LAST_INSERT_ID(expr) hands the new value to this very statement's result, so no
    // second read can see another workstation's increment.
    const QString sql = QStringLiteral("UPDATE numeros SET %1 = LAST_INSERT_ID(COALESCE(%1, 0) + 1) "
                                       "WHERE registro = :r").arg(c);
    // There is no exit condition here: success breaks out, and a refusal that may not be retried
    // returns.
    for (int attempt = 0;; ++attempt) {
        if (q.run(sql, {{QStringLiteral("r"), registro}}))
            break;
        // Alone (autocommit) the statement is its own unit: a deadlock lost is simply
        // run again. Inside a transaction the whole unit is, by its helper.
        if (db::errorCode(q.lastError()) == 1213 && attempt + 1 < kTakeAttempts && !db::transactionOpen(db)) {
            // With ten attempts, 0 to 8 may pause and run again; a deadlock on attempt 9 goes to
            // the user as an error.
            QThread::msleep(db::retryPauseMs(attempt));
            continue;
        }
        r.error = db::errorText(q.lastError());
        return r;
    }
    // The row count is checked before the id, because an UPDATE that matches no row assigns no new
    // number.
    if (q.numRowsAffected() != 1) {
        r.error = QStringLiteral("O registro de parâmetros (numeros) não foi encontrado.");
        return r;
    }
    // A stored 41 comes back as 42, and a NULL as 1.
    const QVariant id = q.lastInsertId();
    if (!id.isValid()) {
        r.error = QStringLiteral("O banco não devolveu o novo número de %1.").arg(col);
        return r;
    }
    r.value = id.toLongLong();
    r.ok = true;
    return r;
}

// Shown 10 and typed 5: a counter still at 10 becomes 5, but one that has moved to 12 stays at 12.
// With 20 typed, both end at 20.
Result setTyped(QSqlDatabase db, const QString &column, qint64 shown, qint64 typed, int registro)
{
    Result r;
    const QString col = canonical(column);
    if (col.isEmpty()) {
        r.error = QStringLiteral("Contador desconhecido: %1").arg(column);
        return r;
    }
    const QString c = db::quoteIdentifier(col);
    db::Query q(db);
    // Both bound as numbers: a NULL typed value would make the counter NULL and the
    // next take hand out 1.
    if (!q.run(QStringLiteral("UPDATE numeros SET %1 = CASE WHEN COALESCE(%1, 0) = :shown THEN :typed "
                              "ELSE GREATEST(COALESCE(%1, 0), :typed) END WHERE registro = :r").arg(c),
               {{QStringLiteral("shown"), shown}, {QStringLiteral("typed"), typed}, {QStringLiteral("r"), registro}})) {
        r.error = db::errorText(q.lastError());
        return r;
    }
    if (q.numRowsAffected() != 1) {
        r.error = QStringLiteral("O registro de parâmetros (numeros) não foi encontrado.");
        return r;
    }
    // Tells the caller which branch of the CASE won, as the stored value may differ from the typed
    // one.
    return peek(db, col, registro);
}

Result peek(QSqlDatabase db, const QString &column, int registro)
{
    Result r;
    const QString col = canonical(column);
    if (col.isEmpty()) {
        r.error = QStringLiteral("Contador desconhecido: %1").arg(column);
        return r;
    }
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT COALESCE(%1, 0) FROM numeros WHERE registro = :r")
                   .arg(db::quoteIdentifier(col)),
               {{QStringLiteral("r"), registro}})) {
        r.error = db::errorText(q.lastError());
        return r;
    }
    // A missing row is an error, while a NULL counter in an existing row reads as 0.
    if (!q.next()) {
        r.error = QStringLiteral("O registro de parâmetros (numeros) não foi encontrado.");
        return r;
    }
    r.value = q.value(0).toLongLong();
    r.ok = true;
    return r;
}

} // namespace tav::counters
