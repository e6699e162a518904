// Entries and exits per contract: the four price rules for a tool and a misc item
// with and without a registered value (a line at 0 left out of the purchase rules),
// pending deliveries of each kind counted, the contract matched exactly (an empty
// text: the empty contract), the group order, a misc row without purchases against
// a tool's 0, the "Contrato" column, and a failing statement ending the build.
#include "reports/stock/core/ContractMovements.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace tav;
using namespace tav::stockreports;

// Builds the report of entries and exits per contract from fixed rows and compares single figures,
// the row order and the exported sheet. The rows are inserted once in initTestCase() and shared,
// so a change to one of them can shift the expected numbers of several tests. Each test takes the
// january() filter, varies it where needed and passes it to build(). The tests leave the data as
// they are, apart from a table renamed for a moment in failingStatementEndsTheBuild().
class TestContractMovements : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

    // Runs one complete build and returns whatever rows it produced, even when it failed, so
    // callers who care must pass ok.
    QVector<LinhaContratos> build(const FiltroContratos &f, bool *ok = nullptr)
    {
        QVector<LinhaContratos> rows;
        reporting::ReportBuild b(m_db->db());
        const bool made = ContratosMovimento::monta(b, f, &rows);
        // termina() is called on its own line, not inside the && below, so that it also runs after
        // monta() has failed.
        const bool done = b.termina();
        if (ok)
            *ok = made && done;
        return rows;
    }
    // Sets the period and the three kinds and leaves the rest at its defaults: no contract filter,
    // and rows without movement dropped. kinds holds addresses, so the itemkind objects must
    // outlive the filter.
    static FiltroContratos january()
    {
        FiltroContratos f;
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 1, 31);
        f.kinds = {&itemkind::tools(), &itemkind::epis(), &itemkind::miscellaneous()};
        return f;
    }
    // Both the type and the code are needed, because tools and misc items share the codes 00000001
    // to 00000003. The pointer refers into rows and is valid only while that vector is unchanged.
    static const LinhaContratos *find(const QVector<LinhaContratos> &rows, const QString &tipo, const QString &c)
    {
        for (const auto &r : rows)
            if (r.tipo == tipo && r.codigo == c)
                return &r;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        m_db = new test::TestDatabase(QStringLiteral("contractmov"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // The figures are chosen so that each source shows in the sums. Tool 00000003 has 1
        // pending and 2 termed, and returns of 1 and 0.5. Misc item 00000003 has 2 and 3 pending
        // plus 7 termed, the 7 standing in both saidainsumos and historicoenvios. EPI 00000005 has
        // 4 pending and 3 termed, under the empty contract.
        const QStringList sql = {
            // Tools and misc items bought at 0 (earliest, outside the period), 10 and 20,
            // without (…1) and with (…2) a registered value of 15.
            "INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase, TipoMaterial) VALUES "
            "('00000001', 'Martelo', 4, 0, 'Aco'), ('00000002', 'Serrote', 2, 15, 'Aco'), "
            "('00000003', 'Alicate', 1, 0, 'Aco')",
            "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, Contrato) VALUES "
            "('00000001', 'F', '2023-06-01', 1, 0, 'C1'), ('00000001', 'F', '2024-01-05', 2, 10, 'C1'), "
            "('00000001', 'F', '2024-01-10', 1, 20, 'C2'), "
            "('00000002', 'F', '2023-06-01', 1, 0, 'C1'), ('00000002', 'F', '2024-01-05', 2, 10, 'C1'), "
            "('00000002', 'F', '2024-01-10', 1, 20, 'C2')",
            "INSERT INTO insumos (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000001', 'Pilha', 10, 0), "
            "('00000002', 'Fita', 3, 15), ('00000003', 'Cola', 5, 0)",
            "INSERT INTO comprainsumos (Codigo, Data, Quantidade, ValUnitario, Contrato) VALUES "
            "('00000001', '2023-06-01', 1, 0, 'C1'), ('00000001', '2024-01-05', 2, 10, 'C1'), "
            "('00000001', '2024-01-10', 1, 20, 'C2'), "
            "('00000002', '2023-06-01', 1, 0, 'C1'), ('00000002', '2024-01-05', 2, 10, 'C1'), "
            "('00000002', '2024-01-10', 1, 20, 'C2')",
            // Deliveries: pending of each kind and termed; returns; all under C1 or no contract.
            "INSERT INTO ferramentas (Matricula, Codigo, Data, Quantidade, Contrato) VALUES "
            "('1', '00000003', '2024-01-08', 1, 'C1')",
            "INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Quantidade, NumeroTermo, Contrato) VALUES "
            "('1', '00000003', 'F', '2024-01-09', 2, 4, 'C1'), ('1', '00000005', 'E', '2024-01-09', 3, 4, ''), "
            "('1', '00000003', 'I', '2024-01-09', 7, 4, 'C1')",
            "INSERT INTO epi (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000005', 'Luva', 8, 2), "
            "('00000006', 'Bota', 1, 3)",
            "INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Quantidade, Contrato) VALUES "
            "('1', '00000005', '2024-01-11', 4, '')",
            "INSERT INTO saidainsumos (Matricula, Codigo, Data, Quantidade, NumeroTermo, Contrato) VALUES "
            "('1', '00000003', '2024-01-10', 2, NULL, 'C1'), ('1', '00000003', '2024-01-10', 3, 0, 'C1'), "
            "('1', '00000003', '2024-01-10', 7, 4, 'C1')",
            "INSERT INTO histdev (Ferramenta, Quant, Data, Contrato) VALUES ('00000003', 1, '2024-01-12', 'C1')",
            "INSERT INTO devolucao (Ferramenta, Quantidade, Data, Contrato) VALUES ('00000003', 0.5, '2024-01-12', 'C1')",
            "INSERT INTO devolveepi (Codigo, Quantidade, Data, Contrato) VALUES ('00000006', -1, '2024-01-12', '')",
            "INSERT INTO devolveinsumos (Codigo, Quantidade, Data, Contrato) VALUES ('00000003', 1, '2024-01-12', 'C1')",
        };
        // Run in order; a statement that fails is printed as the failure message.
        for (const QString &s : sql)
            QVERIFY2(m_db->exec(s), qPrintable(s));
    }
    void cleanupTestCase() { delete m_db; }

    // The unit price by rule, for either kind; the purchase value never changes.
    void priceRules_data()
    {
        QTest::addColumn<int>("regra");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<double>("preco");
        // With no registered value the latest purchase counts, the 20 of 10 January.
        QTest::newRow("last value, none registered") << 0 << "00000001" << 20.0;
        // A registered value of 15 takes precedence over the last purchase at 20.
        QTest::newRow("last value, registered") << 0 << "00000002" << 15.0;
        // (10 + 20) / 2, a plain average of the purchase lines. Counting the line at 0 would give
        // 10, and weighting by quantity 40 / 3.
        QTest::newRow("average") << 1 << "00000001" << 15.0;
        QTest::newRow("average, registered value ignored") << 1 << "00000002" << 15.0;
        // The line at 0 would otherwise always win as the lowest.
        QTest::newRow("lowest above 0") << 2 << "00000001" << 10.0;
        QTest::newRow("highest") << 3 << "00000002" << 20.0;
        QTest::newRow("never bought") << 1 << "00000003" << 0.0;
    }
    void priceRules()
    {
        QFETCH(int, regra);
        QFETCH(QString, codigo);
        QFETCH(double, preco);
        FiltroContratos f = january();
        // The integers in the data table are cast directly, so they depend on the numeric values
        // of RegraPreco.
        f.regra = RegraPreco(regra);
        f.somenteComMovimento = false;
        bool ok = false;
        const auto rows = build(f, &ok);
        QVERIFY(ok);
        // The same expectations hold for both kinds, although tools take their purchases from
        // aquisicoes and misc items from comprainsumos.
        for (const QString &tipo : {QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")}) {
            const LinhaContratos *l = find(rows, tipo, codigo);
            QVERIFY2(l, qPrintable(tipo));
            QCOMPARE(l->valUnitario, preco);
            if (codigo != QLatin1String("00000003")) {
                // 2 + 1; the single piece of June 2023 lies outside the period.
                QCOMPARE(l->quantAquisicao, 3.0);
                QCOMPARE(l->valCompra.toDouble(), 40.0); // 2 x 10 + 1 x 20, the 2023 line outside
                // The stock is valued at the price the rule gives: 4 hammers at the last value of
                // 20 make 80.
                QCOMPARE(l->totEstoque(), l->quantidade * preco);
            }
        }
    }

    // Deliveries pending and termed, returns; by contract.
    void contracts_data()
    {
        QTest::addColumn<bool>("todos");
        QTest::addColumn<QString>("contrato");
        QTest::addColumn<double>("ferrEnviada");
        QTest::addColumn<double>("ferrDevolve");
        QTest::addColumn<double>("insEnviada");
        QTest::addColumn<double>("epiEnviada");
        QTest::addColumn<double>("compras"); // of tool 00000001
        // The sums over all contracts: 1 + 2 tools sent, 1 + 0.5 returned, 2 + 3 + 7 misc items
        // with the termed 7 counted once, and 4 + 3 EPIs.
        QTest::newRow("every contract") << true << QString() << 3.0 << 1.5 << 12.0 << 7.0 << 3.0;
        QTest::newRow("C1") << false << "C1" << 3.0 << 1.5 << 12.0 << 0.0 << 2.0;
        QTest::newRow("C2") << false << "C2" << 0.0 << 0.0 << 0.0 << 0.0 << 1.0;
        QTest::newRow("a prefix is another contract") << false << "C" << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("empty text, empty contract") << false << "" << 0.0 << 0.0 << 0.0 << 7.0 << 0.0;
    }
    void contracts()
    {
        QFETCH(bool, todos);
        QFETCH(QString, contrato);
        QFETCH(double, ferrEnviada);
        QFETCH(double, ferrDevolve);
        QFETCH(double, insEnviada);
        QFETCH(double, epiEnviada);
        QFETCH(double, compras);
        FiltroContratos f = january();
        // Keeps rows whose figures are all 0. Without it the "C" and "C2" cases would find no row
        // for the items looked up below.
        f.somenteComMovimento = false;
        // An unset contract means no filter, whereas an empty text is a filter of its own that
        // matches the empty contract.
        if (!todos)
            f.contrato = contrato;
        bool ok = false;
        const auto rows = build(f, &ok);
        QVERIFY(ok);
        const LinhaContratos *t = find(rows, QStringLiteral("Ferramentas"), QStringLiteral("00000003"));
        const LinhaContratos *i = find(rows, QStringLiteral("Itens diversos"), QStringLiteral("00000003"));
        const LinhaContratos *e = find(rows, QStringLiteral("EPIs"), QStringLiteral("00000005"));
        const LinhaContratos *c = find(rows, QStringLiteral("Ferramentas"), QStringLiteral("00000001"));
        QVERIFY(t && i && e && c);
        QCOMPARE(t->quantEnviada, ferrEnviada); // pending 1 + termed 2
        QCOMPARE(t->quantDevolve, ferrDevolve);
        QCOMPARE(i->quantEnviada, insEnviada); // null and 0 term pending, 7 termed through the history
        // The misc item's single return is under C1 like the tool's, so it is expected exactly
        // where the tool has returns.
        QCOMPARE(i->quantDevolve, ferrDevolve == 0 ? 0.0 : 1.0);
        QCOMPARE(e->quantEnviada, epiEnviada); // pending by its creation date
        QCOMPARE(c->quantAquisicao, compras);
        // The row carries the contract asked for, and stays empty when the figures mix several.
        QCOMPARE(c->contrato, todos ? QString() : contrato);
    }

    // Rows kept, their order, and what an empty purchase value gives.
    void rowsAndSheet()
    {
        FiltroContratos f = january();
        bool ok = false;
        QVector<LinhaContratos> rows = build(f, &ok);
        QVERIFY(ok);
        // Type and code together show both sort levels: types in alphabetical order, although
        // january() lists tools before EPIs, and codes within each type.
        QStringList order;
        for (const auto &r : rows)
            order << r.tipo + QLatin1Char(' ') + r.codigo;
        // Bota's only figure is a negative return: gone.
        QCOMPARE(order, (QStringList{"EPIs 00000005", "Ferramentas 00000001", "Ferramentas 00000002",
                                     "Ferramentas 00000003", "Itens diversos 00000001", "Itens diversos 00000002",
                                     "Itens diversos 00000003"}));
        const LinhaContratos *ferr = find(rows, QStringLiteral("Ferramentas"), QStringLiteral("00000003"));
        const LinhaContratos *ins = find(rows, QStringLiteral("Itens diversos"), QStringLiteral("00000003"));
        // Neither item was ever bought, but the kinds differ: the tool's purchase value is a real
        // 0, the misc item's is null. Both have rows because of their deliveries.
        QVERIFY(!ferr->valCompra.isNull());
        QCOMPARE(ferr->valCompra.toDouble(), 0.0);
        QVERIFY(ins->valCompra.isNull());

        f.tipoMaterial = QStringLiteral("Aco");
        f.contrato = QStringLiteral("C1");
        rows = build(f, &ok);
        QVERIFY(ok);
        // Under C1 these are two tools with purchases and one with deliveries and returns.
        QCOMPARE(rows.size(), 3); // only tools are of that material
        reporting::PlanilhaExport p;
        ContratosMovimento::planilha(rows, TextosContratos{"01/01/2024", "31/01/2024", "Aco", "C1", "x"}, &p);
        QCOMPARE(p.titulo, QStringLiteral("RELAÇÃO DE ENTRADAS E SAÍDAS - CONTRAO"));
        QCOMPARE(p.cabecalhos.size(), 12);
        QCOMPARE(p.linhas.size(), 3);
        QCOMPARE(p.linhas[0][0].toString(), QStringLiteral("C1"));
        QCOMPARE(p.linhas[0][1].toString(), QStringLiteral("00000001"));

        // Back to unfiltered contracts, with misc items alone, so that the last line is item
        // 00000003, the one without purchases.
        f.kinds = {&itemkind::miscellaneous()};
        f.tipoMaterial.clear();
        f.contrato.reset();
        rows = build(f, &ok);
        ContratosMovimento::planilha(rows, TextosContratos{}, &p);
        // With no contract chosen the first column is empty.
        QCOMPARE(p.linhas.back()[0].toString(), QString());
        QCOMPARE(p.linhas.back()[7].toDouble(), 0.0); // the empty purchase value as 0
        QVERIFY(!p.linhas.back()[7].isNull());
    }

    // With devolucao renamed, the statement that reads it fails, and the build has to report that.
    void failingStatementEndsTheBuild()
    {
        QVERIFY(m_db->exec("RENAME TABLE devolucao TO devolucao_x"));
        // Starts as true, so a false afterwards can only come from the build.
        bool ok = true;
        build(january(), &ok);
        // The table gets its name back before ok is checked: a failed QVERIFY leaves the function
        // at once and would otherwise leave the table renamed.
        QVERIFY(m_db->exec("RENAME TABLE devolucao_x TO devolucao"));
        QVERIFY(!ok);
    }
};

// The report needs no widgets, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestContractMovements)
#include "test_contractmovements.moc"
