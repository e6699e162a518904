// The exchange against the real database: what one marked row writes for each kind
// and each share of Retorna, the refusals that write nothing, the registry's CA on
// the new EPI, the default date and time, the grid row's own custody row, and an
// exchange failing midway that leaves nothing behind.
#include "returns/exchange/Exchange.h"
#include "tests/exchange/ExchangeFixture.h"

#include <QtTest>
#include <cmath>
#include <memory>

using namespace tav;
using namespace tav::returns;
using namespace tav::test;

// Each test puts items in an employee's custody through the fixture, reads them back as grid rows
// with linhas, marks Trocar and Retorna on those rows, and hands them to efetua. What happened is
// then read from the tables with SQL, so the outcome object is checked against the database too.
// The tests share one database and one fixed clock, both set up in initTestCase. The init slot
// clears the tables again before each test, which lets the checks compare absolute counts and
// sums.
class TestExchange : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // The base part starts with a null database pointer because the database is created only in
    // initTestCase. No fixture method may run before fx.tdb is assigned there.
    ExchangeFixture fx{{nullptr}};
    // The 30 seconds matter: they tell a time taken straight from the clock (14:05:30) from one
    // that passed through the grid's hour and minute text (14:05:00). defaultDate checks both.
    FixedClock clock{QDateTime(kToday, QTime(14, 5, 30))};

    ExchangeRow rowOf(const QVector<ExchangeRow> &rows, int contador) const
    {
        for (const ExchangeRow &r : rows)
            if (r.contador == contador)
                return r;
        return {};
    }
    // The fixed values are the ones later conditions search for: RX-9 on the new delivery and in
    // the return to stock's description, QUEBRA and the defect text on the write-off. Change one
    // here and the SQL literals in exchangeTable must follow.
    ExchangeRequest request(const QVector<ExchangeRow> &rows) const
    {
        ExchangeRequest rq;
        rq.matricula = kEmp;
        rq.usuario = QStringLiteral("ana");
        rq.recibo = QStringLiteral("RX-9");
        rq.rows = rows;
        rq.observacao.motivo = QStringLiteral("QUEBRA");
        rq.observacao.defeito = QStringLiteral("cabo partido");
        return rq;
    }
    // Expects the state right after the fixture's reset plus custody rows: no movements, both
    // catalogue totals still 10, no stock row, and custody row contador still at held.
    // irrecuperavel and consumidos are shared by the kinds, so a write by another kind also fails
    // this check. A failing QCOMPARE returns only from this helper; the test is marked failed but
    // its caller carries on.
    void verifyNothingWritten(const ItemKind &k, int contador, double held)
    {
        QCOMPARE(fx.deliveries(k), qint64(0));
        QCOMPARE(fx.pending(k), qint64(0));
        QCOMPARE(tdb->count(QStringLiteral("irrecuperavel")), qint64(0));
        QCOMPARE(tdb->count(QStringLiteral("consumidos")), qint64(0));
        QCOMPARE(tdb->count(itemkind::returns(k).returnToStockTable), qint64(0));
        QCOMPARE(fx.total(k, kReturnable), 10.0);
        QCOMPARE(fx.total(k, kConsumable), 10.0);
        QCOMPARE(tdb->count(k.stockTable), qint64(0));
        QCOMPARE(fx.custodyQty(k, contador).toDouble(), held);
    }

