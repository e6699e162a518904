// The stock movement sums: one item with a row in every movement table, each column
// and the balance over a period and as a position; a misc line pending with a null
// and with a 0 term number; the difference rounded half-even to 3 decimals; an item
// whose only movement is an extra entry kept; a code without a stock row and a
// location's movements; a failing statement ends the build.
#include "reports/stock/core/StockMovements.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace tav;
using namespace tav::stockreports;

namespace {
const QString kLuva = QStringLiteral("00000001");
const QString kBota = QStringLiteral("00000002"); // only an extra entry
const QString kOculos = QStringLiteral("00000003"); // no movement
const QString kSemEstoque = QStringLiteral("00000004"); // movements, no stock row
} // namespace

class TestStockMovements : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

    bool exec(const QString &sql) { return m_db->exec(sql); }

    // Runs one movement list with its own ReportBuild and returns the rows. A caller that leaves
    // ok null learns nothing about a failure and has to rely on its checks of the rows.
    QVector<LinhaEntradasSaidas> build(const FiltroEntradasSaidas &f, bool *ok = nullptr)
    {
        QVector<LinhaEntradasSaidas> rows;
        reporting::ReportBuild b(m_db->db());
        const bool made = EntradasSaidas::monta(b, f, &rows);
        // Called on its own line rather than inside the && below, so the build is ended even when
        // monta has already returned false.
        const bool done = b.termina();
        if (ok)
            *ok = made && done;
        return rows;
    }
    // The pointer goes into the caller's vector and holds until that vector changes; a code that
    // is not listed gives nullptr.
    static const LinhaEntradasSaidas *find(const QVector<LinhaEntradasSaidas> &rows, const QString &c)
    {
        for (const auto &r : rows)
            if (r.codigo == c)
                return &r;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // One database serves the whole class, so a test that changes rows or renames a table has
        // to put things back before its checks can return.
        m_db = new test::TestDatabase(QStringLiteral("stockmov"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // The amounts for Luva are sums of powers of two, so the totals below come out exact in a
        // double. The January dates run from the purchase on the 2nd to the loan's return on the
        // 20th, which lets a test put the period's ends exactly on a movement.
        const QStringList sql = {
            "INSERT INTO epi (Codigo, Nome, Quantidade, UnitBase, TipoMaterial) VALUES "
            "('00000001', 'Luva', 15.25, 2.5, 'Couro'), ('00000002', 'Bota', 1, 0, 'Couro'), "
            "('00000003', 'Oculos', 0, 0, 'Plastico'), ('00000004', 'Capacete', 0, 0, 'Plastico')",
            "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000001', 'ALMOX', 10), "
            "('00000001', 'OBRA', 5.25), ('00000002', 'ALMOX', 1), ('00000003', 'ALMOX', 0)",
            // January 2024 at ALMOX, one of each; an earlier purchase, a later one, one at OBRA.
            "INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Quantidade, Local) VALUES ('1', '00000001', '2024-01-10', 2, 'ALMOX')",
            "INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Quantidade, NumeroTermo, Local) VALUES "
            "('1', '00000001', 'E', '2024-01-10', 3, 5, 'ALMOX'), ('1', '00000001', 'F', '2024-01-10', 50, 5, 'ALMOX')",
            "INSERT INTO manutencao (Codigo, Tipo, Quantidade, DataEntrada, Local) VALUES ('00000001', 'E', 1, '2024-01-11', 'ALMOX')",
            "INSERT INTO irrecuperavel (Codigo, Tipo, Quantidade, Data, Local) VALUES ('00000001', 'E', 0.5, '2024-01-12', 'ALMOX')",
            "INSERT INTO consumidos (Codigo, Tipo, Quantidade, DataBaixa, numerotermo, Local) VALUES "
            "('00000001', 'E', 4, '2024-01-13', NULL, 'ALMOX'), ('00000001', 'E', 9, '2024-01-13', 7, 'ALMOX')",
            "INSERT INTO regtransfere (Numero, Data) VALUES (1, '2024-01-14')",
            "INSERT INTO transferencia (Numero, Codigo, Tipo, Qtdade, Local) VALUES (1, '00000001', 'E', 1.5, 'ALMOX')",
            "INSERT INTO histepi (EPI, Quantidade, Data, Local) VALUES ('00000001', 1, '2024-01-15', 'ALMOX')",
            "INSERT INTO devolveepi (Codigo, Quantidade, Data, Local) VALUES ('00000001', 0.25, '2024-01-16', 'ALMOX')",
            "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, Local) VALUES "
            "('00000001', 'E', '2024-01-02', 20, 3, 'ALMOX'), ('00000001', 'E', '2023-12-01', 10, 3, 'ALMOX'), "
            "('00000001', 'E', '2024-03-01', 100, 3, 'ALMOX'), ('00000001', 'E', '2024-01-03', 7, 3, 'OBRA'), "
            "('00000004', 'E', '2024-01-03', 9, 3, 'ALMOX')",
            "INSERT INTO emprestimos (Codigo, Tipo, Quantidade, DataEntrega, DataDevol, Local) VALUES "
            "('00000001', 'E', 6, '2024-01-05', '2024-01-20', 'ALMOX')",
            "INSERT INTO retornoepi (Codigo, Quantidade, Data, Local) VALUES ('00000001', 2, '2024-01-17', 'ALMOX'), "
            "('00000002', 1, '2024-01-17', 'ALMOX')",
            // Misc item: pending with null and 0, one termed (through the history only), two sales.
            "INSERT INTO insumos (Codigo, Nome, Quantidade) VALUES ('00000009', 'Pilha', 0)",
            "INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000009', 'ALMOX', 0)",
            "INSERT INTO saidainsumos (Matricula, Codigo, Data, Quantidade, NumeroTermo) VALUES "
            "('1', '00000009', '2024-01-10', 2, NULL), ('1', '00000009', '2024-01-10', 3, 0), "
            "('1', '00000009', '2024-01-10', 7, 12)",
            "INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Quantidade, NumeroTermo) VALUES "
            "('1', '00000009', 'I', '2024-01-10', 7, 12)",
            "INSERT INTO vendas (Codigo, Patrimonio, Data, valor) VALUES ('00000009', 'A1', '2024-01-10', 5), "
            "('00000009', 'A2', '2024-01-11', 5)",
        };
        for (const QString &s : sql)
            QVERIFY(exec(s));
    }
    void cleanupTestCase() { delete m_db; }

    // Each column and the balance: a period and two positions.
    void columnsAndBalance_data()
    {
        QTest::addColumn<bool>("posicao");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<double>("compras");
        QTest::addColumn<double>("quantidade");
        // Entries: purchases 20 + extra 2 + returns 1.25 + loans back 6; exits: deliveries 5,
        // maintenance 1, transfer 1.5, loans 6, irrecoverable 0.5; consumption 4 outside it.
        QTest::newRow("January") << false << QDate(2024, 1, 1) << QDate(2024, 1, 31) << 20.0 << 15.25;
        // The period shrunk to the day of the purchase and the day the loan came back: an excluded
        // first day would lose the 20, an excluded last day the 6 of DevolEmpr.
        QTest::newRow("first and last day included") << false << QDate(2024, 1, 2) << QDate(2024, 1, 20) << 20.0 << 15.25;
        // A position has one date, in de, and counts what happened up to it. The December purchase
        // of 10 joins January's 20, so the balance is 30 + 9.25 - 14 = 25.25; the 100 of 1 March
        // is still ahead.
        QTest::newRow("position in February") << true << QDate(2024, 2, 15) << QDate() << 30.0 << 25.25;
        // Past 1 March the purchase of 100 counts too: 130 bought, balance 130 + 9.25 - 14 =
        // 125.25.
        QTest::newRow("position in March") << true << QDate(2024, 3, 31) << QDate() << 130.0 << 125.25;
    }
    // Purchases and the balance vary between the data rows. The other columns are fixed numbers
    // here because their movements all fall in January, inside both periods and before both
    // positions.
    void columnsAndBalance()
    {
        QFETCH(bool, posicao);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(double, compras);
        QFETCH(double, quantidade);
        FiltroEntradasSaidas f;
        f.kind = &itemkind::epis();
        f.posicao = posicao;
        f.de = de;
        f.ate = ate;
        // Keeps the purchase of 7 at OBRA out of the sums; without it January would show 27
        // bought.
        f.local = QStringLiteral("ALMOX");
        f.diferenca = true;
        bool ok = false;
        const auto rows = build(f, &ok);
        QVERIFY(ok);
        const LinhaEntradasSaidas *l = find(rows, kLuva);
        QVERIFY(l);
        QCOMPARE(l->nome, QStringLiteral("Luva"));
        QCOMPARE(l->t[Mov::Aquisicao], compras);
        QCOMPARE(l->t[Mov::Retornada], 2.0);
        QCOMPARE(l->t[Mov::Transfere], 1.5);
        QCOMPARE(l->t[Mov::Emprestada], 6.0);
        QCOMPARE(l->t[Mov::DevolEmpr], 6.0);
        QCOMPARE(l->t[Mov::Enviada], 5.0); // pending 2 and termed 3; the tool's history not
        QCOMPARE(l->t.pendente, 2.0);
        // Two tables feed this column: 1 from histepi and 0.25 from devolveepi.
        QCOMPARE(l->t[Mov::Devolve], 1.25);
        QCOMPARE(l->t[Mov::Manutencao], 1.0);
        QCOMPARE(l->t[Mov::Irrecuperavel], 0.5);
        QCOMPARE(l->t[Mov::Consu], 4.0); // the termed write-off not
        QCOMPARE(l->t[Mov::Venda], 0.0);
        QCOMPARE(l->quantidade, quantidade);
        // The location's movements against the total stock over every location.
        QCOMPARE(l->estoque.toDouble(), 15.25);
        // The price is the item's UnitBase, not the 3 paid on the purchase lines.
        QCOMPARE(l->preco.toDouble(), 2.5);
        // The value follows the calculated balance, not the stock on record: in February 25.25 *
        // 2.5 = 63.125.
        QCOMPARE(l->valor, quantidade * 2.5);
        // Stock minus balance, so a balance above the stock is negative: 0 for January, -10 in
        // February, -110 in March.
        QCOMPARE(l->diferenca, 15.25 - quantidade);
    }

    // Which items are listed: stock rows decide, movements keep.
    void itemsListed_data()
    {
        QTest::addColumn<bool>("somenteComMovimento");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("codigos");
        // Bota's one movement is its row in retornoepi, which is enough to keep it. Oculos has a
        // stock row but no movement and goes.
        QTest::newRow("with movement: an extra entry counts") << true << QString() << QString()
                                                              << QStringList{kLuva, kBota};
        // Luva has stock rows at ALMOX and OBRA and must still come out once. Capacete has a
        // purchase in January but no row in estoquee, so it is absent.
        QTest::newRow("every stock row, one row per code") << false << QString() << QString()
                                                           << QStringList{kLuva, kBota, kOculos};
        QTest::newRow("a location") << false << QStringLiteral("OBRA") << QString() << QStringList{kLuva};
        // Oculos and Capacete are both Plastico; Capacete stays out for want of a stock row.
        QTest::newRow("a material type") << false << QString() << QStringLiteral("Plastico") << QStringList{kOculos};
    }
    void itemsListed()
    {
        QFETCH(bool, somenteComMovimento);
        QFETCH(QString, local);
        QFETCH(QString, tipo);
        QFETCH(QStringList, codigos);
        FiltroEntradasSaidas f;
        f.kind = &itemkind::epis();
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 1, 31);
        f.local = local;
        f.tipoMaterial = tipo;
        f.somenteComMovimento = somenteComMovimento;
        bool ok = false;
        const auto rows = build(f, &ok);
        QVERIFY(ok);
        QStringList got;
        for (const auto &r : rows)
            got << r.codigo;
        // Compares the order as well: the rows come by code. By name Bota would stand before Luva.
        QCOMPARE(got, codigos);
    }

    // OBRA has a stock row for Luva alone, and of its movements just the purchase of 7 is booked
    // there. The deliveries belong to ALMOX, hence Enviada 0 and a balance of 7.
    void locationMovements()
    {
        FiltroEntradasSaidas f;
        f.kind = &itemkind::epis();
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 1, 31);
        f.local = QStringLiteral("OBRA");
        const auto rows = build(f);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].t[Mov::Aquisicao], 7.0);
        QCOMPARE(rows[0].t[Mov::Enviada], 0.0);
        QCOMPARE(rows[0].quantidade, 7.0);
    }

    // The difference half-even to 3 decimals; "only incompatible" drops the zeros.
    void difference_data()
    {
        QTest::addColumn<double>("estoque");
        QTest::addColumn<double>("diferenca");
        // The January balance is 15.25, so each stock figure here is that balance plus the
        // difference to be rounded.
        QTest::newRow("0.0004 is 0") << 15.2504 << 0.0;
        QTest::newRow("0.0006 is 0.001") << 15.2506 << 0.001;
        // A tie goes to the neighbour whose last digit is even: 0.0005 lies between 0.000 and
        // 0.001 and gives 0, while 0.0015 lies between 0.001 and 0.002 and gives 0.002. Rounding
        // halves up would turn the first into 0.001.
        QTest::newRow("0.0005 goes to the even 0") << 15.2505 << 0.0;
        QTest::newRow("0.0015 goes to the even 0.002") << 15.2515 << 0.002;
        QTest::newRow("short") << 14.0 << -1.25;
    }
    void difference()
    {
        QFETCH(double, estoque);
        QFETCH(double, diferenca);
        // Four fixed decimals carry the digit that decides the rounding into the statement, so
        // 15.2505 arrives as 15.2505.
        QVERIFY(exec(QStringLiteral("UPDATE epi SET Quantidade = %1 WHERE Codigo = '00000001'").arg(estoque, 0, 'f', 4)));
        FiltroEntradasSaidas f;
        f.kind = &itemkind::epis();
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 1, 31);
        f.local = QStringLiteral("ALMOX");
        f.diferenca = true;
        auto rows = build(f);
        // Put back before the first check on the rows, because a failing check leaves the function
        // and columnsAndBalance counts on 15.25.
        QVERIFY(exec(QStringLiteral("UPDATE epi SET Quantidade = 15.25 WHERE Codigo = '00000001'")));
        const LinhaEntradasSaidas *l = find(rows, kLuva);
        QVERIFY(l);
        QCOMPARE(l->diferenca, diferenca);
        // Filters the vector in place, so l must not be used after this; the next line searches
        // again.
        EntradasSaidas::somenteIncompativeis(&rows);
        // The filter looks at the rounded difference: with a stock of 15.2504 the item goes, with
        // 15.2506 it stays.
        QCOMPARE(find(rows, kLuva) != nullptr, diferenca != 0.0);
    }

    void halfEven_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<int>("casas");
        QTest::addColumn<double>("r");
        // Where 0 is expected, QCOMPARE's fuzzy comparison of doubles leaves no tolerance, so the
        // result has to be exactly zero and not merely small.
        QTest::newRow("0.0004") << 0.0004 << 3 << 0.0;
        QTest::newRow("0.0006") << 0.0006 << 3 << 0.001;
        // A tie below zero also goes to the even side; a negative zero would compare equal to 0.0.
        QTest::newRow("-0.0005") << -0.0005 << 3 << 0.0;
        // Ties at the 4th decimal: 2.00005 lies between 2.0000 and 2.0001 and goes to 2.0000,
        // 2.00015 goes to 2.0002. Neither number has an exact double, so the rounding has to
        // recognise a half despite the binary error.
        QTest::newRow("2.00005") << 2.00005 << 4 << 2.0;
        QTest::newRow("2.00015") << 2.00015 << 4 << 2.0002;
        // A subtraction that leaves about 0.0000001 must count as no difference at 4 decimals.
        QTest::newRow("3 - 2.9999999") << 3 - 2.9999999 << 4 << 0.0;
    }
    void halfEven()
    {
        QFETCH(double, v);
        QFETCH(int, casas);
        QFETCH(double, r);
        QCOMPARE(arredondaPar(v, casas), r);
    }

    // A misc line waits for its term while NumeroTermo is null or 0; sales count rows.
    void miscPendingAndSales()
    {
        FiltroMovimentos f;
        QHash<QString, Totais> somas;
        reporting::ReportBuild b(m_db->db());
        QVERIFY(somaMovimentos(b, itemkind::miscellaneous(), f, &somas));
        QVERIFY(b.termina());
        // value() gives a default Totais when the code is missing, so a lost item shows up as a
        // failed comparison below.
        const Totais t = somas.value(QStringLiteral("00000009"));
        // 2 with a null term number plus 3 with 0.
        QCOMPARE(t.pendente, 5.0);
        // The 5 pending plus the termed 7 taken from historicoenvios. The termed line is also in
        // saidainsumos; counting it there too would give 19.
        QCOMPARE(t[Mov::Enviada], 12.0);
        // Two rows in vendas make 2, although their values add up to 10.
        QCOMPARE(t[Mov::Venda], 2.0);
    }

    // Under one contract: only the movements booked under it, purchases also valued at
    // each line's own price; an empty contract is a value of its own.
    void byContract_data()
    {
        QTest::addColumn<QString>("contrato");
        QTest::addColumn<double>("compras");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("enviada");
        // Two lines at different prices: 3 * 2 + 1 * 4 = 10 for 4 pieces, which one price for the
        // whole item could not show.
        QTest::newRow("C1") << QStringLiteral("C1") << 4.0 << 10.0 << 1.0;
        QTest::newRow("C2") << QStringLiteral("C2") << 1.0 << 5.0 << 0.0;
        // QString("") is empty but not null. If it were taken as no contract filter, the purchases
        // would be 5 and their value 15.
        QTest::newRow("empty") << QString("") << 0.0 << 0.0 << 0.0;
    }
    void byContract()
    {
        QFETCH(QString, contrato);
        QFETCH(double, compras);
        QFETCH(double, valor);
        QFETCH(double, enviada);
        // The item lives for the length of one data row and its movements are dated 2025, outside
        // the periods the other tests ask for.
        QVERIFY(exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000030', 'Protetor')"));
        QVERIFY(exec("INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, Contrato) VALUES "
                     "('00000030', 'E', '2025-01-02', 3, 2, 'C1'), ('00000030', 'E', '2025-01-03', 1, 4, 'C1'), "
                     "('00000030', 'E', '2025-01-03', 1, 5, 'C2')"));
        QVERIFY(exec("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Quantidade, Contrato) VALUES "
                     "('1', '00000030', '2025-01-04', 1, 'C1')"));
        FiltroMovimentos f;
        f.datas = FiltroMovimentos::Periodo;
        f.de = QDate(2025, 1, 1);
        f.ate = QDate(2025, 1, 31);
        f.contrato = contrato;
        QHash<QString, Totais> somas;
        reporting::ReportBuild b(m_db->db());
        // The outcome is kept and checked after the deletes, so a failed sum does not leave the
        // item behind for the next data row, whose INSERTs would add to it.
        const bool ok = somaMovimentos(b, itemkind::epis(), f, &somas) && b.termina();
        QVERIFY(exec("DELETE FROM aquisicoes WHERE Item = '00000030'"));
        QVERIFY(exec("DELETE FROM aenviarepi WHERE Codigo = '00000030'"));
        QVERIFY(exec("DELETE FROM epi WHERE Codigo = '00000030'"));
        QVERIFY(ok);
        const Totais t = somas.value(QStringLiteral("00000030"));
        QCOMPARE(t[Mov::Aquisicao], compras);
        QCOMPARE(t.valorCompra, valor);
        QCOMPARE(t[Mov::Enviada], enviada);
        QCOMPARE(t[Mov::Retornada], 0.0); // extra entries have no contract
    }

    void failingStatementEndsTheBuild()
    {
        // Hides one of the tables the sums read, so a statement inside monta fails on the server.
        QVERIFY(exec(QStringLiteral("RENAME TABLE retornoepi TO retornoepi_x")));
        FiltroEntradasSaidas f;
        f.kind = &itemkind::epis();
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 1, 31);
        QVector<LinhaEntradasSaidas> rows;
        reporting::ReportBuild b(m_db->db());
        const bool made = EntradasSaidas::monta(b, f, &rows);
        // Renamed back before the outcome is checked, since a failing check would otherwise leave
        // the table missing.
        QVERIFY(exec(QStringLiteral("RENAME TABLE retornoepi_x TO retornoepi")));
        QVERIFY(!made);
        // The build reports the failure by itself, without termina being called, and its message
        // names the table.
        QVERIFY(!b.ok());
        QVERIFY(b.erro().contains(QStringLiteral("retornoepi")));
    }
};

// The sums need no windows, so the test runs on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestStockMovements)
#include "test_stockmovements.moc"
