// The purchase reports' statements. Items per supplier: "Tudo" keeps two identical lines of one invoice (the supplier's
// total agrees with the one-kind list), "Não cadastrado" for a code outside its
// kind's catalogue, the supplier by exact name (no match: no line), the period, a
// misc line without supplier left out, and the order by supplier name then code or
// item name, two suppliers of one name interleaving. Last purchases: an item never
// bought, undated lines, a tie on the date, the exact filters. Purchases against
// deliveries: lines summed per item, codes outside the catalogue ignored, deliveries
// only on request, blank dates. EPIs acquired: an empty-text CA kept, an EPI
// without lines absent, two EPIs of one name together. CA expiry: a custody row
// with two purchase lines once, with the newer (on one date the later recorded); a CA no purchase carries left out;
// stock 0 left out; day-zero validities listed without a period.
#include "reports/stock/core/CaExpiry.h"
#include "reports/stock/core/EpiPurchases.h"
#include "reports/stock/core/LastPurchases.h"
#include "reports/stock/core/PurchasesDeliveries.h"
#include "reports/stock/core/SupplierPurchases.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace tav;
using namespace tav::stockreports;

// All slots read one database that initTestCase fills, and no slot inserts rows of its own, so a
// row added there can change the counts expected in several tests. The periods keep the cases
// apart: supplier lines with a named supplier fall in January and February 2024, last purchases
// and deliveries in April and May 2024, EPIs acquired and CA purchases in 2023.
class TestPurchaseReports : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

    // Runs the items-per-supplier statement for one filter and hands back its rows. A failure is
    // not fatal here: it is logged as a warning, and the caller gets whatever rows were filled, so
    // it is the caller's comparison that fails.
    reporting::Linhas build(const FiltroItensFornecedor &f)
    {
        reporting::Linhas rows;
        reporting::ReportBuild b(m_db->db());
        // Both results are taken before either is tested. With the two calls inside the condition,
        // a false from monta would short-circuit the || and termina would not run.
        const bool made = ItensFornecedor::monta(b, f, &rows);
        const bool done = b.termina();
        if (!made || !done)
            qWarning() << b.erro();
        return rows;
    }
    // One field of every row as text, in row order, so a single comparison against a list checks
    // the values and the sorting together. A null value comes out as empty text.
    static QStringList column(const reporting::Linhas &rows, const QString &campo)
    {
        QStringList out;
        for (int i = 0; i < rows.size(); ++i)
            out << rows.valor(i, campo).toString();
        return out;
    }
    // Adds up the rows' "Total" field. Two identical lines count twice, which is what
    // identicalLinesKept relies on.
    static double total(const reporting::Linhas &rows)
    {
        double t = 0;
        for (int i = 0; i < rows.size(); ++i)
            t += rows.valor(i, QStringLiteral("Total")).toDouble();
        return t;
    }

