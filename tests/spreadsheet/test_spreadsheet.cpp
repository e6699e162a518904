// Exports written with the spreadsheet layer, read back through the workbook reader
// and, independently, through the sheet XML; the failure messages; .xls reading.
#include "platform/Clock.h"
#include "platform/spreadsheet/Export.h"
#include "platform/spreadsheet/Opener.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SheetCell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <limits>

#include <cmath>

using namespace tav::sheet;

namespace {

// Writes workbooks through the exports and the cell writer, then checks each one twice: read back
// through the project's own reader, and as raw XML or through another program, so that an error
// shared by writer and reader still shows. Tests of the exports first put a fake opener in place,
// so no spreadsheet program starts, and a scripted prompt whose collected messages they compare.
// The suite shares one temporary folder and one fixed clock; tests keep apart by using their own
// subfolder or file name in it. Checks that need outside tools come last in a test, since a skip
// ends it there.
class FakeOpener final : public Opener {
public:
    // Registers itself for as long as it lives, so a test must create it before it exports and
    // keep it in scope until the export returns. Two alive at once would not nest: the later one
    // takes over, and the first to go clears the registration for both.
    FakeOpener() { Opener::install(this); }
    ~FakeOpener() override { Opener::install(nullptr); }
    bool openDefault(const QString &path) override
    {
        // The path is recorded before the answer is given, so a refused opening still counts as an
        // attempt.
        defaults << path;
        return defaultWorks;
    }
    bool openOffice(const QString &path) override
    {
        office << path;
        return officeWorks;
    }
    // One list per program, so a test can tell which of the two was asked, how often and with
    // which path.
    QStringList defaults, office;
    // What the two calls answer. Both succeed unless a test sets them otherwise before the export.
    bool defaultWorks = true, officeWorks = true;
};

// Reads one part of a zip with the unzip tool, whose -p option sends the part's bytes alone to
// standard output. A part the archive does not hold gives an empty string. Callers look for the
// tool first and skip without it.
QString unzipPart(const QString &file, const QString &part)
{
    QProcess p;
    p.start("unzip", {"-p", file, part});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Two records under a full title block. The values cover a code with leading zeros, an integer,
// fractions, a null and dates, and the second filter is empty so that a blank row must appear
// between the filters and the headings.
ExportTable sampleTable(DateMode dates)
{
    ExportTable t;
    t.title.company = "Empresa Modelo Ltda";
    t.title.product = "Almoxarifado";
    t.title.title = "RELAÇÃO DE ENTREGAS";
    t.title.filters = {"Período: 01/03/2023 a 31/03/2023", ""};
    t.headings = {"CÓDIGO", "NOME", "QTD", "VALOR", "DATA"};
    t.dates = dates;
    QVector<QVector<QVariant>> rows{
        {"00000042", "Luva de raspa", 3, 12.5, QDate(2023, 3, 10)},
        {"00000043", "Capacete", 1.25, QVariant(), QDate(2023, 3, 11)},
    };
    // The position lives on the heap because the lambda is not mutable and its copies must advance
    // together. It is never reset: a table that has been exported once is used up, and a second
    // export needs a new table.
    auto i = std::make_shared<int>(0);
    t.next = [rows, i](QVector<QVariant> &out) {
        // Returning false ends the table and leaves the row passed in untouched.
        if (*i >= rows.size())
            return false;
        out = rows.at((*i)++);
        return true;
    };
    return t;
}

// A table of n records whose texts a sheet must keep as typed (blanks at both ends,
// accents, a literal escape, a carriage return), with numbers, dates and nulls.
ExportTable longTable(int n)
{
    ExportTable t;
    t.title.company = "Empresa Modelo Ltda";
    t.title.title = "RELAÇÃO LONGA";
    t.title.filters = {"Setor:  ", ""};
    t.headings = {"CÓDIGO", "NOME", "QTD", "DATA", "OBS"};
    t.dates = DateMode::Value;
    // The count is given ahead of the rows, which lets the export choose to stream;
    // longExportStreams takes it away again to get the other way of writing.
    t.rowCount = n;
    auto i = std::make_shared<int>(0);
    t.next = [n, i](QVector<QVariant> &out) {
        if (*i >= n)
            return false;
        // Each record follows from its number alone, so two tables of the same length are equal.
        // For k = 3 it is "00000003", "  Luva de raspa nº 3 ", 1.5, 4 March and "ação"; for k = 4
        // the name is "Capacete_x000D_", a carriage return and "4", and the last value is null.
        const int k = (*i)++;
        out = {QStringLiteral("%1").arg(k, 8, 10, QLatin1Char('0')), k % 2 ? QStringLiteral("  Luva de raspa nº %1 ").arg(k % 7)
                                                                        : QStringLiteral("Capacete_x000D_\r%1").arg(k % 5),
               k * 0.5, QDate(2023, 3, 1).addDays(k % 30), k % 3 ? QVariant() : QVariant(QStringLiteral("ação"))};
        return true;
    };
    return t;
}

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot of the same name ending
// in _data where there is one. initTestCase and cleanupTestCase run once, around all of them.
class SpreadsheetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // File names carry the time of the export. With the clock fixed the stamp can be compared
        // literally, and two exports of one title are certain to meet on the same stamp.
        tav::Clock::install(&m_clock);
    }
    // Takes the clock out while the member it points to still exists.
    void cleanupTestCase() { tav::Clock::install(nullptr); }

