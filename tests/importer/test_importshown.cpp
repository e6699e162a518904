// What the sheet shows is what the import stores: a workbook per case, written here as
// .xlsx (libxlsxwriter, with number formats) and as .xls (xlwt), imported into a
// database made by the creation scripts. Also the values a row may not carry.
#include "importer/core/CellText.h"
#include "importer/core/Fields.h"
#include "importer/core/Importer.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "tests/support/TestDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <xlsxwriter.h>

using namespace tav;
using namespace tav::importer;

namespace {

// A cell: a text or a number, and the number format it shows with (empty: none).
struct Cell {
    // A QString becomes a text cell, another valid value a number cell, and an invalid one no cell
    // at all. So "7" and 7.0 are different cases.
    QVariant value;
    QString format;
};
using Sheet = QList<QList<Cell>>;

// A check after the import: the query's single value as text (null: no row).
struct Expect {
    QString sql;
    // Compared as text, so even a count is written as "1".
    QString value;
};

// Key fields are checked whatever the captions say. A caption not in the layout is ignored, which
// is why rowValues verifies its field name separately.
QVector<bool> checkedOnly(const TableLayout &layout, const QStringList &captions)
{
    QVector<bool> c(layout.fields.size(), false);
    for (int i = 0; i < layout.fields.size(); ++i)
        c[i] = i < layout.keyFields || captions.contains(layout.fields.at(i).caption);
    return c;
}

// The last character takes two UTF-16 units and four UTF-8 bytes. The cases that use it expect the
// database to refuse the value.
const QString kEmoji = QStringLiteral("Cargo \U0001F600");

} // namespace

// Test data columns are stored and fetched through Qt's meta-type system, which has to know these
// two types. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Sheet)
Q_DECLARE_METATYPE(QList<Expect>)

class ImportShownTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> tdb;
    QTemporaryDir dir;
    // Numbers the workbooks, so each call writes a new file in the shared folder. Both writers
    // count on it.
    int files = 0;
    // Set once in initTestCase; without the Python module the .xls cases are skipped instead of
    // failing.
    bool haveXlwt = false;

    // Writes the cells with libxlsxwriter and returns the path, or an empty string on failure. The
    // data starts one row below the title, so rows.at(0) is sheet row 2, the number the import
    // reports.
    QString xlsx(const Sheet &rows)
    {
        const QString path = dir.filePath(QStringLiteral("s%1.xlsx").arg(++files));
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Dados");
        // Only the first column gets a title, and it is no field's name. The cells must therefore
        // stand in the order of the checked fields, because no title could tell them apart.
        worksheet_write_string(ws, 0, 0, "titulo", nullptr);
        // One format object for each number format, reused by later cells. The workbook owns them,
        // so they are not freed here.
        QHash<QString, lxw_format *> formats;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const Cell &cell = rows.at(r).at(c);
                lxw_format *f = nullptr;
                if (!cell.format.isEmpty()) {
                    // A format not seen yet gives a null pointer, which leads to its creation
                    // below.
                    f = formats.value(cell.format);
                    if (!f) {
                        f = workbook_add_format(wb);
                        format_set_num_format(f, cell.format.toUtf8().constData());
                        formats.insert(cell.format, f);
                    }
                }
                // The type decides the kind of cell, not the look of the value: a QString "7"
                // stays text. An invalid value passes both branches and leaves the cell out.
                if (cell.value.typeId() == QMetaType::QString)
                    worksheet_write_string(ws, r + 1, c, cell.value.toString().toUtf8().constData(), f);
                else if (cell.value.isValid())
                    worksheet_write_number(ws, r + 1, c, cell.value.toDouble(), f);
            }
        // Closing is what writes the file, and it also frees the workbook with its sheet and
        // formats. None of the three may be used after this.
        if (workbook_close(wb) != LXW_NO_ERROR)
            return QString();
        return path;
    }

    // Writes the same layout as xlsx(), but as .xls through a Python script that gets the cells in
    // a JSON file. Any failure on the way gives an empty path.
    QString xls(const Sheet &rows)
    {
        const QString path = dir.filePath(QStringLiteral("s%1.xls").arg(++files));
        QJsonArray sheet;
        for (const auto &row : rows) {
            QJsonArray cells;
            // Each cell becomes a pair of value and format. An invalid value turns into a JSON
            // null, which the script reads as None and skips.
            for (const Cell &c : row)
                cells.append(QJsonArray{QJsonValue::fromVariant(c.value), c.format});
            sheet.append(cells);
        }
        // Takes the number already drawn for the workbook, so the two files of a case belong
        // together.
        const QString json = dir.filePath(QStringLiteral("s%1.json").arg(files));
        QFile f(json);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(QJsonDocument(sheet).toJson());
        // Closed before the process starts, so that the script finds the complete text on the
        // disk.
        f.close();
        // Run with -c, so the JSON path is sys.argv[1] and the workbook sys.argv[2]. Writing at r
        // + 1 keeps the rows where xlsx() puts them; both must agree, as the cases share their
        // expected row numbers.
        const QString script = QStringLiteral(
            "import xlwt, json, sys\n"
            "wb = xlwt.Workbook(encoding='utf-8')\n"
            "ws = wb.add_sheet('Dados')\n"
            "ws.write(0, 0, 'titulo')\n"
            "styles = {}\n"
            "for r, row in enumerate(json.load(open(sys.argv[1], encoding='utf-8'))):\n"
            "    for c, (v, fmt) in enumerate(row):\n"
            "        if v is None: continue\n"
            "        if fmt:\n"
            "            st = styles.setdefault(fmt, xlwt.easyxf(num_format_str=fmt))\n"
            "            ws.write(r + 1, c, v, st)\n"
            "        else:\n"
            "            ws.write(r + 1, c, v)\n"
            "wb.save(sys.argv[2])\n");
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, json, path});
        // waitForFinished is false if Python did not start or ran longer than 30 seconds; an error
        // inside the script shows in the exit code.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(dir.isValid());
        QProcess check;
        // Importing the module and doing nothing else is the whole probe: Python exits with a code
        // other than 0 when xlwt is missing.
        check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlwt")});
        haveXlwt = check.waitForFinished(30000) && check.exitCode() == 0;
    }

    // Runs before each data row too. The cases reuse keys such as 1 and 2 and count whole tables,
    // so a record left from the case before would change their results.
    void init()
    {
        QVERIFY(tdb->truncate({"empregados", "cargos", "kitferramentas", "turnos", "setor", "contratos", "super",
                               "supervisores", "itens", "epi", "insumos", "unidade", "localizacao", "tipo",
                               "tipomaterial", "fornecedores"}));
    }

    // The number format's text for the values a sheet holds.
    void zeroPadded_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        // Thirteen digits under fourteen zeros: one zero is added in front.
        QTest::newRow("cnpj") << 1234567000195.0 << "00000000000000" << "01234567000195";
        QTest::newRow("as wide") << 12345.0 << "00000" << "12345";
        // The zeros are a least width, so a longer number is not cut.
        QTest::newRow("wider") << 1234567.0 << "00000" << "1234567";
        QTest::newRow("zero") << 0.0 << "0000" << "0000";
        // The format has no decimals, so 41.6 is rounded to 42 before it is padded.
        QTest::newRow("rounded") << 41.6 << "0000" << "0042";
        // The quoted marks are copied between the digits. The zeros come in groups of 3, 3, 3 and
        // 2, which split 12345678909 into 123, 456, 789 and 09.
        QTest::newRow("cpf") << 12345678909.0 << "000\".\"000\".\"000\"-\"00" << "123.456.789-09";
        QTest::newRow("escaped") << 7.0 << "000\\-0" << "000-7";
        // A # place adds no zero: 5 under ##00 gives 05 and not 0005.
        QTest::newRow("hash places") << 5.0 << "##00" << "05";
        // The sign is put before the padded digits of the first section; the parentheses of the
        // second section are not used.
        QTest::newRow("negative") << -12.0 << "0000;(0000)" << "-0012";
        // From here on the format does not pad a whole number, and the answer is a null string: a
        // single zero, decimals, a thousands mark, text, a date or General.
        QTest::newRow("one zero") << 7.0 << "0" << QString();
        QTest::newRow("decimals") << 7.5 << "0000.00" << QString();
        QTest::newRow("thousands") << 7000.0 << "#,##0" << QString();
        QTest::newRow("text") << 7.0 << "@" << QString();
        QTest::newRow("date") << 45000.0 << "dd/mm/yyyy" << QString();
        QTest::newRow("general") << 7.0 << "General" << QString();
    }

    void zeroPadded()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        const QString got = sheet::zeroPaddedText(value, format);
        // Needed beside the comparison below, because QString treats a null and an empty text as
        // equal.
        QCOMPARE(got.isNull(), shown.isNull());
        QCOMPARE(got, shown);
    }

    // Each case in both formats: the cells as a clerk typed them, what the import
    // stores, the rows it leaves out.
    void shownCells_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<Sheet>("rows");
        QTest::addColumn<QList<Expect>>("expect");
        QTest::addColumn<QList<int>>("leftOut");
        const QString cnpj = QStringLiteral("00000000000000");
        const QString eight = QStringLiteral("00000000");
        // A case is described once here and later added for both file formats.
        struct Case {
            const char *name;
            Choice choice;
            QStringList fields;
            Sheet rows;
            QList<Expect> expect;
            QList<int> leftOut;
        };
        // A case lists its cells in the order key, then checked fields, followed by its queries
        // and the sheet rows left out, where 2 is the first data row. The '|' joined in some
        // queries makes blanks at the ends of a name visible. In the first two emoji cases the
        // refused row comes first, in the third it comes last, so rows on either side of a refusal
        // must be stored.
        const QList<Case> cases{
            // The text field stores the zeros; the key reads the value: 00000010 -> 00010.
            {"formatted number", Choice::Fornecedores, {"Nome", "CNPJ"},
             {{{10.0, eight}, {QStringLiteral("Alfa Ltda"), {}}, {1234567000195.0, cnpj}}},
             {{"SELECT CGC FROM fornecedores WHERE Codigo = '00010'", "01234567000195"},
              {"SELECT COUNT(*) FROM fornecedores", "1"}},
             {}},
            // A number of the default format keeps its value's text.
            {"plain number", Choice::Fornecedores, {"Nome", "CNPJ"},
             {{{QStringLiteral("7"), {}}, {QStringLiteral("Beta"), {}}, {1234567000195.0, {}}}},
             {{"SELECT CGC FROM fornecedores WHERE Codigo = '00007'", "1234567000195"}},
             {}},
            // The key cell is trimmed before padding; other cells stay as read.
            {"leading blank", Choice::Ferramentas, {"Nome"},
             {{{QStringLiteral(" 79"), {}}, {QStringLiteral("Martelo "), {}}}},
             {{"SELECT CONCAT(Nome, '|') FROM itens WHERE Codigo = '00000079'", "Martelo |"},
              {"SELECT COUNT(*) FROM itens WHERE Codigo LIKE '% %'", "0"}},
             {}},
            {"leading blank supplier", Choice::Fornecedores, {"Nome"},
             {{{QStringLiteral(" 79"), {}}, {QStringLiteral(" Gama"), {}}}},
             {{"SELECT CONCAT(Nome, '|') FROM fornecedores WHERE Codigo = '00079'", " Gama|"}},
             {}},
            // An empty look-up cell adds no empty entry.
            {"empty look-ups employee", Choice::Empregados, {"Nome", "Cargo", "Turno", "Contrato", "Supervisor",
                                                              "Encarregado", "Kit Utilizado"},
             {{{QStringLiteral("1"), {}}, {QStringLiteral("Ana"), {}}}},
             {{"SELECT COUNT(*) FROM empregados", "1"},
              {"SELECT (SELECT COUNT(*) FROM cargos) + (SELECT COUNT(*) FROM turnos) + (SELECT COUNT(*) FROM contratos)"
               " + (SELECT COUNT(*) FROM super) + (SELECT COUNT(*) FROM supervisores)"
               " + (SELECT COUNT(*) FROM kitferramentas)", "0"}},
             {}},
            {"empty look-ups item", Choice::Ferramentas, {"Nome", "Unidade", "Localização", "Tipo de material",
                                                           "Tipo de uso"},
             {{{QStringLiteral("5"), {}}, {QStringLiteral("Serra"), {}}, {QStringLiteral(" "), {}}}},
             {{"SELECT COUNT(*) FROM itens", "1"},
              {"SELECT (SELECT COUNT(*) FROM unidade) + (SELECT COUNT(*) FROM localizacao)"
               " + (SELECT COUNT(*) FROM tipomaterial) + (SELECT COUNT(*) FROM tipo)", "0"}},
             {}},
            // A look-up value the database cannot hold leaves its row out, the others go in.
            {"emoji in a look-up", Choice::Empregados, {"Nome", "Cargo"},
             {{{QStringLiteral("1"), {}}, {QStringLiteral("Ana"), {}}, {kEmoji, {}}},
              {{QStringLiteral("2"), {}}, {QStringLiteral("Bia"), {}}, {QStringLiteral("Soldador"), {}}}},
             {{"SELECT GROUP_CONCAT(Matricula) FROM empregados", "00000002"},
              {"SELECT GROUP_CONCAT(CARGO) FROM cargos", "Soldador"}},
             {2}},
            {"emoji shift", Choice::Empregados, {"Nome", "Turno"},
             {{{QStringLiteral("1"), {}}, {QStringLiteral("Ana"), {}}, {QStringLiteral("\U0001F600Manhã"), {}}},
              {{QStringLiteral("2"), {}}, {QStringLiteral("Bia"), {}}, {QStringLiteral("TTarde"), {}}}},
             {{"SELECT GROUP_CONCAT(Matricula) FROM empregados", "00000002"},
              {"SELECT GROUP_CONCAT(CONCAT(Turno, Descricao)) FROM turnos", "TTarde"}},
             {2}},
            {"emoji in a unit", Choice::Epis, {"Nome", "Unidade"},
             {{{QStringLiteral("1"), {}}, {QStringLiteral("Luva"), {}}, {QStringLiteral("PAR"), {}}},
              {{QStringLiteral("2"), {}}, {QStringLiteral("Bota"), {}}, {QStringLiteral("\U0001F97E"), {}}}},
             {{"SELECT GROUP_CONCAT(Codigo) FROM epi", "00000001"},
              {"SELECT GROUP_CONCAT(Unidade) FROM unidade", "PAR"}},
             {3}},
        };
        // Nine cases in two formats give eighteen rows, tagged for example "xls emoji shift".
        // shownCells looks for "emoji" in the tag, so a new case with such a character needs the
        // word in its name.
        for (const char *kind : {"xlsx", "xls"})
            for (const Case &c : cases)
                QTest::addRow("%s %s", kind, c.name) << QString::fromLatin1(kind) << int(c.choice) << c.fields << c.rows
                                                      << c.expect << c.leftOut;
    }

    void shownCells()
    {
        QFETCH(QString, kind);
        QFETCH(int, choice);
        QFETCH(QStringList, fields);
        QFETCH(Sheet, rows);
        QFETCH(QList<Expect>, expect);
        QFETCH(QList<int>, leftOut);
        if (kind == u"xls" && !haveXlwt)
            QSKIP("python3-xlwt missing");
        if (kind == u"xls" && QString::fromUtf8(QTest::currentDataTag()).contains(u"emoji"))
            QSKIP("xlwt counts a character beyond U+FFFF as one unit of its text and writes two");
        // From here on both formats take the same path and must give the same results.
        const QString path = kind == u"xlsx" ? xlsx(rows) : xls(rows);
        QVERIFY(!path.isEmpty());
        const TableLayout &layout = tableLayout(Choice(choice));
        const Result r = importWorkbook(tdb->db(), path, layout, checkedOnly(layout, fields));
        // A row left out does not make the import fail: ok stays true and the row is listed in
        // leftOut.
        QVERIFY2(r.ok, qPrintable(r.error));
        QList<int> gotLeftOut;
        for (const LeftOut &l : r.leftOut)
            gotLeftOut << l.sheetRow;
        // The order counts as well, not only which rows were left out.
        QCOMPARE(gotLeftOut, leftOut);
        for (const LeftOut &l : r.leftOut) {
            QVERIFY(!l.reason.isEmpty());
            // The closing message must name the row as the clerk sees it in the sheet, with its
            // key, as in "Linha 2 (00000001)".
            QVERIFY2(finishedMessage(r).contains(QStringLiteral("Linha %1 (%2)").arg(l.sheetRow).arg(l.key)),
                     qPrintable(finishedMessage(r)));
        }
        for (const Expect &e : expect)
            QCOMPARE(tdb->scalar(e.sql).toString(), e.value);
    }

    // Numbers and dates a row may not carry leave the row out and name it; a text that
    // does not convert leaves its column as it is (the row is written).
    void rowValues_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("stored"); // the column's value when written
        // The negative and oversized numbers below leave their row out, as do the two far dates. A
        // cell that cannot be read as a number or date lets the row in with the column empty.
        const Choice tools = Choice::Ferramentas, people = Choice::Empregados;
        QTest::newRow("value -1") << int(tools) << "Valor Unit base" << QVariant(-1.0) << false << "";
        QTest::newRow("value 0") << int(tools) << "Valor Unit base" << QVariant(0.0) << true << "0";
        QTest::newRow("value NaN") << int(tools) << "Valor Unit base" << QVariant("NaN") << true << "";
        QTest::newRow("value 1e15") << int(tools) << "Valor Unit base" << QVariant(1e15) << false << "";
        // A text with a decimal comma is read as a number, so 12,75 is stored as 12.75.
        QTest::newRow("value 12,75") << int(tools) << "Valor Unit base" << QVariant("12,75") << true << "12.75";
        QTest::newRow("minimum -1") << int(tools) << "Estoque mínimo" << QVariant(-1.0) << false << "";
        QTest::newRow("minimum 0") << int(tools) << "Estoque mínimo" << QVariant(0.0) << true << "0";
        // Given as text, unlike the other 1e15 cells: it is converted first and then refused for
        // its size.
        QTest::newRow("limit 1e15") << int(tools) << "Limite entrega" << QVariant("1e15") << false << "";
        QTest::newRow("salary -1") << int(people) << "Salário" << QVariant(-1.0) << false << "";
        QTest::newRow("salary NaN") << int(people) << "Salário" << QVariant("NaN") << true << "";
        QTest::newRow("height 1e15") << int(people) << "Altura" << QVariant(1e15) << false << "";
        // February has no 31st, so this is no date at all and only the column stays empty. The
        // next two are real dates, yet their years are refused and take the whole row with them.
        QTest::newRow("date unreadable") << int(people) << "Dt Nascimento" << QVariant("31/02/2020") << true << "";
        QTest::newRow("date year 1") << int(people) << "Dt Nascimento" << QVariant("01/01/0001") << false << "";
        QTest::newRow("date year 9999") << int(people) << "Dt Nascimento" << QVariant("31/12/9999") << false << "";
        QTest::newRow("date fine") << int(people) << "Dt Nascimento" << QVariant("05/03/1990") << true << "1990-03-05";
    }

    void rowValues()
    {
        QFETCH(int, choice);
        QFETCH(QString, field);
        QFETCH(QVariant, cell);
        QFETCH(bool, written);
        QFETCH(QString, stored);
        const TableLayout &layout = tableLayout(Choice(choice));
        QString column;
        // The data names the field by its caption, while the queries below need the column's name.
        for (const Field &f : layout.fields)
            if (f.caption == field)
                column = f.column;
        // Stops a misspelt caption here. checkedOnly would ignore it, and the test would then run
        // without the field it is about.
        QVERIFY(!column.isEmpty());
        const QString table = layout.table;
        const QString key = layout.fields.at(0).column;
        // key, Nome, the field; a second, sound row goes in whatever the first does.
        const Sheet rows{{{QStringLiteral("1"), {}}, {QStringLiteral("Primeiro"), {}}, {cell, {}}},
                         {{QStringLiteral("2"), {}}, {QStringLiteral("Segundo"), {}}, {QVariant(), {}}}};
        // The cells follow the layout: key, Nome, then the field. A field that stood before Nome
        // in the layout would not match this sheet.
        const Result r = importWorkbook(tdb->db(), xlsx(rows), layout, checkedOnly(layout, {"Nome", field}));
        QVERIFY2(r.ok, qPrintable(r.error));
        // Whatever happens to the first row, the second one has to be stored.
        QCOMPARE(tdb->count(table, key + QStringLiteral(" = '00000002'")), 1);
        QCOMPARE(tdb->count(table, key + QStringLiteral(" = '00000001'")), written ? 1 : 0);
        if (written) {
            QCOMPARE(r.leftOut.size(), 0);
            const QVariant v = tdb->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '00000001'").arg(column, table, key));
            // Brings the value into the form of the stored column: NULL becomes an empty text, and
            // a date becomes ISO text such as 1990-03-05.
            QCOMPARE(v.isNull() ? QString() : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                                              : v.toString(),
                     stored);
        } else {
            QCOMPARE(r.leftOut.size(), 1);
            QCOMPARE(r.leftOut.at(0).sheetRow, 2);
            // The key is reported as it would have been stored, padded from 1 to 00000001.
            QCOMPARE(r.leftOut.at(0).key, QStringLiteral("00000001"));
            // The reason starts with the caption the clerk knows, for example "Altura: ".
            QVERIFY2(r.leftOut.at(0).reason.startsWith(field + QStringLiteral(": ")), qPrintable(r.leftOut.at(0).reason));
        }
    }
};

// No window is made here, so the test runs with a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(ImportShownTest)
#include "test_importshown.moc"
