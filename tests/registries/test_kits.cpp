// Kits against the real database: the lists of MontaKit (groups, the literal "%"),
// lines keyed by kit, code and kind of EPI line, add and remove with their rights,
// rename and delete in one transaction, and the reports' totals read back from PDF.
#include "data/Db.h"
#include "data/module/Calculated.h"
#include "platform/report/Renderer.h"
#include "registries/kits/KitReports.h"
#include "registries/kits/Kits.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::kits;

// Exercises Kits on a small fixed set of kits, EPIs, one EPI group, tools and supplies that init()
// writes afresh, so the tests share a database but not their rows. Writes go through Kits and are
// mostly checked by counting in the tables themselves, so a wrong read cannot hide a wrong write.
// Items are named by their list text, such as "00000005 Alicate", which Entry::parse turns into an
// entry. The last test follows the values through the report into a PDF and reads them back with
// the external program pdftotext, which must be installed.
class TestKits : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // content.
    QStringList texts(const QList<Entry> &l)
    {
        QStringList out;
        for (const Entry &e : l)
            out << e.text();
        return out;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    // Qt Test calls this before each test function and again before each data row, so counts
    // always start from these rows and no kit has lines yet.
    void init()
    {
        QVERIFY(tdb->truncate({"kitferramentas", "descricaokit", "kit_epi", "kit_insumos", "itens", "epi", "insumos",
                               "grupoepi", "aquisicoes", "comprainsumos"}));
        QVERIFY(tdb->exec("INSERT INTO kitferramentas (Kit) VALUES ('ELETRICISTA'), ('PEDREIRO')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('00000001', 'Luva 100% algodão', 10), "
                          "('00000002', 'Capacete', 30)"));
        // The group deliberately has the code of the glove, 00000001, so that code alone cannot
        // identify a kit line.
        QVERIFY(tdb->exec("INSERT INTO grupoepi (codigo, grupo, valor) VALUES ('00000001', 'Botas', 80)"));
        // Alicate has a base value of 25; Chave has 0, which makes its value come from the
        // purchases below, where the later one costs 9.
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, UnitBase) VALUES ('00000005', 'Alicate', 25), ('00000006', 'Chave', 0)"));
        QVERIFY(tdb->exec("INSERT INTO aquisicoes (Item, Tipo, Data, ValUnitario, Qtdade) VALUES "
                          "('00000006', 'F', '2026-01-10', 7, 1), ('00000006', 'F', '2026-03-10', 9, 1)"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, UnitBase) VALUES ('00000009', 'Fita isolante', 4.5)"));
    }

    // An EPI and a group with one code are two lines; adding one never writes the other.
    void epiAndGroupWithOneCode()
    {
        Kits k(tdb->db());
        Lists l = k.montaKit(Kind::EPI, "ELETRICISTA", "");
        // The order is by name across EPIs and groups together: Botas, Capacete, Luva. The suffix
        // (GRUPO) is what separates the group from the EPI with the same code.
        QCOMPARE(texts(l.left), (QStringList{"00000001 Botas (GRUPO)", "00000002 Capacete", "00000001 Luva 100% algodão"}));
        QVERIFY(k.add(Kind::EPI, "ELETRICISTA", Entry::parse("00000001 Botas (GRUPO)"), 1, true).ok());
        QVERIFY(k.add(Kind::EPI, "ELETRICISTA", Entry::parse("00000001 Luva 100% algodão"), 2, true).ok());
        QVERIFY(k.add(Kind::EPI, "ELETRICISTA", Entry::parse("00000001 Luva 100% algodão"), 4, true).ok()); // again: the same line
        QCOMPARE(tdb->count("kit_epi"), 2);
        QCOMPARE(tdb->count("kit_epi", "tipo = 'G' AND Quantidade = 1"), 1);
        // The second add replaces the quantity: 2 becomes 4, not 6. A plain EPI line has a NULL
        // tipo, which SQL matches with IS NULL and never with a comparison such as tipo <> 'G'.
        QCOMPARE(tdb->count("kit_epi", "tipo IS NULL AND Quantidade = 4"), 1);
        QCOMPARE(k.quantity(Kind::EPI, "ELETRICISTA", Entry::parse("00000001 Botas (GRUPO)")), 1.0);
        // The right list holds what is in the kit and the left list what can still be added, so
        // the two added entries have moved across and only Capacete remains.
        l = k.montaKit(Kind::EPI, "ELETRICISTA", "");
        QCOMPARE(texts(l.right), (QStringList{"00000001 Botas (GRUPO)", "00000001 Luva 100% algodão"}));
        QCOMPARE(texts(l.left), (QStringList{"00000002 Capacete"}));
        // Removal must also go by tipo; by code alone it would take the glove's line too.
        QCOMPARE(k.remove(Kind::EPI, "ELETRICISTA", Entry::parse("00000001 Botas (GRUPO)"), true).outcome, Result::Done);
        QCOMPARE(tdb->count("kit_epi", "tipo IS NULL"), 1);
        QCOMPARE(tdb->count("kit_epi", "tipo = 'G'"), 0);
    }

    void filterAndRefusals_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("percent is literal") << "100%" << QStringList{"00000001 Luva 100% algodão"};
        // The text sits in the middle of Capacete, so a match at the start of the name would not
        // be enough.
        QTest::newRow("lower case anywhere") << "pac" << QStringList{"00000002 Capacete"};
        // As a LIKE wildcard the underscore would match all three seeded entries; the empty list
        // shows that it is taken as a plain character.
        QTest::newRow("underscore literal") << "_" << QStringList{};
    }
    void filterAndRefusals()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, left);
        Kits k(tdb->db());
        QCOMPARE(texts(k.montaKit(Kind::EPI, "PEDREIRO", filter).left), left);
        // The last argument is the right to change the kit. The refusals do not depend on the
        // filter, so they simply run again for each data row.
        QCOMPARE(k.add(Kind::Insumo, "PEDREIRO", Entry::parse("00000009 Fita isolante"), 1, false).outcome, Result::NotAllowed);
        QCOMPARE(k.add(Kind::Insumo, "", Entry::parse("00000009 Fita isolante"), 1, true).outcome, Result::NoKit);
        // A kit name that is not in kitferramentas gets the same answer as an empty one, so no
        // line can be stored for a kit that does not exist.
        QCOMPARE(k.add(Kind::Insumo, "SEM KIT", Entry::parse("00000009 Fita isolante"), 1, true).outcome, Result::NoKit);
        QCOMPARE(tdb->count("kit_insumos"), 0);
    }

    // A rename moves the four tables, or nothing when the name is used; deleting a
    // kit removes its lines of every kind.
    void renameAndDelete()
    {
        Kits k(tdb->db());
        QVERIFY(k.add(Kind::Ferramenta, "ELETRICISTA", Entry::parse("00000005 Alicate"), 1, true).ok());
        QVERIFY(k.add(Kind::EPI, "ELETRICISTA", Entry::parse("00000002 Capacete"), 1, true).ok());
        QVERIFY(k.add(Kind::Insumo, "ELETRICISTA", Entry::parse("00000009 Fita isolante"), 3, true).ok());
        // The name is taken already as PEDREIRO, so names must be compared without regard to case.
        // The three lines, one in each table, must stay under the old name.
        QCOMPARE(k.rename("ELETRICISTA", "pedreiro").outcome, Result::Duplicate);
        QCOMPARE(tdb->count("descricaokit", "NomeKit = 'ELETRICISTA'") + tdb->count("kit_epi", "NomeKit = 'ELETRICISTA'")
                     + tdb->count("kit_insumos", "NomeKit = 'ELETRICISTA'"),
                 3);
        // Given in lower case, the new name is then looked up, and later removed, as ELETRICISTA
        // II.
        QCOMPARE(k.rename("ELETRICISTA", "eletricista ii").outcome, Result::Done);
        QCOMPARE(tdb->count("kitferramentas", "Kit = 'ELETRICISTA II'"), 1);
        QCOMPARE(tdb->count("descricaokit", "NomeKit = 'ELETRICISTA II'") + tdb->count("kit_epi", "NomeKit = 'ELETRICISTA II'")
                     + tdb->count("kit_insumos", "NomeKit = 'ELETRICISTA II'"),
                 3);
        QCOMPARE(k.create("Pedreiro").outcome, Result::Duplicate);
        QCOMPARE(k.removeKit("ELETRICISTA II").outcome, Result::Done);
        // Only PEDREIRO is left, and it never had lines, so the line tables must be empty.
        QCOMPARE(tdb->count("kitferramentas"), 1);
        QCOMPARE(tdb->count("descricaokit") + tdb->count("kit_epi") + tdb->count("kit_insumos"), 0);
    }

    // Two purchases on the newest date: the kit line takes the same one as the catalogue
    // (the highest Contador), whichever was stored first.
    void lastPurchaseTieAsTheCatalogue()
    {
        // Both rows are newer than the purchases from init(). The row with the lower Contador is
        // stored last, so taking the last one stored would give 5 instead of 11.
        QVERIFY(tdb->exec("INSERT INTO aquisicoes (Contador, Item, Tipo, Data, ValUnitario, Qtdade) VALUES "
                          "(90, '00000006', 'F', '2026-05-02', 11, 1), (80, '00000006', 'F', '2026-05-02', 5, 1)"));
        Kits k(tdb->db());
        QVERIFY(k.add(Kind::Ferramenta, "PEDREIRO", Entry::parse("00000006 Chave"), 1, true).ok());
        const QList<Line> tools = k.lines(Kind::Ferramenta, QString(), false);
        QCOMPARE(tools.size(), 1);
        QCOMPARE(tools.at(0).valor, 11.0);
        QCOMPARE(dm::calc::ultimoValor(tdb->db(), 'F', QStringLiteral("00000006")), 11.0);
    }

    // Line values: UnitBase, else the last purchase; the grand total over every kit,
    // read back from the PDF.
    void grandTotalInPdf()
    {
        Kits k(tdb->db());
        QVERIFY(k.add(Kind::Ferramenta, "ELETRICISTA", Entry::parse("00000005 Alicate"), 2, true).ok());   // 50
        QVERIFY(k.add(Kind::Ferramenta, "PEDREIRO", Entry::parse("00000006 Chave"), 1, true).ok());        // 9
        QVERIFY(k.add(Kind::EPI, "PEDREIRO", Entry::parse("00000001 Botas (GRUPO)"), 2, true).ok());       // 160
        QVERIFY(k.add(Kind::EPI, "PEDREIRO", Entry::parse("00000002 Capacete"), 1, true).ok());            // 30
        QVERIFY(k.add(Kind::Insumo, "ELETRICISTA", Entry::parse("00000009 Fita isolante"), 10, true).ok()); // 45
        const QList<Line> tools = k.lines(Kind::Ferramenta, QString(), false);
        QCOMPARE(tools.size(), 2);
        // The empty kit name asks for the lines of every kit; the second is PEDREIRO's Chave,
        // valued at the later purchase of 9 and not the earlier 7.
        QCOMPARE(tools.at(1).valor, 9.0);
        double total = 0;
        report::Report r = groupedReport(tools, k.lines(Kind::EPI, QString(), true), k.lines(Kind::Insumo, QString(), false), &total);
        // 50 + 9 + 160 + 30 + 45 = 294; the group counts with its own valor, 2 x 80. groupedReport
        // hands the sum back through the pointer.
        QCOMPARE(total, 294.0);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("kits.pdf");
        // The report is moved into the prepared one, so r must not be used after this.
        report::PreparedReport prepared(std::move(r));
        QVERIFY(report::savePdf(prepared, pdf));
        // The temporary folder disappears at the end of the test, so a copy is kept when the
        // variable names a folder. QFile::copy does not overwrite, so an older kits.pdf there
        // stays as it was.
        if (const QString shots = qEnvironmentVariable("TAVELMOR_SHOTS"); !shots.isEmpty())
            QFile::copy(pdf, shots + QStringLiteral("/kits.pdf"));
        QProcess p;
        // With -layout a label and its amount stay on one text line, which the search for the
        // total relies on; the final "-" sends the text to standard output.
        p.start("pdftotext", {"-layout", pdf, "-"});
        // Also false when the program cannot be started, so a machine without pdftotext fails
        // here.
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("Total do Kit em R$ 294.00"), qPrintable(text));
        QVERIFY(text.contains("Total do Kit de EPI R$"));
        QVERIFY(text.contains("Total do Kit de itens diversos R$"));
        QVERIFY(text.contains("KIT DE FERRAMENTAS"));
        QVERIFY(text.contains("Padrão (kit): PEDREIRO"));
    }
};

QTEST_MAIN(TestKits)
#include "test_kits.moc"
