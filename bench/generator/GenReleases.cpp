// Values are made here, never taken from outside: the statements are literal.
#include "bench/generator/GenReleases.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

namespace tav::bench {

namespace {
// Employees and catalogue rows numbered in code order.
const char *const kEmp = "(SELECT Matricula, Setor, Supervisores, ROW_NUMBER() OVER (ORDER BY Matricula) AS n, "
                         "COUNT(*) OVER () AS total FROM empregados)";
// A derived table giving each catalogue row its position k, from 1, and the row count nk; the
// caller adds the alias. Joining on k = 1 + MOD(x, nk) then finds exactly one row whatever the
// catalogue's size: with 500 items, employee 101 and factor 7, 707 leaves 207 and picks k 208. An
// empty catalogue joins nothing, so the statement adds no rows. The table name goes into the text
// as it is, so pass only fixed names.
QString numbered(const char *table)
{
    return QStringLiteral("(SELECT Codigo, Localizacao, ROW_NUMBER() OVER (ORDER BY Codigo) AS k, COUNT(*) OVER () AS nk FROM %1)")
        .arg(QLatin1String(table));
}
} // namespace

// Builds the statements, runs them in order, then prints the row counts. Only the statements can
// make it throw: a count that fails is left out of the output.
void generateReleases(QSqlDatabase db, const QDate &today)
{
    // The reference day for all the dates, in place of the server's clock, so the same `today`
    // over the same rows gives the same dates. It must be valid: an invalid QDate turns into an
    // empty string, which is no date.
    const QString d = QStringLiteral("'%1'").arg(today.toString(Qt::ISODate));
    // The numbering is worked out again in each statement, yet an employee keeps the same n
    // throughout, because the updates change only Encarregado and Dt_Demissao and the order is by
    // Matricula.
    const QString emp = QLatin1String(kEmp);
    // Remainders of n decide who gets what. Of 1000 employees, number 507 joins ENCARREGADO 28 (1
    // + 507 mod 40) and, ending in 7, is dismissed 208 days before today; 508 joins no crew. The
    // dismissal's remainder 7 must stay below the crews' limit of 8, or the dismissed would belong
    // to no crew. Consumed releases compute dt in an inner query so that Data and DataDevolve
    // share it: at least 20 days back and returned at most 5 days later, so never in the future.
    // Request times run from 08:00:00 (28800 seconds) to 16:59:59.
    const QStringList sql = {
        // Forty foremen; the upper half of the employees in their crews, 8 in 10,
        // one member in 10 dismissed (a crew delivery skips them).
        "INSERT IGNORE INTO supervisores (Encarregados) SELECT CONCAT('ENCARREGADO ', LPAD(k, 2, '0')) "
        "FROM (SELECT ROW_NUMBER() OVER (ORDER BY Matricula) AS k FROM empregados) x WHERE k <= 40",
        "UPDATE empregados e JOIN " + emp + " r ON r.Matricula = e.Matricula "
        "SET e.Encarregado = CONCAT('ENCARREGADO ', LPAD(1 + MOD(r.n, 40), 2, '0')) "
        "WHERE r.n > r.total / 2 AND MOD(r.n, 10) < 8",
        "UPDATE empregados e JOIN " + emp + " r ON r.Matricula = e.Matricula "
        "SET e.Dt_Demissao = DATE_SUB(" + d + ", INTERVAL 1 + MOD(r.n, 300) DAY) "
        "WHERE r.n > r.total / 2 AND MOD(r.n, 10) = 7",
        // Owed tools and misc items: one employee in 10 each, "Falta no estoque".
        "INSERT INTO ferramentasdep (Matricula, Ferramenta, Quantidade, Ocorrencia, Supervisor, Data, Hora, Local) "
        "SELECT e.Matricula, c.Codigo, 1 + MOD(e.n, 2), 'Falta no estoque', e.Supervisores, "
        "DATE_SUB(" + d + ", INTERVAL MOD(e.n, 90) DAY), '10:00:00', COALESCE(NULLIF(c.Localizacao, ''), 'Almoxarifado 1') "
        "FROM " + emp + " e JOIN " + numbered("itens") + " c ON c.k = 1 + MOD(e.n * 7, c.nk) WHERE MOD(e.n, 10) = 1",
        // Owed EPIs: one employee in 20, for the custody status windows.
        "INSERT INTO epidep (Matricula, EPI, Quantidade, Ocorrencia, Supervisor, Canteiro, Data, Hora, Local) "
        "SELECT e.Matricula, c.Codigo, 1 + MOD(e.n, 2), 'Falta no estoque', e.Supervisores, e.Setor, "
        "DATE_SUB(" + d + ", INTERVAL MOD(e.n, 120) DAY), '09:30:00', COALESCE(NULLIF(c.Localizacao, ''), 'Almoxarifado 1') "
        "FROM " + emp + " e JOIN " + numbered("epi") + " c ON c.k = 1 + MOD(e.n * 5, c.nk) WHERE MOD(e.n, 20) = 3",
        "INSERT INTO insumosdep (Matricula, Insumo, Quantidade, Ocorrencia, Supervisor, Canteiro, Data, Hora, Local) "
        "SELECT e.Matricula, c.Codigo, 1 + MOD(e.n, 3), 'Falta no estoque', e.Supervisores, e.Setor, "
        "DATE_SUB(" + d + ", INTERVAL MOD(e.n, 90) DAY), '10:30:00', COALESCE(NULLIF(c.Localizacao, ''), 'Almoxarifado 1') "
        "FROM " + emp + " e JOIN " + numbered("insumos") + " c ON c.k = 1 + MOD(e.n * 11, c.nk) WHERE MOD(e.n, 10) = 2",
        // Consumed releases over the last year: two EPIs per employee, a tool for one in four.
        "INSERT INTO dideduzov (Data, Hora, Matricula, Codigo, Quantidade, Tipo, Patrimonio, Autorizador, DataDevolve) "
        "SELECT dt, '10:15:00', Matricula, Codigo, q, 'E', NULL, 'GERENTE', DATE_ADD(dt, INTERVAL 1 + MOD(n, 5) DAY) FROM "
        "(SELECT DATE_SUB(" + d + ", INTERVAL 30 + MOD(e.n * 3 + x.j * 11, 330) DAY) AS dt, e.Matricula, c.Codigo, "
        "1 + MOD(e.n, 2) AS q, e.n FROM " + emp + " e CROSS JOIN (SELECT 0 AS j UNION ALL SELECT 1) x "
        "JOIN " + numbered("epi") + " c ON c.k = 1 + MOD(e.n + x.j * 37, LEAST(c.nk, 600))) s",
        "INSERT INTO dideduzov (Data, Hora, Matricula, Codigo, Quantidade, Tipo, Patrimonio, Autorizador, DataDevolve) "
        "SELECT dt, '14:40:00', Matricula, Codigo, 1, 'F', NULL, 'SUPERVISOR', DATE_ADD(dt, INTERVAL MOD(n, 3) DAY) FROM "
        "(SELECT DATE_SUB(" + d + ", INTERVAL 20 + MOD(e.n * 5, 340) DAY) AS dt, e.Matricula, c.Codigo, e.n FROM " + emp + " e "
        "JOIN " + numbered("itens") + " c ON c.k = 1 + MOD(e.n * 3, c.nk) WHERE MOD(e.n, 4) = 0) s",
        // Open releases of misc items for one employee in 5.
        "INSERT INTO dideduzov (Data, Hora, Matricula, Codigo, Quantidade, Tipo, Autorizador) "
        "SELECT DATE_SUB(" + d + ", INTERVAL MOD(e.n, 45) DAY), '11:20:00', e.Matricula, c.Codigo, 1 + MOD(e.n, 4), 'I', 'GERENTE' "
        "FROM " + emp + " e JOIN " + numbered("insumos") + " c ON c.k = 1 + MOD(e.n * 13, c.nk) WHERE MOD(e.n, 5) = 0",
        // Requests waiting for a release: one employee in 5, over the last 60 days.
        "INSERT IGNORE INTO aglibera (data, Hora, matricula, Codigo, Quantidade, Tipo, Motivo) "
        "SELECT DATE_SUB(" + d + ", INTERVAL MOD(e.n, 60) DAY), SEC_TO_TIME(28800 + MOD(e.n * 37, 32400)), e.Matricula, "
        "c.Codigo, 1 + MOD(e.n, 3), 'E', ELT(1 + MOD(e.n, 4), 'Perda', 'Desgaste', 'Troca antecipada', 'Dano') "
        "FROM " + emp + " e JOIN " + numbered("epi") + " c ON c.k = 1 + MOD(e.n * 17, c.nk) WHERE MOD(e.n, 5) = 1",
    };
    // No transaction is opened here, so whether the rows of earlier statements outlast a throw
    // depends on the caller's.
    for (const QString &statement : sql) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            throw std::runtime_error(("releases data: " + q.lastError().text() + " in " + statement.left(80)).toStdString());
    }
    // These are totals of the whole tables, so rows present before this ran are counted too.
    for (const char *t : {"supervisores", "ferramentasdep", "epidep", "insumosdep", "dideduzov", "aglibera"}) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))) && q.next())
            std::printf("rows %s: %lld\n", t, q.value(0).toLongLong());
    }
    QSqlQuery q(db);
    // The comparison yields 1 or 0 per row, so SUM counts the dismissed. With no crew member SUM
    // is NULL, which toLongLong() turns into 0.
    if (q.exec(QStringLiteral("SELECT COUNT(*), SUM(Dt_Demissao IS NOT NULL) FROM empregados WHERE Encarregado LIKE 'ENCARREGADO %'"))
        && q.next())
        std::printf("rows crew members: %lld (dismissed %lld)\n", q.value(0).toLongLong(), q.value(1).toLongLong());
}

} // namespace tav::bench
