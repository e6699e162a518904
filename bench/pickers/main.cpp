// Employee picker on the benchmark database, with the overdue count on: opening the
// window (counts and first list) and a keystroke in its filter (list refreshed),
// medians of several runs. With --smoke it runs once on a tiny database of the test
// server.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/pickers/EmployeePicker.h"
#include "data/pickers/EmployeeQuery.h"
#include "data/view/GridLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tav;

namespace {

using bench::ms;

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_pickers_smoke"), 5);
    if (!ok)
        return 2;

    // Opening with the count on: the grouped counts, then the whole list by name.
    std::vector<double> open, counts;
    int listed = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        EmployeeQuery q(db);
        q.loadOverdueCounts(QDate::currentDate());
        counts.push_back(ms(t));
        t.restart();
        auto *w = new EmployeePicker(db);
        w->overdueBox()->setChecked(true);
        w->show();
        QApplication::processEvents();
        open.push_back(ms(t));
        listed = w->rowCount();
        delete w;
    }

    // Keystrokes in the filter with the count on: each one reloads the list.
    EmployeePicker w(db);
    w.overdueBox()->setChecked(true);
    w.show();
    QApplication::processEvents();
    const QStringList typed = {QStringLiteral("s"), QStringLiteral("si"), QStringLiteral("sil"),
                               QStringLiteral("silv"), QStringLiteral("sil"), QStringLiteral("si"),
                               QStringLiteral("s"), QString(), QStringLiteral("a"), QStringLiteral("an"),
                               QStringLiteral("ana"), QStringLiteral("an"), QStringLiteral("a"), QString()};
    std::vector<double> keys;
    double worst = 0;
    for (int i = 0; i < runs; ++i) {
        for (const QString &text : typed) {
            QElapsedTimer t;
            t.start();
            w.filterEdit()->setText(text);
            QApplication::processEvents();
            const double m = ms(t);
            keys.push_back(m);
            worst = std::max(worst, m);
        }
    }

    // The grid rule alone: sizing the columns of the full list again.
    std::vector<double> fits;
    w.filterEdit()->setText(QString());
    QApplication::processEvents();
    if (auto *grid = w.findChild<QTableView *>()) {
        for (int i = 0; i < runs * 4; ++i) {
            QElapsedTimer t;
            t.start();
            grid::refit(grid);
            fits.push_back(ms(t));
        }
    }

    // The look-up alone, without the grid: the window's in-memory filter, and the same
    // filter run as a statement.
    std::vector<double> lookups, statements;
    {
        EmployeeQuery q(db);
        EmployeeFilter f;
        f.countOverdue = true;
        q.loadRoster();
        for (int i = 0; i < runs; ++i) {
            for (const QString &text : typed) {
                f.text = text;
                QElapsedTimer t;
                t.start();
                q.filterRoster(f);
                lookups.push_back(ms(t));
                t.restart();
                q.list(f);
                statements.push_back(ms(t));
            }
        }
    }

    std::printf("picker_employees_listed: %d rows\n", listed);
    std::printf("picker_filter_in_memory_median: %.1f ms\n", bench::median(lookups));
    std::printf("picker_filter_statement_median: %.1f ms\n", bench::median(statements));
    std::printf("picker_overdue_counts_median: %.1f ms\n", bench::median(counts));
    std::printf("picker_open_with_count_median: %.1f ms\n", bench::median(open));
    std::printf("picker_keystroke_median: %.1f ms\n", bench::median(keys));
    std::printf("picker_keystroke_max: %.1f ms\n", worst);
    std::printf("grid_fit_columns_median: %.2f ms\n", fits.empty() ? 0.0 : bench::median(fits));
    if (app.smoke) {
        db = QSqlDatabase();
        db::disconnect(QStringLiteral("bench"));
        app.dropSmoke();
    }
    return 0;
}
