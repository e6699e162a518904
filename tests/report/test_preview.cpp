// The print preview on screen: a text at the page's left margin shows its first glyph
// as dark as the others (glyphs drawn hinted, as a desktop draws them, snap to whole
// pixels, and the first one can land on the printable rect's edge); printing from the
// preview puts every word where printing straight does.
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav::report;

namespace {

// Darkest grey in column x of rows [top, bottom) of img.
int darkest(const QImage &img, int x, int top, int bottom)
{
    int d = 255;
    for (int y = top; y < bottom; ++y)
        d = std::min(d, qGray(img.pixel(x, y)));
    return d;
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void firstGlyphAtTheMargin_data()
    {
        QTest::addColumn<double>("zoom");
        for (double z : {0.4, 0.5, 0.6, 0.69, 0.75})
            QTest::newRow(qPrintable(QString::number(z))) << z;
    }
    void firstGlyphAtTheMargin()
    {
        QFETCH(double, zoom);
        Report r;
        r.header.show = false;
        r.closingLine = false;
        Section &s = r.addSection(std::make_shared<ListRowSource>(QStringList{"Codigo"}, QVector<Values>{{"I  I  I  I"}}));
        s.field(QStringLiteral("I  I  I  I"), QStringLiteral("Codigo"), 0, 60);
        PreparedReport prep(std::move(r));
        QPrinter printer(QPrinter::HighResolution);
        setUpPreviewPrinter(prep, &printer);
        QPrintPreviewWidget w(&printer);
        connect(&w, &QPrintPreviewWidget::paintRequested, &w, [&prep](QPrinter *p) { Renderer(prep).render(p, nullptr, true); });
        w.resize(1000, 1100);
        w.show();
        w.setZoomFactor(zoom);
        w.updatePreview();
        QApplication::processEvents();
        const QImage img = w.grab().toImage();
        // The page: the first white pixel on a row through it; the text: the first rows
        // with ink below the page's top.
        const int midY = img.height() / 2;
        int pageX = 0;
        while (pageX < img.width() && qGray(img.pixel(pageX, midY)) < 250)
            ++pageX;
        int pageY = 0;
        while (pageY < img.height() && qGray(img.pixel(pageX + 5, pageY)) < 250)
            ++pageY;
        QVERIFY(pageX < img.width() / 2 && pageY < img.height() / 2);
        // Columns with ink of the first text line (the heading), left to right.
        int top = -1, bottom = -1;
        for (int y = pageY; y < img.height() && bottom < 0; ++y) {
            bool ink = false;
            for (int x = pageX; x < pageX + 200 && !ink; ++x)
                ink = qGray(img.pixel(x, y)) < 160 && qGray(img.pixel(x + 50, y)) > 200;
            if (ink && top < 0)
                top = y;
            if (!ink && top >= 0)
                bottom = y;
        }
        QVERIFY(top > 0 && bottom > top);
        // The text keeps to the report's margin (6.35 mm of the page's 210).
        int pageW = 0;
        while (pageX + pageW < img.width() && qGray(img.pixel(pageX + pageW, midY)) >= 250)
            ++pageW;
        int firstInk = pageX;
        while (firstInk < pageX + 150 && darkest(img, firstInk, top, bottom) >= 200)
            ++firstInk;
        QVERIFY2(std::abs(firstInk - (pageX + 6.35 / 210 * pageW)) <= 2.5,
                 qPrintable(QString("ink at %1, page %2 wide from %3").arg(firstInk).arg(pageW).arg(pageX)));
        // Each stem of the heading: its darkest pixel. The first must be as dark as the rest.
        QList<int> stems;
        for (int x = pageX, last = -10; x < pageX + 150; ++x) {
            const int d = darkest(img, x, top, bottom);
            if (d >= 200)
                continue;
            if (x > last + 1)
                stems << d;
            else
                stems.last() = std::min(stems.last(), d);
            last = x;
        }
        QVERIFY2(stems.size() >= 4, qPrintable(QString::number(stems.size())));
        const int others = *std::max_element(stems.begin() + 1, stems.begin() + 4);
        QVERIFY2(stems.first() <= others + 30, qPrintable(QString("first %1, others up to %2").arg(stems.first()).arg(others)));
    }

    // The preview's print button prints on the preview's printer: the words land where
    // printing straight puts them, on as many pages.
    void previewPrinterPrintsLikeThePdf()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext missing");
        QVector<Values> rows;
        for (int i = 0; i < 120; ++i)
            rows.append({QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')), QStringLiteral("Luva de raspa")});
        Report r;
        r.header.title = QStringLiteral("RELAÇÃO DE EPIS");
        r.marginsMm = QMarginsF(21.35, 10, 6.35, 8);
        Section &s = r.addSection(std::make_shared<ListRowSource>(QStringList{"Codigo", "Nome"}, rows));
        s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 25).field(QStringLiteral("NOME"), QStringLiteral("Nome"), 27, 60);
        PreparedReport prep(std::move(r));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("straight.pdf"), printed = dir.filePath("printed.pdf");
        QPrinter plain(QPrinter::HighResolution);
        plain.setOutputFormat(QPrinter::PdfFormat);
        plain.setOutputFileName(pdf);
        Renderer straight(prep);
        QVERIFY(straight.render(&plain));
        const int pages = straight.pageCount();
        QPrinter printer(QPrinter::HighResolution);
        setUpPreviewPrinter(prep, &printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        Renderer renderer(prep);
        QVERIFY(renderer.render(&printer, nullptr, true));
        QCOMPARE(renderer.pageCount(), pages);
        QVERIFY(pages > 1);
        const QVector<tav::test::PdfWord> a = tav::test::pdfWords(pdf), b = tav::test::pdfWords(printed);
        QCOMPARE(b.size(), a.size());
        for (int i = 0; i < a.size(); ++i) {
            QCOMPARE(b[i].text, a[i].text);
            QCOMPARE(b[i].page, a[i].page);
            QVERIFY2(std::abs(b[i].box.left() - a[i].box.left()) < 0.5 && std::abs(b[i].box.top() - a[i].box.top()) < 0.5,
                     qPrintable(QString("%1 on page %2: %3,%4 against %5,%6").arg(a[i].text).arg(a[i].page).arg(b[i].box.left()).arg(b[i].box.top()).arg(a[i].box.left()).arg(a[i].box.top())));
        }
    }
};

int main(int argc, char *argv[])
{
    // Hinted glyphs, as on a desktop: the tests' fonts, with full hinting on.
    QTemporaryDir dir;
    const QString conf = dir.filePath("fonts.conf");
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n");
    const QByteArray base = qgetenv("FONTCONFIG_FILE");
    if (!base.isEmpty())
        f.write("  <include>" + base + "</include>\n");
    f.write("  <match target=\"font\"><edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>"
            "<edit name=\"hintstyle\" mode=\"assign\"><const>hintfull</const></edit>"
            "<edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit></match>\n</fontconfig>\n");
    f.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
    QApplication app(argc, argv);
    PreviewTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_preview.moc"
