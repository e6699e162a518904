// The report layer: multi-page PDF with the header box on every page, groups and
// totals read back from the PDF text, CSV rows against a reference file, sub-reports
// hidden when empty, landscape pages, barcodes in a row.
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QPrinter>
#include "platform/spreadsheet/WorkbookReader.h"
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav::report;

namespace {

// Builds small reports in memory, prints them to PDF, CSV or a workbook, and reads the output back
// to check what is really there. The helpers make rows whose totals and groups can be worked out
// separately; a slot wraps the report in a PreparedReport, hands it to savePdf(), csvText(),
// exportTable() or a Renderer, then inspects the file with command-line tools or the PDF word
// helpers. Checks that need a tool the machine lacks are skipped. The slots share only the
// temporary folder and write under different names there, so they do not disturb each other.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    // PDF text can hold pairs such as "fi" as one ligature character, which a search for the plain
    // letters would not find.
    return tav::test::withoutLigatures(QString::fromUtf8(p.readAllStandardOutput()));
}

bool have(const char *tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

// Movement rows: kind, code, name, date, quantity, value.
std::shared_ptr<RowSource> movements(int n)
{
    // The counter lives behind a shared pointer so that copies of the callback go on from the same
    // place. It never goes back to 0: the source gives its rows once, and printing again depends
    // on PreparedReport having kept them.
    auto i = std::make_shared<int>(0);
    return std::make_shared<GeneratorRowSource>(
        QStringList{"Tipo", "Codigo", "Nome", "Data", "Quantidade", "Valor"},
        [i, n](Values &row) {
            if (*i >= n)
                return false;
            const int k = (*i)++;
            // The division is whole: 300 rows give 100 EPI and 200 FERRAMENTA, 10 rows give 3 and
            // 7. Each kind comes in one unbroken run, so each makes one group. The dates stay
            // within 1 to 28 March 2023 and the values repeat 10.25, 20.50, 30.75.
            row = {k < n / 3 ? QStringLiteral("EPI") : QStringLiteral("FERRAMENTA"),
                   QStringLiteral("%1").arg(k + 1, 8, 10, QLatin1Char('0')),
                   QStringLiteral("Item número %1").arg(k + 1), QDate(2023, 3, 1).addDays(k % 28),
                   double(k % 5 + 1), 10.25 * (k % 3 + 1)};
            return true;
        });
}

Report movementReport(int n)
{
    Report r;
    r.name = QStringLiteral("Movimentos");
    // A fixed time keeps the closing line predictable; multiPagePdf() looks for "19/12/2026
    // 10:30".
    r.printedAt = QDateTime(QDate(2026, 12, 19), QTime(10, 30));
    r.header.companyName = QStringLiteral("Empresa Modelo Ltda");
    r.header.title = QStringLiteral("RELAÇÃO DE MOVIMENTOS");
    r.header.code = QStringLiteral("REL-0042");
    r.header.revision = QStringLiteral("3");
    r.header.lines << QStringLiteral("Período: 01/03/2023 a 31/03/2023");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 160));
    r.header.logo = logo;
    r.header.logoSizeMm = QSizeF(35, 14);
    Section &s = r.addSection(movements(n));
    // The two numbers after the column name are the left edge and the width in millimetres. The
    // boxes do not touch: NOME ends at 102 and DATA starts at 104.
    s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 20)
        .field(QStringLiteral("NOME"), QStringLiteral("Nome"), 22, 80)
        .field(QStringLiteral("DATA"), QStringLiteral("Data"), 104, 20, Align::Left, Format::Date)
        .field(QStringLiteral("QTD"), QStringLiteral("Quantidade"), 126, 20, Align::Right, Format::Decimal2)
        .field(QStringLiteral("VALOR"), QStringLiteral("Valor"), 150, 25, Align::Right, Format::Money);
    Group g;
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Tipo")); };
    g.header = [](const Record &rec) { return QStringLiteral("Tipo: ") + rec.value(QStringLiteral("Tipo")).toString(); };
    Total count;
    count.op = Total::Count;
    count.format = Format::Integer;
    count.xMm = 22;
    count.widthMm = 15;
    count.label = QStringLiteral("Qtos itens:");
    count.labelWidthMm = 20;
    count.align = Align::Left;
    count.xMm = 42;
    Total sum;
    // No operation is set here, so the default has to be the sum: multiPagePdf() compares this
    // total with values it adds up itself.
    sum.field = QStringLiteral("Valor");
    sum.format = Format::Money;
    sum.xMm = 150;
    sum.widthMm = 25;
    sum.label = QStringLiteral("Total do tipo");
    g.totals = {count, sum};
    g.footer = [](const Record &rec) { return QStringLiteral("Fim de ") + rec.value(QStringLiteral("Tipo")).toString(); };
    s.groups.push_back(g);
    // Same left edge and width as the VALOR column and the group's sum, so the three figures line
    // up.
    s.total(QStringLiteral("Valor"), Total::Sum, 150, 25, QStringLiteral("Total geral...."), Format::Money);
    return r;
}


// Rows of kept groups: each inner group (a holder) has its rows, each outer group
// (an entity) its inner groups; every row prints a word of its own ("L0001").
struct KeptFixture {
    // Each row is outer group, inner group, own word, text, in the column order that keptReport()
    // names.
    QVector<Values> rows;
    QHash<QString, QString> innerOf, outerOf; // row word -> its groups
    // Group name to its number of rows, from which keptGroups() decides whether the group can fit
    // on one page.
    QHash<QString, int> innerRows, outerRows;
};

// Turns a shape into rows: each inner list is an outer group, each number the rows of one inner
// group. {{6, 9}, {12}} gives E1T1 with L0001 to L0006, E1T2 with L0007 to L0015 and E2T1 with
// L0016 to L0027; E1 then counts 15 rows and E2 12.
KeptFixture keptFixture(const QVector<QVector<int>> &outers)
{
    KeptFixture f;
    int n = 0;
    for (int o = 0; o < outers.size(); ++o) {
        const QString outer = QStringLiteral("E%1").arg(o + 1);
        for (int i = 0; i < outers[o].size(); ++i) {
            // The inner name starts with the outer one, so the first holders of two entities, E1T1
            // and E2T1, never share a key or a count.
            const QString inner = QStringLiteral("%1T%2").arg(outer).arg(i + 1);
            for (int r = 0; r < outers[o][i]; ++r) {
                // The number runs on through all groups, so a word found in the PDF points to
                // exactly one row.
                const QString word = QStringLiteral("L%1").arg(++n, 4, 10, QLatin1Char('0'));
                f.rows.append({outer, inner, word, QStringLiteral("Luva de raspa")});
                f.innerOf.insert(word, inner);
                f.outerOf.insert(word, outer);
                ++f.innerRows[inner];
                ++f.outerRows[outer];
            }
        }
    }
    return f;
}

