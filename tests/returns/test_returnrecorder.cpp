// Every return through ReturnRecorder against the real database: what each form
// writes per kind and destination, what it refuses with nothing written, and two
// workstations returning the same rows.
#include "platform/Paths.h"
#include "returns/core/ReturnRecorder.h"
#include "stock/core/StockService.h"
#include "tests/returns/ReturnFixture.h"

#include <QFile>
#include <QThread>
#include <QtTest>
#include <cmath>
#include <atomic>
#include <memory>

using namespace tav;
using namespace tav::returns;
using namespace tav::test;

// Sends requests through devolve() for a single row and devolveVarios() for a whole holding or a
// list of chosen rows, then reads the tables back to see what was written. An Outcome has three
// states that the tests keep apart: ok, refused by a rule, and neither, when the database itself
// failed. The concurrent tests start threads with their own connections and check the sums at the
// end, since which thread wins is not fixed.
class TestReturnRecorder : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    ReturnFixture fx{nullptr};
    // The seconds and the hour differ from the times the requests carry, so a test can tell
    // whether a written time came from the request or from the clock.
    FixedClock clock{QDateTime(kToday, QTime(14, 5, 30))};

    // Builds a request for kEmp that should succeed as long as he holds q of the item; a test then
    // changes just the field it is about. The request keeps a pointer to k, so k must outlive it.
    SingleRequest single(const ItemKind &k, int contador, const QString &codigo, double q) const
    {
        SingleRequest r;
        r.kind = &k;
        r.matricula = kEmp;
        r.usuario = QStringLiteral("ana");
        r.contador = contador;
        r.codigo = codigo;
        r.quantidade = q;
        r.data = kToday;
        r.hora = QStringLiteral("10:15");
        r.motivo = QStringLiteral("NORMAL");
        r.reciboD = QStringLiteral("RD-1");
        return r;
    }
    // Nothing of a refused return was written: no pending row, stock and custody as seeded.
    void verifyUntouched(const ItemKind &k, int contador, double held)
    {
        // Holds only for a test that did nothing but reset() and hold() before the refused return:
        // it expects the seeded total of 10, an empty stock table and no pending row of this kind.
        QCOMPARE(fx.pending(k), qint64(0));
        QCOMPARE(tdb->count(QStringLiteral("irrecuperavel")), qint64(0));
        QCOMPARE(tdb->count(QStringLiteral("consumidos")), qint64(0));
        QCOMPARE(fx.total(k, kReturnable), 10.0);
        QCOMPARE(tdb->count(k.stockTable), qint64(0));
        // A counter of 0 means the caller has no custody row to compare.
        if (contador)
            QCOMPARE(fx.custodyQty(k, contador).toDouble(), held);
    }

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
    void init() { QVERIFY(fx.reset()); }

    // Every table and column the return side of a kind names is in the schema.
    void returnSideNamesExist()
    {
        for (const ItemKind *k : itemkind::all()) {
            const ItemKindReturn &r = itemkind::returns(*k);
            // These pairs are needed for each kind. The ones added below are asked for only when a
            // flag is set or a table name is not empty, so a kind without that column or table
            // does not fail the test.
            QList<std::pair<QString, QString>> named = {
                {r.pendingTable, r.pendingCode}, {r.pendingTable, r.pendingQuantity}, {r.pendingTable, r.pendingTerm},
                {r.registerTable, QStringLiteral("Numero")}, {r.returnToStockTable, QStringLiteral("Local")},
                {r.pendingDeliveryTable, r.pendingDeliveryDate}, {k->custodyTable, r.custodyTerm}};
            if (r.pendingHasPaid)
                named.append({r.pendingTable, QStringLiteral("QtdPagas")});
            if (r.custodyHasSupervisor)
                named.append({k->custodyTable, QStringLiteral("Supervisor")});
            if (r.custodyHasCA)
                named.append({r.pendingTable, QStringLiteral("DtVenceCA")});
            if (r.custodyNeedsTerm)
                named.append({k->custodyTable, QStringLiteral("TermoI")});
            if (!r.shortageTable.isEmpty())
                named.append({r.shortageTable, QStringLiteral("Matricula")});
            if (!r.historyTable.isEmpty()) {
                named.append({r.historyTable, r.historyCode});
                named.append({r.historyTable, r.historyQuantity});
            }
            // information_schema.columns has one row per column of a table, so an existing pair
            // counts exactly 1. DATABASE() keeps a table of the same name in another schema from
            // being counted.
            for (const auto &[table, column] : named)
                QVERIFY2(tdb->count(QStringLiteral("information_schema.columns"),
                                    QStringLiteral("table_schema = DATABASE() AND table_name = '%1' AND column_name = '%2'")
                                        .arg(table, column)) == 1,
                         qPrintable(table + QLatin1Char('.') + column));
        }
    }

    // A text the database cannot hold (an emoji, longer than its column) in the
    // return's fields: refused in the program's words naming the column, nothing
    // written, the server's text in LogErro.txt.
    void refusedTextInTheClerksWords_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("tooLong");
        QTest::addColumn<QString>("named");
        // Makes five rows: the emoji for each of the three fields, and the overlong text for
        // Motivo and ReciboD.
        for (const char *f : {"Motivo", "ReciboD", "Defeito"})
            for (bool tooLong : {false, true})
                if (!tooLong || qstrcmp(f, "Defeito") != 0) // Defeito is a long text
                    QTest::addRow("%s, %s", f, tooLong ? "too long" : "emoji") << QString::fromLatin1(f) << tooLong
                                                                               << QString::fromLatin1(f);
    }
    void refusedTextInTheClerksWords()
    {
        QFETCH(QString, field);
        QFETCH(bool, tooLong);
        QFETCH(QString, named);
        // The emoji takes four bytes in UTF-8, more than MySQL's three-byte utf8 character set can
        // store, and the server answers "Incorrect string value". The 10000 letters are plain
        // ASCII, so they can fail by length alone, with "Data too long".
        const QString value = tooLong ? QString(10000, 'm') : QString::fromUtf8("quebrou \xF0\x9F\x94\xA8");
        const QString log = paths::dataFile(QStringLiteral("LogErro.txt"));
        // Removed first, so that the server text found at the end was logged by this return and
        // not by an earlier data row.
        QFile::remove(log);
        const ItemKind &k = itemkind::epis();
        const int c = fx.hold(k, kReturnable, 4.0, kToday, kEmp, kDeposito, QStringLiteral("P-9"));
        QVERIFY(c > 0);
        SingleRequest rq = single(k, c, kReturnable, 4.0);
        // The defect text is stored with the irrecoverable row, so this case has to return the
        // item as irrecoverable for the text to get there.
        rq.irrecuperavel = field == QLatin1String("Defeito");
        if (field == QLatin1String("Motivo"))
            rq.motivo = value;
        else if (field == QLatin1String("ReciboD"))
            rq.reciboD = value;
        else
            rq.defeito = value;
        const Outcome o = ReturnRecorder(tdb->db()).devolve(rq);
        QVERIFY(!o.ok);
        // The space after the name matters: without it a message about MotivoEntrega would also
        // pass for Motivo.
        QVERIFY2(o.message.startsWith(QStringLiteral("O valor informado para o campo ") + named + QLatin1Char(' '))
                     && o.message.endsWith(QStringLiteral("; nada foi gravado.")),
                 qPrintable(o.message));
        verifyUntouched(k, c, 4.0);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray logged = f.readAll();
        QVERIFY2(logged.contains(tooLong ? "Data too long" : "Incorrect string value"), logged.constData());
    }

    void singleReturn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("irrecoverable");
        QTest::addColumn<double>("returned");
        QTest::addColumn<QString>("marker");
        // Six rows per kind, all starting from 4 held: a total and a partial return for each
        // destination. The marker is the text expected in the pending row's Local, which is the
        // delivery location when the item goes back to stock and otherwise kIrrecuperavel or
        // kConsumivel.
        for (const char *k : {"F", "E", "I"}) {
            const QString kk = QString::fromLatin1(k);
            QTest::addRow("%s stock total", k) << kk << kReturnable << false << 4.0 << kDeposito;
            QTest::addRow("%s stock partial", k) << kk << kReturnable << false << 1.5 << kDeposito;
            QTest::addRow("%s irrecoverable total", k) << kk << kReturnable << true << 4.0 << kIrrecuperavel;
            QTest::addRow("%s irrecoverable partial", k) << kk << kReturnable << true << 1.0 << kIrrecuperavel;
            QTest::addRow("%s consumed total", k) << kk << kConsumable << false << 4.0 << kConsumivel;
            // The mark means nothing for a consumable: it is consumed, as its label says.
            QTest::addRow("%s consumed partial, marked", k) << kk << kConsumable << true << 3.0 << kConsumivel;
        }
    }
    void singleReturn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(bool, irrecoverable);
        QFETCH(double, returned);
        QFETCH(QString, marker);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const ItemKindReturn &kr = itemkind::returns(k);
        const int c = fx.hold(k, code, 4.0, kToday, kEmp, kDeposito, QStringLiteral("P-9"));
        QVERIFY(c > 0);
        SingleRequest rq = single(k, c, code, returned);
        rq.irrecuperavel = irrecoverable;
        rq.qtdPagar = 1;
        rq.valorVale = 10.5;
        rq.defeito = QStringLiteral("quebrada");
        const Outcome o = ReturnRecorder(tdb->db()).devolve(rq);
        QVERIFY2(o.ok, qPrintable(o.message));
        // The exact comparison of doubles is sound here, because 4, 3, 1.5 and 1 have exact binary
        // values.
        const bool total = returned == 4.0;
        const QString nome = code == kReturnable ? QStringLiteral("Furadeira") : QStringLiteral("Luva");
        QCOMPARE(o.message, (total ? QStringLiteral("Devolução total de ") : QStringLiteral("Devolução parcial de ")) + nome
                                + QStringLiteral(" concluída"));

        // The pending row.
        db::Query p(tdb->db());
        // The checks below read the columns by position, from 0 to 23, so a column added in the
        // middle shifts the numbers of those after it. The names that differ between kinds are
        // filled in from ItemKindReturn.
        QVERIFY(p.run(QStringLiteral("SELECT Matricula, %1, Quantidade, %2, Vale, ValorVale, Data, Hora, Motivo, ReciboD, "
                                     "Local, Recibo, MotivoEntrega, Patrimonio, Contrato, DataEntrega, HoraEntrega, NumeroResp, "
                                     "PResponsa, ultimovalor, valordia, numdia, totaldia, %3 FROM %4")
                          .arg(kr.pendingCode, kr.pendingQuantity, kr.pendingTerm, kr.pendingTable)));
        QVERIFY(p.next());
        QCOMPARE(p.value(0).toString(), kEmp);
        QCOMPARE(p.value(1).toString(), code);
        QCOMPARE(p.value(2).toDouble(), returned);
        // The pending quantity is what the employee still holds after this return: 4 - 1.5 = 2.5
        // for the partial return to stock, 0 for a total one.
        QCOMPARE(p.value(3).toDouble(), 4.0 - returned);
        QCOMPARE(p.value(4).toDouble(), 1.0);
        QCOMPARE(p.value(5).toDouble(), 10.5);
        QCOMPARE(p.value(6).toDate(), kToday);
        QCOMPARE(p.value(7).toTime(), QTime(10, 15));
        QCOMPARE(p.value(10).toString(), marker);
        QCOMPARE(p.value(11).toString(), QStringLiteral("R-7"));
        QCOMPARE(p.value(12).toString(), QStringLiteral("ENTREGA"));
        QCOMPARE(p.value(13).toString(), QStringLiteral("P-9"));
        QCOMPARE(p.value(15).toDate(), kToday);
        QCOMPARE(p.value(16).toTime(), QTime(8, 30));
        QCOMPARE(p.value(17).toInt(), 77);
        QCOMPARE(p.value(18).toString(), QStringLiteral("ana"));
        // The value comes from the catalogue's UnitBase as seeded by reset(), 10.5 for the
        // returnable item and 2 for the consumable, and not from the voucher value in the request.
        QCOMPARE(p.value(19).toDouble(), code == kReturnable ? 10.5 : 2.0);
        QCOMPARE(p.value(21).toInt(), 1); // returned on the delivery day
        // Daily value times days times quantity. With one day counted, the partial return to stock
        // gives 2.5 * 1 * 1.5 = 3.75.
        QCOMPARE(p.value(22).toDouble(), 2.5 * returned);
        QVERIFY(p.value(23).isNull()); // numbered by the return term
        QVERIFY(!p.next());
        // QtdPagas carries the quantity held before the return, so it is 4 for the partial returns
        // as well.
        if (kr.pendingHasPaid)
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT QtdPagas FROM %1").arg(kr.pendingTable)).toDouble(), 4.0);
        if (kr.custodyHasCA)
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT CA FROM %1").arg(kr.pendingTable)).toString(), QStringLiteral("12345"));

        // The destination.
        const bool toStock = marker == kDeposito;
        // A return to stock is the one case that raises the catalogue total and creates a stock
        // row: 1.5 returned gives 11.5 in total and 1.5 at kDeposito. For the other two
        // destinations the total stays 10 and no stock row may exist, hence the invalid QVariant.
        QCOMPARE(fx.total(k, code), toStock ? 10.0 + returned : 10.0);
        QCOMPARE(fx.stockAt(k, code, kDeposito), toStock ? QVariant(returned) : QVariant());
        // The comparison turns into 1 or 0, so this line and the next check that the row exists
        // for its own marker and is absent for the others.
        QCOMPARE(tdb->count(QStringLiteral("irrecuperavel")), qint64(marker == kIrrecuperavel));
        QCOMPARE(tdb->count(QStringLiteral("consumidos")), qint64(marker == kConsumivel));
        // Unlike the pending row, whose Local holds the marker, this row keeps the real location
        // the item was held under. Unidade carries the sector for tools and EPIs and stays NULL
        // for misc items, so the last condition depends on the kind.
        if (marker == kIrrecuperavel)
            QCOMPARE(tdb->count(QStringLiteral("irrecuperavel"),
                                QStringLiteral("Data = '2026-12-19' AND Hora = '10:15:00' AND Tipo = '%1' AND Local = '%2' "
                                               "AND Quantidade = %3 AND Numerotermo = 77 AND Defeito = 'quebrada' "
                                               "AND Patrimonio = 'P-9' AND %4")
                                    .arg(kind, kDeposito).arg(returned)
                                    .arg(kind == QLatin1String("I") ? QStringLiteral("Unidade IS NULL")
                                                                    : QStringLiteral("Unidade = 'Caldeiraria'"))),
                     qint64(1));
        if (marker == kConsumivel)
            QCOMPARE(tdb->count(QStringLiteral("consumidos"),
                                QStringLiteral("DataBaixa = '2026-12-19' AND Hora = '10:15:00' AND Tipo = '%1' AND Local = '%2' "
                                               "AND Quantidade = %3 AND Valor = 2 AND numerotermo = 77")
                                    .arg(kind, kDeposito).arg(returned)),
                     qint64(1));

        // The custody row.
        QCOMPARE(fx.custodyQty(k, c), total ? QVariant() : QVariant(4.0 - returned));
    }

    // A return before the delivery date still counts its days; an unreadable time is now.
    void dayCountAndMoment()
    {
        const ItemKind &k = itemkind::miscellaneous();
        const int c = fx.hold(k, kReturnable, 2, kToday.addDays(-10));
        SingleRequest rq = single(k, c, kReturnable, 2);
        // The text has no digits to read and the date below is null, so both come from the fixed
        // clock: kToday and 14:05:30. Delivered ten days earlier, 2 pieces at 2.5 a day make a
        // totaldia of 50.
        rq.hora = QStringLiteral("  :  ");
        rq.data = QDate();
        QVERIFY(ReturnRecorder(tdb->db()).devolve(rq).ok);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT numdia FROM devolveinsumos")).toInt(), 10);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT totaldia FROM devolveinsumos")).toDouble(), 10 * 2.5 * 2);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Data FROM devolveinsumos")).toDate(), kToday);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Hora FROM devolveinsumos")).toTime(), QTime(14, 5, 30));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("returned");
        QTest::addColumn<QString>("change"); // what happens between the screen and the confirmation
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << "F" << 0.0 << "" << "Quantidade devolvida deve ser maior que zero.";
        QTest::newRow("negative") << "E" << -2.0 << "" << "Quantidade devolvida deve ser maior que zero.";
        QTest::newRow("above held") << "E" << 5.0 << "" << "Quantidade devolvida não\npode ser maior que a enviada";
        // Asks for 3 of the 4 delivered after the row has dropped to 2, so the limit must be read
        // from the row when the return is recorded.
        QTest::newRow("holding lowered meanwhile") << "I" << 3.0 << "lower"
                                                   << "Quantidade devolvida não\npode ser maior que o saldo do envio";
        QTest::newRow("row returned meanwhile") << "F" << 1.0 << "gone" << "Entrega do item não encontrado!";
        QTest::newRow("item left the catalogue") << "E" << 1.0 << "item" << "Impossível a devolução. EPI não encontrado!";
        QTest::newRow("tool left the catalogue") << "F" << 1.0 << "item" << "Impossível a devolução. Item não encontrado!";
        QTest::newRow("no reason") << "I" << 1.0 << "reason" << "Motivo não informado";
        // Another employee's counter gets the same answer as a deleted row, so the counter alone
        // is not enough to return something.
        QTest::newRow("other employee's row") << "F" << 1.0 << "employee" << "Entrega do item não encontrado!";
        // The empty message makes refusals() look for the location's name, "Galpão 9", in the text
        // instead of comparing the whole of it.
        QTest::newRow("location never registered") << "F" << 1.0 << "location" << "";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(double, returned);
        QFETCH(QString, change);
        QFETCH(QString, message);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const int c = fx.hold(k, kReturnable, 4, kToday, kEmp,
                              change == QLatin1String("location") ? QStringLiteral("Galpão 9") : kDeposito);
        SingleRequest rq = single(k, c, kReturnable, returned);
        // What the custody row should still hold after the refusal. It drops to 0 where the row
        // itself is deleted, which tells the last check to skip it.
        double held = 4;
        if (change == QLatin1String("lower")) {
            QVERIFY(tdb->exec(QStringLiteral("UPDATE %1 SET Quantidade = 2").arg(k.custodyTable)));
            held = 2;
        } else if (change == QLatin1String("gone")) {
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(k.custodyTable)));
            held = 0;
        } else if (change == QLatin1String("item")) {
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1 WHERE Codigo = '%2'").arg(k.catalogue, kReturnable)));
        } else if (change == QLatin1String("reason")) {
            rq.motivo.clear();
        } else if (change == QLatin1String("employee")) {
            rq.matricula = kEmp2;
        }
        const Outcome o = ReturnRecorder(tdb->db()).devolve(rq);
        QVERIFY(!o.ok);
        QVERIFY(o.refused);
        if (!message.isEmpty())
            QCOMPARE(o.message, message);
        else
            QVERIFY2(o.message.contains(QStringLiteral("Galpão 9")), qPrintable(o.message));
        QCOMPARE(fx.pending(k), qint64(0));
        QCOMPARE(tdb->count(QStringLiteral("irrecuperavel")) + tdb->count(QStringLiteral("consumidos")), qint64(0));
        QCOMPARE(tdb->count(k.stockTable), qint64(0));
        // With the item deleted from the catalogue there is no total left to compare.
        if (change != QLatin1String("item"))
            QCOMPARE(fx.total(k, kReturnable), 10.0);
        if (held > 0)
            QCOMPARE(fx.custodyQty(k, c).toDouble(), held);
    }

    // A quantity, voucher value or day the rows cannot hold soundly, refused before any
    // lock is taken (0 and negatives are in refusals; no day given is today).
    void refusesWhatItCannotStore_data()
    {
        QTest::addColumn<double>("returned");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<double>("valorVale");
        QTest::addColumn<QString>("message");
        // NaN is neither above nor below zero, so a check written as q <= 0 would let it pass. The
        // message expected is the one for a quantity that is not greater than zero.
        QTest::newRow("NaN") << std::nan("") << kToday << 0.0 << "Quantidade devolvida deve ser maior que zero.";
        QTest::newRow("1e15") << 1e15 << kToday << 0.0 << "Quantidade inválida.";
        // Both this date and the one in year 9999 are valid to QDate, so isValid() alone would
        // accept them; the refusal has to come from a range.
        QTest::newRow("year 1") << 1.0 << QDate(1, 1, 1) << 0.0 << "Data inválida.";
        QTest::newRow("year 9999") << 1.0 << QDate(9999, 12, 31) << 0.0 << "Data inválida.";
        QTest::newRow("voucher NaN") << 1.0 << kToday << std::nan("") << "Valor inválido.";
        QTest::newRow("voucher -1") << 1.0 << kToday << -1.0 << "Valor inválido.";
        QTest::newRow("voucher 1e15") << 1.0 << kToday << 1e15 << "Valor inválido.";
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(double, returned);
        QFETCH(QDate, data);
        QFETCH(double, valorVale);
        QFETCH(QString, message);
        const ItemKind &k = itemkind::tools();
        const int c = fx.hold(k, kReturnable, 4);
        SingleRequest rq = single(k, c, kReturnable, returned);
        rq.data = data;
        rq.valorVale = valorVale;
        Outcome o = ReturnRecorder(tdb->db()).devolve(rq);
        QVERIFY(o.refused);
        QCOMPARE(o.message, message);
        verifyUntouched(k, c, 4);
        QCOMPARE(tdb->count(QStringLiteral("vales")), qint64(0));
        // The rows with a bad day are tried again through devolveVarios(), which must give the
        // same message and leave the same row at 4.
        if (data != kToday) {
            MultiRequest all;
            all.kind = &k;
            all.matricula = kEmp;
            all.motivo = QStringLiteral("NORMAL");
            all.data = data;
            o = ReturnRecorder(tdb->db()).devolveVarios(all);
            QVERIFY(o.refused);
            QCOMPARE(o.message, message);
            verifyUntouched(k, c, 4);
        }
    }

    // A failure after the pending row and the stock were written takes them back too.
    void failureMidReturnLeavesNothing()
    {
        for (const ItemKind *k : itemkind::all()) {
            // init() runs once for this function and not for each pass of the loop, so each kind
            // needs a reset of its own.
            QVERIFY(fx.reset());
            const int c = fx.hold(*k, kReturnable, 4);
            // Returning all 4 deletes the custody row, so an error raised on DELETE stops the
            // return at that step; a partial return keeps the row and would not set the trigger
            // off. SQLSTATE 45000 is MySQL's general state for an error raised by a statement.
            QVERIFY(tdb->exec(QStringLiteral("CREATE TRIGGER fail_custody BEFORE DELETE ON %1 FOR EACH ROW "
                                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha forcada'")
                                  .arg(k->custodyTable)));
            const Outcome o = ReturnRecorder(tdb->db()).devolve(single(*k, c, kReturnable, 4));
            // Dropped before the first check, because a failing QVERIFY leaves the function at
            // once. A trigger left behind would make later total returns fail and clash with the
            // next CREATE TRIGGER.
            QVERIFY(tdb->exec(QStringLiteral("DROP TRIGGER fail_custody")));
            QVERIFY(!o.ok);
            // A database error must not look like a refusal, and the server's own words have to
            // reach the message.
            QVERIFY(!o.refused);
            QVERIFY2(o.message.contains(QStringLiteral("falha forcada")), qPrintable(o.message));
            verifyUntouched(*k, c, 4);
        }
    }

    // Two workstations confirm the same row at once: one returns it, the other is
    // refused, and stock rises once.
    void twoConnectionsOneRow()
    {
        // A QSqlDatabase connection may be used only in the thread that created it. The threads
        // therefore get the parameters, and each opens a connection under its own name.
        const db::Params params = tdb->params();
        for (const ItemKind *k : itemkind::all()) {
            // One run may happen to go in sequence, so five rounds per kind give the two returns
            // more chances to overlap.
            for (int round = 0; round < 5; ++round) {
                QVERIFY(fx.reset());
                const int c = fx.hold(*k, kReturnable, 4);
                std::atomic<int> ready{0};
                // Each thread writes its own element, and this thread reads them after wait(), so
                // no lock is needed.
                Outcome outs[2];
                std::unique_ptr<QThread> threads[2];
                for (int i = 0; i < 2; ++i) {
                    // The index is captured by value because the loop goes on changing it while
                    // the thread runs. What is captured by reference has to live until the wait
                    // below is over.
                    threads[i].reset(QThread::create([&, i] {
                        const QString name = QStringLiteral("ws%1").arg(i);
                        {
                            // The inner braces end the recorder and this QSqlDatabase copy before
                            // db::disconnect(), since Qt wants no copy left in use when a
                            // connection is removed.
                            QSqlDatabase d = db::connect(name, params);
                            ReturnRecorder rec(d);
                            ++ready;
                            // Both threads connect first and then spin here until the count
                            // reaches 2, so the time taken to connect does not put one return
                            // ahead of the other.
                            while (ready < 2)
                                QThread::yieldCurrentThread();
                            outs[i] = rec.devolve(single(*k, c, kReturnable, 4));
                        }
                        db::disconnect(name);
                    }));
                    threads[i]->start();
                }
                for (auto &t : threads)
                    QVERIFY(t->wait(60000));
                // The sum must be exactly 1: 2 would mean that the row was returned twice, 0 that
                // the two calls blocked each other out.
                QCOMPARE(int(outs[0].ok) + int(outs[1].ok), 1);
                const Outcome &lost = outs[0].ok ? outs[1] : outs[0];
                QVERIFY(lost.refused);
                // The loser finds the row already deleted and gets the message for a delivery that
                // no longer exists, not a database error.
                QCOMPARE(lost.message, QStringLiteral("Entrega do item não encontrado!"));
                QCOMPARE(fx.pending(*k), qint64(1));
                // 10 seeded plus the 4 returned once; a double return would read 18 here and 8 at
                // the location.
                QCOMPARE(fx.total(*k, kReturnable), 14.0);
                QCOMPARE(fx.stockAt(*k, kReturnable, kDeposito).toDouble(), 4.0);
                QVERIFY(fx.custodyQty(*k, c).isNull());
            }
        }
    }

    // Partial returns from two workstations never take more than the row holds.
    void twoConnectionsPartialReturns()
    {
        const db::Params params = tdb->params();
        const ItemKind &k = itemkind::epis();
        const int c = fx.hold(k, kReturnable, 5);
        // The refused counter takes each outcome that is not ok, so a database error would land
        // there too. The counters are atomic because all three threads add to them.
        std::atomic<int> ready{0}, ok{0}, refused{0};
        std::unique_ptr<QThread> threads[3];
        for (int i = 0; i < 3; ++i) {
            threads[i].reset(QThread::create([&, i] {
                const QString name = QStringLiteral("part%1").arg(i);
                {
                    QSqlDatabase d = db::connect(name, params);
                    ReturnRecorder rec(d);
                    ++ready;
                    while (ready < 3)
                        QThread::yieldCurrentThread();
                    // Three threads with three tries each ask for one piece nine times, but the
                    // row holds 5. Five must succeed and four must not, in whatever order the
                    // threads run.
                    for (int n = 0; n < 3; ++n) {
                        const Outcome o = rec.devolve(single(k, c, kReturnable, 1));
                        (o.ok ? ok : refused)++;
                    }
                }
                db::disconnect(name);
            }));
            threads[i]->start();
        }
        for (auto &t : threads)
            QVERIFY(t->wait(60000));
        QCOMPARE(ok.load(), 5);
        QCOMPARE(refused.load(), 4);
        // Each success writes its own pending row. The fifth takes the last piece and deletes the
        // custody row, so the total ends at 10 + 5 = 15.
        QCOMPARE(fx.pending(k), qint64(5));
        QCOMPARE(fx.total(k, kReturnable), 15.0);
        QVERIFY(fx.custodyQty(k, c).isNull());
    }

    // The whole holding: rows up to the return date, consumables consumed, items
    // missing from the catalogue kept and listed, the shortage rows cleared.
    void wholeHolding_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("tools") << "F";
        QTest::newRow("EPIs") << "E";
        QTest::newRow("misc items") << "I";
    }
    void wholeHolding()
    {
        QFETCH(QString, kind);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const ItemKindReturn &kr = itemkind::returns(k);
        const bool misc = kind == QLatin1String("I");
        // Each of the six rows stands for one rule. The first two are due and go back to stock,
        // the third is dated tomorrow and stays, the fourth is a consumable, the fifth has a code
        // the catalogue lacks, and the last belongs to kEmp2.
        const int onTheDay = fx.hold(k, kReturnable, 2, kToday);
        const int before = fx.hold(k, kReturnable, 3, kToday.addDays(-40));
        const int after = fx.hold(k, kReturnable, 1, kToday.addDays(1));
        const int consumable = fx.hold(k, kConsumable, 5, kToday.addDays(-2));
        const int orphan = fx.hold(k, QStringLiteral("00000077"), 1, kToday.addDays(-1));
        const int other = fx.hold(k, kReturnable, 6, kToday, kEmp2);
        // The shortage of kEmp is dated after the return and that of kEmp2 before it. The single
        // row left at the end thus shows that clearing goes by employee and not by date.
        if (!kr.shortageTable.isEmpty())
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Matricula, Data) VALUES ('%2', '2027-01-01'), ('%3', '2026-01-01')")
                                  .arg(kr.shortageTable, kEmp, kEmp2)));
        MultiRequest rq;
        rq.kind = &k;
        rq.matricula = kEmp;
        rq.usuario = QStringLiteral("ana");
        rq.data = kToday;
        rq.hora = QStringLiteral("16:40");
        rq.motivo = QStringLiteral("DEMISSÃO");
        rq.reciboD = QStringLiteral("X");
        const Outcome o = ReturnRecorder(tdb->db()).devolveVarios(rq);
        QVERIFY2(o.ok, qPrintable(o.message));
        // The misc tab lists returnable items only: the consumable stays held.
        const int returned = misc ? 2 : 3;
        // Of the five rows of kEmp, tools and EPIs return the two due ones and the consumable.
        // Tomorrow's row and the one missing from the catalogue are not counted.
        QCOMPARE(o.returned, returned);
        QCOMPARE(o.message, ReturnRecorder::contagemTexto(k, returned));
        // The misc list joins the catalogue, so an item missing from it is not listed at all.
        QCOMPARE(o.missing, misc ? QStringList() : QStringList{QStringLiteral("00000077")});
        if (!misc) {
            QVERIFY2(o.warning.startsWith(QStringLiteral("Erro na devolução.\n    ")), qPrintable(o.warning));
            // The comma and space follow the last code too, so a single missing item gives
            // "00000077, " and the comparison needs the trailing blank.
            QVERIFY(o.warning.endsWith(QStringLiteral("\n00000077, ")));
        }
        for (int c : {onTheDay, before})
            QVERIFY(fx.custodyQty(k, c).isNull());
        // These three stay for different reasons: the date is after the return, the code is not in
        // the catalogue, and the row belongs to someone else.
        QCOMPARE(fx.custodyQty(k, after).toDouble(), 1.0);
        QCOMPARE(fx.custodyQty(k, orphan).toDouble(), 1.0);
        QCOMPARE(fx.custodyQty(k, other).toDouble(), 6.0);
        QCOMPARE(fx.custodyQty(k, consumable).isNull(), !misc);
        // 10 + 2 + 3 = 15 in total, and the same 5 pieces at kDeposito. The quantity of the
        // consumable goes to consumidos and does not count here.
        QCOMPARE(fx.total(k, kReturnable), 15.0);
        QCOMPARE(fx.stockAt(k, kReturnable, kDeposito).toDouble(), 5.0);
        QCOMPARE(tdb->count(QStringLiteral("consumidos"),
                            QStringLiteral("Codigo = '%1' AND Quantidade = 5 AND DataBaixa = '2026-12-19' AND Hora = '16:40:00' "
                                           "AND Valor = 2").arg(kConsumable)),
                 qint64(misc ? 0 : 1));
        QCOMPARE(fx.pending(k, QStringLiteral("Local = '%1'").arg(kConsumivel)), qint64(misc ? 0 : 1));
        QCOMPARE(fx.pending(k, QStringLiteral("Local = '%1' AND Motivo = 'DEMISSÃO' AND Hora = '16:40:00'").arg(kDeposito)),
                 qint64(2));
        // Whole-holding columns: EPIs write 0 pending and 0 to pay, the others leave them empty.
        if (kind == QLatin1String("E"))
            QCOMPARE(fx.pending(k, QStringLiteral("QtdPendente = 0 AND Vale = 0 AND QtdPagas IS NULL")), qint64(returned));
        else
            QCOMPARE(fx.pending(k, QStringLiteral("%1 IS NULL AND Vale IS NULL").arg(kr.pendingQuantity)), qint64(returned));
        if (misc)
            QCOMPARE(fx.pending(k, QStringLiteral("QtdPagas = Quantidade")), qint64(returned));
        if (!kr.shortageTable.isEmpty())
            QCOMPARE(tdb->count(kr.shortageTable), qint64(1)); // only the other employee's
    }

    // With nothing to return the shortages still go, and the count says 0.
    void wholeHoldingNothingDue()
    {
        const ItemKind &k = itemkind::tools();
        // Dated three days after the return, so it is not due and must still be in envioferramenta
        // at the end. The call is ok all the same, not a refusal.
        fx.hold(k, kReturnable, 1, kToday.addDays(3));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO ferramentasdep (Matricula) VALUES ('%1')").arg(kEmp)));
        MultiRequest rq;
        rq.kind = &k;
        rq.matricula = kEmp;
        rq.data = kToday;
        rq.motivo = QStringLiteral("NORMAL");
        const Outcome o = ReturnRecorder(tdb->db()).devolveVarios(rq);
        QVERIFY(o.ok);
        QCOMPARE(o.message, QStringLiteral("Foram devolvidas 0 ferramentas."));
        QCOMPARE(tdb->count(QStringLiteral("ferramentasdep")), qint64(0));
        QCOMPARE(tdb->count(QStringLiteral("envioferramenta")), qint64(1));
    }

    void multiRefusals()
    {
        const ItemKind &k = itemkind::epis();
        const int c = fx.hold(k, kReturnable, 1);
        MultiRequest rq;
        rq.kind = &k;
        rq.matricula = kEmp;
        rq.data = kToday;
        ReturnRecorder rec(tdb->db());
        // Each of the two calls has one thing wrong: first the reason is empty with a known
        // employee, then the reason is given and the employee does not exist.
        Outcome o = rec.devolveVarios(rq);
        QVERIFY(o.refused);
        // The capital in "Informado" differs from the message of the single return, and both are
        // compared letter by letter.
        QCOMPARE(o.message, QStringLiteral("Motivo não Informado"));
        rq.motivo = QStringLiteral("NORMAL");
        rq.matricula = QStringLiteral("00000555");
        o = rec.devolveVarios(rq);
        QVERIFY(o.refused);
        QCOMPARE(o.message, QStringLiteral("Empregado não cadastrado!"));
        QCOMPARE(fx.custodyQty(k, c).toDouble(), 1.0);
        QCOMPARE(fx.pending(k), qint64(0));
    }

    // Chosen rows: the location choice, the mark, rows of others or gone skipped.
    void chosenRows()
    {
        const ItemKind &k = itemkind::tools();
        const int a = fx.hold(k, kReturnable, 2);
        const int b = fx.hold(k, kReturnable, 3, kToday, kEmp, QString());
        const int cons = fx.hold(k, kConsumable, 1);
        const int notMine = fx.hold(k, kReturnable, 4, kToday, kEmp2);
        const int zero = fx.hold(k, kReturnable, 0);
        MultiRequest rq;
        rq.kind = &k;
        rq.matricula = kEmp;
        rq.usuario = QStringLiteral("ana");
        rq.data = kToday;
        rq.hora = QStringLiteral("09:00");
        rq.motivo = QStringLiteral("NORMAL");
        // Filling contadores limits the return to these rows; left empty, as in wholeHolding(),
        // the request takes what the employee holds up to the date. The list mixes rows of kEmp
        // with another employee's row and a counter that is not in the table.
        rq.contadores = QList<int>{b, a, notMine, 999999, zero};
        ReturnRecorder rec(tdb->db());
        Outcome o = rec.devolveVarios(rq);
        QVERIFY2(o.ok, qPrintable(o.message));
        // The count covers a, b and the row holding 0, which also writes a pending row of quantity
        // 0. The other employee's row and the unknown counter are passed over without failing the
        // call.
        QCOMPARE(o.returned, 3);
        QCOMPARE(fx.stockAt(k, kReturnable, kDeposito).toDouble(), 2.0);
        QCOMPARE(fx.stockAt(k, kReturnable, QStringLiteral("Pátio")).toDouble(), 3.0); // the row had no location: the item's own
        QCOMPARE(fx.custodyQty(k, notMine).toDouble(), 4.0);
        QCOMPARE(fx.pending(k, QStringLiteral("Quantidade = 0")), qint64(1));

        // "Local selecionado abaixo" with the mark: a consumable is consumed, the tool written off.
        const int c2 = fx.hold(k, kReturnable, 1);
        // The same request is used again, so the reason, date and time from the first call still
        // apply; only the rows, the mark and the location change.
        rq.contadores = QList<int>{c2, cons};
        rq.irrecuperavel = true;
        rq.usaLocalEscolhido = true;
        rq.localEscolhido = QStringLiteral("Pátio");
        rq.defeito = QStringLiteral("trincada");
        o = rec.devolveVarios(rq);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.returned, 2);
        QCOMPARE(fx.pending(k, QStringLiteral("Local = '%1' AND Ferramenta = '%2'").arg(kIrrecuperavel, kReturnable)), qint64(1));
        QCOMPARE(fx.pending(k, QStringLiteral("Local = '%1' AND Ferramenta = '%2'").arg(kConsumivel, kConsumable)), qint64(1));
        // The chosen location ends up in the irrecuperavel and consumidos rows, while the two
        // pending rows checked above carry the markers in Local.
        QCOMPARE(tdb->count(QStringLiteral("irrecuperavel"),
                            QStringLiteral("Local = 'Pátio' AND Data = '2026-12-19' AND Hora = '09:00:00' AND Defeito = 'trincada'")),
                 qint64(1));
        QCOMPARE(tdb->count(QStringLiteral("consumidos"), QStringLiteral("Local = 'Pátio' AND DataBaixa = '2026-12-19'")), qint64(1));
        // Still the 3 from the first call: neither the written-off tool nor the consumed item adds
        // stock at the chosen location.
        QCOMPARE(fx.stockAt(k, kReturnable, QStringLiteral("Pátio")).toDouble(), 3.0);
    }

    // Two workstations return the same employee's whole holding: each row once.
    void twoConnectionsWholeHolding()
    {
        const db::Params params = tdb->params();
        const ItemKind &k = itemkind::epis();
        // Twenty rows on twenty different days, with quantities from 1 to 4. Each third row is the
        // consumable, 7 in all with 18 pieces, which leaves 13 returnable rows with 32 pieces.
        for (int i = 0; i < 20; ++i)
            fx.hold(k, i % 3 ? kReturnable : kConsumable, 1 + i % 4, kToday.addDays(-i));
        std::atomic<int> ready{0};
        Outcome outs[2];
        std::unique_ptr<QThread> threads[2];
        for (int i = 0; i < 2; ++i) {
            threads[i].reset(QThread::create([&, i] {
                const QString name = QStringLiteral("wh%1").arg(i);
                {
                    QSqlDatabase d = db::connect(name, params);
                    ReturnRecorder rec(d);
                    ++ready;
                    while (ready < 2)
                        QThread::yieldCurrentThread();
                    MultiRequest rq;
                    rq.kind = &k;
                    rq.matricula = kEmp;
                    rq.data = kToday;
                    rq.motivo = QStringLiteral("NORMAL");
                    outs[i] = rec.devolveVarios(rq);
                }
                db::disconnect(name);
            }));
            threads[i]->start();
        }
        for (auto &t : threads)
            QVERIFY(t->wait(60000));
        // Neither call may be refused: one that finds rows already returned by the other just
        // counts fewer. The split between them can vary, so the sum of 20 is what gets checked.
        QVERIFY2(outs[0].ok && outs[1].ok, qPrintable(outs[0].message + outs[1].message));
        QCOMPARE(outs[0].returned + outs[1].returned, 20);
        QCOMPARE(fx.pending(k), qint64(20));
        QCOMPARE(tdb->count(k.custodyTable), qint64(0));
        // Summed from the pending rows, so that stock is compared with what was recorded as
        // returned. With these quantities the sum is 32, which gives 42 in the catalogue and 32 at
        // kDeposito.
        const double returnedToStock = tdb->scalar(QStringLiteral("SELECT SUM(Quantidade) FROM devolveepi WHERE Codigo = '%1'")
                                                       .arg(kReturnable)).toDouble();
        QCOMPARE(fx.total(k, kReturnable), 10.0 + returnedToStock);
        QCOMPARE(fx.stockAt(k, kReturnable, kDeposito).toDouble(), returnedToStock);
    }
};

QTEST_GUILESS_MAIN(TestReturnRecorder)
#include "test_returnrecorder.moc"
