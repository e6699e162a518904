// The movement summary on two small company databases holding rows of every source:
// the figures with the period on and off, same-name companies merged, one consistent
// view per company, a failing statement, and the statements per company and kind.
#include "console/core/ConsoleReports.h"
#include "console/core/MovementSummary.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace tav;
using namespace tav::console;

namespace {

// Every source, rows in 2024 (the period) and before it.
const char *const kCompanyA[] = {
    "INSERT INTO epi (Codigo, Nome, Unidade, UnitBase) VALUES ('E1', 'LUVA', 'PAR', 0), ('E2', 'BOTA', 'PAR', 3)",
    "INSERT INTO itens (Codigo, Nome, Unidade, UnitBase) VALUES ('F1', 'ALICATE', 'UN', 7)",
    "INSERT INTO insumos (Codigo, Nome, Unidade, UnitBase) VALUES ('I1', 'PILHA', 'UN', 2)",
    "INSERT INTO aenviarepi (Codigo, Quantidade, DataCriacao) VALUES ('E1', 2, '2024-05-10'), ('E1', 1, '2023-06-01')",
    "INSERT INTO ferramentas (Codigo, Quantidade, Data) VALUES ('F1', 1, '2024-05-10')",
    // A tool delivery under an EPI's code counts for neither EPI.
    "INSERT INTO historicoenvios (Codigo, Tipo, Quantidade, Data) VALUES ('E1', 'E', 5, '2024-05-10'),"
    " ('E1', 'E', 4, '2023-06-01'), ('F1', 'F', 2, '2024-05-11'), ('E1', 'F', 50, '2024-05-11')",
    "INSERT INTO aquisicoes (Item, Tipo, Qtdade, ValUnitario, Data) VALUES ('E1', 'E', 20, 10, '2024-02-01'),"
    " ('E1', 'E', 10, 12.5, '2023-01-01'), ('E1', 'F', 99, 80, '2024-02-01')",
    "INSERT INTO comprainsumos (Codigo, Quantidade, ValUnitario, Data) VALUES ('I1', 10, 1.5, '2024-01-10')",
    "INSERT INTO consumidos (Codigo, Tipo, Quantidade, DataBaixa) VALUES ('E1', 'E', 1, '2024-03-01')",
    "INSERT INTO devolveepi (Codigo, Quantidade, Data) VALUES ('E1', 1, '2024-04-01')",
    "INSERT INTO histepi (EPI, Quantidade, Data) VALUES ('E1', 2, '2024-04-02')",
    "INSERT INTO devolucao (Ferramenta, Quantidade, Data) VALUES ('F1', 1, '2024-04-01')",
    "INSERT INTO histdev (Ferramenta, Quant, Data) VALUES ('F1', 2, '2024-04-02')",
    // Loans: out, returned in the period, lent before and returned in it.
    "INSERT INTO emprestimos (Codigo, Tipo, Quantidade, DataEntrega, DataDevol) VALUES"
    " ('E1', 'E', 3, '2024-05-01', NULL), ('E1', 'E', 2, '2024-05-02', '2024-06-01'),"
    " ('E1', 'E', 4, '2023-01-01', '2024-02-01'), ('F1', 'F', 1, '2024-05-01', '2024-05-10'),"
    " ('I1', 'I', 2, '2024-05-01', '2024-05-20')",
    "INSERT INTO envioepi (Codigo, Quantidade, Data) VALUES ('E1', 6, '2024-05-10'), ('E1', 1, '2023-06-01')",
    // Pending misc lines are NumeroTermo null or 0; held ones above 0.
    "INSERT INTO saidainsumos (Codigo, Quantidade, Data, NumeroTermo) VALUES ('I1', 1, '2024-05-01', NULL),"
    " ('I1', 2, '2024-05-01', 0), ('I1', 4, '2024-05-01', 5)",
    "INSERT INTO vendas (Codigo, Patrimonio, Data, valor) VALUES ('I1', 'P1', '2024-06-01', 100),"
    " ('I1', 'P2', '2024-06-02', 5), ('I1', 'P3', '2024-06-03', 0), ('I1', 'P4', '2023-06-03', 9)",
    "INSERT INTO irrecuperavel (Codigo, Tipo, Quantidade, Data) VALUES ('E1', 'E', 1, '2024-07-01')",
    // Maintenance: still away, back within the period, sent before it and still away.
    "INSERT INTO manutencao (Codigo, Tipo, Quantidade, DataEntrada, DataSaida) VALUES"
    " ('E1', 'E', 2, '2024-03-01', NULL), ('E1', 'E', 1, '2024-03-01', '2024-04-01'),"
    " ('E1', 'E', 5, '2023-01-01', NULL)",
    "INSERT INTO retornoepi (Codigo, Quantidade, Data) VALUES ('E1', 2, '2024-08-01')",
    // Transfers are dated by their header.
    "INSERT INTO regtransfere (Numero, Data) VALUES (1, '2024-09-01'), (2, '2023-01-01')",
    "INSERT INTO transferencia (Numero, Codigo, Tipo, Qtdade) VALUES (1, 'E1', 'E', 3), (2, 'E1', 'E', 1),"
    " (1, 'E1', 'F', 40)",
    "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('E1', 'A', 10), ('E1', 'B', 5)",
    "INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('F1', 'A', 4)",
};

const char *const kCompanyB[] = {
    "INSERT INTO epi (Codigo, Nome, Unidade, UnitBase) VALUES ('E1', 'LUVA', 'PAR', 4)",
    "INSERT INTO aquisicoes (Item, Tipo, Qtdade, ValUnitario, Data) VALUES ('E1', 'E', 1, 9, '2024-02-01')",
    "INSERT INTO historicoenvios (Codigo, Tipo, Quantidade, Data) VALUES ('E1', 'E', 2, '2024-05-10')",
    "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('E1', 'A', 5)",
};

Criteria all(bool period)
{
    Criteria c;
    c.kinds = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};
    if (period)
        c.period = {true, QDate(2024, 1, 1), QDate(2024, 12, 31)};
    return c;
}

