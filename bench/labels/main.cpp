// Barcode labels on the benchmark database: "Múltiplas" of every employee (the list
// opened in the window, then all of them queued), 10,000 labels to PDF, and 200 badges
// with photos and backgrounds to PDF, with the program's peak memory after each.
// With --smoke it runs once on a tiny database of the test server.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "platform/report/Renderer.h"
#include "registries/badges/BadgeSheets.h"
#include "registries/labels/LabelQueue.h"
#include "registries/labels/LabelSheet.h"
#include "registries/labels/LabelWindows.h"

#include <QAbstractListModel>
#include <QBuffer>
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
using bench::ms;
}

// Exit codes are 2 when the database run can't be opened, 3 when the labels PDF can't be written
// and 0 at the end. The badge figures are printed inside their own block, so they come out ahead
// of the label figures.
int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    const int labelCount = app.smoke ? 200 : 10000;
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_labels_smoke"), 5);
    if (!ok)
        return 2;
    QString err;
    // The queue starts empty here and is emptied again at the end of each run, so every run adds
    // to the same starting state and the medians compare like with like.
    clearQueue(db);

    // "Múltiplas" of "Empregados": the window lists every employee, then all are added.
    std::vector<double> open, addAll;
    int entries = 0;
    for (int i = 0; i < runs; ++i) {
        BarcodeLabelsWindow w(db);
        w.kindButton(LabelKind::Empregados)->setChecked(true);
        w.show();
        // Showing the window and handling its first events happens before the timer starts, so the
        // open figure holds only the list itself.
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        w.openMultiple();
        // Work that the list leaves in the event loop, such as painting, runs here and is counted,
        // because the time is taken only afterwards.
        QApplication::processEvents();
        open.push_back(ms(t));
        QAbstractListModel *m = w.multipleModel();
        entries = m->rowCount();
        // Ticking the rows one by one falls between the two timings: the open time is already
        // stored and the timer is restarted below, so neither figure includes it.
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
    // The codes step by 7 and are padded to eight digits, so no two labels share one: i = 0 gives
    // 00000001, i = 3 gives 00000022 and i = 9999 gives 00069994.
    for (int i = 0; i < labelCount; ++i)
        labels.push_back({i, QStringLiteral("E"), QString::number(i * 7 + 1).rightJustified(8, QLatin1Char('0')),
                          QStringLiteral("Etiqueta de teste número %1").arg(i)});
    QTemporaryDir dir;
    QElapsedTimer t;
    // The time covers building the sheet, preparing it and writing the file, but not filling the
    // label list.
    t.start();
    report::PreparedReport prepared(labelSheet(Geometry{}, labels));
    int pages = 0;
    if (!report::savePdf(prepared, dir.filePath(QStringLiteral("labels.pdf")), &err, &pages)) {
        std::fprintf(stderr, "pdf: %s\n", qPrintable(err));
        return 3;
    }
    const double pdfSec = t.nsecsElapsed() / 1e9;
    // The peak has to be read before the badge part runs. A peak never goes down, so the later
    // badge figure covers the whole program, labels included.
    const double labelsPeak = bench::peakRssMb();

    // 200 queued badges with photos and both backgrounds to PDF (the A4 model).
    {
        // The looks hold only the paths of the two backgrounds, and QTemporaryDir deletes its
        // folder when destroyed, so this object must live until the badge PDF is written.
        QTemporaryDir pics;
        QImage front(1004, 650, QImage::Format_RGB32), back(1004, 650, QImage::Format_RGB32);
        front.fill(QColor(200, 40, 40));
        back.fill(QColor(240, 220, 60));
        const QString fp = pics.filePath(QStringLiteral("frente.jpg")), bp = pics.filePath(QStringLiteral("verso.jpg"));
        front.save(fp);
        back.save(bp);
        QImage photo(300, 400, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 60));
        QByteArray photoBytes;
        // The photo travels as encoded JPEG bytes, not as a file: the buffer writes into
        // photoBytes, and every badge is given the same content.
        QBuffer buf(&photoBytes);
        buf.open(QIODevice::WriteOnly);
        photo.save(&buf, "JPG");
        QVector<badges::QueuedBadge> queued;
        for (int i = 0; i < 200; ++i) {
            badges::QueuedBadge b;
            b.numero = i + 1;
            b.matricula = QString::number(i + 1).rightJustified(8, QLatin1Char('0'));
            b.nome = QStringLiteral("Empregado de teste %1").arg(i + 1);
            b.funcao = QStringLiteral("Eletricista");
            b.obra = QStringLiteral("Usina");
            // Companies alternate, so 100 badges use the look with the two titles and 100 use the
            // one where they are empty.
            b.empresa = i % 2 ? QStringLiteral("Alfa") : QStringLiteral("Beta");
            b.emitida = QDate(2026, 1, 1);
            b.validade = QDate(2027, 1, 1);
            b.observacao = QStringLiteral("Uso obrigatório na obra");
            b.foto = photoBytes;
            queued.push_back(b);
        }
        QHash<QString, badges::CompanyLook> looks;
        looks.insert(QStringLiteral("Alfa"), {fp, bp, QStringLiteral("Diretor"), QStringLiteral("Gerente")});
        looks.insert(QStringLiteral("Beta"), {fp, bp, QString(), QString()});
        QElapsedTimer bt;
        bt.start();
        report::PreparedReport sheet(badges::badgeSheet(badges::Model::Padrao, queued, looks,
                                                        looks.value(QStringLiteral("Alfa")), {}));
        int badgePages = 0;
        report::savePdf(sheet, dir.filePath(QStringLiteral("crachas.pdf")), &err, &badgePages);
        std::printf("badges_pdf_200_time: %.2f s\n", bt.nsecsElapsed() / 1e9);
        std::printf("badges_pdf_200_pages: %d pages\n", badgePages);
    }

    std::printf("labels_multiple_entries: %d entries\n", entries);
    std::printf("labels_multiple_open_median: %.1f ms\n", bench::median(open));
    std::printf("labels_multiple_add_all_median: %.1f ms\n", bench::median(addAll));
    std::printf("labels_pdf_count: %d labels\n", labelCount);
    std::printf("labels_pdf_pages: %d pages\n", pages);
    std::printf("labels_pdf_time: %.2f s\n", pdfSec);
    std::printf("labels_pdf_rate: %.0f labels/s\n", labelCount / pdfSec);
    std::printf("labels_peak_rss: %.1f MB\n", labelsPeak);
    std::printf("badges_peak_rss: %.1f MB\n", bench::peakRssMb());
    if (app.smoke) {
        // The handle is released before its connection is closed, since Qt expects no live
        // QSqlDatabase copy when a connection is removed. The tiny database is dropped last.
        db = QSqlDatabase();
        db::disconnect(QStringLiteral("bench"));
        app.dropSmoke();
    }
    return 0;
}
