// The asset register: which units the listing keeps (status boxes, groupings that
// need a holder, the exact material type, a single item), the holder's block, the
// grouping's order, the export's columns and the printed report.
#include "maintenance/reports/AssetRegister.h"
#include "maintenance/reports/AssetRegisterWindow.h"
#include "platform/report/Renderer.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::maintenance;

// Checks the asset register against one small database that initTestCase seeds and the later slots
// share, none of them issuing SQL of its own. The four seeded units are chosen so that each state
// under test has a unit: two in use, one free, one in maintenance. Filter settings go in as an
// AssetFilter, filtra turns them into rows, and those rows are then sorted, printed to PDF and
// read back as text. The last slot drives the same listing through the window, where the messages
// raised are read from a scripted prompt. A new unit in the seed changes nearly every expected
// list.
class TestAssetRegister : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Reduces the filtered rows to their asset numbers in the order filtra returned them, so a
    // comparison with the result checks the order as well as the selection.
    QStringList listed(const AssetFilter &f)
    {
        QStringList out;
        for (const AssetRow &r : AssetRegister(tdb->db()).filtra(f))
            out << r.patrimonio;
        return out;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        // A failed check here makes Qt Test skip the remaining test slots, so they can rely on the
        // database being open and seeded.
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // The two material types differ only in the case of the first letter. That difference is
        // what the "material type exact" row relies on to keep the hammer out.
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, TipoMaterial) VALUES ('10000001', 'Furadeira', 'Elétrico'), "
                          "('10000002', 'Martelo', 'elétrico')"));
        // F-2 gets no movement below, which makes it the free unit. The guarantee on F-1 is read
        // back in holderBlockAndOrder.
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, Descricao, Garantia) VALUES "
                          "('10000001', 'F-1', 'Azul', '12 meses'), ('10000001', 'F-2', '', ''), "
                          "('10000001', 'F-3', '', ''), ('10000002', 'M-1', '', '')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Empresa, Nome, Cargo, Setor, Contrato, Turma, "
                          "Supervisores, Encarregado) VALUES ('00000042', '001', 'Maria', 'Soldador', 'Solda', 'C-1', "
                          "'Obras', 'Paulo', 'José')"));
        // F-1 in use by Maria; F-3 at a firm; M-1 held by someone who is no employee.
        QVERIFY(tdb->exec("INSERT INTO envioferramenta (Codigo, Patrimonio, Data, Hora, Matricula, Contrato) VALUES "
                          "('10000001', 'F-1', '2026-01-10', '08:00', '00000042', 'C-1'), "
                          "('10000002', 'M-1', '2026-01-11', '08:00', '00000099', 'C-1')"));
        QVERIFY(tdb->exec("INSERT INTO manutencao (Codigo, Patrimonio, Tipo, Quantidade, DataEntrada, Hora) VALUES "
                          "('10000001', 'F-3', 'F', 1, '2026-02-01', '09:00')"));
        QVERIFY(tdb->exec("INSERT INTO tipomaterial (Tipo) VALUES ('Elétrico'), ('Manual')"));
    }
    void cleanupTestCase() { tdb.reset(); }

    // The unticked number is an index into AssetFilter::status. From the seed, 0 drops F-1 and M-1
    // (in use), 2 drops F-2 (free) and 3 drops F-3 (in maintenance). Index 5, the sale box, drops
    // nothing, since it has no effect on tools.
    void listing_data()
    {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<int>("unticked"); // a status box, -1 none
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("item"); // empty: every item
        QTest::addColumn<QStringList>("expected");
        // The table columns are plain int, so the enum values are cast here and cast back in
        // listing().
        const int codigo = int(AssetGrouping::Codigo), cargo = int(AssetGrouping::Cargo),
                  nomeItem = int(AssetGrouping::NomeItem);
        const QString todos = QStringLiteral("Todos os tipos de material");
        QTest::newRow("every unit") << codigo << -1 << todos << "" << QStringList{"F-1", "F-2", "F-3", "M-1"};
        QTest::newRow("Em uso unticked") << codigo << 0 << todos << "" << QStringList{"F-2", "F-3"};
        QTest::newRow("Em manutenção unticked") << codigo << 3 << todos << "" << QStringList{"F-1", "F-2", "M-1"};
        QTest::newRow("À disposição unticked") << codigo << 2 << todos << "" << QStringList{"F-1", "F-3", "M-1"};
        QTest::newRow("Venda is for misc only") << codigo << 5 << todos << "" << QStringList{"F-1", "F-2", "F-3", "M-1"};
        // F-2 and F-3 have no loan row and fall out. M-1 stays although its holder, 00000099, is
        // not in empregados: having a loan is enough.
        QTest::newRow("a holder grouping needs a holder") << cargo << -1 << todos << "" << QStringList{"F-1", "M-1"};
        QTest::newRow("tools by item name need none") << nomeItem << -1 << todos << ""
                                                      << QStringList{"F-1", "F-2", "F-3", "M-1"};
        QTest::newRow("material type exact") << codigo << -1 << "Elétrico" << "" << QStringList{"F-1", "F-2", "F-3"};
        QTest::newRow("a type named Todos is off") << codigo << -1 << "Todosx" << ""
                                                   << QStringList{"F-1", "F-2", "F-3", "M-1"};
        QTest::newRow("single item") << codigo << -1 << todos << "10000002" << QStringList{"M-1"};
        QTest::newRow("single item, empty code") << codigo << -1 << todos << " " << QStringList{};
    }
    void listing()
    {
        QFETCH(int, grouping);
        QFETCH(int, unticked);
        QFETCH(QString, tipo);
        QFETCH(QString, item);
        QFETCH(QStringList, expected);
        AssetFilter f;
        f.grouping = AssetGrouping(grouping);
        // With -1 the boxes keep their defaults, which the "every unit" row shows to be ticked.
        if (unticked >= 0)
            f.status[unticked] = false;
        f.tipoMaterial = tipo;
        f.todosItens = item.isEmpty();
        f.codigo = item;
        QCOMPARE(listed(f), expected);
    }

    // Follows one set of rows from the filter through the sort to the printed page, so the steps
    // must stay in this order: the checks on rows[0] before the sort concern F-1, and after it
    // M-1.
    void holderBlockAndOrder()
    {
        AssetFilter f;
        f.grouping = AssetGrouping::Empregado;
        QVector<AssetRow> rows = AssetRegister(tdb->db()).filtra(f);
        // Checked before any indexing, because the lines below read rows[0] and rows[1] directly.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].status, QStringLiteral("Em uso"));
        QCOMPARE(rows[0].nome, QStringLiteral("Maria"));
        QCOMPARE(rows[0].supervisores, QStringLiteral("Paulo"));
        QCOMPARE(rows[0].data, QDate(2026, 1, 10));
        QCOMPARE(rows[0].garantia, QStringLiteral("12 meses"));
        // A holder who is not an employee: listed with an empty block.
        QVERIFY(rows[1].matricula.isEmpty());
        QVERIFY(rows[1].nome.isEmpty());
        AssetRegister::sort(rows, AssetGrouping::Empregado);
        QCOMPARE(rows[0].patrimonio, QStringLiteral("M-1")); // the empty name first
        // The lambda gives either the text of the printed PDF or the error from savePdf, so a
        // failed save shows up in the message of the first check on t. The output argument "-"
        // makes pdftotext write to standard output, and the text is read before the temporary
        // folder goes away with the lambda.
        const QString t = [&] {
            report::PreparedReport p(AssetRegister::buildReport(rows, AssetGrouping::Cargo, "Todos os tipos de material"));
            QTemporaryDir dir;
            QString err;
            const QString pdf = dir.filePath("r.pdf");
            if (!report::savePdf(p, pdf, &err))
                return err;
            QProcess pr;
            pr.start("pdftotext", {"-layout", pdf, "-"});
            pr.waitForFinished(30000);
            return QString::fromUtf8(pr.readAllStandardOutput());
        }();
        QVERIFY2(t.contains("REGISTRO DE PATRIMÔNIO"), qPrintable(t));
        QVERIFY(t.contains("Tipo de material: Todos os tipos de material"));
        QVERIFY(t.contains("CARGO: Soldador"));
        QCOMPARE(AssetRegister::reportName(AssetGrouping::NomeItem), QStringLiteral("Relato"));
        QCOMPARE(AssetRegister::reportName(AssetGrouping::Gerencia), QStringLiteral("Turma"));
    }

    // The grouping's order is the server's: "Ângela" among the A's, "ÉRICA" before "Fabio".
    void orderAsTheServer()
    {
        QVector<AssetRow> rows;
        int n = 0;
        // The names get P-1 to P-6 in this sequence. By plain code points "bruno" and "ÉRICA"
        // would land after "Fabio", so the expected order needs case and accents ignored. "ÉRICA"
        // (P-2) and "Erica  " (P-6) then count as equal, trailing blanks included, and P-2 comes
        // first.
        for (const char *nome : {"Fabio", "ÉRICA", "bruno", "Ângela", "Alberto", "Erica  "}) {
            AssetRow r;
            r.nome = QString::fromUtf8(nome);
            r.codigo = QStringLiteral("10000001");
            r.patrimonio = QStringLiteral("P-%1").arg(++n);
            rows << r;
        }
        AssetRegister::sort(rows, AssetGrouping::Empregado);
        QStringList order;
        for (const AssetRow &r : rows)
            order << r.nome.trimmed();
        // Equal names keep their asset numbers' order.
        QCOMPARE(order, (QStringList{"Alberto", "Ângela", "bruno", "ÉRICA", "Erica", "Fabio"}));
    }

    void exportColumns_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("columns");
        QTest::newRow("tools") << "F" << 14;
        QTest::newRow("EPIs") << "E" << 14;
        QTest::newRow("misc") << "I" << 10;
    }
    // Headings and row cells are built by separate calls, so both are held to the same count; a
    // column added to one alone would shift the sheet. A default AssetRow shows that the width
    // does not depend on the data.
    void exportColumns()
    {
        QFETCH(QString, kind);
        QFETCH(int, columns);
        // The result of fromLetter is dereferenced unchecked, so the data rows must use letters it
        // knows.
        const ItemKind &k = *itemkind::fromLetter(kind);
        QCOMPARE(AssetRegister::exportHeadings(k).size(), columns);
        QCOMPARE(AssetRegister::exportRow(AssetRow{}, k).size(), columns);
    }

    // The steps build on each other: unticking "all items" opens the code field, an empty code
    // lists nothing, an unknown code is reported and cleared, and a known one fills in the name
    // and the filter.
    void windowSingleItemAndNothingListed()
    {
        test::ScriptedPrompt prompt;
        AssetRegisterWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm56"));
        QVERIFY(!w.codeField()->isEnabled());
        w.allItems()->setChecked(false);
        QVERIFY(w.codeField()->isEnabled());
        QVERIFY(!w.imprimir()); // no code: nothing listed
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Não existem itens para a seleção"));
        w.codeField()->setText("99");
        // setText does not emit editingFinished, so the signal that triggers the lookup is raised
        // by hand.
        emit w.codeField()->editingFinished();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Ferramenta não cadastrada!"));
        QVERIFY(w.codeField()->text().isEmpty());
        w.codeField()->setText("10000002");
        emit w.codeField()->editingFinished();
        QCOMPARE(w.nameField()->text(), QStringLiteral("Martelo"));
        QCOMPARE(w.currentFilter().codigo, QStringLiteral("10000002"));
        // Another kind resets the single item.
        w.kinds()->button(1)->click();
        QVERIFY(w.allItems()->isChecked());
        QVERIFY(w.codeField()->text().isEmpty());
    }
};

QTEST_MAIN(TestAssetRegister)
#include "test_assetregister.moc"