// Builds the report over a fixture's rows, with one or two group levels. keep switches
// keepTogether on every level at once, so the same rows can be printed with and without it and
// compared.
Report keptReport(const KeptFixture &f, bool twoLevels, bool keep)
{
    Report r;
    r.header.title = QStringLiteral("RELATÓRIO DE EMPRÉSTIMOS");
    r.header.code = QStringLiteral("REL-0108");
    Section &s = r.addSection(std::make_shared<ListRowSource>(QStringList{"Ent", "Tit", "Linha", "Nome"}, f.rows));
    s.field(QStringLiteral("LINHA"), QStringLiteral("Linha"), 0, 20).field(QStringLiteral("DESCRIÇÃO"), QStringLiteral("Nome"), 22, 60);
    Total count;
    count.op = Total::Count;
    count.format = Format::Integer;
    count.xMm = 100;
    count.widthMm = 15;
    count.label = QStringLiteral("Qtos itens:");
    // The outer group goes into the list before the inner one; the order in the list is the
    // nesting. With one level the "Ent" column stays in the rows but nothing groups by it.
    if (twoLevels) {
        Group outer;
        outer.key = [](const Record &rec) { return rec.value(QStringLiteral("Ent")); };
        outer.header = [](const Record &rec) { return QStringLiteral("Entidade: ") + rec.value(QStringLiteral("Ent")).toString(); };
        outer.keepTogether = keep;
        s.groups.push_back(outer);
    }
    Group inner;
    inner.key = [](const Record &rec) { return rec.value(QStringLiteral("Tit")); };
    inner.header = [](const Record &rec) { return QStringLiteral("Titular: ") + rec.value(QStringLiteral("Tit")).toString(); };
    // Only the inner group has a total, which is why keptGroups() expects one "Qtos itens:" for
    // each inner group.
    inner.totals = {count};
    inner.keepTogether = keep;
    s.groups.push_back(inner);
    return r;
}

} // namespace

