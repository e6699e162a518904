/*
 * Takes term numbers and checks them against the records before use. take and takeLoan differ only
 * in the counter they name and the lookup they pass to takeChecked, which holds the order of
 * steps: no open transaction, then the counter, then the lookup. noteTaken turns the result into
 * what a run keeps and shows.
 */
#include "terms/core/TermNumbering.h"

#include "data/Db.h"
#include "data/module/Counters.h"

#include <QVariant>

namespace tav::terms {

QString TermNumbering::counterOf(const TermKind &kind, TermType type)
{
    return type == TermType::Responsibility ? kind.counter : kind.returnCounter;
}

QString TermNumbering::registerType(TermType type)
{
    return type == TermType::Responsibility ? QStringLiteral("R") : QStringLiteral("D");
}

TakenNumber TermNumbering::take(const TermKind &kind, TermType type)
{
    return takeChecked(counterOf(kind, type),
                       [&](int numero, bool *ok) { return headerExists(kind, type, numero, ok); });
}

QString TermNumbering::loanCounterOf(TermType type)
{
    return type == TermType::Responsibility ? QStringLiteral("NTEmprestimo") : QStringLiteral("NDEmprestimo");
}

TakenNumber TermNumbering::takeLoan(TermType type)
{
    // Loans are looked up in emprestimos itself, by number alone, because one counter serves all
    // the kinds.
    return takeChecked(loanCounterOf(type), [&](int numero, bool *ok) { return loanNumberUsed(type, numero, ok); });
}

bool TermNumbering::loanNumberUsed(TermType type, int numero, bool *ok)
{
    db::Query q(m_db);
    const bool ran = q.run(type == TermType::Responsibility
                               ? QStringLiteral("SELECT 1 FROM emprestimos WHERE NumResp = :n LIMIT 1")
                               : QStringLiteral("SELECT 1 FROM emprestimos WHERE NumDevol = :n LIMIT 1"),
                           {{QStringLiteral("n"), numero}});
    if (ok)
        *ok = ran;
    // A failed query also gives false, so only ok tells "not used" from "could not look".
    return ran && q.next();
}

TakenNumber TermNumbering::takeChecked(const QString &counter, const std::function<bool(int, bool *)> &used)
{
    TakenNumber t;
    {
        // Inside an open transaction the increment would be undone by a later rollback, and the
        // printed number could be given out again.
        db::Query q(m_db);
        if (q.run(QStringLiteral("SELECT @@in_transaction")) && q.next() && q.value(0).toInt() != 0) {
            t.error = QStringLiteral("Há uma transação aberta: o número do termo não seria gravado à parte.");
            return t;
        }
    }
    const counters::Result r = counters::take(m_db, counter);
    if (!r.ok) {
        t.error = r.error;
        return t;
    }
    // Set before the lookup so that a refused number is still reported as spent. If the counter
    // gives 41 and header 41 exists, the result has numero 41, headerExists true and ok false.
    t.numero = int(r.value);
    bool ok = false;
    t.headerExists = used(t.numero, &ok);
    if (!ok) {
        t.error = QStringLiteral("Não foi possível ler o registro de termos.");
        return t;
    }
    if (t.headerExists) {
        t.error = QStringLiteral("O termo nº %1 já está registrado (o contador de termos foi alterado). "
                                 "Nada foi impresso; corrija o contador e imprima novamente.")
                      .arg(t.numero);
        return t;
    }
    t.ok = true;
    return t;
}

bool TermNumbering::headerExists(const TermKind &kind, TermType type, int numero, bool *ok)
{
    db::Query q(m_db);
    const bool ran = q.run(QStringLiteral("SELECT 1 FROM %1 WHERE Tipo = :t AND Numero = :n LIMIT 1").arg(kind.registerTable),
                           {{QStringLiteral("t"), registerType(type)}, {QStringLiteral("n"), numero}});
    if (ok)
        *ok = ran;
    return ran && q.next();
}

bool TermNumbering::noteTaken(const TakenNumber &n, QVector<int> *taken, QString *message)
{
    // Zero means the counter gave nothing, so nothing was spent. In the example of 41, taken gains
    // 41, the message has the general text and the reason below it, and the run stops.
    if (n.numero > 0)
        taken->push_back(n.numero);
    if (n.ok)
        return true;
    *message = failureMessage();
    if (n.headerExists)
        *message += QLatin1Char('\n') + n.error;
    return false;
}

} // namespace tav::terms
