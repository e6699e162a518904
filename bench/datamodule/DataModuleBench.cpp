/*
 * Times the data module against two databases, one large and one nearly empty, and prints the
 * ratio between them to show how far the cost grows with the data. The anonymous helpers each
 * measure one thing and build their own module, so no loaded page carries over from one figure to
 * the next. runDataModuleBench calls them in a fixed order: opening, memory, scrolling, then
 * posting, for which it first refills the history of the small database. A failed open or post
 * clears a shared flag, and the run then ends with false before the figures that depend on it are
 * printed.
 */
#include "bench/generator/BenchCommon.h"
#include "bench/datamodule/DataModuleBench.h"

#include "data/Db.h"
#include "data/module/DataModule3.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTime>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace tav::bench {

namespace {
using dm::DataModule3;
using dm::Dataset;
using dm::DatasetModel;

// Adapts the Qt vector to the shared median; the qualified name keeps the call from coming back to
// this overload.
double median(const QVector<double> &v) { return bench::median(std::vector<double>(v.begin(), v.end())); }

// Peak resident memory of this process so far.
double peakMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives this line in kB: "VmHWM:   204800 kB" loses its six-character label, the
    // first word is 204800, and dividing by 1024 gives 200 MB. Without such a line the result is
    // 0.
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

qint64 rows(QSqlDatabase db, const char *table)
{
    QSqlQuery q(db);
    // A failed query also gives 0, so a printed 0 does not prove that the table is empty.
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) && q.next() ? q.value(0).toLongLong() : 0;
}

// Median time of opening a new module. It clears *ok on failure but does not set it, so the caller
// can pass one flag through several calls and test it once.
double openMs(QSqlDatabase db, int runs, bool *ok)
{
    QVector<double> ms;
    for (int i = 0; i < runs; ++i) {
        // Built before the timer starts, and destroyed after the time is taken, so just the open
        // itself is measured.
        DataModule3 m(db);
        QElapsedTimer t;
        t.start();
        QString err, failed;
        if (!m.open(&err, &failed)) {
            std::fprintf(stderr, "open failed at %s: %s\n", qPrintable(failed), qPrintable(err));
            *ok = false;
            return 0;
        }
        ms << t.nsecsElapsed() / 1e6;
    }
    return median(ms);
}

// Median time of one page while a view scrolls `pages` pages down.
void scroll(QSqlDatabase db, const char *name, const char *figure, int pages, int runs, std::FILE *out)
{
    QVector<double> ms, statements;
    for (int r = 0; r < runs; ++r) {
        DataModule3 m(db);
        m.open();
        Dataset *d = m.dataset(QString::fromLatin1(name));
        DatasetModel model(d);
        // Stops early when the dataset has no more rows, so a short table gives fewer samples than
        // pages times runs. Each run starts again from the first page with a new module.
        for (int p = 0; p < pages && model.canFetchMore({}); ++p) {
            const qint64 before = db::statementCount(db);
            QElapsedTimer t;
            t.start();
            model.fetchMore({});
            ms << t.nsecsElapsed() / 1e6;
            statements << double(db::statementCount(db) - before);
        }
    }
    std::fprintf(out, "%s_page: %.2f ms\n", figure, median(ms));
    std::fprintf(out, "%s_statements_per_page: %.0f statements\n", figure, median(statements));
}

// Posting one history row through the dataset and seeing it refreshed in the grid.
double postMs(QSqlDatabase db, int runs, bool *ok)
{
    DataModule3 m(db);
    m.open();
    Dataset *h = m.dataset(QStringLiteral("TblHistoricoEnvios"));
    DatasetModel model(h);
    // Loads the first page, because the loop copies the employee number from row 0.
    model.fetchMore({});
    QVector<double> ms;
    QVariantList made;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        h->insert();
        // Sorts inside the shown page, so the refresh must find it there.
        h->setValue(QStringLiteral("Matricula"), h->valueAt(0, h->fieldIndex(QStringLiteral("Matricula"))));
        // The code changes with the run (B0, B1, B2), so the posted rows differ from one another.
        h->setValue(QStringLiteral("Codigo"), QStringLiteral("B%1").arg(i));
        h->setValue(QStringLiteral("Tipo"), QStringLiteral("F"));
        h->setValue(QStringLiteral("Data"), QDate(2000, 1, 1));
        h->setValue(QStringLiteral("Hora"), QTime(8, 0));
        h->setValue(QStringLiteral("Quantidade"), 1);
        if (h->post() != dm::PostResult::Posted) {
            std::fprintf(stderr, "post failed: %s\n", qPrintable(h->lastErrorText()));
            *ok = false;
            // Leaves the loop instead of the function, so the rows already posted are still
            // deleted below.
            break;
        }
        // Read inside the timed part, since it comes from the refreshed row. It is also the key by
        // which the row is deleted afterwards.
        const QVariant shown = h->value(QStringLiteral("Contador"));
        ms << t.nsecsElapsed() / 1e6;
        made << shown;
    }
    db::Query del(db);
    for (const QVariant &c : made)
        del.run(QStringLiteral("DELETE FROM historicoenvios WHERE Contador = :c"), {{QStringLiteral("c"), c}});
    return median(ms);
}
} // namespace