class ReportTest : public QObject {
    Q_OBJECT
private slots:
    // Every slot writes its files in this folder, so a folder that could not be made stops the run
    // here.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("money thousands") << QVariant(1234567.5) << int(Format::Money) << "1,234,567.50";
        QTest::newRow("money negative") << QVariant(-1234.5) << int(Format::Money) << "-1,234.50";
        // Rounds to zero, and the minus sign must go with the digits: "0.00", not "-0.00".
        QTest::newRow("money negative zero") << QVariant(-0.001) << int(Format::Money) << "0.00";
        // Rounding comes before grouping: 999.999 becomes 1000.00 and only then needs its comma.
        QTest::newRow("money small") << QVariant(999.999) << int(Format::Money) << "1,000.00";
        QTest::newRow("decimal") << QVariant(3) << int(Format::Decimal2) << "3.00";
        QTest::newRow("date") << QVariant(QDate(2023, 3, 10)) << int(Format::Date) << "10/03/2023";
        // The seconds are cut, not rounded: 09:05:33 stays 09:05.
        QTest::newRow("time") << QVariant(QTime(9, 5, 33)) << int(Format::Time) << "09:05";
        QTest::newRow("null") << QVariant() << int(Format::Money) << "";
        // The stored "no date" prints blank; the day after is a date.
        QTest::newRow("empty date") << QVariant(QDate(1899, 12, 30)) << int(Format::Date) << "";
        // A date stored as text must be recognised as the same "no date" value, not printed as it
        // stands.
        QTest::newRow("empty date as text") << QVariant(QStringLiteral("1899-12-30")) << int(Format::Date) << "";
        QTest::newRow("empty date and time") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0))) << int(Format::DateTime) << "";
        QTest::newRow("day after") << QVariant(QDate(1899, 12, 31)) << int(Format::Date) << "31/12/1899";
        QTest::newRow("money small whole") << QVariant(1850) << int(Format::Money) << "1,850.00";
        QTest::newRow("money zero") << QVariant(0.0) << int(Format::Money) << "0.00";
        QTest::newRow("integer rounds") << QVariant(2.6) << int(Format::Integer) << "3";
    }
    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(int, format);
        QFETCH(QString, expected);
        QCOMPARE(formatValue(value, Format(format)), expected);
    }

    // The display masks of the report windows: each on 1234.5, -1234.5 and 0, and
    // the halves that round (away from zero, on the value as written).
    void masks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // The three texts are what the mask must give for 1234.5, -1234.5 and 0, in that order.
        struct Row { const char *mask; const char *plus, *minus, *zero; };
        // The part after ";" is used for negative numbers, with its own sign or brackets; a mask
        // without one puts a minus in front. With no decimals, 1234.5 is a half and goes to 1,235.
        const Row rows[] = {
            {"#,0.00;-#,0.00", "1,234.50", "-1,234.50", "0.00"},
            {"##,###,##0.00", "1,234.50", "-1,234.50", "0.00"},
            {"#,0.000;-#,0.000", "1,234.500", "-1,234.500", "0.000"},
            {"#,0;-#,0", "1,235", "-1,235", "0"},
            {"#,0.0", "1,234.5", "-1,234.5", "0.0"},
            {"#,0.00;(#,0.00)", "1,234.50", "(1,234.50)", "0.00"},
            {"#,0.000;(#,0.000)", "1,234.500", "(1,234.500)", "0.000"},
            {"$#,0.00;($#,0.00)", "$1,234.50", "($1,234.50)", "$0.00"},
            {"0.00 %", "1234.50 %", "-1234.50 %", "0.00 %"},
        };
        for (const Row &r : rows) {
            // The mask is passed as an argument for %s, because "0.00 %" used as the format string
            // itself would be read as a broken placeholder.
            QTest::addRow("%s on 1234.5", r.mask) << r.mask << QVariant(1234.5) << r.plus;
            QTest::addRow("%s on -1234.5", r.mask) << r.mask << QVariant(-1234.5) << r.minus;
            QTest::addRow("%s on 0", r.mask) << r.mask << QVariant(0.0) << r.zero;
        }
        QTest::newRow("half cent up") << "#,0.00;-#,0.00" << QVariant(0.005) << "0.01";
        // As a double, 1.005 lies slightly below the half, so plain binary rounding would give
        // 1.00; rounding the number as it is written gives 1.01.
        QTest::newRow("half cent as written") << "#,0.00;-#,0.00" << QVariant(1.005) << "1.01";
        QTest::newRow("half cent negative") << "#,0.00;(#,0.00)" << QVariant(-0.005) << "(0.01)";
        // The sign is judged after rounding: -0.004 becomes 0.00, so the bracketed negative form
        // must not be chosen.
        QTest::newRow("below half, no sign") << "#,0.00;(#,0.00)" << QVariant(-0.004) << "0.00";
        QTest::newRow("carry into thousands") << "$#,0.00;($#,0.00)" << QVariant(999.995) << "$1,000.00";
        QTest::newRow("half unit") << "#,0;-#,0" << QVariant(-2.5) << "-3";
        QTest::newRow("half thousandth") << "#,0.000;-#,0.000" << QVariant(0.0005) << "0.001";
        QTest::newRow("millions") << "##,###,##0.00" << QVariant(123456789.1) << "123,456,789.10";
        // The percent sign is only text after the number: 12.345 rounds to 12.35 and is not
        // multiplied by 100.
        QTest::newRow("percent no scaling") << "0.00 %" << QVariant(12.345) << "12.35 %";
        QTest::newRow("integer value") << "#,0.0" << QVariant(qlonglong(1234567)) << "1,234,567.0";
        QTest::newRow("number as text") << "#,0.000;-#,0.000" << QVariant(QStringLiteral("1234.5")) << "1,234.500";
        // Text that is no number passes through unchanged, where an unguarded conversion would
        // print 0.
        QTest::newRow("text no number") << "#,0;-#,0" << QVariant(QStringLiteral("n/d")) << "n/d";
        QTest::newRow("null") << "$#,0.00;($#,0.00)" << QVariant() << "";
        QTest::newRow("short date") << "dd/mm/yy" << QVariant(QDate(2024, 3, 5)) << "05/03/24";
        QTest::newRow("short date of date and time") << "dd/mm/yy" << QVariant(QDateTime(QDate(2001, 12, 31), QTime(8, 0))) << "31/12/01";
        QTest::newRow("short date, no date") << "dd/mm/yy" << QVariant(QDate(1899, 12, 30)) << "";
        // In this mask "nn" is the minutes. The seconds are dropped even at 59, and "h" leaves the
        // hour without a leading zero.
        QTest::newRow("hour without zero") << "h:nn" << QVariant(QTime(9, 5, 59)) << "9:05";
        QTest::newRow("hour two figures") << "h:nn" << QVariant(QTime(14, 30)) << "14:30";
        QTest::newRow("hour of date and time") << "h:nn" << QVariant(QDateTime(QDate(2024, 1, 2), QTime(7, 4))) << "7:04";
        QTest::newRow("hh:nn") << "hh:nn" << QVariant(QTime(9, 5)) << "09:05";
    }
    void masks()
    {
        QFETCH(QString, mask);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        // Starts false, so a maskFormat() that never sets it fails; unknownMaskIsText() starts
        // from true for the same reason.
        bool ok = false;
        const Format f = maskFormat(mask, &ok);
        QVERIFY2(ok, qPrintable(mask));
        QCOMPARE(formatValue(value, f), expected);
    }

    void unknownMaskIsText()
    {
        bool ok = true;
        // This mask has the point and the comma the other way round from the known ones. It falls
        // back to plain text and reports that through ok.
        QCOMPARE(maskFormat(QStringLiteral("#.##0,00"), &ok), Format::Text);
        QVERIFY(!ok);
    }

    // 300 rows over several pages: every page has the header, the headings and
    // "FL i/N"; the group and report totals are right.
    void multiPagePdf()
    {
        if (!have("pdftotext"))
            QSKIP("pdftotext missing");
        PreparedReport prep(movementReport(300));
        const QString pdf = m_dir.filePath("movimentos.pdf");
        int pages = 0;
        QString error;
        QVERIFY2(savePdf(prep, pdf, &error, &pages), qPrintable(error));
        // Enough pages to include some in the middle, which have neither the first page's start
        // nor the last page's totals.
        QVERIFY(pages >= 4);
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        QStringList perPage = text.split(QLatin1Char('\f'));
        // pdftotext ends every page with a form feed, so the split leaves an empty piece after the
        // last page; without removing it the count would be one too high.
        if (perPage.last().trimmed().isEmpty())
            perPage.removeLast();
        QCOMPARE(perPage.size(), pages);
        for (int i = 0; i < pages; ++i) {
            const QString &p = perPage.at(i);
            QVERIFY2(p.contains("RELAÇÃO DE MOVIMENTOS"), qPrintable(QString::number(i + 1)));
            QVERIFY(p.contains("Empresa Modelo Ltda"));
            QVERIFY(p.contains("REL-0042"));
            QVERIFY(p.contains("REVISÃO"));
            // The dot does not match a line break here, so the four headings must stand on one
            // line, in this order.
            QVERIFY(p.contains(QRegularExpression(QStringLiteral("\\bNOME\\b.*\\bDATA\\b.*\\bQTD\\b.*\\bVALOR\\b"))));
            // Page 1 already shows the total, as in "1/7", so the number of pages must be known
            // before the first one is printed.
            QVERIFY2(p.contains(QStringLiteral("%1/%2").arg(i + 1).arg(pages)), qPrintable(p.left(400)));
        }
        // 100 EPI rows and 200 tool rows; values 10.25, 20.50, 30.75 in turn.
        double epi = 0, tools = 0;
        // Added up from the row formula, not taken from the report: EPI comes to 199 x 10.25 =
        // 2,039.75, the tools to 401 x 10.25 = 4,110.25 and both to 6,150.00.
        for (int k = 0; k < 300; ++k)
            (k < 100 ? epi : tools) += 10.25 * (k % 3 + 1);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Qtos itens:\\s+100\\b"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Qtos itens:\\s+200\\b"))));
        // The amount is escaped because its decimal point would otherwise match any character.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total do tipo\\s+%1").arg(QRegularExpression::escape(formatMoney(epi))))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total do tipo\\s+%1").arg(QRegularExpression::escape(formatMoney(tools))))));
        QVERIFY(perPage.last().contains(QRegularExpression(
            QStringLiteral("Total geral\\.\\.\\.\\.\\s+%1").arg(QRegularExpression::escape(formatMoney(epi + tools))))));
        QVERIFY(perPage.last().contains("Impresso em 19/12/2026 10:30"));
        QVERIFY(perPage.last().contains("Tavelmor"));
        QVERIFY(text.contains("Tipo: EPI"));
        QVERIFY(text.contains(QRegularExpression("Fim de EPI\\s+Qtos itens:\\s+100\\b")));
        // "Fim de FERRAMENTA" is wider than the room left of "Qtos itens:": it wraps there.
        QVERIFY(text.contains(QRegularExpression("Fim de(\\s+FERRAMENTA)?\\s+Qtos itens:\\s+200\\b")));
        // In layout mode the two halves of the wrapped footer are on different lines, so the count
        // printed on the first line can come between them; the optional part allows for that.
        QVERIFY(text.contains(QRegularExpression("Fim de\\s+(Qtos itens:\\s+200\\b.*\\n\\s*)?FERRAMENTA")));
        const QStringList over = tav::test::pdfOverlaps(pdf);
        QVERIFY2(over.isEmpty(), qPrintable(over.join('\n')));
        QVERIFY(text.contains("Item número 300"));
        // The same rows make the same pages when printed again (kept rows).
        int again = 0;
        // movements() is used up by the first printing, so equal page counts here show that the
        // second one ran from the rows kept in prep.
        QVERIFY(savePdf(prep, m_dir.filePath("again.pdf"), nullptr, &again));
        QCOMPARE(again, pages);
        if (have("pdftoppm"))
            run("pdftoppm", {"-png", "-r", "70", "-f", "1", "-l", "1", pdf, m_dir.filePath("movimentos")});
        // The temporary folder goes away with the test object, so a copy is the only way to look
        // at the pages afterwards.
        if (!qEnvironmentVariableIsEmpty("TAVELMOR_KEEP_REPORTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("TAVELMOR_KEEP_REPORTS")).filePath("movimentos.pdf"));
    }

    void csvMatchesReference()
    {
        Report r;
        // The cases that need care in CSV: a comma inside a value, quotes inside a value, a
        // negative amount, and a row with three nulls.
        Section &s = r.addSection(std::make_shared<ListRowSource>(
            QStringList{"Codigo", "Nome", "Data", "Valor"},
            QVector<Values>{{"00000001", "Luva, raspa", QDate(2023, 3, 10), 1234.5},
                            {"00000002", "Capacete \"aba\"", QDate(2023, 3, 11), -2.0},
                            {"00000003", QVariant(), QVariant(), QVariant()}}));
        s.field("CÓDIGO", "Codigo", 0, 20).field("NOME", "Nome", 20, 60)
            .field("DATA", "Data", 80, 20, Align::Left, Format::Date)
            .field("VALOR", "Valor", 100, 20, Align::Right, Format::Money);
        PreparedReport prep(std::move(r));
        QFile ref(QFINDTESTDATA("reference/csv_basic.csv"));
        QVERIFY(ref.open(QIODevice::ReadOnly));
        // The whole text is compared at once, so headings, quoting, number formats and line ends
        // all count.
        QCOMPARE(csvText(prep), QString::fromUtf8(ref.readAll()));
        QCOMPARE(prep.rowCount(0), 3);
    }

    void rowsFromAModel()
    {
        QStandardItemModel model(3, 2);
        // The header labels serve as the column names: the fields below find their values by
        // "Codigo" and "Nome".
        model.setHorizontalHeaderLabels({"Codigo", "Nome"});
        for (int i = 0; i < 3; ++i) {
            model.setData(model.index(i, 0), QStringLiteral("0000000%1").arg(i + 1));
            model.setData(model.index(i, 1), QStringLiteral("Item %1").arg(i + 1));
        }
        Report r;
        r.addSection(std::make_shared<ModelRowSource>(&model)).field("CÓDIGO", "Codigo", 0, 20).field("NOME", "Nome", 20, 60);
        PreparedReport prep(std::move(r));
        // The codes stay text with their leading zeros, and values without commas or quotes are
        // written bare.
        QCOMPARE(csvText(prep), QString("CÓDIGO,NOME\n00000001,Item 1\n00000002,Item 2\n00000003,Item 3\n"));
    }

    void emptySubReportIsHidden_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0;
        QTest::newRow("two rows") << 2;
    }
    void emptySubReportIsHidden()
    {
        if (!have("pdftotext"))
            QSKIP("pdftotext missing");
        QFETCH(int, rows);
        // The main section always has five rows, so a PDF is made in both cases and only the
        // sub-report differs.
        Report r = movementReport(5);
        QVector<Values> vouchers;
        for (int i = 0; i < rows; ++i)
            vouchers.append({QStringLiteral("V%1").arg(i), 5.0});
        Section sub;
        sub.caption = QStringLiteral("VALES");
        sub.rows = std::make_shared<ListRowSource>(QStringList{"Termo", "ValorVale"}, vouchers);
        // Hiding covers the whole section: with no rows, neither the caption "VALES" nor the line
        // "Total de vales" may appear.
        sub.hideWhenEmpty = true;
        sub.field("Nº TERMO", "Termo", 0, 30).field("VALOR", "ValorVale", 30, 25, Align::Right, Format::Money);
        sub.total("ValorVale", Total::Sum, 30, 25, "Total de vales", Format::Money);
        r.sections.push_back(sub);
        PreparedReport prep(std::move(r));
        const QString pdf = m_dir.filePath(QStringLiteral("sub%1.pdf").arg(rows));
        QVERIFY(savePdf(prep, pdf));
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        QCOMPARE(text.contains("VALES"), rows > 0);
        QCOMPARE(text.contains("Total de vales"), rows > 0);
        // Two rows of 5.0 each, hence 10.00.
        if (rows)
            QVERIFY(text.contains(QRegularExpression("Total de vales\\s+10.00")));
    }

    void landscapeAndWrappedRows()
    {
        if (!have("pdfinfo"))
            QSKIP("pdfinfo missing");
        Report r;
        r.orientation = QPageLayout::Landscape;
        r.header.title = QStringLiteral("FICHA");
        QVector<Values> rows;
        // Twelve characters repeated 120 times, 1440 in all, far more than one line of the 150 mm
        // cell holds.
        const QString memo = QStringLiteral("texto longo ").repeated(120);
        for (int i = 0; i < 20; ++i)
            rows.append({i, memo});
        Section &s = r.addSection(std::make_shared<ListRowSource>(QStringList{"N", "Obs"}, rows));
        s.field("N", "N", 0, 10);
        Cell obs;
        obs.field = "Obs";
        obs.xMm = 12;
        obs.widthMm = 150;
        obs.wrap = true;
        s.add(obs);
        PreparedReport prep(std::move(r));
        const QString pdf = m_dir.filePath("landscape.pdf");
        int pages = 0;
        QVERIFY(savePdf(prep, pdf, nullptr, &pages));
        const QString info = run("pdfinfo", {pdf});
        // A4 on its side in points: 297 mm is about 842 and 210 mm about 595.
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+842 x 595")), qPrintable(info));
        // Each memo wraps to several lines, so 20 records need far more than one page.
        QVERIFY(pages >= 3);
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))));
    }

    void barcodeAndImageInRow()
    {
        if (!have("pdftoppm") || !have("zbarimg"))
            QSKIP("pdftoppm or zbarimg missing");
        Report r;
        // Without the header and the closing line, the row is all there is on the page, and its
        // position depends only on the margin.
        r.header.show = false;
        r.closingLine = false;
        QImage photo(30, 40, QImage::Format_RGB32);
        photo.fill(Qt::red);
        Section &s = r.addSection(std::make_shared<ListRowSource>(
            QStringList{"Codigo", "Foto"}, QVector<Values>{{"TAV-0042", photo}}));
        Cell bc;
        bc.kind = Cell::Kind::Barcode;
        bc.field = "Codigo";
        bc.symbology = tav::barcode::Symbology::Code128;
        bc.xMm = 10;
        bc.widthMm = 70;
        bc.lines = 5;
        s.add(bc);
        Cell img;
        img.kind = Cell::Kind::Image;
        img.field = "Foto";
        img.xMm = 100;
        img.widthMm = 15;
        img.lines = 5;
        s.add(img);
        PreparedReport prep(std::move(r));
        const QString pdf = m_dir.filePath("barcode.pdf");
        QVERIFY(savePdf(prep, pdf));
        // 200 dpi keeps the narrow bars wide enough to decode. The -singlefile option writes
        // exactly "barcode.png", without a page number in the name.
        run("pdftoppm", {"-png", "-r", "200", "-singlefile", pdf, m_dir.filePath("barcode")});
        QImage page(m_dir.filePath("barcode.png"));
        QVERIFY(!page.isNull());
        // The photo is there, red, right of the bars.
        const double px = 200 / 25.4;
        // px is pixels per millimetre, about 7.87. The photo's box runs from 100 to 115 mm inside
        // the 6.35 mm margin, so 107 is near its middle; the sample falls on pixel (892, 128).
        const QColor c = page.pixelColor(int((6.35 + 107) * px), int((6.35 + 10) * px));
        // A range, not pure red, since an image may change a little on its way through PDF and
        // PNG.
        QVERIFY2(c.red() > 200 && c.green() < 60, qPrintable(c.name()));
        const QString decoded = run("zbarimg", {"-q", m_dir.filePath("barcode.png")});
        // zbarimg prints the kind of code before the data, so this proves the symbology as well as
        // the text.
        QCOMPARE(decoded.trimmed(), QStringLiteral("CODE-128:TAV-0042"));
    }

    // The path the preview and the print dialog take: a QPrinter at printer resolution.
    void printerPathPaginatesAlike()
    {
        PreparedReport prep(movementReport(300));
        int pdfPages = 0;
        QVERIFY(savePdf(prep, m_dir.filePath("w.pdf"), nullptr, &pdfPages));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath("printer.pdf"));
        Renderer r(prep);
        QVERIFY(r.render(&printer));
        // savePdf() and a printer at high resolution work in different units, so equal counts show
        // that page breaks do not depend on the resolution.
        QCOMPARE(r.pageCount(), pdfPages);
        if (have("pdftotext")) {
            const QString text = run("pdftotext", {"-layout", m_dir.filePath("printer.pdf"), "-"});
            // One arg() fills both places, giving for example "7/7", the box of the last page.
            QVERIFY(text.contains(QStringLiteral("%1/%1").arg(pdfPages)));
        }
    }

    void rowsToWorkbook()
    {
        PreparedReport prep(movementReport(10));
        tav::sheet::TitleBlock title;
        title.company = "Empresa Modelo Ltda";
        title.title = "RELAÇÃO DE MOVIMENTOS";
        tav::sheet::ExportTable t = exportTable(prep, 0, title, tav::sheet::DateMode::Value);
        const QString file = m_dir.filePath("mov.xlsx");
        tav::sheet::XlsxWriter w(file);
        // Four rows for the title block, one of headings and ten records.
        QCOMPARE(tav::sheet::writeTable(w, t), 4 + 1 + 10);
        // The workbook has to be finished and closed before the reader opens the same file.
        QVERIFY(w.close());
        QString error;
        auto reader = tav::sheet::openWorkbook(file, &error);
        QVERIFY2(reader, qPrintable(error));
        QVector<tav::sheet::CellRow> rows;
        QVERIFY(reader->readAll(0, &rows, &error));
        // Read back, the headings are at index 3 and the first record at index 4, so ten records
        // end at 14 rows.
        QCOMPARE(rows.size(), 14);
        QCOMPARE(rows[2].value(0).toString(), QString("RELAÇÃO DE MOVIMENTOS"));
        QCOMPARE(rows[3], (tav::sheet::CellRow{"CÓDIGO", "NOME", "DATA", "QTD", "VALOR"}));
        // With DateMode::Value the date returns as a real date, not as text, while the code keeps
        // its zeros because it was written as text.
        QCOMPARE(rows[4], (tav::sheet::CellRow{"00000001", "Item número 1", QDate(2023, 3, 1), 1.0, 10.25}));
    }

    void colourRule()
    {
        if (!have("pdftoppm"))
            QSKIP("pdftoppm missing");
        Report r;
        r.header.show = false;
        r.closingLine = false;
        Section &s = r.addSection(std::make_shared<ListRowSource>(
            QStringList{"Status"}, QVector<Values>{{"Em uso"}, {"Vencido"}, {"Em uso"}}));
        s.field("STATUS", "Status", 0, 40);
        // A fixed line height puts the rows at known places, so single pixels can be sampled
        // below.
        s.lineHeightMm = 10;
        // An invalid QColor means no background, which leaves the row as white as the paper.
        s.rowBackground = [](const Record &rec) {
            return rec.value("Status").toString() == "Vencido" ? QColor(Qt::yellow) : QColor();
        };
        PreparedReport prep(std::move(r));
        QVERIFY(savePdf(prep, m_dir.filePath("colour.pdf")));
        run("pdftoppm", {"-png", "-r", "100", "-singlefile", m_dir.filePath("colour.pdf"), m_dir.filePath("colour")});
        QImage page(m_dir.filePath("colour.png"));
        QVERIFY(!page.isNull());
        const double px = 100 / 25.4;
        // Headings take one 10 mm line + 1.5 mm, then 10 mm a row; sample rows 1 and 2.
        const int x = int((6.35 + 150) * px);
        // At about 3.94 pixels per millimetre, the middle of row 1 is 22.85 mm down, pixel 89, and
        // that of row 2 is 32.85 mm down, pixel 129. The samples lie at 150 mm, far right of the
        // 40 mm column, so no letter gets in the way and the colour must reach beyond the cells.
        const QColor row1 = page.pixelColor(x, int((6.35 + 11.5 + 5) * px));
        const QColor row2 = page.pixelColor(x, int((6.35 + 11.5 + 15) * px));
        QCOMPARE(row1, QColor(Qt::white));
        QCOMPARE(row2, QColor(Qt::yellow));
    }

    // A term's text flows over pages, cut between lines, under the header of each page.
    void textFlowsOverPages()
    {
        if (!have("pdftotext"))
            QSKIP("pdftotext missing");
        Report r;
        r.header.title = "TERMO DE RESPONSABILIDADE";
        QString html;
        // Each clause has its own number at the start and the same words at the end, so both a
        // lost clause and a lost last line can be noticed.
        for (int i = 1; i <= 60; ++i)
            html += QStringLiteral("<p>Cláusula %1: declaro ter recebido os itens abaixo e me comprometo a "
                                   "devolvê-los em bom estado de conservação quando solicitado.</p>").arg(i);
        Band term;
        term.html = html;
        r.titleBands.push_back(term);
        Section &s = r.addSection(std::make_shared<ListRowSource>(QStringList{"Item"}, QVector<Values>{{"Luva"}}));
        s.field("ITEM", "Item", 0, 50);
        PreparedReport prep(std::move(r));
        const QString pdf = m_dir.filePath("term.pdf");
        int pages = 0;
        QVERIFY(savePdf(prep, pdf, nullptr, &pages));
        QVERIFY(pages >= 2);
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        QStringList perPage = text.split('\f');
        for (int i = 0; i < pages; ++i)
            QVERIFY(perPage.at(i).contains(QStringLiteral("%1/%2").arg(i + 1).arg(pages)));
        // The colon belongs to the search: without it "Cláusula 1" would also be found in
        // "Cláusula 10".
        for (int i = 1; i <= 60; ++i)
            QVERIFY2(text.contains(QStringLiteral("Cláusula %1:").arg(i)), qPrintable(QString::number(i)));
        // Every clause's last words are printed too: no line lost at a page break.
        QCOMPARE(text.simplified().count("quando solicitado."), 60);
        const QStringList over = tav::test::pdfOverlaps(pdf);
        QVERIFY2(over.isEmpty(), qPrintable(over.join('\n')));
        // The item's row comes after the term, so it must land on the last page, below the end of
        // the flowing text.
        QVERIFY(perPage.at(pages - 1).contains("Luva"));
        if (!qEnvironmentVariableIsEmpty("TAVELMOR_KEEP_REPORTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("TAVELMOR_KEEP_REPORTS")).filePath("term.pdf"));
    }

    // Texts that do not fit their boxes: each gives way to its neighbour (wraps in
    // the room left, or goes under it) and is printed whole; a text that fits stays.
    void crowdedTextsGiveWay()
    {
        if (!have("pdftotext"))
            QSKIP("pdftotext missing");
        Report r;
        r.header.companyName = QStringLiteral("Companhia Brasileira de Ferramentas e Equipamentos de Proteção Individual ").repeated(2);
        r.header.title = QStringLiteral("RELAÇÃO");
        r.header.code = QStringLiteral("CODIGO-MUITO-LONGO-0001");
        r.header.lines << QStringLiteral("Filtro: ") + QStringLiteral("Setor de manutenção elétrica, ").repeated(12);
        const QString longName = QStringLiteral("Luva de segurança tricotada com pigmentos nitrílicos");
        // A name too long for its 30 mm box and a code too long for its 14 mm box stand on either
        // side of a row that fits, so an effect on neighbouring rows would show too.
        Section &s = r.addSection(std::make_shared<ListRowSource>(
            QStringList{"Codigo", "Nome", "Qtd"},
            QVector<Values>{{"00000001", longName, 3.0}, {"00000002", "Bota", 12.0}, {"0000000000000000000003", "Cinto", 1.0}}));
        s.field(QStringLiteral("CÓDIGO"), "Codigo", 0, 14)
            .field(QStringLiteral("DESCRIÇÃO DO EQUIPAMENTO"), "Nome", 15, 30)
            .field(QStringLiteral("QUANTIDADE ENTREGUE"), "Qtd", 46, 12, Align::Right, Format::Decimal2);
        Group g;
        // A constant key makes the whole section one group, so its footer is printed once, after
        // the last row.
        g.key = [](const Record &) { return 1; };
        g.footer = [](const Record &) { return QStringLiteral("Fim de EQUIPAMENTOS DE PROTEÇÃO"); };
        Total count;
        count.op = Total::Count;
        count.format = Format::Integer;
        count.xMm = 40;
        count.widthMm = 10;
        count.label = QStringLiteral("Quantidade de itens:");
        count.labelWidthMm = 20;
        g.totals = {count};
        s.groups.push_back(g);
        PreparedReport prep(std::move(r));
        const QString pdf = m_dir.filePath("crowded.pdf");
        QVERIFY(savePdf(prep, pdf));
        const QStringList over = tav::test::pdfOverlaps(pdf);
        QVERIFY2(over.isEmpty(), qPrintable(over.join('\n')));
        // Without -layout, and with line breaks turned into blanks, a wrapped text reads as
        // running words.
        const QString text = run("pdftotext", {pdf, "-"}).simplified();
        // Mostly the last words of the long texts: if a box cut its text short, these would be the
        // first to go.
        for (const QString &word : {QStringLiteral("nitrílicos"), QStringLiteral("12.00"), QStringLiteral("ENTREGUE"),
                                    QStringLiteral("Quantidade de itens:"), QStringLiteral("PROTEÇÃO"),
                                    QStringLiteral("CODIGO-MUITO-LONGO-0001"), QStringLiteral("Individual")})
            QVERIFY2(text.contains(word), qPrintable(word));
        QCOMPARE(text.count(QStringLiteral("Setor de manutenção elétrica,")), 12);
        // A code that fits stays on its line, beside its row's other texts.
        const QString layout = run("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(layout.contains(QRegularExpression("00000002\\s+Bota\\s+12.00")));
    }

    // Figures that fill their boxes: one against the next is set apart, one that runs
    // into its neighbour goes under it whole, and a text with free room beside its box
    // is printed whole, not cut at the box's edge.
    void figuresStayWholeAndApart()
    {
        if (!have("pdftotext") || !have("pdftoppm"))
            QSKIP("pdftotext or pdftoppm missing");
        Report r;
        r.header.show = false;
        const QString local = QStringLiteral("Almoxarifado Central da Obra de Ampliação Norte 01");
        // The first four boxes touch, ending at 14, 31, 47 and 57 mm. 121,925,923.33 cannot fit
        // the 10 mm of "Total", while "Local" has free paper to the right of its box.
        Section &s = r.addSection(std::make_shared<ListRowSource>(
            QStringList{"Qt", "Data", "Vl", "Total", "Local"},
            QVector<Values>{{1234.5, QDate(2026, 12, 1), 98765.43, 121925923.33, local}}));
        s.field(QStringLiteral("Qt"), "Qt", 0, 14, Align::Right, Format::Decimal2)
            .field(QStringLiteral("Data"), "Data", 14, 17, Align::Left, Format::Date)
            .field(QStringLiteral("Vl"), "Vl", 31, 16, Align::Right, Format::Money)
            .field(QStringLiteral("Total"), "Total", 47, 10, Align::Right, Format::Money)
            .field(QStringLiteral("Local"), "Local", 80, 20);
        PreparedReport prep(std::move(r));
        const QString pdf = m_dir.filePath("figures.pdf");
        QVERIFY(savePdf(prep, pdf));
        QVERIFY2(tav::test::pdfOverlaps(pdf).isEmpty(), qPrintable(tav::test::pdfOverlaps(pdf).join('\n')));
        QVERIFY2(tav::test::pdfGluedFigures(pdf).isEmpty(), qPrintable(tav::test::pdfGluedFigures(pdf).join('\n')));
        // Compared as whole words: a figure printed hard against its neighbour would be read as
        // one longer word and not be found.
        QStringList words;
        for (const tav::test::PdfWord &w : tav::test::pdfWords(pdf))
            words << w.text;
        QVERIFY2(words.contains(QStringLiteral("1234.50")), qPrintable(words.join(' ')));
        QVERIFY2(words.contains(QStringLiteral("01/12/2026")), qPrintable(words.join(' ')));
        QVERIFY2(words.contains(QStringLiteral("121,925,923.33")), qPrintable(words.join(' ')));
        // The location runs on to the right of its 20 mm box: ink beyond it, at 1 px a point.
        run("pdftoppm", {"-r", "72", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, m_dir.filePath("figures")});
        const QImage page(m_dir.filePath("figures.png"));
        QVERIFY(!page.isNull());
        const double pt = 72 / 25.4;
        int ink = 0;
        // Starts 102 mm inside the margin, 2 mm past the end of the "Local" box at 100, so the ink
        // counted can only come from text that ran beyond it. The check against page.width() keeps
        // pixel() inside the image.
        for (int x = int((6.35 + 102) * pt); x < int((6.35 + 150) * pt) && x < page.width(); ++x)
            for (int y = 0; y < int(60 * pt); ++y)
                ink += qGray(page.pixel(x, y)) < 128;
        // Asks for more than a few dark pixels, so a stray edge does not pass for text.
        QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
    }

    // The page bands print under the header of every page, above the column
    // captions, each from the first record on its page (the last one printed on a
    // page that holds none); the title bands stay on the first page.
    void pageBandsShowEachPagesFirstRecord_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("tallSummary");
        QTest::addColumn<int>("groupRows");     // 0: no groups
        QTest::addColumn<bool>("groupPage");    // each group on a page of its own
        QTest::addColumn<bool>("pageWithoutRows");
        QTest::newRow("rows over pages") << 190 << false << 0 << false << false;
        QTest::newRow("a last page without rows") << 120 << true << 0 << false << true;
        QTest::newRow("groups with totals") << 190 << false << 7 << false << false;
        // The first group fills page 1: its totals open page 2, the next group page 3.
        QTest::newRow("totals alone before a group's page") << 120 << false << 58 << true << true;
    }
    void pageBandsShowEachPagesFirstRecord()
    {
        if (!have("pdftotext"))
            QSKIP("pdftotext missing");
        QFETCH(int, rows);
        QFETCH(bool, tallSummary);
        QFETCH(int, groupRows);
        QFETCH(bool, groupPage);
        QFETCH(bool, pageWithoutRows);
        QVector<Values> list;
        // Each row has a word of its own, R0001 onwards, which the page band prints as well; that
        // is how a band is matched with its record. With seven rows to a group, rows 1 to 7 get
        // sector 0 and rows 8 to 14 sector 1.
        for (int i = 1; i <= rows; ++i)
            list.append({QStringLiteral("%1").arg(1000 + i, 8, 10, QLatin1Char('0')),
                         QStringLiteral("Empregado número %1 da manutenção elétrica").arg(i),
                         QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Bota"), groupRows ? (i - 1) / groupRows : 0});
        Report r;
        r.header.title = QStringLiteral("CHECK-LIST DE ITENS EM PODER");
        Section &s = r.addSection(std::make_shared<ListRowSource>(QStringList{"Matricula", "Nome", "Item", "Desc", "Setor"}, list));
        s.field(QStringLiteral("ITEM"), QStringLiteral("Item"), 0, 20).field(QStringLiteral("DESCRIÇÃO"), QStringLiteral("Desc"), 22, 40);
        if (groupRows) {
            Group g;
            g.newPage = groupPage;
            g.key = [](const Record &rec) { return rec.value(QStringLiteral("Setor")); };
            Total count;
            count.op = Total::Count;
            count.format = Format::Integer;
            count.xMm = 80;
            count.widthMm = 15;
            count.label = QStringLiteral("Qtos:");
            g.totals = {count};
            s.groups.push_back(g);
        }
        PageBand employee;
        // The name is too long for its box: it gives way to "Primeiro:" beside it.
        employee.text(QStringLiteral("Matrícula:"), QStringLiteral("Matricula"), 0, 40)
            .text(QStringLiteral("Nome:"), QStringLiteral("Nome"), 42, 60)
            .text(QStringLiteral("Primeiro:"), QStringLiteral("Item"), 95, 40);
        // The employee's photo beside the block.
        QImage photo(30, 40, QImage::Format_RGB32);
        photo.fill(QColor(200, 150, 90));
        Cell picture;
        picture.kind = Cell::Kind::Image;
        // The picture comes from a function, not from a column, so the same photo goes with
        // whatever record the band shows.
        picture.value = [photo](const Record &) { return QVariant(photo); };
        picture.xMm = 170;
        picture.widthMm = 9;
        picture.lines = 3;
        employee.cells.push_back(picture);
        employee.heightMm = 8;
        // drawRect() with a one-pixel pen reaches one pixel past its width and height; the
        // adjustment keeps the frame inside the band.
        employee.paint = [](const BandContext &ctx, const Record &) {
            ctx.painter->drawRect(ctx.rect.adjusted(0, 0, -1, -1));
        };
        r.pageBands.push_back(employee);
        Band title;
        title.html = QStringLiteral("<p>Confira os itens abaixo.</p>");
        r.titleBands.push_back(title);
        if (tallSummary) {
            Band tall;
            tall.heightMm = 250; // a page of its own: more than is left under captions and a row
            // Paints nothing: the band is there only for its height, which pushes the summary onto
            // a page without rows.
            tall.paint = [](const BandContext &) {};
            r.summaryBands.push_back(tall);
        }
        PreparedReport prep(std::move(r));
        // The data tag goes into the name, with blanks replaced, so the runs do not overwrite each
        // other's files.
        const QString pdf = m_dir.filePath(QStringLiteral("bands%1.pdf").arg(QTest::currentDataTag()).replace(' ', '_'));
        int pages = 0;
        QVERIFY(savePdf(prep, pdf, nullptr, &pages));
        QVERIFY(pages >= 3);
        QString error;
        const QVector<tav::test::PdfWord> words = tav::test::pdfWords(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QRegularExpression item(QStringLiteral("^R\\d{4}$"));
        // Carried from page to page: the last row printed so far, which is what a page without
        // rows has to show in its band.
        QString lastPrinted;
        int pagesWithoutRows = 0;
        for (int page = 1; page <= pages; ++page) {
            // -1 stands for "not found on this page", so the comparisons below also fail when the
            // band itself is absent.
            double captionsY = -1, primeiroY = -1, checkY = -1;
            QString band, firstRow;
            double firstRowY = 1e9;
            int titleCount = 0;
            for (const auto &w : words) {
                if (w.page != page)
                    continue;
                if (w.text == QStringLiteral("DESCRIÇÃO"))
                    captionsY = w.box.top();
                if (w.text == QStringLiteral("Primeiro:"))
                    primeiroY = w.box.top();
                if (w.text == QStringLiteral("CHECK-LIST"))
                    checkY = w.box.top();
                if (w.text == QStringLiteral("Confira"))
                    ++titleCount;
            }
            // Only the last page may go without column captions, as when it holds nothing but the
            // tall summary.
            QVERIFY2(captionsY > 0 || page == pages, qPrintable(QString::number(page)));
            // From top to bottom: report title, page band, column captions.
            QVERIFY2(primeiroY > checkY && (captionsY < 0 || primeiroY < captionsY), qPrintable(QString::number(page)));
            QCOMPARE(titleCount, page == 1 ? 1 : 0);
            QString lastOnPage;
            double lastY = -1;
            // A second pass, because telling the band's word from the rows' words needs the height
            // of "Primeiro:", known only after the first pass.
            for (const auto &w : words) {
                if (w.page != page || !item.match(w.text).hasMatch())
                    continue;
                // On the same line as "Primeiro:" the word is the band's value; anywhere else it
                // belongs to a row.
                if (std::abs(w.box.top() - primeiroY) < 2) {
                    band = w.text;
                } else {
                    if (w.box.top() < firstRowY) {
                        firstRowY = w.box.top();
                        firstRow = w.text;
                    }
                    if (w.box.top() > lastY) {
                        lastY = w.box.top();
                        lastOnPage = w.text;
                    }
                }
            }
            if (firstRow.isEmpty()) {
                ++pagesWithoutRows;
                // Page 1 must hold rows, since there is no earlier record for its band to fall
                // back on.
                QVERIFY(!lastPrinted.isEmpty());
                QCOMPARE(band, lastPrinted);
            } else {
                QVERIFY2(band == firstRow, qPrintable(QStringLiteral("page %1: band %2, first row %3").arg(page).arg(band, firstRow)));
                lastPrinted = lastOnPage;
            }
            // R0001 on a later page would mean that the band had stuck to the first record of the
            // report.
            if (page > 1)
                QVERIFY(band != QStringLiteral("R0001"));
        }
        // Makes sure the case did arise: if the layout changed and no page was left without rows,
        // the check of the repeated record would never run.
        QCOMPARE(pagesWithoutRows > 0, pageWithoutRows);
        if (have("pdfimages")) {
            // The list starts with two heading lines, dropped by mid(2). One image is left for
            // each page, so the photo is drawn once in every band.
            const QStringList images = run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
            QCOMPARE(images.size(), pages);
        }
        QCOMPARE(lastPrinted, QStringLiteral("R%1").arg(rows, 4, 10, QLatin1Char('0')));
        if (!qEnvironmentVariableIsEmpty("TAVELMOR_KEEP_REPORTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("TAVELMOR_KEEP_REPORTS")).filePath(QFileInfo(pdf).fileName()));
        // The long name printed whole beside the other texts.
        const QString text = run("pdftotext", {pdf, "-"}).simplified();
        QVERIFY(text.contains(QStringLiteral("Empregado número 1 da manutenção elétrica")));
        const QStringList over = tav::test::pdfOverlaps(pdf);
        QVERIFY2(over.isEmpty(), qPrintable(over.join('\n')));
    }

    // Kept groups: one that does not fit on the rest of the page starts the next
    // one; one longer than a page starts at the top of a page and flows on; with two
    // levels, the outer group and each inner group. Without the mark (the same rows)
    // some group is cut across pages.
    void keptGroups_data()
    {
        QTest::addColumn<bool>("twoLevels");
        QTest::addColumn<bool>("keep");
        QTest::newRow("one level") << false << true;
        QTest::newRow("one level, not kept") << false << false;
        QTest::newRow("two levels") << true << true;
        QTest::newRow("two levels, not kept") << true << false;
    }
    void keptGroups()
    {
        if (!have("pdftotext"))
            QSKIP("pdftotext missing");
        QFETCH(bool, twoLevels);
        QFETCH(bool, keep);
        // About 55 rows fit a page. One level: holders of 10..40 rows and one of 150.
        // Two levels: entities of a few short holders, and one of 100 rows in holders
        // of 20 to 35 rows.
        const QVector<QVector<int>> shape = twoLevels
            ? QVector<QVector<int>>{{6, 9}, {12, 10, 8}, {30, 35, 20, 15}, {7, 11}, {25, 22}}
            : QVector<QVector<int>>{{10, 30, 25, 40, 12, 150, 20, 33}};
        // In the two-level shape the entities have 15, 30, 100, 18 and 47 rows, so only the third
        // is longer than a page, though each of its holders would fit on one.
        const KeptFixture f = keptFixture(shape);
        PreparedReport prep(keptReport(f, twoLevels, keep));
        const QString pdf = m_dir.filePath(QStringLiteral("kept%1.pdf").arg(QTest::currentDataTag()).replace(' ', '_'));
        int pages = 0;
        QVERIFY(savePdf(prep, pdf, nullptr, &pages));
        QString error;
        const QVector<tav::test::PdfWord> words = tav::test::pdfWords(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The pages of each group's rows, and each page's topmost row.
        QHash<QString, QSet<int>> pagesOf;
        // For each page, the height and the word of its highest row, used to tell whether a long
        // group starts at the top.
        QHash<int, QPair<double, QString>> topOfPage;
        const QRegularExpression line(QStringLiteral("^L\\d{4}$"));
        int rowsSeen = 0;
        for (const auto &w : words) {
            if (!line.match(w.text).hasMatch())
                continue;
            ++rowsSeen;
            // One table serves both levels, as an outer name such as E1 never equals an inner one
            // such as E1T1.
            pagesOf[f.innerOf.value(w.text)].insert(w.page);
            pagesOf[f.outerOf.value(w.text)].insert(w.page);
            auto it = topOfPage.find(w.page);
            if (it == topOfPage.end() || w.box.top() < it->first)
                topOfPage[w.page] = {w.box.top(), w.text};
        }
        // Moving groups to other pages must neither drop a row nor print one twice.
        QCOMPARE(rowsSeen, f.rows.size());
        // Kept under the real capacity of about 55. The groups checked have at most 47 rows or at
        // least 100, so none is close enough for its headings to decide the matter.
        const int perPage = 50; // fewer rows than a page holds with its headings
        bool someCut = false;
        // Tells whether one group was placed correctly and notes in someCut whether it was split.
        // Without keep a split is no failure, so the rows print freely and someCut tells the two
        // modes apart.
        auto check = [&](const QString &group, int rows, const QHash<QString, QString> &of) {
            const QSet<int> on = pagesOf.value(group);
            if (rows <= perPage) {
                someCut = someCut || on.size() > 1;
                return !keep || on.size() == 1;
            }
            // Longer than a page: from the top of its first page, on the pages after.
            const int firstPage = *std::min_element(on.begin(), on.end());
            const int lastPage = *std::max_element(on.begin(), on.end());
            // The pages must follow on without a gap: rows on pages 3, 4 and 6 span four pages but
            // are found on three.
            if (lastPage - firstPage + 1 != on.size())
                return false;
            // When the topmost row of the group's first page belongs to another group, the long
            // group started partway down the page.
            someCut = someCut || of.value(topOfPage.value(firstPage).second) != group;
            return !keep || of.value(topOfPage.value(firstPage).second) == group;
        };
        for (auto it = f.innerRows.cbegin(); it != f.innerRows.cend(); ++it)
            QVERIFY2(check(it.key(), it.value(), f.innerOf), qPrintable(it.key()));
        if (twoLevels)
            for (auto it = f.outerRows.cbegin(); it != f.outerRows.cend(); ++it)
                QVERIFY2(check(it.key(), it.value(), f.outerOf), qPrintable(it.key()));
        // The run without keep is the control: it must split some group, or the kept run would
        // prove nothing about these shapes.
        QCOMPARE(someCut, !keep);
        if (!qEnvironmentVariableIsEmpty("TAVELMOR_KEEP_REPORTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("TAVELMOR_KEEP_REPORTS")).filePath(QFileInfo(pdf).fileName()));
        // Every group's heading and its totals printed, on no other text.
        const QString text = run("pdftotext", {pdf, "-"});
        // One heading for each group, even for those that run over several pages: it is not
        // printed again on the following ones.
        QCOMPARE(text.count(QStringLiteral("Titular:")), f.innerRows.size());
        QCOMPARE(text.count(QStringLiteral("Qtos itens:")), f.innerRows.size());
        const QStringList over = tav::test::pdfOverlaps(pdf);
        QVERIFY2(over.isEmpty(), qPrintable(over.join('\n')));
        for (int p = 1; p <= pages; ++p)
            QVERIFY2(text.split('\f').value(p - 1).contains(QStringLiteral("%1/%2").arg(p).arg(pages)), qPrintable(QString::number(p)));
    }

    void unwritablePdfFails()
    {
        PreparedReport prep(movementReport(3));
        QString error;
        // Directories cannot be created under /proc, not even by an administrator, so the failure
        // does not depend on who runs the test.
        QVERIFY(!savePdf(prep, "/proc/no/such/dir/x.pdf", &error));
        QVERIFY(!error.isEmpty());
    }

private:
    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Laying out and painting text needs fonts, so these tests need a GUI application object, not just
// a core one.
QTEST_MAIN(ReportTest)
#include "test_report.moc"
