// Cells as the importer reads them: the displayed text of the reader's typed cells
// and the importer's own conversions, from workbooks a spreadsheet program saved
// (.xlsx and .xls) and from an .xls written by xlwt.
#include "importer/core/CellText.h"
#include "platform/spreadsheet/WorkbookReader.h"

#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::importer;

namespace {

// Without TAVELMOR_SOURCE_DIR the path starts at the root, and the tests that use it fail with the
// reader's error.
QString fixture(const QString &name)
{
    return qEnvironmentVariable("TAVELMOR_SOURCE_DIR") + QStringLiteral("/tests/importer/fixtures/") + name;
}

// Column A names the case, column B holds the cell.
QHash<QString, QString> shownCells(const QString &path, QString *error)
{
    QHash<QString, QString> out;
    auto reader = sheet::openWorkbook(path, error);
    if (!reader)
        return out;
    QVector<sheet::CellRow> rows;
    if (!reader->readAll(0, &rows, error))
        return out;
    // Starts at 1 to skip the title row. The map is keyed by the case name, so a name used twice
    // in a sheet would keep only its last cell.
    for (int i = 1; i < rows.size(); ++i)
        out.insert(rows.at(i).value(0).toString(), importer::displayedText(rows.at(i).value(1)));
    return out;
}

} // namespace

