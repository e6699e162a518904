// The inventory against the real database: one item at three locations in the
// "Geral" and per-location modes with equal summaries, the held and maintenance
// quantities of each location, the filters on the catalogue, the colour rule.
#include "data/Db.h"
#include "data/ItemKind.h"
#include "platform/report/Renderer.h"
#include "shell/session/Session.h"
#include "stock/inventory/InventoryWindow.h"
#include "stock/inventory/StockInventory.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>
#include <memory>

using namespace tav;

// Seeds the tables once and compares what StockInventory builds from them with quantities worked
// out by hand. Each test sets up an InventoryInputs, calls build and reads rows(), and the report
// and the spreadsheet are then made from that same inventory. The tests share the rows written by
// initTestCase, so a changed seed value moves the expected numbers in several of them. The last
// test also opens the window, which works on the shared session.
class TestInventory : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // A failed check leaves just this helper, not its caller. The test still counts as failed, and
    // Qt Test runs no test function after a failed initTestCase.
    void run(const QString &sql)
    {
        db::Query q(tdb->db());
        QVERIFY2(q.run(sql), qPrintable(q.lastError().text() + sql));
    }
    // Values, not quantities: each field adds up price times quantity over a set of rows.
    struct Sums {
        double estoque = 0, manut = 0, poder = 0, geral = 0;
    };
    // Worked out from the rows alone, so the two modes can be compared without the report. EPI 1
    // gives 2 x 10 = 20 of estoque as one Geral row, and 4 + 6 + 10 + 0 = 20 as its four location
    // rows.
    static Sums sums(const QVector<InventoryRow> &rows)
    {
        Sums s;
        for (const InventoryRow &r : rows) {
            s.estoque += r.precoBase * r.qtEstoque;
            s.manut += r.precoBase * r.qtManutencao;
            s.poder += r.precoBase * r.qtPoder;
            s.geral += r.precoBase * r.total();
        }
        return s;
    }
    // The pointer leads into the vector passed in, so it holds good while that vector lives
    // unchanged. It is null when no row has both the code and the location.
    const InventoryRow *find(const QVector<InventoryRow> &rows, const QString &code, const QString &local)
    {
        for (const InventoryRow &r : rows)
            if (r.codigo == code && r.localizacao == local)
                return &r;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // EPI 1 at three locations, with custody at A and C, awaiting the term at B,
        // maintenance at A, and custody at D where it has no stock row.
        run("INSERT INTO epi (Codigo, Nome, Unidade, Quantidade, EstoqueMinimo, Maximo, UnitBase, Consumivel, propria, "
            "TipoMaterial, VidaUtil) VALUES ('00000001', 'Capacete', 'UN', 10, 5, 0, 2, 'N', 'N', 'Plástico', 365), "
            "('00000002', 'Luva', 'PAR', 4, 1, 10, 0, NULL, NULL, 'Couro', 30), "
            "('00000003', 'Bota alugada', 'PAR', 3, 0, 10, 5, 'S', 'S', 'Couro', 90)");
        // The rows of each catalogued item add up to its Quantidade, 2 + 3 + 5 = 10 for EPI 1.
        // Code 99999999 has no epi row and stands for stock without a catalogue entry.
        run("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000001', 'A', 2), ('00000001', 'B', 3), "
            "('00000001', 'C', 5), ('00000002', 'A', 4), ('00000003', 'B', 3), ('99999999', 'A', 7)");
        run("INSERT INTO envioepi (Codigo, Quantidade, Local, contador) VALUES ('00000001', 1, 'A', 1), "
            "('00000001', 2, 'C', 2), ('00000001', 4, 'D', 3)");
        run("INSERT INTO aenviarepi (Codigo, Quantidade, Local, contador) VALUES ('00000001', 1, 'B', 1)");
        // The 'F' row has the same code and location as the 'E' row. If the type were not
        // compared, the maintenance at A would come out as 53 instead of 3.
        run("INSERT INTO manutencao (Codigo, Tipo, Quantidade, Local, Cont) VALUES ('00000001', 'E', 3, 'A', 1), "
            "('00000001', 'F', 50, 'A', 2)");
        // Luva has no UnitBase: its value is the last purchase price.
        run("INSERT INTO aquisicoes (Contador, Item, Tipo, Qtdade, Data, ValUnitario) VALUES (1, '00000002', 'E', 4, '2026-02-01', 1.5)");
    }
    void cleanupTestCase() { tdb.reset(); }

    // Builds the same stock twice with one object, first as one row per item and then as one row
    // per item and location, and demands equal value totals.
    void geralAndPerLocationAgree()
    {
        StockInventory inv(tdb->db());
        InventoryInputs in;
        in.cadaLocal = false;
        QVERIFY(inv.build(in));
        // Kept to compare with the second build: four locations must cost no more statements than
        // one Geral row.
        const int fixed = inv.statementsLastBuild();
        // A copy, because its sums are taken after inv has been built again.
        const QVector<InventoryRow> geral = inv.rows();
        const InventoryRow *g = find(geral, "00000001", "Geral");
        // Leaves the test on a missing row, before the pointer is followed.
        QVERIFY(g);
        QCOMPARE(g->qtEstoque, 10.0);
        QCOMPARE(g->qtPoder, 8.0); // 1 + 2 + 4 in custody, 1 awaiting the term, counted once
        QCOMPARE(g->qtManutencao, 3.0);
        QCOMPARE(g->precoBase, 2.0);
        QCOMPARE(find(geral, "00000002", "Geral")->precoBase, 1.5);
        const InventoryRow *orphan = find(geral, "99999999", "Geral");
        QVERIFY(orphan); // no catalogue row: empty name, no value
        QVERIFY(orphan->nome.isEmpty());
        QCOMPARE(orphan->precoBase, 0.0);

        in.cadaLocal = true;
        QVERIFY(inv.build(in));
        QCOMPARE(inv.statementsLastBuild(), fixed);
        const QVector<InventoryRow> &per = inv.rows();
        // One expected row of EPI 1, its quantities in the order stock, custody, maintenance.
        struct Expect {
            const char *local;
            double estoque, poder, manut;
        };
        // Together these rows give the Geral row: stock 2 + 3 + 5 + 0 = 10, custody 1 + 1 + 2 + 4
        // = 8, maintenance 3. B has its 1 from the unit awaiting the term, and D is listed for its
        // custody alone, with stock 0.
        for (const Expect &e : {Expect{"A", 2, 1, 3}, Expect{"B", 3, 1, 0}, Expect{"C", 5, 2, 0}, Expect{"D", 0, 4, 0}}) {
            const InventoryRow *r = find(per, "00000001", QString::fromLatin1(e.local));
            QVERIFY2(r, e.local);
            QCOMPARE(r->qtEstoque, e.estoque);
            QCOMPARE(r->qtPoder, e.poder);
            QCOMPARE(r->qtManutencao, e.manut);
        }
        const Sums a = sums(geral), b = sums(per);
        QCOMPARE(b.estoque, a.estoque);
        QCOMPARE(b.manut, a.manut);
        QCOMPARE(b.poder, a.poder);
        QCOMPARE(b.geral, a.geral);
        // Ordered by location, then name.
        QCOMPARE(per.first().localizacao, QStringLiteral("A"));

        // The report prints the same rows with the group and summary totals.
        report::PreparedReport pr(inv.relatorio(in));
        QCOMPARE(pr.rowCount(0), qint64(per.size()));
        QTemporaryDir dir;
        // With the variable set the PDF stays in that folder. Otherwise it goes to the temporary
        // directory, which is removed at the end of the test.
        const QString shots = qEnvironmentVariable("TAVELMOR_SHOTS");
        report::Report r = inv.relatorio(in);
        // The report is taken into a variable of its own because the header is filled in from the
        // database before the report is moved into the renderer.
        r.header = reporting::montaCabecalho(tdb->db(), StockInventory::chaveRelatorio(itemkind::epis()), session());
        QVERIFY(report::savePdf(report::PreparedReport(std::move(r)),
                                shots.isEmpty() ? dir.filePath("i.pdf") : shots + QStringLiteral("/inventario42.pdf")));
    }

    // EPI 1 also has rows at B, C and D; a location filter missing on one of the source tables
    // would show here as a quantity that is too high.
    void oneLocationCountsOnlyItsOwnRows()
    {
        StockInventory inv(tdb->db());
        InventoryInputs in;
        in.local = QStringLiteral("A");
        QVERIFY(inv.build(in));
        const InventoryRow *r = find(inv.rows(), "00000001", "A"); // the rows carry the chosen name
        QVERIFY(r);
        QCOMPARE(r->qtEstoque, 2.0);
        QCOMPARE(r->qtPoder, 1.0);
        QCOMPARE(r->qtManutencao, 3.0);
        // No seeded row lies at a location of this name. The build still succeeds and the list is
        // empty, so no rows is not an error.
        in.local = QStringLiteral("Nenhum");
        QVERIFY(inv.build(in));
        QVERIFY(inv.rows().isEmpty());
        in.local = QStringLiteral("Todas, digitado"); // typed, begins with "Todas": all
        QVERIFY(inv.build(in));
        QVERIFY(!inv.rows().isEmpty());
    }

    // The enum values travel as int, a type Qt Test can hold in a column as it is, and the test
    // casts them back.
    void catalogueFilters_data()
    {
        QTest::addColumn<int>("propria");
        QTest::addColumn<int>("consumo");
        QTest::addColumn<QString>("tipoMaterial");
        QTest::addColumn<QStringList>("codes");
        using O = InventoryInputs::Ownership;
        using C = InventoryInputs::Consumption;
        const QString all = QStringLiteral("Todos os tipos de material");
        // The orphan 99999999 appears in this case alone: it has no catalogue row whose ownership,
        // consumption or material a filter could match.
        QTest::newRow("both, both") << int(O::Both) << int(C::Both) << all
                                    << QStringList{"00000001", "00000002", "00000003", "99999999"};
        // Luva has empty propria and consumivel: listed only under "Ambos".
        QTest::newRow("own") << int(O::Own) << int(C::Both) << all << QStringList{"00000001"};
        QTest::newRow("rented") << int(O::Rented) << int(C::Both) << all << QStringList{"00000003"};
        QTest::newRow("only consumable") << int(O::Both) << int(C::OnlyConsumable) << all << QStringList{"00000003"};
        QTest::newRow("only non-consumable") << int(O::Both) << int(C::OnlyNonConsumable) << all << QStringList{"00000001"};
        QTest::newRow("material") << int(O::Both) << int(C::Both) << QStringLiteral("Couro") << QStringList{"00000002", "00000003"};
    }
    void catalogueFilters()
    {
        QFETCH(int, propria);
        QFETCH(int, consumo);
        QFETCH(QString, tipoMaterial);
        QFETCH(QStringList, codes);
        StockInventory inv(tdb->db());
        InventoryInputs in;
        in.cadaLocal = false;
        in.propria = static_cast<InventoryInputs::Ownership>(propria);
        in.consumo = static_cast<InventoryInputs::Consumption>(consumo);
        in.tipoMaterial = tipoMaterial;
        // The expected lists are in code order. Ordered by name, Bota alugada (00000003) would
        // come before Capacete (00000001).
        in.alfabetica = false;
        QVERIFY(inv.build(in));
        QStringList got;
        for (const InventoryRow &r : inv.rows())
            got << r.codigo;
        // Compares whole lists, so a wrong order or a code listed twice fails as well as a missing
        // one.
        QCOMPARE(got, codes);
    }

    void colourRule_data()
    {
        QTest::addColumn<double>("qt");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QColor>("colour");
        // 2 is below the minimum of 5 and also above the maximum of 0. Both rules fit, and green
        // is the one expected.
        QTest::newRow("green wins") << 2.0 << 5.0 << 0.0 << QColor(0, 128, 0);
        QTest::newRow("below the minimum") << 2.0 << 5.0 << 10.0 << QColor(Qt::red);
        QTest::newRow("between") << 6.0 << 5.0 << 10.0 << QColor(Qt::black);
    }
    // The rule is a static function of three numbers, so this test needs no built inventory.
    void colourRule()
    {
        QFETCH(double, qt);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QColor, colour);
        QCOMPARE(StockInventory::corEstoque(qt, min, max), colour);
    }

    // The number of spreadsheet columns depends on the item kind: 17 for the kind the inputs start
    // with, 16 for miscellaneous items.
    void spreadsheetColumnsAndWindow()
    {
        StockInventory inv(tdb->db());
        InventoryInputs in;
        QVERIFY(inv.build(in));
        QCOMPARE(inv.planilha(in, QStringLiteral("Empresa")).headings.size(), 17);
        // The inputs hold a pointer to the kind, and the rows belong to the kind they were built
        // for, so build runs again before planilha.
        in.kind = &itemkind::miscellaneous();
        QVERIFY(inv.build(in));
        QCOMPARE(inv.planilha(in, QStringLiteral("Empresa")).headings.size(), 16);

        test::ScriptedPrompt prompt;
        InventoryWindow w(tdb->db());
        // ModoSaida lies in the shared session, not in the window: it reads "I" once the window is
        // built and "N" after fecha.
        QCOMPARE(session().ModoSaida, QStringLiteral("I"));
        auto *local = w.findChild<QComboBox *>(QStringLiteral("cbLocal"));
        local->setCurrentText(QStringLiteral("A"));
        // Called by hand, since setting the text from code moves no focus. With a single location
        // chosen there is nothing to split by location, so the check box is disabled.
        w.localSaiu();
        QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("ckCadaLocal"))->isEnabled());
        w.fecha();
        QCOMPARE(session().ModoSaida, QStringLiteral("N"));
    }
};

// The window test needs widgets, so the main function has to create a full QApplication.
QTEST_MAIN(TestInventory)
#include "test_inventory.moc"
