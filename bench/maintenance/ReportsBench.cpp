// The maintenance lists on the benchmark database: the asset register of every tool
// unit against the status computation it is built on, the maintenance history's
// opening, and the overdue calibration and test lists with their statement count.
#include "bench/maintenance/MaintenanceBench.h"

#include "bench/generator/BenchCommon.h"
#include "data/status/UnitStatus.h"
#include "maintenance/reports/AssetRegister.h"
#include "maintenance/reports/MaintenanceHistory.h"
#include "maintenance/reports/MaintenanceHistoryWindow.h"
#include "maintenance/tests/CalibrationLists.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace tav::bench {
using namespace maintenance;

namespace {

// Statements the server counted for this connection.
long questions(QSqlDatabase db)
{
    // A plain statement: SHOW cannot be prepared everywhere.
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'")) && q.next() ? q.value(1).toLongLong() : -1;
}

void resetPeak()
{
    // Writing 5 resets the process's peak resident size (VmHWM).
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
} // namespace

bool runMaintenanceReportsBench(QSqlDatabase db, int runs, bool pdf, FILE *out)
{
    runs = std::max(runs, 5);
    // The asset register of every tool unit, against computeAll of the same units.
    std::vector<double> all, listing;
    int units = 0, listed = 0;
    double rssGrowth = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        units = status::UnitStatusService::computeAll(db, status::ItemKind::Tool).size();
        all.push_back(ms(t));
    }
    QVector<AssetRow> rows;
    for (int i = 0; i < runs; ++i) {
        rows.clear();
        rows.squeeze();
        const long before = procStatusKb("VmRSS:");
        resetPeak();
        QElapsedTimer t;
        t.start();
        AssetFilter f;
        f.comPatrimonio = true;
        rows = AssetRegister(db).filtra(f);
        AssetRegister::sort(rows, f.grouping);
        listing.push_back(ms(t));
        listed = rows.size();
        rssGrowth = std::max(rssGrowth, (procStatusKb("VmHWM:") - before) / 1024.0);
    }
    const double a = median(all), l = median(listing);
    std::fprintf(out, "asset_register_tool_units: %d units\n", units);
    std::fprintf(out, "asset_register_listed: %d units\n", listed);
    std::fprintf(out, "asset_register_computeall_ms: %.1f ms\n", a);
    std::fprintf(out, "asset_register_listing_ms: %.1f ms\n", l);
    std::fprintf(out, "asset_register_listing_vs_computeall: %.2f x\n", a > 0 ? l / a : 0.0);
    std::fprintf(out, "asset_register_listing_memory: %.1f MB\n", rssGrowth);
    if (pdf) {
        // The report of every listed unit written to a PDF, as the preview prepares it.
        std::vector<double> pdfs;
        QElapsedTimer total;
        total.start();
        QTemporaryDir dir;
        while (pdfs.size() < 5 && (pdfs.empty() || total.elapsed() < 120000)) {
            QElapsedTimer t;
            t.start();
            report::PreparedReport p(AssetRegister::buildReport(rows, AssetGrouping::Codigo,
                                                                QStringLiteral("Todos os tipos de material")));
            QString err;
            if (!report::savePdf(p, dir.filePath(QStringLiteral("registro.pdf")), &err)) {
                std::fprintf(stderr, "pdf: %s\n", qPrintable(err));
                break;
            }
            pdfs.push_back(ms(t));
        }
        if (!pdfs.empty()) {
            std::fprintf(out, "asset_register_pdf_ms: %.0f ms (median of %d)\n", median(pdfs), int(pdfs.size()));
            std::fprintf(out, "asset_register_pdf_size: %.1f MB\n",
                         QFileInfo(dir.filePath(QStringLiteral("registro.pdf"))).size() / 1048576.0);
        }
    }
    rows.clear();
    rows.squeeze();

    // The maintenance history's opening (the window, when there is a GUI application:
    // the normalisation and the first page of the list), then the whole list as the
    // report and the export read it.
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    std::vector<double> opens, lists;
    int firstUpdated = -1, laterUpdated = 0, historyRows = 0;
    double firstOpen = 0;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer t;
        t.start();
        int updated = 0;
        if (gui) {
            MaintenanceHistoryWindow w(db);
            updated = w.normalisedAtOpening();
        } else {
            updated = MaintenanceHistory(db).normalise();
        }
        const double took = ms(t);
        if (i == 0) {
            firstUpdated = updated;
            firstOpen = took;
        } else {
            laterUpdated += updated;
            opens.push_back(took);
        }
    }
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        historyRows = MaintenanceHistory(db).filter(HistoryFilter{}, true).size();
        lists.push_back(ms(t));
    }
    std::fprintf(out, "history_first_open_ms: %.1f ms\n", firstOpen);
    std::fprintf(out, "history_first_open_normalised: %d rows\n", firstUpdated);
    std::fprintf(out, "history_open_ms: %.1f ms\n", median(opens));
    std::fprintf(out, "history_later_opens_normalised: %d rows\n", laterUpdated);
    std::fprintf(out, "history_full_list_ms: %.1f ms\n", median(lists));
    std::fprintf(out, "history_full_list: %d rows\n", historyRows);

    // The overdue lists, with the statements they send.
    const QDate hoje = QDate::currentDate();
    for (const auto &[kind, name] : {std::pair{CalibrationKind::Afericao, "afericao"}, {CalibrationKind::Teste, "testes"}}) {
        std::vector<double> times;
        int n = 0;
        long statements = 0;
        for (int i = 0; i < runs; ++i) {
            const long before = questions(db);
            QElapsedTimer t;
            t.start();
            n = calibrationList(db, kind, CalibrationList::Vencidos, hoje.addYears(-5), hoje, hoje).size();
            times.push_back(ms(t));
            statements = questions(db) - before - 1; // less the status read itself
        }
        std::fprintf(out, "%s_overdue_ms: %.1f ms\n", name, median(times));
        std::fprintf(out, "%s_overdue_rows: %d rows\n", name, n);
        std::fprintf(out, "%s_overdue_statements: %ld statements\n", name, statements);
    }
    return true;
}

} // namespace tav::bench
