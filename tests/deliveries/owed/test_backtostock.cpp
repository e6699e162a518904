// Untermed deliveries back to stock: the listing per kind, a row back with its
// quantity at its location (a new stock row when none), termed or vanished rows left
// alone, a refused movement keeping the row, a row termed between the listing and the
// click, two workstations taking the same row back, and the counter's list.
#include "data/Db.h"
#include "deliveries/backtostock/BackToStock.h"
#include "deliveries/counter/CounterList.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace tav;
using namespace tav::deliveries;

class TestBackToStock : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    QSqlDatabase db() const { return tdb->db(); }
    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }

    void reset()
    {
        QVERIFY(tdb->truncate({"epi", "itens", "insumos", "estoquee", "estoquef", "estoquei", "aenviarepi", "ferramentas",
                               "saidainsumos", "indifer", "balcaoitens", "dideduzov"}));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade) VALUES ('00000020', 'Luva', 5)"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 5)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade) VALUES ('00000040', 'Gerador', 1)"));
        QVERIFY(tdb->exec("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000040', 'A1', 1)"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Quantidade) VALUES ('00000030', 'Pilha', 10)"));
        QVERIFY(tdb->exec("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000030', 'A1', 10)"));
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (contador, Matricula, Codigo, DataCriacao, Hora, Patrimonio, Quantidade, Local) VALUES "
                          "(1, '00000001', '00000020', '2026-03-15', '09:41:00', '', 2, 'A1'),"
                          "(2, '00000001', '00000020', '2026-03-16', '10:00:00', '', 3, 'B2'),"
                          "(3, '00000002', '00000020', '2026-03-16', '10:00:00', '', 1, 'A1')"));
        QVERIFY(tdb->exec("INSERT INTO ferramentas (contador, Matricula, Codigo, Data, Hora, Patrimonio, Quantidade, Local) VALUES "
                          "(7, '00000001', '00000040', '2026-03-15', '08:05:00', 'P1', 1, 'A1')"));
        QVERIFY(tdb->exec("INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Hora, Patrimonio, Quantidade, Local, NumeroTermo) VALUES "
                          "(11, '00000001', '00000030', '2026-03-15', '08:00:00', '', 2, 'A1', NULL),"
                          "(12, '00000001', '00000030', '2026-03-15', '08:00:00', '', 2, 'A1', 0),"
                          "(13, '00000001', '00000030', '2026-03-15', '08:00:00', '', 2, 'A1', 55),"
                          "(14, '00000001', '00000030', '2026-03-15', '08:00:00', '', 0, 'A1', NULL)"));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Supervisores) VALUES "
                          "('00000001', 'Ana', '', 'Obra 1', 'Carlos'), ('00000002', 'Bruno', '', 'Obra 2', 'Dora')"));
    }
    void init() { reset(); }

    // Each kind lists the employee's untermed rows (misc: quantity above 0, term null or 0).
    void listsByKind_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("contadores");
        QTest::addColumn<QString>("firstText");
        QTest::newRow("EPI") << "EPI" << QList<int>{1, 2} << "15/03/2026 09:41 00000020 Luva  (A1)";
        QTest::newRow("Ferramenta") << "Ferramenta" << QList<int>{7} << "15/03/2026 08:05 00000040 Gerador P1 (A1)";
        QTest::newRow("Insumo") << "Insumo" << QList<int>{11, 12} << "15/03/2026 08:00 00000030 Pilha  (A1)";
    }
    void listsByKind()
    {
        QFETCH(QString, word);
        QFETCH(QList<int>, contadores);
        QFETCH(QString, firstText);
        const ItemKind *kind = itemkind::fromWord(word);
        QVERIFY(kind);
        bool ok = false;
        const QVector<BackToStockLine> lines = BackToStock(db()).pendentes(*kind, "00000001", &ok);
        QVERIFY(ok);
        QList<int> got;
        for (const BackToStockLine &l : lines)
            got << l.contador;
        QCOMPARE(got, contadores);
        QCOMPARE(lines.first().texto(), firstText);
        QVERIFY(!itemkind::fromWord("E")); // the letter form lists nothing
    }

    // Two EPI rows back: the catalogue gains 5, A1 its 2, and B2 (no stock row) gets one
    // holding 3; the other employee's row stays. A second run skips the rows now gone.
    void returnsAndCreatesTheLocationRow()
    {
        BackToStock bts(db());
        BackToStock::RunResult r = bts.retornaPendentes(itemkind::epis(), {1, 2});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.returned, 2);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 10.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'A1'"), 7.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'B2'"), 3.0);
        QCOMPARE(tdb->count("aenviarepi"), 1);
        r = bts.retornaPendentes(itemkind::epis(), {1, 2});
        QVERIFY(r.ok);
        QCOMPARE(r.returned, 0);
        QCOMPARE(r.skipped, 2);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 10.0);
    }

    // A misc row under a term (also one termed after the listing) is never taken back;
    // a tool row goes back and its unit is free again (nothing stored on the unit).
    void termedRowsStay()
    {
        BackToStock bts(db());
        QVERIFY(tdb->exec("UPDATE saidainsumos SET NumeroTermo = 77 WHERE Contador = 11")); // termed meanwhile
        const BackToStock::RunResult r = bts.retornaPendentes(itemkind::miscellaneous(), {11, 12, 13});
        QVERIFY(r.ok);
        QCOMPARE(r.returned, 1);
        QCOMPARE(r.skipped, 2);
        QCOMPARE(num("SELECT Quantidade FROM insumos WHERE Codigo = '00000030'"), 12.0);
        QCOMPARE(tdb->count("saidainsumos", "Contador IN (11, 13)"), 2);
        QCOMPARE(tdb->count("saidainsumos", "Contador = 12"), 0);

        QVERIFY(bts.retornaPendentes(itemkind::tools(), {7}).returned == 1);
        QCOMPARE(tdb->count("ferramentas"), 0);
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Codigo = '00000040' AND Local = 'A1'"), 2.0);
    }

    // An item gone from its catalogue: the stock refuses, the pending row stays, the
    // refusal is reported; a database error stops the run with earlier lines done.
    void refusedMovementKeepsTheRow()
    {
        QVERIFY(tdb->exec("DELETE FROM epi WHERE Codigo = '00000020'"));
        BackToStock::RunResult r = BackToStock(db()).retornaPendentes(itemkind::epis(), {1});
        QVERIFY(r.ok);
        QCOMPARE(r.returned, 0);
        QCOMPARE(r.refusals.size(), 1);
        QCOMPARE(tdb->count("aenviarepi", "contador = 1"), 1);

        reset();
        QVERIFY(tdb->exec("CREATE TRIGGER falha_devolve BEFORE DELETE ON aenviarepi FOR EACH ROW "
                          "BEGIN IF OLD.contador = 2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'; END IF; END"));
        r = BackToStock(db()).retornaPendentes(itemkind::epis(), {1, 2, 3});
        QVERIFY(tdb->exec("DROP TRIGGER falha_devolve"));
        QVERIFY(!r.ok);
        QCOMPARE(r.failedContador, 2);
        QCOMPARE(r.returned, 1);
        QCOMPARE(tdb->count("aenviarepi"), 2); // 2 kept (rolled back), 3 never reached
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 7.0);
        QCOMPARE(num("SELECT COALESCE(SUM(Quantidade), 0) FROM estoquee WHERE Local = 'B2'"), 0.0);
    }

    // Two workstations take the same rows back at once: each row's quantity returns once.
    void twoWorkstationsOneReturn()
    {
        QVERIFY(tdb->exec("DELETE FROM aenviarepi"));
        QString values;
        for (int i = 1; i <= 40; ++i)
            values += QStringLiteral("%1(%2, '00000001', '00000020', '2026-03-15', '09:00:00', '', 1, 'A1')")
                          .arg(i > 1 ? "," : "").arg(i);
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (contador, Matricula, Codigo, DataCriacao, Hora, Patrimonio, Quantidade, Local) VALUES " + values));
        QVector<int> all;
        for (int i = 1; i <= 40; ++i)
            all << i;
        std::atomic<int> returned{0}, failures{0};
        auto work = [&](const QString &name, bool reverse) {
            {
                QSqlDatabase c = db::connect(name, tdb->params());
                QVector<int> order = all;
                if (reverse)
                    std::reverse(order.begin(), order.end());
                const BackToStock::RunResult r = BackToStock(c).retornaPendentes(itemkind::epis(), order);
                returned += r.returned;
                if (!r.ok)
                    ++failures;
            }
            db::disconnect(name);
        };
        std::thread a(work, QStringLiteral("ws_a"), false), b(work, QStringLiteral("ws_b"), true);
        a.join();
        b.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(returned.load(), 40);
        QCOMPARE(tdb->count("aenviarepi"), 0);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 45.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'A1'"), 45.0);
    }

    // Counter mode: the rows of the counter's list of the kind, whoever they are for;
    // a ticked row given back returns its stock, a row no longer on the list is skipped.
    void counterMode()
    {
        CounterList list(db(), "WS", "run1/1");
        DeliveryEntry e;
        e.kind = &itemkind::epis();
        e.matricula = "00000001";
        e.codigo = "00000020";
        e.quantidade = 2;
        e.local = "A1";
        e.motivo = "Normal";
        e.data = QDate(2026, 3, 15);
        e.hora = QTime(9, 0);
        QVERIFY(list.confirma(e, false).ok());
        e.matricula = "00000002";
        e.quantidade = 1;
        QVERIFY(list.confirma(e, false).ok());
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 2.0);
        const QVector<BackToStockLine> lines = BackToStock::doBalcao(list, itemkind::epis());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(BackToStock::doBalcao(list, itemkind::tools()).size(), 0);
        const BackToStock::RunResult r = BackToStock::retornaDoBalcao(list, itemkind::epis(), {lines[0].contador, 999999});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.returned, 1);
        QCOMPARE(r.skipped, 1);
        QCOMPARE(list.quantas(itemkind::epis()), 1);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 4.0);
        QCOMPARE(tdb->count("aenviarepi"), 3); // the pending rows are not the counter's
    }
};

QTEST_GUILESS_MAIN(TestBackToStock)
#include "test_backtostock.moc"
