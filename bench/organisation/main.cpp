// Renames and code changes of the organisation registries on the benchmark
// database: a sector held by about 700 employees, a kind of use across the items,
// the busiest supplier's code; opening the contracts and owners windows with their
// imports; the index migration. Every change is undone by the next run, so the
// database ends as it began. With --smoke it runs once on a tiny database.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/migrations/Migrations.h"
#include "registries/core/KeyChange.h"
#include "registries/organisation/Suppliers.h"
#include "registries/organisation/ValueLists.h"
#include "registries/organisation/windows/ListWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <cstdio>

using namespace tav;

namespace {

using bench::ms;

// Gives a null string both when the query fails and when it finds no row. The callers test isEmpty
// and so treat the two alike.
QString scalarText(QSqlDatabase db, const QString &sql)
{
    db::Query q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

// Renames value to a temporary name and back, `runs` times each way.
bool renameBackAndForth(QSqlDatabase db, const char *window, const QString &value, int runs, double *median,
                        qint64 *moved)
{
    // The description is dereferenced at once, so window must be a name that listDescription
    // knows.
    org::ListRegistry reg(db, *org::listDescription(QString::fromLatin1(window)));
    std::vector<double> times;
    // Cutting at 40 characters bounds the temporary name: a value of 50 characters becomes 40 + 8
    // = 48 long.
    const QString other = value.left(40) + QStringLiteral(" (bench)");
    for (int i = 0; i < runs; ++i) {
        // The second pair undoes the first, so the order is fixed and a completed pass leaves the
        // old name in place. Both directions are timed: 5 runs give 10 values for the median.
        for (const auto &[from, to] : {std::pair{value, other}, std::pair{other, value}}) {
            QElapsedTimer t;
            t.start();
            const org::ListRegistry::Result r = reg.rename(from, to);
            times.push_back(ms(t));
            if (r.outcome != org::ListRegistry::Outcome::Done) {
                std::fprintf(stderr, "%s rename failed: %s\n", window, qPrintable(r.error));
                return false;
            }
            *moved = r.rowsMoved;
        }
    }
    *median = bench::median(times);
    return true;
}

} // namespace

// Runs the sections one after another on the same connection. A section that fails sets the exit
// code to 1 and the next still runs; only a failed opening ends the program early, with 2.
int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_organisation_smoke"), 5);
    if (!ok)
        return 2;
    int rc = 0;

    // The sector whose employee count is nearest 700.
    const QString setor = scalarText(db, QStringLiteral(
        "SELECT s.Setor FROM setor s JOIN empregados e ON e.Setor = s.Setor GROUP BY s.Setor "
        "ORDER BY ABS(COUNT(*) - 700) LIMIT 1"));
    double med = 0;
    qint64 moved = 0;
    // The empty test comes first, so no rename is tried without a sector; that case counts as a
    // failure.
    if (!setor.isEmpty() && renameBackAndForth(db, "TFrmSetor", setor, runs, &med, &moved)) {
        std::printf("sector_rename_employees: %lld rows\n", moved);
        std::printf("sector_rename_median: %.1f ms\n", med);
    } else {
        rc = 1;
    }

    // UNION ALL keeps repeated values, so COUNT(*) is the number of items of a kind. With a plain
    // UNION all kinds would count 1 and the order would mean nothing.
    const QString tipo = scalarText(db, QStringLiteral(
        "SELECT t.TipoUso FROM tipo t JOIN (SELECT Tipo_de_uso u FROM epi UNION ALL SELECT Tipo_de_uso FROM itens "
        "UNION ALL SELECT Tipo_de_uso FROM insumos) x ON x.u = t.TipoUso GROUP BY t.TipoUso ORDER BY COUNT(*) DESC LIMIT 1"));
    if (!tipo.isEmpty() && renameBackAndForth(db, "TFrmTipo", tipo, runs, &med, &moved)) {
        std::printf("kind_of_use_rename_items: %lld rows\n", moved);
        std::printf("kind_of_use_rename_median: %.1f ms\n", med);
    } else {
        rc = 1;
    }

