// The counter's lists in progress: a confirmation takes the stock and writes its row in
// one transaction, a unit on a list is taken for every claimer, a row given back returns
// its stock, the finish merges rows into pending rows one by one and stops at a failure,
// a killed run's rows come back to the next counter, and the kit panel's sums.
#include "data/Db.h"
#include "data/status/UnitClaim.h"
#include "deliveries/counter/CounterKit.h"
#include "deliveries/counter/CounterList.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "deliveries/rules/AvailableUnits.h"
#include "deliveries/rules/DeliveryRules.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QtTest>
#include <cmath>
#include <memory>
#include <thread>

using namespace tav;
using namespace tav::deliveries;

class TestCounterList : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    QSqlDatabase db() const { return tdb->db(); }
    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }

    void reset()
    {
        QVERIFY(tdb->truncate({"epi", "itens", "insumos", "estoquee", "estoquef", "estoquei", "aenviarepi", "ferramentas",
                               "saidainsumos", "indifer", "indiepi", "composicaoferr", "balcaoitens", "envioepi",
                               "envioferramenta", "kit_epi", "descricaokit", "kit_insumos", "grupoepi"}));
        QVERIFY(tdb->exec("DROP TRIGGER IF EXISTS falha_pendente"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Tipo_de_Uso, Unidade) VALUES "
                          "('00000020', 'Luva', 5, 'Individual', 'PAR'), ('00000010', 'Bota', 1, 'Individual', 'PAR')"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 5), ('00000010', 'A1', 1)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade, Tipo_de_uso, Unidade, Localizacao) VALUES "
                          "('00000040', 'Gerador', 3, 'Coletivo', 'UN', 'A1'), ('00000041', 'Cabo', 5, 'Coletivo', 'M', 'A1'),"
                          "('00000042', 'Plugue', 1, 'Coletivo', 'UN', 'B2'), ('00000044', 'Serra', 2, 'Coletivo', 'UN', 'A1')"));
        QVERIFY(tdb->exec("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000040', 'A1', 3), ('00000041', 'A1', 5),"
                          "('00000042', 'B2', 0)"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Quantidade, Tipo_de_uso, Unidade) VALUES ('00000030', 'Pilha', 10, 'Consumo', 'UN')"));
        QVERIFY(tdb->exec("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000030', 'A1', 10)"));
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, local, desmobilizado) VALUES ('00000040', 'P1', 'A1', 'N'),"
                          "('00000040', 'P2', 'A1', 'N'), ('00000041', 'X1', 'A1', 'N')"));
    }

    static DeliveryEntry entry(const ItemKind &kind, const QString &codigo, double q, const QString &patrimonio = QString())
    {
        DeliveryEntry e;
        e.kind = &kind;
        e.matricula = "00000001";
        e.codigo = codigo;
        e.quantidade = q;
        e.motivo = "Troca";
        e.local = "A1";
        e.contrato = "CT1";
        e.usuario = "clerk";
        e.patrimonio = patrimonio;
        e.data = QDate(2026, 3, 15);
        e.hora = QTime(9, 41, 37);
        e.vidaUtil = 180;
        if (kind.letter == QChar('E')) {
            e.ca = QStringLiteral("111");
            e.dtVenceCA = dtVenceCA(QDate(2026, 3, 15), QDate(2026, 3, 15), CaValidity::TodayOrLater);
        }
        return e;
    }
    static DeliveryEntry epi(double q) { return entry(itemkind::epis(), "00000020", q); }
    static DeliveryEntry tool(const QString &p) { return entry(itemkind::tools(), "00000040", 1, p); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Supervisores, kitvincula) VALUES "
                          "('00000001', 'Ana', '', 'Obra 1', 'Carlos', 'KIT A'), ('00000002', 'Bruno', '', 'Obra 2', 'Dora', '')"));
    }
    void init() { reset(); }

    // Quantity 2 of an EPI with 5 at the location: both stocks fall at once, the row
    // is on the list, nothing is pending until the finish; two rows of one key and a
    // pending row of that key already there end as one pending row.
    void confirmThenFinishMerges()
    {
        CounterList list(db(), "WS", "run1/1");
        RecordResult r = list.confirma(epi(2), false);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 3.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'A1'"), 3.0);
        QCOMPARE(tdb->count("aenviarepi"), 0);
        DeliveryEntry again = epi(1);
        again.hora = QTime(9, 41, 50); // the same minute
        QVERIFY(list.confirma(again, false).ok());
        QCOMPARE(list.quantas(itemkind::epis()), 2);
        QCOMPARE(list.empregado(), QStringLiteral("00000001"));
        const QVector<CounterRow> rows = list.linhas(&itemkind::epis());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].nome, QStringLiteral("Luva"));
        QCOMPARE(rows[0].ca.value_or(QString()), QStringLiteral("111"));
        QCOMPARE(rows[0].dtVenceCA, QDate(2026, 3, 15)); // valid today: kept

        QVERIFY(tdb->exec("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Patrimonio, Quantidade) VALUES "
                          "('00000001', '00000020', '2026-03-15', '09:41:00', '', 4)"));
        const FinishResult f = list.finaliza();
        QVERIFY2(f.ok, qPrintable(f.error));
        QCOMPARE(f.written, 2);
        QCOMPARE(f.merged, 2);
        QCOMPARE(tdb->count("aenviarepi"), 1);
        QCOMPARE(num("SELECT Quantidade FROM aenviarepi"), 7.0);
        QCOMPARE(tdb->count("balcaoitens"), 0);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 2.0);
    }

    // Each kind's pending row: its columns, a miscellaneous row merging into a pending
    // row written without TermoI, another contract kept apart.
    void finishColumnsByKind()
    {
        CounterList list(db(), "WS", "run1/1");
        QVERIFY(list.confirma(tool("P1"), false).ok());
        DeliveryEntry m = entry(itemkind::miscellaneous(), "00000030", 2);
        QVERIFY(list.confirma(m, false).ok());
        m.contrato = "CT2";
        QVERIFY(list.confirma(m, false).ok());
        QVERIFY(tdb->exec("INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Patrimonio, Contrato, Quantidade) VALUES "
                          "('00000001', '00000030', '2026-03-15', '09:41:00', '', 'CT1', 1)"));
        QVERIFY(list.finaliza().ok);
        QCOMPARE(num("SELECT Quantidade FROM saidainsumos WHERE Contrato = 'CT1'"), 3.0);
        QCOMPARE(num("SELECT Quantidade FROM saidainsumos WHERE Contrato = 'CT2'"), 2.0);
        QCOMPARE(tdb->scalar("SELECT Canteiro FROM ferramentas").toString(), QStringLiteral("Obra 1"));
        QCOMPARE(tdb->scalar("SELECT Patrimonio FROM ferramentas").toString(), QStringLiteral("P1"));
        QCOMPARE(tdb->scalar("SELECT Supervisor FROM ferramentas").toString(), QStringLiteral("Carlos"));
        QCOMPARE(tdb->scalar("SELECT VidaUtil FROM ferramentas").toInt(), 180);
        QVERIFY(tdb->scalar("SELECT NumeroTermo FROM saidainsumos WHERE Contrato = 'CT2'").isNull());
    }

    // Refusals leave the list and the stock as they were.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<double>("q");
        QTest::addColumn<int>("reason");
        QTest::newRow("no location row") << "F" << "00000044" << 1.0 << int(RecordResult::NotEnoughStock);
        QTest::newRow("short at the location") << "E" << "00000020" << 6.0 << int(RecordResult::NotEnoughStock);
        QTest::newRow("not registered") << "I" << "00000099" << 1.0 << int(RecordResult::ItemMissing);
        // What a row of the list cannot hold soundly.
        QTest::newRow("-1") << "E" << "00000020" << -1.0 << int(RecordResult::Invalid);
        QTest::newRow("0") << "E" << "00000020" << 0.0 << int(RecordResult::Invalid);
        QTest::newRow("NaN") << "E" << "00000020" << std::nan("") << int(RecordResult::Invalid);
        QTest::newRow("1e15") << "E" << "00000020" << 1e15 << int(RecordResult::Invalid);
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, codigo);
        QFETCH(double, q);
        QFETCH(int, reason);
        CounterList list(db(), "WS", "run1/1");
        const ItemKind &k = *itemkind::fromLetter(kind);
        const double before = num(QString("SELECT COALESCE(SUM(Quantidade), 0) FROM %1").arg(k.catalogue));
        const RecordResult r = list.confirma(entry(k, codigo, q), false);
        QCOMPARE(int(r.status), int(RecordResult::Refused));
        QCOMPARE(int(r.reason), reason);
        QCOMPARE(tdb->count("balcaoitens"), 0);
        QCOMPARE(num(QString("SELECT COALESCE(SUM(Quantidade), 0) FROM %1").arg(k.catalogue)), before);
    }

    // A unit on a list is taken: another counter, a delivery by employee and the unit
    // claim of any caller refuse it, and it is no longer offered; given back, it is free.
    void unitOnTheListIsTaken()
    {
        CounterList mine(db(), "WS", "run1/1");
        const RecordResult r = mine.confirma(tool("P1"), false);
        QVERIFY2(r.ok(), qPrintable(r.message));
        CounterList other(db(), "WS2", "run2/1");
        const RecordResult r2 = other.confirma(tool("P1"), false);
        QCOMPARE(int(r2.reason), int(RecordResult::UnitTaken));
        QVERIFY2(r2.message.contains("Reservada"), qPrintable(r2.message));
        QCOMPARE(int(DeliveryRecorder(db()).record(tool("P1")).reason), int(RecordResult::UnitTaken));
        {
            db::Transaction tx(db());
            const status::Claim c = status::claimUnit(db(), status::ItemKind::Tool, {"00000040", "P1"});
            QCOMPARE(int(c.refusal), int(status::Claim::NotAvailable));
        }
        QCOMPARE(patrimoniosDisponiveis(db(), itemkind::tools(), UnitFilter("00000040", "A1")), QStringList{"P2"});
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000040'"), 2.0);

        QString error;
        QVERIFY(!other.devolve(r.contador, &error)); // not its list
        QVERIFY(mine.devolve(r.contador, &error));
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000040'"), 3.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Codigo = '00000040' AND Local = 'A1'"), 3.0);
        QCOMPARE(tdb->count("balcaoitens"), 0);
        QVERIFY(!mine.devolve(r.contador, &error)); // only once
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000040'"), 3.0);
        QVERIFY(other.confirma(tool("P1"), false).ok());
    }

    // With composai, the composite's own components become rows of their own; one
    // without stock at its location is left out; an empty asset number adds none.
    void components()
    {
        QVERIFY(tdb->exec("INSERT INTO composicaoferr (Contador, Codigo, Patrimonio, Item, coditem, patitem, Quantidade) VALUES "
                          "(1, '00000040', 'P1', 'Cabo', '00000041', 'X1', 1), (2, '00000040', 'P1', 'Plugue', '00000042', '', 1),"
                          "(3, '00000040', '', 'Cabo', '00000041', '', 1)"));
        CounterList list(db(), "WS", "run1/1");
        const RecordResult r = list.confirma(tool("P1"), true);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.components, 1);
        QCOMPARE(list.quantas(itemkind::tools()), 2);
        QCOMPARE(tdb->count("balcaoitens", "Componente = 'S' AND Codigo = '00000041' AND Patrimonio = 'X1'"), 1);
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000041'"), 4.0);
        QVERIFY(list.confirma(tool(""), true).ok());
        QCOMPARE(list.quantas(itemkind::tools()), 3);
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000041'"), 4.0);
    }

    // Two workstations confirming the last unit of an item, or the same numbered unit,
    // at the same moment: one gets it.
    void twoConnectionsRace_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::newRow("last unit") << false;
        QTest::newRow("same numbered unit") << true;
    }
    void twoConnectionsRace()
    {
        QFETCH(bool, numbered);
        const db::Params params = tdb->params();
        const DeliveryEntry e = numbered ? tool("P2") : entry(itemkind::epis(), "00000010", 1);
        RecordResult results[2];
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                const QString name = QStringLiteral("race%1").arg(i);
                {
                    QSqlDatabase c = db::connect(name, params);
                    CounterList l(c, QStringLiteral("WS%1").arg(i), QStringLiteral("race%1/1").arg(i));
                    results[i] = l.confirma(e, false);
                }
                db::disconnect(name);
            });
        for (auto &t : threads)
            t.join();
        QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
        QCOMPARE(tdb->count("balcaoitens"), 1);
        const QString code = numbered ? "00000040" : "00000010";
        const QString cat = numbered ? "itens" : "epi";
        QCOMPARE(num(QString("SELECT Quantidade FROM %1 WHERE Codigo = '%2'").arg(cat, code)), numbered ? 2.0 : 0.0);
    }

    // A pending row that cannot be written stops the finish: the rows before it are
    // pending, it and the rows after it stay on the list and finish later.
    void failureMidwayThroughTheFinish()
    {
        CounterList list(db(), "WS", "run1/1");
        QVERIFY(list.confirma(epi(1), false).ok());
        QVERIFY(list.confirma(tool("P1"), false).ok());
        QVERIFY(list.confirma(entry(itemkind::miscellaneous(), "00000030", 1), false).ok());
        QVERIFY(tdb->exec("CREATE TRIGGER falha_pendente BEFORE INSERT ON ferramentas FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha forcada'"));
        FinishResult f = list.finaliza();
        QVERIFY(!f.ok);
        QCOMPARE(f.written, 1);
        QVERIFY2(f.error.contains("falha forcada"), qPrintable(f.error));
        QCOMPARE(tdb->count("aenviarepi"), 1);
        QCOMPARE(tdb->count("ferramentas"), 0);
        QCOMPARE(tdb->count("saidainsumos"), 0);
        QCOMPARE(list.quantas(itemkind::tools()), 1);
        QCOMPARE(list.quantas(itemkind::miscellaneous()), 1);
        QVERIFY(tdb->exec("DROP TRIGGER falha_pendente"));
        f = list.finaliza();
        QVERIFY2(f.ok, qPrintable(f.error));
        QCOMPARE(f.written, 2);
        QCOMPARE(tdb->count("balcaoitens"), 0);
        QCOMPARE(tdb->count("aenviarepi"), 1);
    }

    // A run killed after two confirmations: the stock taken and its rows agree, and the
    // next counter on that workstation takes the rows; a live run's rows stay its own.
    void killedRunComesBack()
    {
        const db::Params p = tdb->params();
        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + "/tav_counter_child",
                    {p.host, QString::number(p.port), p.user, p.password, p.database, p.socket, "WSK", "dead/1"});
        QVERIFY(child.waitForStarted(10000));
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));

        // Alive: another program on the workstation does not take its rows.
        CounterList early(db(), "WSK", "early/1");
        QCOMPARE(early.retomaPendentes(), 0);
        child.kill();
        QVERIFY(child.waitForFinished(10000));

        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 3.0);
        QCOMPARE(num("SELECT SUM(Quantidade) FROM balcaoitens WHERE Estacao = 'WSK'"), 2.0);
        CounterList elsewhere(db(), "WSX", "other/1");
        QCOMPARE(elsewhere.retomaPendentes(), 0); // another workstation's rows
        CounterList next(db(), "WSK", "next/1");
        int taken = 0;
        for (int i = 0; i < 50 && taken == 0; ++i) { // the server notices the dead connection
            taken = next.retomaPendentes();
            if (taken == 0)
                QThread::msleep(100);
        }
        QCOMPARE(taken, 2);
        QCOMPARE(next.linhas().size(), 2);
        QCOMPARE(next.empregado(), QStringLiteral("00000001"));
        QVERIFY(next.finaliza().ok);
        QCOMPARE(num("SELECT SUM(Quantidade) FROM aenviarepi"), 2.0);
        QCOMPARE(tdb->count("balcaoitens"), 0);
    }

    // The run's lock not granted (another session holds it): the run is not taken for
    // alive, so it writes no row and takes over none; granted again, it works.
    void lockNotHeldWritesNothing()
    {
        QSqlDatabase other = tdb->connect(QStringLiteral("lockholder"));
        db::Query take(other);
        QVERIFY(take.run("SELECT GET_LOCK(:n, 0)", {{"n", CounterList::lockName("held/1")}}) && take.next());
        QCOMPARE(take.value(0).toInt(), 1);
        {
            CounterList list(db(), "WSH", "held/1");
            const RecordResult r = list.confirma(epi(1), false);
            QCOMPARE(int(r.reason), int(RecordResult::Database));
            QVERIFY2(r.message.contains("Outra estação"), qPrintable(r.message));
            QString error;
            QCOMPARE(list.retomaPendentes(&error), -1);
            QVERIFY(!error.isEmpty());
            QCOMPARE(tdb->count("balcaoitens"), 0);
            QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 5.0);

            db::Query release(other);
            QVERIFY(release.run("SELECT RELEASE_LOCK(:n)", {{"n", CounterList::lockName("held/1")}}));
            QVERIFY2(list.confirma(epi(1), false).ok(), "the lock is free again");
            QCOMPARE(tdb->count("balcaoitens"), 1);
            QVERIFY(list.finaliza().ok);
        }
        QSqlDatabase::database(QStringLiteral("lockholder")).close();
    }

    // A workstation that lost its power: its connection still holds the run's lock, but
    // the run was started in an earlier boot of the machine, so the next counter after
    // the restart takes its rows; a live run of this same boot keeps them.
    void earlierBootIsDead()
    {
        const db::Params params = tdb->params();
        {
            QSqlDatabase zombie = db::connect(QStringLiteral("zombie"), params);
            CounterList old(zombie, "WSB", "aaaaaaaa:zombie/1");
            QVERIFY(old.confirma(epi(1), false).ok());
            CounterList sameBoot(db(), "WSB", "aaaaaaaa:live/1");
            QCOMPARE(sameBoot.retomaPendentes(), 0);
            CounterList afterRestart(db(), "WSB", "bbbbbbbb:next/1");
            QCOMPARE(afterRestart.retomaPendentes(), 1);
            QCOMPARE(afterRestart.linhas().size(), 1);
            QCOMPARE(old.linhas().size(), 0);
            QVERIFY(afterRestart.finaliza().ok);
        }
        db::disconnect(QStringLiteral("zombie"));
        QCOMPARE(tdb->count("aenviarepi"), 1);
    }

    // The kit panel: one line per code with the summed kit quantity, what is held summed
    // over every held row, an EPI group's name for a "G" line, no kit no lines.
    void kitLines()
    {
        QVERIFY(tdb->exec("INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES ('KIT A', '00000010', 2, ''),"
                          "('KIT A', '00000010', 1, ''), ('KIT A', '00000020', 1, ''), ('KIT A', 'G0000001', 1, 'G')"));
        QVERIFY(tdb->exec("INSERT INTO grupoepi (codigo, grupo, Tipo) VALUES ('G0000001', 'Calçados', 'Calçado')"));
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Data, Quantidade, NumeroResp) VALUES "
                          "('00000001', '00000010', '2026-03-01', 1, 1), ('00000001', '00000010', '2026-03-01', 1, 1),"
                          "('00000001', '00000010', '2026-03-02', 5, 2), ('00000002', '00000010', '2026-03-02', 9, 3)"));
        const QVector<KitLine> lines = kitDoEmpregado(db(), itemkind::epis(), "00000001");
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].codigo, QStringLiteral("00000010"));
        QCOMPARE(lines[0].nome, QStringLiteral("Bota"));
        QCOMPARE(lines[0].qtKit, 3.0);
        QCOMPARE(lines[0].qtPoder, 7);
        QCOMPARE(lines[1].qtPoder, 0);
        QCOMPARE(lines[2].nome, QStringLiteral("Calçados"));
        QCOMPARE(lines[2].tipo, QStringLiteral("G"));
        QVERIFY(kitDoEmpregado(db(), itemkind::epis(), "00000002").isEmpty());
        QVERIFY(kitDoEmpregado(db(), itemkind::tools(), "00000001").isEmpty());
    }
};

QTEST_MAIN(TestCounterList)
#include "test_counterlist.moc"
