// The item registry's recordings against the real database: new codes, the code
// check, the deletion guard and the deletion, searches, extra entries, units and the
// tabs, for tools and EPIs.
#include "data/Db.h"
#include "platform/Clock.h"
#include "registries/core/ItemRegistry.h"
#include "registries/core/ItemTabs.h"
#include "registries/core/RegistryLock.h"
#include "registries/core/Units.h"
#include "stock/core/StockService.h"
#include "tests/registries/RowFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace tav;
using namespace tav::registry;

// One test database serves the whole class, and init empties the listed tables before each test
// function and data row. What truncation does not reset, such as the row of numeros, a trigger or
// the installed clock, has to be put back by the test that changed it. Many tests take their table
// and column names from a RegistryKind, so one body covers both tools and EPIs. Tests about
// several workstations open further connections, because one MySQL session does not block itself.
class TestItemRegistry : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    static const RegistryKind &kindOf(bool epi) { return epi ? epis() : tools(); }
    // A NULL or missing result reads as 0.0, so a comparison with zero does not prove that the row
    // exists.
    double scalar(const QString &sql) { return tdb->scalar(sql).toDouble(); }

    // The item starts with quantity 0 and no stock row; tests that need stock add it through
    // StockService, which keeps the total and the location row in step. The four texts are filled
    // in by one arg call, so a percent sign in a name such as "DISCO 50% DESGASTE" is not taken
    // for a place marker.
    void item(const RegistryKind &k, const QString &codigo, const QString &nome, const QString &local = "Geral")
    {
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Nome, Localizacao, Quantidade) VALUES ('%2', '%3', '%4', 0)")
                              .arg(k.item->catalogue, codigo, nome, local)));
    }
    // Several tests count whole tables without a WHERE, so a table that a new test writes to
    // belongs in this list. numeros is left out on purpose of its settings row, which the code
    // tests update in place.
    void clean()
    {
        QVERIFY(tdb->truncate({"itens", "epi", "indifer", "indiepi", "indiidi", "estoquef", "estoquee", "retornoepi",
                               "retornoferramenta", "envioferramenta", "envioepi", "ferramentas", "aenviarepi",
                               "emprestimos", "composicaoferr", "afericao", "testes", "manutencao", "histmanut",
                               "irrecuperavel", "histdev", "histepi", "ferramentasdep", "epidep", "devolucao",
                               "devolveepi", "aquisicoes", "historicoenvios", "bloqueio", "requisita", "empregados",
                               "fornecedores", "localizacao"}));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    void init() { clean(); }

    void codeNormalisation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        // Short codes are filled with zeros on the left up to 8 characters. Special characters
        // become zeros first: 1@2# turns into 1020 and then 00001020. A text of 8 or more is not
        // cut.
        QTest::newRow("short") << "12" << "00000012";
        QTest::newRow("eight kept") << "ABCDEFGH" << "ABCDEFGH";
        QTest::newRow("special characters") << "1@2#" << "00001020";
        QTest::newRow("longer kept whole") << "123456789" << "123456789";
    }
    void codeNormalisation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        test::ScriptedPrompt prompt;
        QCOMPARE(normalizeCode(typed), code);
    }

    // "Novo" with automatic codes: counter 41 gives 00000042 without posting the
    // parameter row; an existing 00000042 is reported and the counter stays taken.
    void newAutomaticCode_data()
    {
        QTest::addColumn<bool>("epi");
        QTest::newRow("tools") << false;
        QTest::newRow("EPIs") << true;
    }
    void newAutomaticCode()
    {
        QFETCH(bool, epi);
        const RegistryKind &k = kindOf(epi);
        ItemRegistry reg(tdb->db(), k);
        // With the sequence flag at N the user types the code, so novo answers Manual.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE numeros SET %1 = 'N'").arg(k.seqFlag)));
        QCOMPARE(reg.novo().outcome, NewCode::Manual);
        QVERIFY(tdb->exec(QStringLiteral("UPDATE numeros SET %1 = 'S', %2 = 41").arg(k.seqFlag, k.counter)));
        NewCode n = reg.novo();
        QCOMPARE(n.outcome, NewCode::Automatic);
        QCOMPARE(n.codigo, QStringLiteral("00000042"));
        // The counter stands at 42 after the first call, so the next code is 43, which this row
        // already occupies.
        item(k, QStringLiteral("00000043"), QStringLiteral("Existente"));
        n = reg.novo();
        QCOMPARE(n.outcome, NewCode::Duplicate);
        QCOMPARE(n.codigo, QStringLiteral("00000043"));
        // The duplicate has still used up its number. If the counter went back to 42, each further
        // call would meet the same existing code.
        QCOMPARE(scalar(QStringLiteral("SELECT %1 FROM numeros").arg(k.counter)), 43.0);
        // Two workstations pressing "Novo" never get the same code.
        QSqlDatabase other = tdb->connect(QStringLiteral("novo2"));
        ItemRegistry reg2(other, k);
        // From 43 the two connections get 00000044 and 00000045. Two failed calls would both give
        // an empty code and so fail the comparison too.
        const QString a = reg.novo().codigo, b = reg2.novo().codigo;
        QVERIFY(a != b);
        // The counter's row cannot be taken: no code, the message of the sequence.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE numeros SET registro = 7")));
        n = reg.novo();
        // The row is put back before the results are compared: a failed QCOMPARE leaves the
        // function, and numeros is not emptied between tests.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE numeros SET registro = 1")));
        QCOMPARE(n.outcome, NewCode::CounterFailed);
        QCOMPARE(n.error, QStringLiteral("Não foi possível gravar a sequência!"));
    }
    // One row in any of the eleven tables forbids the deletion; the other kind's rows
    // with the same code do not.
    void deletionGuard_data()
    {
        QTest::addColumn<bool>("epi");
        QTest::addColumn<int>("table");
        // Two kinds times eleven tables give 22 rows, each named after its table. The 11 is fixed
        // here, so a table added to deletionGuard needs this bound raised to be tested.
        for (bool epi : {false, true})
            for (int i = 0; i < 11; ++i)
                QTest::addRow("%s %d %s", epi ? "EPI" : "tool", i + 1, qPrintable(kindOf(epi).deletionGuard.at(i).table))
                    << epi << i;
    }
    void deletionGuard()
    {
        QFETCH(bool, epi);
        QFETCH(int, table);
        const RegistryKind &k = kindOf(epi);
        const RegistryKind &other = kindOf(!epi);
        item(k, QStringLiteral("00000005"), QStringLiteral("Item"));
        ItemRegistry reg(tdb->db(), k);
        const CodeRef &r = k.deletionGuard.at(table);
        // The other kind's row of a shared table first: no restriction.
        if (!r.kindColumn.isEmpty()) {
            // Code numbers are shared between tools and EPIs, and the letter in kindColumn tells
            // them apart. Where kindColumn is empty there is no such letter to filter by, and this
            // step is skipped.
            QVERIFY(test::insertRow(tdb->db(), r.table, {{r.codeColumn, "00000005"}, {r.kindColumn, QString(other.item->letter)}}));
            QCOMPARE(reg.guardCount(QStringLiteral("00000005")), 0);
        }
        // insertRow fills the other required columns, so the test names just the ones the guard
        // reads.
        QVariantMap own{{r.codeColumn, "00000005"}};
        if (!r.kindColumn.isEmpty())
            own.insert(r.kindColumn, QString(k.item->letter));
        if (r.table.startsWith(QLatin1String("estoque")))
            own.insert(QStringLiteral("Quantidade"), 0); // even an empty stock row
        QVERIFY(test::insertRow(tdb->db(), r.table, own));
        // In a shared table the other kind's row is still there, so exactly 1 shows that the
        // letter is part of the condition.
        QCOMPARE(reg.guardCount(QStringLiteral("00000005")), 1);
        QCOMPARE(reg.deleteItem(QStringLiteral("00000005")), ItemRegistry::DeleteOutcome::Restricted);
        // A restricted deletion leaves the catalogue row alone.
        QCOMPARE(tdb->count(k.item->catalogue), 1);
    }

    // The item gets rows in several dependent tables, none of which forbids the deletion. The same
    // deletion is then run twice, first with a trigger that makes it fail and then without, to
    // show that its statements form one transaction.
    void deleteTakesEverythingOrNothing()
    {
        const RegistryKind &k = tools();
        item(k, QStringLiteral("00000005"), QStringLiteral("Serra"));
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio) VALUES ('00000005', 'S1'), ('00000005', 'S2')"));
        // The same code is blocked once as a tool (F) and once as an EPI (E); deleting the tool
        // may take only the first.
        QVERIFY(tdb->exec("INSERT INTO bloqueio (Codigo, Tipo, Matricula) VALUES ('00000005', 'F', '1'), ('00000005', 'E', '1')"));
        QVERIFY(tdb->exec("INSERT INTO afericao (Codigo, Patrimonio) VALUES ('00000005', 'S1')"));
        QVERIFY(tdb->exec("INSERT INTO composicaoferr (Codigo, Patrimonio, Item) VALUES ('00000005', 'S1', 'Lâmina')"));
        QVERIFY(tdb->exec("INSERT INTO retornoferramenta (Codigo, Quantidade) VALUES ('00000005', 1)"));
        ItemRegistry reg(tdb->db(), k);
        // A failure at the last statement (the catalogue row) leaves the units in place.
        QVERIFY(tdb->exec("CREATE TRIGGER no_delete BEFORE DELETE ON itens FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'bloqueado'"));
        QString err;
        // The message raised by the trigger must reach the caller through err, and the units and
        // components deleted before the failure must be back after the rollback.
        QCOMPARE(reg.deleteItem(QStringLiteral("00000005"), &err), ItemRegistry::DeleteOutcome::Failed);
        QVERIFY(err.contains(QLatin1String("bloqueado")));
        QCOMPARE(tdb->count("indifer"), 2);
        QCOMPARE(tdb->count("composicaoferr"), 1);
        QVERIFY(tdb->exec("DROP TRIGGER no_delete"));
        // Nothing but the trigger has changed, so success here shows that the failed attempt left
        // neither a lock nor half a deletion behind.
        QCOMPARE(reg.deleteItem(QStringLiteral("00000005"), &err), ItemRegistry::DeleteOutcome::Deleted);
        QCOMPARE(tdb->count("itens"), 0);
        QCOMPARE(tdb->count("indifer"), 0);
        QCOMPARE(tdb->count("afericao"), 0);
        QCOMPARE(tdb->count("composicaoferr"), 0);
        QCOMPARE(tdb->count("retornoferramenta"), 0);
        QCOMPARE(tdb->count("bloqueio"), 1); // the EPI's block stays
        // A code that is no longer in the catalogue gets its own outcome and is not reported as
        // deleted again.
        QCOMPARE(reg.deleteItem(QStringLiteral("00000005")), ItemRegistry::DeleteOutcome::NotFound);
    }

    void search_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("byPattern");
        // The search tries the exact name and the padded code before it looks for a part of the
        // name; byPattern tells the caller which way the item was found. When nothing is found,
        // the code is empty and byPattern stays false.
        QTest::newRow("exact name") << "MARTELO" << "00000001" << false;
        QTest::newRow("code padded") << "2" << "00000002" << false;
        QTest::newRow("eight characters unchanged") << "00000003" << "00000003" << false;
        QTest::newRow("lower-case part of a name") << "rtel" << "00000001" << true;
        QTest::newRow("percent literal") << "50%" << "00000003" << true;
        QTest::newRow("underscore literal") << "a_b" << "00000002" << true;
        QTest::newRow("nothing") << "xyz" << "" << false;
    }
    void search()
    {
        QFETCH(QString, answer);
        QFETCH(QString, codigo);
        QFETCH(bool, byPattern);
        item(tools(), "00000001", "MARTELO");
        item(tools(), "00000002", "CHAVE A_B");
        item(tools(), "00000003", "DISCO 50% DESGASTE");
        // This item is the bait for the two literal rows: as wildcards, the underscore of a_b
        // would also match AXB and the percent sign of 50% would also match 50X.
        item(tools(), "00000004", "CHAVE AXB 50X");
        const ItemRegistry::Search s = ItemRegistry(tdb->db(), tools()).procurar(answer);
        QCOMPARE(s.found, !codigo.isEmpty());
        QCOMPARE(s.codigo, codigo);
        QCOMPARE(s.byPattern, byPattern);
    }

    // Extra entries: listing writes nothing; each save or delete moves stock by its
    // own change, and a delivery made meanwhile by another workstation is kept.
    void extraEntries()
    {
        const RegistryKind &k = epis();
        item(k, "00000009", "Luva", "Almox");
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('Almox'), ('Obra')"));
        StockService stock(tdb->db());
        // The movement raises both the catalogue total and the Almox row to 10.
        QVERIFY(stock.movimentaEstoque(*k.item, "00000009", "Almox", 10));
        // An old entry without location, already counted in the stock.
        QVERIFY(tdb->exec("INSERT INTO retornoepi (Codigo, Quantidade, Local) VALUES ('00000009', 3, '')"));
        ItemRegistry reg(tdb->db(), k);
        auto total = [&] { return scalar("SELECT Quantidade FROM epi WHERE Codigo = '00000009'"); };
        auto at = [&](const QString &l) {
            return scalar(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM estoquee WHERE Codigo = '00000009' AND Local = '%1'").arg(l));
        };
        // The entry of 3 was inserted directly, so the stock already stands for it. A listing that
        // posted it again would show 13.
        QList<ExtraEntry> list = reg.extraEntries("00000009");
        QCOMPARE(list.size(), 1);
        QCOMPARE(total(), 10.0);
        QCOMPARE(at("Almox"), 10.0);

        // Filling the empty location moves nothing.
        ExtraEntry old = list.first();
        // Only the location changes, from empty to Almox. Treated as an ordinary move, this would
        // add 3 to Almox, but the old entry is already part of the 10.
        old.local = "Almox";
        QVERIFY(reg.saveExtraEntry(old));
        QCOMPARE(total(), 10.0);

        // This entry has no number yet, so the save inserts it and writes the new numero back into
        // e. The later saves of the same object then change that row and do not add another.
        ExtraEntry e;
        e.codigo = "00000009";
        e.data = QDate(2026, 5, 1);
        e.quantidade = 5;
        e.local = "Almox";
        e.ca = "12345";
        QString err;
        QVERIFY2(reg.saveExtraEntry(e, &err), qPrintable(err));
        QVERIFY(e.numero > 0);
        QCOMPARE(total(), 15.0);
        QCOMPARE(at("Almox"), 15.0);

        // Another workstation hands out 2 meanwhile.
        QSqlDatabase other = tdb->connect("delivery");
        // The stock goes from 15 to 13 while e still holds what was loaded before.
        QVERIFY(StockService(other).movimentaEstoque(*k.item, "00000009", "Almox", -2));

        // The quantity falls from 5 to 4, so the save moves -1: 13 - 1 = 12. Writing back a total
        // remembered from before the delivery would give 14 and lose the 2 handed out.
        e.quantidade = 4; // -1
        QVERIFY(reg.saveExtraEntry(e, &err));
        QCOMPARE(total(), 12.0);
        // A changed location takes the old quantity out of one place and adds the new one to the
        // other: Almox 12 - 4 = 8, Obra 0 + 4 = 4, total unchanged.
        e.local = "Obra"; // 4 move from Almox to Obra
        QVERIFY(reg.saveExtraEntry(e, &err));
        QCOMPARE(total(), 12.0);
        QCOMPARE(at("Almox"), 8.0);
        QCOMPARE(at("Obra"), 4.0);
        // Deletion takes back what the entry now stands for, 4 at Obra, not the 5 it was created
        // with.
        QVERIFY(reg.deleteExtraEntry(e.numero, &err));
        QCOMPARE(total(), 8.0);
        QCOMPARE(at("Obra"), 0.0);
        QCOMPARE(tdb->count("retornoepi"), 1);
        // The row left has no CA, so it is the old entry; the deleted one carried 12345.
        QCOMPARE(tdb->scalar("SELECT CA FROM retornoepi").toString(), QString());
    }

    // An extra entry and "Ajusta Patrimônio" take the location's registry row before
    // the catalogue row: while another workstation holds the location (a rename), the
    // recording waits there and the item's catalogue row stays free for the others.
    void locationLockedBeforeCatalogue()
    {
        const RegistryKind &k = epis();
        item(k, "00000009", "Luva", "Almox");
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('Almox')"));
        // Three roles need three sessions: rename holds the location, the worker thread waits for
        // it, and other tests whether the catalogue row is free.
        QSqlDatabase rename = tdb->connect("rename");
        QSqlDatabase other = tdb->connect("other");
        const db::Params params = tdb->params();
        // The steps depend on each other: step 1 deletes the entry that step 0 saved, and step 2
        // adjusts an item whose stock is back at zero.
        for (int step = 0; step < 3; ++step) { // save an entry, delete it, adjust
            QVERIFY(rename.transaction());
            QSqlQuery hold(rename);
            // FOR UPDATE keeps the location row locked until the rollback of rename further down.
            QVERIFY(hold.exec("SELECT Localizacao FROM localizacao WHERE Localizacao = 'Almox' FOR UPDATE"));
            // At step 1 the table holds just the entry of step 0, so the highest number is its
            // number. It is read here, before the worker starts.
            const int numero = step == 1 ? tdb->scalar("SELECT MAX(Numero) FROM retornoepi").toInt() : 0;
            std::atomic<bool> ok{false};
            std::thread worker([&] {
                {
                    // The connection is opened in the thread that uses it, and the inner block
                    // drops the handle before the connection is closed by name.
                    QSqlDatabase db = db::connect(QStringLiteral("worker"), params);
                    QString err;
                    if (step == 0) {
                        ExtraEntry e;
                        e.codigo = "00000009";
                        e.data = QDate(2026, 5, 1);
                        e.quantidade = 5;
                        e.local = "Almox";
                        ok = ItemRegistry(db, k).saveExtraEntry(e, &err);
                    } else if (step == 1) {
                        ok = ItemRegistry(db, k).deleteExtraEntry(numero, &err);
                    } else {
                        ok = Units(db, k).adjust("00000009").ok;
                    }
                }
                db::disconnect(QStringLiteral("worker"));
            });
            QElapsedTimer t;
            t.start();
            // The probe means something only once the worker is really waiting; run too early, it
            // would find the catalogue row free whatever the lock order. The loop asks the server
            // for a transaction in LOCK WAIT and gives up after 20 seconds.
            while (tdb->scalar("SELECT COUNT(*) FROM information_schema.innodb_trx WHERE trx_state = 'LOCK WAIT'").toInt() == 0
                   && t.elapsed() < 20000)
                QThread::msleep(20);
            QVERIFY(other.transaction());
            QSqlQuery free(other);
            // NOWAIT makes the query fail at once if the worker already holds the catalogue row.
            // The answer is stored and checked after the join, because leaving the function with a
            // joinable std::thread ends the program.
            const bool catalogueFree = free.exec("SELECT Codigo FROM epi WHERE Codigo = '00000009' FOR UPDATE NOWAIT");
            // The order matters: the probe gives up the catalogue row, then rename frees the
            // location, and only then can the worker finish and be joined. A join before these
            // rollbacks would wait on a thread that is itself blocked.
            other.rollback();
            rename.rollback();
            worker.join();
            QVERIFY2(catalogueFree, qPrintable(QStringLiteral("step %1").arg(step)));
            QVERIFY2(ok, qPrintable(QStringLiteral("step %1").arg(step)));
        }
        QCOMPARE(scalar("SELECT Quantidade FROM epi WHERE Codigo = '00000009'"), 0.0); // 5 in, 5 out
    }

    // The steps build on each other with one item, 00012345: its units are inserted, created in
    // bulk, lent, renumbered and deleted, and each check relies on the numbers left by the one
    // before.
    void unitsAndAssetNumbers()
    {
        const RegistryKind &k = tools();
        item(k, "00012345", "Esmerilhadeira", "Almox");
        Units units(tdb->db(), k);
        Unit u;
        u.codigo = "00012345";
        u.patrimonio = "345-0001";
        u.local = "Almox";
        QCOMPARE(units.insert(u, false), Units::SaveOutcome::Saved);
        // The same number on the same item is a Duplicate; a number held by the other kind, tried
        // below with the flag set to true, is Taken. Both share one message.
        QCOMPARE(units.insert(u, false), Units::SaveOutcome::Duplicate);
        // A generated number an EPI took meanwhile is refused when saving.
        QVERIFY(tdb->exec("INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('00000001', '345-0002')"));
        u.patrimonio = "345-0002";
        QString err;
        QCOMPARE(units.insert(u, true, &err), Units::SaveOutcome::Taken);
        QCOMPARE(err, Units::duplicateMessage());
        // Bulk creation: 0001 present, up to 5 -> 0002..0005 (the item's own units only).
        QCOMPARE(units.bulkCreate("00012345", 3, 4, true, 5, "Almox"), 4);
        // The number 5 or 3 is the limit to reach, not the amount to add. Units up to 5 exist
        // already, so a limit of 3 creates nothing and the table stays at 5 rows.
        QCOMPARE(units.bulkCreate("00012345", 3, 4, true, 3, "Almox"), 0);
        QCOMPARE(tdb->count("indifer"), 5);
        // Renumbering a lent unit carries the loan: it stays lent.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Codigo, Tipo, Patrimonio, DataEntrega, Hora, Matricula) "
                          "VALUES (1, '00012345', 'F', '345-0003', '2026-01-10', '10:00', '00000001')"));
        // Another item has a loan with the same asset number. Renumbering must match code and
        // number together, or this loan would be changed as well.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Codigo, Tipo, Patrimonio, DataEntrega, Hora, Matricula) "
                          "VALUES (2, '00099999', 'F', '345-0003', '2026-01-10', '10:00', '00000001')"));
        // Here the unit is a component of another tool, referred to by coditem and patitem, not by
        // Codigo and Patrimonio. That reference has to follow the new number too.
        QVERIFY(tdb->exec("INSERT INTO composicaoferr (Codigo, Patrimonio, Item, coditem, patitem) "
                          "VALUES ('00077777', 'X1', 'Esmerilhadeira', '00012345', '345-0003')"));
        QCOMPARE(status::UnitStatusService::computeOne(tdb->db(), status::ItemKind::Tool, {"00012345", "345-0003"}).status,
                 status::texts::Emprestimo);
        // 345-0004 exists from the bulk creation. The refusal changes nothing, since the next call
        // still finds the unit under 345-0003.
        QCOMPARE(units.renumber("00012345", "345-0003", "345-0004"), Units::RenumberOutcome::Duplicate);
        QCOMPARE(units.renumber("00012345", "345-0003", "345-0099", &err), Units::RenumberOutcome::Renumbered);
        // The status is worked out from the loan rows, so the unit would appear free if its loan
        // had kept the old number.
        QCOMPARE(status::UnitStatusService::computeOne(tdb->db(), status::ItemKind::Tool, {"00012345", "345-0099"}).status,
                 status::texts::Emprestimo);
        QCOMPARE(tdb->count("emprestimos", "Patrimonio = '345-0099'"), 1);
        QCOMPARE(tdb->count("emprestimos", "Codigo = '00099999' AND Patrimonio = '345-0003'"), 1);
        QCOMPARE(tdb->count("composicaoferr", "patitem = '345-0099'"), 1);
        // A lent unit cannot be deleted; a free one goes with its calibrations.
        QCOMPARE(units.remove("00012345", "345-0099", &err), Units::DeleteOutcome::Restricted);
        QCOMPARE(err, QStringLiteral("Patrimônio possui restrição para exclusão."));
        // This calibration has both its dates and does not hold the unit back; it is deleted along
        // with it.
        QVERIFY(tdb->exec("INSERT INTO afericao (Codigo, Patrimonio, DataIda, Data) VALUES ('00012345', '345-0005', '2026-01-01', '2026-01-02')"));
        QCOMPARE(units.remove("00012345", "345-0005"), Units::DeleteOutcome::Deleted);
        QCOMPARE(tdb->count("afericao"), 0);
        // Totals by status.
        const StatusTotals t = units.totals("00012345");
        // Five units less the deleted 0005 leave 0001, 0002, 0004 and 0099: one lent and three
        // available.
        QCOMPARE(t.emprestimo, 1);
        QCOMPARE(t.aDisposicao, 3);
        QCOMPARE(t.total(), 4);
        QCOMPARE(units.situation("00012345", QStringLiteral("Empréstimo")).size(), 1);
        // This text is not a status but the choice that lifts the filter, so its size must equal
        // the total.
        QCOMPARE(units.situation("00012345", QStringLiteral("Todas as situações")).size(), 4);
    }

    // A unit in use is refused by "Exclui", for both kinds.
    void unitInUseRefused_data()
    {
        QTest::addColumn<bool>("epi");
        QTest::newRow("tool") << false;
        QTest::newRow("EPI") << true;
    }
    // A row in the kind's custody table means that someone holds the unit. Table names come from
    // k.item, so tools and EPIs go through the same statements.
    void unitInUseRefused()
    {
        QFETCH(bool, epi);
        const RegistryKind &k = kindOf(epi);
        item(k, "00000001", "X");
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio) VALUES ('00000001', 'P1')").arg(k.item->unitsTable)));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio, Data, Hora, Matricula) VALUES ('00000001', 'P1', '2026-01-01', '10:00', '1')")
                              .arg(k.item->custodyTable)));
        QCOMPARE(Units(tdb->db(), k).remove("00000001", "P1"), Units::DeleteOutcome::Restricted);
        QCOMPARE(tdb->count(k.item->unitsTable), 1);
    }

    // "Ajusta Patrimônio": with "Estoque=Patrimônio" each location's row moves by
    // (count − stock) and the catalogue total with it; without, EPIs report.
    void adjust()
    {
        // The first call, without the item's ajustapat flag, compares and reports; the second,
        // with the flag at S, corrects the stock. Both see the same units and stock, so the effect
        // of the flag is all that differs.
        const RegistryKind &k = epis();
        item(k, "00000001", "Capacete", "Almox");
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('Almox'), ('Obra'), ('Vazio')"));
        QVERIFY(tdb->exec("INSERT INTO indiepi (Codigo, Patrimonio, local, desmobilizado) VALUES "
                          "('00000001', 'C1', 'Almox', 'N'), ('00000001', 'C2', 'Almox', 'N'), ('00000001', 'C3', 'Almox', 'S'), "
                          "('00000001', 'C4', 'Obra', 'N')"));
        // C4 is handed out, so it does not count at Obra. C3 does count at Almox although
        // desmobilizado is S, which gives 3 there: C1, C2 and C3.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Codigo, Patrimonio, Data, Hora, Matricula) VALUES ('00000001', 'C4', '2026-01-01', '10:00', '1')"));
        StockService stock(tdb->db());
        QVERIFY(stock.movimentaEstoque(*k.item, "00000001", "Almox", 5));
        // Vazio has stock but no units, the case that a pass over the units alone would miss.
        QVERIFY(stock.movimentaEstoque(*k.item, "00000001", "Vazio", 2));
        Units units(tdb->db(), k);
        AdjustResult r = units.adjust("00000001");
        QVERIFY2(r.ok, qPrintable(r.error));
        // Almox has 3 units against a stock of 5, hence one message and a difference of 3 - 5 =
        // -2. Vazio adds neither a message nor its own 2 to the difference.
        QCOMPARE(r.messages, QStringList{"Almox: quantidades patrimônio 3.00  x localização 5.00 estão incompatíveis!"});
        QCOMPARE(r.difference, -2.0);
        // Reporting moves nothing: the total is still 5 + 2 = 7.
        QCOMPARE(scalar("SELECT Quantidade FROM epi"), 7.0);
        QVERIFY(tdb->exec("UPDATE epi SET ajustapat = 'S'"));
        r = units.adjust("00000001");
        QVERIFY(r.ok);
        // Almox moves by 3 - 5 = -2 and Vazio by 0 - 2 = -2, so the total goes from 7 to 3.
        QCOMPARE(scalar("SELECT Quantidade FROM estoquee WHERE Local = 'Almox'"), 3.0);
        QCOMPARE(scalar("SELECT Quantidade FROM estoquee WHERE Local = 'Vazio'"), 0.0);
        QCOMPARE(scalar("SELECT Quantidade FROM epi"), 3.0);
        // The catalogue total and the sum of the location rows must agree after the correction.
        QVERIFY(StockService(tdb->db()).verificaEquilibrio(*k.item, "00000001").balanced);
    }

    void requisitionsAndHolders()
    {
        // The delay is counted from today, so the clock is fixed at 10 June 2026 to keep the
        // expected days constant.
        FixedClock clock(QDateTime(QDate(2026, 6, 10), QTime(9, 0)));
        Clock::install(&clock);
        const RegistryKind &k = tools();
        item(k, "00000001", "Broca");
        QVERIFY(tdb->exec("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Ferragens')"));
        QVERIFY(tdb->exec("INSERT INTO requisita (AutoNumero, Numero, Codigo, Tipo, Qtdade, Pedido, Fornecedor, DtEntrega) VALUES "
                          "(1, 10, '00000001', 'F', 10, 'P1', '00001', '2026-06-01'), "
                          "(2, 11, '00000001', 'F', 5, 'P2', '00001', '2026-06-07'), "
                          "(3, 12, '00000001', 'F', 5, 'P3', '00001', NULL), "
                          "(4, 13, '00000001', 'E', 5, 'P3', '00001', NULL)"));
        // The purchases are matched to order P1 in two parts, 4 and 6, which together cover the 10
        // requested. The price of 0 on the second part checks that it adds nothing to the total.
        QVERIFY(tdb->exec("INSERT INTO aquisicoes (Item, Tipo, Pedido, Fornecedor, Qtdade, ValUnitario, Data, NotaFiscal) VALUES "
                          "('00000001', 'F', 'P1', '00001', 4, 2.5, '2026-05-01', 'NF1'), "
                          "('00000001', 'F', 'P1', '00001', 6, 0, '2026-05-02', 'NF2')"));
        ItemTabs tabs(tdb->db(), k);
        const QList<Requisition> open = tabs.openRequisitions("00000001");
        QCOMPARE(open.size(), 2); // 10 = 4 + 6 is received; the EPI line is not the tool's
        // The lines are picked by number, so the test does not depend on the order of the list.
        const Requisition &late = open.at(0).numero == 11 ? open.at(0) : open.at(1);
        const Requisition &undated = open.at(0).numero == 12 ? open.at(0) : open.at(1);
        QCOMPARE(late.numero, 11);
        // The delivery was due on 7 June, three days before the fixed date: a late line has a
        // negative value.
        QCOMPARE(late.atraso, -3);
        QCOMPARE(late.nomeFornecedor, QStringLiteral("Ferragens"));
        QCOMPARE(undated.numero, 12);
        // Without a delivery date there is nothing to be late for, so the value is 0 and the date
        // stays invalid.
        QCOMPARE(undated.atraso, 0);
        QVERIFY(!undated.dtEntrega.isValid());
        QCOMPARE(undated.recebido, QStringLiteral("N"));
        double total = 0;
        QCOMPARE(tabs.purchases("00000001", &total).size(), 2);
        // 4 × 2.5 + 6 × 0 = 10.
        QCOMPARE(total, 10.0);
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001', 'Ana', 'X')"));
        // Employee 00000002 is not registered, so this holder must still be listed, with N/C for a
        // name. A join that dropped unmatched employees would hide who has the item.
        QVERIFY(tdb->exec("INSERT INTO envioferramenta (Codigo, Matricula, Data, Hora, Quantidade, NumeroResp) VALUES ('00000001', '00000002', '2026-01-01', '10:00', 1, 7)"));
        QVERIFY(tdb->exec("INSERT INTO ferramentas (Codigo, Matricula, Data, Hora, Quantidade) VALUES ('00000001', '00000001', '2026-01-02', '10:00', 2)"));
        // The list merges two tables. Only the first row was stored with a NumeroResp, so the
        // second holder's numeroresp is null and not 0.
        const QList<Holder> h = tabs.holders("00000001");
        QCOMPARE(h.size(), 2);
        QCOMPARE(h.at(0).nome, QStringLiteral("N/C"));
        QCOMPARE(h.at(0).numeroresp.toInt(), 7);
        QCOMPARE(h.at(1).nome, QStringLiteral("Ana"));
        QVERIFY(h.at(1).numeroresp.isNull());
        // The installed clock is a local object of this test, so the pointer to it is withdrawn
        // before the object goes out of scope.
        Clock::install(nullptr);
    }

    void compositionCopy()
    {
        const RegistryKind &k = tools();
        item(k, "00000001", "Kit solda");
        // Units A and B share component 00000010 with different details; Mangueira, without a
        // code, is only in A, and Óculos only in B. Each way of treating a row in the copy thus
        // has its case.
        QVERIFY(tdb->exec("INSERT INTO composicaoferr (Codigo, Patrimonio, coditem, Item, Quantidade, MostraTermo, patitem) VALUES "
                          "('00000001', 'A', '00000010', 'Maçarico', 2, 'S', 'M1'), "
                          "('00000001', 'A', '', 'Mangueira', 1, 'N', 'N/C'), "
                          "('00000001', 'B', '00000010', 'Maçarico velho', 1, 'N', 'M9'), "
                          "('00000001', 'B', '00000011', 'Óculos', 1, 'S', 'N/C')"));
        ItemTabs tabs(tdb->db(), k);
        QString err;
        // With false the copy merges into B: the shared component is updated, Mangueira is added
        // and Óculos stays, which makes 3 rows and not 4.
        QVERIFY2(tabs.copyComposition("00000001", "A", "B", false, &err), qPrintable(err));
        QList<Component> b = tabs.components("00000001", "B");
        QCOMPARE(b.size(), 3);
        QCOMPARE(tdb->count("composicaoferr", "Patrimonio = 'B' AND coditem = '00000010'"), 1);
        // The quantity comes from A, but patitem stays at B's own M9: two units cannot contain the
        // same physical part M1.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM composicaoferr WHERE Patrimonio = 'B' AND coditem = '00000010'").toDouble(), 2.0);
        QCOMPARE(tdb->scalar("SELECT patitem FROM composicaoferr WHERE Patrimonio = 'B' AND coditem = '00000010'").toString(),
                 QStringLiteral("M9"));
        // With true the components of B are replaced, so the 3 rows become the 2 that A has.
        QVERIFY(tabs.copyComposition("00000001", "A", "B", true, &err));
        QCOMPARE(tabs.components("00000001", "B").size(), 2);
    }

    void lockMatrix_data()
    {
        QTest::addColumn<QString>("utilizaTravamento");
        QTest::addColumn<QString>("autorizapatr");
        QTest::addColumn<QString>("travaExtra");
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<bool>("units");
        QTest::addColumn<bool>("extras");
        // The first three columns are user rights, confirms is the answer to the question, and the
        // last three are the expected state. With UtilizaTravamento at N nobody is asked, so the
        // lock opens even though confirms is false.
        QTest::newRow("plain toggle") << "N" << "S" << "N" << false << true << true << true;
        QTest::newRow("no unit right") << "N" << "N" << "N" << false << true << false << true;
        // TravaExtra at S keeps the extra entries closed on an unlocked form, while the units
        // follow their own right, autorizapatr.
        QTest::newRow("extras locked") << "N" << "S" << "S" << false << true << true << false;
        QTest::newRow("admin confirms") << "S" << "S" << "N" << true << true << true << true;
        QTest::newRow("admin refuses") << "S" << "S" << "N" << false << false << false << false;
    }
    void lockMatrix()
    {
        QFETCH(QString, utilizaTravamento);
        QFETCH(QString, autorizapatr);
        QFETCH(QString, travaExtra);
        QFETCH(bool, confirms);
        QFETCH(bool, unlocked);
        QFETCH(bool, units);
        QFETCH(bool, extras);
        // The rights not set here keep their default values.
        Direitos d = Direitos::defaults();
        d.set("UtilizaTravamento", utilizaTravamento);
        d.set("autorizapatr", autorizapatr);
        d.set("TravaExtra", travaExtra);
        RegistryLock lock(d);
        QVERIFY(lock.locked());
        // The caption names what the next toggle will do, not the present state: a locked form
        // offers to unlock.
        QCOMPARE(lock.caption(), QStringLiteral("Destrava"));
        int asked = 0;
        // The callback counts its calls, so the test can tell a question that was refused from one
        // that was not asked.
        lock.toggle([&] { ++asked; return confirms; });
        QCOMPARE(asked, utilizaTravamento == QLatin1String("S") ? 1 : 0);
        QCOMPARE(!lock.locked(), unlocked);
        QCOMPARE(lock.unitsEditable(), units);
        QCOMPARE(lock.extraEntriesEnabled(), extras);
        if (unlocked) {
            lock.toggle([&] { ++asked; return true; }); // locking never asks
            QCOMPARE(asked, utilizaTravamento == QLatin1String("S") ? 1 : 0);
        }
        // Both paths end here locked: a refused question left the lock closed, and an opened one
        // was closed again. In that state the rights no longer matter and nothing can be edited.
        QVERIFY(lock.locked());
        QVERIFY(!lock.unitsEditable() && !lock.extraEntriesEnabled() && !lock.itemEditable());
    }
};

QTEST_GUILESS_MAIN(TestItemRegistry)
#include "test_itemregistry.moc"