bool runDataModuleBench(QSqlDatabase large, QSqlDatabase empty, const DataModuleBenchOptions &o, std::FILE *out)
{
    bool ok = true;
    // At least one run, so the medians have a sample to work on.
    const int runs = qMax(1, o.runs);
    const double openEmpty = openMs(empty, runs, &ok);
    const double openLarge = openMs(large, runs, &ok);
    if (!ok)
        return false;
    std::fprintf(out, "datamodule_open_large: %.1f ms\n", openLarge);
    std::fprintf(out, "datamodule_open_empty: %.1f ms\n", openEmpty);
    std::fprintf(out, "datamodule_open_ratio: %.2f x\n", openEmpty > 0 ? openLarge / openEmpty : 0.0);
    {
        // The module as the program holds it after start-up: open, every dataset ready.
        DataModule3 m(large);
        // The peak is a high-water mark of the process, so the openings timed above count towards
        // it too.
        m.open();
        std::fprintf(out, "datamodule_peak_memory_after_open: %.1f MB\n", peakMegabytes());
    }
    scroll(large, "Tblitens", "datamodule_scroll_catalogue", o.scrollPages, runs, out);
    scroll(large, "TblEnvioEPI", "datamodule_scroll_custody", o.scrollPages, runs, out);
    scroll(large, "TblIndiFERT", "datamodule_scroll_units", o.scrollPages, runs, out); // with the computed status

    // The small history: the empty database filled to the small size.
    {
        db::Query q(empty);
        // Clears the table first so that the small case has exactly the requested number of rows.
        q.run(QStringLiteral("DELETE FROM historicoenvios"));
        const int n = o.smallHistoryRows;
        // seq_1_to_N is a virtual table of MariaDB's Sequence engine, so one statement creates all
        // rows. Row 7500 gets employee 00002500 (7500 MOD 5000), code 00001500 (7500 MOD 3000) and
        // the date 2020-01-01 (7500 MOD 1500 is 0).
        if (!q.run(QStringLiteral("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Hora, Contrato, Quantidade) "
                                  "SELECT LPAD(seq MOD 5000, 8, '0'), LPAD(seq MOD 3000, 8, '0'), 'F', "
                                  "DATE_ADD('2020-01-01', INTERVAL seq MOD 1500 DAY), '08:00', 'C1', 1 FROM seq_1_to_%1")
                       .arg(n))) {
            std::fprintf(stderr, "filling the small history failed: %s\n", qPrintable(db::errorText(q.lastError())));
            return false;
        }
    }
    const double postSmall = postMs(empty, runs, &ok);
    const double postLarge = postMs(large, runs, &ok);
    if (!ok)
        return false;
    // Counted after postMs has deleted its own rows, so they do not add to the size shown.
    std::fprintf(out, "datamodule_history_rows_small: %lld rows\n", rows(empty, "historicoenvios"));
    std::fprintf(out, "datamodule_history_rows_large: %lld rows\n", rows(large, "historicoenvios"));
    std::fprintf(out, "datamodule_post_refresh_small: %.1f ms\n", postSmall);
    std::fprintf(out, "datamodule_post_refresh_large: %.1f ms\n", postLarge);
    // Near 1 when posting costs the same at both sizes; 0 is printed when there is no small time
    // to divide by.
    std::fprintf(out, "datamodule_post_refresh_ratio: %.2f x\n", postSmall > 0 ? postLarge / postSmall : 0.0);
    std::fprintf(out, "datamodule_peak_memory: %.1f MB\n", peakMegabytes());
    return true;
}

} // namespace tav::bench
