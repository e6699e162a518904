// The console's printouts as a clerk hands them on, read back from the PDF: the
// synthesis' money columns at their largest value, a company's heading on every page
// its rows run onto, the ABC totals with their legend; and texts ordered as the
// database orders them.
#include "console/core/ConsoleReports.h"
#include "platform/Collation.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"

#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <set>

using namespace tav;
using namespace tav::console;

class TestConsolePrint : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    QVector<test::PdfWord> print(report::Report r, int *pages = nullptr)
    {
        report::PreparedReport prep(std::move(r));
        const QString pdf = m_dir.filePath(QStringLiteral("p%1.pdf").arg(++m_files));
        QString error;
        if (!report::savePdf(prep, pdf, &error, pages))
            qWarning() << error;
        m_last = pdf;
        return test::pdfWords(pdf);
    }
    QString m_last;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // TAVELMOR_KEEP_PDF=1 keeps the printed files, to look at them.
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_PDF")) {
            m_dir.setAutoRemove(false);
            qInfo() << "PDFs in" << m_dir.path();
        }
    }

    // Twenty companies at 9,999,999.99 each: every figure whole on the row's line, none
    // over its neighbour.
    void synthesisLargestValues()
    {
        QVector<SynthesisRow> rows;
        for (int i = 0; i < 3; ++i) {
            SynthesisRow r;
            r.tipo = QStringLiteral("E");
            r.codigo = QStringLiteral("0000000%1").arg(i + 1);
            r.descricao = QStringLiteral("Cadeado %1").arg(i + 7);
            r.vlunit = 1;
            for (auto &f : r.f)
                f = 9999999.99;
            rows << r;
        }
        QStringList legend;
        for (int n = 1; n <= kSynthesisColumns; ++n)
            legend << QStringLiteral("%1 - Empresa %1").arg(n, 2, 10, QLatin1Char('0'));
        const QVector<test::PdfWord> words = print(synthesisReport(rows, legend, true));
        QVERIFY(!words.isEmpty());
        std::map<QString, std::vector<test::PdfWord>> byRow; // the figures of each code's line
        for (const test::PdfWord &w : words)
            if (w.text == u"9,999,999.99" || w.text == u"199,999,999.80")
                byRow[QString::number(qRound(w.box.center().y()))].push_back(w);
        int figures = 0, totals = 0;
        for (const test::PdfWord &w : words) {
            figures += w.text == u"9,999,999.99";
            totals += w.text == u"199,999,999.80";
        }
        QCOMPARE(figures, 3 * kSynthesisColumns);
        QCOMPARE(totals, 3);
        QCOMPARE(int(byRow.size()), 3); // one line per row: nothing went under its neighbour
        for (const auto &[y, line] : byRow)
            QCOMPARE(int(line.size()), kSynthesisColumns + 1);
        const QStringList over = test::pdfOverlaps(m_last);
        QVERIFY2(over.isEmpty(), qPrintable(over.join('\n')));
        const QStringList glued = test::pdfGluedFigures(m_last);
        QVERIFY2(glued.isEmpty(), qPrintable(glued.join('\n')));
        const QStringList off = test::pdfOffPage(m_last);
        QVERIFY2(off.isEmpty(), qPrintable(off.join('\n')));
    }

    // Two companies of 70 rows each over three pages: each page names the company of its
    // rows under the header, once.
    void relatoHeadingOnEveryPage()
    {
        QVector<SummaryRow> rows;
        for (const char *company : {"ALFA", "BETA"})
            for (int i = 0; i < 70; ++i) {
                SummaryRow r;
                r.empresa = QString::fromLatin1(company);
                r.codigo = QString::fromLatin1(company).left(1) + QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
                r.tipo = QStringLiteral("E");
                r.descricao = QStringLiteral("Item %1").arg(i + 1);
                r.unidade = QStringLiteral("UN");
                r.t[Estoque] = i;
                rows << r;
            }
        int pages = 0;
        const QVector<test::PdfWord> words = print(movementReport(rows, true), &pages);
        QVERIFY(pages >= 3);
        std::map<int, std::vector<QString>> headings; // page -> companies named
        std::map<int, std::set<QString>> rowsOf;      // page -> companies whose rows it prints
        for (int i = 0; i + 1 < words.size(); ++i) {
            if (words.at(i).text == u"EMPRESA:")
                headings[words.at(i).page].push_back(words.at(i + 1).text);
        }
        // A row's code tells its company (A... ALFA, B... BETA).
        for (const test::PdfWord &w : words)
            if (w.text.size() == 8 && (w.text.startsWith(u"A000") || w.text.startsWith(u"B000")))
                rowsOf[w.page].insert(w.text.startsWith(u'A') ? QStringLiteral("ALFA") : QStringLiteral("BETA"));
        for (int p = 1; p <= pages; ++p) {
            const std::vector<QString> &h = headings[p];
            QVERIFY2(!h.empty(), qPrintable(QStringLiteral("page %1 has no EMPRESA: line").arg(p)));
            const std::set<QString> named(h.begin(), h.end());
            QCOMPARE(named.size(), h.size()); // none twice on a page
            for (const QString &c : rowsOf[p])
                QVERIFY2(named.count(c), qPrintable(QStringLiteral("page %1: %2").arg(p).arg(c)));
        }
        // The first heading of a page that goes on with a company is printed above its rows.
        QCOMPARE(headings[2].front(), QStringLiteral("ALFA"));
        QVERIFY2(test::pdfOverlaps(m_last).isEmpty(), qPrintable(test::pdfOverlaps(m_last).join('\n')));
    }

    // Whatever the number of rows, "Totais" and the legend "A B C" print on one page.
    void curveTotalsKeepTheirLegend()
    {
        int edges = 0; // row counts whose totals start a page to keep their legend
        for (int n = 40; n <= 110; ++n) {
            QVector<CurveRow> rows;
            double ac = 0;
            for (int i = 0; i < n; ++i) {
                CurveRow r;
                r.codigo = QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0'));
                r.tipo = QStringLiteral("E");
                r.descricao = QStringLiteral("Luva %1").arg(i + 1);
                r.quantidade = 1;
                r.vlunitario = 1;
                r.valortotal = 1;
                r.percentual = 100.0 / n;
                ac += *r.percentual;
                r.acumulado = ac;
                rows << r;
            }
            int pages = 0;
            const QVector<test::PdfWord> words = print(itemCurveReport(rows, false), &pages);
            int totalsPage = -1, legendPage = -1, lastRowPage = -1;
            const QString lastCode = rows.last().codigo;
            // The legend's letters come after the totals (the only single letters there).
            QSet<QString> letters;
            for (int i = 0; i < words.size(); ++i) {
                if (words.at(i).text == lastCode)
                    lastRowPage = words.at(i).page;
                if (words.at(i).text.startsWith(u"Totais"))
                    totalsPage = words.at(i).page;
                if (totalsPage > 0 && (words.at(i).text == u"A" || words.at(i).text == u"B" || words.at(i).text == u"C")) {
                    letters.insert(words.at(i).text);
                    if (legendPage < 0)
                        legendPage = words.at(i).page;
                    else if (legendPage != words.at(i).page)
                        legendPage = 0; // split over pages
                }
            }
            QCOMPARE(letters.size(), 3);
            QStringList tail;
            for (int i = qMax(0, int(words.size()) - 8); i < words.size(); ++i)
                tail << QStringLiteral("%1@%2").arg(words.at(i).text).arg(words.at(i).page);
            QVERIFY2(totalsPage > 0 && legendPage > 0, qPrintable(QString::number(n) + u' ' + tail.join(u' ')));
            QVERIFY2(totalsPage == legendPage, qPrintable(QStringLiteral("%1 rows: totals on page %2, legend on %3")
                                                              .arg(n).arg(totalsPage).arg(legendPage)));
            edges += totalsPage > lastRowPage;
        }
        QVERIFY(edges > 0); // some counts leave no room for both under the last row
    }

    void collation_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("accent first letter") << "Óculos de proteção" << "Protetor facial" << -1;
        QTest::newRow("case") << "bota" << "Capacete" << -1;
        QTest::newRow("case only") << "LUVA" << "luva" << 0;
        QTest::newRow("accents only") << "Proteção" << "Protecao" << 0;
        QTest::newRow("cedilla") << "Calça" << "Calco" << -1;
        QTest::newRow("trailing blanks") << "Luva  " << "Luva" << 0;
        QTest::newRow("leading blank counts") << " Luva" << "Bota" << -1;
        QTest::newRow("code points would differ") << "Ébano" << "Fita" << -1;
        QTest::newRow("digits") << "Item 10" << "Item 9" << -1;
    }

    void collation()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const int c = collate(a, b);
        QCOMPARE((c > 0) - (c < 0), order);
        const int back = collate(b, a);
        QCOMPARE((back > 0) - (back < 0), -order);
    }
};

QTEST_MAIN(TestConsolePrint)
#include "test_consoleprint.moc"