private slots:
    // QtTest runs this once before the other slots, and does not run them if a check in here
    // fails.
    void initTestCase()
    {
        m_db = new test::TestDatabase(QStringLiteral("supplierpurch"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // The statements run in this order, and the order of lines within an INSERT matters too:
        // the ties on one date (00000020 on 2024-05-01, 00000042 on 2023-05-01) are decided by
        // which line was recorded later. Code 00000001 is a tool and also a misc item, so a name
        // looked up in the wrong catalogue shows up in the results.
        const QStringList sql = {
            "INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Zeta'), ('00002', 'Acme'), ('00003', 'Acme')",
            "INSERT INTO itens (Codigo, Nome) VALUES ('00000001', 'Martelo'), ('00000003', 'Alicate')",
            "INSERT INTO epi (Codigo, Nome) VALUES ('00000002', 'Luva'), ('00000009', 'Bota')",
            "INSERT INTO insumos (Codigo, Nome) VALUES ('00000001', 'Pilha')",
            // Two identical tool lines of one invoice; a tool code only the EPIs have.
            "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, Fornecedor, NotaFiscal) VALUES "
            "('00000001', 'F', '2024-01-05', 2, 10, '00001', 'NF1'), ('00000001', 'F', '2024-01-05', 2, 10, '00001', 'NF1'), "
            "('00000009', 'F', '2024-01-06', 1, 5, '00001', 'NF2'), "
            "('00000002', 'E', '2024-02-01', 3, 4, '00002', 'NF3'), ('00000003', 'F', '2024-02-02', 1, 7, '00003', 'NF4'), "
            "('00000001', 'F', '2024-02-03', 1, 1, '00002', 'NF5'), ('00000001', 'F', '2024-03-01', 1, 9, NULL, 'NF6')",
            "INSERT INTO comprainsumos (Codigo, Data, Quantidade, ValUnitario, Fornecedor, NotaFiscal) VALUES "
            "('00000001', '2024-01-07', 5, 2, '00001', 'NF7'), ('00000001', '2024-01-08', 5, 2, NULL, 'NF8'), "
            "('00000077', '2024-01-09', 1, 3, '00002', 'NF9')",
            // Last purchases of EPIs: a tie on the date (the later line wins), undated
            // lines only, never bought; material and location as typed.
            "INSERT INTO epi (Codigo, Nome, TipoMaterial, Localizacao) VALUES "
            "('00000020', 'Capacete', 'Couro', 'A1'), ('00000021', 'Mascara', 'couro', 'A1'), "
            "('00000022', 'Avental', 'Couro', 'B2')",
            "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, Fornecedor) VALUES "
            "('00000020', 'E', '2024-04-01', 1, 8, '00001'), ('00000020', 'E', '2024-05-01', 1, 11, '00002'), "
            "('00000020', 'E', '2024-05-01', 1, 12, '00001'), ('00000021', 'E', NULL, 1, 6, '00002'), "
            "('00000021', 'E', '1900-01-01', 1, 7, '00002'), ('00000098', 'E', '2024-05-02', 4, 1, '00002')",
            "INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Quantidade, NumeroTermo) VALUES "
            "('1', '00000020', 'E', '2024-05-03', 1, 1), ('1', '00000022', 'E', '2024-05-03', 2, 1), "
            "('1', '00000099', 'E', '2024-05-03', 5, 1), ('1', '00000020', 'F', '2024-05-03', 9, 1)",
            "INSERT INTO epi (Codigo, Nome, Localizacao, Quantidade) VALUES ('00000031', 'Protetor', 'A1', 0), "
            "('00000030', 'Protetor', 'B2', 1), ('00000032', 'Abafador', 'A1', 0)",
            "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, CA, Dataca, Fabricante) VALUES "
            "('00000031', 'E', '2023-03-01', 2, 1, '', NULL, 'Fab A'), ('00000031', 'E', '2023-02-01', 2, 1, NULL, NULL, 'Fab B'), "
            "('00000030', 'E', '2023-04-01', 1, 1, '555', '2025-01-01', 'Fab C'), ('00000032', 'F', '2023-04-01', 1, 1, '9', NULL, 'X')",
            "INSERT INTO epi (Codigo, Nome, Quantidade, CA, Fabricante) VALUES ('00000040', 'Respirador', 3, 'CA1', 'Fab E'), "
            "('00000041', 'Luva X', 0, 'CA2', 'Fab F')",
            "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, CA, Dataca, Fabricante) VALUES "
            "('00000040', 'E', '2023-06-01', 1, 'CA1', '2026-06-01', 'Nova'), "
            "('00000040', 'E', '2023-01-01', 1, 'CA1', '2026-01-01', 'Velha'), "
            "('00000041', 'E', '2023-01-01', 1, 'CA2', '2026-03-01', 'Fab G')",
            "INSERT INTO envioepi (Matricula, Codigo, CA, Data, DtVenceCA, NumeroResp) VALUES "
            "('1', '00000040', 'CA1', '2024-01-01', '2026-06-15', 7), ('1', '00000041', 'CA2', '2024-01-02', '2026-03-01', 8), "
            "('1', '00000040', 'CA9', '2024-01-03', '2026-01-10', 9), ('1', '00000040', 'CA1', '2024-01-04', '1899-12-30', 10), "
            "('1', '00000040', 'CA1', '2024-01-05', NULL, 11)",
            // Two lines of one date (the later recorded wins) and an undated one, which
            // never counts as newer.
            "INSERT INTO epi (Codigo, Nome, Quantidade, CA) VALUES ('00000042', 'Filtro', 0, 'CA3')",
            "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, CA, Dataca, Fabricante) VALUES "
            "('00000042', 'E', '2023-05-01', 1, 'CA3', '2027-01-01', 'Primeira'), "
            "('00000042', 'E', '2023-05-01', 1, 'CA3', '2027-02-01', 'Segunda'), "
            "('00000042', 'E', NULL, 1, 'CA3', '2027-03-01', 'Sem data')",
            "INSERT INTO envioepi (Matricula, Codigo, CA, Data, DtVenceCA, NumeroResp) VALUES "
            "('1', '00000042', 'CA3', '2024-01-06', '2026-04-01', 12)",
        };
        // Stops at the first statement that fails and prints its text, so a changed schema is
        // reported as such and not as wrong counts further on.
        for (const QString &s : sql)
            QVERIFY2(m_db->exec(s), qPrintable(s));
    }
    // Runs after the last slot. The ReportBuild objects are locals of the functions using them, so
    // none still holds the connection when the database goes.
    void cleanupTestCase() { delete m_db; }

    // The supplier Zeta's lines and total by kind: both identical lines every time.
    void identicalLinesKept_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<double>("total");
        // Zeta's tool lines are 2 x 10 twice, both from NF1, and 1 x 5 for the code outside the
        // tool catalogue: 20 + 20 + 5 = 45 on three lines. Merging the identical pair would give
        // two lines and 25.
        QTest::newRow("tools") << int(FiltroItensFornecedor::Ferramentas) << 3 << 45.0;
        // One misc purchase, 5 x 2 = 10. The same item bought on the 8th has no supplier and so is
        // not Zeta's.
        QTest::newRow("misc items") << int(FiltroItensFornecedor::Diversos) << 1 << 10.0;
        // The two kinds above together: 3 + 1 lines, 45 + 10 = 55. Zeta has no EPI line in the
        // quarter, so the third kind adds nothing.
        QTest::newRow("everything") << int(FiltroItensFornecedor::Tudo) << 4 << 55.0;
    }
    void identicalLinesKept()
    {
        QFETCH(int, tipo);
        QFETCH(int, linhas);
        QFETCH(double, total);
        FiltroItensFornecedor f;
        // The kind travels through the data table as an int and is cast back to the enum here.
        f.tipo = FiltroItensFornecedor::Tipo(tipo);
        // The filter holds a supplier code, not a name, so the name is resolved first. Leaving the
        // field unset means every supplier, as namesAndOrder does.
        f.fornecedor = ItensFornecedor::codigoFornecedor(m_db->db(), QStringLiteral("Zeta"));
        QCOMPARE(*f.fornecedor, QStringLiteral("00001"));
        // Zeta also sold EPI 00000020 on 2024-04-01 for 8 and on 2024-05-01 for 12. Without the
        // period those two lines would join the "everything" case and spoil its count and total.
        f.todoPeriodo = false; // the first quarter's lines
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 3, 31);
        const reporting::Linhas rows = build(f);
        QCOMPARE(rows.size(), linhas);
        // The class name is needed because the local variable total, declared by QFETCH, hides the
        // member function of that name.
        QCOMPARE(TestPurchaseReports::total(rows), total);
    }

    void namesAndOrder()
    {
        // Kind, supplier and sorting stay at their defaults, which give all three kinds, every
        // supplier and the order by code.
        FiltroItensFornecedor f;
        f.todoPeriodo = false; // the first quarter's lines
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 3, 31);
        reporting::Linhas rows = build(f);
        // Acme 00002 and 00003 interleave by item code; the line without supplier is out.
        QCOMPARE(column(rows, QStringLiteral("Fornecedor")),
                 (QStringList{"00002", "00002", "00003", "00002", "00001", "00001", "00001", "00001"}));
        // The name comes from the catalogue of the line's own kind: 00000001 is Martelo when
        // bought as a tool and Pilha when bought as a misc item. 00000009 is an EPI, Bota, but was
        // bought here as a tool, so it counts as not registered.
        QCOMPARE(column(rows, QStringLiteral("Codigo")),
                 (QStringList{"00000001", "00000002", "00000003", "00000077", "00000001", "00000001", "00000001",
                              "00000009"}));
        QCOMPARE(column(rows, QStringLiteral("Nome")),
                 (QStringList{"Martelo", "Luva", "Alicate", "Não cadastrado", "Martelo", "Martelo", "Pilha",
                              "Não cadastrado"}));
        QCOMPARE(rows.valor(0, QStringLiteral("NomeFornece")).toString(), QStringLiteral("Acme"));
        // Row 0 is Acme 00002's Martelo, bought on 2024-02-03. Zeta's January lines of the same
        // tool have no influence on its date.
        QCOMPARE(rows.valor(0, QStringLiteral("UltData")).toDate(), QDate(2024, 2, 3));

        // By item name the supplier name still sorts first, so the first four rows remain the two
        // Acmes'. The "Não cadastrado" text takes part in the sort like any name and lands after
        // Martelo.
        f.porNome = true;
        rows = build(f);
        QCOMPARE(column(rows, QStringLiteral("Nome")).mid(0, 4),
                 (QStringList{"Alicate", "Luva", "Martelo", "Não cadastrado"}));

        // One kind: its lines whatever their supplier, the one without too.
        f.tipo = FiltroItensFornecedor::Ferramentas;
        // Six tool lines in the quarter: Zeta's three, Alicate from 00003, Martelo from 00002 and
        // the March line whose supplier is null. Asking for everything drops that last line;
        // asking for one kind keeps it.
        QCOMPARE(build(f).size(), 6);
    }

    void supplierAndPeriod_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("todoPeriodo");
        QTest::addColumn<int>("linhas");
        // From the 5th to the 31st: Zeta's three tool lines and its Pilha, plus Acme's
        // unregistered 00000077 on the 9th, make 5. The misc line of the 8th has no supplier and
        // stays out.
        QTest::newRow("every supplier, January") << QString() << false << 5;
        // "Acm" is the beginning of "Acme", so a prefix search would find lines here. An unknown
        // name must give nothing, and must not fall back to every supplier.
        QTest::newRow("a name nobody bears") << "Acm" << true << 0;
        // Both 00002 and 00003 are called Acme and the name resolves to 00002. Its seven lines are
        // six in aquisicoes and one in comprainsumos, among them the undated one and two whose
        // codes no catalogue has; 00003's Alicate is not counted.
        QTest::newRow("the first of two with the name") << "Acme" << true << 7;
        QTest::newRow("Zeta, January") << "Zeta" << false << 4;
    }
    void supplierAndPeriod()
    {
        QFETCH(QString, nome);
        QFETCH(bool, todoPeriodo);
        QFETCH(int, linhas);
        FiltroItensFornecedor f;
        // An empty name leaves the supplier unset, which is the "every supplier" case. It is not
        // looked up as a name.
        if (!nome.isEmpty())
            f.fornecedor = ItensFornecedor::codigoFornecedor(m_db->db(), nome);
        f.todoPeriodo = todoPeriodo;
        f.de = QDate(2024, 1, 5);
        f.ate = QDate(2024, 1, 31);
        QCOMPARE(build(f).size(), linhas);
    }

    // Empty material and location mean no filter, so every EPI is listed, bought or not. The five
    // rows looked at are one normal case, one EPI without EPI purchases, the tie, the undated
    // lines and the one never bought.
    void lastPurchase()
    {
        reporting::Linhas rows;
        reporting::ReportBuild b(m_db->db());
        QVERIFY(UltimaCompra::monta(b, itemkind::epis(), QString(), QString(), &rows));
        QVERIFY(b.termina());
        // Rows come by code, and the row numbers used below depend on that. The list is cut at
        // five because the EPIs of other tests, 00000030 onwards, follow.
        QCOMPARE(column(rows, QStringLiteral("Codigo")).mid(0, 5),
                 (QStringList{"00000002", "00000009", "00000020", "00000021", "00000022"}));
        // The tie on 01/05/2024: the line made last.
        QCOMPARE(rows.valor(2, QStringLiteral("Data")).toDate(), QDate(2024, 5, 1));
        // Both lines of that day are for one Capacete, Acme's at 11 recorded first and Zeta's at
        // 12 after it, so supplier and value are what show which line was chosen.
        QCOMPARE(rows.valor(2, QStringLiteral("fornecedor")).toString(), QStringLiteral("Zeta"));
        QCOMPARE(rows.valor(2, QStringLiteral("valor")).toDouble(), 12.0);
        // Lines dated up to 01/01/1900 show no date, their supplier and value all the same.
        QVERIFY(rows.valor(3, QStringLiteral("Data")).isNull());
        // Mascara has one line with a null date at 6 and one of 1900-01-01 at 7, both from Acme.
        // The supplier is therefore certain, while the value is checked just for being above zero.
        QCOMPARE(rows.valor(3, QStringLiteral("fornecedor")).toString(), QStringLiteral("Acme"));
        QVERIFY(rows.valor(3, QStringLiteral("valor")).toDouble() > 0);
        // Never bought.
        QVERIFY(rows.valor(4, QStringLiteral("Data")).isNull());
        QCOMPARE(rows.valor(4, QStringLiteral("fornecedor")).toString(), QString());
        QCOMPARE(rows.valor(4, QStringLiteral("valor")).toDouble(), 0.0);
    }

    void lastPurchaseFilters_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QStringList>("codigos");
        // Capacete and Avental are "Couro"; Mascara is "couro" and must not match, although many
        // database collations would treat the two as equal.
        QTest::newRow("material as typed") << "Couro" << QString() << QStringList{"00000020", "00000022"};
        QTest::newRow("another case is another material") << "couro" << QString() << QStringList{"00000021"};
        // Four EPIs are kept in A1, among them 00000032, which has no EPI purchase. The location
        // narrows the catalogue, so being bought is not a condition.
        QTest::newRow("location") << QString() << "A1" << QStringList{"00000020", "00000021", "00000031", "00000032"};
        // The two filters are combined with "and": Protetor 00000030 is also in B2 but has no
        // material, so Avental alone remains.
        QTest::newRow("both") << "Couro" << "B2" << QStringList{"00000022"};
        QTest::newRow("lower-case location") << QString() << "a1" << QStringList{};
    }
    void lastPurchaseFilters()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, local);
        QFETCH(QStringList, codigos);
        reporting::Linhas rows;
        reporting::ReportBuild b(m_db->db());
        QVERIFY(UltimaCompra::monta(b, itemkind::epis(), tipo, local, &rows));
        QCOMPARE(column(rows, QStringLiteral("Codigo")), codigos);
    }

    void purchasesDeliveries_data()
    {
        QTest::addColumn<bool>("somenteCompras");
        QTest::addColumn<bool>("porNome");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QStringList>("linhas"); // codigo compras vlcompras entregas vlentregas
        const QDate abril(2024, 4, 1), maio(2024, 5, 31);
        // Capacete's three lines sum to 8 + 11 + 12 = 31, the one of 1 April included, as the
        // period starts that day. Code 00000098 was bought in May but is in no catalogue. The two
        // zeros stand although deliveries exist, because they were not asked for.
        QTest::newRow("purchases only") << true << false << abril
                                        << QStringList{"00000020 3 31 0 0"};
        // Capacete's delivery at its last price, 12; Avental never bought.
        QTest::newRow("with deliveries") << false << false << abril
                                         << QStringList{"00000020 3 31 1 12", "00000022 0 0 2 0"};
        // Avental comes before Capacete by name, the reverse of the order by code. Capacete still
        // shows 1 delivered: the other delivery under its code, of 9, is of kind F and must not be
        // added.
        QTest::newRow("by name") << false << true << abril
                                 << QStringList{"00000022 0 0 2 0", "00000020 3 31 1 12"};
        // Stands for blank date fields, with both ends on 1899-12-30. Neither the null date nor
        // the one of 1900-01-01 falls on that day, so no item is listed.
        QTest::newRow("day zero") << false << false << QDate(1899, 12, 30) << QStringList{};
    }
    void purchasesDeliveries()
    {
        QFETCH(bool, somenteCompras);
        QFETCH(bool, porNome);
        QFETCH(QDate, de);
        QFETCH(QStringList, linhas);
        // The day-zero case needs the same day at both ends; the others run to the end of May
        // 2024.
        const QDate ate = de.year() == 1899 ? de : QDate(2024, 5, 31);
        reporting::Linhas rows;
        reporting::ReportBuild b(m_db->db());
        QVERIFY(ComprasEntregas::monta(b, itemkind::epis(), de, ate, somenteCompras, porNome, &rows));
        QStringList got;
        for (const report::Values &v : rows.linhas) {
            QStringList cells{v.value(0).toString()};
            for (int i = 2; i < 6; ++i)
                cells << QString::number(v.value(i).toDouble());
            got << cells.join(QLatin1Char(' '));
        }
        QCOMPARE(got, linhas);
    }

    void episAcquired_data()
    {
        QTest::addColumn<bool>("somenteComCa");
        QTest::addColumn<QString>("local");
        QTest::addColumn<bool>("todoPeriodo");
        QTest::addColumn<QStringList>("linhas"); // Codigo/Fabricante
        // Abafador's only line is a tool's: no row.
        QTest::newRow("all") << false << QString() << true
                             << QStringList{"00000030/Fab C", "00000031/Fab B", "00000031/Fab A"};
        // An empty CA text counts as having one and a null does not, so Fab A's line stays and Fab
        // B's goes.
        QTest::newRow("with a CA, an empty one too") << true << QString() << true
                                                     << QStringList{"00000030/Fab C", "00000031/Fab A"};
        // 00000030 and 00000031 are both called Protetor but are kept in different places, so the
        // location separates them.
        QTest::newRow("location") << false << "B2" << true << QStringList{"00000030/Fab C"};
        // The period ends on 2023-03-01, the very date of Fab A's line, so the last day is
        // included. Fab B's line of 1 February and Fab C's of 1 April fall outside.
        QTest::newRow("period") << false << QString() << false << QStringList{"00000031/Fab A"};
    }
    void episAcquired()
    {
        QFETCH(bool, somenteComCa);
        QFETCH(QString, local);
        QFETCH(bool, todoPeriodo);
        QFETCH(QStringList, linhas);
        FiltroEpisAdquiridos f;
        f.somenteComCa = somenteComCa;
        f.localizacao = local;
        f.todoPeriodo = todoPeriodo;
        f.de = QDate(2023, 2, 15);
        f.ate = QDate(2023, 3, 1);
        reporting::Linhas rows;
        reporting::ReportBuild b(m_db->db());
        QVERIFY(EpisAdquiridos::monta(b, f, &rows));
        // The report also lists EPIs bought for other tests, so the rows are narrowed to two
        // names. Abafador is one of them so that a row wrongly made from its tool purchase would
        // be seen.
        QStringList got;
        for (int i = 0; i < rows.size(); ++i)
            if (rows.valor(i, QStringLiteral("Nome")).toString() == QLatin1String("Protetor")
                || rows.valor(i, QStringLiteral("Nome")).toString() == QLatin1String("Abafador"))
                got << rows.valor(i, QStringLiteral("Codigo")).toString() + QLatin1Char('/')
                           + rows.valor(i, QStringLiteral("Fabricante")).toString();
        QCOMPARE(got, linhas);
        QCOMPARE(rows.campos.size(), 8);
    }

    void caExpiry_data()
    {
        QTest::addColumn<bool>("periodo");
        QTest::addColumn<QStringList>("custodia"); // term number / purchase validity / manufacturer
        QTest::addColumn<QStringList>("estoque");  // code / validity
        // Custody rows come by their own DtVenceCA: 1899-12-30, 2026-03-01, 2026-04-01,
        // 2026-06-15. Row 11, with a null validity, is left out. Row 8 appears although its EPI
        // has no stock, since stock matters to the second list alone, where 00000040 has a row for
        // each of its two validities.
        QTest::newRow("no period") << false
                                   << QStringList{"10/2026-06-01/Nova", "8/2026-03-01/Fab G", "12/2027-02-01/Segunda",
                                                  "7/2026-06-01/Nova"}
                                   << QStringList{"00000030/2025-01-01", "00000040/2026-01-01", "00000040/2026-06-01"};
        // The period is tested on the custody row's own validity, not on the printed one: row 12
        // expires on 2026-04-01 and is listed, though its purchase says 2027-02-01. In the stock
        // list the purchase's validity decides, so just 2026-06-01 remains.
        QTest::newRow("March to June 2026") << true
                                            << QStringList{"8/2026-03-01/Fab G", "12/2027-02-01/Segunda", "7/2026-06-01/Nova"}
                                            << QStringList{"00000040/2026-06-01"};
    }
    void caExpiry()
    {
        QFETCH(bool, periodo);
        QFETCH(QStringList, custodia);
        QFETCH(QStringList, estoque);
        reporting::Linhas c, e;
        reporting::ReportBuild b(m_db->db());
        // The dates are passed in both cases; with periodo false they have no effect, as the 1899
        // and 2025 validities in the first case show.
        QVERIFY(VencimentoCa::monta(b, periodo, QDate(2026, 3, 1), QDate(2026, 6, 30), &c, &e));
        QStringList got;
        for (int i = 0; i < c.size(); ++i)
            got << c.valor(i, QStringLiteral("NumeroResp")).toString() + QLatin1Char('/')
                       + c.valor(i, QStringLiteral("Dataca")).toDate().toString(Qt::ISODate) + QLatin1Char('/')
                       + c.valor(i, QStringLiteral("Fabricante")).toString();
        QCOMPARE(got, custodia);
        got.clear();
        for (int i = 0; i < e.size(); ++i)
            got << e.valor(i, QStringLiteral("Codigo")).toString() + QLatin1Char('/')
                       + e.valor(i, QStringLiteral("Dataca")).toDate().toString(Qt::ISODate);
        QCOMPARE(got, estoque);
        // The last stock row is Respirador in both cases. Its maker is the catalogue's, Fab E,
        // whereas the custody list takes the maker of the purchase, Nova.
        QCOMPARE(e.valor(e.size() - 1, QStringLiteral("Fabricante")).toString(), QStringLiteral("Fab E"));
    }
};

// No widget is used, so a core application without a GUI is enough. The moc file is included below
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestPurchaseReports)
#include "test_purchasereports.moc"
