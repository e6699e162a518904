// The write-off of miscellaneous items against the real database: the working list
// (built without writing), the clamp of "Baixar:", Totaliza's 4-decimal products,
// the employee write-off (full, partial, consumed rows, skipped holdings, a failure
// midway) and the write-off from stock below zero.
#include "platform/Clock.h"
#include "returns/miscwriteoffs/MiscWriteOffs.h"
#include "tests/miscwriteoffs/MiscFixture.h"

#include <QThread>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace tav;
using namespace tav::returns::misc;
using namespace tav::test;

// Runs MiscWriteOffs against one database that lives for the whole class, while init() restores
// the seed before each test and each data row. A typical test makes holdings, builds the working
// list, edits its rows, sends them in a request and then checks both the returned result and the
// tables. Today's date and time come from a fixed clock, so stored times can be compared exactly.
class TestMiscWriteOffs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // Holds no database until initTestCase() sets the pointer.
    MiscFixture fx{nullptr};
    // Clock keeps the address of this member, so it is installed in initTestCase() and taken out
    // again in cleanupTestCase(), while the object still exists.
    FixedClock clock{QDateTime(kHoje, QTime(10, 45, 30))};

    QSqlDatabase db() const { return tdb->db(); }
    // The shipping invoice and purchase document in the filter are not search terms here: they
    // come back stamped on each listed row, as workingListFilters() checks. If the list fails, the
    // error goes to the log and the caller gets an empty list.
    QList<WorkRow> list(const QString &codigo = kTodos, const QString &matricula = kTodos)
    {
        ListFilter f;
        f.codigo = codigo;
        f.matricula = matricula;
        f.nfRemessa = QStringLiteral("NF-77");
        f.documentoCompra = QStringLiteral("DOC-B");
        QString err;
        const auto rows = MiscWriteOffs(db()).workingList(f, &err);
        if (!rows)
            qWarning() << err;
        return rows.value_or(QList<WorkRow>());
    }
    // The panel's values differ on purpose from what the rows and the clock carry: the day is the
    // 18th while the clock says the 19th, and the invoice is NF-PAINEL while rows from list()
    // carry NF-77. A stored value therefore shows where it came from.
    HoldingsWriteOff request(const QList<WorkRow> &rows)
    {
        HoldingsWriteOff rq;
        rq.rows = rows;
        rq.dataBaixa = QDate(2026, 12, 18);
        rq.motivo = QStringLiteral("Obsoleto");
        rq.fornecedor = QStringLiteral("00001");
        rq.nfRemessa = QStringLiteral("NF-PAINEL");
        rq.usuario = QStringLiteral("ana");
        return rq;
    }

