// The purchase history against the real database: the one SELECT of the filters,
// page by page, the reports and the export's rounding.
#include "data/Db.h"
#include "platform/report/Renderer.h"
#include "shell/session/Session.h"
#include "stock/history/PurchaseHistory.h"
#include "stock/history/PurchaseHistoryWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace tav;

// Checks the purchase history through the list model, the prepared report, the export table and
// the window, all over one shared set of aquisicoes rows. A test starts from all(), changes the
// inputs it cares about, lets PurchaseHistory produce the lines and compares them with the
// invoices, names or counters it expects. The database is built once and no test removes what it
// adds, so the order of the slots matters: pagesAndWindow inserts 250 more lines and has to stay
// last, since the tests before it expect exact lines.
class TestPurchaseHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // QVERIFY2 returns from this helper only, so a failing statement marks the test as failed
    // while the caller goes on to its next line.
    void run(const QString &sql)
    {
        db::Query q(tdb->db());
        QVERIFY2(q.run(sql), qPrintable(q.lastError().text() + sql));
    }
    // Covers the whole of 2026 and leaves the other inputs at their defaults, which select tool
    // lines; periodAndEpis has to switch ferramentas off to reach the EPI line.
    HistoryInputs all()
    {
        HistoryInputs in;
        in.de = QDate(2026, 1, 1);
        in.ate = QDate(2026, 12, 31);
        return in;
    }
    QStringList items(PurchaseListModel &m, const QString &field = QStringLiteral("Item"))
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.value(r, field).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // The names sort the other way round from the codes, so a list grouped by supplier shows
        // whether it follows Nome: Abc Ferramentas (00002) comes before Ferragens Sul (00001).
        run("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Ferragens Sul'), ('00002', 'Abc Ferramentas')");
        run("INSERT INTO itens (Codigo, Nome, Localizacao, TipoMaterial) VALUES ('00000012', 'Martelo', 'A', 'Aço'), "
            "('00000120', 'Serrote', 'B', 'Aço'), ('00000013', 'Alicate', 'A', 'Aço')");
        // Same code as the tool Martelo on purpose: only Tipo tells which catalogue a line belongs
        // to, and the EPI test looks for the name Luva.
        run("INSERT INTO epi (Codigo, Nome) VALUES ('00000012', 'Luva')");
        // Under all() only invoices 100, 101 and 103 are left. The first two sit exactly on the
        // bounds of the period, 102 falls one day after it, and each of the others breaks one
        // condition.
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, ValUnitario, Contrato) VALUES "
            "(1, '100', '2026-01-01', '00001', '00000012', 'F', 2.5, 10, 'CT-1'), "
            "(2, '101', '2026-12-31', '00002', '00000120', 'F', 3.5, 4, 'CT-2'), "
            "(3, '102', '2027-01-01', '00001', '00000013', 'F', 1, 1, NULL), "
            "(4, '103', '2026-06-01', '00001', '00000013', 'F', 1, 1, NULL), "
            "(5, '104', '2026-06-01', '99999', '00000013', 'F', 1, 1, NULL), "   // supplier not registered
            "(6, '105', '2026-06-01', '00001', '00000099', 'F', 1, 1, NULL), "   // item not in the catalogue
            "(7, '106', '2026-06-01', '00001', '00000012', 'E', 1, 1, NULL), "   // an EPI line
            "(8, '107', '1899-12-31', '00001', '00000012', 'F', 1, 1, NULL)");
    }
    void cleanupTestCase() { tdb.reset(); }

    void filters_data()
    {
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("contrato");
        QTest::addColumn<QString>("local");
        QTest::addColumn<bool>("agrupada");
        QTest::addColumn<QStringList>("notas");
        QTest::newRow("all, by supplier then date") << "" << "" << "" << "Todas as localizações" << true
                                                    << QStringList{"101", "100", "103"};
        QTest::newRow("plain list by invoice") << "" << "" << "" << "Todas" << false << QStringList{"100", "101", "103"};
        // The code is matched anywhere in the text: 00000012 and 00000120 both contain 12,
        // 00000013 does not.
        QTest::newRow("12 is contained") << "" << "12" << "" << "Todas" << false << QStringList{"100", "101"};
        QTest::newRow("supplier in any case") << "sul" << "" << "" << "Todas" << false << QStringList{"100", "103"};
        QTest::newRow("contract") << "" << "" << "ct-2" << "Todas" << false << QStringList{"101"};
        // The location compared is the one in the item's catalogue row, as the purchase lines are
        // inserted without any. Martelo and Alicate are kept at A, which gives invoices 100 and
        // 103.
        QTest::newRow("default location") << "" << "" << "" << "A" << false << QStringList{"100", "103"};
        QTest::newRow("text not trimmed") << "sul " << "" << "" << "Todas" << false << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, fornecedor);
        QFETCH(QString, item);
        QFETCH(QString, contrato);
        QFETCH(QString, local);
        QFETCH(bool, agrupada);
        QFETCH(QStringList, notas);
        HistoryInputs in = all();
        in.fornecedor = fornecedor;
        in.codigoItem = item;
        in.contrato = contrato;
        in.local = local;
        in.agrupada = agrupada;
        PurchaseHistory h(tdb->db());
        PurchaseListModel m;
        h.gerar(in, &m);
        QCOMPARE(items(m, QStringLiteral("NotaFiscal")), notas);
        // The report gets the same inputs as the grid and must hold as many lines, so a filter
        // applied to only one of them fails here.
        report::PreparedReport pr(h.relatorio(in));
        QCOMPARE(pr.rowCount(0), qint64(notas.size()));
    }

    void periodAndEpis()
    {
        PurchaseHistory h(tdb->db());
        const auto [de, ate] = h.periodo();
        QCOMPARE(de, QDate(2026, 1, 1)); // 1899 is left out
        QCOMPARE(ate, QDate(2027, 1, 1));
        HistoryInputs in = all();
        in.ferramentas = false;
        PurchaseListModel m;
        h.gerar(in, &m);
        QCOMPARE(items(m, QStringLiteral("NomeItem")), QStringList{"Luva"});
        // Both bounds included.
        in = all();
        // A period of a single day still finds the line dated on that day.
        in.de = in.ate = QDate(2026, 12, 31);
        h.gerar(in, &m);
        QCOMPARE(items(m, QStringLiteral("NotaFiscal")), QStringList{"101"});
    }

    void exportRoundsHalvesToEven()
    {
        PurchaseHistory h(tdb->db());
        HistoryInputs in = all();
        in.agrupada = false;
        sheet::ExportTable t = h.planilha(in, QStringLiteral("Empresa"));
        QCOMPARE(t.headings.size(), 12);
        QVector<QVariant> v;
        QList<double> qty;
        while (t.next(v))
            qty << v[10].toDouble();
        // In invoice order the stored quantities are 2.5, 3.5 and 1. Both halves go to the even
        // neighbour, 2 and 4, where rounding halves up would give 3 and 4.
        QCOMPARE(qty, (QList<double>{2, 4, 1}));
        for (double x : {0.5, 1.5, -2.5})
            QCOMPARE(PurchaseHistory::arredondaQtdade(x), x == 0.5 ? 0.0 : x == 1.5 ? 2.0 : -2.0);
    }

    void pagesAndWindow()
    {
        // More lines than a page: the grid fetches the rest as it scrolls.
        QString values;
        // The counters start at 1000 to stay clear of the fixture's 1 to 8. All 250 lines share
        // supplier, date and item, so the grouped order has to settle many ties the same way on
        // each page.
        for (int i = 0; i < 250; ++i)
            values += QStringLiteral("%1(%2, 'P%3', '2026-03-01', '00002', '00000120', 'F', 1, 1)")
                          .arg(i ? QStringLiteral(", ") : QString()).arg(1000 + i).arg(i, 4, 10, QLatin1Char('0'));
        run(QStringLiteral("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, ValUnitario) VALUES ") + values);
        PurchaseHistory h(tdb->db());
        PurchaseListModel m;
        h.gerar(all(), &m);
        QCOMPARE(m.rowCount(), PurchaseListModel::kPage);
        while (m.canFetchMore({}))
            m.fetchMore({});
        // The 250 new lines plus invoices 100, 101 and 103.
        QCOMPARE(m.rowCount(), 253);
        // Page by page, the list holds the same lines in the same order as the whole
        // statement the report reads, in both orders and with the catalogue filters.
        for (const bool agrupada : {true, false}) {
            for (const QString &tm : {QStringLiteral("Todos os tipos de material"), QStringLiteral("Aço")}) {
                HistoryInputs in = all();
                in.agrupada = agrupada;
                in.tipoMaterial = tm;
                // Every tool in the fixture is of type Aço, so location B does the narrowing: only
                // Serrote is kept there, which leaves the 250 new lines and invoice 101, 251 in
                // all.
                in.local = tm == QLatin1String("Aço") ? QStringLiteral("B") : in.local;
                h.gerar(in, &m);
                while (m.canFetchMore({}))
                    m.fetchMore({});
                QStringList paged, whole;
                for (int r = 0; r < m.rowCount(); ++r)
                    paged << m.value(r, QStringLiteral("Contador")).toString();
                report::PreparedReport pr(h.relatorio(in));
                const int c = pr.fieldIndex(0).value(QStringLiteral("Contador"));
                pr.forEachRow(0, [&](const report::Values &v) {
                    whole << v.at(c).toString();
                    return true;
                });
                QCOMPARE(paged, whole);
                QCOMPARE(paged.size(), tm == QLatin1String("Aço") ? 251 : 253);
            }
        }

        test::ScriptedPrompt prompt;
        PurchaseHistoryWindow w(tdb->db());
        w.findChild<QLineEdit *>(QStringLiteral("edItem"))->setText(QStringLiteral("0000001"));
        // The window is read straight after setText, so the edit itself must refresh the list. Its
        // period reaches past 2026, as invoice 102 of 2027-01-01 counts next to 100 and 103.
        QCOMPARE(w.model()->rowCount(), 3); // 00000012 and 00000013 twice, within the period shown
        // Writes a picture of the window and a PDF of the report only when the variable names a
        // folder; an ordinary run skips this.
        if (const QString shots = qEnvironmentVariable("TAVELMOR_SHOTS"); !shots.isEmpty()) {
            w.show();
            w.grab().save(shots + QStringLiteral("/tform33.png"));
            report::Report r = h.relatorio(w.inputs());
            r.header = reporting::montaCabecalho(tdb->db(), PurchaseHistory::chaveRelatorio(true), session());
            report::savePdf(report::PreparedReport(std::move(r)), shots + QStringLiteral("/historico33.pdf"));
        }
    }
};

// The window is a widget, so this test needs the main function that creates a full application
// object.
QTEST_MAIN(TestPurchaseHistory)
#include "test_purchasehistory.moc"