// Follows a cell from the file to the value the importer uses. displayedText() reads the same
// named cases from three workbooks and expects the same text from each; typedCells() gives the
// conversion to text values that those files do not hold; conversions() then goes from text to
// whole number, real and date. The third workbook is made at the start by a Python script, and its
// cases are skipped where xlwt is not installed.
class ImportCellsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The same cases as the fixtures, in an .xls of xlwt's.
        QProcess check;
        check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlwt")});
        // A missing python3 makes waitForFinished() return false and a missing module gives a
        // nonzero exit code; both mean no xlwt.
        m_haveXlwt = check.waitForFinished(30000) && check.exitCode() == 0;
        // Returning early lets the other cases run; those for xlwt.xls look at the flag and skip
        // themselves.
        if (!m_haveXlwt)
            return;
        // The rows repeat the names and values of the fixtures, title row included. A style is
        // given only for the dates and times, whose cells are plain numbers in an .xls and can be
        // told from others only by their format.
        const QString script = QStringLiteral(
            "import xlwt, datetime, sys\n"
            "wb = xlwt.Workbook(encoding='utf-8')\n"
            "ws = wb.add_sheet('Dados')\n"
            "d = xlwt.easyxf(num_format_str='DD/MM/YYYY')\n"
            "dt = xlwt.easyxf(num_format_str='DD/MM/YYYY HH:MM')\n"
            "t = xlwt.easyxf(num_format_str='HH:MM')\n"
            "rows = [('caso','valor',None), ('texto','Ação 1',None), ('inteiro',123,None),\n"
            " ('grande',12345678901,None), ('real',12.75,None), ('soma',0.1+0.2,None),\n"
            " ('virgula','12,75',None), ('milhar','1.234,5',None), ('ponto','12.75',None),\n"
            " ('data',datetime.date(2020,12,31),d), ('datatexto','31/12/2020',None),\n"
            " ('mesprimeiro','12/31/2020',None), ('datahora',datetime.datetime(2020,3,5,14,30),dt),\n"
            " ('hora',datetime.time(7,45),t), ('zeros','00000012',None)]\n"
            "for i, (a, b, s) in enumerate(rows):\n"
            "    ws.write(i, 0, a)\n"
            "    ws.write(i, 1, b, s) if s else ws.write(i, 1, b)\n"
            "wb.save(sys.argv[1])\n");
        QProcess p;
        // What follows the script after -c reaches it as sys.argv[1], the file to save.
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, m_dir.filePath(QStringLiteral("xlwt.xls"))});
        // From here a failure is a real one, as the import has already worked.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
    }

    void displayedText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kase");
        QTest::addColumn<QString>("shown");
        // Number cells come out with a decimal comma, and 0.1 + 0.2 as "0,3" without its rounding
        // error. Text cells stay as typed, so "12.75" keeps its dot and "00000012" its zeros.
        const QList<QPair<const char *, const char *>> cases{
            {"texto", "Ação 1"},
            {"inteiro", "123"},
            {"grande", "12345678901"},
            {"real", "12,75"},
            {"soma", "0,3"},
            {"virgula", "12,75"},
            {"milhar", "1.234,5"},
            {"ponto", "12.75"},
            {"data", "31/12/2020"},
            {"datatexto", "31/12/2020"},
            {"mesprimeiro", "12/31/2020"},
            {"datahora", "05/03/2020 14:30"},
            {"hora", "07:45"},
            {"zeros", "00000012"},
        };
        for (const char *file : {"cells.xlsx", "cells.xls", "xlwt.xls"})
            for (const auto &c : cases)
                QTest::addRow("%s %s", file, c.first) << QString::fromLatin1(file) << QString::fromLatin1(c.first)
                                                     << QString::fromUtf8(c.second);
        // Only the spreadsheet program's files hold an empty text cell.
        QTest::addRow("cells.xlsx vazio") << QStringLiteral("cells.xlsx") << QStringLiteral("vazio") << QString();
        QTest::addRow("cells.xls vazio") << QStringLiteral("cells.xls") << QStringLiteral("vazio") << QString();
    }

    void displayedText()
    {
        QFETCH(QString, file);
        QFETCH(QString, kase);
        QFETCH(QString, shown);
        if (file == u"xlwt.xls" && !m_haveXlwt)
            QSKIP("python3-xlwt missing");
        const QString path = file == u"xlwt.xls" ? m_dir.filePath(file) : fixture(file);
        QString error;
        const auto cells = shownCells(path, &error);
        QVERIFY2(!cells.isEmpty(), qPrintable(error));
        // Needed because value() gives an empty text for a missing name, which is just what
        // "vazio" expects.
        QVERIFY2(cells.contains(kase), qPrintable(kase));
        QCOMPARE(cells.value(kase), shown);
    }

    void typedCells_data()
    {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("shown");
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("negative whole") << QVariant(-42.0) << "-42";
        // Small and huge numbers are written out in full, without an exponent.
        QTest::newRow("tiny") << QVariant(0.0000001) << "0,0000001";
        // Fifteen significant digits, the point at which 0.1 + 0.2 also rounds to 0,3.
        QTest::newRow("15 digits") << QVariant(1.0 / 3.0) << "0,333333333333333";
        QTest::newRow("huge") << QVariant(1e20) << "100000000000000000000";
        // A date on day zero is taken for a time without a date, so midnight shows as "00:00" and
        // not as 31/12/1899.
        QTest::newRow("midnight of day zero") << QVariant(QDate(1899, 12, 31)) << "00:00";
        QTest::newRow("time on day zero") << QVariant(QDateTime(QDate(1899, 12, 31), QTime(18, 5))) << "18:05";
        QTest::newRow("time") << QVariant(QTime(9, 3, 40)) << "09:03";
        QTest::newRow("bool") << QVariant(true) << "VERDADEIRO";
    }

    void typedCells()
    {
        QFETCH(QVariant, cell);
        QFETCH(QString, shown);
        QCOMPARE(importer::displayedText(cell), shown);
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("whole");
        QTest::addColumn<QVariant>("real");
        QTest::addColumn<QDate>("date");
        // An invalid QVariant, or an invalid QDate in the last column, means that the conversion
        // must give nothing.
        const QVariant no;
        QTest::newRow("3") << "3" << QVariant(3) << QVariant(3.0) << QDate();
        QTest::newRow("-7") << "-7" << QVariant(-7) << QVariant(-7.0) << QDate();
        QTest::newRow("2,5") << "2,5" << no << QVariant(2.5) << QDate();
        QTest::newRow("12,75") << "12,75" << no << QVariant(12.75) << QDate();
        QTest::newRow("1234,5") << "1234,5" << no << QVariant(1234.5) << QDate();
        // The grouping dot is not understood, so this is no number at all, although "1234,5" is
        // one.
        QTest::newRow("1.234,5") << "1.234,5" << no << no << QDate();
        QTest::newRow("12.75") << "12.75" << no << no << QDate();
        QTest::newRow("empty") << "" << no << no << QDate();
        QTest::newRow("letters") << "abc" << no << no << QDate();
        // Above 2147483647, the largest 32-bit int, so it is refused as a whole number but still
        // good as a real.
        QTest::newRow("beyond 32 bits") << "12345678901" << no << QVariant(12345678901.0) << QDate();
        QTest::newRow("31/12/2020") << "31/12/2020" << no << no << QDate(2020, 12, 31);
        // Read day first, the month would be 31, so there is no date; day and month are not
        // swapped to make it fit.
        QTest::newRow("12/31/2020") << "12/31/2020" << no << no << QDate();
        QTest::newRow("5/3/2020") << "5/3/2020" << no << no << QDate(2020, 3, 5);
        // A year of two digits is placed in this century: 20 becomes 2020.
        QTest::newRow("31/12/20") << "31/12/20" << no << no << QDate(2020, 12, 31);
        QTest::newRow("with time") << "05/03/2020 14:30" << no << no << QDate();
        QTest::newRow("30/02/2020") << "30/02/2020" << no << no << QDate();
        QTest::newRow("2020-12-31") << "2020-12-31" << no << no << QDate();
    }

    void conversions()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, whole);
        QFETCH(QVariant, real);
        QFETCH(QDate, date);
        const auto w = toWhole(text);
        // Compares presence first, so that the value is read only when there is one.
        QCOMPARE(w.has_value(), whole.isValid());
        if (w)
            QCOMPARE(*w, whole.toInt());
        const auto r = toReal(text);
        QCOMPARE(r.has_value(), real.isValid());
        if (r)
            QCOMPARE(*r, real.toDouble());
        const auto d = toDate(text);
        QCOMPARE(d.has_value(), date.isValid());
        if (d)
            QCOMPARE(*d, date);
    }

private:
    QTemporaryDir m_dir;
    // Set once in initTestCase() and read by each case of xlwt.xls.
    bool m_haveXlwt = false;
};

QTEST_GUILESS_MAIN(ImportCellsTest)
#include "test_importcells.moc"
