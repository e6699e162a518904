// Exports written with the spreadsheet layer, read back through the workbook reader
// and, independently, through the sheet XML; the failure messages; .xls reading.
#include "platform/Clock.h"
#include "platform/spreadsheet/Export.h"
#include "platform/spreadsheet/Opener.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav::sheet;

namespace {

class FakeOpener final : public Opener {
public:
    FakeOpener() { Opener::install(this); }
    ~FakeOpener() override { Opener::install(nullptr); }
    bool openDefault(const QString &path) override
    {
        defaults << path;
        return defaultWorks;
    }
    bool openOffice(const QString &path) override
    {
        office << path;
        return officeWorks;
    }
    QStringList defaults, office;
    bool defaultWorks = true, officeWorks = true;
};

QString unzipPart(const QString &file, const QString &part)
{
    QProcess p;
    p.start("unzip", {"-p", file, part});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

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
    auto i = std::make_shared<int>(0);
    t.next = [rows, i](QVector<QVariant> &out) {
        if (*i >= rows.size())
            return false;
        out = rows.at((*i)++);
        return true;
    };
    return t;
}

} // namespace

class SpreadsheetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        tav::Clock::install(&m_clock);
    }
    void cleanupTestCase() { tav::Clock::install(nullptr); }

    void exportReadsBack_data()
    {
        QTest::addColumn<int>("dates");
        QTest::newRow("dates as text") << int(DateMode::Text);
        QTest::newRow("dates as values") << int(DateMode::Value);
    }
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
        QCOMPARE(rows[6].value(0).typeId(), QMetaType::QString);
        QCOMPARE(rows[6].value(0).toString(), "00000042"); // a code stays text, zeros kept
        QCOMPARE(rows[6].value(2).typeId(), QMetaType::Double);
        QCOMPARE(rows[6].value(2).toDouble(), 3.0);
        QCOMPARE(rows[6].value(3).toDouble(), 12.5);
        QCOMPARE(rows[7].value(2).toDouble(), 1.25);
        QVERIFY(!rows[7].value(3).isValid()); // null left empty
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
        QVERIFY(sheet.contains(QRegularExpression(R"(<c r="C7"><v>3</v></c>)")));
        QVERIFY(sheet.contains(QRegularExpression(R"(<c r="D7"><v>12.5</v></c>)")));
        QVERIFY(sheet.contains(QRegularExpression(R"(<c r="A7" t="s"><v>\d+</v></c>)")));
        QVERIFY(sheet.contains(QRegularExpression(R"(<c r="B7" t="s"><v>\d+</v></c>)")));
        QVERIFY(!sheet.contains("<f>")); // no formulas
        QVERIFY(!sheet.contains("D8")); // the null value wrote no cell
        QVERIFY(strings.contains("<t>Luva de raspa</t>"));
        QVERIFY(strings.contains("<t>00000042</t>"));
        if (DateMode(dates) == DateMode::Value)
            QVERIFY(sheet.contains(QRegularExpression(R"(<c r="E7" s="\d+"><v>44995</v></c>)")));
        else
            QVERIFY(strings.contains("<t>10/03/2023</t>"));
    }

    void filesAreKeptAndNamedApart()
    {
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        ExportOptions opt;
        opt.folder = m_dir.filePath("apart");
        ExportTable t = sampleTable(DateMode::Text);
        t.title.title = "EMPREGADO/DESCRIÇÃO: ../x";
        const ExportResult a = exportaPlanilha(t, opt);
        t = sampleTable(DateMode::Text);
        t.title.title = "EMPREGADO/DESCRIÇÃO: ../x";
        const ExportResult b = exportaPlanilha(t, opt);
        QVERIFY(a.ok && b.ok);
        QVERIFY(a.path != b.path);
        QVERIFY(QFileInfo::exists(a.path) && QFileInfo::exists(b.path));
        QCOMPARE(QFileInfo(a.path).absolutePath(), QDir(opt.folder).absolutePath());
        QVERIFY(!QFileInfo(a.path).fileName().contains('/'));
        QCOMPARE(QDir(opt.folder).entryList(QDir::Files).size(), 2);
    }

    void openFailures_data()
    {
        QTest::addColumn<bool>("offersChoice");
        QTest::addColumn<bool>("useOffice");
        QTest::addColumn<QString>("message");
        // Written but not opened: the message names the file (%1), it is no failure.
        QTest::newRow("no choice") << false << false
                                   << "Planilha gravada em %1; não foi possível abrir o programa de planilhas.";
        QTest::newRow("choice, default") << true << false << "Não foi possível exportar para a planilha com MS Excel.";
        QTest::newRow("choice, office") << true << true << "Não foi possível exportar para a planilha com Open-Office.";
    }
    void openFailures()
    {
        QFETCH(bool, offersChoice);
        QFETCH(bool, useOffice);
        QFETCH(QString, message);
        FakeOpener opener;
        opener.defaultWorks = opener.officeWorks = false;
        tav::test::ScriptedPrompt prompt;
        ExportOptions opt;
        opt.folder = m_dir.filePath("fail");
        opt.offersOfficeChoice = offersChoice;
        opt.useOffice = useOffice;
        const ExportResult r = exportaPlanilha(sampleTable(DateMode::Text), opt);
        QVERIFY(r.ok); // written and kept, only not opened
        QVERIFY(QFileInfo::exists(r.path));
        QCOMPARE(opener.office.size(), useOffice ? 1 : 0);
        QCOMPARE(opener.defaults.size(), useOffice ? 0 : 1);
        QCOMPARE(prompt.messages.size(), 1);
        QCOMPARE(prompt.messages[0].kind, tav::Prompt::Kind::Warning);
        QCOMPARE(prompt.lastMessage(),
                 message.contains("%1") ? message.arg(QFileInfo(r.path).absoluteFilePath()) : message);
    }

    void unwritableFolder()
    {
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        ExportOptions opt;
        opt.folder = "/proc/tavelmor-no-such-folder";
        const ExportResult r = exportaPlanilha(sampleTable(DateMode::Text), opt);
        QVERIFY(!r.ok);
        QCOMPARE(prompt.lastMessage(), "Problema na criação da planilha");
        QVERIFY(opener.defaults.isEmpty());
    }

    void gridExport()
    {
        FakeOpener opener;
        tav::test::ScriptedPrompt prompt;
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels({"Codigo", "Foto", "Quantidade"});
        model.setData(model.index(0, 0), "00001");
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
        QCOMPARE(rows[2], (CellRow{"00002", QVariant(), 2.0}));
    }

    void readerCapsEntrySize()
    {
        XlsxWriter w(m_dir.filePath("big.xlsx"));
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
        QVERIFY(reader->readAll(0, &rows, &error));
        QCOMPARE(rows.size(), 500);
        QCOMPARE(rows[499].value(0).toDouble(), 500.0);
    }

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
        const QString py = "/usr/bin/python3";
        QProcess check;
        check.start(py, {"-c", "import xlwt"});
        if (!check.waitForFinished(30000) || check.exitCode() != 0)
            QSKIP("python3-xlwt missing");
        const QString file = m_dir.filePath("old.xls");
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
        QVERIFY(reader->readAll(1, &rows, &error));
        QVERIFY(rows.isEmpty());
    }

private:
    QTemporaryDir m_dir;
    tav::FixedClock m_clock{QDateTime(QDate(2026, 12, 19), QTime(10, 30))};
};

QTEST_MAIN(SpreadsheetTest)
#include "test_spreadsheet.moc"