private slots:
    void initTestCase()
    {
        // Validity is checked before the fixture gets the pointer; if initTestCase fails, Qt Test
        // runs none of the test functions.
        tdb = std::make_unique<TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        fx.tdb = tdb.get();
        // The literal dates in the tests assume this clock, whose day is 2026-12-19. That is why
        // kToday minus one day shows up below as 2026-12-18.
        Clock::install(&clock);
    }
    void cleanupTestCase()
    {
        // The installed clock is a member of this object, so it is taken out before the object is
        // destroyed.
        Clock::install(nullptr);
        tdb.reset();
    }
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees what the previous one wrote.
    void init() { QVERIFY(fx.reset()); }

    // Seven cases for each of the three kinds, all starting from 5 units in custody. The expected
    // figures follow from the marks: stockDelta is Retorna minus Trocar and custodyLeft is 5 minus
    // Trocar. With Trocar 3.5 and Retorna 0.5, 3.0 are consumed, stock moves by -3.0 and 1.5 stay
    // in custody.
    void exchangeTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("consumable");
        QTest::addColumn<double>("trocar");
        QTest::addColumn<double>("retorna");
        QTest::addColumn<QStringList>("returnLocals"); // pending returns, by quantity order
        QTest::addColumn<double>("irrecoverable");     // quantity written off as irrecoverable
        QTest::addColumn<double>("consumed");          // quantity booked as consumed
        QTest::addColumn<double>("stockDelta");
        QTest::addColumn<double>("custodyLeft");       // -1: the custody row is gone
        for (const QString k : {QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("I")}) {
            // Returns a pointer to the new data row so that *row(...) can be followed by the
            // column values. They must be streamed in the order of the addColumn calls and with
            // exactly those types, hence 2.0 and not 2.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(k + QLatin1Char(' ') + QLatin1String(name))); };
            *row("Retorna 0, returnable") << k << false << 2.0 << 0.0 << QStringList{kIrrecuperavel} << 2.0 << 0.0 << -2.0 << 3.0;
            *row("Retorna 0, consumable") << k << true << 2.0 << 0.0 << QStringList{kConsumivel} << 0.0 << 2.0 << -2.0 << 3.0;
            *row("Retorna = Trocar") << k << false << 2.0 << 2.0 << QStringList{kDeposito} << 0.0 << 0.0 << 0.0 << 3.0;
            *row("Retorna = Trocar, consumable") << k << true << 2.0 << 2.0 << QStringList{kDeposito} << 0.0 << 0.0 << 0.0 << 3.0;
            *row("0 < Retorna < Trocar") << k << false << 3.0 << 1.0 << QStringList{kDeposito, kIrrecuperavel} << 2.0 << 0.0
                                          << -2.0 << 2.0;
            *row("0 < Retorna < Trocar, consumable") << k << true << 3.5 << 0.5
                                                      << QStringList{kDeposito, kConsumivel} << 0.0 << 3.0 << -3.0 << 1.5;
            *row("whole row") << k << false << 5.0 << 0.0 << QStringList{kIrrecuperavel} << 5.0 << 0.0 << -5.0 << -1.0;
        }
    }
    void exchangeTable()
    {
        QFETCH(QString, kind);
        QFETCH(bool, consumable);
        QFETCH(double, trocar);
        QFETCH(double, retorna);
        QFETCH(QStringList, returnLocals);
        QFETCH(double, irrecoverable);
        QFETCH(double, consumed);
        QFETCH(double, stockDelta);
        QFETCH(double, custodyLeft);
        const ItemKind &k = *itemkind::fromLetter(kind);
        const QString codigo = consumable ? kConsumable : kReturnable;
        const int held = fx.hold(k, codigo, 5, kToday.addDays(-40));
        QVERIFY(held);
        Exchange ex(tdb->db());
        // The rows come from the real listing, and only the fields a user edits in the grid are
        // changed, so the test also covers what linhas fills in.
        QVector<ExchangeRow> rows = ex.linhas(kEmp);
        QCOMPARE(rows.size(), 1);
        rows[0].trocar = trocar;
        rows[0].retorna = retorna;
        // Yesterday at 07:45 differs from the clock's day and time, so the date and time checks
        // below can pass only if the row's own values are used.
        rows[0].dtEntrega = kToday.addDays(-1);
        rows[0].horaEntrega = QStringLiteral("07:45");
        const ExchangeOutcome out = ex.efetua(request(rows));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.exchanged, 1);

        // The new delivery, pending its term, with the registry's values.
        const ItemKindDelivery &d = itemkind::delivery(k);
        // The sector column has its own name per kind, so the word Setor in the condition is
        // replaced by it. No value quoted in the condition may contain that word, or it would be
        // changed as well.
        QCOMPARE(fx.deliveries(k, QStringLiteral("Motivo = 'Troca' AND Uso = 'Individual' AND Recibo = 'RX-9' "
                                                 "AND Setor = 'Caldeiraria' AND Local = 'Depósito' AND Contrato = 'C-1'")
                                      .replace(QStringLiteral("Setor"), d.sectorColumn)),
                 qint64(1));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Quantidade FROM %1 WHERE Motivo = 'Troca'").arg(d.pendingTable)).toDouble(),
                 trocar);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Motivo = 'Troca'").arg(d.pendingDate, d.pendingTable)).toDate(),
                 kToday.addDays(-1));
        // The pending returns: what comes back marked with its location, the rest written off.
        const ItemKindReturn &r = itemkind::returns(k);
        // One pending return per share: a row that comes back whole or not at all writes one, a
        // split row writes two.
        QCOMPARE(fx.pending(k), qint64(returnLocals.size()));
        db::Query q(tdb->db());
        QVERIFY(q.run(QStringLiteral("SELECT Local, Quantidade, Motivo, Recibo, NumeroResp, Data, Hora FROM %1 ORDER BY Quantidade")
                          .arg(r.pendingTable)));
        QStringList locals;
        double returned = 0;
        while (q.next()) {
            locals << q.value(0).toString();
            returned += q.value(1).toDouble();
            QCOMPARE(q.value(2).toString(), QStringLiteral("Troca"));
            // The request's receipt is RX-9, so finding R-7 here shows that the return is not
            // stamped with the receipt of the exchange.
            QCOMPARE(q.value(3).toString(), QStringLiteral("R-7"));
            QCOMPARE(q.value(4).toInt(), 77);
            QCOMPARE(q.value(5).toDate(), kToday.addDays(-1));
            QCOMPARE(q.value(6).toTime(), QTime(7, 45));
        }
        // The query sorts by quantity, while returnLocals names the returned share first. With
        // Trocar 3 and Retorna 1 the returned 1 sorts before the written-off 2 and the orders
        // agree. With Retorna 2 the written-off 1 would come first, so the list is turned round.
        if (returnLocals.size() == 2 && retorna > trocar - retorna)
            std::reverse(locals.begin(), locals.end());
        QCOMPARE(locals, returnLocals);
        // Returned and written-off shares together must make up Trocar, for example 0.5 + 3.0 =
        // 3.5, so no exchanged unit lacks a pending return.
        QCOMPARE(returned, trocar);
        // Destinations.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM irrecuperavel")).toDouble(), irrecoverable);
        if (irrecoverable > 0) {
            // The write-off carries the exchange date of the row in DataBaixa, not the clock's
            // day, and takes its reason and defect from the request.
            QCOMPARE(tdb->count(QStringLiteral("irrecuperavel"),
                                QStringLiteral("Motivo = 'QUEBRA' AND Defeito = 'cabo partido' AND Local = 'Depósito' "
                                               "AND DataBaixa = '2026-12-18' AND Numerotermo = 77 AND Tipo = '%1'")
                                    .arg(kind)),
                     qint64(1));
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT COALESCE(Unidade, '') FROM irrecuperavel")).toString(),
                     kind == QLatin1String("I") ? QString() : QStringLiteral("Caldeiraria"));
        }
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM consumidos")).toDouble(), consumed);
        // COALESCE turns the sum over no rows into 0, so the cases with Retorna 0 pass when
        // nothing was written to this table.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Local = 'Depósito' "
                                            "AND Descricao = 'Troca retorno matrícula 00000010 recibo RX-9'")
                                 .arg(r.returnToStockTable))
                     .toDouble(),
                 retorna);
        // Stock at the catalogue and the location.
        QCOMPARE(fx.total(k, codigo), 10.0 + stockDelta);
        // The location has no stock row beforehand, so its quantity equals the change and may go
        // below zero. At a change of 0 this check passes both for a row holding 0 and for no row.
        QCOMPARE(fx.stockAt(k, codigo, kDeposito).toDouble(), stockDelta);
        // The custody row.
        if (custodyLeft < 0)
            QVERIFY(fx.custodyQty(k, held).isNull());
        else
            QCOMPARE(fx.custodyQty(k, held).toDouble(), custodyLeft);
    }

    // Each case spoils one row only. The last two pass the listed quantity of 5 and fail only
    // against the database, so efetua has to read custody again and name the current quantity, 2,
    // in its message. NaN is included because every ordered comparison with it is false, so a
    // plain test for below 0 would let it through.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("trocar");
        QTest::addColumn<double>("retorna");
        QTest::addColumn<double>("nowHeld"); // the custody row lowered meanwhile; 0: returned meanwhile
        QTest::addColumn<QString>("message");
        for (const QString k : {QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("I")}) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(k + QLatin1Char(' ') + QLatin1String(name))); };
            *row("Trocar above held") << k << 6.0 << 0.0 << 5.0 << QStringLiteral("maior que a quantidade com o empregado");
            *row("Retorna below 0") << k << 2.0 << -1.0 << 5.0 << QStringLiteral("não pode ser negativa");
            *row("Trocar 1e15") << k << 1e15 << 0.0 << 5.0 << QStringLiteral("maior que a quantidade com o empregado");
            *row("Retorna NaN") << k << 2.0 << std::nan("") << 5.0 << QStringLiteral("não pode ser negativa");
            *row("Retorna above Trocar") << k << 2.0 << 3.0 << 5.0 << QStringLiteral("maior que a quantidade a trocar");
            *row("lowered meanwhile") << k << 3.0 << 1.0 << 2.0 << QStringLiteral("maior que a quantidade com o empregado (2)");
            *row("returned meanwhile") << k << 3.0 << 1.0 << 0.0 << QStringLiteral("não está mais com o empregado");
        }
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(double, trocar);
        QFETCH(double, retorna);
        QFETCH(double, nowHeld);
        QFETCH(QString, message);
        const ItemKind &k = *itemkind::fromLetter(kind);
        // A second row that could be exchanged by itself. It must still hold 4 at the end, which
        // shows that one refused row stops the whole request.
        const int other = fx.hold(k, kConsumable, 4);
        const int held = fx.hold(k, kReturnable, 5);
        Exchange ex(tdb->db());
        QVector<ExchangeRow> rows = ex.linhas(kEmp);
        QCOMPARE(rows.size(), 2);
        for (ExchangeRow &r : rows) {
            r.trocar = r.contador == held ? trocar : 1; // the other row alone would be fine
            r.retorna = r.contador == held ? retorna : 0;
        }
        // This change must come after linhas: the grid rows keep showing 5 while the table holds
        // nowHeld, as when someone else returns units while the grid is open.
        if (nowHeld > 0)
            QVERIFY(tdb->exec(QStringLiteral("UPDATE %1 SET Quantidade = %2 WHERE %3 = %4")
                                  .arg(k.custodyTable).arg(nowHeld).arg(k.custodyCounter).arg(held)));
        else
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(k.custodyTable, k.custodyCounter).arg(held)));
        const ExchangeOutcome out = ex.efetua(request(rows));
        QVERIFY(!out.ok);
        // The refused flag separates a broken rule from a database error;
        // failingMidwayLeavesNothing expects it to be false.
        QVERIFY(out.refused);
        QVERIFY2(out.message.contains(message), qPrintable(out.message));
        verifyNothingWritten(k, other, 4);
        if (nowHeld > 0)
            QCOMPARE(fx.custodyQty(k, held).toDouble(), nowHeld);
    }

    // Rows with Trocar 0, empty or below 0 are left alone; nothing marked writes nothing.
    void unmarkedRowsUntouched()
    {
        const int a = fx.hold(itemkind::epis(), kReturnable, 5);
        fx.hold(itemkind::tools(), kReturnable, 5);
        Exchange ex(tdb->db());
        QVector<ExchangeRow> rows = ex.linhas(kEmp);
        rows[0].trocar = 0;
        rows[1].trocar = -3;
        // Retorna 9 above a Trocar of -3 would be refused on a marked row, so this shows that the
        // quantity checks skip unmarked rows.
        rows[1].retorna = 9;
        const ExchangeOutcome out = ex.efetua(request(rows));
        QVERIFY(out.ok);
        QCOMPARE(out.exchanged, 0);
        verifyNothingWritten(itemkind::epis(), a, 5);
    }

    // The new EPI takes the registry's CA and validity; the pending return keeps the held ones.
    void registryCa()
    {
        const ItemKind &k = itemkind::epis();
        fx.hold(k, kReturnable, 2);
        // The fixture gives every EPI the CA 99999 and a validity of 2028-01-31. Clearing the
        // validity of this one item covers both the dated and the undated registry entry in a
        // single exchange.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE epi SET Validade = NULL WHERE Codigo = '%1'").arg(kConsumable)));
        fx.hold(k, kConsumable, 2);
        Exchange ex(tdb->db());
        QVector<ExchangeRow> rows = ex.linhas(kEmp);
        for (ExchangeRow &r : rows)
            r.trocar = 1;
        QVERIFY(ex.efetua(request(rows)).ok);
        QCOMPARE(tdb->count(QStringLiteral("aenviarepi"), QStringLiteral("Codigo = '%1' AND CA = '99999' AND DtVenceCA = '2028-01-31'")
                                                             .arg(kReturnable)),
                 qint64(1));
        // No validity in the registry: the system's empty date.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT COALESCE(DtVenceCA, '1899-12-30') FROM aenviarepi WHERE Codigo = '%1'")
                                 .arg(kConsumable))
                     .toDate(),
                 QDate(1899, 12, 30));
        // Both returns keep the CA and validity recorded when the items were handed out, although
        // the registry now says 99999.
        QCOMPARE(tdb->count(QStringLiteral("devolveepi"), QStringLiteral("CA = '12345' AND DtVenceCA = '2027-06-30'")), qint64(2));
    }

    // The default exchange date; an emptied date or time gives today and now, also for
    // the return to stock.
    void defaultDate()
    {
        ExchangeRow r;
        r.data = QDate(2026, 1, 10);
        r.vidaUtil = 30;
        // Delivery date plus useful life: 10 January + 30 days is 9 February. An unset dtDevolver
        // is ignored; once set, the earlier date wins, so 1 February replaces it and 1 March does
        // not.
        QCOMPARE(Exchange::dataPadrao(r), QDate(2026, 2, 9));
        r.dtDevolver = QDate(2026, 2, 1);
        QCOMPARE(Exchange::dataPadrao(r), QDate(2026, 2, 1));
        r.dtDevolver = QDate(2026, 3, 1);
        QCOMPARE(Exchange::dataPadrao(r), QDate(2026, 2, 9));

        for (const ItemKind *k : itemkind::all()) {
            fx.hold(*k, kReturnable, 3, QDate(2026, 12, 1));
            QVERIFY(tdb->exec(QStringLiteral("UPDATE %1 SET %2 = 30").arg(k->custodyTable, k->lifeColumn)));
        }
        Exchange ex(tdb->db());
        QVector<ExchangeRow> rows = ex.linhas(kEmp);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].tipo(), QStringLiteral("E"));
        QCOMPARE(rows[0].dtEntrega, QDate(2026, 12, 31)); // 01/12 + 30 days
        QCOMPARE(rows[0].horaEntrega, QStringLiteral("14:05"));
        for (ExchangeRow &r : rows) {
            r.trocar = 2;
            r.retorna = 1;
            r.dtEntrega = QDate();
            // A time field with only its colon left counts as empty, just as the invalid QDate
            // above counts as no date.
            r.horaEntrega = QStringLiteral("  :  ");
        }
        QVERIFY(ex.efetua(request(rows)).ok);
        for (const ItemKind *k : itemkind::all()) {
            const ItemKindDelivery &d = itemkind::delivery(*k);
            const ItemKindReturn &r = itemkind::returns(*k);
            // The same moment is stored in two ways: the delivery to the minute, the pending
            // returns with seconds. Two returns are expected per kind because Trocar 2 with
            // Retorna 1 splits into one unit back and one written off.
            QCOMPARE(fx.deliveries(*k, QStringLiteral("%1 = '2026-12-19' AND Hora = '14:05:00'").arg(d.pendingDate)), qint64(1));
            QCOMPARE(fx.pending(*k, QStringLiteral("Data = '2026-12-19' AND Hora = '14:05:30'")), qint64(2));
            QCOMPARE(tdb->count(r.returnToStockTable, QStringLiteral("Data = '2026-12-19' AND Quantidade = 1")), qint64(1));
        }
        // The write-off table is shared, so the total of three is one unit row from each kind.
        QCOMPARE(tdb->count(QStringLiteral("irrecuperavel"), QStringLiteral("Data = '2026-12-19' AND DataBaixa = '2026-12-19'")),
                 qint64(3));
    }

    // The bulk helpers of the grid.
    void bulkHelpers()
    {
        QVector<ExchangeRow> rows(2);
        rows[0].quantidade = 4;
        rows[0].data = QDate(2026, 11, 1);
        rows[0].vidaUtil = 10;
        rows[0].dtEntrega = kToday; // due
        rows[1].quantidade = 2;
        rows[1].dtEntrega = kToday.addDays(1);
        // A row is due when its exchange date is today or earlier, so the one dated tomorrow stays
        // unmarked. The flag decides whether Retorna is filled with the full quantity too or left
        // at 0.
        Exchange::trocasVencidos(rows, false);
        QCOMPARE(rows[0].trocar, 4.0);
        QCOMPARE(rows[0].retorna, 0.0);
        QCOMPARE(rows[1].trocar, 0.0);
        Exchange::trocasVencidos(rows, true);
        QCOMPARE(rows[0].retorna, 4.0);
        Exchange::limpaTrocas(rows);
        QCOMPARE(rows[0].trocar + rows[0].retorna, 0.0);
        // An invalid date leaves the rows as they are, so an empty date field does not wipe the
        // grid's dates.
        Exchange::alteraData(rows, QDate());
        QCOMPARE(rows[1].dtEntrega, kToday.addDays(1));
        Exchange::alteraData(rows, QDate(2027, 1, 5));
        QCOMPARE(rows[1].dtEntrega, QDate(2027, 1, 5));
        Exchange::alteraHora(rows, QStringLiteral("06:10"));
        QCOMPARE(rows[0].horaEntrega, QStringLiteral("06:10"));
        // Discards the date and time set in bulk just above and works them out again: 1 November +
        // 10 days is 11 November, with the time from the clock.
        Exchange::alteraParaPadrao(rows);
        QCOMPARE(rows[0].dtEntrega, QDate(2026, 11, 11));
        QCOMPARE(rows[0].dtVenceVU, QDate(2026, 11, 11));
        QCOMPARE(rows[0].horaEntrega, QStringLiteral("14:05"));
    }

    // Two custody rows of one item: the grid row's own row is lowered, the older one is not;
    // misc rows without a term are listed and exchanged like termed ones.
    void ownCustodyRow()
    {
        for (const ItemKind *k : itemkind::all()) {
            // init runs once for the whole function, so the loop clears the tables itself;
            // otherwise linhas would also list the rows left from the previous kind.
            QVERIFY(fx.reset());
            const int older = fx.hold(*k, kReturnable, 2, kToday.addDays(-90));
            const int newer = fx.hold(*k, kReturnable, 3, kToday.addDays(-10));
            int untermed = 0;
            if (k->letter == QLatin1Char('I'))
                untermed = fx.pendingDelivery(*k, kReturnable, 1);
            Exchange ex(tdb->db());
            QVector<ExchangeRow> rows = ex.linhas(kEmp);
            QCOMPARE(rows.size(), untermed ? 3 : 2);
            // untermed stays 0 for E and F and then matches no row, because the counters start at
            // 1.
            for (ExchangeRow &r : rows)
                if (r.contador == newer || r.contador == untermed)
                    r.trocar = 1;
            QVERIFY(ex.efetua(request(rows)).ok);
            // Only the newer row drops, from 3 to 2. Taking the unit from the oldest row would
            // leave 1 and 3 instead.
            QCOMPARE(fx.custodyQty(*k, older).toDouble(), 2.0);
            QCOMPARE(fx.custodyQty(*k, newer).toDouble(), 2.0);
            if (untermed)
                QVERIFY(fx.custodyQty(*k, untermed).isNull());
        }
    }

    // A numbered unit goes out again under the same asset number; one that is no
    // longer this employee's is refused.
    void numberedUnit()
    {
        const ItemKind &k = itemkind::tools();
        // The unit has to be registered in indifer under this item before it is exchanged; the
        // custody row below carries the same F-01.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO indifer (Codigo, Patrimonio) VALUES ('%1', 'F-01')").arg(kReturnable)));
        const int held = fx.hold(k, kReturnable, 1, kToday.addDays(-5), kEmp, kDeposito, QStringLiteral("F-01"));
        Exchange ex(tdb->db());
        QVector<ExchangeRow> rows = ex.linhas(kEmp);
        rows[0].trocar = 1;
        rows[0].retorna = 1;
        const ExchangeOutcome out = ex.efetua(request(rows));
        QVERIFY2(out.ok, qPrintable(out.message));
        // The held row is used up, and the same number then appears once on the new delivery and
        // once on the pending return.
        QVERIFY(fx.custodyQty(k, held).isNull());
        QCOMPARE(fx.deliveries(k, QStringLiteral("Patrimonio = 'F-01'")), qint64(1));
        QCOMPARE(fx.pending(k, QStringLiteral("Patrimonio = 'F-01' AND Local = 'Depósito'")), qint64(1));
    }

    // An item missing from its registry: the row is skipped, the others are exchanged.
    void missingItemSkipped()
    {
        const int gone = fx.hold(itemkind::epis(), QStringLiteral("00000099"), 2);
        const int kept = fx.hold(itemkind::epis(), kReturnable, 2);
        Exchange ex(tdb->db());
        QVector<ExchangeRow> rows = ex.linhas(kEmp);
        for (ExchangeRow &r : rows)
            r.trocar = 1;
        const ExchangeOutcome out = ex.efetua(request(rows));
        QVERIFY(out.ok);
        QCOMPARE(out.exchanged, 1);
        // A skipped row does not make the exchange fail: the outcome stays ok and lists the item
        // code, and the custody row of that item keeps its 2 units.
        QCOMPARE(out.skipped, QStringList{QStringLiteral("00000099")});
        QCOMPARE(fx.custodyQty(itemkind::epis(), gone).toDouble(), 2.0);
        QCOMPARE(fx.custodyQty(itemkind::epis(), kept).toDouble(), 1.0);
    }

    // A statement failing after other rows were written (a trigger raising an error on
    // the tool's return to stock) leaves nothing of the exchange.
    void failingMidwayLeavesNothing()
    {
        // SIGNAL with state 45000 makes MySQL abort the insert and hand its text back as the
        // error, which is how a database failure is forced at a known step.
        QVERIFY(tdb->exec(QStringLiteral("CREATE TRIGGER falha_retorno BEFORE INSERT ON retornoferramenta FOR EACH ROW "
                                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha simulada'")));
        const int epi = fx.hold(itemkind::epis(), kReturnable, 3);
        const int misc = fx.hold(itemkind::miscellaneous(), kConsumable, 3);
        const int tool = fx.hold(itemkind::tools(), kReturnable, 3);
        Exchange ex(tdb->db());
        QVector<ExchangeRow> rows = ex.linhas(kEmp);
        QCOMPARE(rows.size(), 3);
        for (ExchangeRow &r : rows) {
            r.trocar = 2;
            // The EPI is written off whole, while the tool and the misc item each send one unit
            // back. It is the tool's insert into retornoferramenta that sets off the trigger.
            r.retorna = r.kind->letter == QLatin1Char('E') ? 0 : 1;
        }
        const ExchangeOutcome out = ex.efetua(request(rows));
        // Dropped before any result is checked: a failing QVERIFY leaves the function at once, and
        // the trigger would then break later exchanges of tools.
        QVERIFY(tdb->exec(QStringLiteral("DROP TRIGGER falha_retorno")));
        QVERIFY(!out.ok);
        QVERIFY(!out.refused);
        QVERIFY2(out.message.contains(QStringLiteral("falha simulada")), qPrintable(out.message));
        // Checked for all three kinds because the rows handled before the tool may already have
        // written their movements; they must all be rolled back with it.
        verifyNothingWritten(itemkind::epis(), epi, 3);
        verifyNothingWritten(itemkind::tools(), tool, 3);
        verifyNothingWritten(itemkind::miscellaneous(), misc, 3);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestExchange)
#include "test_exchange.moc"
