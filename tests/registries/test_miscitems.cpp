// The misc-item registry (kind "I") and its sales against the real database: the code
// change over every code table, unit deletion and renumbering that touch only this
// item, the deletion guard, and sales with their vouchers and stock in one transaction.
#include "data/Db.h"
#include "platform/Clock.h"
#include "registries/core/ItemRegistry.h"
#include "registries/core/KeyChange.h"
#include "registries/core/RegistryKind.h"
#include "registries/core/Units.h"
#include "registries/miscitems/Sales.h"
#include "tests/registries/RowFixture.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <cmath>
#include <atomic>
#include <memory>
#include <thread>

using namespace tav;
using namespace tav::registry;

namespace {
const QString kOld = QStringLiteral("00000007");
const QString kNew = QStringLiteral("00000042");
// The fixed clock reports this day, so sale dates and due dates can be compared with exact values.
const QDate kToday(2026, 12, 19);
} // namespace

// The tests share one database. Each test that counts rows first empties the tables it counts, so
// no test relies on rows left by an earlier one. The sale tests go through seedSale, then sale,
// then a Sales object, and check the three places a sale shows up: vendas, vales and the two stock
// figures. A new test that counts rows in another table has to empty that table too.
class TestMiscItems : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Clock::install gets a raw pointer, so this object must stay alive for as long as it is
    // installed.
    std::unique_ptr<FixedClock> clock;

    // A null result reads as 0 here. Where a missing row has to differ from a zero, the query
    // itself must say so, as stockAt does.
    double scalar(const QString &sql) { return tdb->scalar(sql).toDouble(); }
    // Counts the rows of one code-change target that hold the given code. The kind narrows the
    // count only where the target has a kind column; for the other tables the argument is ignored.
    qint64 rowsWith(const keychange::Target &t, const QString &code, const QString &kind) const
    {
        QString where = QStringLiteral("%1 = '%2'").arg(db::quoteIdentifier(t.codeColumn), code);
        if (!t.kindColumn.isEmpty())
            where += QStringLiteral(" AND %1 = '%2'").arg(db::quoteIdentifier(t.kindColumn), kind);
        return tdb->count(t.table, where);
    }
    // Besides items, units, sales and vouchers this empties saidainsumos and manutencao, because a
    // row left there for P1 would make the unit unavailable and turn a later sale into a refusal.
    void cleanSales()
    {
        QVERIFY(tdb->truncate({"insumos", "indiidi", "estoquei", "vendas", "vales", "empregados", "localizacao",
                               "saidainsumos", "emprestimos", "manutencao", "irrecuperavel", "composicao"}));
    }
    // Item 00000001 with units P1..P3 at "Almox", stock 3 there; employees 1 and 2.
    void seedSale()
    {
        // Clearing first lets the same fixed codes be inserted again, as registra does once per
        // data row.
        cleanSales();
        // The quantity is held twice: the total in insumos and the share of each location in
        // estoquei. Both start at 3, so a sale of one unit must bring both to 2.
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Localizacao, Quantidade) VALUES ('00000001', 'Rádio', 'Almox', 3)"));
        QVERIFY(tdb->exec("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000001', 'Almox', 3)"));
        for (const char *l : {"Almox", "Obra"})
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES ('%1')").arg(l)));
        // arg replaces both places of %1, so P1 carries the note "obs P1". The notes differ by
        // unit, which lets a voucher's ObservPat show which unit it was copied from.
        for (const char *p : {"P1", "P2", "P3"})
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO indiidi (Codigo, Patrimonio, local, Observa, desmobilizado) "
                                             "VALUES ('00000001', '%1', 'Almox', 'obs %1', 'N')").arg(p)));
        for (const char *m : {"00000001", "00000002"})
            QVERIFY(test::insertRow(tdb->db(), "empregados", {{"Matricula", m}, {"Nome", QStringLiteral("Empregado %1").arg(m)}}));
    }
    // Builds a sale for item 00000001 and leaves registering to the caller; seedSale must have run
    // before. With the default values, 300 in 3 instalments, registering gives vouchers of 100
    // each, due 30 days apart.
    sales::Sale sale(const QString &patrimonio, const QString &matricula = "00000001", double valor = 300, int parcelas = 3)
    {
        sales::Sales s(tdb->db());
        // The date and the location come from defaults; the tests set them only to provoke a
        // special case. For the seeded units the location is "Almox".
        sales::Sale v = s.defaults("00000001", patrimonio, valor);
        v.matricula = matricula;
        v.parcelado = parcelas;
        v.intervalo = 30;
        return v;
    }
    double stockAt(const QString &local)
    {
        // SUM over no rows is NULL, which would read as 0. The value -999 keeps "no stock row"
        // apart from an empty stock and from the -1 that a sale can leave.
        return scalar(QStringLiteral("SELECT COALESCE(SUM(Quantidade), -999) FROM estoquei WHERE Codigo = '00000001' AND Local = '%1'").arg(local));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Installed before the first test, since the expected due dates count from kToday.
        clock = std::make_unique<FixedClock>(QDateTime(kToday, QTime(10, 15)));
        Clock::install(clock.get());
    }
    // Uninstalls the clock before the member that owns it is destroyed with the test object.
    void cleanupTestCase() { Clock::install(nullptr); }

    // Every table holding a misc code follows in one transaction; tool and EPI rows
    // with the same code stay.
    void codeChangeFollowsEveryTable()
    {
        // The tables to fill and check come from the kind's own codeChange list, so a target added
        // there is tested without a change here. A table that is absent from the list is not
        // noticed by this test.
        const RegistryKind &k = miscellaneous();
        QStringList tables{"itens", "epi", "insumos"};
        for (const keychange::Target &t : k.codeChange)
            tables << t.table;
        // A table can be both a registry and a target, or a target through more than one column;
        // it needs emptying just once.
        tables.removeDuplicates();
        QVERIFY(tdb->truncate(tables));
        // The same code exists in all three registries, so the change has to pick the row in
        // insumos alone.
        for (const char *cat : {"itens", "epi", "insumos"})
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Nome) VALUES ('%2', 'x')").arg(cat, kOld)));
        for (const keychange::Target &t : k.codeChange) {
            // Each target gets a row of the misc item. Where the table has a kind column, rows of
            // kinds "F" and "E" with the same code follow as controls that must not move.
            QVariantMap own{{t.codeColumn, kOld}};
            if (!t.kindColumn.isEmpty())
                own.insert(t.kindColumn, "I");
            QVERIFY2(test::insertRow(tdb->db(), t.table, own), qPrintable(t.table));
            if (!t.kindColumn.isEmpty())
                for (const char *other : {"F", "E"})
                    QVERIFY2(test::insertRow(tdb->db(), t.table, {{t.codeColumn, kOld}, {t.kindColumn, other}}), qPrintable(t.table));
        }
        ItemRegistry reg(tdb->db(), k);
        const keychange::Result r = reg.changeCode(kOld, kNew);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tdb->count("insumos", QStringLiteral("Codigo = '%1'").arg(kNew)), 1);
        QCOMPARE(tdb->count("itens", QStringLiteral("Codigo = '%1'").arg(kOld)), 1);
        QCOMPARE(tdb->count("epi", QStringLiteral("Codigo = '%1'").arg(kOld)), 1);
        // No row may keep the old code. Given that, at least one row under the new code is enough
        // to show that the rows moved and were not deleted. The control rows must still be there,
        // exactly one per kind.
        for (const keychange::Target &t : k.codeChange) {
            QVERIFY2(rowsWith(t, kOld, "I") == 0, qPrintable(t.table + "." + t.codeColumn));
            QVERIFY2(rowsWith(t, kNew, "I") >= 1, qPrintable(t.table + "." + t.codeColumn));
            if (!t.kindColumn.isEmpty())
                for (const char *other : {"F", "E"})
                    QVERIFY2(rowsWith(t, kOld, other) == 1, qPrintable(t.table + " kind " + other));
        }
    }

    // The five tables that forbid deleting a misc item; a sale alone does not.
    void deletionGuard_data()
    {
        // The text is a table name, optionally followed by ":" and a kind; the flag tells whether
        // a row there must block the deletion.
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("issued") << "saidainsumos" << true;
        QTest::newRow("purchase") << "comprainsumos" << true;
        QTest::newRow("return") << "devolveinsumos" << true;
        // Two rows for one table show that the kind counts: history of kind "I" blocks, while
        // history of kind "F" under the same code belongs to another registry and does not.
        QTest::newRow("history I") << "historicoenvios:I" << true;
        QTest::newRow("history F") << "historicoenvios:F" << false;
        // The existence of the stock row blocks the deletion, not its amount, so a quantity of 0
        // is inserted on purpose.
        QTest::newRow("stock row of 0") << "estoquei" << true;
        QTest::newRow("sale only") << "vendas" << false;
    }
    void deletionGuard()
    {
        QFETCH(QString, table);
        QFETCH(bool, restricted);
        // Runs for each data row, so that the one row inserted below is the only possible reason
        // for a refusal.
        QVERIFY(tdb->truncate({"insumos", "indiidi", "saidainsumos", "comprainsumos", "devolveinsumos", "historicoenvios",
                               "estoquei", "vendas", "composicao", "retornoinsumo", "bloqueio"}));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome) VALUES ('00000003', 'Cabo')"));
        // Here the item is the owner of a component. Such a row must not block the deletion, but
        // has to go together with the item.
        QVERIFY(tdb->exec("INSERT INTO composicao (Codigo, Patrimonio, coditem) VALUES ('00000003', 'A1', '00000009')"));
        // "historicoenvios:I" splits into the table and the kind "I"; a name without ":" gives one
        // part, and then no Tipo is set.
        const QStringList parts = table.split(':');
        QVariantMap row{{"Codigo", "00000003"}};
        if (parts.size() > 1)
            row.insert("Tipo", parts.at(1));
        if (parts.first() == "estoquei")
            row.insert("Local", "Geral"), row.insert("Quantidade", 0);
        QVERIFY(test::insertRow(tdb->db(), parts.first(), row));
        ItemRegistry reg(tdb->db(), miscellaneous());
        // The count and the deletion are checked separately, because both have to reach the same
        // verdict.
        QCOMPARE(reg.guardCount("00000003") > 0, restricted);
        const ItemRegistry::DeleteOutcome out = reg.deleteItem("00000003");
        QCOMPARE(out, restricted ? ItemRegistry::DeleteOutcome::Restricted : ItemRegistry::DeleteOutcome::Deleted);
        // A refusal must leave the item and its component row; a deletion must remove both, so no
        // component is left without its owner.
        QCOMPARE(tdb->count("insumos"), restricted ? 1 : 0);
        QCOMPARE(tdb->count("composicao"), restricted ? 1 : 0);
    }

    // A unit delete removes this item's components only and refuses a sold unit; a
    // renumber moves this item's rows (loans, sales, vouchers, component references
    // included) and leaves other items and kinds alone.
    void unitsTouchOnlyThisItem()
    {
        seedSale();
        // These tables are not emptied by cleanSales and could still hold rows from the tests
        // above.
        QVERIFY(tdb->truncate({"comprainsumos", "historicoenvios", "consumidos", "devolveinsumos", "histmanut", "indifer"}));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome) VALUES ('00000002', 'Outro')"));
        // Unit numbers are unique only within an item: this P1 of another item fails the test if a
        // statement filters by Patrimonio without Codigo.
        QVERIFY(tdb->exec("INSERT INTO indiidi (Codigo, Patrimonio) VALUES ('00000002', 'P1')"));
        // Three roles: a component of this item's P1, a component of the other item's P1, and this
        // item's P2 used as a component inside unit Z9.
        QVERIFY(tdb->exec("INSERT INTO composicao (Codigo, Patrimonio, coditem, patitem) VALUES "
                          "('00000001', 'P1', '00000005', 'N/C'), ('00000002', 'P1', '00000005', 'N/C'), "
                          "('00000009', 'Z9', '00000001', 'P2')"));
        // The loan rows, like the voucher rows below, come in pairs that differ in Tipo alone, so
        // just the one of kind "I" may follow the renumbering.
        QVERIFY(test::insertRow(tdb->db(), "emprestimos", {{"Codigo", "00000001"}, {"Tipo", "I"}, {"Patrimonio", "P2"}}));
        QVERIFY(test::insertRow(tdb->db(), "emprestimos", {{"Codigo", "00000001"}, {"Tipo", "F"}, {"Patrimonio", "P2"}}));
        QVERIFY(test::insertRow(tdb->db(), "vales", {{"Item", "00000001"}, {"Tipo", "I"}, {"Patrimonio", "P2"}}));
        QVERIFY(test::insertRow(tdb->db(), "vales", {{"Item", "00000001"}, {"Tipo", "E"}, {"Patrimonio", "P2"}}));
        QVERIFY(test::insertRow(tdb->db(), "vendas", {{"Codigo", "00000001"}, {"Patrimonio", "P2"}, {"Data", kToday}}));
        Units units(tdb->db(), miscellaneous());
        QCOMPARE(units.remove("00000001", "P1"), Units::DeleteOutcome::Deleted);
        // P1 existed under two items and one of them was deleted, so one row has to be left here
        // and in indiidi.
        QCOMPARE(tdb->count("composicao", "Patrimonio = 'P1'"), 1); // the other item's
        QCOMPARE(tdb->count("indiidi", "Patrimonio = 'P1'"), 1);
        QCOMPARE(units.remove("00000001", "P2"), Units::DeleteOutcome::Restricted); // sold
        // A sale blocks deleting a unit but not renumbering it; the sale row then moves to the new
        // number.
        QCOMPARE(units.renumber("00000001", "P2", "N2"), Units::RenumberOutcome::Renumbered);
        QCOMPARE(tdb->count("emprestimos", "Patrimonio = 'N2' AND Tipo = 'I'"), 1);
        QCOMPARE(tdb->count("emprestimos", "Patrimonio = 'P2' AND Tipo = 'F'"), 1);
        QCOMPARE(tdb->count("vales", "Patrimonio = 'N2' AND Tipo = 'I'"), 1);
        QCOMPARE(tdb->count("vales", "Patrimonio = 'P2' AND Tipo = 'E'"), 1);
        QCOMPARE(tdb->count("vendas", "Patrimonio = 'N2'"), 1);
        // The reference from the other side: Z9 lists this unit in patitem, which must follow as
        // well.
        QCOMPARE(tdb->count("composicao", "patitem = 'N2' AND coditem = '00000001'"), 1);
        // The sale still counts for the item after its unit became N2.
        QCOMPARE(units.totals("00000001").venda, 1);
    }

    // The first instalment falls on the start date itself and the later ones follow at the
    // interval: 19 December 2026, 18 January 2027 and 17 February 2027. With zero instalments the
    // list is empty even though a valid date is given.
    void dueDates()
    {
        QCOMPARE(sales::Sales::dueDates(kToday, 3, 30), (QList<QDate>{kToday, kToday.addDays(30), kToday.addDays(60)}));
        QVERIFY(sales::Sales::dueDates(kToday, 0, 30).isEmpty());
    }

    // Registering: vouchers, stock and the refusals that write nothing.
    void registra_data()
    {
        // "how" picks the scenario in registra, and a part after ":" is the value to use. An empty
        // message means that the sale must succeed.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("three instalments") << "ok" << "";
        QTest::newRow("no instalment") << "zero" << "";
        QTest::newRow("no stock row") << "norow" << "";
        QTest::newRow("unknown buyer") << "buyer" << "Empregado não cadastrado!";
        QTest::newRow("no first due date") << "nodue" << "Data vencto inicial é um campo obrigatório";
        QTest::newRow("no date") << "nodate" << "Data é um campo obrigatório";
        QTest::newRow("unit in use") << "inuse" << "Patrimônio não disponível para venda!";
        QTest::newRow("unit in maintenance") << "maint" << "Patrimônio não disponível para venda!";
        QTest::newRow("unit sold twice") << "twice" << "Patrimônio não disponível para venda!";
        QTest::newRow("failure after the vouchers") << "fail" << "Venda interrompida.";
        // What the sale and its vouchers cannot hold soundly.
        QTest::newRow("value -1") << "value:-1" << "Valor inválido.";
        QTest::newRow("value NaN") << "value:nan" << "Valor inválido.";
        QTest::newRow("value 1e15") << "value:1e15" << "Valor inválido.";
        QTest::newRow("year 1") << "year:1" << "Data inválida.";
        QTest::newRow("year 9999") << "year:9999" << "Data inválida.";
        QTest::newRow("first due year 9999") << "due:9999" << "Data inválida.";
        // At 30 days apart the 1000th due date lies 999 * 30 = 29970 days after the first, about
        // 82 years, and so beyond 2099.
        QTest::newRow("last due after 2099") << "parcelas:1000" << "Data inválida.";
        QTest::newRow("negative instalments") << "parcelas:-1" << "Número de parcelas inválido.";
    }
    // Starts from a valid sale of P1, spoils one thing according to "how", and registers it.
    // Refusals must leave sales, vouchers and stock as they were; successes are checked down to
    // the single voucher.
    void registra()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        seedSale();
        sales::Sales s(tdb->db());
        sales::Sale v = sale("P1");
        QDate due = kToday;
        // Stays empty except for "fail", where it returns false and everything the sale has
        // written so far must be undone.
        std::function<bool()> hook;
        // With no instalments a missing first due date is accepted; "nodue" leaves the same date
        // out with 3 instalments and is refused.
        if (how == "zero")
            v.parcelado = 0, due = QDate();
        else if (how == "norow")
            v.local = "Obra";
        else if (how == "buyer")
            v.matricula = "00000077";
        else if (how == "nodue")
            due = QDate();
        else if (how == "nodate")
            v.data = QDate();
        else if (how.startsWith("value:"))
            v.valor = how.mid(6) == "nan" ? std::nan("") : how.mid(6).toDouble();
        else if (how.startsWith("year:"))
            v.data = QDate(how.mid(5).toInt(), 1, 1);
        else if (how.startsWith("due:"))
            due = QDate(how.mid(4).toInt(), 1, 1);
        else if (how.startsWith("parcelas:"))
            v.parcelado = how.mid(9).toInt();
        else if (how == "inuse")
            QVERIFY(test::insertRow(tdb->db(), "saidainsumos", {{"Codigo", "00000001"}, {"Patrimonio", "P1"},
                                                               {"Matricula", "00000002"}, {"Data", kToday}, {"NumeroTermo", 5}}));
        else if (how == "maint")
            QVERIFY(test::insertRow(tdb->db(), "manutencao", {{"Codigo", "00000001"}, {"Patrimonio", "P1"}, {"Tipo", "I"},
                                                             {"DataEntrada", kToday}}));
        else if (how == "twice") {
            // P1 goes to the other employee first, so the refusal depends on the unit and not on
            // the buyer.
            sales::Sale first = sale("P1", "00000002");
            QVERIFY(s.registra(first, kToday).ok);
        } else if (how == "fail")
            hook = [] { return false; };
        // Taken after the scenario is set up. For "twice" the starting point is therefore one
        // sale, three vouchers and a stock of 2, not the seeded state.
        const qint64 salesBefore = tdb->count("vendas"), vouchersBefore = tdb->count("vales");
        const double stockBefore = scalar("SELECT Quantidade FROM insumos WHERE Codigo = '00000001'");
        const sales::Result r = s.registra(v, due, hook);
        QCOMPARE(r.message, message);
        // Refusals arrive in message; error must be empty for them too, so a database failure
        // cannot pass as an expected refusal.
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        if (!message.isEmpty()) {
            QVERIFY(!r.ok);
            QCOMPARE(tdb->count("vendas"), salesBefore);
            QCOMPARE(tdb->count("vales"), vouchersBefore);
            QCOMPARE(scalar("SELECT Quantidade FROM insumos WHERE Codigo = '00000001'"), stockBefore);
            return;
        }
        QVERIFY(r.ok);
        // Registering leaves the sale's number in v, which is what exclui takes to delete the
        // sale.
        QVERIFY(v.contador > 0);
        QCOMPARE(scalar("SELECT Quantidade FROM insumos WHERE Codigo = '00000001'"), 2.0);
        // "Obra" has no stock row at the start, so the sale creates one at -1. The total still
        // falls from 3 to 2 and "Almox" keeps its 3.
        if (how == "norow") {
            QCOMPARE(stockAt("Obra"), -1.0);
            QCOMPARE(stockAt("Almox"), 3.0);
        } else {
            QCOMPARE(stockAt("Almox"), 2.0);
        }
        // Without instalments the sale stands and the stock falls, but no voucher is written, so
        // the checks below do not apply.
        if (how == "zero") {
            QCOMPARE(tdb->count("vales"), 0);
            return;
        }
        // 300 / 3 gives 100 per voucher, compared with a tolerance because the amount may be
        // stored as floating point. All three rows must match every condition.
        QCOMPARE(tdb->count("vales", "Matricula = '00000001' AND Item = '00000001' AND Tipo = 'I' AND TipoVV = 'Venda' "
                                     "AND Patrimonio = 'P1' AND ABS(ValorVale - 100) < 0.001 AND NumeroDevol = 0 "
                                     "AND ObservPat = 'obs P1' AND Vale = 1"),
                 3);
        // NParcela counts from 1, so instalment 1 is due on kToday itself and instalment 3 is due
        // 60 days later.
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT DtVencto FROM vales WHERE NParcela = %1").arg(k)).toDate(),
                     kToday.addDays(30 * (k - 1)));
        QCOMPARE(s.saleOf("00000001", "P1")->matricula, QStringLiteral("00000001"));
    }

    // Two units to one employee, one deleted: only that sale's unprinted vouchers go;
    // a printed one stays; the unit returns to its sale's location.
    void excluiRemovesOnlyThatSale()
    {
        seedSale();
        sales::Sales s(tdb->db());
        sales::Sale a = sale("P1"), b = sale("P2");
        QVERIFY(s.registra(a, kToday).ok);
        QVERIFY(s.registra(b, kToday).ok);
        // Marks one of the three vouchers of P1 as printed, which leaves two that the deletion may
        // remove.
        QVERIFY(tdb->exec("UPDATE vales SET dataimpresso = '2026-12-20' WHERE Patrimonio = 'P1' AND NParcela = 1"));
        QCOMPARE(stockAt("Almox"), 1.0);
        const sales::Result r = s.exclui(a.contador);
        QVERIFY2(r.ok, qPrintable(r.error + r.message));
        QCOMPARE(tdb->count("vales", "Patrimonio = 'P1'"), 1); // the printed one
        QCOMPARE(tdb->count("vales", "Patrimonio = 'P2'"), 3);
        QCOMPARE(tdb->count("vendas"), 1);
        // Two sales took the stock from 3 to 1, and deleting one gives 2, both at the location and
        // in the total on the next line.
        QCOMPARE(stockAt("Almox"), 2.0);
        QCOMPARE(scalar("SELECT Quantidade FROM insumos WHERE Codigo = '00000001'"), 2.0);
        // The unit sells again.
        sales::Sale again = sale("P1", "00000002");
        // The printed voucher that stayed behind must not make the unit count as sold.
        QVERIFY(s.registra(again, kToday).ok);
    }

    // Two workstations selling one unit: one sale, one refusal, stock down by one.
    void twoConnectionsOneUnit()
    {
        seedSale();
        // Each thread opens its own connection from these parameters, since a Qt SQL connection
        // may be used only in the thread that created it.
        const db::Params params = tdb->params();
        std::atomic<int> sold{0}, refused{0};
        auto work = [&](int i) {
            const QString name = QStringLiteral("sale%1").arg(i);
            {
                QSqlDatabase c = db::connect(name, params);
                sales::Sales s(c);
                sales::Sale v = s.defaults("00000001", "P3", 120);
                // Different buyers, so the refusal can come only from the unit they compete for.
                v.matricula = i == 0 ? "00000001" : "00000002";
                const sales::Result r = s.registra(v, kToday);
                if (r.ok)
                    ++sold;
                else if (r.message == QStringLiteral("Patrimônio não disponível para venda!"))
                    ++refused;
                else
                    qWarning() << "sale" << i << r.message << r.error;
            }
            // The inner block has ended the life of the database handle and of the Sales object by
            // now; Qt wants no handle in use when a connection is removed.
            db::disconnect(name);
        };
        std::thread t1(work, 0), t2(work, 1);
        // Both threads must be done before the counters and tables are checked. The checks stay in
        // the main thread; the workers only count and log.
        t1.join();
        t2.join();
        QCOMPARE(sold.load(), 1);
        // The loser must get the regular refusal. A lock error or any other failure would leave
        // this at 0 and appear in the log.
        QCOMPARE(refused.load(), 1);
        QCOMPARE(tdb->count("vendas", "Patrimonio = 'P3'"), 1);
        QCOMPARE(tdb->count("vales", "Patrimonio = 'P3'"), 1);
        QCOMPARE(stockAt("Almox"), 2.0);
    }
};

// No widgets are used here, so the test runs with a core application and needs no display.
QTEST_GUILESS_MAIN(TestMiscItems)
#include "test_miscitems.moc"
