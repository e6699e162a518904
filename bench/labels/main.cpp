// Barcode labels on the benchmark database: "Múltiplas" of every employee (the list
// opened in the window, then all of them queued), and 10,000 labels to PDF with the
// program's peak memory. With --smoke it runs once on a tiny database of the test server.
#include "bench/generator/BenchCommon.h"
#include "data/Db.h"
#include "platform/report/Renderer.h"
#include "registries/labels/LabelQueue.h"
#include "registries/labels/LabelSheet.h"
#include "registries/labels/LabelWindows.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::labels;

namespace {
double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int runs = smoke ? 1 : 5;
    const int labelCount = smoke ? 200 : 10000;

    db::Params p;
    QString err;
    const QString smokeName = QStringLiteral("bench_labels_smoke");
    const bool ready = smoke ? bench::smokeDatabase(smokeName, 0.001, &p, &err)
                             : bench::benchConnection(&p, nullptr, &err);
    if (!ready) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 2;
    }
    QSqlDatabase db = db::connect(QStringLiteral("bench"), p, &err);
    if (!db.isOpen()) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(err));
        return 2;
    }
    clearQueue(db);

    // "Múltiplas" of "Empregados": the window lists every employee, then all are added.
    std::vector<double> open, addAll;
    int entries = 0;
    for (int i = 0; i < runs; ++i) {
        BarcodeLabelsWindow w(db);
        w.kindButton(LabelKind::Empregados)->setChecked(true);
        w.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        w.openMultiple();
        QApplication::processEvents();
        open.push_back(ms(t));
        QAbstractListModel *m = w.multipleModel();
        entries = m->rowCount();
        for (int r = 0; r < entries; ++r)
            m->setData(m->index(r), Qt::Checked, Qt::CheckStateRole);
        w.multipleQuantityField()->setValue(1);
        t.restart();
        w.addMultiple();
        QApplication::processEvents();
        addAll.push_back(ms(t));
        clearQueue(db);
    }

    // 10,000 labels (codes of every kind's length) to PDF with the default geometry.
    QVector<Label> labels;
    labels.reserve(labelCount);
    for (int i = 0; i < labelCount; ++i)
        labels.push_back({i, QStringLiteral("E"), QString::number(i * 7 + 1).rightJustified(8, QLatin1Char('0')),
                          QStringLiteral("Etiqueta de teste número %1").arg(i)});
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    report::PreparedReport prepared(labelSheet(Geometry{}, labels));
    int pages = 0;
    if (!report::savePdf(prepared, dir.filePath(QStringLiteral("labels.pdf")), &err, &pages)) {
        std::fprintf(stderr, "pdf: %s\n", qPrintable(err));
        return 3;
    }
    const double pdfSec = t.nsecsElapsed() / 1e9;

    std::printf("labels_multiple_entries: %d entries\n", entries);
    std::printf("labels_multiple_open_median: %.1f ms\n", bench::median(open));
    std::printf("labels_multiple_add_all_median: %.1f ms\n", bench::median(addAll));
    std::printf("labels_pdf_count: %d labels\n", labelCount);
    std::printf("labels_pdf_pages: %d pages\n", pages);
    std::printf("labels_pdf_time: %.2f s\n", pdfSec);
    std::printf("labels_pdf_rate: %.0f labels/s\n", labelCount / pdfSec);
    std::printf("labels_peak_rss: %.1f MB\n", bench::peakRssMb());
    if (smoke) {
        db = QSqlDatabase();
        db::disconnect(QStringLiteral("bench"));
        bench::dropSmokeDatabase(smokeName);
    }
    return 0;
}
