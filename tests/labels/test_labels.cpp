// Barcode labels and asset tags: the queue, the shared sheet geometry and its
// defaults, the tag list, and sheets that decode back to what was queued.
#include "data/Db.h"
#include "data/module/Counters.h"
#include "platform/report/Renderer.h"
#include "registries/labels/AssetTags.h"
#include "registries/labels/LabelGeometry.h"
#include "registries/labels/LabelQueue.h"
#include "registries/labels/LabelSheet.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::labels;

namespace {
// The values zbarimg reads from every page of a PDF (rendered at 300 dpi).
QStringList decodedValues(const QString &pdf, const QTemporaryDir &dir)
{
    // pdftoppm writes its images as page*.png into dir, and the listing below picks up whatever
    // matches that pattern. Each PDF therefore needs a directory of its own: images left by an
    // earlier PDF would be decoded along with the new ones.
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                              pdf, dir.filePath(QStringLiteral("page"))});
    // waitForFinished is also false when the program could not start. The failure comes back as a
    // one-element list, so the caller's comparison fails with a readable text instead of an empty
    // result.
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {QStringLiteral("<pdftoppm failed>")};
    QStringList out;
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &page : pages) {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), dir.filePath(page)});
        zbar.waitForFinished(60000);
        // zbarimg prints one value per line, and the newline at the end leaves an empty last piece
        // after the split, which the test below drops.
        for (const QString &l : QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                out << l.trimmed();
    }
    // Symbols need not be found in the order they were printed, so the values are sorted and
    // callers must compare with a sorted list. Repeated values are kept.
    out.sort();
    return out;
}
} // namespace

