// The table export read back and imported again, the template, and the employee
// photos from a folder.
#include "importer/core/CellText.h"
#include "importer/core/Exporter.h"
#include "importer/core/Fields.h"
#include "importer/core/Importer.h"
#include "importer/core/Photos.h"
#include "platform/camera/ResizeBitmap.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "tests/support/TestDatabase.h"

#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::importer;

namespace {

// Returns the rows of the first sheet, title row included. A file that cannot be opened gives an
// empty list and its error text is dropped, so a failed open shows up as missing rows.
QVector<sheet::CellRow> readBack(const QString &path)
{
    QString error;
    auto reader = sheet::openWorkbook(path, &error);
    QVector<sheet::CellRow> rows;
    if (reader)
        reader->readAll(0, &rows, &error);
    return rows;
}

QVector<bool> all(const TableLayout &layout) { return QVector<bool>(layout.fields.size(), true); }

// Builds the check marks by caption. The first keyFields entries are set whatever the captions
// say: for Patrimonio, with three keys, {"Cód Fornecedor"} gives four marks. A caption the layout
// does not have is ignored silently, so a misspelling shows only as a missing column.
QVector<bool> only(const TableLayout &layout, const QStringList &captions)
{
    QVector<bool> c(layout.fields.size(), false);
    for (int i = 0; i < layout.fields.size(); ++i)
        c[i] = i < layout.keyFields || captions.contains(layout.fields.at(i).caption);
    return c;
}

} // namespace

