// Reversal of returns waiting in the pending tables: a return made through
// ReturnRecorder and reversed leaves custody, stock and write-offs as before it.
#include "returns/core/ReturnRecorder.h"
#include "returns/core/ReturnReversal.h"
#include "stock/core/StockService.h"
#include "tests/returns/ReturnFixture.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

using namespace tav;
using namespace tav::returns;
using namespace tav::test;

// Makes returns through ReturnRecorder, undoes them through ReturnReversal and compares the
// database with its state before the return. One test database and one fixed clock serve the whole
// run, while init() resets the fixture so that each test starts from the same data. A typical test
// puts items in an employee's custody, gives some back, finds the pending line by its counter and
// reverses it, then checks custody, pending lines, totals and write-offs. Other tests cover
// refusals, an employee number with a quote in it and two threads reversing one line.
class TestReturnReversal : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // Built without a database because none exists yet; initTestCase() supplies the pointer, and
    // no fixture call may come before that.
    ReturnFixture fx{nullptr};
    FixedClock clock{QDateTime(kToday, QTime(14, 5, 30))};

    // Always returns on behalf of kEmp, at 10:15, which differs from both the fixed clock
    // (14:05:30) and the 08:30 delivery time, so a mixed-up time shows in a comparison. Callers
    // check only the outcome's ok.
    Outcome giveBack(const ItemKind &k, int contador, const QString &codigo, double q, bool irrecoverable = false,
                     const QDate &data = kToday)
    {
        SingleRequest r;
        r.kind = &k;
        r.matricula = kEmp;
        r.usuario = QStringLiteral("ana");
        r.contador = contador;
        r.codigo = codigo;
        r.quantidade = q;
        r.data = data;
        r.hora = QStringLiteral("10:15");
        r.motivo = QStringLiteral("NORMAL");
        r.irrecuperavel = irrecoverable;
        return ReturnRecorder(tdb->db()).devolve(r);
    }
    // Takes the highest counter, which is the only line just as long as the caller has one return
    // pending. On an empty table MAX yields NULL and the result is 0.
    int onlyPending(const ItemKind &k)
    {
        return tdb->scalar(QStringLiteral("SELECT MAX(Contador) FROM %1").arg(itemkind::returns(k).pendingTable)).toInt();
    }
    // The custody rows of the employee as "qty@date hh:mm local term" texts.
    QStringList custody(const ItemKind &k)
    {
        QStringList out;
        db::Query q(tdb->db());
        // Table and column names differ by kind and cannot be bound, so they are put into the
        // text; the employee number is bound.
        q.run(QStringLiteral("SELECT Quantidade, Data, Hora, Local, %1, Setor FROM %2 WHERE Matricula = :m ORDER BY %3")
                  .arg(itemkind::returns(k).custodyTerm, k.custodyTable, k.custodyCounter),
              {{"m", kEmp}});
        while (q.next())
            out << QStringLiteral("%1@%2 %3 %4 %5 %6")
                       .arg(q.value(0).toDouble())
                       .arg(q.value(1).toDate().toString(Qt::ISODate), q.value(2).toTime().toString(QStringLiteral("hh:mm")),
                            q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
        return out;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // The fixture borrows the pointer and tdb keeps ownership, so this must follow the
        // creation of the database.
        fx.tdb = tdb.get();
        Clock::install(&clock);
    }
    void cleanupTestCase()
    {
        // The installed clock is a member of this object, so its pointer is withdrawn before the
        // object is destroyed.
        Clock::install(nullptr);
        tdb.reset();
    }
    // QtTest runs this before each test and before each data row, so rows cannot see one another's
    // leftovers.
    void init() { QVERIFY(fx.reset()); }

    // Twelve rows: four cases for each of three kinds. The test holds 4, so returning 4.0 empties
    // the custody row, 1.0 leaves 3 and 2.5 leaves 1.5, which also covers fractions.
    void reversesEachDestination_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("irrecoverable");
        QTest::addColumn<double>("returned");
        QTest::addColumn<int>("daysBack"); // a return dated before today
        for (const char *k : {"F", "E", "I"}) {
            const QString kk = QString::fromLatin1(k);
            QTest::addRow("%s stock total", k) << kk << kReturnable << false << 4.0 << 0;
            QTest::addRow("%s stock partial", k) << kk << kReturnable << false << 1.0 << 0;
            QTest::addRow("%s irrecoverable backdated", k) << kk << kReturnable << true << 4.0 << 3;
            QTest::addRow("%s consumed partial backdated", k) << kk << kConsumable << false << 2.5 << 2;
        }
    }
    void reversesEachDestination()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(bool, irrecoverable);
        QFETCH(double, returned);
        QFETCH(int, daysBack);
        const ItemKind &k = *itemkind::fromLetter(kind);
        // Delivered ten days back, earlier than any return date in the table, so a restored row
        // wrongly dated as the return would differ from the snapshot.
        const int c = fx.hold(k, code, 4, kToday.addDays(-10));
        // The snapshot has to precede the return, since it is the expected value after the
        // reversal.
        const QStringList before = custody(k);
        QVERIFY(giveBack(k, c, code, returned, irrecoverable, kToday.addDays(-daysBack)).ok);
        QCOMPARE(fx.pending(k), qint64(1));

        const ReversalResult r = ReturnReversal(tdb->db()).estorna(k, onlyPending(k));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(fx.pending(k), qint64(0));
        // Back in the one custody row of the delivery, dated as the delivery.
        QCOMPARE(custody(k), before);
        QCOMPARE(fx.total(k, code), 10.0);
        // Both outcomes count as restored: no stock value at all, or one back at zero.
        const QVariant stock = fx.stockAt(k, code, kDeposito);
        QVERIFY(stock.isNull() || stock.toDouble() == 0.0);
        // Counts cannot be negative, so a sum of zero proves both write-off tables empty whichever
        // one the return used.
        QCOMPARE(tdb->count(QStringLiteral("irrecuperavel")) + tdb->count(QStringLiteral("consumidos")), qint64(0));
    }

    // A whole-holding return of an EPI consumable (consumed with the panel's date) is
    // reversed like any other.
    void wholeHoldingConsumable()
    {
        const ItemKind &k = itemkind::epis();
        fx.hold(k, kConsumable, 3, kToday.addDays(-30));
        fx.hold(k, kReturnable, 1, kToday.addDays(-30));
        const QStringList before = custody(k);
        MultiRequest rq;
        rq.kind = &k;
        rq.matricula = kEmp;
        rq.data = kToday.addDays(-1); // backdated
        // A time with no digits filled in; the return must still succeed and be reversible.
        rq.hora = QStringLiteral("  :  ");
        rq.motivo = QStringLiteral("NORMAL");
        QVERIFY(ReturnRecorder(tdb->db()).devolveVarios(rq).ok);
        // Starts at -1 so that the later check for 0 proves the call wrote the count. Two items
        // are held, hence two lines to reverse.
        int refused = -1;
        QCOMPARE(ReturnReversal(tdb->db()).estornaTodos(k, kEmp, &refused), 2);
        QCOMPARE(refused, 0);
        QCOMPARE(custody(k), before);
        QCOMPARE(tdb->count(QStringLiteral("consumidos")), qint64(0));
        QCOMPARE(fx.total(k, kReturnable), 10.0);
    }

    // A total return re-creates the custody row from the line: delivery date and
    // time, term number, location, the employee's sector.
    void totalReturnRecreatesTheRow()
    {
        const ItemKind &k = itemkind::tools();
        const int c = fx.hold(k, kReturnable, 2, kToday.addDays(-5));
        QVERIFY(giveBack(k, c, kReturnable, 2).ok);
        // Giving back 2 of 2 removes the custody row, so the reversal has nothing to add to and
        // must build a new one.
        QVERIFY(fx.custodyQty(k, c).isNull());
        QVERIFY(ReturnReversal(tdb->db()).estorna(k, onlyPending(k)).ok);
        // kToday is 2026-12-19, so five days back gives 2026-12-14. The time is the delivery's
        // 08:30, not the return's 10:15.
        QCOMPARE(custody(k), QStringList{QStringLiteral("2@2026-12-14 08:30 Depósito 77 Caldeiraria")});
        // Checks the columns that custody() leaves out of its texts.
        QCOMPARE(tdb->count(k.custodyTable, QStringLiteral("Supervisor = 'João Lima' AND Unidade = 'UN' AND VidaUtil = 30 "
                                                           "AND Motivo = 'ENTREGA' AND Recibo = 'R-7'")),
                 qint64(1));
    }

    void refusals()
    {
        const ItemKind &misc = itemkind::miscellaneous();
        ReturnReversal rev(tdb->db());

        // A paid voucher stays, and so does its return; an unpaid one goes with it.
        int c = fx.hold(misc, kReturnable, 4);
        QVERIFY(giveBack(misc, c, kReturnable, 1).ok);
        int line = onlyPending(misc);
        // Gives the return line term number 12, the same number the voucher below carries in
        // NumeroDevol, which ties the two together.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE devolveinsumos SET NumeroTermo = 12")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO vales (Matricula, Item, Data, Hora, Tipo, NumeroDevol, Vale, datapagto) "
                                         "VALUES ('%1', '%2', '2026-12-19', '10:15:00', 'I', 12, 1, '2026-12-20')")
                              .arg(kEmp, kReturnable)));
        ReversalResult r = rev.estorna(misc, line);
        QVERIFY(r.refused);
        QCOMPARE(r.message, QStringLiteral("O vale desta devolução já foi pago: o estorno não é possível."));
        QCOMPARE(fx.pending(misc), qint64(1));
        // 4 held less 1 returned: the refused reversal left custody at 3.
        QCOMPARE(fx.custodyQty(misc, c).toDouble(), 3.0);
        QVERIFY(tdb->exec(QStringLiteral("UPDATE vales SET datapagto = NULL")));
        r = rev.estorna(misc, line);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(tdb->count(QStringLiteral("vales")), qint64(0));
        QCOMPARE(fx.custodyQty(misc, c).toDouble(), 4.0);

        // A write-off marker whose row is gone: refused, nothing changes.
        const ItemKind &epi = itemkind::epis();
        c = fx.hold(epi, kReturnable, 2);
        QVERIFY(giveBack(epi, c, kReturnable, 2, true).ok);
        line = onlyPending(epi);
        // The write-off row still exists, but with quantity 1 it no longer matches the return of
        // 2, and that is reported as not found.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE irrecuperavel SET Quantidade = 1")));
        r = rev.estorna(epi, line);
        QVERIFY(r.refused);
        QCOMPARE(r.message, QStringLiteral("Baixa da devolução não encontrada: o estorno não foi feito."));
        QCOMPARE(fx.pending(epi), qint64(1));
        QCOMPARE(tdb->count(epi.custodyTable), qint64(0));

        // An item gone from the catalogue: the line stays and the run skips it.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE irrecuperavel SET Quantidade = 2")));
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM epi WHERE Codigo = '%1'").arg(kReturnable)));
        int refused = 0;
        QCOMPARE(rev.estornaTodos(epi, kEmp, &refused), 0);
        QCOMPARE(refused, 1);
        QCOMPARE(fx.pending(epi), qint64(1));

        // Reversed already.
        r = rev.estorna(misc, line + 1000);
        QVERIFY(r.refused);
    }

    // The employee number is bound, never joined into the statement.
    void quoteInTheNumber()
    {
        const ItemKind &k = itemkind::tools();
        const QString odd = QStringLiteral("0001'23");
        // The doubled quote is SQL escaping; the stored number is 0001'23, equal to odd.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('0001''23', 'Aspas', 'E')")));
        const int c = fx.hold(k, kReturnable, 1, kToday, odd);
        // Filled in by hand because giveBack() is tied to kEmp.
        SingleRequest r;
        r.kind = &k;
        r.matricula = odd;
        r.contador = c;
        r.codigo = kReturnable;
        r.quantidade = 1;
        r.motivo = QStringLiteral("NORMAL");
        QVERIFY(ReturnRecorder(tdb->db()).devolve(r).ok);
        fx.hold(k, kReturnable, 1);
        QVERIFY(giveBack(k, fx.hold(k, kReturnable, 1), kReturnable, 1).ok);
        ReturnReversal rev(tdb->db());
        bool ok = false;
        const QList<ReversalRow> rows = rev.linhas(k, odd, &ok);
        QVERIFY(ok);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().nome, QStringLiteral("Furadeira"));
        // Joined into the statement, this text would make the condition true for every row. Bound,
        // it matches no employee, and ok stays true to tell an empty list from a failed query.
        QVERIFY(rev.linhas(k, QStringLiteral("' OR '1'='1"), &ok).isEmpty());
        QVERIFY(ok);
        QCOMPARE(rev.estornaTodos(k, odd), 1);
        QCOMPARE(fx.pending(k), qint64(1)); // the other employee's return stays
    }

    // Two workstations reverse the same line: once.
    void twoConnectionsOneLine()
    {
        const db::Params params = tdb->params();
        const ItemKind &k = itemkind::epis();
        // Repeated because one round may not make the two reversals overlap. init() runs once per
        // test, so each round resets the fixture itself.
        for (int round = 0; round < 5; ++round) {
            QVERIFY(fx.reset());
            const int c = fx.hold(k, kReturnable, 3);
            QVERIFY(giveBack(k, c, kReturnable, 2).ok);
            const int line = onlyPending(k);
            std::atomic<int> ready{0};
            ReversalResult outs[2];
            std::unique_ptr<QThread> threads[2];
            for (int i = 0; i < 2; ++i) {
                // i is captured by value because the loop changes it while the threads run; the
                // rest is shared by reference and outlives them once they have been waited for.
                threads[i].reset(QThread::create([&, i] {
                    const QString name = QStringLiteral("rv%1").arg(i);
                    {
                        // Qt allows a connection to be used only in the thread that created it, so
                        // each thread opens its own, named rv0 or rv1. The inner block destroys
                        // the handle and rev before the connection is closed by name.
                        QSqlDatabase d = db::connect(name, params);
                        ReturnReversal rev(d);
                        // Each thread announces itself and spins until both are connected, so the
                        // two calls start as close together as possible.
                        ++ready;
                        while (ready < 2)
                            QThread::yieldCurrentThread();
                        // Each thread writes only its own slot, and the slots are read after both
                        // waits, so no lock is needed.
                        outs[i] = rev.estorna(k, line);
                    }
                    db::disconnect(name);
                }));
                threads[i]->start();
            }
            for (auto &t : threads)
                QVERIFY(t->wait(60000));
            // Exactly one call may succeed. Of 3 held, 2 were returned, leaving 1; one reversal
            // gives 3 again, while a second would give 5.
            QCOMPARE(int(outs[0].ok) + int(outs[1].ok), 1);
            QCOMPARE(fx.custodyQty(k, c).toDouble(), 3.0);
            QCOMPARE(fx.total(k, kReturnable), 10.0);
            QCOMPARE(fx.stockAt(k, kReturnable, kDeposito).toDouble(), 0.0);
        }
    }

    // With nothing pending the proposal is an empty string; after one return it is that employee's
    // number.
    void proposesTheFirstEmployee()
    {
        ReturnReversal rev(tdb->db());
        QCOMPARE(rev.primeiraMatricula(), QString());
        const ItemKind &misc = itemkind::miscellaneous();
        QVERIFY(giveBack(misc, fx.hold(misc, kReturnable, 1), kReturnable, 1).ok);
        QCOMPARE(rev.primeiraMatricula(), kEmp);
    }
};

// Runs the tests with a core application only, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestReturnReversal)
#include "test_returnreversal.moc"