    void exportReadsBack_data()
    {
        // The mode travels as an int and is cast back in the test; the number also names the
        // output folder, so the two rows do not mix their files.
        QTest::addColumn<int>("dates");
        QTest::newRow("dates as text") << int(DateMode::Text);
        QTest::newRow("dates as values") << int(DateMode::Value);
    }
    // Checks the layout row by row. The title block takes five rows (company, product, title and
    // two filters), the headings are the sixth, and the two records follow: eight in all. Index 6
    // in the reader's rows is therefore row 7 in the cell references further down.
    void exportReadsBack()
    {
        QFETCH(int, dates);
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        ExportOptions opt;
        opt.folder = m_dir.filePath(QStringLiteral("out%1").arg(dates));
        const ExportResult r = exportaPlanilha(sampleTable(DateMode(dates)), opt);
        QVERIFY(r.ok);
        QVERIFY(prompt.messages.isEmpty());
        // The whole list is compared, so the file was opened exactly once and with the very path
        // the result reports.
        QCOMPARE(opener.defaults, QStringList{r.path});
        QVERIFY(QFileInfo(r.path).fileName().startsWith("RELAÇÃO DE ENTREGAS 2026-12-19_10-30-00"));

        QString error;
        auto reader = openWorkbook(r.path, &error);
        QVERIFY2(reader, qPrintable(error));
        QVector<CellRow> rows;
        QVERIFY(reader->readAll(0, &rows, &error));
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows[0].value(0).toString(), "Empresa Modelo Ltda");
        QCOMPARE(rows[1].value(0).toString(), "Almoxarifado");
        QCOMPARE(rows[2].value(0).toString(), "RELAÇÃO DE ENTREGAS");
        QCOMPARE(rows[3].value(0).toString(), "Período: 01/03/2023 a 31/03/2023");
        QVERIFY(rows[4].isEmpty()); // the blank filter row
        QCOMPARE(rows[5], (CellRow{"CÓDIGO", "NOME", "QTD", "VALOR", "DATA"}));
        // The type matters as much as the text: read as a number, this code would come back as 42.
        QCOMPARE(rows[6].value(0).typeId(), QMetaType::QString);
        QCOMPARE(rows[6].value(0).toString(), "00000042"); // a code stays text, zeros kept
        // The table gave the integer 3. A sheet has one kind of number, so it comes back as a
        // double.
        QCOMPARE(rows[6].value(2).typeId(), QMetaType::Double);
        QCOMPARE(rows[6].value(2).toDouble(), 3.0);
        QCOMPARE(rows[6].value(3).toDouble(), 12.5);
        QCOMPARE(rows[7].value(2).toDouble(), 1.25);
        QVERIFY(!rows[7].value(3).isValid()); // null left empty
        // In text mode the date is a string already laid out as day/month/year; in value mode the
        // reader must give a real date, which it can only tell from a plain number by the cell's
        // format.
        if (DateMode(dates) == DateMode::Text) {
            QCOMPARE(rows[6].value(4).toString(), "10/03/2023");
        } else {
            QCOMPARE(rows[6].value(4).typeId(), QMetaType::QDate);
            QCOMPARE(rows[6].value(4).toDate(), QDate(2023, 3, 10));
        }

