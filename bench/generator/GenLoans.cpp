/*
 * Fills `emprestimos` by INSERT ... SELECT over MariaDB's seq_1_to_N tables, so a row's code,
 * dates and holder follow from its sequence number and no random numbers are drawn. addLoanData
 * registers the entities, then adds closed, lent and returned loans in turn, kind by kind, with
 * statements whose text loans() builds. Term numbers continue from the session variables @termo
 * and @devol, so these must be refreshed on the same connection before a statement that numbers
 * terms. The counters in `numeros` are raised last, once the highest numbers are known.
 */
#include "bench/generator/GenLoans.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <stdexcept>

namespace tav::bench {

namespace {

void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error(("loan data: " + q.lastError().text() + " in " + sql.left(100)).toStdString());
}

// A NULL result comes back as 0, a missing row as an exception.
int scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        throw std::runtime_error(("loan data: " + q.lastError().text() + " in " + sql.left(100)).toStdString());
    return q.value(0).toInt();
}

// n quantity loans of the unnumbered codes of one kind, for the holders numbered
// `holders` (a derived table with Matricula, Empresa and k from 0), as a state:
// "closed", "lent" (no term) or "returned" (termed, back, no return term).
QString loans(char kind, int codes, int n, const QString &holders, int holderCount, const QString &state,
              const QDate &today, int offset = 0)
{
    // With 1000 codes half is 500, so 501 + MOD(seq * 13, 500) stays within 501 to 1000: for kind
    // 'F', seq 1 gives '10000514'.
    const int half = std::max(1, codes / 2);
    const int unnumbered = std::max(1, codes - half);
    const QChar prefix = QLatin1Char(kind == 'F' ? '1' : kind == 'E' ? '2' : '3');
    const QString day = today.toString(Qt::ISODate);
    const bool closed = state == QLatin1String("closed"), lent = state == QLatin1String("lent");
    // Days since delivery: 0 to 59 for lent loans, 40 to 939 for the others. The return date uses
    // the same expression less 20, so a loan comes back 20 days after it went out and at least 20
    // days before today.
    const QString age = lent ? QStringLiteral("MOD(s.seq * 7, 60)") : QStringLiteral("(40 + MOD(s.seq * 7, 900))");
    // Each arg() fills the lowest-numbered marker left, so the calls must keep the markers' order
    // and `holders` must arrive with its own already filled. The join finds one holder per row
    // only if k runs without gaps from 0 to holderCount - 1; rows whose k is missing would
    // silently drop out.
    return QStringLiteral(
               "INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Patrimonio, Quantidade, DataEntrega, Hora, "
               "NumResp, DataDevol, HoraD, NumDevol, Motivo, PResponsa, Local, Irrecuperavel, Paga, Vale, Motivodevol) "
               "SELECT h.Matricula, h.Empresa, CONCAT('%1', LPAD(%2 + MOD(s.seq * 13, %3), 7, '0')), '%4', '', "
               "1 + MOD(s.seq, 3), '%5' - INTERVAL %6 DAY, '08:00:00', %7, %8, %9, %10, 'Empréstimo', 'almox', "
               "(SELECT MIN(Localizacao) FROM localizacao), %11, 0, 0, %12 "
               "FROM seq_1_to_%13 s JOIN %14 h ON h.k = MOD(s.seq + %16, %15)")
        .arg(prefix)
        .arg(half + 1)
        .arg(unnumbered)
        .arg(QLatin1Char(kind))
        .arg(day, age)
        .arg(lent ? QStringLiteral("NULL") : QStringLiteral("@termo + s.seq"))
        .arg(lent ? QStringLiteral("NULL") : QStringLiteral("'%1' - INTERVAL (%2 - 20) DAY").arg(day, age))
        .arg(lent ? QStringLiteral("NULL") : QStringLiteral("'17:00:00'"))
        .arg(closed ? QStringLiteral("@devol + s.seq") : QStringLiteral("NULL"))
        .arg(lent ? QStringLiteral("NULL") : QStringLiteral("'N'"))
        .arg(lent ? QStringLiteral("NULL") : QStringLiteral("'Fim da obra'"))
        .arg(n)
        .arg(holders)
        .arg(holderCount)
        .arg(offset);
}

} // namespace

