// The write-off of consumables against the real database: the checks of "Baixar
// este item" in their order, what a write-off writes when used up and when sent
// back to stock ("Retorno baixa"), the multiple panel and the one-item run taking
// the rows' current quantities, a failed save leaving nothing, and two
// workstations writing off one row.
#include "returns/consumables/ConsumableWriteOff.h"
#include "returns/core/HoldingsQuery.h"
#include "tests/returns/ReturnFixture.h"

#include <QThread>
#include <QtTest>
#include <cmath>
#include <atomic>
#include <memory>

using namespace tav;
using namespace tav::returns;
using namespace tav::test;

// Each test puts custody rows in place with fx.hold(), calls ConsumableWriteOff and reads the
// tables back. An Outcome ends in one of three ways: ok, refused by a check (perhaps with an empty
// message), or neither, when the database failed and the message carries its error.
class TestConsumableWriteOff : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    ReturnFixture fx{nullptr};
    // The seconds matter: the time is compared as 14:05:30 in the consumed rows and in the pending
    // returns.
    FixedClock clock{QDateTime(kToday, QTime(14, 5, 30))};

    // Builds what the single panel would send. held is the quantity the panel showed and q the one
    // asked for; they are separate from the row itself, so a test can change the row afterwards.
    // The request keeps the address of k, so k must outlive it.
    static SingleWriteOff request(const ItemKind &k, int contador, double q, double held, bool toStock = false,
                                  const QString &matricula = kEmp, const QString &codigo = kConsumable)
    {
        SingleWriteOff r;
        r.kind = &k;
        r.contador = contador;
        r.matricula = matricula;
        r.codigo = codigo;
        r.quantidade = q;
        r.held = held;
        r.retornaEstoque = toStock;
        r.usuario = QStringLiteral("ana");
        return r;
    }
    // Without a condition it counts the whole table, which is how the tests show that nothing, or
    // nothing more, was written.
    qint64 consumed(const QString &where = QString()) const { return tdb->count(QStringLiteral("consumidos"), where); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        fx.tdb = tdb.get();
        Clock::install(&clock);
    }
    void cleanupTestCase()
    {
        Clock::install(nullptr);
        tdb.reset();
    }
    void init()
    {
        QVERIFY(fx.reset());
        // A trigger is part of the schema and not of the rows. If failedSaveRollsBack() stops at a
        // failing check before its own DROP, the trigger would otherwise make later inserts of
        // quantity 3 fail.
        QVERIFY(tdb->exec(QStringLiteral("DROP TRIGGER IF EXISTS falha_consumidos")));
    }

    // The checks run in the window's order; a refused one writes nothing.
    void checkOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("held");
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // The results travel as int, so the enum needs no metatype for the data table or for
        // QCOMPARE.
        const int ok = WriteOffCheck::Ok, refused = WriteOffCheck::Refused, skip = WriteOffCheck::Skip;
        const QString superior = QStringLiteral("Quantidade superior a entrega!");
        const QString zero = QStringLiteral("Quantidade não informada!");
        const QString negativa = QStringLiteral("Quantidade negativa não é possível!");
        const QString semEmpregado = QStringLiteral("Não encontrado este empregado");
        QTest::newRow("above held") << "E" << 5.0 << 4.0 << kEmp << refused << superior;
        // 5 is above 4 and 00000999 is not a registered employee; the quantity has to be reported.
        QTest::newRow("above held before the employee") << "F" << 5.0 << 4.0 << "00000999" << refused << superior;
        QTest::newRow("zero") << "E" << 0.0 << 4.0 << kEmp << refused << zero;
        QTest::newRow("zero before the employee") << "I" << 0.0 << 4.0 << "00000999" << refused << zero;
        QTest::newRow("negative") << "F" << -1.0 << 4.0 << kEmp << refused << negativa;
        QTest::newRow("negative before the employee") << "E" << -2.5 << 4.0 << "" << refused << negativa;
        QTest::newRow("unknown employee") << "I" << 1.0 << 4.0 << "00000999" << refused << semEmpregado;
        QTest::newRow("EPI row without employee") << "E" << 1.0 << 4.0 << "" << refused << semEmpregado;
        // An empty employee number is told apart by kind: EPIs are refused with a message, while
        // tools and misc items are skipped without one.
        QTest::newRow("tool row without employee") << "F" << 1.0 << 4.0 << "" << skip << "";
        QTest::newRow("misc row without employee") << "I" << 4.0 << 4.0 << "" << skip << "";
        // Ordered comparisons with NaN are false, so neither "above held" nor "below zero" would
        // catch it. It has to end as a quantity not given.
        QTest::newRow("NaN") << "E" << std::nan("") << 4.0 << kEmp << refused << zero;
        QTest::newRow("1e15") << "F" << 1e15 << 4.0 << kEmp << refused << superior;
        QTest::newRow("part") << "E" << 0.5 << 4.0 << kEmp << ok << "";
        QTest::newRow("all") << "I" << 4.0 << 4.0 << kEmp << ok << "";
    }
    // Runs confere() and then baixa() on the same request: the write-off must reach the same
    // verdict by itself and not rely on the caller having checked first.
    void checkOrder()
    {
        QFETCH(QString, kind);
        QFETCH(double, q);
        QFETCH(double, held);
        QFETCH(QString, matricula);
        QFETCH(int, result);
        QFETCH(QString, message);
        const ItemKind &k = *itemkind::fromLetter(kind);
        // The custody row carries the same employee as the request, even an unknown or empty one,
        // so the refusal comes from the employee and not from a mismatch between the two.
        const int c = fx.hold(k, kConsumable, 4, kToday, matricula);
        QVERIFY(c > 0);
        ConsumableWriteOff w(tdb->db());
        const SingleWriteOff rq = request(k, c, q, held, false, matricula);
        const WriteOffCheck chk = w.confere(rq);
        QCOMPARE(int(chk.result), result);
        QCOMPARE(chk.message, message);
        const Outcome o = w.baixa(rq);
        QCOMPARE(o.ok, result == int(WriteOffCheck::Ok));
        if (result != WriteOffCheck::Ok) {
            // Skip lands here too: baixa() reports it as refused with an empty message. The row
            // still holding 4 shows that neither call wrote anything.
            QVERIFY(o.refused);
            QCOMPARE(o.message, message);
            QCOMPARE(fx.custodyQty(k, c).toDouble(), 4.0);
            QCOMPARE(consumed(), qint64(0));
        } else {
            // confere() also looks up the employee's name.
            QCOMPARE(chk.nomeEmpregado, QStringLiteral("Maria Souza"));
            QCOMPARE(consumed(), qint64(1));
        }
    }

    // Used up: the consumed row, the custody row lowered or deleted, stock untouched.
    void consumedWriteOff_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("q");
        for (const char *k : {"F", "E", "I"}) {
            QTest::addRow("%s whole", k) << QString::fromLatin1(k) << 4.0;
            QTest::addRow("%s part", k) << QString::fromLatin1(k) << 1.5;
        }
    }
    void consumedWriteOff()
    {
        QFETCH(QString, kind);
        QFETCH(double, q);
        const ItemKind &k = *itemkind::fromLetter(kind);
        // Delivered three days before the write-off, so a DataBaixa of 2026-12-19 can come from
        // the clock alone and not from the delivery date.
        const int c = fx.hold(k, kConsumable, 4, kToday.addDays(-3), kEmp, kDeposito, QStringLiteral("P-3"));
        const Outcome o = ConsumableWriteOff(tdb->db()).baixa(request(k, c, q, 4));
        QVERIFY2(o.ok, qPrintable(o.message));
        // All the expected values sit in one condition, so a count of 1 means a single row has
        // them together. Valor is 2 for a quantity of 4 and of 1.5 alike: it is the value of one
        // unit, not of the write-off.
        QCOMPARE(consumed(QStringLiteral("Codigo = '%1' AND Matricula = '%2' AND Quantidade = %3 AND Tipo = '%4' "
                                         "AND DataBaixa = '2026-12-19' AND Hora = '14:05:30' AND PResponsa = 'ana' "
                                         "AND Local = '%5' AND Valor = 2 AND Patrimonio = 'P-3' AND numerotermo IS NULL "
                                         "AND numerodevol IS NULL")
                              .arg(kConsumable, kEmp).arg(q).arg(kind, kDeposito)),
                 qint64(1));
        // Whole: the row is deleted and reads as null. Part: 4 - 1.5 = 2.5 stays.
        QCOMPARE(fx.custodyQty(k, c), q == 4.0 ? QVariant() : QVariant(4.0 - q));
        // The catalogue total stays at 10 and no location row appears, since used-up items do not
        // come back.
        QCOMPARE(fx.total(k, kConsumable), 10.0);
        QCOMPARE(tdb->count(k.stockTable), qint64(0));
        QCOMPARE(fx.pending(k), qint64(0));
    }

    // Back to stock: catalogue and location rise, and a pending return "Retorno
    // baixa" waits for its return term like any other.
    void retornoBaixa_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("q");
        for (const char *k : {"F", "E", "I"}) {
            QTest::addRow("%s whole", k) << QString::fromLatin1(k) << 4.0;
            QTest::addRow("%s part", k) << QString::fromLatin1(k) << 1.0;
        }
    }
    void retornoBaixa()
    {
        QFETCH(QString, kind);
        QFETCH(double, q);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const ItemKindReturn &kr = itemkind::returns(k);
        const int c = fx.hold(k, kConsumable, 4, kToday, kEmp, kDeposito, QStringLiteral("P-3"));
        // Gives the deposit a row with 1 unit beforehand, so the return has to add to it: 1 + 4 =
        // 5, or 1 + 1 = 2. itemMissingFromCatalogue() covers the case with no row there yet.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade) VALUES ('%2', '%3', 1)")
                              .arg(k.stockTable, kConsumable, kDeposito)));
        const Outcome o = ConsumableWriteOff(tdb->db()).baixa(request(k, c, q, 4, true));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(fx.total(k, kConsumable), 10.0 + q);
        QCOMPARE(fx.stockAt(k, kConsumable, kDeposito).toDouble(), 1.0 + q);
        // An item sent back to stock is not consumed: the two tables exclude each other for one
        // write-off.
        QCOMPARE(consumed(), qint64(0));
        QCOMPARE(fx.custodyQty(k, c), q == 4.0 ? QVariant() : QVariant(4.0 - q));
        db::Query p(tdb->db());
        // The checks below read these columns by position, so a new column belongs at the end or
        // the numbers must follow. The code, quantity and term columns have other names for each
        // kind and come from kr.
        QVERIFY(p.run(QStringLiteral("SELECT Matricula, %1, Quantidade, %2, Vale, ValorVale, Data, Hora, Motivo, "
                                     "COALESCE(ReciboD, ''), Local, Recibo, MotivoEntrega, Patrimonio, Contrato, DataEntrega, "
                                     "HoraEntrega, NumeroResp, PResponsa, ultimovalor, valordia, numdia, totaldia, %3 FROM %4")
                          .arg(kr.pendingCode, kr.pendingQuantity, kr.pendingTerm, kr.pendingTable)));
        QVERIFY(p.next());
        QCOMPARE(p.value(0).toString(), kEmp);
        QCOMPARE(p.value(1).toString(), kConsumable);
        QCOMPARE(p.value(2).toDouble(), q);
        // What is left with the employee afterwards: 0 for the whole, 3 when 1 of 4 goes back.
        QCOMPARE(p.value(3).toDouble(), 4.0 - q);
        QCOMPARE(p.value(4).toDouble(), 0.0);
        QCOMPARE(p.value(5).toDouble(), 0.0);
        QCOMPARE(p.value(6).toDate(), kToday);
        QCOMPARE(p.value(7).toTime(), QTime(14, 5, 30));
        QCOMPARE(p.value(8).toString(), QStringLiteral("Retorno baixa"));
        QCOMPARE(p.value(9).toString(), QString());
        QCOMPARE(p.value(10).toString(), kDeposito);
        // From here to the delivery time and number the values are those of the custody row, which
        // is gone after a whole write-off, so the pending return is where they survive.
        QCOMPARE(p.value(11).toString(), QStringLiteral("R-7"));
        QCOMPARE(p.value(12).toString(), QStringLiteral("ENTREGA"));
        QCOMPARE(p.value(13).toString(), QStringLiteral("P-3"));
        QCOMPARE(p.value(14).toString(), QStringLiteral("C-1"));
        QCOMPARE(p.value(15).toDate(), kToday);
        QCOMPARE(p.value(16).toTime(), QTime(8, 30));
        QCOMPARE(p.value(17).toInt(), 77);
        QCOMPARE(p.value(18).toString(), QStringLiteral("ana"));
        QCOMPARE(p.value(19).toDouble(), 2.0);
        QCOMPARE(p.value(20).toDouble(), 2.5);
        QCOMPARE(p.value(21).toInt(), 1); // written off on the delivery day
        // Day value times days times quantity: 2.5 x 1 x 4 = 10 for the whole, 2.5 x 1 x 1 = 2.5
        // for the part.
        QCOMPARE(p.value(22).toDouble(), 2.5 * q);
        // The return term is still empty, which is what keeps the row pending.
        QVERIFY(p.value(23).isNull());
        QVERIFY(!p.next());
        // Some kinds have no QtdPagas column, so it is read apart from the query above. It holds
        // the 4 in custody before the write-off, whatever part of it went back.
        if (kr.pendingHasPaid)
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT QtdPagas FROM %1").arg(kr.pendingTable)).toDouble(), 4.0);
    }

    // An item gone from its catalogue: value 0; back to stock only the location rises.
    void itemMissingFromCatalogue()
    {
        const ItemKind &k = itemkind::epis();
        // The item goes before the custody rows are made, so both write-offs run without a
        // catalogue row to take a value from.
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM epi WHERE Codigo = '%1'").arg(kConsumable)));
        const int used = fx.hold(k, kConsumable, 2);
        const int back = fx.hold(k, kConsumable, 3);
        ConsumableWriteOff w(tdb->db());
        QVERIFY(w.baixa(request(k, used, 2, 2)).ok);
        QCOMPARE(consumed(QStringLiteral("Valor = 0 AND Quantidade = 2")), qint64(1));
        const Outcome o = w.baixa(request(k, back, 3, 3, true));
        QVERIFY2(o.ok, qPrintable(o.message));
        // No location row existed, so the return has to create one, and it holds exactly the 3
        // units.
        QCOMPARE(fx.stockAt(k, kConsumable, kDeposito).toDouble(), 3.0);
        QCOMPARE(fx.pending(k, QStringLiteral("ultimovalor = 0 AND Quantidade = 3")), qint64(1));
        // The single row left is another item's: returning the stock must not put the deleted item
        // back in the catalogue.
        QCOMPARE(tdb->count(QStringLiteral("epi")), qint64(1));
    }

    // Between the panel and the confirmation: the row gone (no message, nothing
    // written), or lowered below the quantity asked.
    void rowChangedMeanwhile()
    {
        const ItemKind &k = itemkind::tools();
        ConsumableWriteOff w(tdb->db());
        const int gone = fx.hold(k, kConsumable, 4);
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM envioferramenta WHERE contador = %1").arg(gone)));
        // The request still says 4 held, as the panel showed. Refused with an empty message tells
        // the caller that there is nothing to report, unlike a database error, where refused is
        // false.
        Outcome o = w.baixa(request(k, gone, 4, 4, true));
        QVERIFY(!o.ok);
        QVERIFY(o.refused);
        QCOMPARE(o.message, QString());
        const int lowered = fx.hold(k, kConsumable, 4);
        QVERIFY(tdb->exec(QStringLiteral("UPDATE envioferramenta SET Quantidade = 1 WHERE contador = %1").arg(lowered)));
        // 3 passes against the 4 the panel showed but not against the 1 the row holds now, so the
        // quantity must be read again at the write-off.
        o = w.baixa(request(k, lowered, 3, 4, true));
        QVERIFY(o.refused);
        QCOMPARE(o.message, QStringLiteral("Quantidade superior a entrega!"));
        QCOMPARE(fx.custodyQty(k, lowered).toDouble(), 1.0);
        // Back to stock was asked for in both cases, so catalogue, location, pending return and
        // consumed table are all checked for a half-done write.
        QCOMPARE(fx.total(k, kConsumable), 10.0);
        QCOMPARE(tdb->count(k.stockTable), qint64(0));
        QCOMPARE(fx.pending(k), qint64(0));
        QCOMPARE(consumed(), qint64(0));
    }

    // The multiple panel writes off what each row holds now; rows gone, or moved to
    // another employee, are passed over.
    void multipleUsesCurrentQuantity()
    {
        const ItemKind &k = itemkind::epis();
        const int a = fx.hold(k, kConsumable, 4, kToday, kEmp, kDeposito, QStringLiteral("A"));
        const int b = fx.hold(k, kConsumable, 2, kToday, kEmp, QStringLiteral("Pátio"), QStringLiteral("B"));
        const int gone = fx.hold(k, kConsumable, 1);
        const int moved = fx.hold(k, kConsumable, 1);
        const int kept = fx.hold(k, kConsumable, 6);
        ConsumableLists lists(tdb->db());
        // Taken before the changes below: this is the list the clerk would have marked, with all
        // five rows still in it.
        const auto shown = lists.linhasEmpregado(k, kEmp);
        QVERIFY(shown);
        QCOMPARE(shown->size(), 5);
        // Another workstation lowers one, writes one off and moves one meanwhile.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE envioepi SET Quantidade = 1.5 WHERE contador = %1").arg(a)));
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM envioepi WHERE contador = %1").arg(gone)));
        QVERIFY(tdb->exec(QStringLiteral("UPDATE envioepi SET Matricula = '%1' WHERE contador = %2").arg(kEmp2).arg(moved)));
        // kept is left out of the marked rows. gone and moved no longer match this employee and
        // are passed over without failing the other two.
        const Outcome o = ConsumableWriteOff(tdb->db()).baixaVarias(k, kEmp, {b, a, gone, moved}, QStringLiteral("ana"));
        QVERIFY2(o.ok, qPrintable(o.message));
        // Counts the rows written off, not the four asked for.
        QCOMPARE(o.returned, 2);
        QCOMPARE(consumed(), qint64(2));
        // Patrimonio tells the consumed rows apart. Row A goes at 1.5, its quantity now, and not
        // at the 4 it had when listed.
        QCOMPARE(consumed(QStringLiteral("Patrimonio = 'A' AND Quantidade = 1.5 AND Local = '%1'").arg(kDeposito)), qint64(1));
        QCOMPARE(consumed(QStringLiteral("Patrimonio = 'B' AND Quantidade = 2 AND Local = 'Pátio' AND Tipo = 'E'")), qint64(1));
        QVERIFY(fx.custodyQty(k, a).isNull());
        QVERIFY(fx.custodyQty(k, b).isNull());
        QCOMPARE(fx.custodyQty(k, moved).toDouble(), 1.0);
        QCOMPARE(fx.custodyQty(k, kept).toDouble(), 6.0);
        QCOMPARE(fx.pending(k), qint64(0));
        QCOMPARE(tdb->count(k.stockTable), qint64(0));

        // An employee gone from the registry: nothing written.
        const Outcome none = ConsumableWriteOff(tdb->db()).baixaVarias(k, QStringLiteral("00000999"), {kept}, {});
        QVERIFY(none.refused);
        QCOMPARE(none.message, QStringLiteral("Não encontrado este empregado"));
        QCOMPARE(fx.custodyQty(k, kept).toDouble(), 6.0);
    }

    // A save failing midway leaves every row as it was and reaches the caller.
    void failedSaveRollsBack()
    {
        const ItemKind &k = itemkind::miscellaneous();
        const int a = fx.hold(k, kConsumable, 2);
        const int b = fx.hold(k, kConsumable, 3);
        // The trigger rejects quantity 3 alone, so row a with 2 is accepted and row b with 3
        // fails. Undoing a as well is what shows that the run is one transaction.
        QVERIFY(tdb->exec(QStringLiteral("CREATE TRIGGER falha_consumidos BEFORE INSERT ON consumidos FOR EACH ROW "
                                         "BEGIN IF NEW.Quantidade = 3 THEN SIGNAL SQLSTATE '45000' "
                                         "SET MESSAGE_TEXT = 'falha forcada'; END IF; END")));
        ConsumableWriteOff w(tdb->db());
        Outcome o = w.baixaVarias(k, kEmp, {a, b}, {});
        QVERIFY(!o.ok);
        // Not refused: the checks passed and the database failed, so the caller gets the
        // database's own text.
        QVERIFY(!o.refused);
        QVERIFY2(o.message.contains(QStringLiteral("falha forcada")), qPrintable(o.message));
        o = w.baixaItem(k, kConsumable, {a, b}, {});
        QVERIFY(!o.ok);
        QVERIFY2(o.message.contains(QStringLiteral("falha forcada")), qPrintable(o.message));
        o = w.baixa(request(k, b, 3, 3));
        QVERIFY(!o.ok);
        QVERIFY2(o.message.contains(QStringLiteral("falha forcada")), qPrintable(o.message));
        // Checked after all three calls: a keeps 2, b keeps 3, and no consumed row remains from
        // either.
        QCOMPARE(fx.custodyQty(k, a).toDouble(), 2.0);
        QCOMPARE(fx.custodyQty(k, b).toDouble(), 3.0);
        QCOMPARE(consumed(), qint64(0));
        QVERIFY(tdb->exec(QStringLiteral("DROP TRIGGER falha_consumidos")));
    }

    // One item for many employees: every holder listed (consumable or not, termed or
    // not), the marked rows written off whole at what they hold now.
    void oneItemManyHolders()
    {
        const ItemKind &k = itemkind::miscellaneous();
        const int a = fx.hold(k, kConsumable, 4, kToday.addDays(-1), kEmp2, kDeposito, QStringLiteral("A"));
        const int b = fx.hold(k, kConsumable, 2, kToday, kEmp, QStringLiteral("Pátio"), QStringLiteral("B"));
        const int c = fx.hold(k, kConsumable, 5, kToday, kEmp);
        const int other = fx.hold(k, kReturnable, 1, kToday, kEmp);
        // A row without a term still counts as held here, whereas the misc lists in lists() leave
        // out a row whose term is 'N'.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE saidainsumos SET TermoI = NULL WHERE Contador = %1").arg(c)));
        ConsumableLists lists(tdb->db());
        const auto holders = lists.detentores(k, kConsumable);
        QVERIFY(holders);
        QCOMPARE(holders->size(), 3);
        // Employee comes before date: a is a day older but belongs to 00000020, so it follows both
        // rows of 00000010.
        QCOMPARE(holders->at(0).row.contador, b);
        QCOMPARE(holders->at(1).row.contador, c);
        QCOMPARE(holders->at(2).row.contador, a);
        QCOMPARE(ConsumableLists::textoDetentor(holders->at(0)), QStringLiteral("00000010 Maria Souza 19/12/2026(Pátio)"));
        QCOMPARE(ConsumableLists::textoDetentor(holders->at(2)), QStringLiteral("00000020 José Silva 18/12/2026(Depósito)"));
        QCOMPARE(lists.detentores(k, kReturnable)->size(), 1); // not consumable: listed all the same

        // Lowered after the holders were read: the consumed row must say 3, not the 4 listed.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE saidainsumos SET Quantidade = 3 WHERE Contador = %1").arg(a)));
        // c is left unmarked and keeps its 5. other is marked but belongs to another code, so the
        // item code has to filter the rows as well as their numbers, and 2 are written off.
        const Outcome o = ConsumableWriteOff(tdb->db()).baixaItem(k, kConsumable, {b, a, other}, QStringLiteral("ana"));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.message, QStringLiteral("Baixa realizada!"));
        QCOMPARE(o.returned, 2);
        QCOMPARE(consumed(QStringLiteral("Matricula = '%1' AND Quantidade = 3 AND Local = '%2' AND Tipo = 'I' "
                                         "AND Valor = 2 AND Patrimonio = 'A' AND PResponsa = 'ana'")
                              .arg(kEmp2, kDeposito)),
                 qint64(1));
        QCOMPARE(consumed(QStringLiteral("Matricula = '%1' AND Quantidade = 2 AND Local = 'Pátio'").arg(kEmp)), qint64(1));
        QCOMPARE(consumed(), qint64(2));
        QVERIFY(fx.custodyQty(k, a).isNull());
        QVERIFY(fx.custodyQty(k, b).isNull());
        QCOMPARE(fx.custodyQty(k, c).toDouble(), 5.0);
        QCOMPARE(fx.custodyQty(k, other).toDouble(), 1.0); // another item's row is never written off here
        QCOMPARE(fx.pending(k), qint64(0));
    }

    // The lists: consumables only, misc items under a term, in the window's order.
    void lists()
    {
        const ItemKind &k = itemkind::miscellaneous();
        // Of the five rows made here three count: one of kEmp2 and two of kEmp. The returnable
        // item and the row with term 'N' stay out.
        fx.hold(k, kConsumable, 1, kToday, kEmp2);
        const int newer = fx.hold(k, kConsumable, 1, kToday, kEmp);
        const int older = fx.hold(k, kConsumable, 1, kToday.addDays(-5), kEmp);
        fx.hold(k, kReturnable, 1, kToday, kEmp);
        const int untermed = fx.hold(k, kConsumable, 1, kToday, kEmp);
        QVERIFY(tdb->exec(QStringLiteral("UPDATE saidainsumos SET TermoI = 'N' WHERE Contador = %1").arg(untermed)));
        ConsumableLists lists(tdb->db());
        // value_or(-1) keeps a failed read apart from an empty list: -1 can never be a count.
        QCOMPARE(lists.conta(k, kTodos).value_or(-1), qint64(3));
        QCOMPARE(lists.conta(k, kEmp).value_or(-1), qint64(2));
        // The oldest delivery wins even though it was created later and so has the higher number.
        QCOMPARE(lists.primeira(k, kEmp, kConsumable).value_or(-1), older);
        QVERIFY(!lists.primeira(k, kTodos, kConsumable)); // every employee's list: never found
        const auto rows = lists.linhasEmpregado(k, kEmp);
        QCOMPARE(rows->size(), 2);
        QCOMPARE(rows->at(1).row.contador, newer);
        QCOMPARE(ConsumableLists::textoMultipla(rows->at(0)), QStringLiteral("00000002 Luva 14/12/2026"));
        // Both plans (walked for a long list, sorted for a short one) give one order.
        for (qint64 held : {qint64(-1), qint64(3)}) {
            const ListStatement all = ConsumableLists::lista(k, kTodos, held);
            db::Query q(tdb->db());
            QVERIFY(q.run(all.sql, all.binds));
            QList<int> order;
            // The statement returns one column more than it has headings; that last one is the
            // row's contador, found at the index equal to the number of headings.
            while (q.next())
                order << q.value(all.headers.size()).toInt();
            QCOMPARE(order.size(), 3);
            // Two are compared because the third row is kEmp2's, whose number was not kept; the
            // size check above covers it.
            QCOMPARE(order.mid(0, 2), QList<int>({older, newer}));
        }
        const ListStatement all = ConsumableLists::lista(k, kTodos);
        // The number of headings also places the contador: index 14 for misc items over every
        // employee, 15 for one employee's EPIs.
        QCOMPARE(all.headers.size(), 14);
        QCOMPARE(ConsumableLists::lista(itemkind::epis(), kEmp).headers.size(), 15);
    }

    // Two workstations write off the same row at once: it ends once, never below 0.
    void twoConnectionsOneRow()
    {
        // Copied here because a Qt connection may be used only in the thread that opened it: each
        // thread opens its own from these values.
        const db::Params params = tdb->params();
        for (const ItemKind *k : itemkind::all()) {
            for (int round = 0; round < 4; ++round) {
                QVERIFY(fx.reset());
                const int c = fx.hold(*k, kConsumable, 4);
                // The four rounds are whole used up, part used up, whole to stock and part to
                // stock. Two parts of 3 cannot both fit in 4, so here too one side has to lose.
                const bool whole = round % 2 == 0;  // whole on both, or 3 of 4 on both
                const bool toStock = round >= 2;
                std::atomic<int> ready{0};
                Outcome outs[2];
                std::unique_ptr<QThread> threads[2];
                for (int i = 0; i < 2; ++i) {
                    // i is captured by value because the loop moves on while the thread runs; the
                    // rest is by reference and stays alive until the waits below have ended.
                    threads[i].reset(QThread::create([&, i] {
                        const QString name = QStringLiteral("ws%1").arg(i);
                        {
                            // The inner block ends the handle and the write-off before
                            // db::disconnect(), since Qt wants no handle left on a connection
                            // being removed.
                            QSqlDatabase d = db::connect(name, params);
                            ConsumableWriteOff w(d);
                            // Each thread reports itself and spins until both are connected, so
                            // the two write-offs start close together and not one after the
                            // other's connection time.
                            ++ready;
                            while (ready < 2)
                                QThread::yieldCurrentThread();
                            outs[i] = w.baixa(request(*k, c, whole ? 4 : 3, 4, toStock));
                        }
                        db::disconnect(name);
                    }));
                    threads[i]->start();
                }
                // The limit turns a lock that does not resolve into a failed test instead of a
                // hang. After the waits both outs are complete and can be read without a lock.
                for (auto &t : threads)
                    QVERIFY(t->wait(60000));
                // Exactly one: two would write the row off twice, none would mean that both lost.
                QCOMPARE(int(outs[0].ok) + int(outs[1].ok), 1);
                const Outcome &lost = outs[0].ok ? outs[1] : outs[0];
                QVERIFY(lost.refused);
                // Whole: the row is gone for the second; part: it holds 1 < 3.
                QVERIFY2(whole ? (lost.message.isEmpty() || lost.message == QStringLiteral("Quantidade superior a entrega!"))
                               : lost.message == QStringLiteral("Quantidade superior a entrega!"),
                         qPrintable(lost.message));
                // The row shows one write-off: gone after the whole, 4 - 3 = 1 after the part. Two
                // parts would have left -2.
                const QVariant left = fx.custodyQty(*k, c);
                QCOMPARE(left, whole ? QVariant() : QVariant(1.0));
                QCOMPARE(consumed(), qint64(toStock ? 0 : 1));
                QCOMPARE(fx.pending(*k), qint64(toStock ? 1 : 0));
                // Back to stock raises the total once, to 14 or 13; a return counted twice would
                // give 18 or 16.
                QCOMPARE(fx.total(*k, kConsumable), toStock ? 10.0 + (whole ? 4 : 3) : 10.0);
                QCOMPARE(tdb->count(k->custodyTable, QStringLiteral("Quantidade < 0")), qint64(0));
            }
        }
    }
};

// No widgets are used here, so a plain QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestConsumableWriteOff)
#include "test_consumablewriteoff.moc"