        // The same file, read by another tool.
        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip missing");
        const QString sheet = unzipPart(r.path, "xl/worksheets/sheet1.xml");
        const QString strings = unzipPart(r.path, "xl/sharedStrings.xml");
        // The pattern leaves no room for other attributes: a plain number carries neither a type
        // nor a style. The text cells below have t="s", where the value is an index into the
        // shared strings and not the text itself.
        QVERIFY(sheet.contains(QRegularExpression(R"(<c r="C7"><v>3</v></c>)")));
        QVERIFY(sheet.contains(QRegularExpression(R"(<c r="D7"><v>12.5</v></c>)")));
        QVERIFY(sheet.contains(QRegularExpression(R"(<c r="A7" t="s"><v>\d+</v></c>)")));
        QVERIFY(sheet.contains(QRegularExpression(R"(<c r="B7" t="s"><v>\d+</v></c>)")));
        QVERIFY(!sheet.contains("<f>")); // no formulas
        QVERIFY(!sheet.contains("D8")); // the null value wrote no cell
        QVERIFY(strings.contains("<t>Luva de raspa</t>"));
        QVERIFY(strings.contains("<t>00000042</t>"));
        // Sheet dates count days from 30 December 1899. 1 January 2023 is 44927, and 31 + 28 + 9
        // days later, 10 March, is 44995. The s attribute carries the style that makes the number
        // show as a date.
        if (DateMode(dates) == DateMode::Value)
            QVERIFY(sheet.contains(QRegularExpression(R"(<c r="E7" s="\d+"><v>44995</v></c>)")));
        else
            QVERIFY(strings.contains("<t>10/03/2023</t>"));
    }

    // Two exports with the same title at the same fixed time must give two files, the second not
    // replacing the first. The title also holds a slash, a colon and "../", none of which may lead
    // the file out of the chosen folder.
    void filesAreKeptAndNamedApart()
    {
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        ExportOptions opt;
        opt.folder = m_dir.filePath("apart");
        ExportTable t = sampleTable(DateMode::Text);
        t.title.title = "EMPREGADO/DESCRIÇÃO: ../x";
        const ExportResult a = exportaPlanilha(t, opt);
        // The first export has read the table to its end, so the second gets a fresh one with the
        // same title.
        t = sampleTable(DateMode::Text);
        t.title.title = "EMPREGADO/DESCRIÇÃO: ../x";
        const ExportResult b = exportaPlanilha(t, opt);
        QVERIFY(a.ok && b.ok);
        QVERIFY(a.path != b.path);
        QVERIFY(QFileInfo::exists(a.path) && QFileInfo::exists(b.path));
        // The file lies directly in the folder asked for: the slashes of the title have made
        // neither a subfolder nor a step upwards.
        QCOMPARE(QFileInfo(a.path).absolutePath(), QDir(opt.folder).absolutePath());
        QVERIFY(!QFileInfo(a.path).fileName().contains('/'));
        QCOMPARE(QDir(opt.folder).entryList(QDir::Files).size(), 2);
    }

    void openFailures_data()
    {
        // offersChoice says whether the export offers the office program at all, useOffice whether
        // it was picked. The expected message keeps its %1 because the file's path is known only
        // after the export.
        QTest::addColumn<bool>("offersChoice");
        QTest::addColumn<bool>("useOffice");
        QTest::addColumn<QString>("message");
        // Written but not opened: the message names the file (%1), it is no failure.
        QTest::newRow("no choice") << false << false
                                   << "Planilha gravada em %1; não foi possível abrir o programa de planilhas.";
        QTest::newRow("choice, default") << true << false
                                         << "Planilha gravada em %1; não foi possível abrir o programa de planilhas.";
        QTest::newRow("choice, office") << true << true << "Planilha gravada em %1; não foi possível abrir o Open-Office.";
    }
    // The export succeeds and the opening fails, which must count as success with a warning: the
    // result is ok, the file stays, and exactly one message names it.
    void openFailures()
    {
        QFETCH(bool, offersChoice);
        QFETCH(bool, useOffice);
        QFETCH(QString, message);
        FakeOpener opener;
        // Both programs fail, so an attempt with the other one after the first refusal would show
        // in the counts below.
        opener.defaultWorks = opener.officeWorks = false;
        tav::test::ScriptedPrompt prompt;
        ExportOptions opt;
        opt.folder = m_dir.filePath("fail");
        opt.offersOfficeChoice = offersChoice;
        opt.useOffice = useOffice;
        const ExportResult r = exportaPlanilha(sampleTable(DateMode::Text), opt);
        QVERIFY(r.ok); // written and kept, only not opened
        QVERIFY(QFileInfo::exists(r.path));
        // Exactly one program is asked. A failed office opening does not fall back to the default
        // program, nor the other way round.
        QCOMPARE(opener.office.size(), useOffice ? 1 : 0);
        QCOMPARE(opener.defaults.size(), useOffice ? 0 : 1);
        QCOMPARE(prompt.messages.size(), 1);
        QCOMPARE(prompt.messages[0].kind, tav::Prompt::Kind::Warning);
        QCOMPARE(prompt.lastMessage(), message.arg(QFileInfo(r.path).absoluteFilePath()));
    }

    // When the file cannot be created, the export reports failure, shows the message for it and
    // never gets as far as opening anything.
    void unwritableFolder()
    {
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        ExportOptions opt;
        // Linux lets nobody create a folder under /proc, root included, so this fails whatever
        // account runs the tests.
        opt.folder = "/proc/tavelmor-no-such-folder";
        const ExportResult r = exportaPlanilha(sampleTable(DateMode::Text), opt);
        QVERIFY(!r.ok);
        QCOMPARE(prompt.lastMessage(), "Problema na criação da planilha");
        QVERIFY(opener.defaults.isEmpty());
    }

    // A grid export has no title block: its first row is the headings, and the model's two rows
    // make three. The sheet takes the name passed as the second argument.
    void gridExport()
    {
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels({"Codigo", "Foto", "Quantidade"});
        model.setData(model.index(0, 0), "00001");
        // Picture bytes have no form in a cell, so this must come back as empty as the cell below
        // it, which is never set. The length is given explicitly because the bytes are not a text.
        model.setData(model.index(0, 1), QByteArray("\x89PNG....", 8));
        model.setData(model.index(0, 2), 7.5);
        model.setData(model.index(1, 0), "00002");
        model.setData(model.index(1, 2), 2);
        ExportOptions opt;
        opt.folder = m_dir.filePath("grid");
        const ExportResult r = exportModel(model, "TblFornecedores", "Fornecedores", opt);
        QVERIFY(r.ok);
        QString error;
        auto reader = openWorkbook(r.path, &error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->sheetNames(), QStringList{"TblFornecedores"});
        QVector<CellRow> rows;
        QVERIFY(reader->readAll(0, &rows, &error));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], (CellRow{"Codigo", "Foto", "Quantidade"}));
        QCOMPARE(rows[1], (CellRow{"00001", QVariant(), 7.5}));
        // The model held the integer 2; it is compared as 2.0 because numbers are read back as
        // doubles.
        QCOMPARE(rows[2], (CellRow{"00002", QVariant(), 2.0}));
    }

    // Values a sheet cannot hold as given, through the grid export (dates as values)
    // and the table export: what the reader and the sheet's own XML give back.
    void edgeCellsReadBack_data()
    {
        // Each row gives a value, what the reader must return for it, a fragment the raw XML must
        // hold and how many cells the export must report as cut.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected"); // invalid: an empty cell
        QTest::addColumn<QString>("xml");       // in the sheet or its strings; empty: none
        QTest::addColumn<int>("cut");
        const QString limit(XlsxWriter::kMaxCellText, QLatin1Char('a'));
        QTest::newRow("text over the cell limit") << QVariant(limit + "bbbb") << QVariant(limit) << QString() << 1;
        // The emoji takes two UTF-16 units, so the text has 32,766 + 2 = 32,768, one over the
        // limit. A cut at 32,767 would keep half the pair, which is no valid character, so one
        // unit fewer is kept.
        QTest::newRow("text at the cell limit") << QVariant(limit) << QVariant(limit) << QString() << 0;
        // 32,766 plain characters and a 4-character emoji: cut before the pair, not in it.
        const QString pair = QString(XlsxWriter::kMaxCellText - 1, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("limit inside a surrogate pair") << QVariant(pair) << QVariant(pair.left(XlsxWriter::kMaxCellText - 1))
                                                       << QString() << 1;
        // A number cell has no way to hold NaN or an infinity. The cell is left out, and as
        // nothing of the text was lost it does not count as cut.
        QTest::newRow("NaN") << QVariant(std::nan("")) << QVariant() << QString() << 0;
        QTest::newRow("infinity") << QVariant(HUGE_VAL) << QVariant() << QString() << 0;
        QTest::newRow("minus infinity") << QVariant(-HUGE_VAL) << QVariant() << QString() << 0;
        // The day is the whole part, 44995, and 14:35 is 875 of 1440 minutes, 0.6076388 of a day.
        // The fragment stops there, so the number of digits written after it does not matter.
        QTest::newRow("date-time keeps its time")
            << QVariant(QDateTime(QDate(2023, 3, 10), QTime(14, 35))) << QVariant(QDateTime(QDate(2023, 3, 10), QTime(14, 35)))
            << QStringLiteral("<v>44995.6076388") << 0;
        // In a workbook's texts _x000D_ stands for a carriage return. Typed literally, its first
        // underscore must itself be written as _x005F_, or a reader would turn the seven
        // characters into a line break.
        QTest::newRow("literal escape") << QVariant("linha_x000D_fim") << QVariant("linha_x000D_fim")
                                        << QStringLiteral("linha_x005F_x000D_fim") << 0;
        // An XML parser turns a bare carriage return into a line feed, so it survives only when
        // written as an escape.
        QTest::newRow("carriage return") << QVariant("a\rb") << QVariant("a\rb") << QStringLiteral("a_x000D_b") << 0;
    }
    // Sends one value through both exports. The grid export shows what becomes of a cell standing
    // alone, the table export that an emptied cell does not shift the one beside it.
    void edgeCellsReadBack()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QFETCH(QString, xml);
        QFETCH(int, cut);
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        QStandardItemModel model(1, 1);
        model.setHorizontalHeaderLabels({"Valor"});
        model.setData(model.index(0, 0), value, Qt::EditRole);
        ExportOptions opt;
        // Every data row gets a folder of its own, which is what lets the check of the folder's
        // contents below expect a single file.
        opt.folder = m_dir.filePath(QStringLiteral("edge-%1").arg(QTest::currentDataTag()));
        const ExportResult r = exportModel(model, "Grade", "Grade", opt);
        QVERIFY(r.ok);
        QCOMPARE(r.cutCells, cut);
        if (cut)
            QCOMPARE(prompt.lastMessage(), "1 célula tinha mais de 32.767 caracteres e foi cortada nesse limite.");
        else
            QVERIFY(prompt.messages.isEmpty());
        // Hidden files are listed too, so a temporary file left behind would show. This must come
        // before the table export, which writes a second workbook into the same folder.
        QCOMPARE(QDir(opt.folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(r.path).fileName()});
        QString error;
        auto reader = openWorkbook(r.path, &error);
        QVERIFY2(reader, qPrintable(error));
        QVector<CellRow> rows;
        QVERIFY(reader->readAll(0, &rows, &error));
        // A value that cannot be held leaves its row without cells, and the reader does not return
        // an empty row at the end: only the heading is left.
        QCOMPARE(rows.size(), expected.isValid() ? 2 : 1);
        if (expected.isValid())
            QCOMPARE(rows[1].value(0), expected);
        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip missing");
        const QString sheet = unzipPart(r.path, "xl/worksheets/sheet1.xml");
        const QString strings = unzipPart(r.path, "xl/sharedStrings.xml");
        QVERIFY(!sheet.contains(QRegularExpression("NAN|INF", QRegularExpression::CaseInsensitiveOption)));
        QCOMPARE(sheet.contains("r=\"A2\""), expected.isValid());
        // A date stands in the sheet and a text in the shared strings, so the fragment may be
        // found in either.
        if (!xml.isEmpty())
            QVERIFY2(sheet.contains(xml) || strings.contains(xml), qPrintable(sheet.left(600)));

        // The table export says the same and keeps the cell's neighbours.
        ExportTable t;
        t.title.title = "Bordas";
        t.headings = {"Valor", "Depois"};
        t.dates = DateMode::Value;
        // A flag on the heap, shared by the lambda's copies, gives out one record and then ends
        // the table.
        auto done = std::make_shared<bool>(false);
        t.next = [value, done](QVector<QVariant> &out) {
            if (*done)
                return false;
            *done = true;
            out = {value, "seguinte"};
            return true;
        };
        const ExportResult rt = exportaPlanilha(t, opt);
        QVERIFY(rt.ok);
        QCOMPARE(rt.cutCells, cut);
        reader = openWorkbook(rt.path, &error);
        QVERIFY(reader && reader->readAll(0, &rows, &error));
        // The last row is taken instead of a fixed index, so the title rows above need not be
        // counted. The neighbour keeps the row in place even when the value itself left no cell;
        // reading past an empty cell gives an invalid value, which is what is expected then.
        QCOMPARE(rows.last().value(0), expected);
        QCOMPARE(rows.last().value(1).toString(), "seguinte");
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Ações 2023" << "Ações 2023";
        QTest::newRow("apostrophe at both ends") << "'Entregas'" << "Entregas";
        QTest::newRow("apostrophe inside") << "Itens d'água" << "Itens d'água";
        // Seven characters may not stand in a sheet name, and each becomes one underscore: "]:"
        // gives two.
        QTest::newRow("forbidden characters") << "a[b]:c*d?e/f\\g" << "a_b__c_d_e_f_g";
        // A sheet name holds at most 31 characters.
        QTest::newRow("too long") << QString(40, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
        // The name has 32 characters, and the cut at 31 leaves an apostrophe at the end. It has to
        // go as well, so the ends must be looked at after the cut and not only before it.
        QTest::newRow("apostrophe left at the cut") << QString(30, QLatin1Char('x')) + "'y" << QString(30, QLatin1Char('x'));
        // Nothing is left once the apostrophes are gone, and as a sheet cannot be nameless it gets
        // a standard name.
        QTest::newRow("only apostrophes") << "''" << "Planilha";
    }
    // Adds the same name twice to one workbook, which checks how a name is made valid and how a
    // repeated one is told apart.
    void sheetNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString file = m_dir.filePath(QStringLiteral("sheet-%1.xlsx").arg(QTest::currentDataTag()));
        XlsxWriter w(file);
        QVERIFY(w.addSheet(name));
        w.writeText(1, 1, "x");
        QVERIFY(w.addSheet(name)); // the same name again gets a number
        QVERIFY(w.close());
        QString error;
        auto reader = openWorkbook(file, &error);
        QVERIFY2(reader, qPrintable(error));
        const QStringList names = reader->sheetNames();
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[0], expected);
        // The number counts towards the limit. For the name of 40 letters the suffix " (2)" takes
        // four places, so no more than 27 letters can stay before it.
        QVERIFY(names[1] != names[0] && names[1].endsWith(" (2)") && names[1].size() <= 31);
    }

    // A title of 100 three-byte characters still makes a file the file system takes.
    void longTitleFileName()
    {
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        ExportOptions opt;
        opt.folder = m_dir.filePath("long");
        ExportTable t = sampleTable(DateMode::Text);
        // The euro sign takes three bytes in UTF-8, so the title alone is 300 bytes while a file
        // name may have 255.
        t.title.title = QString(100, QChar(0x20AC));
        const ExportResult a = exportaPlanilha(t, opt);
        t = sampleTable(DateMode::Text);
        t.title.title = QString(100, QChar(0x20AC));
        // Same title, same time: whatever tells the two names apart has to survive the shortening.
        const ExportResult b = exportaPlanilha(t, opt);
        QVERIFY(a.ok && b.ok && a.path != b.path);
        for (const QString &p : {a.path, b.path}) {
            QVERIFY(QFileInfo::exists(p));
            // Measured in bytes, since the usual Linux file systems limit a name by bytes and not
            // by characters.
            QVERIFY(QFileInfo(p).fileName().toUtf8().size() <= 255);
            QVERIFY(QFileInfo(p).fileName().startsWith(QString(10, QChar(0x20AC))));
        }
    }

    // A long table streams: its texts are written inline (no shared-strings table), and
    // the workbook reads back cell for cell as the same table written whole.
    void longExportStreams()
    {
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        ExportOptions opt;
        opt.folder = m_dir.filePath("streamed");
        // One record over the threshold, so the known row count makes the export stream.
        const int n = int(kStreamingRows) + 1;
        const ExportResult streamed = exportaPlanilha(longTable(n), opt);
        QVERIFY(streamed.ok);
        ExportTable whole = longTable(n);
        whole.rowCount = -1; // not known: written whole
        const ExportResult kept = exportaPlanilha(whole, opt);
        QVERIFY(kept.ok);
        // Nothing but the two workbooks is left in the folder (no temporary sheet file).
        QCOMPARE(QDir(opt.folder).entryList(QDir::Files | QDir::Hidden).size(), 2);

        QString error;
        QVector<CellRow> a, b;
        auto ra = openWorkbook(streamed.path, &error);
        QVERIFY2(ra && ra->readAll(0, &a, &error), qPrintable(error));
        auto rb = openWorkbook(kept.path, &error);
        QVERIFY2(rb && rb->readAll(0, &b, &error), qPrintable(error));
        // Six rows stand before the records. The table has no product, yet its row is kept empty,
        // so the filter is still at index 3 and the first record at index 6.
        QCOMPARE(a.size(), n + 6);
        QCOMPARE(a, b);
        QCOMPARE(a[3].value(0).toString(), "Setor:  ");
        QCOMPARE(a[6], (CellRow{"00000000", "Capacete_x000D_\r0", 0.0, QDate(2023, 3, 1), "ação"}));
        // Record 1 has no fifth value, and the row ends after the fourth: empty cells at the end
        // of a row are not returned.
        QCOMPARE(a[7], (CellRow{"00000001", "  Luva de raspa nº 1 ", 0.5, QDate(2023, 3, 2)}));

        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip missing");
        const QString sheet = unzipPart(streamed.path, "xl/worksheets/sheet1.xml");
        // B8 is the name of record 1, since index 7 in the rows is row 8 in the sheet. Without
        // xml:space="preserve" a reader may drop the blanks at both ends.
        QVERIFY(sheet.contains(QRegularExpression(R"(<c r="B8" t="inlineStr"><is><t xml:space="preserve">  Luva de raspa nº 1 </t></is></c>)")));
        QVERIFY(!unzipPart(streamed.path, "xl/sharedStrings.xml").contains("Luva"));
        QVERIFY(unzipPart(kept.path, "xl/sharedStrings.xml").contains("Luva"));

        // Every part is well-formed XML in a sound zip, for another reader than ours.
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 missing");
        QProcess py;
        // testzip returns None when every entry matches its checksum; then each XML part is
        // parsed. A failed assertion or a parsing error ends Python with a nonzero code, and its
        // report becomes the test's message.
        py.start(python, {"-c", "import sys, zipfile, xml.dom.minidom as m\n"
                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                "assert z.testzip() is None\n"
                                "[m.parseString(z.read(i)) for i in z.namelist() if i.endswith(('.xml', '.rels'))]\n",
                          streamed.path});
        QVERIFY(py.waitForFinished(60000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    }

    // A time of day is a number (the day's fraction) in a cell styled hh:mm, whole and
    // streamed; a plain QTime stays text, an invalid time leaves the cell empty.
    void timeCellsReadBack_data()
    {
        QTest::addColumn<bool>("streaming");
        QTest::newRow("whole") << false;
        QTest::newRow("streaming") << true;
    }
    // Writes each kind of time into its own column of row 2, then looks at the stored number, type
    // and format of each cell. The calls go row by row, as streaming requires.
    void timeCellsReadBack()
    {
        QFETCH(bool, streaming);
        QDir dir(m_dir.filePath("times"));
        QVERIFY(dir.mkpath("."));
        const QString file = dir.filePath(QStringLiteral("horas-%1.xlsx").arg(QTest::currentDataTag()));
        XlsxWriter w(file, streaming ? XlsxWriter::Memory::Streaming : XlsxWriter::Memory::Whole);
        QVERIFY(w.isOpen());
        w.writeText(1, 1, "Hora");
        w.writeTime(2, 1, QTime(14, 35));
        // Midnight is the number 0, which must be written as a cell and not be mistaken for a
        // missing time.
        w.writeValue(2, 2, timeValue(QTime(0, 0)), DateMode::Value);
        // The text mode concerns dates; a value made by timeValue stays a number in it too.
        w.writeValue(2, 3, timeValue(QTime(23, 59, 59)), DateMode::Text);
        w.writeValue(2, 4, timeValue(QTime()), DateMode::Value);
        // There is no hour 25, so Qt makes this an invalid time, and like the one before it leaves
        // no cell.
        w.writeTime(2, 5, QTime(25, 0));
        w.writeValue(2, 6, QVariant(QTime(8, 5)), DateMode::Value);
        w.writeDate(2, 7, QDate(2023, 3, 10));
        QVERIFY(w.close());
        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip missing");
        const struct {
            const char *ref;
            double fraction;
        } times[] = {{"A2", (14 * 60 + 35) / 1440.0}, {"B2", 0.0}, {"C2", (86400 - 1) / 86400.0}};
        for (const auto &t : times) {
            const tav::test::SheetCell c = tav::test::sheetCell(file, t.ref);
            QVERIFY2(c.present, t.ref);
            // A number cell may say t="n" or give no type at all; both mean the same.
            QVERIFY2(c.type.isEmpty() || c.type == "n", qPrintable(c.type));
            // One second is about 0.0000116 of a day, so this tolerance allows for rounding in the
            // written digits but not for a time that is a second off.
            QVERIFY2(std::abs(c.value.toDouble() - t.fraction) < 1e-9, qPrintable(c.value));
            QCOMPARE(c.format, QStringLiteral("hh:mm"));
        }
        QVERIFY(!tav::test::sheetCell(file, "D2").present);
        QVERIFY(!tav::test::sheetCell(file, "E2").present);
        const tav::test::SheetCell text = tav::test::sheetCell(file, "F2");
        QVERIFY(text.type == "s" || text.type == "inlineStr");
        QCOMPARE(tav::test::sheetCell(file, "G2").format, QStringLiteral("dd/mm/yyyy"));
        // Streamed text stands in the cell itself. Written whole, the cell holds only an index, so
        // the text is looked up among the shared strings.
        if (streaming)
            QCOMPARE(text.value, QStringLiteral("08:05"));
        else
            QVERIFY(unzipPart(file, "xl/sharedStrings.xml").contains("08:05"));
    }

    // A sum of money is a number shown with two decimals; not finite, an empty cell.
    void moneyCellsReadBack_data() { timeCellsReadBack_data(); }
    // Compares money with a plain number of the same value: A2 and E2 both hold 25.5, and only the
    // format tells them apart.
    void moneyCellsReadBack()
    {
        QFETCH(bool, streaming);
        QDir dir(m_dir.filePath("money"));
        QVERIFY(dir.mkpath("."));
        const QString file = dir.filePath(QStringLiteral("vales-%1.xlsx").arg(QTest::currentDataTag()));
        XlsxWriter w(file, streaming ? XlsxWriter::Memory::Streaming : XlsxWriter::Memory::Whole);
        QVERIFY(w.isOpen());
        w.writeText(1, 1, "Vale");
        w.writeValue(2, 1, moneyValue(25.5), DateMode::Value);
        // Two decimals are a matter of display. The cell keeps 1234567.891 in full, so sums made
        // in the sheet are not built on rounded figures.
        w.writeMoney(2, 2, 1234567.891);
        w.writeValue(2, 3, moneyValue(std::numeric_limits<double>::quiet_NaN()), DateMode::Value);
        w.writeMoney(2, 4, std::numeric_limits<double>::infinity());
        w.writeValue(2, 5, QVariant(25.5), DateMode::Value);
        QVERIFY(w.close());
        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip missing");
        for (const auto &[ref, value] : {std::pair{"A2", 25.5}, std::pair{"B2", 1234567.891}}) {
            const tav::test::SheetCell c = tav::test::sheetCell(file, ref);
            QVERIFY2(c.present && (c.type.isEmpty() || c.type == "n"), ref);
            QCOMPARE(c.value.toDouble(), value);
            QCOMPARE(c.format, QStringLiteral("#,##0.00"));
        }
        QVERIFY(!tav::test::sheetCell(file, "C2").present);
        QVERIFY(!tav::test::sheetCell(file, "D2").present);
        QCOMPARE(tav::test::sheetCell(file, "E2").format, QStringLiteral("General"));
    }

    // Streaming rows must come in order: a cell of a row already passed fails the
    // workbook, which is then not written.
    void streamingRefusesAPassedRow()
    {
        QDir dir(m_dir.filePath("order"));
        QVERIFY(dir.mkpath("."));
        XlsxWriter w(dir.filePath("fora.xlsx"), XlsxWriter::Memory::Streaming);
        QVERIFY(w.isOpen());
        w.writeText(2, 1, "segunda");
        w.writeText(3, 1, "terceira");
        // Row 3 has been started, so row 2 is already written out and can take no more cells. The
        // call itself reports nothing here; the failure shows when the workbook is closed.
        w.writeText(2, 2, "atrasada");
        QVERIFY(!w.close());
        // Neither the workbook nor a temporary file may remain, hidden ones included.
        QVERIFY(dir.entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // A workbook that cannot be put in place leaves nothing behind in the folder.
    void noPartialFile()
    {
        QDir dir(m_dir.filePath("partial"));
        QVERIFY(dir.mkpath("taken.xlsx")); // a folder where the file should go
        XlsxWriter w(dir.filePath("taken.xlsx"));
        w.writeText(1, 1, "x");
        QString error;
        // The folder holds the name, so the finished workbook cannot take its place. Closing must
        // return false and say why.
        QVERIFY(!w.close(&error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"taken.xlsx"});
        QVERIFY(QFileInfo(dir.filePath("taken.xlsx")).isDir());
    }

    // A real spreadsheet program opens every kind of export (where one is installed).
    void spreadsheetProgramOpensExports()
    {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        if (soffice.isEmpty())
            QSKIP("soffice (libreoffice-calc) not installed: the exports were not opened by a spreadsheet program");
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        ExportOptions opt;
        opt.folder = m_dir.filePath("office");
        QStringList files;
        for (DateMode d : {DateMode::Text, DateMode::Value}) {
            ExportTable t = sampleTable(d);
            // The apostrophes at both ends are not allowed in a sheet name and would make a
            // program reject the workbook if they were written as given.
            t.sheetName = "'Entregas'";
            const ExportResult r = exportaPlanilha(t, opt);
            QVERIFY(r.ok);
            files << r.path;
        }
        QStandardItemModel model(1, 4);
        model.setHorizontalHeaderLabels({"Codigo", "Quando", "Memo", "Valor"});
        model.setData(model.index(0, 0), "00042");
        model.setData(model.index(0, 1), QDateTime(QDate(2023, 3, 10), QTime(14, 35)));
        // Longer than a cell may be: the text is cut at 32,767 characters, so the escape at its
        // end falls away with the rest.
        model.setData(model.index(0, 2), QString(40000, QLatin1Char('m')) + "_x000D_");
        model.setData(model.index(0, 3), std::nan(""));
        const ExportResult g = exportModel(model, "Grade", "Grade", opt);
        QVERIFY(g.ok);
        files << g.path;
        const ExportResult l = exportaPlanilha(longTable(int(kStreamingRows)), opt);
        QVERIFY(l.ok);
        files << l.path;
        const QString out = m_dir.filePath("office-csv");
        QDir().mkpath(out);
        // A profile of its own keeps the run apart from the user's settings and from an office
        // program already open, which would otherwise hold the profile.
        const QString profile = QUrl::fromLocalFile(m_dir.filePath("office-profile")).toString();
        for (const QString &f : files) {
            QProcess p;
            p.start(soffice, {"-env:UserInstallation=" + profile, "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                              "--outdir", out, f});
            QVERIFY(p.waitForFinished(90000));
            QCOMPARE(p.exitCode(), 0);
            // The converted file takes the workbook's name with only the last suffix replaced.
            // Being able to open it is checked besides the exit code.
            QFile csv(QDir(out).filePath(QFileInfo(f).completeBaseName() + ".csv"));
            QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(csv.fileName()));
            const QString text = QString::fromUtf8(csv.readAll());
            if (f == l.path) {
                // The last record is number 9999 and its quantity 9999 × 0.5 = 4999.5, so the
                // program has read the streamed sheet to its end.
                QVERIFY2(text.contains("00009999") && text.contains("  Luva de raspa nº 3 ") && text.contains("4999.5"),
                         qPrintable(text.right(300)));
            } else if (f == g.path) {
                QVERIFY(text.contains("00042"));
                QVERIFY2(text.contains("10/03/2023 14:35"), qPrintable(text.left(200)));
                // A run of 32,000 letters lies below the cell limit, so it must be there although
                // the text was cut.
                QVERIFY(text.contains(QString(32000, QLatin1Char('m'))));
            } else {
                QVERIFY(text.contains("RELAÇÃO DE ENTREGAS"));
                QVERIFY(text.contains("00000042"));
                QVERIFY(text.contains("Luva de raspa"));
            }
        }
    }

    // The limit applies to each part of the workbook as it is read. Opening succeeds because the
    // parts it needs are small; the sheet is refused only when its rows are asked for, so a caller
    // has to check readAll as well as openWorkbook.
    void readerCapsEntrySize()
    {
        XlsxWriter w(m_dir.filePath("big.xlsx"));
        // A cell takes at least 22 characters of XML, so 500 of them come to more than 11,000
        // bytes, far over the 2,000 allowed below.
        for (int r = 1; r <= 500; ++r)
            w.writeNumber(r, 1, r);
        QVERIFY(w.close());
        ReaderLimits small;
        small.maxEntryBytes = 2000;
        QString error;
        auto reader = openWorkbook(m_dir.filePath("big.xlsx"), &error, small);
        QVERIFY(reader); // the small parts fit
        QVector<CellRow> rows;
        QVERIFY(!reader->readAll(0, &rows, &error));
        QVERIFY2(error.contains("grande demais"), qPrintable(error));
        // With the normal limits the same sheet reads.
        reader = openWorkbook(m_dir.filePath("big.xlsx"), &error);
        // The same vector is used again after the failed reading and ends up with exactly the 500
        // rows of this one.
        QVERIFY(reader->readAll(0, &rows, &error));
        QCOMPARE(rows.size(), 500);
        QCOMPARE(rows[499].value(0).toDouble(), 500.0);
    }

    // The suffix alone does not make a workbook: a text file named .xlsx and a missing file both
    // give no reader, and the first must also give a reason.
    void readerRefusesOtherFiles()
    {
        QFile f(m_dir.filePath("notes.xlsx"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some text");
        f.close();
        QString error;
        QVERIFY(!openWorkbook(f.fileName(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!openWorkbook(m_dir.filePath("missing.xlsx"), &error));
    }

    void readsXls()
    {
        // Python is taken from its fixed place and not from the search path, because the
        // distribution's xlwt package installs its module for that interpreter.
        const QString py = "/usr/bin/python3";
        QProcess check;
        check.start(py, {"-c", "import xlwt"});
        if (!check.waitForFinished(30000) || check.exitCode() != 0)
            QSKIP("python3-xlwt missing");
        const QString file = m_dir.filePath("old.xls");
        // The script writes the old binary format, which the project's own writer is not used for
        // here. The date needs its number format: the file stores it as a plain number, and only
        // the format lets the reader return a date.
        const QString script = QStringLiteral(
            "import xlwt, datetime, sys\n"
            "wb = xlwt.Workbook(encoding='utf-8')\n"
            "ws = wb.add_sheet('Itens')\n"
            "ws.write(0, 0, 'Código'); ws.write(0, 1, 'Quantidade'); ws.write(0, 2, 'Data')\n"
            "ws.write(1, 0, '00000042'); ws.write(1, 1, 3.5)\n"
            "ws.write(1, 2, datetime.date(2023, 3, 10), xlwt.easyxf(num_format_str='DD/MM/YYYY'))\n"
            "ws.write(2, 0, 'Ação'); ws.write(2, 1, 7)\n"
            "wb.add_sheet('Vazia')\n"
            "wb.save(sys.argv[1])\n");
        QProcess p;
        p.start(py, {"-c", script, file});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QString error;
        auto reader = openWorkbook(file, &error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->sheetNames(), (QStringList{"Itens", "Vazia"}));
        QVector<CellRow> rows;
        QVERIFY(reader->readAll(0, &rows, &error));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], (CellRow{"Código", "Quantidade", "Data"}));
        QCOMPARE(rows[1].value(0).toString(), "00000042");
        QCOMPARE(rows[1].value(1).toDouble(), 3.5);
        QCOMPARE(rows[1].value(2).toDate(), QDate(2023, 3, 10));
        QCOMPARE(rows[2].value(0).toString(), "Ação");
        QCOMPARE(rows[2].value(1).toDouble(), 7.0);
        // The second sheet is empty, and reading it must clear the three rows left in the vector
        // by the first.
        QVERIFY(reader->readAll(1, &rows, &error));
        QVERIFY(rows.isEmpty());
    }

    // A spreadsheet program's .xls with an empty text cell: the library says it
    // opened it and hands back nothing.
    void readsXlsWithEmptyText()
    {
        // The workbook is kept among the sources, so the variable must name the source folder when
        // the tests run.
        const QString file = qEnvironmentVariable("TAVELMOR_SOURCE_DIR") + "/tests/spreadsheet/empty-text.xls";
        QString error;
        auto reader = openWorkbook(file, &error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->sheetNames().size(), 1);
        QVector<CellRow> rows;
        QVERIFY2(reader->readAll(0, &rows, &error), qPrintable(error));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], (CellRow{"caso", "valor"}));
        QCOMPARE(rows[1].value(0).toString(), "vazio");
        // Compared as text, so an empty string and a missing value both pass.
        QVERIFY(rows[1].value(1).toString().isEmpty());
    }

private:
    // Removed with all the workbooks in it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Gives the stamp 2026-12-19_10-30-00 in the names of the exported files.
    tav::FixedClock m_clock{QDateTime(QDate(2026, 12, 19), QTime(10, 30))};
};

// Supplies main with the application object the tests run under. The moc file is included after it
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(SpreadsheetTest)
#include "test_spreadsheet.moc"