void addLoanData(QSqlDatabase db, const LoanDataSizes &s)
{
    const int nHolders = scalar(db, QStringLiteral("SELECT COUNT(*) FROM funciconexo"));
    if (nHolders == 0)
        return;
    // Every holder's entity is registered.
    exec(db, QStringLiteral("INSERT IGNORE INTO ecorrelatas (Codigo, Nome) SELECT DISTINCT Empresa, "
                            "CONCAT('Empresa correlata ', Empresa) FROM funciconexo"));
    const QString allHolders = QStringLiteral(
        "(SELECT Matricula, Empresa, ROW_NUMBER() OVER (ORDER BY Matricula, Empresa) - 1 AS k FROM funciconexo)");
    // With a highest NumResp of 700, ten new loans take 701 to 710, and the next kind must read
    // again to start at 711. Without COALESCE, a table holding no terms would give NULL + seq, and
    // so NULL terms.
    const auto counters = [&] {
        exec(db, QStringLiteral("SELECT @termo := COALESCE(MAX(NumResp), 0), @devol := COALESCE(MAX(NumDevol), 0) "
                                "FROM emprestimos"));
    };
    const struct {
        char kind;
        int codes;
    } kinds[] = {{'F', s.codesF}, {'E', s.codesE}, {'I', s.codesI}};

    // Closed quantity loans up to about 20,000 loans in all.
    const int existing = scalar(db, QStringLiteral("SELECT COUNT(*) FROM emprestimos"));
    // The 500 leaves room for the lent and returned loans added below. At scale 1 with 5,000 loans
    // present, 14,500 remain, or 4,833 per kind; at or past the target the result is 0 and the
    // loop adds nothing.
    const int closed = std::max(0, int(20000 * s.scale) - existing - int(500 * s.scale));
    for (const auto &k : kinds) {
        if (closed / 3 == 0 || k.codes == 0)
            continue;
        counters();
        exec(db, loans(k.kind, k.codes, closed / 3, allHolders, nHolders, QStringLiteral("closed"), s.today));
    }
    // Untermed loans: one holder with 200, 59 others with 2 each.
    const int big = std::max(4, int(200 * s.scale));
    const int others = std::min(nHolders - 1, std::max(2, int(59 * s.scale)));
    const QString theOne = QStringLiteral(
        "(SELECT Matricula, Empresa, 0 AS k FROM funciconexo ORDER BY Matricula DESC, Empresa LIMIT 1)");
    const QString theOthers = QStringLiteral(
        "(SELECT Matricula, Empresa, ROW_NUMBER() OVER (ORDER BY Matricula, Empresa) - 1 AS k FROM "
        "(SELECT Matricula, Empresa FROM funciconexo ORDER BY Matricula, Empresa LIMIT %1) x)")
                                  .arg(others);
    int next = 0; // each kind's loans go on from the holder the previous kind stopped at
    for (const auto &k : kinds) {
        if (k.codes == 0)
            continue;
        // With 59 others n is 39, and the offsets 0, 39 and 78 reach k 1 to 39, then 40 to 58 and
        // 0 to 19, then 20 to 58. Were each kind to start at offset 0, holders 40 to 58 would get
        // no loan.
        const int n = std::max(1, 2 * others / 3);
        // No counters() here: lent loans carry NULL in both term columns.
        exec(db, loans(k.kind, k.codes, std::max(1, big / 3), theOne, 1, QStringLiteral("lent"), s.today));
        exec(db, loans(k.kind, k.codes, n, theOthers, others, QStringLiteral("lent"), s.today, next));
        next += n;
    }
    // Returned loans waiting for their return term.
    const int returned = std::max(3, int(200 * s.scale));
    for (const auto &k : kinds) {
        if (k.codes == 0)
            continue;
        // Only @termo is used by these loans; their NumDevol stays NULL, which is what leaves the
        // return term open.
        counters();
        exec(db, loans(k.kind, k.codes, std::max(1, returned / 3), allHolders, nHolders, QStringLiteral("returned"),
                       s.today));
    }
    // New loan terms never meet a number in use.
    exec(db, QStringLiteral("UPDATE numeros SET NTEmprestimo = GREATEST(COALESCE(NTEmprestimo, 0), "
                            "(SELECT COALESCE(MAX(NumResp), 0) FROM emprestimos)), NDEmprestimo = "
                            "GREATEST(COALESCE(NDEmprestimo, 0), (SELECT COALESCE(MAX(NumDevol), 0) FROM emprestimos))"));
}

} // namespace tav::bench