// Calls the importer's functions directly, without a window. The tests share one database, emptied
// by init, and one folder that keeps its files, so each workbook needs a name of its own.
class ImportExportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> tdb;
    QTemporaryDir dir;

    // Every employee column but the photo, as text (an empty text and NULL alike: an
    // empty cell writes the empty text).
    QList<QStringList> employeeRows()
    {
        QList<QStringList> out;
        QSqlQuery q(tdb->db());
        // Ordering by the key gives every call the same row order, so two results can be compared
        // as plain lists.
        q.exec("SELECT * FROM empregados ORDER BY Matricula");
        while (q.next()) {
            QStringList row;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                if (rec.fieldName(i).compare("Foto", Qt::CaseInsensitive) != 0)
                    row << q.value(i).toString();
            out << row;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(dir.isValid());
    }

    // Runs before each test function and before each row of a data-driven one. A test that fills a
    // table not listed here must add it, or its records reach the later tests.
    void init()
    {
        QVERIFY(tdb->truncate({"empregados", "cargos", "kitferramentas", "turnos", "setor", "contratos", "super",
                               "supervisores", "itens", "epi", "insumos", "aquisicoes", "comprainsumos", "indiepi",
                               "indifer", "indiidi", "unidade", "localizacao", "tipo", "tipomaterial"}));
    }

    void employeesRoundTrip()
    {
        QVERIFY(tdb->exec(
            "INSERT INTO empregados (Matricula, Nome, Cargo, Setor, Dt_Admissao, Contrato, CPF, Cep, NumCasa, Altura, "
            "Salario, Turno, kitvincula, Empresa, Acuidade, Inativo, EnviaEmail, egerente, eencarregado, esupervisor, "
            "Autorizador, Hora_Entrada, Observacao, Foto) VALUES "
            "('00000012', 'Ana Souza', 'Soldador', 'Obras', '2020-03-05', '00012', '012.345.678-90', '01234-567', 45, "
            "1.75, 2345.67, 'M', REPEAT('k', 50), REPEAT('e', 60), 'S', 'N', 'N', 'N', 'N', 'N', 'S', "
            "'07:30', 'Nenhuma', 'xx'),"
            "('00000013', 'Bia', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', 'N', 'N', 'N', "
            "'N', 'N', 'N', 'N', NULL, NULL, NULL)"));
        // The state that both imports below must bring back.
        const auto before = employeeRows();
        const TableLayout &layout = tableLayout(Choice::Empregados);
        const QString path = dir.filePath("empregados.xlsx");
        // Two records with a page size of 1 put a page boundary between them, so a row lost or
        // repeated there would change the count.
        const ExportOutcome out = exportTable(tdb->db(), layout, all(layout), path, 1); // a page per row
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.rows, 2);

        const auto rows = readBack(path);
        QCOMPARE(rows.size(), 3);
        // With all fields checked, a column's index is the field's place in the layout. Inserting
        // a field there moves the numbers used below.
        QCOMPARE(rows.at(0).value(0).toString(), "Matricula");
        QCOMPARE(rows.at(0).value(4).toString(), "Dt_admissao");
        QCOMPARE(rows.at(1).value(0).toString(), "00000012");             // a text: zeros kept
        QCOMPARE(rows.at(1).value(4).toDate(), QDate(2020, 3, 5));        // a date cell
        QCOMPARE(displayedText(rows.at(1).value(4)), "05/03/2020");
        QCOMPARE(rows.at(1).value(17).toDouble(), 45.0);                  // NumCasa, a number
        QCOMPARE(rows.at(1).value(43).toString().size(), 50);             // KitVincula whole
        QCOMPARE(rows.at(1).value(41).toString().size(), 60);             // Empresa whole

        // Imported again over the same records: nothing changes.
        Options o;
        // With protection off the two existing records are written over, which is why written
        // counts 2 although no value changes.
        o.protect = false;
        Result r = importWorkbook(tdb->db(), path, layout, all(layout), o);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.written, 2);
        QVERIFY(r.leftOut.isEmpty());
        QCOMPARE(employeeRows(), before);
        // employeeRows skips the photo, so it is checked apart: writing over the record must keep
        // its bytes.
        QCOMPARE(tdb->scalar("SELECT Foto FROM empregados WHERE Matricula = '00000012'").toByteArray(), QByteArray("xx"));

        // And into an empty table: the same records.
        QVERIFY(tdb->truncate({"empregados"}));
        // Passing no options is enough here, because an empty table has no record to protect. The
        // photo went with the truncation, but the comparison does not look at it.
        r = importWorkbook(tdb->db(), path, layout, all(layout));
        QVERIFY2(r.ok, qPrintable(r.error));
        auto after = employeeRows();
        auto expected = before;
        QCOMPARE(after.size(), expected.size());
        QCOMPARE(after, expected);
    }

    void itemValueAndColumns()
    {
        // Three ways a value is found: item 1 has a base of 0 and takes a purchase price, item 2
        // has a base of 12.5 that wins over its purchase at 3, and item 3 has neither and gives 0.
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, UnitBase, foto) VALUES "
                          "('00000001', 'Sem base', 0, 'x'), ('00000002', 'Com base', 12.5, NULL), "
                          "('00000003', 'Sem compra', NULL, NULL)"));
        // For item 1 the latest purchase of Tipo F counts, so 9.25 of May is taken over 7 of
        // January. The purchase of Tipo E at 99 is later still and must not be used.
        QVERIFY(tdb->exec("INSERT INTO aquisicoes (Item, Tipo, Data, ValUnitario) VALUES "
                          "('00000001', 'F', '2024-01-10', 7), ('00000001', 'F', '2024-05-02', 9.25), "
                          "('00000002', 'F', '2024-06-01', 3), ('00000001', 'E', '2025-01-01', 99)"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, UnitBase, Tipo_de_uso) VALUES "
                          "('00000001', 'Diverso', 0, REPEAT('u', 50))"));
        // These purchases stand in a table of their own, without a Tipo; the later of the two
        // gives 6.
        QVERIFY(tdb->exec("INSERT INTO comprainsumos (Codigo, Data, ValUnitario) VALUES "
                          "('00000001', '2023-01-01', 4), ('00000001', '2024-01-01', 6)"));

        const TableLayout &tools = tableLayout(Choice::Ferramentas);
        QString path = dir.filePath("itens.xlsx");
        ExportOutcome out = exportTable(tdb->db(), tools, only(tools, {"Nome", "Valor Unit base", "Caminho imagem"}), path);
        QVERIFY2(out.ok, qPrintable(out.error));
        auto rows = readBack(path);
        QCOMPARE(rows.size(), 4);
        // The export's titles are not the captions used to check the fields: "Valor Unit base"
        // comes out as UltimoValor and "Caminho imagem" as cImagem.
        QCOMPARE(rows.at(0), (sheet::CellRow{"Codigo", "Nome", "UltimoValor", "cImagem"}));
        QCOMPARE(rows.at(1).value(2).toDouble(), 9.25);
        QCOMPARE(rows.at(2).value(2).toDouble(), 12.5);
        QCOMPARE(rows.at(3).value(2).toDouble(), 0.0);
        // Item 1 does have bytes in foto, so the empty cell cannot come from an empty column.
        QVERIFY(!rows.at(1).value(3).isValid()); // the picture is never exported

        const TableLayout &misc = tableLayout(Choice::Diversos);
        path = dir.filePath("insumos.xlsx");
        out = exportTable(tdb->db(), misc, only(misc, {"Valor Unit base", "Tipo de uso"}), path);
        QVERIFY2(out.ok, qPrintable(out.error));
        rows = readBack(path);
        // Column 0 is the key, which only() checks unasked, so the value stands in column 1 and
        // the use in column 2.
        QCOMPARE(rows.at(1).value(1).toDouble(), 6.0);
        QCOMPARE(rows.at(1).value(2).toString().size(), 50);

        // The contracts with "Descrição" unchecked: one column.
        QVERIFY(tdb->exec("INSERT INTO contratos VALUES ('00012', 'Doze')"));
        path = dir.filePath("contratos.xlsx");
        // The marks go by position: Contrato first, then the description.
        out = exportTable(tdb->db(), tableLayout(Choice::Contratos), {true, false}, path);
        QVERIFY(out.ok);
        rows = readBack(path);
        QCOMPARE(rows, (QVector<sheet::CellRow>{{"Contrato"}, {"00012"}}));

        // An empty table gives no workbook.
        path = dir.filePath("fornecedores.xlsx");
        out = exportTable(tdb->db(), tableLayout(Choice::Fornecedores), all(tableLayout(Choice::Fornecedores)), path);
        QVERIFY(out.ok);
        // Success with an empty path is how exportTable reports that there was nothing to write. A
        // caller that goes on to open the file must look at the path, not at ok alone.
        QVERIFY(out.path.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void unitsExportedByKind()
    {
        // F-2 is inserted before F-1, so the order expected below cannot come from the order of
        // insertion.
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio) VALUES ('00000001', 'F-2'), ('00000001', 'F-1')"));
        QVERIFY(tdb->exec("INSERT INTO indiepi (Codigo, Patrimonio, CodFornece) VALUES ('00000009', 'E-1', '00007')"));
        QVERIFY(tdb->exec("INSERT INTO indiidi (Codigo, Patrimonio) VALUES ('00000002', 'I-1')"));
        const TableLayout &layout = tableLayout(Choice::Patrimonio);
        const QString path = dir.filePath("unidades.xlsx");
        const ExportOutcome out = exportTable(tdb->db(), layout, only(layout, {"Cód Fornecedor"}), path, 1);
        QVERIFY2(out.ok, qPrintable(out.error));
        const auto rows = readBack(path);
        QCOMPARE(rows, (QVector<sheet::CellRow>{{"Tipo", "Codigo", "Patrimonio", "CodFornece"},
                                                 {"E", "00000009", "E-1", "00007"},
                                                 {"F", "00000001", "F-1"},
                                                 {"F", "00000001", "F-2"},
                                                 {"I", "00000002", "I-1"}}));
    }

    void templateRow_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("titles");
        // Even with nothing checked the key's title is written.
        QTest::newRow("key only") << int(Choice::Empregados) << QStringList() << QStringList{"*Matricula"};
        QTest::newRow("units") << int(Choice::Patrimonio) << QStringList{"Observação"}
                               << QStringList{"*Tipo (E/F/I)", "Código", "*Patrimônio (referência)", "Observação"};
        QTest::newRow("EPIs") << int(Choice::Epis) << QStringList{"Nome", "Cor"} << QStringList{"*Código", "Nome", "Cor"};
    }

    void templateRow()
    {
        // The choice travels as an int and is turned back below. It also names the file, so the
        // cases do not write over one another.
        QFETCH(int, choice);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, titles);
        const TableLayout &layout = tableLayout(Choice(choice));
        const QString path = dir.filePath(QStringLiteral("modelo%1.xlsx").arg(choice));
        QString error;
        QVERIFY2(writeTemplate(layout, only(layout, checked), path, &error), qPrintable(error));
        const auto rows = readBack(path);
        // A template is the title row alone, without records.
        QCOMPARE(rows.size(), 1);
        QStringList got;
        for (const QVariant &v : rows.at(0))
            got << v.toString();
        QCOMPARE(got, titles);
    }

    void photos()
    {
        // Both '00000012' and '12' exist, so a file name that was padded or stripped on the way
        // would reach the wrong employee.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000012', 'Ana', ''), "
                          "('00000013', 'Bia', ''), ('12', 'Curto', '')"));
        QTemporaryDir folder;
        QImage picture(520, 600, QImage::Format_RGB32);
        // The colours change from pixel to pixel, so another way of scaling would give other bytes
        // in the comparison below; a plain fill would hide it.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        QVERIFY(picture.save(folder.filePath("00000012.jpg"), "JPEG", 95));
        // The upper-case extension must be accepted. Of the next two files, 00000099.jpg has no
        // employee and nota.png is no JPEG.
        QVERIFY(picture.save(folder.filePath("00000013.JPG"), "JPEG", 95));
        QVERIFY(picture.save(folder.filePath("00000099.jpg"), "JPEG", 95));
        QVERIFY(picture.save(folder.filePath("nota.png"), "PNG"));

        QStringList seen;
        // The callback gets each JPEG in name order, including the one without an employee: three
        // names are seen, two are stored.
        PhotoResult r = importPhotos(tdb->db(), folder.path(), [&](const QString &name, const QImage &, bool) { seen << name; });
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(seen, (QStringList{"00000012.jpg", "00000013.JPG", "00000099.jpg"}));
        QCOMPARE(r.stored, (QStringList{"00000012.jpg", "00000013.JPG"}));
        // The expected bytes start from the saved file and not from picture, because JPEG
        // compression loses detail and the reloaded colours differ.
        const QImage loaded(folder.filePath("00000012.jpg"));
        QCOMPARE(tdb->scalar("SELECT Foto FROM empregados WHERE Matricula = '00000012'").toByteArray(),
                 bitmapData(ResizeBitmap(loaded, 104, 120)));
        QImage stored;
        // The column holds a complete image that Qt can load by itself, here 520 x 600 reduced
        // five times to 104 x 120.
        QVERIFY(stored.loadFromData(tdb->scalar("SELECT Foto FROM empregados WHERE Matricula = '00000013'").toByteArray()));
        QCOMPARE(stored.size(), QSize(104, 120));

        // 12.jpg is not padded: the employee "12" gets it, "00000012" keeps its photo.
        QVERIFY(tdb->exec("UPDATE empregados SET Foto = NULL"));
        QVERIFY(QFile::rename(folder.filePath("00000012.jpg"), folder.filePath("12.jpg")));
        // A bad JPEG ends the run naming it; the photos before it stay stored.
        QFile bad(folder.filePath("5.jpg"));
        // As text "5.jpg" sorts after "12.jpg", so the bad file comes last and the good ones are
        // already stored when it fails.
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        r = importPhotos(tdb->db(), folder.path());
        QVERIFY(!r.ok);
        QCOMPARE(r.failedFile, "5.jpg");
        QVERIFY(r.error.contains("5.jpg"));
        // Nothing is rolled back on failure, and stored still tells which files went in.
        // 00000099.jpg is absent because it has no employee, which is not an error.
        QCOMPARE(r.stored, (QStringList{"00000013.JPG", "12.jpg"}));
        QCOMPARE(tdb->count("empregados", "Foto IS NOT NULL"), 2);
        QVERIFY(tdb->scalar("SELECT Foto FROM empregados WHERE Matricula = '00000012'").isNull());

        // A folder without pictures counts as a success that stored nothing.
        QTemporaryDir empty;
        r = importPhotos(tdb->db(), empty.path());
        QVERIFY(r.ok);
        QVERIFY(r.stored.isEmpty());
    }
};

// A QCoreApplication is enough here, since QImage can be used without any window.
QTEST_GUILESS_MAIN(ImportExportTest)
#include "test_importexport.moc"
