// Authorized modifications on the benchmark database. Every routine that writes runs
// on copies of the employee and of the EPI with most rows, under numbers and codes of
// the benchmark's own ("B..."), removed afterwards; the contract run over every
// employee is rolled back. Medians of 5 runs (the run over every employee: one, with
// the same statements through the mariadb client); --smoke: tiny data, one run.
#include "admin/authorized/core/Contracts.h"
#include "admin/authorized/core/Corrections.h"
#include "admin/authorized/core/Exclusions.h"
#include "admin/authorized/core/Merging.h"
#include "admin/authorized/core/TermIdentification.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "bench/generator/BenchCommon.h"
#include "bench/generator/JobWorkers.h"
#include "data/module/DataModule3.h"
#include "registries/core/RegistryKind.h"
#include "registries/employees/EmployeeRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

using namespace tav;
using namespace tav::authorized;

namespace {
using bench::median;
double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

bool run(QSqlDatabase db, const QString &sql, const QVariantMap &b = {})
{
    db::Query q(db);
    if (!q.run(sql, b)) {
        std::fprintf(stderr, "%s\n  %s\n", qPrintable(sql), qPrintable(db::errorText(q.lastError())));
        return false;
    }
    return true;
}

// Copies the rows of `table` whose `column` is `from` under `to` (the auto-increment
// column left to the server); `where` an extra fixed condition.
bool copyRows(QSqlDatabase db, const QString &table, const QString &column, const QString &from, const QString &to,
              const QString &where = {})
{
    db::Query c(db);
    if (!c.run(QStringLiteral("SELECT COLUMN_NAME, EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                              "AND TABLE_NAME = :t ORDER BY ORDINAL_POSITION"),
               {{QStringLiteral("t"), table}}))
        return false;
    QStringList cols, sel;
    while (c.next()) {
        if (c.value(1).toString().contains(QLatin1String("auto_increment")))
            continue;
        const QString name = c.value(0).toString();
        cols << db::quoteIdentifier(name);
        sel << (name.compare(column, Qt::CaseInsensitive) == 0 ? QStringLiteral(":to") : db::quoteIdentifier(name));
    }
    if (cols.isEmpty())
        return true; // a table the schema does not have
    return run(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4 = :from%5")
                       .arg(db::quoteIdentifier(table), cols.join(u','), sel.join(u','), db::quoteIdentifier(column),
                            where.isEmpty() ? QString() : QStringLiteral(" AND ") + where),
               {{QStringLiteral("to"), to}, {QStringLiteral("from"), from}});
}

bool removeRows(QSqlDatabase db, const QString &table, const QString &column, const QStringList &keys)
{
    for (const QString &k : keys)
        if (!run(db, QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(db::quoteIdentifier(table), db::quoteIdentifier(column)),
                 {{QStringLiteral("k"), k}}))
            return false;
    return true;
}

// The employee's tables: his row and every table of the number change. Rows awaiting
// their term are not copied (a deletion would give their stock back to real items),
// nor the tables keyed by a number of their own.
bool copyEmployee(QSqlDatabase db, const QString &from, const QString &to, bool withRows)
{
    if (!copyRows(db, QStringLiteral("empregados"), QStringLiteral("Matricula"), from, to))
        return false;
    if (withRows)
        for (const keychange::Target &t : employees::numberTargets()) {
            // Term registers are keyed by their number, not the employee: not copied.
            static const QStringList skipped{"aenviarepi", "ferramentas", "registrode_epi", "registrosdevresp",
                                             "reginsumos", "protocolo", "crachasai"};
            if (skipped.contains(t.table))
                continue;
            const QString where = t.table == QLatin1String("saidainsumos") ? QStringLiteral("NumeroTermo > 0") : QString();
            if (!copyRows(db, t.table, t.codeColumn, from, to, where))
                return false;
        }
    return true;
}
bool removeEmployees(QSqlDatabase db, const QStringList &numbers)
{
    for (const keychange::Target &t : employees::numberTargets())
        if (!removeRows(db, t.table, t.codeColumn, numbers))
            return false;
    return removeRows(db, QStringLiteral("empregados"), QStringLiteral("Matricula"), numbers);
}

bool copyEpi(QSqlDatabase db, const QString &from, const QString &to, bool withRows)
{
    if (!copyRows(db, QStringLiteral("epi"), QStringLiteral("Codigo"), from, to))
        return false;
    if (withRows)
        for (const keychange::Target &t : registry::epis().codeChange)
            if (!copyRows(db, t.table, t.codeColumn, from, to,
                          t.kindColumn.isEmpty() ? t.condition : QStringLiteral("%1 = 'E'").arg(t.kindColumn)))
                return false;
    return true;
}
bool removeEpis(QSqlDatabase db, const QStringList &codes)
{
    for (const keychange::Target &t : registry::epis().codeChange)
        if (!removeRows(db, t.table, t.codeColumn, codes))
            return false;
    return removeRows(db, QStringLiteral("epi"), QStringLiteral("Codigo"), codes);
}

QString busiest(QSqlDatabase db, const QString &sql)
{
    db::Query q(db);
    return q.run(sql) && q.next() ? q.value(0).toString() : QString();
}

double runClient(const QString &socket, const db::Params &p, const QString &script);

// The merge's statements as the mariadb client runs them, in one transaction.
double clientMerge(const QString &socket, const db::Params &p, const QString &from, const QString &to)
{
    QStringList sql{QStringLiteral("START TRANSACTION;"),
                    QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula IN ('%1','%2') ORDER BY Matricula FOR UPDATE;").arg(from, to)};
    for (const keychange::Target &t : employees::numberTargets()) {
        QString up = QStringLiteral("UPDATE %1 SET Matricula = '%2' WHERE Matricula = '%3'").arg(t.table, to, from);
        if (!t.condition.isEmpty())
            up += QStringLiteral(" AND ") + t.condition;
        sql << up + QLatin1Char(';');
    }
    sql << QStringLiteral("DELETE FROM empregados WHERE Matricula = '%1';").arg(from) << QStringLiteral("COMMIT;");
    return runClient(socket, p, sql.join(u' '));
}

// Every employee's contract from the registry as the mariadb client runs it, rolled back.
double clientContracts(const QString &socket, const db::Params &p)
{
    QStringList sql{QStringLiteral("START TRANSACTION;")};
    for (const auto &[table, date] : {std::pair{"envioepi", "Data"}, std::pair{"envioferramenta", "Data"},
                                      std::pair{"aenviarepi", "DataCriacao"}, std::pair{"ferramentas", "Data"},
                                      std::pair{"historicoenvios", "Data"}, std::pair{"saidainsumos", "Data"}})
        sql << QStringLiteral("UPDATE %1 t JOIN empregados e ON e.Matricula = t.Matricula SET t.Contrato = e.Contrato "
                              "WHERE e.Contrato IS NOT NULL AND t.%2 >= '1900-01-01';")
                   .arg(QLatin1String(table), QLatin1String(date));
    sql << QStringLiteral("ROLLBACK;");
    return runClient(socket, p, sql.join(u' '));
}

double runClient(const QString &socket, const db::Params &p, const QString &script)
{
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), p.password);
    proc.setProcessEnvironment(env);
    QStringList args{QStringLiteral("-u"), p.user, p.database, QStringLiteral("-e"), script};
    if (!socket.isEmpty())
        args << QStringLiteral("--socket=") + socket;
    else
        args << QStringLiteral("-h") << p.host << QStringLiteral("-P") << QString::number(p.port);
    QElapsedTimer t;
    t.start();
    proc.start(QStringLiteral("mariadb"), args);
    if (!proc.waitForFinished(120000) || proc.exitCode() != 0) {
        std::fprintf(stderr, "mariadb: %s\n", proc.readAllStandardError().constData());
        return -1;
    }
    return ms(t);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int runs = smoke ? 1 : 5;
    bench::StderrPrompt prompt;
    Prompt::install(&prompt);

    db::Params p;
    QString socket, err;
    const QString smokeName = QStringLiteral("bench_authorized_smoke");
    if (!(smoke ? bench::smokeDatabase(smokeName, 0.001, &p, &err) : bench::benchConnection(&p, &socket, &err))) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(err));
        return 1;
    }
    QSqlDatabase db = db::connect(QStringLiteral("main"), p, &err);
    if (!db.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    const QStringList benchEmployees{QStringLiteral("B0000001"), QStringLiteral("B0000002")};
    const QStringList benchEpis{QStringLiteral("B0000001"), QStringLiteral("B0000002")};
    removeEmployees(db, benchEmployees);
    removeEpis(db, benchEpis);

    // The window on the data module, as the program opens it.
    dm::DataModule3 module(db);
    if (!module.open(&err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    std::vector<double> open, close;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<AuthorizedWindow>(db);
        w->show();
        QCoreApplication::processEvents();
        open.push_back(ms(t));
        t.restart();
        w->reject();
        QCoreApplication::processEvents();
        close.push_back(ms(t));
    }
    std::printf("authorized_window_open_ms: %.1f ms\n", median(open));
    std::printf("authorized_window_close_ms: %.1f ms\n", median(close));

    const QString employee = busiest(db, QStringLiteral("SELECT Matricula FROM historicoenvios GROUP BY Matricula "
                                                        "ORDER BY COUNT(*) DESC LIMIT 1"));
    const QString epi = busiest(db, QStringLiteral("SELECT Codigo FROM historicoenvios WHERE Tipo = 'E' GROUP BY Codigo "
                                                   "ORDER BY COUNT(*) DESC LIMIT 1"));
    if (employee.isEmpty() || epi.isEmpty()) {
        std::fprintf(stderr, "no employee or EPI with movements\n");
        return 1;
    }
    std::vector<double> excl, merge, client, transfer, exclItem, mergeItem, period, ca;
    bool ok = true;
    for (int r = 0; r < runs && ok; ++r) {
        QElapsedTimer t;
        // Deletion of the copy's histories.
        ok = copyEmployee(db, employee, benchEmployees[0], true);
        t.start();
        ok = ok && Exclusions(db).processar(CodeKind::Employee, benchEmployees[0]).ok;
        excl.push_back(ms(t));
        ok = ok && removeEmployees(db, benchEmployees);
        // Merge into a second copy without rows, the origin deleted.
        ok = ok && copyEmployee(db, employee, benchEmployees[0], true) && copyEmployee(db, employee, benchEmployees[1], false);
        t.restart();
        const MergeOutcome m = Merging(db).merge(CodeKind::Employee, benchEmployees[0], benchEmployees[1], false, true);
        merge.push_back(ms(t));
        ok = ok && m.ok && removeEmployees(db, benchEmployees);
        // The same statements through the mariadb client.
        ok = ok && copyEmployee(db, employee, benchEmployees[0], true) && copyEmployee(db, employee, benchEmployees[1], false);
        const double c = smoke ? 1 : clientMerge(socket, p, benchEmployees[0], benchEmployees[1]);
        ok = ok && c > 0;
        client.push_back(c);
        ok = ok && removeEmployees(db, benchEmployees);
        // Transfer.
        ok = ok && copyEmployee(db, employee, benchEmployees[0], true) && copyEmployee(db, employee, benchEmployees[1], false);
        t.restart();
        ok = ok && transferCustody(db, benchEmployees[0], benchEmployees[1]).ok;
        transfer.push_back(ms(t));
        // The contract of one employee over his whole history.
        t.restart();
        ok = ok && Contracts(db).employeePeriod(benchEmployees[1], QStringLiteral("BENCH"), QDate(1900, 1, 1),
                                                QDate(2999, 12, 31)).ok;
        period.push_back(ms(t));
        ok = ok && removeEmployees(db, benchEmployees);

        // The EPI: deletion of a copy's histories, merge of a copy into a bare one.
        ok = ok && copyEpi(db, epi, benchEpis[0], true);
        t.restart();
        ok = ok && Exclusions(db).processar(CodeKind::Epi, benchEpis[0]).ok;
        exclItem.push_back(ms(t));
        ok = ok && removeEpis(db, benchEpis);
        ok = ok && copyEpi(db, epi, benchEpis[0], true) && copyEpi(db, epi, benchEpis[1], false);
        t.restart();
        ok = ok && Merging(db).merge(CodeKind::Epi, benchEpis[0], benchEpis[1], true, true).ok;
        mergeItem.push_back(ms(t));
        // A CA registered on the merged copy's movements of every date, those without CA.
        t.restart();
        ok = ok && registraCA(db, {benchEpis[1], QStringLiteral("*"), QDate(1900, 1, 1), QDate(2999, 12, 31),
                                   QStringLiteral("BENCH"), QDate(2999, 12, 31)}).ok;
        ca.push_back(ms(t));
        ok = ok && removeEpis(db, benchEpis);
    }
    removeEmployees(db, benchEmployees);
    removeEpis(db, benchEpis);
    if (!ok) {
        std::fprintf(stderr, "a routine failed\n");
        return 1;
    }
    std::printf("exclusion_employee_ms: %.1f ms\n", median(excl));
    std::printf("merge_employee_ms: %.1f ms\n", median(merge));
    std::printf("merge_employee_client_ms: %.1f ms\n", median(client));
    std::printf("merge_employee_ratio: %.2f ratio\n", median(merge) / median(client));
    std::printf("transfer_employee_ms: %.1f ms\n", median(transfer));
    std::printf("exclusion_item_ms: %.1f ms\n", median(exclItem));
    std::printf("merge_item_ms: %.1f ms\n", median(mergeItem));
    std::printf("contract_employee_period_ms: %.1f ms\n", median(period));
    std::printf("ca_registration_ms: %.1f ms\n", median(ca));

    // The term identification's filter: one employee's returns of a period, three histories.
    std::vector<double> filter;
    TermIdentification ti(db);
    TermFilter f;
    f.which = TermFilter::Which::Both;
    f.matricula = employee;
    f.de = QDate(1900, 1, 1);
    f.ate = QDate(2999, 12, 31);
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        for (ReturnHistory h : {ReturnHistory::Epi, ReturnHistory::Tool, ReturnHistory::Misc})
            ti.page(h, f, 0, 200);
        filter.push_back(ms(t));
    }
    std::printf("term_identification_filter_ms: %.1f ms\n", median(filter));

    // Every employee's contract from the registry, from the oldest date, rolled back:
    // one run each (some 45 s apiece on the full database).
    std::vector<double> all;
    for (int r = 0; r < 1; ++r) {
        db::Transaction tx(db);
        QElapsedTimer t;
        t.start();
        const ContractOutcome c = Contracts(db).fromRegistry(QDate(1900, 1, 1), false);
        all.push_back(ms(t) / 1000.0);
        tx.rollback();
        if (!c.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(c.message));
            return 1;
        }
    }
    std::printf("contract_all_employees_s: %.2f s\n", median(all));
    if (!smoke) {
        const double c = clientContracts(socket, p);
        if (c <= 0)
            return 1;
        std::printf("contract_all_employees_client_s: %.2f s\n", c / 1000.0);
        std::printf("contract_all_employees_ratio: %.2f ratio\n", median(all) * 1000.0 / c);
    }
    if (smoke)
        bench::dropSmokeDatabase(smokeName);
    return 0;
}
