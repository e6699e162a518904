// What the reports build from a run: the stock synthesis per company column, the ABC
// curves (shares, running sums, class colours), the employee curve on the company
// connected last, and the six-month buckets.
#include "console/core/ConsoleReports.h"
#include "console/core/Curves.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace tav;
using namespace tav::console;

namespace {
// Fills small databases with items, deliveries and stock, and compares the report rows built from
// them with figures that can be worked out by hand. addCompany() reads one database into a
// MovementSummary; the synthesis, the item curve and the semester rows are then built from that
// summary, while the employee curve reads a single database directly. m_a and m_b are filled once
// and only read afterwards. Tests that need other contents, or drop a table, create a database of
// their own and so do not disturb the rest.
Criteria epis()
{
    Criteria c;
    c.kinds = {&itemkind::epis()};
    return c;
}

// Numbers the entries from 1 by position. In the synthesis that number decides the column: entry 3
// is found in f[2].
QVector<Company> companies(const QStringList &names)
{
    QVector<Company> out;
    for (int i = 0; i < names.size(); ++i)
        out.push_back({i + 1, names.at(i), {}});
    return out;
}
} // namespace

class TestConsoleCurves : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_a.isValid());
        QVERIFY(m_b.isValid());
        // Outflows 50, 30, 15 and 5 in company a; E1 also in company b.
        QVERIFY(m_a.exec(QStringLiteral("INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('E1', 'LUVA', 2),"
                                        " ('E2', 'BOTA', 0), ('E3', 'CAPACETE', 1), ('E4', 'OCULOS', 1)")));
        // E1 leaves 20 units here and reaches its 50 only together with the 30 of m_b; E3 and E4
        // have their 15 and 5 from this table alone.
        QVERIFY(m_a.exec(QStringLiteral("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Quantidade, Data) VALUES"
                                        " ('M1', 'E1', 'E', 20, '2024-05-01'), ('M2', 'E2', 'E', 15, '2024-05-01'),"
                                        " ('M3', 'E3', 'E', 15, '2024-05-01'), ('M1', 'E4', 'E', 5, '2024-05-01')")));
        // Units still to be sent count as outflow too: E2 has 15 delivered and 15 waiting, 30 in
        // all.
        QVERIFY(m_a.exec(QStringLiteral("INSERT INTO aenviarepi (Codigo, Quantidade, DataCriacao) VALUES ('E2', 15, '2024-05-01')")));
        // E3 and E4 get no stock, yet the synthesis must still list them, which is why it is
        // expected to have 4 rows.
        QVERIFY(m_a.exec(QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('E1', 'A', 15), ('E2', 'A', 3)")));
        // The same item costs 4 here and 2 in m_a, so a value worked out with the other company's
        // price would show.
        QVERIFY(m_b.exec(QStringLiteral("INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('E1', 'LUVA', 4)")));
        QVERIFY(m_b.exec(QStringLiteral("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Quantidade, Data) VALUES"
                                        " ('M1', 'E1', 'E', 30, '2024-05-01')")));
        QVERIFY(m_b.exec(QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('E1', 'A', 5)")));
    }

    // Companies 3 and 5 of five: their columns, the legend of all five.
    void synthesisColumnsAreEntryNumbers_data()
    {
        QTest::addColumn<bool>("financial");
        QTest::addColumn<double>("f03");
        QTest::addColumn<double>("f05");
        QTest::addColumn<double>("vlunit");
        QTest::newRow("physical") << false << 15.0 << 5.0 << 2.0;
        // Each column is the stock at that company's own price: 15 × 2 = 30 and 5 × 4 = 20. The
        // unit price shown is a single one, the 2 of "Tres".
        QTest::newRow("financial") << true << 30.0 << 20.0 << 2.0;
    }
    void synthesisColumnsAreEntryNumbers()
    {
        QFETCH(bool, financial);
        QFETCH(double, f03);
        QFETCH(double, f05);
        QFETCH(double, vlunit);
        MovementSummary s;
        QString error;
        QVERIFY(s.addCompany(m_a.db(), QStringLiteral("Tres"), epis(), &error));
        QVERIFY(s.addCompany(m_b.db(), QStringLiteral("Cinco"), epis(), &error));
        // The summary is matched to this list by name, so "Tres" lands in f[2] and "Cinco" in
        // f[4], although they were added as first and second.
        const QVector<Company> five = companies({"Um", "Dois", "Tres", "Quatro", "Cinco"});
        const QVector<SynthesisRow> rows = buildSynthesis(s, five, financial, false);
        QCOMPARE(rows.size(), 4);
        const SynthesisRow &e1 = rows.at(0);
        QCOMPARE(e1.codigo, QStringLiteral("E1"));
        // An empty cell reads as -1, so it cannot be mistaken for a stock of 0.
        QCOMPARE(e1.f[2].value_or(-1), f03);
        QCOMPARE(e1.f[4].value_or(-1), f05);
        QVERIFY(!e1.f[0] && !e1.f[1] && !e1.f[3]);
        // Adds the columns and does not multiply by vlunit: in the financial row the total is 30 +
        // 20 = 50, whereas 20 units at the price of 2 would give 40.
        QCOMPARE(e1.total(), f03 + f05);
        QCOMPARE(e1.vlunit, vlunit); // the company row read last ("Tres" after "Cinco")
        // An item of one company leaves the other column empty.
        QVERIFY(rows.at(1).f[2] && !rows.at(1).f[4]);
        const QStringList legend = synthesisLegend(five);
        QCOMPARE(legend.at(0), QStringLiteral("01 - Um"));
        QCOMPARE(legend.at(4), QStringLiteral("05 - Cinco"));
        // The legend has more places than companies: the sixth exists and is an empty text.
        QVERIFY(legend.at(5).isEmpty());
    }

    void synthesisEdges()
    {
        MovementSummary s;
        QString error;
        QVERIFY(s.addCompany(m_b.db(), QStringLiteral("Empresa principal"), epis(), &error));
        // Without the list file: one column.
        QVector<SynthesisRow> rows = buildSynthesis(s, companies({"Empresa principal"}), false, false);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).f[0].value_or(-1), 5.0);
        QCOMPARE(rows.at(0).total(), 5.0);
        QCOMPARE(synthesisLegend(companies({"Empresa principal"})).at(0), QStringLiteral("01 - Empresa principal"));
        // Entry 21 has no column: its rows are left out.
        QStringList many;
        // Twenty names fill the columns, which pushes the one company that has data to entry 21.
        for (int i = 1; i <= 20; ++i)
            many << QStringLiteral("C%1").arg(i);
        many << QStringLiteral("Empresa principal");
        // The item is dropped altogether; it does not appear as a row with empty cells.
        QVERIFY(buildSynthesis(s, companies(many), false, false).isEmpty());
    }

    // 50, 30, 15, 5: shares, running sums and their classes; E1 of two companies is one row.
    void itemCurve()
    {
        MovementSummary s;
        QString error;
        QVERIFY(s.addCompany(m_a.db(), QStringLiteral("A"), epis(), &error));
        QVERIFY(s.addCompany(m_b.db(), QStringLiteral("B"), epis(), &error));
        // Rows come with the largest share first. The outflows add up to 100, so here each
        // quantity is also its percentage.
        const QVector<CurveRow> rows = buildItemCurve(s, false);
        QCOMPARE(rows.size(), 4);
        const QStringList codes{"E1", "E2", "E3", "E4"};
        const double shares[] = {50, 30, 15, 5}, sums[] = {50, 80, 95, 100};
        // The colour follows the running sum, and the limits belong to the lower class: 80 still
        // has the colour of 50, 95 has the second, and only 100 gets the third.
        const QColor colours[] = {QColor(0, 0, 0x80), QColor(0, 0, 0x80), QColor(0x80, 0x80, 0), QColor(0, 0x80, 0)};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(rows.at(i).codigo, codes.at(i));
            QCOMPARE(rows.at(i).percentual.value_or(-1), shares[i]);
            QCOMPARE(rows.at(i).acumulado, sums[i]);
            QCOMPARE(rows.at(i).classColor(), colours[i]);
        }
        QCOMPARE(rows.at(0).quantidade, 50.0);
        // Each company's units are valued at its own price before the rows are joined: 40 + 120 =
        // 160. One price for all 50 units would give 100 or 200.
        QCOMPARE(rows.at(0).valortotal, 20 * 2.0 + 30 * 4.0);
        // Financial: shares of the values (E2 has none).
        MovementSummary one;
        QVERIFY(one.addCompany(m_a.db(), QStringLiteral("A"), epis(), &error));
        const QVector<CurveRow> valued = buildItemCurve(one, true);
        QCOMPARE(valued.at(0).percentual.value_or(-1), 40.0 * 100 / 60); // E1: 20 × 2 of 40 + 15 + 5
        // With no value at all there is no total and no share.
        test::TestDatabase zero(QStringLiteral("zero"));
        QVERIFY(zero.exec(QStringLiteral("INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('Z1', 'X', 0)")));
        QVERIFY(zero.exec(QStringLiteral("INSERT INTO historicoenvios (Codigo, Tipo, Quantidade, Data) VALUES ('Z1', 'E', 3, '2024-01-01')")));
        MovementSummary z;
        QVERIFY(z.addCompany(zero.db(), QStringLiteral("Z"), epis(), &error));
        const QVector<CurveRow> unvalued = buildItemCurve(z, true);
        QCOMPARE(unvalued.size(), 1);
        // The price is 0, so the total value is 0 and a share would mean dividing by zero. The
        // share stays empty, while the running sum is a plain 0.
        QVERIFY(!unvalued.at(0).percentual);
        QCOMPARE(unvalued.at(0).acumulado, 0.0);
    }

    void employeeCurve_data()
    {
        QTest::addColumn<bool>("oneItem");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("tools");
        QTest::addColumn<QStringList>("matriculas");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<double>("m1Value"); // vlunitario of M1
        QTest::addColumn<double>("m1Total");
        // M1 has two E1 at 5, one E2 at 3 and the tool F1 at 7: 4 units worth 20. The unit value
        // is that of the newest delivery counted, F1 with tools and E2 without, hence 7 here and 3
        // in the next row.
        QTest::newRow("EPIs and tools: one row per employee")
            << false << QString() << true << QStringList{"M1", "M2"} << QStringList{"ANA", "N/C"}
            << QList<double>{4, 1} << 7.0 << 2 * 5.0 + 3 + 7;
        QTest::newRow("EPIs only") << false << QString() << false << QStringList{"M1", "M2"}
                                   << QStringList{"ANA", "N/C"} << QList<double>{3, 1} << 3.0 << 2 * 5.0 + 3;
        QTest::newRow("one item") << true << QStringLiteral("E2") << false << QStringList{"M1", "M2"}
                                  << QStringList{"ANA", "N/C"} << QList<double>{1, 1} << 3.0 << 3.0;
        QTest::newRow("\"Todos\" as the item") << true << QStringLiteral("Todos") << true << QStringList{}
                                               << QStringList{} << QList<double>{} << 0.0 << 0.0;
    }
    void employeeCurve()
    {
        QFETCH(bool, oneItem);
        QFETCH(QString, item);
        QFETCH(bool, tools);
        QFETCH(QStringList, matriculas);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, quantities);
        QFETCH(double, m1Value);
        QFETCH(double, m1Total);
        test::TestDatabase d(QStringLiteral("people"));
        QVERIFY(d.isValid());
        // Only M1 is registered. M2 has a delivery but no row here, and so must come out as "N/C"
        // and not be left out.
        QVERIFY(d.exec(QStringLiteral("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('M1', 'ANA', 'X')")));
        QVERIFY(d.exec(QStringLiteral("INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('E1', 'LUVA', 5), ('E2', 'BOTA', 3)")));
        QVERIFY(d.exec(QStringLiteral("INSERT INTO itens (Codigo, Nome, UnitBase) VALUES ('F1', 'ALICATE', 7)")));
        // M1's newest EPI delivery is of E2 (value 3); outside the period one more.
        QVERIFY(d.exec(QStringLiteral("INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Quantidade, Data) VALUES"
                                      " (1, 'M1', 'E1', 'E', 2, '2024-05-01'), (2, 'M1', 'E2', 'E', 1, '2024-05-02'),"
                                      " (3, 'M2', 'E2', 'E', 1, '2024-05-03'), (4, 'M1', 'F1', 'F', 1, '2024-05-04'),"
                                      " (5, 'M1', 'E1', 'E', 9, '2023-01-01')")));
        EmployeeCurveCriteria c;
        c.kinds = {&itemkind::epis()};
        if (tools)
            c.kinds << &itemkind::tools();
        c.oneItem = oneItem;
        c.item = item;
        // Leaves out the delivery of 9 units in 2023; counting it would bring M1 from 4 units to
        // 13 in the first row.
        c.period = {true, QDate(2024, 1, 1), QDate(2024, 12, 31)};
        c.financial = true;
        QVector<CurveRow> rows;
        QString error;
        QVERIFY2(buildEmployeeCurve(d.db(), c, &rows, &error), qPrintable(error));
        QStringList gotM, gotN;
        QList<double> gotQ;
        for (const CurveRow &r : rows) {
            gotM << r.matricula;
            gotN << r.nome;
            gotQ << r.quantidade;
            if (r.matricula == QLatin1String("M1")) {
                QCOMPARE(r.vlunitario, m1Value);
                QCOMPARE(r.valortotal, m1Total);
            }
        }
        QCOMPARE(gotM, matriculas);
        QCOMPARE(gotN, names);
        QCOMPARE(gotQ, quantities);
        if (!rows.isEmpty())
            QCOMPARE(rows.last().acumulado, 100.0);
    }

    void employeeCurveFailureIsReported()
    {
        test::TestDatabase d(QStringLiteral("nopeople"));
        QVERIFY(d.isValid());
        // With a delivery present, an empty result cannot be explained by there being nothing to
        // report.
        QVERIFY(d.exec(QStringLiteral("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Quantidade, Data) VALUES ('M1', 'E1', 'E', 1, '2024-05-01')")));
        QVERIFY(d.exec(QStringLiteral("DROP TABLE empregados")));
        EmployeeCurveCriteria c;
        c.kinds = {&itemkind::epis()};
        QVector<CurveRow> rows;
        QString error;
        QVERIFY(!buildEmployeeCurve(d.db(), c, &rows, &error));
        // The error has to name the table that is gone, so that the user learns the cause; the
        // rows stay empty and do not hold a partial curve.
        QVERIFY2(error.contains(QStringLiteral("empregados"), Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(rows.isEmpty());
    }

    // 31/03/2024: a month's last day in that month, the reference month's first day in
    // "No Mês", the average of the six months before, zeros for an item without outflow.
    void sixMonths()
    {
        test::TestDatabase d(QStringLiteral("semester"));
        QVERIFY(d.isValid());
        QVERIFY(d.exec(QStringLiteral("INSERT INTO epi (Codigo, Nome, Unidade, UnitBase) VALUES ('S1', 'LUVA', 'PAR', 2), ('S2', 'BOTA', 'PAR', 1)")));
        for (const char *day : {"2023-09-30", "2023-10-31", "2023-11-30", "2023-12-31", "2024-01-31", "2024-02-29"})
            QVERIFY(d.exec(QStringLiteral("INSERT INTO historicoenvios (Codigo, Tipo, Quantidade, Data) VALUES ('S1', 'E', 4, '%1')").arg(QString::fromLatin1(day))));
        QVERIFY(d.exec(QStringLiteral("INSERT INTO aenviarepi (Codigo, Quantidade, DataCriacao) VALUES ('S1', 2, '2023-12-01')")));
        QVERIFY(d.exec(QStringLiteral("INSERT INTO emprestimos (Codigo, Tipo, Quantidade, DataEntrega) VALUES ('S1', 'E', 1, '2024-01-01')")));
        // A transfer's date is kept here and its item and quantity in transferencia; the number 7
        // joins the two, and the date puts the unit in January.
        QVERIFY(d.exec(QStringLiteral("INSERT INTO regtransfere (Numero, Data) VALUES (7, '2024-01-15')")));
        QVERIFY(d.exec(QStringLiteral("INSERT INTO transferencia (Numero, Codigo, Tipo, Qtdade) VALUES (7, 'S1', 'E', 1)")));
        // The 99 units fall one day before the period, which starts on 01/09/2023. If they slipped
        // in, September would show 103 and not 4.
        QVERIFY(d.exec(QStringLiteral("INSERT INTO historicoenvios (Codigo, Tipo, Quantidade, Data) VALUES ('S1', 'E', 10, '2024-03-01'), ('S1', 'E', 99, '2023-08-31')")));
        QVERIFY(d.exec(QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('S1', 'A', 8)")));
        Criteria c = epis();
        c.semester = true;
        // Index 0 is the month of the given date and index 6 the oldest. Starting from the 31st
        // also tries the step back into shorter months: index 1 must be February, not March again.
        c.months = fmt::monthWindows(QDate(2024, 3, 31));
        // Reaches from the first day of the oldest month to the last day of the reference month,
        // so that the seven buckets are covered by a single period.
        c.period = {true, c.months.at(6).first, c.months.at(0).last};
        QCOMPARE(c.period.from, QDate(2023, 9, 1));
        QCOMPARE(c.months.at(1).heading, QStringLiteral("FEV/2024"));
        MovementSummary s;
        QString error;
        QVERIFY2(s.addCompany(d.db(), QStringLiteral("X"), c, &error), qPrintable(error));
        const QVector<SemesterRow> rows = s.semesterSorted();
        QCOMPARE(rows.size(), 2);
        // The rows are sorted by name and not by code, so BOTA (S2) comes before LUVA (S1).
        const SemesterRow &bota = rows.at(0), &luva = rows.at(1);
        QCOMPARE(luva.codigo, QStringLiteral("S1"));
        // [0] March, [1] February … [6] September; January adds a loan and a transfer, December a pending row.
        const std::array<double, 7> expected{10, 4, 4 + 1 + 1, 4 + 2, 4, 4, 4};
        for (int k = 0; k < 7; ++k)
            QCOMPARE(luva.mes[k], expected[k]);
        QCOMPARE(luva.estoque, 8.0);
        QCOMPARE(luva.vlUnitario, 2.0);
        QCOMPARE(bota.media(), 0.0);
        QCOMPARE(bota.mes[0], 0.0);
        // 6 units in each month before: average 6.00.
        SemesterRow six;
        // The reference month stays out of the average: 36 / 6 = 6, whereas taking in the 10 would
        // give 46 / 7, about 6.57.
        six.mes = {10, 6, 6, 6, 6, 6, 6};
        QCOMPARE(six.media(), 6.0);
        // The sheet takes the buckets oldest first.
        const ResultTable t = semesterTable(rows);
        // The sheet turns the order of mes round: column 6, "mes6", is the oldest month, mes[6],
        // and column 12, "No Mês", is mes[0]. For LUVA that means 4 and 10.
        QCOMPARE(t.headings.mid(6, 8), (QStringList{"mes6", "mes5", "mes4", "mes3", "mes2", "mes1", "No Mês", "Estoque"}));
        QCOMPARE(t.rows.at(1).at(6).toDouble(), 4.0);
        QCOMPARE(t.rows.at(1).at(12).toDouble(), 10.0);
    }

private:
    // Both databases are created together with the test object, before initTestCase() runs, so
    // that is where their validity is checked.
    test::TestDatabase m_a{QStringLiteral("a")};
    test::TestDatabase m_b{QStringLiteral("b")};
};

QTEST_MAIN(TestConsoleCurves)
#include "test_consolecurves.moc"