    // The busiest supplier: the most rows over every column that names a supplier.
    {
        // Builds one SELECT per column in the supplier code plan, so a column added to the plan is
        // counted here too. Table and column names cannot be bound as values, hence the quoting.
        QStringList parts;
        for (const keychange::Target &t : org::supplierCodePlan().targets)
            parts << QStringLiteral("SELECT %1 AS c FROM %2").arg(db::quoteIdentifier(t.codeColumn), db::quoteIdentifier(t.table));
        const QString busiest = scalarText(db, QStringLiteral("SELECT f.Codigo FROM fornecedores f JOIN (%1) x ON x.c = f.Codigo "
                                                              "GROUP BY f.Codigo ORDER BY COUNT(*) DESC LIMIT 1")
                                                   .arg(parts.join(QStringLiteral(" UNION ALL "))));
        org::SupplierRegistry reg(db);
        // Looks for an unused code by counting down: if 99999 is taken, it tries 99998, and so on.
        // The change must not land on another supplier's code.
        QString spare = QStringLiteral("99999");
        while (reg.exists(spare))
            spare = QString::number(spare.toInt() - 1);
        std::vector<double> times;
        qint64 rows = 0;
        // Separate from the outer ok of openRun. Without a busiest supplier the loop is skipped
        // and the section counts as failed.
        bool ok = !busiest.isEmpty();
        // ok is tested between passes, not between the two directions, so the way back is
        // attempted even after the way there has failed.
        for (int i = 0; ok && i < runs; ++i)
            for (const auto &[from, to] : {std::pair{busiest, spare}, std::pair{spare, busiest}}) {
                QElapsedTimer t;
                t.start();
                const org::SupplierRegistry::Result r = reg.changeCode(from, to);
                times.push_back(ms(t));
                // Once false it stays false, so a successful way back cannot hide a failed way
                // there.
                ok = ok && r.outcome == org::SupplierRegistry::Outcome::Done;
                if (!ok)
                    std::fprintf(stderr, "supplier code change failed: %s\n", qPrintable(r.error));
                rows = r.rowsMoved;
            }
        if (ok) {
            std::printf("supplier_code_change_rows: %lld rows\n", rows);
            std::printf("supplier_code_change_median: %.1f ms\n", bench::median(times));
        } else {
            rc = 1;
        }
    }

    // Opening the windows whose showing imports what the holders have.
    for (const char *w : {"TForm62", "TForm169"}) {
        // The window is built anew in each pass and destroyed at its end. Only the construction is
        // timed; reading the row count and the destruction fall outside.
        std::vector<double> times;
        int shown = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            ListWindow win(db, *org::listDescription(QString::fromLatin1(w)));
            times.push_back(ms(t));
            shown = win.rowCount();
        }
        std::printf("%s_open_rows: %d rows\n", w, shown);
        std::printf("%s_open_median: %.1f ms\n", w, bench::median(times));
    }

    // The index migration on a database without those indexes.
    {
        // From ALTER TABLE `epi` ADD INDEX IF NOT EXISTS `ix_local` this pattern takes ix_local
        // and the next one takes epi.
        static const QRegularExpression add(QStringLiteral("ADD INDEX IF NOT EXISTS `(\\w+)`"));
        static const QRegularExpression table(QStringLiteral("^ALTER TABLE `(\\w+)` ADD INDEX"));
        // Collects the migration numbers whose indexes are dropped, for the DELETE further down.
        QStringList numbers;
        for (const migrations::Statement &s : migrations::list()) {
            const auto t = table.match(s.sql);
            if (!t.hasMatch() || !(s.sql.contains("ix_local") || s.sql.contains("ix_fornecedor") || s.sql.contains("ix_codfornece")))
                continue;
            numbers << QString::number(s.number);
            // One statement can add several indexes, and all of them are dropped, not just the
            // names tested above. Otherwise the repeated statement would find part of its work
            // already done.
            auto it = add.globalMatch(s.sql);
            while (it.hasNext()) {
                // The result is not looked at, so an index that is already absent does not stop
                // the run.
                db::Query drop(db);
                drop.exec(QStringLiteral("ALTER TABLE `%1` DROP INDEX `%2`").arg(t.captured(1), it.next().captured(1)));
            }
        }
        // The numbers must be forgotten after the drops and before the migration, so that
        // migrateDatabase takes these statements as still to be applied and builds the indexes
        // again.
        db::Query forget(db);
        forget.exec(QStringLiteral("DELETE FROM atualizacaotabelas WHERE Numero IN (%1)").arg(numbers.join(',')));
        QElapsedTimer t;
        t.start();
        const migrations::DatabaseRun r = migrations::migrateDatabase(db);
        std::printf("index_migration_statements: %d statements\n", r.applied);
        std::printf("index_migration_time: %.2f s\n", t.nsecsElapsed() / 1e9);
        // The figures are printed even after a failed migration; the exit code tells the
        // difference.
        if (r.failed > 0) {
            std::fprintf(stderr, "migration: %s\n", qPrintable(r.error));
            rc = 1;
        }
    }

    // Lets go of this function's handle before finish, because Qt warns when a connection is
    // removed while a QSqlDatabase copy still refers to it.
    db = QSqlDatabase();
    return app.finish(rc);
}