// The row's values by field name, as the grid and the sheet get them.
QVariantMap valuesOf(const SummaryRow &r)
{
    const ResultTable t = summaryTable({r});
    QVariantMap m;
    for (int i = 0; i < t.fields.size(); ++i)
        m.insert(t.fields.at(i), t.rows.at(0).at(i));
    return m;
}

const SummaryRow *find(const MovementSummary &s, const QString &empresa, const QString &tipo, const QString &codigo)
{
    for (const SummaryRow &r : s.rows())
        if (r.empresa == empresa && r.tipo == tipo && r.codigo == codigo)
            return &r;
    return nullptr;
}

} // namespace

class TestConsoleSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_a.isValid());
        QVERIFY(m_b.isValid());
        for (const char *sql : kCompanyA)
            QVERIFY(m_a.exec(QString::fromUtf8(sql)));
        for (const char *sql : kCompanyB)
            QVERIFY(m_b.exec(QString::fromUtf8(sql)));
    }

    void figures_data()
    {
        QTest::addColumn<bool>("period");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QVariantMap>("expected");
        auto m = [](std::initializer_list<std::pair<const char *, double>> l) {
            QVariantMap out;
            for (const auto &[k, v] : l)
                out.insert(QString::fromLatin1(k), v);
            return out;
        };
        // EPI: a loan that came back leaves the balance as it was; the highest price values it.
        QTest::newRow("EPI, period") << true << "E" << "E1"
            << m({{"compra", 20}, {"extras", 2}, {"devolvida", 3}, {"devemprestimo", 6}, {"totentradas", 22},
                  {"aentregar", 2}, {"entrega", 5}, {"emprestimo", 3}, {"manutencao", 3}, {"venda", 0},
                  {"transferencia", 3}, {"consumida", 1}, {"irrecuperavel", 1}, {"totsaidas", 13},
                  {"empoder", 6}, {"estoque", 15}, {"resultado", 12}, {"diferenca", 3}, {"VlUnit", 12.5},
                  {"VlEstoque", 187.5}, {"VlEmPoder", 75}, {"VlEntradas", 275}, {"VlEntregas", 162.5}});
        QTest::newRow("EPI, no period") << false << "E" << "E1"
            << m({{"compra", 30}, {"extras", 2}, {"devolvida", 3}, {"devemprestimo", 6}, {"aentregar", 3},
                  {"entrega", 9}, {"emprestimo", 3}, {"manutencao", 7}, {"transferencia", 4}, {"consumida", 1},
                  {"irrecuperavel", 1}, {"empoder", 7}, {"estoque", 15}, {"resultado", 8}, {"diferenca", 7}});
        QTest::newRow("EPI without movements") << true << "E" << "E2"
            << m({{"compra", 0}, {"entrega", 0}, {"estoque", 0}, {"resultado", 0}, {"VlUnit", 3}});
        QTest::newRow("tool, period") << true << "F" << "F1"
            << m({{"aentregar", 1}, {"entrega", 2}, {"devolvida", 3}, {"emprestimo", 0}, {"devemprestimo", 1},
                  {"compra", 0}, {"transferencia", 0}, {"estoque", 4}, {"resultado", 0}, {"diferenca", 4},
                  {"VlUnit", 7}});
        // Misc: null and 0 terms pending, above 0 held; sales count rows; loans returned or not.
        QTest::newRow("misc, period") << true << "I" << "I1"
            << m({{"aentregar", 3}, {"empoder", 4}, {"venda", 3}, {"emprestimo", 2}, {"devemprestimo", 2},
                  {"compra", 10}, {"totsaidas", 5}, {"resultado", 4}, {"VlUnit", 2}});
        QTest::newRow("misc, no period") << false << "I" << "I1"
            << m({{"venda", 4}, {"resultado", 3}});
    }
    void figures()
    {
        QFETCH(bool, period);
        QFETCH(QString, tipo);
        QFETCH(QString, codigo);
        QFETCH(QVariantMap, expected);
        MovementSummary s;
        QString error;
        QVERIFY2(s.addCompany(m_a.db(), QStringLiteral("Matriz"), all(period), &error), qPrintable(error));
        QCOMPARE(s.rows().size(), 4); // one row per catalogue item
        const SummaryRow *r = find(s, QStringLiteral("Matriz"), tipo, codigo);
        QVERIFY(r);
        const QVariantMap got = valuesOf(*r);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(qFuzzyCompare(1 + got.value(it.key()).toDouble(), 1 + it.value().toDouble()),
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(it.key(), got.value(it.key()).toString(), it.value().toString())));
    }

    // One item: only its row, from the same grouped statements.
    void oneItem()
    {
        MovementSummary s;
        Criteria c = all(true);
        c.kinds = {&itemkind::epis()};
        c.item = QStringLiteral("E1");
        QString error;
        QVERIFY2(s.addCompany(m_a.db(), QStringLiteral("Matriz"), c, &error), qPrintable(error));
        QCOMPARE(s.rows().size(), 1);
        QCOMPARE(s.rows().at(0).resultado(), 12.0);
    }

    // Two companies of one name are one row: totals summed, the balance from them,
    // the unit value of the one read last; another name is a row of its own.
    void sameNameCompaniesMerge()
    {
        MovementSummary s;
        QString error;
        QVERIFY(s.addCompany(m_a.db(), QStringLiteral("Matriz"), all(true), &error));
        QVERIFY(s.addCompany(m_b.db(), QStringLiteral("Matriz"), all(true), &error));
        QVERIFY(s.addCompany(m_b.db(), QStringLiteral("Norte"), all(true), &error));
        const SummaryRow *merged = find(s, QStringLiteral("Matriz"), QStringLiteral("E"), QStringLiteral("E1"));
        QVERIFY(merged);
        QCOMPARE(merged->t[Compra], 21.0);
        QCOMPARE(merged->t[Entrega], 7.0);
        QCOMPARE(merged->t[Estoque], 20.0);
        QCOMPARE(merged->resultado(), 12.0 + 1 - 2);
        QCOMPARE(merged->diferenca(), 20.0 - 11);
        QCOMPARE(merged->vlUnit, 4.0);
        const SummaryRow *norte = find(s, QStringLiteral("Norte"), QStringLiteral("E"), QStringLiteral("E1"));
        QVERIFY(norte);
        QCOMPARE(norte->t[Compra], 1.0);
        QCOMPARE(norte->resultado(), -1.0);
        QCOMPARE(s.sorted(Order::TipoCodigo).first().codigo, QStringLiteral("E1"));
    }

    // A term printed on another workstation between two statements moves a pending
    // row into the history: it is counted once.
    void pendingRowMovedMidRunCountsOnce()
    {
        test::TestDatabase d(QStringLiteral("moved"));
        QVERIFY(d.isValid());
        QVERIFY(d.exec(QStringLiteral("INSERT INTO epi (Codigo, Nome) VALUES ('E9', 'OCULOS')")));
        QVERIFY(d.exec(QStringLiteral("INSERT INTO aenviarepi (Codigo, Quantidade, DataCriacao) VALUES ('E9', 4, '2024-05-10')")));
        QSqlDatabase other = d.connect(QStringLiteral("other"));
        MovementSummary s;
        bool moved = false;
        s.afterStatement = [&](int n, const QString &, const QVariantMap &) {
            if (n != 2) // after the pending rows were read, before the history is
                return;
            QSqlQuery q(other);
            moved = q.exec(QStringLiteral("START TRANSACTION"))
                    && q.exec(QStringLiteral("INSERT INTO historicoenvios (Codigo, Tipo, Quantidade, Data) "
                                             "VALUES ('E9', 'E', 4, '2024-05-11')"))
                    && q.exec(QStringLiteral("DELETE FROM aenviarepi WHERE Codigo = 'E9'")) && q.exec(QStringLiteral("COMMIT"));
        };
        Criteria c;
        c.kinds = {&itemkind::epis()};
        QString error;
        QVERIFY2(s.addCompany(d.db(), QStringLiteral("X"), c, &error), qPrintable(error));
        QVERIFY(moved);
        QCOMPARE(s.rows().size(), 1);
        QCOMPARE(s.rows().at(0).t[AEntregar] + s.rows().at(0).t[Entrega], 4.0);
        // The next run sees it delivered.
        MovementSummary again;
        QVERIFY(again.addCompany(d.db(), QStringLiteral("X"), c, &error));
        QCOMPARE(again.rows().at(0).t[Entrega], 4.0);
        QCOMPARE(again.rows().at(0).t[AEntregar], 0.0);
    }

    // A table missing in an older database stops the run with the database's text and
    // the company; the companies read before keep their rows.
    void failingStatementStopsTheRun()
    {
        test::TestDatabase d(QStringLiteral("old"));
        QVERIFY(d.isValid());
        QVERIFY(d.exec(QStringLiteral("DROP TABLE retornoepi")));
        MovementSummary s;
        QString error;
        QVERIFY(s.addCompany(m_b.db(), QStringLiteral("Norte"), all(false), &error));
        const int before = int(s.rows().size());
        QVERIFY(!s.addCompany(d.db(), QStringLiteral("Antiga"), all(false), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Empresa Antiga: ")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("retornoepi"), Qt::CaseInsensitive), qPrintable(error));
        QCOMPARE(int(s.rows().size()), before);
    }

    // The statements of a company and kind do not grow with the catalogue.
    void statementsPerCompanyAndKind()
    {
        test::TestDatabase d(QStringLiteral("count"));
        QVERIFY(d.isValid());
        Criteria c = all(true);
        c.semester = true;
        c.months = fmt::monthWindows(QDate(2024, 12, 31));
        QList<int> counts;
        for (int items : {1, 300}) {
            for (int i = counts.isEmpty() ? 0 : 1; i < items; ++i)
                QVERIFY(d.exec(QStringLiteral("INSERT INTO epi (Codigo, Nome) VALUES ('%1', 'X')").arg(i, 8, 10, QLatin1Char('0'))));
            MovementSummary s;
            c.kinds = {&itemkind::epis()};
            QString error;
            QVERIFY2(s.addCompany(d.db(), QStringLiteral("X"), c, &error), qPrintable(error));
            QCOMPARE(int(s.rows().size()), items);
            counts << s.lastKindStatements();
        }
        QCOMPARE(counts.at(0), counts.at(1));
        QVERIFY(counts.at(0) <= 20);
    }

private:
    test::TestDatabase m_a{QStringLiteral("a")};
    test::TestDatabase m_b{QStringLiteral("b")};
};

QTEST_MAIN(TestConsoleSummary)
#include "test_consolesummary.moc"