private slots:
    void initTestCase()
    {
        // One database serves every test, since init() only replaces its rows.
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

    void workingListFilters_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<int>("rows");
        // The slot makes three holdings for the first employee (radio, batteries, radio) and one
        // of batteries for the second: 4 in all, 2 of batteries, 3 for the first employee, 1 for
        // both filters together.
        QTest::newRow("every holding") << kTodos << kTodos << 4;
        QTest::newRow("one item") << kPilha << kTodos << 2;
        QTest::newRow("one employee") << kTodos << kEmpA << 3;
        QTest::newRow("item and employee") << kPilha << kEmpA << 1;
        QTest::newRow("nothing held") << kPilha << QStringLiteral("00000099") << 0;
    }
    void workingListFilters()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, matricula);
        QFETCH(int, rows);
        fx.hold(kEmpA, kRadio, 3);
        fx.hold(kEmpA, kPilha, 5);
        fx.hold(kEmpA, kRadio, 1);
        fx.hold(kEmpB, kPilha, 2);
        // A holding with no employee must stay out of the list, even when both filters are open;
        // otherwise the first case would give 5 rows. It leaves QtBaixar unset, so the count of
        // rows with 99 at the end is 4 and not 5.
        QVERIFY(tdb->exec("INSERT INTO saidainsumos (Matricula, Codigo, Quantidade) VALUES (NULL, '00000002', 4)"));
        const QList<WorkRow> l = list(codigo, matricula);
        QCOMPARE(l.size(), rows);
        // The order by counter matters beyond this test: others address rows by index and rely on
        // them coming in the order the holdings were made.
        for (int i = 1; i < l.size(); ++i)
            QVERIFY(l[i - 1].contador < l[i].contador);
        for (const WorkRow &r : l) {
            // Each row to write off in full, whatever QtBaixar the table holds.
            QCOMPARE(r.qtBaixar, r.quantidade);
            QCOMPARE(r.valor, r.codigo == kRadio ? 10.5 : 2.25); // base value, else the newest purchase
            QCOMPARE(r.nfRemessa, QStringLiteral("NF-77"));
            QCOMPARE(r.documentoCompra, QStringLiteral("DOC-B"));
            QCOMPARE(r.local, kAlmox);
        }
        // Building the list writes nothing.
        QCOMPARE(tdb->count("saidainsumos", "QtBaixar = 99"), 4);
    }

    // The result stays between 0 and what is held: 7 typed against 5 held gives 5, and -1 gives 0.
    void clampOfBaixar_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("held");
        QTest::addColumn<double>("expected");
        QTest::newRow("above the holding") << 7.0 << 5.0 << 5.0;
        QTest::newRow("equal") << 5.0 << 5.0 << 5.0;
        QTest::newRow("below") << 2.5 << 5.0 << 2.5;
        QTest::newRow("zero") << 0.0 << 5.0 << 0.0;
        QTest::newRow("negative") << -1.0 << 5.0 << 0.0;
    }
    void clampOfBaixar()
    {
        QFETCH(double, typed);
        QFETCH(double, held);
        QFETCH(double, expected);
        QCOMPARE(MiscWriteOffs::clampQtBaixar(typed, held), expected);
    }

    // The total is an integer count of ten-thousandths, while the text shows two decimals with a
    // comma between thousands. So 2 stands for 0.0002 and reads "0.00".
    void totalizaRoundsEachProduct_data()
    {
        QTest::addColumn<QList<double>>("valores");
        QTest::addColumn<QList<double>>("quantidades");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        // 2.5 and 3.5 ten-thousandths are ties: to the even neighbour.
        QTest::newRow("tie down") << QList<double>{2.5} << QList<double>{0.0001} << qint64(2) << QStringLiteral("0.00");
        // 3.5 x 0.0001 is 3.5 ten-thousandths, halfway between 3 and 4, and 4 is the even one.
        QTest::newRow("tie up") << QList<double>{3.5} << QList<double>{0.0001} << qint64(4) << QStringLiteral("0.00");
        // Rounded at each addition: three 0.00025 make 0.0006, not 0.0008.
        QTest::newRow("each product rounded") << QList<double>{2.5, 2.5, 2.5} << QList<double>{0.0001, 0.0001, 0.0001}
                                              << qint64(6) << QStringLiteral("0.00");
        // 10.5 x 3 = 31.5, 2.25 x 0.4 = 0.9 and 1234.5 x 1 add up to 1266.9, which is 12669000
        // ten-thousandths.
        QTest::newRow("money") << QList<double>{10.5, 2.25, 1234.5} << QList<double>{3, 0.4, 1} << qint64(12669000)
                               << QStringLiteral("1,266.90");
    }
    void totalizaRoundsEachProduct()
    {
        QFETCH(QList<double>, valores);
        QFETCH(QList<double>, quantidades);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QList<WorkRow> rows;
        for (int i = 0; i < valores.size(); ++i) {
            WorkRow r;
            // The total needs just the value and the quantity to write off; the other fields of
            // the row keep their defaults.
            r.valor = valores[i];
            r.qtBaixar = quantidades[i];
            rows << r;
        }
        QCOMPARE(MiscWriteOffs::totaliza(rows), total);
        // The text is built from the expected total and not from the one just computed, so this
        // checks the formatting by itself.
        QCOMPARE(MiscWriteOffs::totalText(total), text);
    }

    void writeOffFullAndPartial()
    {
        // The order of these three calls fixes the indexes used below: rows[0] is the radio,
        // rows[1] the batteries, rows[2] the holding to be left alone.
        const int radio = fx.hold(kEmpA, kRadio, 3);
        const int pilha = fx.hold(kEmpA, kPilha, 5);
        const int zero = fx.hold(kEmpA, kRadio, 4);
        QList<WorkRow> rows = list(kTodos, kEmpA);
        // Stops the test here if a row is missing, before the indexes below would run past the
        // end.
        QCOMPARE(rows.size(), 3);
        rows[1].qtBaixar = 2;                     // part of the batteries
        rows[1].nfRemessa.clear();                // takes the panel's shipping invoice
        rows[2].qtBaixar = 0;                     // left alone
        const WriteOffResult res = MiscWriteOffs(db()).writeOffHoldings(request(rows));
        QVERIFY2(res.ok, qPrintable(res.message));
        // The radio and the batteries count as written. The row with 0 to write off is neither
        // written nor reported as skipped.
        QCOMPARE(res.written, 2);
        QVERIFY(res.skipped.isEmpty());
        QVERIFY(!fx.held(radio).isValid());       // written off in full: deleted
        QCOMPARE(fx.held(pilha).toDouble(), 3.0); // lowered by what was written off
        QCOMPARE(fx.held(zero).toDouble(), 4.0);
        QCOMPARE(tdb->count("baixainsumos"), 2);
        // The row's own NF-77 wins over the panel's invoice. Data keeps the day the item was
        // handed out, while DataBaixa, Motivo and Fornecedor come from the request.
        QCOMPARE(tdb->count("baixainsumos", "Codigo = '00000001' AND Matricula = '00000010' AND Quantidade = 3 AND "
                                           "Fornecedor = '00001' AND NFRemessa = 'NF-77' AND DocumentoCompra = 'DOC-B' AND "
                                           "Local = 'Almoxarifado' AND Valor = 10.5 AND Data = '2026-11-02' AND "
                                           "DataBaixa = '2026-12-18' AND Motivo = 'Obsoleto' AND Contrato = 'CT-9'"),
                 1);
        // This row's invoice was cleared, so the one in the request takes its place.
        QCOMPARE(tdb->count("baixainsumos", "Codigo = '00000002' AND Quantidade = 2 AND NFRemessa = 'NF-PAINEL'"), 1);
        // Only the consumable gets its consumed row, with the quantity written off.
        QCOMPARE(tdb->count("consumidos"), 1);
        // Hora comes from the fixed clock, but DataBaixa is the requested 18th and not the clock's
        // 19th. PResponsa is the request's usuario.
        QCOMPARE(tdb->count("consumidos", "Codigo = '00000002' AND Matricula = '00000010' AND Quantidade = 2 AND Tipo = 'I' "
                                         "AND DataBaixa = '2026-12-18' AND Hora = '10:45:30' AND Local = 'Almoxarifado' AND "
                                         "Valor = 2.25 AND PResponsa = 'ana'"),
                 1);
        // Holdings change no stock.
        QCOMPARE(fx.num("SELECT Quantidade FROM insumos WHERE Codigo = '00000002'"), 2.0);
        // The list built again proposes the rest in full.
        const QList<WorkRow> again = list(kTodos, kEmpA);
        // The radio's row was deleted, so the batteries move to index 0 with 5 - 2 = 3 left; the
        // untouched holding of 4 is the second row.
        QCOMPARE(again.size(), 2);
        QCOMPARE(again[0].qtBaixar, 3.0);
    }

    void missingSupplierWritesNothing()
    {
        fx.hold(kEmpA, kRadio, 3);
        HoldingsWriteOff rq = request(list());
        rq.fornecedor.clear();
        const WriteOffResult res = MiscWriteOffs(db()).writeOffHoldings(rq);
        QVERIFY(!res.ok);
        // refused marks a request turned down by a rule. A database error also gives ok = false,
        // but leaves refused false, as failureMidwayLeavesNothing() checks.
        QVERIFY(res.refused);
        QCOMPARE(res.message, QStringLiteral("O fornecedor não foi indicado"));
        QCOMPARE(tdb->count("baixainsumos"), 0);
    }

    void holdingLoweredElsewhereIsSkippedAndListed()
    {
        const int a = fx.hold(kEmpA, kRadio, 3);
        const int b = fx.hold(kEmpA, kPilha, 5);
        const int c = fx.hold(kEmpB, kPilha, 2);
        // Taken before the other connection changes anything, so these rows still say 3, 5 and 2
        // when they are written off.
        const QList<WorkRow> rows = list();
        // Another workstation returns part of one holding and all of another.
        QSqlDatabase other = tdb->connect(QStringLiteral("outra"));
        QVERIFY(other.isOpen());
        {
            // The block ends the query's life before the write-off starts on the main connection.
            db::Query q(other);
            QVERIFY(q.run(QStringLiteral("UPDATE saidainsumos SET Quantidade = 1 WHERE Contador = :k"), {{"k", a}}));
            QVERIFY(q.run(QStringLiteral("DELETE FROM saidainsumos WHERE Contador = :k"), {{"k", c}}));
        }
        const WriteOffResult res = MiscWriteOffs(db()).writeOffHoldings(request(rows));
        // Skipped holdings do not make the operation fail: the rest is written and ok stays true.
        QVERIFY2(res.ok, qPrintable(res.message));
        QCOMPARE(res.written, 1);
        QCOMPARE(res.skipped.size(), 2);
        QCOMPARE(res.skipped[0].contador, a);
        // held is the quantity now in the table, 1, not the 3 the list had read. As 1 does not
        // cover 3, the whole row is skipped instead of being written off in part.
        QCOMPARE(res.skipped[0].held, 1.0);
        QVERIFY(!res.skipped[0].gone);
        QCOMPARE(res.skipped[1].contador, c);
        // gone separates a deleted holding from one that merely shrank, and the text for the user
        // differs accordingly.
        QVERIFY(res.skipped[1].gone);
        QVERIFY(res.skippedText().contains(QStringLiteral("Matrícula 00000010 - 00000001 Rádio comunicador: em poder 1.000, "
                                                          "a baixar 3.000")));
        QVERIFY(res.skippedText().contains(QStringLiteral("entrega não encontrada")));
        QCOMPARE(fx.held(a).toDouble(), 1.0); // never negative
        QVERIFY(!fx.held(b).isValid());
        QCOMPARE(tdb->count("baixainsumos"), 1);
    }

    void twoWorkstationsWriteOffOneHolding()
    {
        const int a = fx.hold(kEmpA, kPilha, 3);
        // Both threads receive this same list, read before either starts, so each believes the 3
        // units are still there.
        const QList<WorkRow> rows = list();
        WriteOffResult res[2];
        QThread *threads[2];
        for (int i = 0; i < 2; ++i) {
            // i is captured by value because the loop goes on changing it while the threads run.
            // Each thread writes its own element of res, so no lock is needed.
            threads[i] = QThread::create([&, i] {
                const QString name = QStringLiteral("estacao%1").arg(i);
                {
                    // Each thread opens its own connection, since Qt ties a connection to the
                    // thread that created it. The inner block destroys c before the disconnect,
                    // because Qt expects no copy of a connection to be in use when it is removed.
                    QSqlDatabase c = db::connect(name, tdb->params());
                    res[i] = MiscWriteOffs(c).writeOffHoldings(request(rows));
                }
                db::disconnect(name);
            });
            threads[i]->start();
        }
        for (QThread *t : threads) {
            // wait() gives false after 60000 ms, which fails the test. Once it has succeeded, that
            // thread has finished writing its result.
            QVERIFY(t->wait(60000));
            delete t;
        }
        // The thread that comes second also gets ok: finding the holding gone is a skip, not an
        // error.
        QVERIFY2(res[0].ok && res[1].ok, qPrintable(res[0].message + res[1].message));
        // Exactly one wrote it off; the other found it gone.
        QCOMPARE(res[0].written + res[1].written, 1);
        QCOMPARE(res[0].skipped.size() + res[1].skipped.size(), 1);
        QVERIFY(!fx.held(a).isValid());
        QCOMPARE(tdb->count("baixainsumos"), 1);
        QCOMPARE(tdb->count("consumidos"), 1);
    }

    void failureMidwayLeavesNothing()
    {
        const int a = fx.hold(kEmpA, kPilha, 3);
        const int b = fx.hold(kEmpB, kPilha, 4);
        // The trigger lets the first employee's consumed row in and raises an error on the
        // second's. Both holdings are batteries because a consumed row is written just for
        // consumable items; with radios the trigger would never fire.
        QVERIFY(tdb->exec("CREATE TRIGGER falha_consumido BEFORE INSERT ON consumidos FOR EACH ROW "
                          "BEGIN IF NEW.Matricula = '00000020' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'; "
                          "END IF; END"));
        const WriteOffResult res = MiscWriteOffs(db()).writeOffHoldings(request(list()));
        // Dropped before any check, since a failing check leaves the slot at once and fx.reset()
        // deletes rows, not triggers. Left in place, it would break later tests.
        QVERIFY(tdb->exec("DROP TRIGGER falha_consumido"));
        QVERIFY(!res.ok);
        QVERIFY(!res.refused);
        QVERIFY(res.message.contains(QStringLiteral("falha")));
        QCOMPARE(res.written, 0);
        // Both holdings keep their full quantity, the first one included, although its own rows
        // raise no error: the request is written whole or not at all.
        QCOMPARE(fx.held(a).toDouble(), 3.0);
        QCOMPARE(fx.held(b).toDouble(), 4.0);
        QCOMPARE(tdb->count("baixainsumos"), 0);
        QCOMPARE(tdb->count("consumidos"), 0);
    }

    void stockWriteOffBelowZero()
    {
        StockWriteOff rq;
        rq.codigo = kPilha;
        rq.patrimonio = QStringLiteral("P-1");
        rq.motivo = QStringLiteral("Perda");
        rq.fornecedor = QStringLiteral("00002");
        rq.documentoCompra = QStringLiteral("DOC-B");
        rq.nfRemessa = QStringLiteral("R-9");
        rq.local = kAlmox;
        rq.quantidade = 5; // the stock holds 2
        rq.valor = 2.25;
        rq.dataBaixa = QDate(2026, 12, 17);
        rq.usuario = QStringLiteral("ana");
        const WriteOffResult res = MiscWriteOffs(db()).writeOffStock(rq);
        QVERIFY2(res.ok, qPrintable(res.message));
        // Both the item's total and its location row fall by the same amount, 2 - 5 = -3; lack of
        // stock does not refuse the write-off.
        QCOMPARE(fx.num("SELECT Quantidade FROM insumos WHERE Codigo = '00000002'"), -3.0);
        QCOMPARE(fx.num("SELECT Quantidade FROM estoquei WHERE Codigo = '00000002' AND Local = 'Almoxarifado'"), -3.0);
        // With no holding behind it, the row has neither an employee nor a hand-out date, and both
        // are stored as NULL, not as empty text.
        QCOMPARE(tdb->count("baixainsumos", "Codigo = '00000002' AND Matricula IS NULL AND Data IS NULL AND Quantidade = 5 "
                                           "AND Local = 'Almoxarifado' AND Fornecedor = '00002' AND NFRemessa = 'R-9' AND "
                                           "DocumentoCompra = 'DOC-B' AND Patrimonio = 'P-1' AND DataBaixa = '2026-12-17' "
                                           "AND Valor = 2.25"),
                 1);
        QCOMPARE(tdb->count("consumidos", "Codigo = '00000002' AND Matricula IS NULL AND Quantidade = 5 AND "
                                         "Local = 'Almoxarifado' AND Tipo = 'I'"),
                 1);

        // A location without its stock row gets one, from 0.
        rq.codigo = kRadio;
        // This location is registered in localizacao but has no estoquei row for the radio. The
        // new row ends at 0 - 1 = -1, while the item's total goes from 2 to 1.
        rq.local = QStringLiteral("Pátio");
        rq.quantidade = 1;
        QVERIFY(MiscWriteOffs(db()).writeOffStock(rq).ok);
        QCOMPARE(fx.num("SELECT Quantidade FROM estoquei WHERE Codigo = '00000001' AND Local = 'Pátio'"), -1.0);
        QCOMPARE(fx.num("SELECT Quantidade FROM insumos WHERE Codigo = '00000001'"), 1.0);
        QCOMPARE(tdb->count("consumidos", "Codigo = '00000001'"), 0); // not consumable
    }

    // Each case breaks one rule and keeps the other fields valid, so the message can be tied to
    // that rule. The last column may be just a part of the message, as the slot looks for it with
    // contains().
    void stockWriteOffRefusals_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<QString>("local");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<QString>("message");
        QTest::newRow("no supplier") << kPilha << QString() << kAlmox << 1.0 << QStringLiteral("O fornecedor não foi indicado");
        QTest::newRow("no location") << kPilha << QStringLiteral("00002") << QString() << 1.0
                                     << QStringLiteral("O local de armazenagem não foi indicado");
        QTest::newRow("zero") << kPilha << QStringLiteral("00002") << kAlmox << 0.0
                              << QStringLiteral("Quantidade deve ser maior que zero.");
        QTest::newRow("unregistered location") << kPilha << QStringLiteral("00002") << QStringLiteral("Galpão") << 1.0
                                               << QStringLiteral("não está cadastrado");
        QTest::newRow("missing item") << QStringLiteral("00000077") << QStringLiteral("00002") << kAlmox << 1.0
                                      << QStringLiteral("Item 00000077 não está cadastrado");
    }
    void stockWriteOffRefusals()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, fornecedor);
        QFETCH(QString, local);
        QFETCH(double, quantidade);
        QFETCH(QString, message);
        // dataBaixa stays unset, which is no ground for refusal: it means today.
        StockWriteOff rq;
        rq.codigo = codigo;
        rq.fornecedor = fornecedor;
        rq.local = local;
        rq.quantidade = quantidade;
        const WriteOffResult res = MiscWriteOffs(db()).writeOffStock(rq);
        QVERIFY(!res.ok);
        QVERIFY(res.refused);
        QVERIFY2(res.message.contains(message), qPrintable(res.message));
        QCOMPARE(tdb->count("baixainsumos"), 0);
        QCOMPARE(tdb->count("consumidos"), 0);
        // The seed puts 2 + 2 = 4 in each table, so an unchanged sum shows that the refusal came
        // before any stock was lowered.
        QCOMPARE(fx.num("SELECT SUM(Quantidade) FROM insumos"), 4.0);
        QCOMPARE(fx.num("SELECT SUM(Quantidade) FROM estoquei"), 4.0);
    }

    // A quantity, value or write-off day the rows cannot hold soundly: refused, from a
    // holding and from stock, nothing written (0 and negatives of a holding are rows
    // left alone; no day given is today).
    void refusesWhatItCannotStore_data()
    {
        QTest::addColumn<bool>("fromStock");
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("message");
        const QDate day(2026, 12, 18);
        const QString qty = QStringLiteral("Quantidade inválida.");
        const QString value = QStringLiteral("Valor inválido.");
        const QString date = QStringLiteral("Data inválida.");
        // Although 3 are held, an absurd quantity refuses the whole request; it is not treated as
        // a holding too small and skipped.
        QTest::newRow("holding 1e15") << false << 1e15 << 10.5 << day << qty;
        QTest::newRow("holding value NaN") << false << 1.0 << std::nan("") << day << value;
        QTest::newRow("holding value -1") << false << 1.0 << -1.0 << day << value;
        // QDate accepts year 1 as a valid date, so isValid() would not catch this; the refusal
        // depends on a range of accepted days. Year 9999 tests the other end.
        QTest::newRow("holding year 1") << false << 1.0 << 10.5 << QDate(1, 1, 1) << date;
        QTest::newRow("holding year 9999") << false << 1.0 << 10.5 << QDate(9999, 12, 31) << date;
        // From stock a negative quantity is an error with its own message, unlike a holding's row,
        // where it means nothing to write off.
        QTest::newRow("stock -1") << true << -1.0 << 10.5 << day << "Quantidade deve ser maior que zero.";
        // Comparisons such as NaN <= 0 are false, so a check written that way would let NaN
        // through. The expected message is the one for zero.
        QTest::newRow("stock NaN") << true << std::nan("") << 10.5 << day << "Quantidade deve ser maior que zero.";
        QTest::newRow("stock 1e15") << true << 1e15 << 10.5 << day << qty;
        QTest::newRow("stock value 1e15") << true << 1.0 << 1e15 << day << value;
        QTest::newRow("stock year 1") << true << 1.0 << 10.5 << QDate(1, 1, 1) << date;
        QTest::newRow("stock year 9999") << true << 1.0 << 10.5 << QDate(9999, 12, 31) << date;
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(bool, fromStock);
        QFETCH(double, q);
        QFETCH(double, valor);
        QFETCH(QDate, dia);
        QFETCH(QString, message);
        // Made for the stock cases too, so that the check on the held quantity at the end has a
        // row to read in each case.
        const int radio = fx.hold(kEmpA, kRadio, 3);
        WriteOffResult res;
        if (fromStock) {
            StockWriteOff rq;
            rq.codigo = kPilha;
            rq.fornecedor = QStringLiteral("00002");
            rq.local = kAlmox;
            rq.quantidade = q;
            rq.valor = valor;
            rq.dataBaixa = dia;
            res = MiscWriteOffs(db()).writeOffStock(rq);
        } else {
            QList<WorkRow> rows = list(kRadio, kEmpA);
            QCOMPARE(rows.size(), 1);
            // Set straight on the row, without clampQtBaixar(), which would bring 1e15 down to 3
            // and hide the case being tested.
            rows[0].qtBaixar = q;
            rows[0].valor = valor;
            HoldingsWriteOff rq = request(rows);
            rq.dataBaixa = dia;
            res = MiscWriteOffs(db()).writeOffHoldings(rq);
        }
        QVERIFY(!res.ok);
        QVERIFY(res.refused);
        QCOMPARE(res.message, message);
        // Counts cannot be negative, so a sum of 0 means that both tables are empty.
        QCOMPARE(tdb->count("baixainsumos") + tdb->count("consumidos"), 0);
        QCOMPARE(fx.held(radio).toDouble(), 3.0);
        QCOMPARE(fx.num("SELECT SUM(Quantidade) FROM insumos"), 4.0);
        QCOMPARE(fx.num("SELECT SUM(Quantidade) FROM estoquei"), 4.0);
    }

    void lookups()
    {
        MiscWriteOffs w(db());
        QCOMPARE(w.employeeName(kEmpA).value_or(QString()), QStringLiteral("Maria Souza"));
        // An unknown code gives an empty optional, not an empty name.
        QVERIFY(!w.employeeName(QStringLiteral("00000099")));
        QCOMPARE(w.supplierName(QStringLiteral("00002")).value_or(QString()), QStringLiteral("Pilhas Norte"));
        QVERIFY(!w.supplierName(QStringLiteral("00009")));
        QCOMPARE(w.purchaseDocuments(QStringLiteral("00002")), (QStringList{"DOC-A", "DOC-B"}));
        // The quote and the OR must be taken as part of the supplier code, which matches nothing.
        // Were the text joined into the SQL, the condition would hold for each purchase and the
        // documents would come back.
        QVERIFY(w.purchaseDocuments(QStringLiteral("00002' OR '1'='1")).isEmpty());
        const ItemInfo it = w.item(kPilha);
        QVERIFY(it.found && it.consumivel);
        // The June purchase at 2.25 counts, not the January one at 1.75.
        QCOMPARE(it.ultimoValor, 2.25);
        QCOMPARE(MiscWriteOffs::pad(QStringLiteral("12"), 5), QStringLiteral("00012"));
        // Blank input stays empty instead of becoming 00000, so a field left blank is not turned
        // into a code.
        QCOMPARE(MiscWriteOffs::pad(QStringLiteral(" "), 5), QString());
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestMiscWriteOffs)
#include "test_miscwriteoffs.moc"