// Qt Test runs the slots in the order they are declared, and they share one database. initTestCase
// fills the registries once and init empties the queue table before each test. Changes to other
// tables stay: geometryKeepsTheRestOfTheRow leaves numeros with 3 columns, so a test placed after
// it must not count on the stored geometry. sheetsDecode builds its geometry from the standard
// functions instead.
class TestLabels : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Code 00000012 goes into both itens and epi under different names, so a look-up that
        // reads the wrong table returns the wrong name.
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000012', 'Alicate universal')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000012', 'Luva de raspa'), "
                          "('00000300', 'Capacete aba frontal')"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome) VALUES ('00000007', 'Pilha AA')"));
        // '123' and '00000123' are two different employees. Padding the typed number would find
        // Bruno instead of Ana, which lookUps checks.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('123', 'Ana Souza', ''), "
                          "('00000123', 'Bruno Lima', ''), ('00000200', 'Carla Dias', '')"));
        // '0002' is inserted last but sorts first as text, so tagList can tell sorted results from
        // insertion order.
        QVERIFY(tdb->exec("INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('00000300', 'PAT-0012/A'), "
                          "('00000300', 'PAT-0013/A'), ('00000300', '0002')"));
    }
    void cleanupTestCase() { tdb.reset(); }
    void init() { QVERIFY(tdb->exec("DELETE FROM barrassai")); }

    void standardGeometry()
    {
        const Geometry l = standardForLabels();
        QCOMPARE(l.width, 40.7);
        QCOMPARE(l.etqLinhas, 15);
        QCOMPARE(l.pRight, 5.2);
        QCOMPARE(l.pBottom, 9.95);
        const Geometry t = standardForTags();
        QCOMPARE(t.width, 42.0);
        QCOMPARE(t.pRight, 0.0);
        QCOMPARE(t.pBottom, 0.0);
        // 19.05 mm is 0.75 inch, and 72 pixels over that length means 96 pixels per inch.
        QCOMPARE(mmParaPixel(19.05), 72);
        // 0.125 lies exactly between 0.12 and 0.13 and goes to the even digit, where rounding half
        // up would give 0.13. For 0.135 the even neighbour is 0.14, the upper one.
        QCOMPARE(roundHalfEven2(0.125), 0.12);
        QCOMPARE(roundHalfEven2(0.135), 0.14);
        // The defaults keep the right edge of the paper: 675 × 208.7 / 1000.
        Geometry g;
        // The product is 140.87, so the result is rounded to 141 and not cut to 140. The standard
        // label geometry has a right margin of 5.2 and comes out narrower, at 137.
        QCOMPARE(labelBarcodeWidth(g), 141);
        QCOMPARE(labelBarcodeWidth(l), 137);
    }

    void printProblems_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("spacing");
        // An empty text means the geometry can be printed; otherwise it is a part of the message
        // that printProblem must return.
        QTest::addColumn<QString>("names");
        QTest::newRow("defaults") << 5 << 19.05 << 0.0 << QString();
        QTest::newRow("no column") << 0 << 19.05 << 0.0 << QStringLiteral("Nº colunas");
        QTest::newRow("negative columns") << -2 << 19.05 << 0.0 << QStringLiteral("Nº colunas");
        QTest::newRow("zero row") << 5 << 0.0 << 0.0 << QStringLiteral("Altura (mm)");
        // The height of 10 is valid by itself, but 10 + (-10) leaves 0 mm from one row to the
        // next. The message must name the rows, not the height.
        QTest::newRow("spacing eats the row") << 5 << 10.0 << -10.0 << QStringLiteral("Linhas");
    }
    void printProblems()
    {
        QFETCH(int, columns);
        QFETCH(double, height);
        QFETCH(double, spacing);
        QFETCH(QString, names);
        // The fields not set here keep the defaults of Geometry, so a problem can be traced to the
        // three values of the data row.
        Geometry g;
        g.colCount = columns;
        g.height = height;
        g.linSpacing = spacing;
        const QString problem = printProblem(g);
        if (names.isEmpty())
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        else
            QVERIFY2(problem.contains(names), qPrintable(problem));
    }

    // Defaults go only into empty columns; saving writes the geometry alone, so a term
    // number another workstation took in between stays taken.
    void geometryKeepsTheRestOfTheRow()
    {
        // Three columns keep a value: PHeight 280, LinSpacing 2.5 and imprimeNome 'N'. They must
        // survive fillDefaults, while the empty PWidht and ColCount must come back as 210 and 5.
        QVERIFY(tdb->exec("UPDATE numeros SET PWidht = NULL, PHeight = 280, ColCount = NULL, Height = NULL, "
                          "Width = NULL, EtqLinhas = NULL, ColSpacing = NULL, LinSpacing = 2.5, PTop = NULL, "
                          "PLeft = NULL, PRight = NULL, PBottom = NULL, imprimeCodi = NULL, imprimeNome = 'N'"));
        QVERIFY(fillDefaults(tdb->db()));
        Geometry g;
        QVERIFY(readGeometry(tdb->db(), &g));
        QCOMPARE(g.pWidht, 210);
        QCOMPARE(g.pHeight, 280);
        QCOMPARE(g.linSpacing, 2.5);
        QCOMPARE(g.colCount, 5);
        // fillDefaults leaves imprimeCodi NULL, as the count below confirms, and a NULL there
        // still means that the code is printed. The stored 'N' turns the name off.
        QVERIFY(g.showCode());
        QVERIFY(!g.showName());
        QCOMPARE(tdb->count("numeros", "imprimeCodi IS NULL"), 1);

        // g was read before the second connection takes a number, so it stands for a panel left
        // open meanwhile. If before is 41, the counter must read 42 after the save; writing back a
        // whole row read earlier would return it to 41 and hand out the same number twice.
        const int before = counters::peek(tdb->db(), QStringLiteral("NumeroResp")).value;
        const QSqlDatabase other = tdb->connect(QStringLiteral("other"));
        QVERIFY(counters::take(other, QStringLiteral("NumeroResp")).ok);
        g.colCount = 3;
        g.imprimeNome = QStringLiteral("S");
        QVERIFY(saveGeometry(tdb->db(), g));
        QCOMPARE(counters::peek(tdb->db(), QStringLiteral("NumeroResp")).value, before + 1);
        // Reading into a fresh object shows that the new column count and 'S' reached the table
        // and that the remaining geometry came back as it was saved.
        Geometry again;
        QVERIFY(readGeometry(tdb->db(), &again));
        QCOMPARE(again, g);
    }

    void lookUps_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("tool padded") << int(LabelKind::Ferramenta) << "12" << "00000012" << "Alicate universal" << "";
        QTest::newRow("same code, EPI") << int(LabelKind::Epi) << "12" << "00000012" << "Luva de raspa" << "";
        QTest::newRow("misc") << int(LabelKind::Diversos) << "7" << "00000007" << "Pilha AA" << "";
        QTest::newRow("empty box is 00000000") << int(LabelKind::Ferramenta) << "" << "00000000" << ""
                                               << "Ferramenta não cadastrada!";
        QTest::newRow("EPI missing") << int(LabelKind::Epi) << "99" << "00000099" << "" << "EPI não cadastrado!";
        QTest::newRow("misc missing") << int(LabelKind::Diversos) << "99" << "00000099" << ""
                                      << "Item não cadastrado!";
        // Employee numbers are looked up as typed.
        QTest::newRow("employee as typed") << int(LabelKind::Empregados) << "123" << "123" << "Ana Souza" << "";
        QTest::newRow("employee padded") << int(LabelKind::Empregados) << "00000123" << "00000123" << "Bruno Lima"
                                         << "";
        QTest::newRow("employee missing") << int(LabelKind::Empregados) << "77" << "77" << ""
                                          << "Empregado não cadastrado!";
        // Free text is accepted without a registry entry: the code comes back as typed, and the
        // name is a single blank, not an empty string.
        QTest::newRow("free text") << int(LabelKind::Avulsa) << "ABC-1" << "ABC-1" << " " << "";
    }
    void lookUps()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        const Lookup r = lookUp(tdb->db(), LabelKind(kind), typed);
        // The data has no column for found; an empty message stands for success. The code is
        // compared on failure too, because a missing "99" must still come back padded as 00000099.
        QCOMPARE(r.found, message.isEmpty());
        QCOMPARE(r.code, code);
        QCOMPARE(r.name, name);
        QCOMPARE(r.message, message);
    }

    void queueAddsAndRemoves()
    {
        QVERIFY(addCopies(tdb->db(), {0, "E", "00000012", "Luva de raspa"}, 3));
        QVERIFY(addCopies(tdb->db(), {0, "F", "00000012", "Alicate universal"}, 2));
        // A negative number of copies is not an error: the call succeeds and adds no row. The
        // queue therefore holds 3 + 2 + 0 + 1 = 6 labels.
        QVERIFY(addCopies(tdb->db(), {0, "F", "00000013", "Outro"}, -1));
        QVERIFY(addCopies(tdb->db(), {0, "A", "LIVRE", "Texto"}, 1));
        QVector<Label> q = queue(tdb->db());
        QCOMPARE(q.size(), 6);
        QCOMPARE(q.at(0).tipo, QStringLiteral("E"));
        QVERIFY(q.at(0).numero < q.at(5).numero);
        // Every copy of the code under that kind; the tool with the same code stays.
        QCOMPARE(removeLabel(tdb->db(), "00000012", "E"), 3);
        q = queue(tdb->db());
        QCOMPARE(q.size(), 3);
        QCOMPARE(tdb->count("barrassai", "Codigo = '00000012' AND Tipo = 'F'"), 2);
        QVERIFY(clearQueue(tdb->db()));
        QCOMPARE(tdb->count("barrassai"), 0);
    }

    void multipleSelection()
    {
        // Ana comes first although her number '123' sorts after the zero-padded ones as text, so
        // the list does not follow the number.
        const QVector<Label> employees = selectable(tdb->db(), LabelKind::Empregados);
        QCOMPARE(employees.size(), 3);
        QCOMPARE(employees.at(0).nome, QStringLiteral("Ana Souza"));
        QCOMPARE(employees.at(0).tipo, QStringLiteral("R"));
        QVERIFY(selectable(tdb->db(), LabelKind::Avulsa).isEmpty());
        // Each of the three employees is queued twice, which makes 6 rows.
        QVERIFY(addMany(tdb->db(), employees, 2));
        QCOMPARE(tdb->count("barrassai", "Tipo = 'R'"), 6);
        QCOMPARE(tdb->count("barrassai", "Codigo = '00000200' AND Nome = 'Carla Dias'"), 2);
    }

    // A failing row leaves the queue as it was.
    void addingIsAllOrNothing()
    {
        QVector<Label> many;
        for (int i = 0; i < 1200; ++i)
            many.push_back({0, "R", QString::number(i).rightJustified(8, '0'), "Nome"});
        // The bad row stands at index 1100, so a large number of good rows come before it. They
        // must be undone as well, and since init emptied the table, the count has to be 0.
        many[1100].codigo = QStringLiteral("123456789"); // longer than the column
        QString error;
        QVERIFY(!addMany(tdb->db(), many, 1, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(tdb->count("barrassai"), 0);
    }

    void tagList()
    {
        // The result stays text, so the leading zeros of 0012 are kept. A number without digits
        // gives an empty string.
        QCOMPARE(soNumeros(QStringLiteral("PAT-0012/A")), QStringLiteral("0012"));
        QCOMPARE(soNumeros(QStringLiteral("ABC")), QString());
        const QString fifty = QStringLiteral("ABCDEFGHIJKLMNOPQRST") + QStringLiteral("abcdefghijklmnopqrst")
                              + QStringLiteral("0123456789");
        // The 50 characters are cut after 20 and 40, and the last line takes the 10 that are left.
        QCOMPARE(tagNameLines(fifty), (QStringList{fifty.mid(0, 20), fifty.mid(20, 20), QStringLiteral("0123456789")}));

        const QStringList units = assetNumbers(tdb->db(), TagKind::Epi, QStringLiteral("00000300"));
        QCOMPARE(units, (QStringList{"0002", "PAT-0012/A", "PAT-0013/A"}));
        QVERIFY(assetNumbers(tdb->db(), TagKind::Ferramenta, QStringLiteral("00000300")).isEmpty());
        TagList list;
        // Three units twice make 6 tags, and the single one below brings the list to 7. The last
        // argument decides whether a number is reduced to its digits: PAT-0012/A becomes 0012
        // here, while X-1 stays whole.
        list.add("00000300", units, "Capacete aba frontal", 2, true);
        list.add("00000012", {"X-1"}, "Alicate", 1, false);
        QCOMPARE(list.size(), 7);
        // Alicate was added last but stands first, so the list is kept in order and not in
        // sequence of adding. After it come the copies in pairs: 0002 at 1 and 2, 0012 at 3 and 4.
        QCOMPARE(list.tags().at(0).nome, QStringLiteral("Alicate"));
        QCOMPARE(list.tags().at(0).patrimonio, QStringLiteral("X-1"));
        QCOMPARE(list.tags().at(1).patrimonio, QStringLiteral("0002"));
        QCOMPARE(list.tags().at(3).patrimonio, QStringLiteral("0012"));
        // Removal goes by position and takes one tag, leaving other copies of the same unit in
        // place.
        list.removeAt(0);
        QCOMPARE(list.size(), 6);

        const ItemLookup found = lookUpItem(tdb->db(), TagKind::Epi, QStringLiteral("300"));
        QVERIFY(found.found);
        QCOMPARE(found.code, QStringLiteral("00000300"));
        QVERIFY(!lookUpItem(tdb->db(), TagKind::Diversos, QStringLiteral("300")).found);
        QCOMPARE(missingTypedMessage(TagKind::Diversos), QStringLiteral("Código de item, não localizado"));
    }

    // Printed sheets decode to the queued codes and the tag values, over pages.
    void sheetsDecode()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("zbarimg or pdftoppm missing");
        QTemporaryDir dir;
        QVector<Label> labels;
        QStringList expected;
        for (int i = 0; i < 80; ++i) { // 75 on a page: a second page
            // The codes run from 00001000 to 00003923 in steps of 37, so no two labels share a
            // value and a lost label shows up as a missing one.
            const QString code = QString::number(1000 + i * 37).rightJustified(8, QLatin1Char('0'));
            labels.push_back({i, "E", code, QStringLiteral("Etiqueta %1").arg(i)});
            expected << code;
        }
        labels.push_back({99, "A", "AB-123", "Avulsa"}); // letters and an odd count of digits
        expected << QStringLiteral("AB-123");
        expected.sort();
        const Geometry g = standardForLabels();
        report::PreparedReport prepared(labelSheet(g, labels));
        int pages = 0;
        QString error;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        QVERIFY2(report::savePdf(prepared, pdf, &error, &pages), qPrintable(error));
        QCOMPARE(pages, 2);
        QCOMPARE(decodedValues(pdf, dir), expected);

        QTemporaryDir tagDir;
        TagList tags;
        // The name has 45 characters, and the barcodes must stay readable next to it. With the
        // flag set, the two numbers are printed as 0012 and 0002; the tag added below without it
        // keeps PAT-0013/A in full.
        tags.add("00000300", {"PAT-0012/A", "0002"}, "Capacete aba frontal com nome comprido demais", 1, true);
        tags.add("00000300", {"PAT-0013/A"}, "Capacete", 1, false);
        report::PreparedReport tagPrepared(tagSheet(standardForTags(), tags.tags()));
        const QString tagPdf = tagDir.filePath(QStringLiteral("tags.pdf"));
        QVERIFY2(report::savePdf(tagPrepared, tagPdf, &error, &pages), qPrintable(error));
        QCOMPARE(pages, 1);
        QCOMPARE(decodedValues(tagPdf, tagDir), (QStringList{"0002", "0012", "PAT-0013/A"}));
    }
};

QTEST_MAIN(TestLabels)
#include "test_labels.moc"
