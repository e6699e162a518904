// The minimum-stock list against the real database: the formula over the figures
// read from custody, loans, maintenance, requests and purchases; a fixed number of
// statements per pass; Escape during a pass.
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/pickers/RowsModel.h"
#include "platform/report/Renderer.h"
#include "shell/session/Session.h"
#include "stock/replenishment/MinimumStock.h"
#include "stock/replenishment/MinimumStockWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QProgressBar>
#include <QtTest>
#include <memory>

using namespace tav;

// Checks the replenishment calculation by writing stock, custody, loan, maintenance, request and
// purchase rows into a test database and comparing the listed rows with worked figures. The tests
// share one database, created before the first of them; each test, and each row of the formula
// table, empties the tables before inserting its own records. Data then flows through filtro,
// which computes the lists, and rows, which exposes them by item kind. Further checks cover the
// printed report, the name and location filters, the number of statements used, and cancellation
// both through the progress callback and through the window.
class TestMinimumStock : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Must run before a test inserts anything: the tests reuse fixed keys such as counter 1 and
    // code 00000001, and leftover rows would also add to the sums being checked.
    void clear()
    {
        QVERIFY(tdb->truncate({"epi", "itens", "insumos", "envioepi", "aenviarepi", "envioferramenta", "ferramentas",
                               "saidainsumos", "emprestimos", "manutencao", "requisita", "aquisicoes", "comprainsumos",
                               "fornecedores"}));
    }
    // Runs one statement with named bindings and reports the database's error text on failure.
    // QVERIFY2 returns from this helper only, so the calling test carries on with the failure
    // already recorded.
    void run(const QString &sql, const QVariantMap &b = {})
    {
        db::Query q(tdb->db());
        QVERIFY2(q.run(sql, b), qPrintable(q.lastError().text()));
    }
    // Inserts one EPI with the columns the list reads. A max of 0 means no maximum, and an empty
    // nome becomes "EPI " plus the code. Every row is stored at 'Almox A', which the location
    // filter test relies on.
    void epi(const QString &code, double stock, double min, double max, const QString &cons = QStringLiteral("N"),
             double unitBase = 0, const QString &nome = QString())
    {
        run(QStringLiteral("INSERT INTO epi (Codigo, Nome, Unidade, Quantidade, EstoqueMinimo, Maximo, Consumivel, UnitBase, "
                           "Localizacao, TipoMaterial) VALUES (:c, :n, 'UN', :q, :mi, :ma, :co, :u, 'Almox A', 'Couro')"),
            {{"c", code}, {"n", nome.isEmpty() ? QStringLiteral("EPI ") + code : nome}, {"q", stock}, {"mi", min},
             {"ma", max}, {"co", cons}, {"u", unitBase}});
    }
    // Inputs with the three skip flags off, so that custody, maintenance and requests are all
    // read. The argument only decides whether custody and maintenance count towards the stock on
    // hand.
    MinimumInputs allRead(bool considera = true)
    {
        MinimumInputs in;
        in.pulaPoder = in.pulaManutencao = in.pulaSolicitados = false;
        in.consideraPoderManutencao = considera;
        return in;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
        // without a usable database.
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    void cleanupTestCase() { tdb.reset(); }

    // One EPI per case; the columns are what the window would show.
    void formula_data()
    {
        // The values streamed into each newRow below must follow this column order and these exact
        // types, and QFETCH looks the columns up by the same names.
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("cons");
        QTest::addColumn<double>("held");       // custody 2/3 and awaiting the term 1/3
        QTest::addColumn<double>("maint");
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("purchased");  // under the request's order number
        QTest::addColumn<bool>("considera");
        QTest::addColumn<bool>("readAll");      // skip boxes unticked
        QTest::addColumn<bool>("listed");
        QTest::addColumn<double>("repoe");
        QTest::addColumn<double>("solicitado");
        QTest::addColumn<double>("entregues");
        // Stock equal to the minimum qualifies, but with no maximum the target is the minimum
        // itself: 5 - 5 = 0, and an item with nothing to replenish is left out.
        QTest::newRow("5/5 without a maximum") << 5.0 << 5.0 << 0.0 << "N" << 0.0 << 0.0 << 0.0 << 0.0 << true << false << false << 0.0 << 0.0 << 0.0;
        // Same stock and minimum, but the maximum becomes the target: 12 - 5 = 7, so the item is
        // listed.
        QTest::newRow("5/5 with maximum 12") << 5.0 << 5.0 << 12.0 << "N" << 0.0 << 0.0 << 0.0 << 0.0 << true << false << true << 7.0 << 0.0 << 0.0;
        QTest::newRow("10/4/0") << 4.0 << 10.0 << 0.0 << "N" << 0.0 << 0.0 << 0.0 << 0.0 << true << false << true << 6.0 << 0.0 << 0.0;
        // Pending requests are 10 - 4 = 6 and count as stock on the way: 10 - (3 + 6) = 1.
        QTest::newRow("10 requested, 4 purchased") << 3.0 << 10.0 << 0.0 << "N" << 0.0 << 0.0 << 10.0 << 4.0 << true << true << true << 1.0 << 6.0 << 0.0;
        // With requests skipped the pending 6 is neither shown nor subtracted, which leaves 10 - 3
        // = 7.
        QTest::newRow("requests skipped") << 3.0 << 10.0 << 0.0 << "N" << 0.0 << 0.0 << 10.0 << 4.0 << true << false << true << 7.0 << 0.0 << 0.0;
        // Buying more than was requested gives 10 - 12 = -2, which is held at 0. Without that
        // floor the quantity would rise to 9 instead of 7.
        QTest::newRow("10 requested, 12 purchased") << 3.0 << 10.0 << 0.0 << "N" << 0.0 << 0.0 << 10.0 << 12.0 << true << true << true << 7.0 << 0.0 << 0.0;
        // Held and maintenance units still belong to the stock: 10 - (2 + 3 + 2) = 3.
        QTest::newRow("held and maintenance counted") << 2.0 << 10.0 << 0.0 << "N" << 3.0 << 2.0 << 0.0 << 0.0 << true << true << true << 3.0 << 0.0 << 3.0;
        // The 3 held units are still reported, but only the stock is subtracted: 10 - 2 = 8.
        QTest::newRow("option unticked: shown, not added") << 2.0 << 10.0 << 0.0 << "N" << 3.0 << 2.0 << 0.0 << 0.0 << false << true << true << 8.0 << 0.0 << 3.0;
        // The option is on here, yet consumable 'S' gives the same 10 - 2 = 8, since issued
        // consumables are not expected back.
        QTest::newRow("a consumable never adds them") << 2.0 << 10.0 << 0.0 << "S" << 3.0 << 2.0 << 0.0 << 0.0 << true << true << true << 8.0 << 0.0 << 3.0;
        // The maximum of 4 is the target even though it is under the minimum: 4 - (2 + 3 + 2) =
        // -3, so the item is not listed.
        QTest::newRow("maximum below the base") << 2.0 << 10.0 << 4.0 << "N" << 3.0 << 2.0 << 0.0 << 0.0 << true << true << false << 0.0 << 0.0 << 0.0;
        // The gap to the maximum is 20 - 11 = 9, but stock above the minimum keeps the item out
        // before that matters.
        QTest::newRow("above its minimum") << 11.0 << 10.0 << 20.0 << "N" << 0.0 << 0.0 << 50.0 << 0.0 << true << true << false << 0.0 << 0.0 << 0.0;
    }
    void formula()
    {
        QFETCH(double, stock);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QString, cons);
        QFETCH(double, held);
        QFETCH(double, maint);
        QFETCH(double, requested);
        QFETCH(double, purchased);
        QFETCH(bool, considera);
        QFETCH(bool, readAll);
        QFETCH(bool, listed);
        QFETCH(double, repoe);
        QFETCH(double, solicitado);
        QFETCH(double, entregues);
        clear();
        const QString c = QStringLiteral("00000001");
        // The unit value of 2.5 feeds the total checked at the end of the test.
        epi(c, stock, min, max, cons, 2.5);
        if (held > 0) {
            // Custody is split over two tables so that both must be summed: 3 held becomes 2 here
            // and 1 awaiting the term.
            run(QStringLiteral("INSERT INTO envioepi (Codigo, Quantidade, contador) VALUES (:c, :q, 1)"), {{"c", c}, {"q", held * 2 / 3}});
            run(QStringLiteral("INSERT INTO aenviarepi (Codigo, Quantidade, contador) VALUES (:c, :q, 1)"), {{"c", c}, {"q", held / 3}});
        }
        if (maint > 0)
            run(QStringLiteral("INSERT INTO manutencao (Codigo, Tipo, Quantidade, Cont) VALUES (:c, 'E', :q, 1)"), {{"c", c}, {"q", maint}});
        if (requested > 0) {
            // Two lines of one order: its purchases count once.
            run(QStringLiteral("INSERT INTO requisita (AutoNumero, Codigo, Tipo, Pedido, Qtdade) VALUES "
                               "(1, :c, 'E', 'P-1', :h), (2, :c, 'E', 'P-1', :h)"), {{"c", c}, {"h", requested / 2}});
            // Only the first purchase may count. The second belongs to another order and the third
            // to another item type, each with 50 units, so a missing condition on order or type
            // would wipe out the pending quantity.
            run(QStringLiteral("INSERT INTO aquisicoes (Contador, Item, Tipo, Pedido, Qtdade, Data) VALUES "
                               "(1, :c, 'E', 'P-1', :q, '2026-01-10'), (2, :c, 'E', 'OUTRO', 50, '2026-01-11'), "
                               "(3, :c, 'F', 'P-1', 50, '2026-01-11')"),
                {{"c", c}, {"q", purchased}});
        }
        MinimumStock m(tdb->db());
        // Default inputs keep the skip flags on, so custody, maintenance and requests are not
        // read.
        MinimumInputs in = readAll ? allRead(considera) : MinimumInputs{};
        // Set again because the default inputs do not carry the case's value.
        in.consideraPoderManutencao = considera;
        QVERIFY(m.filtro(in, {}));
        const auto &rows = m.rows(itemkind::epis());
        QCOMPARE(rows.size(), listed ? 1 : 0);
        // Stops here because rows[0] must not be read from an empty list.
        if (!listed)
            return;
        QCOMPARE(rows[0].repoe, repoe);
        QCOMPARE(rows[0].solicitado, solicitado);
        QCOMPARE(rows[0].entregues, entregues);
        // Maintenance is shown whenever it is read, even in the cases where it is not added to the
        // stock.
        QCOMPARE(rows[0].manutencao, readAll ? maint : 0.0);
        QCOMPARE(rows[0].totrepoe, 2.5 * repoe);
    }

    void figuresFromEveryTable()
    {
        clear();
        // A tool: custody, awaiting term, an open and a returned loan; last purchase
        // gives the value (UnitBase 0) and the supplier.
        run(QStringLiteral("INSERT INTO itens (Codigo, Nome, Quantidade, EstoqueMinimo, Maximo, Consumivel, UnitBase) "
                           "VALUES ('00000002', 'Chave', 1, 10, 0, 'N', 0)"));
        run(QStringLiteral("INSERT INTO envioferramenta (Codigo, Quantidade, contador) VALUES ('00000002', 2, 1)"));
        run(QStringLiteral("INSERT INTO ferramentas (Codigo, Quantidade, contador) VALUES ('00000002', 1, 1)"));
        // Loan 3 uses the same code under type 'E', so its 7 units must not reach the tool's
        // figure.
        run(QStringLiteral("INSERT INTO emprestimos (Numero, Codigo, Tipo, Quantidade, DataEntrega, DataDevol) VALUES "
                           "(1, '00000002', 'F', 1, '2026-01-01', NULL), (2, '00000002', 'F', 5, '2026-01-01', '2026-02-01'), "
                           "(3, '00000002', 'E', 7, '2026-01-01', NULL)"));
        run(QStringLiteral("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00009', 'Ferragens Sul')"));
        run(QStringLiteral("INSERT INTO aquisicoes (Contador, Item, Tipo, Qtdade, Data, Fornecedor, ValUnitario) VALUES "
                           "(1, '00000002', 'F', 1, '2025-03-01', '00009', 4), (2, '00000002', 'F', 1, '2026-05-01', '00009', 6)"));
        // A misc item: requests and purchases in comprainsumos.
        run(QStringLiteral("INSERT INTO insumos (Codigo, Nome, Quantidade, Minimo, Maximo, Consumivel, UnitBase) "
                           "VALUES ('00000003', 'Fita', 0, 10, 0, 'S', 1)"));
        // The 4 units issued show up as entregues, but the item is consumable, so they do not
        // reduce what has to be replenished.
        run(QStringLiteral("INSERT INTO saidainsumos (Codigo, Quantidade, Contador) VALUES ('00000003', 4, 1)"));
        run(QStringLiteral("INSERT INTO requisita (AutoNumero, Codigo, Tipo, Pedido, Qtdade) VALUES (1, '00000003', 'I', 'X', 8)"));
        run(QStringLiteral("INSERT INTO comprainsumos (Contador, Codigo, Pedido, Quantidade, Data) VALUES (1, '00000003', 'X', 3, '2026-04-01')"));
        MinimumStock m(tdb->db());
        QVERIFY(m.filtro(allRead(), {}));
        const auto &tools = m.rows(itemkind::tools());
        QCOMPARE(tools.size(), 1);
        QCOMPARE(tools[0].entregues, 4.0); // 2 + 1 + the open loan; the returned loan is not counted
        QCOMPARE(tools[0].unitBase, 6.0);  // UltimoValor: the newest purchase's price
        QCOMPARE(tools[0].dtcompra, QDate(2026, 5, 1));
        QCOMPARE(tools[0].fornecedor, QStringLiteral("Ferragens Sul"));
        QCOMPARE(tools[0].repoe, 5.0);     // 10 - (1 + 4)
        const auto &misc = m.rows(itemkind::miscellaneous());
        QCOMPARE(misc.size(), 1);
        QCOMPARE(misc[0].entregues, 4.0);
        // Requested 8 less the 3 bought under the same order 'X' leaves 5 pending.
        QCOMPARE(misc[0].solicitado, 5.0);
        QCOMPARE(misc[0].repoe, 5.0);      // consumable: 10 - (0 + 5)
        QVERIFY(misc[0].dtcompra.isValid());
        QVERIFY(m.rows(itemkind::epis()).isEmpty());

        // The printed list and its total.
        report::PreparedReport pr(m.relatorio(itemkind::tools(), allRead()));
        QCOMPARE(pr.rowCount(0), qint64(1));
        const QString csv = report::csvText(pr);
        // The total is 5 units to replenish at the last purchase price of 6, which is 30.00.
        QVERIFY2(csv.contains(QStringLiteral("Chave")) && csv.contains(QStringLiteral("30.00")), qPrintable(csv));
        QTemporaryDir dir;
        // When the variable names a directory the PDF is kept there; otherwise it goes to the
        // temporary directory, which is deleted when the test ends.
        const QString shots = qEnvironmentVariable("TAVELMOR_SHOTS");
        // A second report is built because this one gets a header and is then moved into the PDF
        // step.
        report::Report r = m.relatorio(itemkind::tools(), allRead());
        r.header = reporting::montaCabecalho(tdb->db(), MinimumStock::chaveRelatorio(itemkind::tools()), session());
        r.header.lines << QStringLiteral("Localização: Todas as localizações");
        QVERIFY(report::savePdf(report::PreparedReport(std::move(r)),
                                shots.isEmpty() ? dir.filePath("m.pdf") : shots + QStringLiteral("/minimo89.pdf")));
    }

    void filtersAndStatementCount()
    {
        clear();
        // Odd numbers become "Luva" and even ones "Bota", so the name filter should keep 3 of the
        // 6.
        for (int i = 1; i <= 6; ++i)
            epi(QStringLiteral("0000010%1").arg(i), 1, 5, 0, QStringLiteral("N"), 1,
                i % 2 ? QStringLiteral("Luva nitrílica %1").arg(i) : QStringLiteral("Bota %1").arg(i));
        MinimumStock m(tdb->db());
        QVERIFY(m.filtro(allRead(), {}));
        QCOMPARE(m.rows(itemkind::epis()).size(), 6);
        // Baseline taken with 6 candidates and every source read; the later passes are compared
        // with it.
        const int many = m.statementsLastRun();
        MinimumInputs in = allRead();
        // Surrounding spaces and lower case check that the text is trimmed and matched without
        // regard to case.
        in.nome = QStringLiteral("  luva ");
        QVERIFY(m.filtro(in, {}));
        QCOMPARE(m.rows(itemkind::epis()).size(), 3);
        QCOMPARE(m.statementsLastRun(), many); // the same statements for 3 candidates as for 6
        QCOMPARE(m.rows(itemkind::epis()).first().nome, QStringLiteral("Luva nitrílica 1")); // by name
        in = allRead();
        in.local = QStringLiteral("Todas mas não esta"); // begins with "Todas": no condition
        QVERIFY(m.filtro(in, {}));
        QCOMPARE(m.rows(itemkind::epis()).size(), 6);
        // The EPIs are all stored at 'Almox A', so a real location name must exclude every one.
        in.local = QStringLiteral("Almox B");
        QVERIFY(m.filtro(in, {}));
        QCOMPARE(m.rows(itemkind::epis()).size(), 0);
        in = {};
        QVERIFY(m.filtro(in, {}));
        QVERIFY(m.statementsLastRun() < many); // skip boxes ticked: candidates and last purchase only
        // The filter text is trimmed and only its ASCII letters are raised; ç and ú stay as typed.
        QCOMPARE(MinimumStock::nameFilter(QStringLiteral(" açúcar ")), QStringLiteral("AçúCAR"));
    }

    void escapeDuringTheEpiPass()
    {
        clear();
        for (int i = 1; i <= 5; ++i)
            epi(QStringLiteral("0000020%1").arg(i), 0, 5, 0);
        // This tool is below its minimum and would be listed if its pass ran, so an empty tools
        // list later proves that cancelling stops the remaining kinds too.
        run(QStringLiteral("INSERT INTO itens (Codigo, Nome, Quantidade, EstoqueMinimo) VALUES ('00000300', 'Alicate', 0, 2)"));
        MinimumStock m(tdb->db());
        int calls = 0;
        // The callback runs before the item at pos is added, and returning false ends the
        // computation. Stopping at position 3 therefore keeps the 2 rows already finished.
        QVERIFY(m.filtro(allRead(), [&](const ItemKind &k, int pos, int) {
            ++calls;
            return !(k.letter == QLatin1Char('E') && pos == 3); // Escape as the third EPI comes up
        }));
        QVERIFY(m.cancelled());
        QCOMPARE(m.rows(itemkind::epis()).size(), 2);
        QVERIFY(m.rows(itemkind::tools()).isEmpty());
        QVERIFY(m.rows(itemkind::miscellaneous()).isEmpty());

        // The window: Escape sets the flag the computation polls.
        test::ScriptedPrompt prompt;
        MinimumStockWindow w(tdb->db());
        // Cleared first so that the check after the key press can only pass because of Escape.
        session().CancelaProcesso = false;
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(session().CancelaProcesso);
        QVERIFY(!w.isHidden() || !w.result()); // Escape does not close it
        // The flag is still set from the key press, yet the full lists are expected: a new query
        // must not be stopped by an earlier Escape.
        w.consultar();
        QCOMPARE(w.model(0)->rowCount(), 5);
        QCOMPARE(w.model(1)->rowCount(), 1);
        // The bar ends at 5, the number of EPI candidates, so progress runs through to the last
        // one.
        QCOMPARE(w.bar(0)->value(), 5);
        if (const QString shots = qEnvironmentVariable("TAVELMOR_SHOTS"); !shots.isEmpty()) {
            w.show();
            w.grab().save(shots + QStringLiteral("/tform89.png"));
        }
    }
};

// Supplies main and the application object that the window test needs. The moc output is included
// below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestMinimumStock)
#include "test_minimumstock.moc"
