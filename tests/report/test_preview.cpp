// The print preview on screen: a text at the page's left margin shows its first glyph
// as dark as the others (glyphs drawn hinted, as a desktop draws them, snap to whole
// pixels, and the first one can land on the printable rect's edge); printing from the
// preview puts every word where printing straight does.
#include "platform/report/Preview.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPdfWriter>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QScreen>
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

// A list of n numbered rows under a header with its "FL" box, grouped by tens.
Report numberedReport(int n)
{
    QVector<Values> rows;
    for (int i = 0; i < n; ++i)
        rows.append({QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), QStringLiteral("Grupo %1").arg(i / 10 + 1),
                     QStringLiteral("Martelo de unha %1").arg(i)});
    Report r;
    r.header.title = QStringLiteral("RELAÇÃO DE FERRAMENTAS");
    r.header.code = QStringLiteral("FR-01");
    r.header.revision = QStringLiteral("02");
    Section &s = r.addSection(std::make_shared<ListRowSource>(QStringList{"Codigo", "Grupo", "Nome"}, rows));
    s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 25).field(QStringLiteral("NOME"), QStringLiteral("Nome"), 27, 80);
    Group g;
    g.key = [](const Record &rec) { return rec.value("Grupo"); };
    g.header = [](const Record &rec) { return rec.value("Grupo").toString(); };
    g.keepTogether = true;
    s.groups.push_back(g);
    return r;
}

// The preview's pages played on a PDF of the same paper, one page each.
bool playToPdf(PreviewWindow &w, const QString &path)
{
    QPdfWriter pdf(path);
    pdf.setResolution(w.printer()->logicalDpiX());
    pdf.setPageLayout(QPageLayout(w.printer()->pageLayout().pageSize(), w.printer()->pageLayout().orientation(),
                                  QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    for (int i = 1; i <= w.pagesReady(); ++i) {
        if (i > 1)
            pdf.newPage();
        p.resetTransform();
        p.scale(QPicture().logicalDpiX() / double(pdf.logicalDpiX()), QPicture().logicalDpiY() / double(pdf.logicalDpiY()));
        p.drawPicture(0, 0, w.page(i));
    }
    return p.end();
}

// Pages of a PDF, as pdftotext sees their words.
int pdfPages(const QString &path)
{
    int n = 0;
    for (const tav::test::PdfWord &w : tav::test::pdfWords(path))
        n = std::max(n, w.page);
    return n;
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

    // The preview window's pages hold what the PDF prints, word for word and where it
    // prints them: the "FL" box counts every page from the first one shown.
    void windowPagesAsPrinted()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext missing");
        PreparedReport prep(numberedReport(140));
        QTemporaryDir dir;
        const QString straight = dir.filePath("straight.pdf"), shown = dir.filePath("shown.pdf");
        // Printed on a printer set up as the preview's.
        QPrinter printer(QPrinter::HighResolution);
        setUpPreviewPrinter(prep, &printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(straight);
        Renderer renderer(prep);
        QVERIFY(renderer.render(&printer, nullptr, true));
        const int pages = renderer.pageCount();
        QVERIFY(pages >= 3);
        PreviewWindow w(prep);
        w.show();
        w.layOut();
        QVERIFY(w.laidOut());
        QCOMPARE(w.pageCount(), pages);
        QCOMPARE(w.pagesReady(), pages);
        QVERIFY(playToPdf(w, shown));
        const QVector<tav::test::PdfWord> a = tav::test::pdfWords(straight), b = tav::test::pdfWords(shown);
        QVERIFY(!a.isEmpty());
        QCOMPARE(b.size(), a.size());
        for (int i = 0; i < a.size(); ++i) {
            QCOMPARE(b[i].text, a[i].text);
            QCOMPARE(b[i].page, a[i].page);
            QVERIFY2(std::abs(b[i].box.left() - a[i].box.left()) < 1 && std::abs(b[i].box.top() - a[i].box.top()) < 1,
                     qPrintable(QString("%1 on page %2").arg(a[i].text).arg(a[i].page)));
        }
        QVERIFY(std::any_of(b.begin(), b.end(), [&](const tav::test::PdfWord &x) {
            return x.page == 1 && x.text == QStringLiteral("1/%1").arg(pages);
        }));
    }

    // The preview opens maximised: at a fixed 900 px its tool bar lost "Salvar em PDF..."
    // and "Fechar".
    void windowOpensMaximised()
    {
        PreparedReport prep(numberedReport(3));
        PreviewWindow w(prep);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY2(w.width() >= screen.width() * 9 / 10, qPrintable(QString("%1 of %2").arg(w.width()).arg(screen.width())));
    }

    // A long report: page 1 is on screen (counted with every page) while the others are
    // still to be drawn; the clerk can print, or close, before the last one.
    void windowShowsThePagesAsTheyAreDrawn_data()
    {
        QTest::addColumn<QString>("midway");
        QTest::newRow("drawn to the end") << QString();
        QTest::newRow("printed at page 1") << QStringLiteral("print");
        QTest::newRow("closed at page 3") << QStringLiteral("close");
    }
    void windowShowsThePagesAsTheyAreDrawn()
    {
        QFETCH(QString, midway);
        PreparedReport prep(numberedReport(1500));
        QTemporaryDir dir;
        PreviewWindow w(prep);
        w.resize(800, 900);
        int readyAtFirst = -1, countAtFirst = -1, printed = 0;
        bool inkAtFirst = false;
        QObject::connect(&w, &PreviewWindow::pageReady, &w, [&](int page) {
            if (page == 1) {
                readyAtFirst = w.pagesReady();
                countAtFirst = w.pageCount();
                QApplication::processEvents();
                // Page 1 drawn in the window: its texts make dark pixels on the page.
                const QImage img = w.findChild<QScrollArea *>()->viewport()->grab().toImage();
                for (int y = 0; y < img.height() && !inkAtFirst; y += 2)
                    for (int x = 0; x < img.width() && !inkAtFirst; ++x)
                        inkAtFirst = qGray(img.pixel(x, y)) < 60;
                if (midway == QLatin1String("print")) {
                    QPrinter printer(QPrinter::HighResolution);
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    printer.setOutputFileName(dir.filePath("printed.pdf"));
                    QVERIFY(w.printTo(&printer));
                    printed = 1;
                }
            }
            if (page == 3 && midway == QLatin1String("close"))
                w.reject();
        });
        w.show();
        w.layOut();
        QCOMPARE(readyAtFirst, 1);
        QVERIFY(countAtFirst > 20);
        QVERIFY(inkAtFirst);
        if (midway == QLatin1String("close")) {
            QVERIFY(!w.laidOut());
            QCOMPARE(w.pagesReady(), 3);
            QVERIFY(!w.isVisible());
            QCOMPARE(w.result(), int(QDialog::Rejected));
            return;
        }
        QVERIFY(w.laidOut());
        QCOMPARE(w.pagesReady(), countAtFirst);
        if (printed) {
            if (QStandardPaths::findExecutable("pdftotext").isEmpty())
                QSKIP("pdftotext missing");
            QCOMPARE(pdfPages(dir.filePath("printed.pdf")), countAtFirst);
        }
        // Paging on: the page box follows.
        w.goToPage(countAtFirst);
        QCOMPARE(w.currentPage(), countAtFirst);
        w.goToPage(2);
        QCOMPARE(w.currentPage(), 2);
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
