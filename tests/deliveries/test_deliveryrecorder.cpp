// Recording a delivery: the pending row with each kind's columns, stock and releases
// in one transaction, refusals checked again under the locks, a failure leaving
// nothing, two workstations racing, and the components of a composite unit.
#include "data/Db.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "deliveries/rules/DeliveryRules.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <cmath>
#include <memory>
#include <thread>

using namespace tav;
using namespace tav::deliveries;

class TestDeliveryRecorder : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    QSqlDatabase db() const { return tdb->db(); }

    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }

    void reset()
    {
        QVERIFY(tdb->truncate({"epi", "itens", "insumos", "estoquee", "estoquef", "estoquei", "aenviarepi", "ferramentas",
                               "saidainsumos", "dideduzov", "indifer", "indiepi", "indiidi", "composicaoferr",
                               "composicao"}));
        QVERIFY(tdb->exec("DROP TRIGGER IF EXISTS falha_liberacao"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Tipo_de_Uso, Unidade) VALUES ('00000020', 'Luva', 5, 'Individual', 'PAR')"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 2), ('00000020', 'B2', 3)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade, Tipo_de_uso, Unidade, Localizacao) VALUES "
                          "('00000040', 'Gerador', 3, 'Coletivo', 'UN', 'A1'), ('00000041', 'Cabo', 5, 'Coletivo', 'M', 'A1'),"
                          "('00000042', 'Plugue', 1, 'Coletivo', 'UN', 'B2'), ('00000043', 'Chave', 9, 'Coletivo', 'UN', '')"));
        QVERIFY(tdb->exec("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000040', 'A1', 3), ('00000041', 'A1', 5),"
                          "('00000042', 'B2', 1), ('00000043', 'A1', 9)"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Quantidade, Tipo_de_uso, Unidade) VALUES ('00000030', 'Pilha', 10, 'Consumo', 'UN')"));
        QVERIFY(tdb->exec("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000030', 'A1', 10)"));
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, local, desmobilizado) VALUES ('00000040', 'P1', 'A1', 'N'),"
                          "('00000040', 'P2', 'A1', 'N'), ('00000041', 'X1', 'A1', 'N'), ('00000041', 'X2', 'A1', 'N')"));
        QVERIFY(tdb->exec("INSERT INTO dideduzov (Numero, Data, Matricula, Codigo, Quantidade, DataDevolve, Tipo) VALUES "
                          "(1, '2026-03-01', '00000001', '00000020', 1, NULL, 'E'), (2, '2026-03-02', '00000001', '00000020', 1, NULL, 'E'),"
                          "(3, '2026-03-02', '00000002', '00000020', 1, NULL, 'E'), (4, '2026-03-02', '00000001', '00000020', 1, NULL, 'F')"));
    }

    DeliveryEntry epiEntry(double q, const QString &local = "A1") const
    {
        DeliveryEntry e;
        e.kind = &itemkind::epis();
        e.matricula = "00000001";
        e.codigo = "00000020";
        e.quantidade = q;
        e.motivo = "Troca";
        e.local = local;
        e.contrato = "CT1";
        e.usuario = "clerk";
        e.recibo = "R1";
        e.data = QDate(2026, 3, 15);
        e.hora = QTime(9, 41, 37);
        e.vidaUtil = 60;
        e.valordia = 1.5;
        e.ca = QStringLiteral("111");
        e.dtVenceCA = dtVenceCA(QDate(2026, 3, 14), QDate(2026, 3, 15), CaValidity::LaterThanToday);
        return e;
    }
    DeliveryEntry toolEntry(const QString &patrimonio) const
    {
        DeliveryEntry e = epiEntry(1);
        e.kind = &itemkind::tools();
        e.codigo = "00000040";
        e.patrimonio = patrimonio;
        e.ca.reset();
        return e;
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

    // 2 of an EPI with 2 at the location and 5 in all: recorded, both open releases of
    // the employee closed; 3 more are refused at the location although the total has them.
    void recordsThenRefusesAtTheLocation()
    {
        DeliveryRecorder rec(db());
        const RecordResult r = rec.record(epiEntry(2));
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(r.contador > 0);
        QCOMPARE(r.releasesClosed, 2);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 3.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'A1'"), 0.0);
        QCOMPARE(tdb->count("dideduzov", "DataDevolve = '2026-03-15'"), 2);
        QCOMPARE(tdb->count("dideduzov", "DataDevolve IS NULL"), 2); // another employee's, another kind's

        const RecordResult again = rec.record(epiEntry(3));
        QCOMPARE(int(again.status), int(RecordResult::Refused));
        QCOMPARE(int(again.reason), int(RecordResult::NotEnoughStock));
        QCOMPARE(again.message, QStringLiteral("Não existem EPIs suficientes no estoque,\nRegistro cancelado. Verifique ..."));
        QCOMPARE(tdb->count("aenviarepi"), 1);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 3.0);
    }

    void pendingColumns_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("epi") << "E";
        QTest::newRow("tool") << "F";
        QTest::newRow("misc") << "I";
    }
    void pendingColumns()
    {
        QFETCH(QString, kind);
        DeliveryEntry e = epiEntry(1);
        if (kind == "F") {
            e = toolEntry("P1");
        } else if (kind == "I") {
            e.kind = &itemkind::miscellaneous();
            e.codigo = "00000030";
            e.ca.reset();
        }
        const RecordResult r = DeliveryRecorder(db()).record(e);
        QVERIFY2(r.ok(), qPrintable(r.message));
        const ItemKindDelivery &d = itemkind::delivery(*e.kind);
        db::Query q(db());
        QVERIFY(q.exec(QString("SELECT * FROM %1 WHERE %2 = %3").arg(d.pendingTable, d.pendingCounter).arg(r.contador)));
        QVERIFY(q.next());
        auto v = [&](const char *c) { return q.value(QString::fromLatin1(c)); };
        QCOMPARE(v("Hora").toTime(), QTime(9, 41)); // the minute of the entry
        QCOMPARE(v("Uso").toString(), kind == "E" ? QStringLiteral("Individual") : kind == "F" ? QStringLiteral("Coletivo") : QStringLiteral("Consumo"));
        QCOMPARE(v("PResponsa").toString(), QStringLiteral("clerk"));
        QCOMPARE(v(kind == "F" ? "Canteiro" : "Setor").toString(), QStringLiteral("Obra 1"));
        if (kind == "E") {
            QCOMPARE(v("DataCriacao").toDate(), QDate(2026, 3, 15));
            QCOMPARE(v("Dtdevolver").toDate(), QDate(1899, 12, 30)); // none given
            QCOMPARE(v("CA").toString(), QStringLiteral("111"));
            QCOMPARE(v("DtVenceCA").toDate(), QDate(1899, 12, 30));  // expired yesterday
            QCOMPARE(v("Unidade").toString(), QStringLiteral("PAR"));
            QCOMPARE(v("Supervisor").toString(), QStringLiteral("Carlos"));
            QCOMPARE(v("valordia").toDouble(), 1.5);
        } else if (kind == "F") {
            QVERIFY(v("Dtdevolver").isNull());
            QCOMPARE(v("Patrimonio").toString(), QStringLiteral("P1"));
            QCOMPARE(v("VidaUtil").toInt(), 60);
        } else {
            QVERIFY(v("DtDevolver").isNull());
            QVERIFY(v("NumeroTermo").isNull());
            QVERIFY(v("valordia").isNull());
            QCOMPARE(v("Contrato").toString(), QStringLiteral("CT1"));
        }
    }

    void duplicates()
    {
        DeliveryRecorder rec(db());
        QVERIFY(rec.record(epiEntry(1, "B2")).ok());
        DeliveryEntry same = epiEntry(1, "B2");
        same.hora = QTime(9, 41, 5); // the same minute
        const RecordResult r = rec.record(same);
        QCOMPARE(int(r.reason), int(RecordResult::Duplicate));
        QCOMPARE(r.message, QStringLiteral("Entrega do item não pode ser realizada. Tente novamente!"));
        QCOMPARE(tdb->count("aenviarepi"), 1);
        same.hora = QTime(9, 42);
        QVERIFY(rec.record(same).ok());

        // Miscellaneous rows are written without TermoI: the duplicate is still found,
        // and a different contract is not a duplicate.
        DeliveryEntry m = epiEntry(1);
        m.kind = &itemkind::miscellaneous();
        m.codigo = "00000030";
        m.ca.reset();
        QVERIFY(rec.record(m).ok());
        QCOMPARE(int(rec.record(m).reason), int(RecordResult::Duplicate));
        m.contrato = "CT2";
        QVERIFY(rec.record(m).ok());
        QCOMPARE(num("SELECT Quantidade FROM insumos WHERE Codigo = '00000030'"), 8.0);
    }

    // A failure after the pending row was written leaves nothing at all.
    void failureLeavesNothing()
    {
        QVERIFY(tdb->exec("CREATE TRIGGER falha_liberacao BEFORE UPDATE ON dideduzov FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha forcada'"));
        const RecordResult r = DeliveryRecorder(db()).record(epiEntry(1));
        QCOMPARE(int(r.status), int(RecordResult::Failed));
        QVERIFY2(r.message.contains("falha forcada"), qPrintable(r.message));
        QCOMPARE(tdb->count("aenviarepi"), 0);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 5.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'A1'"), 2.0);
        QCOMPARE(tdb->count("dideduzov", "DataDevolve IS NULL"), 4);
    }

    void refusalsBeforeWriting()
    {
        DeliveryEntry e = epiEntry(1);
        e.matricula = "00000099";
        RecordResult r = DeliveryRecorder(db()).record(e);
        QCOMPARE(int(r.reason), int(RecordResult::EmployeeMissing));
        QCOMPARE(r.message, QStringLiteral("Empregado não cadastrado"));
        e = epiEntry(1);
        e.codigo = "00000077";
        r = DeliveryRecorder(db()).record(e);
        QCOMPARE(int(r.reason), int(RecordResult::ItemMissing));
        // A unit already pending for someone else.
        QVERIFY(DeliveryRecorder(db()).record(toolEntry("P1")).ok());
        DeliveryEntry other = toolEntry("P1");
        other.matricula = "00000002";
        r = DeliveryRecorder(db()).record(other);
        QCOMPARE(int(r.reason), int(RecordResult::UnitTaken));
        QCOMPARE(r.message, QStringLiteral("Patrimônio P1 está Reservada!"));
        QCOMPARE(tdb->count("ferramentas"), 1);
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000040'"), 2.0);
        QCOMPARE(tdb->count("aenviarepi"), 0);
    }

    // What a pending row cannot hold soundly is refused before any row or stock moves,
    // by the whole recording and by its step inside another delivery's transaction
    // (counter, barcode, kit): an invalid day was stored as a NULL DataCriacao, and the
    // row dropped out of every period list.
    void refusesWhatItCannotStore_data()
    {
        QTest::addColumn<double>("q");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<double>("valordia");
        QTest::addColumn<QString>("message");
        const QDate day(2026, 3, 15);
        const QString qty = QStringLiteral("Quantidade inválida.");
        const QString date = QStringLiteral("Data inválida.");
        const QString value = QStringLiteral("Valor inválido.");
        QTest::newRow("-1") << -1.0 << day << 1.5 << qty;
        QTest::newRow("0") << 0.0 << day << 1.5 << qty;
        QTest::newRow("NaN") << std::nan("") << day << 1.5 << qty;
        QTest::newRow("1e15") << 1e15 << day << 1.5 << qty;
        QTest::newRow("invalid date") << 1.0 << QDate() << 1.5 << date;
        QTest::newRow("year 1") << 1.0 << QDate(1, 1, 1) << 1.5 << date;
        QTest::newRow("year 9999") << 1.0 << QDate(9999, 12, 31) << 1.5 << date;
        QTest::newRow("daily value NaN") << 1.0 << day << std::nan("") << value;
        QTest::newRow("daily value -1") << 1.0 << day << -1.0 << value;
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(double, q);
        QFETCH(QDate, data);
        QFETCH(double, valordia);
        QFETCH(QString, message);
        auto state = [this] {
            return QStringLiteral("%1 %2 %3 %4")
                .arg(tdb->count("aenviarepi"))
                .arg(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"))
                .arg(num("SELECT SUM(Quantidade) FROM estoquee"))
                .arg(tdb->count("dideduzov", "DataDevolve IS NULL"));
        };
        const QString before = state();
        DeliveryEntry e = epiEntry(q);
        e.data = data;
        e.valordia = valordia;
        const RecordResult r = DeliveryRecorder(db()).record(e);
        QCOMPARE(int(r.status), int(RecordResult::Refused));
        QCOMPARE(int(r.reason), int(RecordResult::Invalid));
        QCOMPARE(r.message, message);

        RecordResult step;
        const bool committed = db::inTransaction(db(), [&](QSqlError *err) {
            DeliveryRecorder::Locked locked;
            QString refusal;
            RecordResult::Reason reason = RecordResult::None;
            return DeliveryRecorder::lockIn(db(), {e}, RecordOptions{}, &locked, err, &refusal, &reason)
                && DeliveryRecorder::recordIn(db(), e, locked, RecordOptions{}, &step, err);
        });
        QVERIFY(!committed);
        QCOMPARE(step.message, message);
        QCOMPARE(state(), before);
    }

    // Two workstations: the first holds its recording open, the second waits on the
    // same rows and, once the first commits, is refused.
    void race_data()
    {
        QTest::addColumn<int>("case_");
        QTest::addColumn<int>("reason");
        QTest::newRow("the last units") << 0 << int(RecordResult::NotEnoughStock);
        QTest::newRow("one unit") << 1 << int(RecordResult::UnitTaken);
        QTest::newRow("the same minute") << 2 << int(RecordResult::Duplicate);
    }
    void race()
    {
        QFETCH(int, case_);
        QFETCH(int, reason);
        DeliveryEntry first, second;
        if (case_ == 0) {
            first = epiEntry(2, "B2");
            second = epiEntry(2, "B2");
            second.matricula = "00000002";
        } else if (case_ == 1) {
            first = toolEntry("P2");
            second = toolEntry("P2");
            second.matricula = "00000002";
        } else {
            first = epiEntry(1, "B2");
            second = first;
        }
        db::Transaction tx(db());
        DeliveryRecorder::Locked locked;
        QSqlError err;
        QString refusal;
        QVERIFY(DeliveryRecorder::lockIn(db(), {first}, {}, &locked, &err, &refusal, nullptr));
        RecordResult r1;
        QVERIFY(DeliveryRecorder::recordIn(db(), first, locked, {}, &r1, &err));

        RecordResult r2;
        const db::Params params = tdb->params();
        std::thread other([&] {
            {
                QSqlDatabase c = db::connect(QStringLiteral("race"), params);
                r2 = DeliveryRecorder(c).record(second);
            }
            db::disconnect(QStringLiteral("race"));
        });
        QThread::msleep(300);
        QVERIFY(tx.commit());
        other.join();
        QCOMPARE(int(r2.status), int(RecordResult::Refused));
        QCOMPARE(int(r2.reason), reason);
        const ItemKindDelivery &d = itemkind::delivery(*first.kind);
        QCOMPARE(tdb->count(d.pendingTable), 1);
    }

    // The composite's own components go with it, each from its own location; one short
    // there is left out without a word.
    void components()
    {
        QVERIFY(tdb->exec("INSERT INTO composicaoferr (Contador, Codigo, Patrimonio, Item, coditem, patitem, Quantidade) VALUES "
                          "(1, '00000040', 'P1', 'Cabo', '00000041', 'X1', 1), (2, '00000040', 'P1', 'Plugue', '00000042', '', 2),"
                          "(3, '00000040', 'P2', 'Cabo', '00000041', 'X2', 1), (4, '00000099', 'P1', 'Cabo', '00000041', 'X2', 1),"
                          "(5, '00000040', 'P1', 'Sem código', '', '', 1), (6, '00000040', 'P1', 'Chave', '00000043', '', 1)"));
        RecordOptions o;
        o.components = true;
        DeliveryRecorder rec(db());
        const RecordResult r = rec.record(toolEntry("P1"), o);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.components, 1);
        db::Query q(db());
        QVERIFY(q.exec("SELECT Codigo, Patrimonio, Local, Quantidade, Unidade FROM ferramentas ORDER BY contador"));
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString()}.join('/');
        QCOMPARE(rows, QStringList({"00000040/P1/A1/1/UN", "00000041/X1/A1/1/M"}));
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000041'"), 4.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Codigo = '00000042'"), 1.0);
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000043'"), 9.0); // no location of its own

        // An empty asset number delivers no component; without composai none either.
        QVERIFY(rec.record(toolEntry(""), o).ok());
        QVERIFY(rec.record(toolEntry("P2")).ok());
        QCOMPARE(tdb->count("ferramentas"), 4);
    }

    void belowZeroAndMerge()
    {
        RecordOptions o;
        o.belowZero = true;
        const RecordResult r = DeliveryRecorder(db()).record(epiEntry(4), o);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'A1'"), -2.0);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 1.0);
        QVERIFY(db::inTransaction(db(), [&](QSqlError *err) {
            return DeliveryRecorder::mergeIntoPendingIn(db(), itemkind::epis(), r.contador, 2, err);
        }));
        QCOMPARE(num(QString("SELECT Quantidade FROM aenviarepi WHERE contador = %1").arg(r.contador)), 6.0);
    }
};

QTEST_GUILESS_MAIN(TestDeliveryRecorder)
#include "test_deliveryrecorder.moc"
