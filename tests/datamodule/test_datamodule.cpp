/*
 * Exercises a data module and its datasets against a live SQL database: paging, calculated fields,
 * purchase prices, posting rules, master-detail links and location filtering. One database, one
 * module and one frozen date are set up once and shared by the test functions, so rows, cursor
 * positions and hooks carry over from one to the next. Qt Test runs them in declaration order, and
 * a few rely on that. The usual path is raw SQL that writes rows behind the module's back, a
 * refresh or locate that brings a dataset to them, then checks on the dataset and on the table
 * itself.
 */
#include "data/locations/LocationFilter.h"
#include "data/Db.h"
#include "data/module/Calculated.h"
#include "data/module/DataModule3.h"
#include "platform/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace tav;
using namespace tav::dm;

// Functions ending in _data supply the rows for the function of the same name without the suffix,
// which then runs once per row. Since the database is not rebuilt between rows, each function
// clears or avoids the keys it is about to reuse.
class TestDataModule : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    // Shared by the whole run. A second module exists just inside missingTableStopsTheOpening, on
    // its own database.
    DataModule3 *m_dm = nullptr;
    FixedClock *m_clock = nullptr;

    // Looks the dataset up by name in the shared module; the name is copied into a QString during
    // the call, so a pointer into a temporary is enough.
    Dataset *ds(const char *n) { return m_dm->dataset(QString::fromLatin1(n)); }
    bool exec(const QString &s) { return m_db->exec(s); }

private slots:
    // The order matters: the clock goes in first, the database must be valid before it is filled,
    // and the module is built on the database's connection last. A failed check here makes Qt Test
    // skip the test functions.
    void initTestCase()
    {
        // Expected ages, delays and validity dates below are worked out against 10 May 2024, so
        // changing this date breaks them. A requisition due on 20 May, for example, must show 10
        // days.
        m_clock = new FixedClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        Clock::install(m_clock);
        m_db = new test::TestDatabase();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // A large custody history, to see that nothing reads it whole.
        QVERIFY(exec("INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Data, Hora, Contrato) "
                     "SELECT seq, LPAD(seq MOD 997, 8, '0'), LPAD(seq MOD 31, 8, '0'), 'F', "
                     "DATE_ADD('2020-01-01', INTERVAL seq MOD 1500 DAY), '08:00', 'C1' FROM seq_1_to_100000"));
        m_dm = new DataModule3(m_db->db());
        QString err, failed;
        // Reset after the history insert, so the limit below covers the opening alone and not the
        // setup.
        db::resetStatementCount(m_db->db());
        QVERIFY2(m_dm->open(&err, &failed), qPrintable(failed + ": " + err));
        // Opening reads the schema once, no table rows.
        QVERIFY(db::statementCount(m_db->db()) <= 2);
    }
    void cleanupTestCase()
    {
        // The module goes before the database whose connection it was given, and the clock is
        // uninstalled before it is deleted, so the installed pointer does not outlive its object.
        delete m_dm;
        delete m_db;
        Clock::install(nullptr);
        delete m_clock;
    }

    // Must stay ahead of the tests that read through m_dm: it requires rowsFetched() to be 0 in
    // every dataset, which holds just after opening.
    void declaresEveryDataset()
    {
        // These totals change when a dataset is added to or removed from the module. 101 datasets
        // over 92 distinct tables means that some tables are served by more than one dataset.
        QCOMPARE(m_dm->datasets().size(), 101);
        QCOMPARE(DataModule3::current(), m_dm);
        QSet<QString> tables;
        int withMaster = 0;
        for (Dataset *d : m_dm->datasets()) {
            QVERIFY2(d->isOpen(), qPrintable(d->name()));
            // Lower case, so two spellings of one table name count as a single table.
            tables.insert(d->tableName().toLower());
            if (d->master())
                ++withMaster;
            QCOMPARE(d->rowsFetched(), 0);
        }
        QCOMPARE(tables.size(), 92);
        QCOMPARE(withMaster, 26);
        QVERIFY(m_dm->dataSource("DSEmpregado")->dataset() == ds("TblEmpregados"));
        QVERIFY(m_dm->dataSource("DsLocalizacao")->dataset() == ds("TblLocalizacao"));
        // The first and last names pin the declared order, which is also the order in which
        // opening proceeds, as the next test shows.
        QCOMPARE(m_dm->datasets().first()->name(), QString("TblEmpregados"));
        QCOMPARE(m_dm->datasets().last()->name(), QString("TblPropriet"));
        QCOMPARE(ds("TblRequisita")->field("DtEntrega")->heading, QString("Dt Prev Entrega"));
        QCOMPARE(ds("TblEmpregados")->field("CPF")->editMask, QString("###.###.###-##"));
        QCOMPARE(ds("TblAquisicao")->field("ValUnitario")->type, FieldType::Money);
    }

    // Opening goes through the datasets in declared order and stops at the first whose table does
    // not exist. It names that dataset in failed and the table in err, while a dataset opened
    // before the stop remains open.
    void missingTableStopsTheOpening()
    {
        test::TestDatabase bare(QStringLiteral("bare"), false);
        QVERIFY(bare.isValid());
        // TblEmpregados is declared first, so giving it a table lets the opening get past one
        // dataset before it fails on the next one without a table.
        QVERIFY(bare.exec("CREATE TABLE empregados (Matricula VARCHAR(8) NOT NULL PRIMARY KEY, Nome VARCHAR(60))"));
        DataModule3 dm(bare.db());
        QString err, failed;
        QVERIFY(!dm.open(&err, &failed));
        QCOMPARE(failed, QString("TblFornecedores")); // the first in the declared order that has no table
        QVERIFY(err.contains("fornecedores"));
        QVERIFY(dm.dataset("TblEmpregados")->isOpen());
    }

    void largeTableShowsOnePage()
    {
        // No earlier test reads this dataset, which is why the absolute rowsFetched() limit below
        // can be a single page out of 100,000 rows.
        Dataset *h = ds("TblHistoricoEnvios");
        DatasetModel model(h);
        // A new model reports no rows until fetchMore() is called, so creating one costs no page.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({}); // what a view does when it is shown
        QCOMPARE(model.rowCount(), h->pageSize());
        QVERIFY(h->rowsFetched() <= h->pageSize());
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 2 * h->pageSize());
        // In the declared order, the key last.
        QString prev;
        // Builds one sortable string per row. Contador is padded to 7 digits so that text order
        // equals number order, 0000009 before 0000010. The other order fields can be left out of
        // the string: two history rows share both Matricula and Data only if their seq differs by
        // 997 * 1500 = 1,495,500, more than the 100,000 rows inserted.
        for (int r = 0; r < model.rowCount(); ++r) {
            const QString k = h->valueAt(r, h->fieldIndex("Matricula")).toString() +
                              h->valueAt(r, h->fieldIndex("Data")).toDate().toString(Qt::ISODate) +
                              QString::number(h->valueAt(r, h->fieldIndex("Contador")).toInt()).rightJustified(7, '0');
            QVERIFY(k >= prev);
            prev = k;
        }
    }

    // Paging over an order with NULLs, duplicates and case/blank variants returns every
    // row once, in the server's order.
    void keysetPagingIsComplete()
    {
        // Emptied first, because the expected list below is read from the whole table.
        QVERIFY(exec("DELETE FROM ferramentasdep"));
        QStringList values = {"NULL", "'a'", "'A'", "'b'", "'b '", "'c'", "NULL", "'á'", "'d'"};
        // Cycles through the nine values for 23 rows. NULL stands at positions 0 and 6, so it
        // lands on rows 0, 6, 9, 15 and 18: five NULLs, more than a page of 4. As the server sorts
        // NULL first, the first page boundary falls inside the run of NULLs, where a plain
        // "greater than the last value" condition would lose rows.
        for (int i = 0; i < 23; ++i)
            QVERIFY(exec(QString("INSERT INTO ferramentasdep (Matricula) VALUES (%1)").arg(values[i % values.size()])));
        Dataset d(m_db->db(), "paging", "ferramentasdep");
        // Matricula repeats, so it cannot mark a position by itself. The rid column, checked below
        // as the table's key, breaks the ties, which is why the reference query sorts by Matricula
        // and then rid.
        d.setOrder({"Matricula"});
        d.setPageSize(4);
        QVERIFY(d.open());
        QVERIFY(d.tableInfo().keyIsRid);
        QList<qint64> seen;
        QVERIFY(d.first());
        do {
            seen << d.value("rid").toLongLong();
        } while (d.next());
        QSqlQuery q(m_db->db());
        QVERIFY(q.exec("SELECT rid FROM ferramentasdep ORDER BY Matricula, rid"));
        QList<qint64> expected;
        while (q.next())
            expected << q.value(0).toLongLong();
        // Compares the whole sequence, so a skipped row, a repeated row and a swapped pair all
        // fail.
        QCOMPARE(seen, expected);
        // And back again, across pages loaded before the window.
        QVERIFY(d.locate({"rid"}, {expected.last()}));
        // prior() walks from the last row to the first, and prepending turns that into forward
        // order, so the same expected list serves both directions.
        QList<qint64> back;
        do {
            back.prepend(d.value("rid").toLongLong());
        } while (d.prior());
        QCOMPARE(back, expected);
    }

    // Guards against one query per row: a page of 50 rows with looked-up names must not cost 50
    // extra statements. The limits are upper bounds, so a cheaper way of reading still passes.
    void custodyPageCostsFewStatements()
    {
        QVERIFY(exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001', 'Ana', 'E')"));
        QVERIFY(exec("INSERT INTO itens (Codigo, Nome, VidaUtil, Consumivel) VALUES ('F0000001', 'Chave', 30, 'S')"));
        // Sixty deliveries, more than the page of 50. Row i was delivered i days before the frozen
        // date, so i = 60 is the oldest and must come first on the page.
        for (int i = 1; i <= 60; ++i)
            QVERIFY(exec(QString("INSERT INTO envioferramenta (contador, Matricula, Codigo, Data, Hora, Patrimonio, VidaUtil) "
                                 "VALUES (%1, '00000001', 'F0000001', DATE_SUB('2024-05-10', INTERVAL %1 DAY), '08:00', 'P%1', 30)")
                             .arg(i)));
        Dataset *e = ds("TblEnvioFerramentas");
        // The rows were inserted by raw SQL, so the dataset is refreshed before the counter is
        // reset; what the refresh itself costs is not part of the limit.
        e->refresh();
        db::resetStatementCount(m_db->db());
        DatasetModel model(e);
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 50);
        // One statement for the page, at most three for its calculated fields.
        QVERIFY2(db::statementCount(m_db->db()) <= 4, qPrintable(QString::number(db::statementCount(m_db->db()))));
        QCOMPARE(e->valueAt(0, e->fieldIndex("nome")).toString(), QString("Ana"));
        QCOMPARE(e->valueAt(0, e->fieldIndex("nomeferramenta")).toString(), QString("Chave"));
        QCOMPARE(e->valueAt(0, e->fieldIndex("consumivel")).toString(), QString("S"));
        // The oldest first: delivered 60 days ago with a life of 30.
        QCOMPARE(e->valueAt(0, e->fieldIndex("VidaUso")).toInt(), 60);
        // Life left is 30 - 60 = -30: it goes below zero once the item has outlived its term, and
        // is not cut off at 0.
        QCOMPARE(e->valueAt(0, e->fieldIndex("VidaResta")).toInt(), -30);
        // A catalogue page: its figures and last purchases in one statement.
        for (int i = 0; i < 60; ++i)
            QVERIFY(exec(QString("INSERT INTO itens (Codigo, Nome, Quantidade) VALUES ('G%1', 'g', 1)").arg(i, 7, 10, QChar('0'))));
        Dataset *itens = ds("Tblitens");
        // Closed and reopened before the counter is reset, so the page is read anew and the limit
        // of two covers the page and its calculated figures, not the opening.
        itens->close();
        QVERIFY(itens->open());
        db::resetStatementCount(m_db->db());
        DatasetModel cat(itens);
        cat.fetchMore({});
        QCOMPARE(cat.rowCount(), 50);
        QVERIFY2(db::statementCount(m_db->db()) <= 2, qPrintable(QString::number(db::statementCount(m_db->db()))));
    }

    // setup holds SQL statements separated by semicolons, dataset and field say where to look, and
    // expected is the value on the dataset's current row. An invalid QVariant() means that the
    // field must be empty, which is not the same as 0.
    void calculatedFields_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        const QString tool = "INSERT INTO itens (Codigo, Nome, Quantidade, QuantEnviada, QuantTransfere, QuantAquisicao, "
                             "QuantDevolve, QuantIrrecuperavel, QuantEmprestado, EstoqueMinimo, UnitBase) VALUES ";
        QTest::newRow("Saldo left to right") << tool + "('K1', 'x', 10, 3, 0, 12, 2, 1, 0, 0, 0)" << "Tblitens" << "Saldo" << QVariant(0.0);
        // Repor is the amount needed to get back to the minimum: a stock of 3 with a minimum of 5
        // gives 5 - 3 = 2, while a stock equal to the minimum gives an empty field, not 0.
        QTest::newRow("Repor equal minimum") << tool + "('K1', 'x', 5, 0, 0, 0, 0, 0, 0, 5, 0)" << "Tblitens" << "Repor" << QVariant();
        QTest::newRow("Repor below minimum") << tool + "('K1', 'x', 3, 0, 0, 0, 0, 0, 0, 5, 0)" << "Tblitens" << "Repor" << QVariant(2.0);
        const QString buys = "; INSERT INTO aquisicoes (Contador, Item, Tipo, Data, ValUnitario, NotaFiscal) VALUES "
                             "(1, 'K1', 'F', '2023-01-01', 4, 'N1'), (2, 'K1', 'F', '2024-02-01', 6, 'N2'), (3, 'K1', 'F', NULL, 9, 'N3')";
        QTest::newRow("last purchase price") << tool + "('K1', 'x', 1, 0, 0, 0, 0, 0, 0, 0, 0)" + buys << "Tblitens" << "UltimoValor" << QVariant(6.0);
        QTest::newRow("last purchase invoice") << tool + "('K1', 'x', 1, 0, 0, 0, 0, 0, 0, 0, 0)" + buys << "Tblitens" << "NF_U" << QVariant("N2");
        // A UnitBase above zero replaces the purchase price of 6, and Total uses it as well: 2 *
        // 7.5 = 15.
        QTest::newRow("UnitBase wins") << tool + "('K1', 'x', 2, 0, 0, 0, 0, 0, 0, 0, 7.5)" + buys << "Tblitens" << "UltimoValor" << QVariant(7.5);
        QTest::newRow("UnitBase total") << tool + "('K1', 'x', 2, 0, 0, 0, 0, 0, 0, 0, 7.5)" + buys << "Tblitens" << "Total" << QVariant(15.0);
        QTest::newRow("tool purchase without date ignored")
            << tool + "('K1', 'x', 1, 0, 0, 0, 0, 0, 0, 0, 0); INSERT INTO aquisicoes (Contador, Item, Tipo, Data, ValUnitario) VALUES (4, 'K1', 'F', NULL, 9)"
            << "Tblitens" << "UltimoValorF" << QVariant();
        // Kind matters here: the same undated line that leaves a tool without a price gives an EPI
        // its price of 9, while UltimaData stays empty.
        QTest::newRow("EPI purchase without date counts")
            << "INSERT INTO epi (Codigo, Nome, CA) VALUES ('K1', 'luva', '1'); INSERT INTO aquisicoes (Contador, Item, Tipo, Data, ValUnitario) VALUES (5, 'K1', 'E', NULL, 9)"
            << "TblEPI" << "UltimoValorF" << QVariant(9.0);
        QTest::newRow("EPI purchase without date: no date")
            << "INSERT INTO epi (Codigo, Nome, CA) VALUES ('K1', 'luva', '1'); INSERT INTO aquisicoes (Contador, Item, Tipo, Data, ValUnitario) VALUES (5, 'K1', 'E', NULL, 9)"
            << "TblEPI" << "UltimaData" << QVariant();
        const QString held = "INSERT INTO envioepi (contador, Matricula, Codigo, Data, Hora, Patrimonio, VidaUtil) VALUES (1, 'M1', 'K1', '%1', '08:00', 'P', %2)";
        // A delivery made today already counts as 1 day of use, leaving 30 - 1 = 29. Later on the
        // plain difference in days is used: 1 March to 10 May is 70 days, so 30 - 70 = -40.
        QTest::newRow("VidaUso delivered today") << held.arg("2024-05-10").arg(30) << "TblEnvioEPI" << "VidaUso" << QVariant(1);
        QTest::newRow("VidaResta delivered today") << held.arg("2024-05-10").arg(30) << "TblEnvioEPI" << "VidaResta" << QVariant(29);
        QTest::newRow("VidaResta exceeded") << held.arg("2024-03-01").arg(30) << "TblEnvioEPI" << "VidaResta" << QVariant(30 - 70);
        // A life of 0 means there is nothing to count down, so the result is 0 and not -70.
        QTest::newRow("VidaResta without life") << held.arg("2024-03-01").arg(0) << "TblEnvioEPI" << "VidaResta" << QVariant(0);
        // Code K1 exists both as a group and as an EPI under different names. The kit line has
        // tipo 'G', so the name must come from grupoepi and not from epi.
        QTest::newRow("kit of a group")
            << "INSERT INTO kitferramentas (Kit) VALUES ('KX'); INSERT INTO grupoepi (codigo, grupo, valor) VALUES ('K1', 'Luvas', 3);"
               "INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('K1', 'outra', 50);"
               "INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES ('KX', 'K1', 2, 'G')"
            << "TblKitEPI" << "NomeEPI" << QVariant("Luvas");
        // Stock left is the item's 10 minus the 4 on the transfer line, 6; the line total in the
        // next row is 4 * 2 = 8.
        QTest::newRow("transfer line stock left")
            << "INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase) VALUES ('K1', 'x', 10, 2);"
               "INSERT INTO regtransfere (Numero) VALUES (3); INSERT INTO transferencia (Numero, Tipo, Codigo, Qtdade) VALUES (3, 'F', 'K1', 4)"
            << "TblItensTransfere" << "Estoque" << QVariant(6.0);
        QTest::newRow("transfer line total")
            << "INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase) VALUES ('K1', 'x', 10, 2);"
               "INSERT INTO regtransfere (Numero) VALUES (3); INSERT INTO transferencia (Numero, Tipo, Codigo, Qtdade) VALUES (3, 'F', 'K1', 4)"
            << "TblItensTransfere" << "Total" << QVariant(8.0);
        // With UnitBase at 0 the price falls back to the last purchase, 3. The three quantities
        // are added up before multiplying: (1 + 2 + 4) * 3 = 21.
        QTest::newRow("synthesis total")
            << "INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('K1', 'x', 0);"
               "INSERT INTO aquisicoes (Contador, Item, Tipo, Data, ValUnitario) VALUES (9, 'K1', 'E', '2024-01-01', 3);"
               "INSERT INTO sintese (Matricula, Codigo, Tipo, AEnviar, EmPoder, NoPeriodo) VALUES ('M', 'K1', 'E', 1, 2, 4)"
            << "TblSintese" << "Total" << QVariant(21.0);
        // An empty tipo is treated as an EPI and not as a group, so the unit price is the 50 in
        // epi and the kit line comes to 2 * 50 = 100.
        QTest::newRow("kit of an EPI, empty kind")
            << "INSERT INTO kitferramentas (Kit) VALUES ('KX'); INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('K1', 'Bota', 50);"
               "INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES ('KX', 'K1', 2, '')"
            << "TblKitEPI" << "TotalKit" << QVariant(100.0);
        QTest::newRow("look-up stock of a known item")
            << "INSERT INTO epi (Codigo, Nome, Quantidade) VALUES ('K1', 'luva', 4); INSERT INTO epidep (Matricula, EPI) VALUES ('M', 'K1')"
            << "TblEPIDep" << "noestoque" << QVariant(4.0);
        // An unknown code must give a real 0, since calculatedFields() rejects a null when a value
        // is expected.
        QTest::newRow("look-up stock of an unknown item is 0")
            << "INSERT INTO epidep (Matricula, EPI) VALUES ('M', 'K9')" << "TblEPIDep" << "noestoque" << QVariant(0.0);
        QTest::newRow("requisition delay")
            << "INSERT INTO regrequisita (Numero) VALUES (7); INSERT INTO requisita (Numero, Tipo, Codigo, Pedido, Qtdade, DtEntrega) "
               "VALUES (7, 'E', 'K1', 'P1', 5, '2024-05-20')"
            << "TblRequisita" << "Atraso" << QVariant(10);
    }
    void calculatedFields()
    {
        QFETCH(QString, setup);
        QFETCH(QString, dataset);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        // The rows reuse the code K1 and small numbers, so leftovers from the row before would
        // cause duplicate keys or change the figures. A table newly used in a setup string has to
        // be added here.
        for (const char *t : {"itens", "epi", "aquisicoes", "envioepi", "kitferramentas", "kit_epi", "grupoepi", "regrequisita",
                              "requisita", "regtransfere", "transferencia", "sintese", "epidep"})
            QVERIFY(exec(QString("DELETE FROM %1").arg(t)));
        // Splits on every semicolon without regard to SQL quoting, so a text value in a setup
        // string must not contain one.
        for (const QString &s : setup.split(';', Qt::SkipEmptyParts))
            QVERIFY(exec(s));
        // The setup wrote past the module, and a calculated field may draw on several tables, so
        // all datasets are refreshed and not just the one under test.
        for (Dataset *d : m_dm->datasets())
            d->refresh();
        Dataset *d = m_dm->dataset(dataset);
        // These three datasets show the rows that belong to their master's current row. The master
        // has to stand on its row first, or the detail could be empty.
        if (dataset == "TblKitEPI")
            QVERIFY(ds("TblKitFerramenta")->first());
        if (dataset == "TblRequisita")
            QVERIFY(ds("TblRegRequisita")->first());
        if (dataset == "TblItensTransfere")
            QVERIFY(ds("TblTransferencia")->first());
        QVERIFY(!d->isEmpty());
        const QVariant got = d->value(field);
        if (!expected.isValid()) {
            QVERIFY2(got.isNull(), qPrintable(got.toString()));
        } else {
            QVERIFY2(!got.isNull(), "empty where a value is due");
            // Comparing as doubles lets an integer field match a double expectation. Text such as
            // "Luvas" converts to 0 on both sides, so string expectations get their own comparison
            // below.
            QCOMPARE(got.toDouble(), expected.toDouble());
            if (expected.typeId() == QMetaType::QString)
                QCOMPARE(got.toString(), expected.toString());
        }
    }

    // Every reader of the last purchase takes the same line: the catalogue page, one
    // code, the whole kind, and the value rule on top of each. Lines are
    // "Contador date value" (date "-" for none), each line's supplier its Contador.
    void lastPurchaseOnEveryRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("unitBase");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("newest"); // Contador of the line every reader must give; 0 none
        QTest::newRow("tool: tie on the newest date, highest Contador")
            << "F" << 0.0 << QStringList{"12 2024-02-01 8", "11 2024-02-01 6", "10 2023-01-01 4"} << 12;
        QTest::newRow("tool: tie, highest Contador inserted last")
            << "F" << 0.0 << QStringList{"20 2024-02-01 6", "21 2024-02-01 8", "22 2023-12-01 4"} << 21;
        QTest::newRow("EPI: tie on the newest date") << "E" << 0.0 << QStringList{"31 2024-02-01 8", "30 2024-02-01 6"} << 31;
        QTest::newRow("misc: tie on the newest date") << "I" << 0.0 << QStringList{"41 2024-02-01 8", "40 2024-02-01 6"} << 41;
        QTest::newRow("the latest date beats a higher Contador")
            << "E" << 0.0 << QStringList{"51 2023-05-01 8", "50 2024-02-01 6"} << 50;
        // An undated line counts for kind E alone. It ranks below a dated one even if its Contador
        // is higher: 70 from 2020 beats the undated 71.
        QTest::newRow("EPI line without a date counts") << "E" << 0.0 << QStringList{"60 - 9"} << 60;
        QTest::newRow("EPI dated line beats an undated one") << "E" << 0.0 << QStringList{"71 - 9", "70 2020-01-01 5"} << 70;
        QTest::newRow("EPI undated tie, highest Contador") << "E" << 0.0 << QStringList{"80 - 9", "81 - 7"} << 81;
        QTest::newRow("tool line without a date is none") << "F" << 0.0 << QStringList{"90 - 9"} << 0;
        QTest::newRow("misc line without a date is none") << "I" << 0.0 << QStringList{"95 - 9"} << 0;
        QTest::newRow("never bought") << "E" << 0.0 << QStringList{} << 0;
        QTest::newRow("UnitBase wins over the line") << "F" << 7.5 << QStringList{"100 2024-02-01 6"} << 100;
    }
    void lastPurchaseOnEveryRead()
    {
        QFETCH(QString, kind);
        QFETCH(double, unitBase);
        QFETCH(QStringList, lines);
        QFETCH(int, newest);
        const char k = kind.at(0).toLatin1();
        const QString catalogue = k == 'F' ? "itens" : k == 'E' ? "epi" : "insumos";
        for (const char *t : {"itens", "epi", "insumos", "aquisicoes", "comprainsumos", "fornecedores"})
            QVERIFY(exec(QString("DELETE FROM %1").arg(t)));
        QVERIFY(exec(QString("INSERT INTO %1 (Codigo, Nome, Quantidade, UnitBase) VALUES ('K1', 'a', 1, %2), ('K2', 'b', 1, 0)")
                         .arg(catalogue).arg(unitBase)));
        // Another item's newer and later-numbered line must not leak into K1.
        lines << "999 2025-01-01 1 K2";
        double price = 0;
        QDate date;
        for (const QString &l : lines) {
            const QStringList f = l.split(' ');
            // A fourth word names the item. The line for K2 added above has one, so the lines from
            // the data rows go to K1.
            const QString item = f.size() > 3 ? f[3] : "K1";
            const QString d = f[1] == "-" ? "NULL" : "'" + f[1] + "'";
            QVERIFY(exec(QString("INSERT INTO fornecedores (Codigo, Nome) VALUES ('%1', 'Forn %1')").arg(f[0])));
            // The two statements number their placeholders differently: %4 is the item in the
            // first, but the kind in the second, where the item is %5.
            QVERIFY(exec(k == 'I' ? QString("INSERT INTO comprainsumos (Contador, Codigo, Data, ValUnitario, Fornecedor) "
                                            "VALUES (%1, '%4', %2, %3, '%1')").arg(f[0], d, f[2], item)
                                  : QString("INSERT INTO aquisicoes (Contador, Item, Tipo, Data, ValUnitario, Fornecedor) "
                                            "VALUES (%1, '%5', '%4', %2, %3, '%1')").arg(f[0], d, f[2], kind, item)));
            // Keeps the price and date of the line that should win. If newest is 0 no line
            // matches, so the price stays 0 and the date stays null.
            if (f[0].toInt() == newest) {
                price = f[2].toDouble();
                date = f[1] == "-" ? QDate() : QDate::fromString(f[1], Qt::ISODate);
            }
        }
        // The returned hashes are keyed by folded code, so a lookup has to fold its code in the
        // same way.
        const QString key = calc::fold(QVariant("K1"));
        // A failing QCOMPARE returns from this lambda and not from the test, so the remaining
        // readers are still checked after the failure has been recorded.
        auto check = [&](const char *reader, const QHash<QString, calc::LastPurchase> &got) {
            const auto it = got.constFind(key);
            // Without a valid purchase the code must be absent from the hash, not present with an
            // empty price.
            if (!newest) {
                QVERIFY2(it == got.cend(), reader);
                return;
            }
            QVERIFY2(it != got.cend(), reader);
            QCOMPARE(it->fornecedor.toString(), QString::number(newest));
            QCOMPARE(it->nomeFornecedor.toString(), QString("Forn %1").arg(newest));
            QCOMPARE(it->valor.toDouble(), price);
            QCOMPARE(it->data.toDate(), date);
        };
        check("one code", calc::lastPurchaseOf(m_db->db(), k, QStringList{"K1"}));
        QSqlError error;
        const auto whole = calc::lastPurchaseOf(m_db->db(), k, &error);
        QCOMPARE(error.type(), QSqlError::NoError);
        check("whole kind", whole);
        QCOMPARE(whole.value(calc::fold(QVariant("K2"))).valor.toDouble(), 1.0);

        // The value rule: UnitBase if it is above zero, otherwise the last purchase price, and 0
        // for an item never bought.
        const double value = unitBase > 0 ? unitBase : price;
        QCOMPARE(calc::ultimoValor(m_db->db(), k, QString("K1")), value);
        const QHash<QString, double> values = calc::ultimoValor(m_db->db(), k, &error);
        QCOMPARE(error.type(), QSqlError::NoError);
        QCOMPARE(values.size(), 2); // every catalogue item, bought or not
        // The default of -1 makes an absent code fail, even in the rows where the right value is
        // 0.
        QCOMPARE(values.value(key, -1), value);
        QCOMPARE(values.value(calc::fold(QVariant("K2")), -1), 1.0);

        // The catalogue page's figures.
        Dataset *d = m_dm->dataset(k == 'F' ? "Tblitens" : k == 'E' ? "TblEPI" : "TblInsumos");
        d->refresh();
        QVERIFY(d->locate({"Codigo"}, {"K1"}));
        // An empty field converts to 0, which equals price in the rows where no line qualifies;
        // calculatedFields covers the difference between empty and 0.
        QCOMPARE(d->value("UltimoValorF").toDouble(), price);
        QCOMPARE(d->value("UltimoValor").toDouble(), value);
    }

    void wholeKindReportsAFailure()
    {
        // A report build stops on it: the error comes back, not an empty list as if none.
        QVERIFY(exec("RENAME TABLE aquisicoes TO aquisicoes_fora"));
        QSqlError lastError, valueError;
        const auto last = calc::lastPurchaseOf(m_db->db(), 'E', &lastError);
        const auto values = calc::ultimoValor(m_db->db(), 'E', &valueError);
        // The table gets its name back before anything is checked, because a failed check returns
        // at once and later tests need the table. 1146 is the server's code for a table that does
        // not exist.
        QVERIFY(exec("RENAME TABLE aquisicoes_fora TO aquisicoes"));
        QVERIFY(last.isEmpty() && values.isEmpty());
        QCOMPARE(db::errorCode(lastError), 1146);
        QCOMPARE(db::errorCode(valueError), 1146);
    }

    // Each row has a first record, a duplicate the server must refuse and another record to stand
    // on. Many duplicates differ from the original by case, accent or a trailing blank, such as
    // "Jose" for "José", because the server's key comparison treats them as equal.
    void postingError_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariantList>("duplicate");
        QTest::addColumn<QVariantList>("other"); // a second row, so the return to the stored one shows
        // The dataset name doubles as the row's tag, so a dataset can appear just once here
        // without giving two rows the same tag.
        auto row = [](const char *n, QStringList f, QVariantList v, QVariantList dup, QVariantList other) {
            QTest::newRow(n) << QString(n) << f << v << dup << other;
        };
        row("TblFornecedores", {"Codigo", "Nome"}, {"F0001", "Um"}, {"F0001", "Dois"}, {"F0002", "Outro"});
        row("Tblitens", {"Codigo", "Nome"}, {"T0000001", "Um"}, {"t0000001", "Dois"}, {"T0000002", "Outro"});
        row("TblEmpregados", {"Matricula", "Nome", "Empresa"}, {"00000042", "Um", "E"}, {"00000042", "Dois", "E"}, {"00000043", "Outro", "E"});
        row("TblSetor", {"Setor"}, {"Obras"}, {"obras "}, {"Almox"});
        row("TblSupervisores", {"Encarregados"}, {"José"}, {"Jose"}, {"Ana"});
        row("TblEPI", {"Codigo", "Nome", "CA"}, {"E0000001", "Um", "5"}, {"E0000001", "Dois", "5"}, {"E0000002", "Outro", "6"});
        row("TblInsumos", {"Codigo", "Nome"}, {"I0000001", "Um"}, {"I0000001 ", "Dois"}, {"I0000002", "Outro"});
        row("TblLocalizacao", {"Localizacao"}, {"Galpão"}, {"GALPÃO"}, {"Pátio"});
        row("TblTipoMaterial", {"Tipo"}, {"Aço"}, {"Aço"}, {"Cobre"});
        row("TblSemCA", {"CA"}, {"123"}, {"123"}, {"124"});
        row("TblPermiteLoc", {"Local"}, {"Galpão"}, {"galpão"}, {"Pátio"});
        row("TblEstoquee", {"Local", "Quantidade"}, {"Galpão", 1}, {"Galpão", 2}, {"Pátio", 3});
        row("TblEstoquef", {"Local", "Quantidade"}, {"Galpão", 1}, {"GALPÃO", 2}, {"Pátio", 3});
        row("TblEstoquei", {"Local", "Quantidade"}, {"Galpão", 1}, {"Galpão ", 2}, {"Pátio", 3});
        row("TblSuper", {"Supervisores"}, {"Maria"}, {"maria"}, {"Joana"});
        row("TblGerencia", {"Gerente"}, {"Sul"}, {"Sul"}, {"Norte"});
        row("tblgrupoepi", {"codigo", "grupo"}, {"G1", "Luvas"}, {"g1", "Outro"}, {"G2", "Botas"});
        // In the three register datasets the records differ in Numero alone, so the refused
        // duplicate has to repeat all three fields.
        row("TblRegFerr", {"Matricula", "Tipo", "Numero"}, {"00000042", "R", 1}, {"00000042", "R", 1}, {"00000042", "R", 2});
        row("TblRegEPI", {"Matricula", "Tipo", "Numero"}, {"00000042", "R", 1}, {"00000042", "R", 1}, {"00000042", "R", 2});
        row("TblRegistroInsumos", {"Matricula", "Tipo", "Numero"}, {"00000042", "R", 1}, {"00000042", "R", 1}, {"00000042", "R", 2});
    }
    void postingError()
    {
        QFETCH(QString, dataset);
        QFETCH(QStringList, fields);
        QFETCH(QVariantList, values);
        QFETCH(QVariantList, duplicate);
        QFETCH(QVariantList, other);
        // Masters of the stock and hidden-location datasets.
        exec("INSERT IGNORE INTO itens (Codigo, Nome) VALUES ('M0000001', 'm')");
        exec("INSERT IGNORE INTO epi (Codigo, Nome, CA) VALUES ('M0000001', 'm', '9')");
        exec("INSERT IGNORE INTO insumos (Codigo, Nome) VALUES ('M0000001', 'm')");
        exec("INSERT IGNORE INTO usuarios (Usuario, Tipo) VALUES ('ana', 'A')");
        // Positioned again for each data row, since a row that posts to Tblitens, TblEPI or
        // TblInsumos moves that master away from M0000001, and the stock datasets insert beneath
        // it.
        for (const char *m : {"Tblitens", "TblEPI", "TblInsumos"})
            QVERIFY(ds(m)->locate({"Codigo"}, {"M0000001"}));
        QVERIFY(ds("Tblusuarios")->locate({"Usuario"}, {"ana"}));

        Dataset *d = m_dm->dataset(dataset);
        const qint64 before = m_db->count(d->tableName());
        QVERIFY(d->insert());
        for (int i = 0; i < fields.size(); ++i)
            QVERIFY(d->setValue(fields[i], values[i]));
        QCOMPARE(d->post(), PostResult::Posted);
        QCOMPARE(m_db->count(d->tableName()), before + 1);
        const QVariant stored = d->value(fields.last());

        // Stand on another row first, so the return to the existing row shows.
        QVERIFY(d->insert());
        for (int i = 0; i < fields.size(); ++i)
            QVERIFY(d->setValue(fields[i], other[i]));
        QCOMPARE(d->post(), PostResult::Posted);
        QCOMPARE(d->value(fields.last()), other.last());
        // Datasets react to a duplicate key in two ways. Those whose name starts with TblReg drop
        // the new record and stay where they were; the others listed drop it and move to the
        // stored row that holds the key.
        const bool cancelOnly = dataset.startsWith("TblReg");
        QVariantList where;
        // Notes the position before the refused insert, for the datasets that must not move.
        for (const QString &f : fields)
            where << d->value(f);
        QVERIFY(d->insert());
        for (int i = 0; i < fields.size(); ++i)
            QVERIFY(d->setValue(fields[i], duplicate[i]));
        QCOMPARE(d->post(), PostResult::Failed);
        // 1062 is the server's code for a duplicate key. Whichever way the dataset reacts, the
        // typed record is gone: the state is back to Browse and the table holds just the two
        // posted rows.
        QCOMPARE(db::errorCode(d->lastError()), 1062);
        QVERIFY(d->lastErrorText().contains("Duplicate"));
        QCOMPARE(d->state(), State::Browse);
        QCOMPARE(m_db->count(d->tableName()), before + 2);
        if (cancelOnly) {
            for (int i = 0; i < fields.size(); ++i) // the dataset did not move
                QCOMPARE(d->value(fields[i]), where[i]);
        } else {
            // Expects the spelling that was stored, not the one typed: after "t0000001" is
            // refused, the dataset stands on "T0000001".
            QCOMPARE(d->value(fields.first()).toString(), values.first().toString()); // the stored row
            QCOMPARE(d->value(fields.last()), stored);
        }
    }

    void refusedValuesAreNotCut_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("code");
        // 1406 is the server's error for data too long for its column, and 1366 the one for a
        // value the column cannot represent. The character in the next row takes four bytes in
        // UTF-8.
        QTest::newRow("too wide") << "TblMotivos" << "motivos" << "Motivo" << QString(60, 'x') << 1406;
        QTest::newRow("outside the character set")
            << "TblMotivos" << "motivos" << "Motivo" << QString::fromUtf8("Motivo \xF0\x9F\x94\xA7") << 1366;
        // A dataset whose rule returns to the row of a duplicate key keeps any other
        // refused row as typed.
        QTest::newRow("too wide, dataset with a key rule") << "TblEPI" << "epi" << "Nome" << QString(300, 'L') << 1406;
    }
    void refusedValuesAreNotCut()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, code);
        Dataset *d = ds(dataset.toLatin1().constData());
        const qint64 before = m_db->count(table);
        QVERIFY(d->insert());
        // Supplies the key, so that the overlong name is what the server objects to.
        if (dataset == "TblEPI")
            d->setValue("Codigo", "00009901");
        d->setValue(field, value);
        QCOMPARE(d->post(), PostResult::Failed);
        QCOMPARE(db::errorCode(d->lastError()), code);
        QVERIFY(d->lastErrorText().contains(field));
        QVERIFY(d->lastErrorText().contains("nada foi gravado"));
        // The server's own text is kept apart, for the box's detail and the log.
        QVERIFY(!d->lastServerText().isEmpty());
        QVERIFY(!d->lastErrorText().contains(d->lastServerText()));
        // The row stays in insert state with what was typed, for the user to mend.
        QCOMPARE(d->state(), State::Insert);
        QCOMPARE(d->value(field).toString(), value);
        // Leaves insert state, so that the next data row and later tests find the shared dataset
        // in Browse.
        d->cancel();
        QCOMPARE(m_db->count(table), before);
    }

    // Updates and deletes go by key (or rid); exactly one matched row, else an error.
    void rowChangedElsewhere()
    {
        QVERIFY(exec("DELETE FROM motivos"));
        QVERIFY(exec("INSERT INTO motivos (Motivo) VALUES ('Perda'), ('Troca')"));
        Dataset *d = ds("TblMotivos");
        QVERIFY(d->refresh());
        QVERIFY(d->locate({"Motivo"}, {"Troca"}));
        QVERIFY(d->edit());
        // MySQL-type servers by default report changed rows, not matched ones, so saving an
        // identical value could look like 0 rows, just like a vanished row. Posted here shows that
        // the two cases are told apart.
        d->setValue("Motivo", "Troca"); // unchanged: still one matched row
        QCOMPARE(d->post(), PostResult::Posted);
        QVERIFY(d->edit());
        d->setValue("Motivo", "Troca de tamanho");
        // A second connection plays another user, deleting the row between edit() and post(). The
        // update then matches nothing and must fail instead of passing quietly; the delete further
        // down is tested the same way.
        QSqlDatabase other = m_db->connect("other");
        QVERIFY(QSqlQuery(other).exec("DELETE FROM motivos WHERE Motivo = 'Troca'"));
        QCOMPARE(d->post(), PostResult::Failed);
        QVERIFY(d->lastErrorText().contains("não foi encontrado"));
        d->cancel();
        QCOMPARE(m_db->count("motivos"), 1);
        QVERIFY(d->refresh());
        QVERIFY(d->first());
        QVERIFY(QSqlQuery(other).exec("DELETE FROM motivos"));
        QVERIFY(!d->remove());
        QVERIFY(d->lastErrorText().contains("não foi encontrado"));
    }

    void lastAndBackAcrossPages()
    {
        Dataset *h = ds("TblHistoricoEnvios");
        QVERIFY(h->last());
        const qint64 fetched = h->rowsFetched();
        const int lastKey = h->value("Contador").toInt();
        // The same sort with every column reversed, so its first row is the one last() must land
        // on. Contador closes the order and makes the answer unique.
        QCOMPARE(lastKey, m_db->scalar("SELECT Contador FROM historicoenvios ORDER BY Matricula DESC, Data DESC, Hora DESC, "
                                       "Codigo DESC, Contrato DESC, Tipo DESC, Contador DESC LIMIT 1").toInt());
        // Five steps more than a page, so the walk back has to cross a page border. The count is
        // taken as a difference because this dataset was already read by an earlier test.
        for (int i = 0; i < h->pageSize() + 5; ++i)
            QVERIFY(h->prior());
        QVERIFY(h->rowsFetched() - fetched <= 2 * h->pageSize()); // two pages, not the table
    }

    void detailFollowsMaster()
    {
        exec("DELETE FROM itens");
        exec("DELETE FROM afericao");
        QVERIFY(exec("INSERT INTO itens (Codigo, Nome) VALUES ('A0000001', 'a'), ('B0000001', 'b')"));
        QVERIFY(exec("INSERT INTO indifer (Codigo, Patrimonio) VALUES ('A0000001', 'PA1'), ('B0000001', 'PB1'), ('B0000001', 'PB2')"));
        // Both units and cal depend on the row itens stands on: moving itens changes what each of
        // them shows.
        Dataset *itens = ds("Tblitens"), *units = ds("TblIndiFER"), *cal = ds("TblAfericao");
        itens->refresh();
        QVERIFY(itens->locate({"Codigo"}, {"B0000001"}));
        DatasetModel model(units);
        // Attached before any rows arrive, so it checks the model's signals and indexes during the
        // fetches and the reset that follows when the master moves.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(cal->insert());
        cal->setValue("Patrimonio", "PB1");
        cal->setValue("Data", QDate(2024, 5, 1));
        QCOMPARE(cal->post(), PostResult::Posted);
        // The test does not set Codigo on the calibration; it has to come from the master row,
        // B0000001.
        QCOMPARE(m_db->scalar("SELECT Codigo FROM afericao").toString(), QString("B0000001"));
        QVERIFY(itens->locate({"Codigo"}, {"A0000001"}));
        if (model.canFetchMore({}))
            model.fetchMore({}); // as a view does after the reset
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(units->value("Patrimonio").toString(), QString("PA1"));
        QVERIFY(cal->isEmpty());
        // A calibration without asset number is not stored, silently.
        QVERIFY(cal->insert());
        // Aborted, unlike Failed, means that a rule in the module turned the record down before it
        // was stored, so the count remains at the one calibration posted above.
        QCOMPARE(cal->post(), PostResult::Aborted);
        QCOMPARE(m_db->count("afericao"), 1);
    }

    // VerOperac must be stored as S once one of the detailed rights is S, whatever was given. With
    // none of them set, the given value stays. An empty right matches none of the names, which is
    // how the last two rows leave all rights at N.
    void usersRule_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("entregas") << "VerEntregas" << "N" << "S";
        QTest::newRow("baixas") << "VerBaixas" << "N" << "S";
        QTest::newRow("none keeps N") << "" << "N" << "N";
        QTest::newRow("none keeps S") << "" << "S" << "S";
    }
    void usersRule()
    {
        QFETCH(QString, right);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        // Static, so it goes on counting over the data rows and each one gets a new user name, u1,
        // u2 and so on, without a duplicate key.
        static int n = 0;
        const QString user = QString("u%1").arg(++n);
        Dataset *u = ds("Tblusuarios");
        QVERIFY(u->insert());
        u->setValue("Usuario", user);
        u->setValue("VerOperac", given);
        for (const char *r : {"VerRequisicao", "VerAquisicao", "VerTransfere", "VerDevolve", "VerTrocas", "VerPendencias",
                              "VerCracha", "VerManutencao", "VerEntregas", "VerBaixas"})
            u->setValue(r, QString(r) == right ? "S" : "N");
        QCOMPARE(u->post(), PostResult::Posted);
        QCOMPARE(m_db->scalar(QString("SELECT VerOperac FROM usuarios WHERE Usuario = '%1'").arg(user)).toString(), expected);
        // Tipo is not set above, so the O comes from a default applied on the way to the table.
        QCOMPARE(m_db->scalar(QString("SELECT Tipo FROM usuarios WHERE Usuario = '%1'").arg(user)).toString(), QString("O"));
    }

    // Rows the before-post guards refuse are not stored, without a message; the
    // returns and tests also stop the save (aborted) where the compositions only cancel.
    void guardsBeforePost_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("result");
        const QDate day(2024, 5, 2);
        auto row = [](const char *name, const char *d, QStringList f, QVariantList v, PostResult r) {
            QTest::newRow(name) << QString(d) << f << v << int(r);
        };
        const QStringList comp = {"Contador", "Codigo", "Patrimonio"};
        // A null and a text of blanks both count as not filled in; the next row uses two spaces as
        // the code.
        row("composition without asset number", "TblComposicao", comp, {801, "I1", QVariant()}, PostResult::Cancelled);
        row("composition with a blank code", "TblComposicaoFerr", comp, {802, "  ", "P1"}, PostResult::Cancelled);
        row("composition complete", "TblComposicao", comp, {803, "I1", "P1"}, PostResult::Posted);
        row("group member without code", "TblCodGrupo", {"id", "codigo"}, {804, QVariant()}, PostResult::Cancelled);
        row("group member", "TblCodGrupo", {"id", "codigo"}, {805, "E1"}, PostResult::Posted);
        const QStringList ret = {"Numero", "Data", "Local"};
        row("EPI return without location", "TblRetornoEpi", ret, {806, day, QVariant()}, PostResult::Aborted);
        row("tool return without date", "TblretornoFerramenta", ret, {807, QVariant(), "Galpão"}, PostResult::Aborted);
        row("misc return with a blank location", "TblRetornoInsumos", ret, {808, day, ""}, PostResult::Aborted);
        // The complete records show that the guards let valid data through, so a guard that
        // refused everything would fail here.
        row("misc return complete", "TblRetornoInsumos", ret, {809, day, "Galpão"}, PostResult::Posted);
        row("test without asset number", "TblTestes", {"Patrimonio"}, {QVariant()}, PostResult::Aborted);
    }
    void guardsBeforePost()
    {
        QFETCH(QString, dataset);
        QFETCH(QStringList, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, result);
        Dataset *d = m_dm->dataset(dataset);
        const qint64 before = m_db->count(d->tableName());
        QVERIFY(d->insert());
        for (int i = 0; i < fields.size(); ++i)
            QVERIFY(d->setValue(fields[i], values[i]));
        QCOMPARE(int(d->post()), result);
        // Cancelled and Aborted both end in Browse with the table unchanged. This differs from a
        // value the server refuses, which keeps the record in insert state for correction.
        QCOMPARE(d->state(), State::Browse);
        QCOMPARE(m_db->count(d->tableName()), before + (result == int(PostResult::Posted) ? 1 : 0));
    }

    void requisitionDefaultsKind()
    {
        exec("INSERT IGNORE INTO regrequisita (Numero) VALUES (8)");
        ds("TblRegRequisita")->refresh();
        // Numero is not set on the new line. The check below looks for Numero = 8, so it passes
        // only if the line took its number from this master row.
        QVERIFY(ds("TblRegRequisita")->locate({"Numero"}, {8}));
        Dataset *r = ds("TblRequisita");
        QVERIFY(r->insert());
        r->setValue("Codigo", "X");
        QCOMPARE(r->post(), PostResult::Posted);
        // Tipo was left unset, so E is the default kind stored with the line.
        QCOMPARE(m_db->scalar("SELECT Tipo FROM requisita WHERE Numero = 8").toString(), QString("E"));
    }

    // Deleting a kit also deletes its tool list, and both must succeed or neither. The trigger
    // makes the kit's own delete fail, and the two tool lines of K1 must still be there
    // afterwards.
    void kitCascadeAllOrNothing()
    {
        exec("DELETE FROM kitferramentas");
        exec("DELETE FROM descricaokit");
        exec("DELETE FROM kit_epi");
        QVERIFY(exec("INSERT INTO kitferramentas (Kit) VALUES ('K1'), ('K2')"));
        QVERIFY(exec("INSERT INTO descricaokit (NomeKit, Ferramenta, Quantidade) VALUES ('K1', 'A', 1), ('K1', 'B', 1), ('K2', 'A', 1)"));
        QVERIFY(exec("INSERT INTO kit_epi (NomeKit, EPI, Quantidade) VALUES ('K1', 'E', 1)"));
        Dataset *kit = ds("TblKitFerramenta");
        kit->refresh();
        QVERIFY(kit->locate({"Kit"}, {"K1"}));
        // The kit's own delete fails: its tool list stays too.
        QVERIFY(exec("CREATE TRIGGER no_kit_delete BEFORE DELETE ON kitferramentas FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
        QVERIFY(!kit->remove());
        QVERIFY(kit->lastErrorText().contains("recusado"));
        QCOMPARE(m_db->count("descricaokit", "NomeKit = 'K1'"), 2);
        QVERIFY(exec("DROP TRIGGER no_kit_delete"));
        QVERIFY(kit->remove());
        QCOMPARE(m_db->count("kitferramentas"), 1);
        QCOMPARE(m_db->count("descricaokit", "NomeKit = 'K1'"), 0);
        QCOMPARE(m_db->count("descricaokit", "NomeKit = 'K2'"), 1);
        // The cascade covers descricaokit alone: the EPI line of K1 remains after the kit is gone.
        QCOMPARE(m_db->count("kit_epi"), 1);
        QCOMPARE(kit->value("Kit").toString(), QString("K2"));
    }

    // Moving onto an EPI without a CA fills it from its purchases, taking the line whose Dataca is
    // the nearest one not yet past. On 10 May 2024 that rules out 1 May, and 1 June beats January
    // 2025, so E1 gets CA 200, its maker and its date.
    void caRefresh()
    {
        exec("DELETE FROM epi");
        exec("DELETE FROM aquisicoes");
        QVERIFY(exec("INSERT INTO epi (Codigo, Nome, CA) VALUES ('E1', 'a', NULL), ('E2', 'b', '777'), ('E3', 'c', NULL)"));
        QVERIFY(exec("INSERT INTO aquisicoes (Contador, Item, Tipo, CA, Dataca, Fabricante) VALUES "
                     "(1, 'E1', 'E', '100', '2024-05-01', 'Velho'), (2, 'E1', 'E', '200', '2024-06-01', 'Perto'), "
                     "(3, 'E1', 'E', '300', '2025-01-01', 'Longe'), (4, 'E2', 'E', '999', '2024-06-01', 'X')"));
        Dataset *epi = ds("TblEPI");
        epi->refresh();
        // Visits all three so that the rule has its chance on each. E3 has no purchases and stays
        // empty, and E2 keeps its own 777 although a purchase offers 999.
        QVERIFY(epi->locate({"Codigo"}, {"E3"}));
        QVERIFY(epi->locate({"Codigo"}, {"E2"}));
        QVERIFY(epi->locate({"Codigo"}, {"E1"}));
        QCOMPARE(m_db->scalar("SELECT CA FROM epi WHERE Codigo = 'E1'").toString(), QString("200"));
        QCOMPARE(m_db->scalar("SELECT Fabricante FROM epi WHERE Codigo = 'E1'").toString(), QString("Perto"));
        QCOMPARE(m_db->scalar("SELECT Validade FROM epi WHERE Codigo = 'E1'").toDate(), QDate(2024, 6, 1));
        QCOMPARE(m_db->scalar("SELECT CA FROM epi WHERE Codigo = 'E2'").toString(), QString("777"));
        QVERIFY(m_db->scalar("SELECT CA FROM epi WHERE Codigo = 'E3'").isNull());
        // The dataset's current row shows the new CA as well, without a refresh by the caller.
        QCOMPARE(epi->value("CA").toString(), QString("200"));
    }

    void blobsReadOnRequest()
    {
        // Relies on item A0000001 left behind by detailFollowsMaster; without it the update would
        // match no row and the locate below would fail.
        QVERIFY(exec("UPDATE itens SET foto = REPEAT('x', 100000) WHERE Codigo = 'A0000001'"));
        Dataset *itens = ds("Tblitens");
        itens->refresh();
        QVERIFY(itens->locate({"Codigo"}, {"A0000001"}));
        // The page leaves the picture empty although 100,000 bytes are stored, so browsing does
        // not transfer pictures; blob() reads the one asked for.
        QVERIFY(itens->valueAt(itens->currentIndex(), itens->fieldIndex("foto")).isNull());
        QCOMPARE(itens->blob("foto").size(), 100000);
    }

    void crossRefresh()
    {
        exec("DELETE FROM epi");
        QVERIFY(exec("INSERT INTO epi (Codigo, Nome, CA) VALUES ('C1', 'a', '1')"));
        QVERIFY(exec("INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('C1', 'U1')"));
        int calls = 0;
        const DataModule3::UnitStatusHook status = m_dm->unitStatusHook();
        // Wraps the installed hook to count how often the status of the EPI units is computed, and
        // still calls the original so that the values stay right. The wrapper refers to the locals
        // calls and status, so the original is put back at the end of the test.
        m_dm->setUnitStatusHook([&](Dataset &d, int first, int last, char kind) {
            if (d.name() == "TblIndiEPI")
                ++calls;
            if (status)
                status(d, first, last, kind);
        });
#ifdef TAVELMOR_HAS_UNITSTATUS
        QVERIFY(status);
#endif
        ds("TblEPI")->refresh();
        QVERIFY(ds("TblEPI")->locate({"Codigo"}, {"C1"}));
        // Makes the units load now, so that their first status computation is counted before the
        // delivery and not mistaken for the refresh under test.
        QVERIFY(!ds("TblIndiEPI")->isEmpty());
        const int before = calls;
        Dataset *env = ds("TblEnvioEPI");
        QVERIFY(env->insert());
        env->setValue("contador", 900);
        env->setValue("Matricula", "00000042");
        env->setValue("Data", QDate(2024, 5, 9));
        env->setValue("Hora", QTime(8, 0));
        env->setValue("Codigo", "C1");
        env->setValue("Patrimonio", "U1");
        // Posting a delivery in one dataset must cause another, the unit list, to be read again;
        // the test itself does not refresh it.
        QCOMPARE(env->post(), PostResult::Posted);
        QVERIFY(calls > before); // the units were read again, status recomputed
        // Without a hook there is no status to compare, and the number of calls is the whole
        // check.
        if (status) {
            QCOMPARE(ds("TblIndiEPI")->value("Status").toString(), QString("Em uso"));
            QCOMPARE(ds("TblIndiEPI")->value("Matricula").toString(), QString("00000042"));
        }
        m_dm->setUnitStatusHook(status);
    }

    // The whole-table unit list (the one the counter delivers from) also lets a
    // component follow a newer delivery of its composite.
    void wholeTableUnitsFollowComposites()
    {
#ifdef TAVELMOR_HAS_UNITSTATUS
        QVERIFY(m_dm->unitStatusHook()); // the module wires it itself
#else
        QSKIP("no unit-status library in this tree");
#endif
        // WBOX is the composite and WPART its component. Just WBOX is delivered, so the status,
        // holder and contract expected on WPART can come only through the composition.
        QVERIFY(exec("INSERT INTO indifer (Codigo, Patrimonio) VALUES ('W0000001', 'WBOX'), ('W0000001', 'WPART')"));
        QVERIFY(exec("INSERT INTO composicaoferr (Contador, Codigo, Patrimonio, Item, coditem, patitem) "
                     "VALUES (901, 'W0000001', 'WBOX', 'parte', 'W0000001', 'WPART')"));
        QVERIFY(exec("INSERT INTO envioferramenta (contador, Codigo, Patrimonio, Data, Hora, Matricula, Contrato) "
                     "VALUES (9001, 'W0000001', 'WBOX', '2024-05-02', '10:00', '00000042', 'CT9')"));
        Dataset *all = ds("TblIndiFERT");
        all->refresh();
        // Both units share the code W0000001, so the asset number is needed to tell them apart.
        QVERIFY(all->locate({"Codigo", "Patrimonio"}, {"W0000001", "WPART"}));
        QCOMPARE(all->value("Status").toString(), QString("Em uso"));
        QCOMPARE(all->value("matricula").toString(), QString("00000042"));
        QCOMPARE(all->value("contrato").toString(), QString("CT9"));
    }
    // The locations hidden from the logged user are absent from the location table and
    // from the stock per location; another user's (empty) filter shows them again.
    void hiddenLocationsAreAbsent()
    {
        QVERIFY(exec("DELETE FROM localizacao"));
        QVERIFY(exec("DELETE FROM estoquee"));
        exec("INSERT INTO epi (Codigo, Nome) VALUES ('L0000001', 'luva')");
        QVERIFY(exec("INSERT INTO localizacao (Localizacao) VALUES ('Central'), ('Obra Norte'), ('Obra Sul')"));
        QVERIFY(exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES "
                     "('L0000001', 'Central', 5), ('L0000001', 'Obra Norte', 2), ('L0000001', 'Obra Sul', 1)"));
        // Refreshes before reading, so the list reflects the location filter set just before the
        // call. An empty dataset gives an empty list, as first() or eof() ends the loop at once.
        auto names = [](Dataset *d, const QString &field) {
            QStringList out;
            d->refresh();
            for (bool ok = d->first(); ok && !d->eof(); ok = d->next())
                out << d->value(field).toString();
            return out;
        };
        Dataset *loc = ds("TblLocalizacao"), *epi = ds("TblEPI"), *stock = ds("TblEstoquee");
        epi->refresh();
        // The stock per location belongs to the EPI the master stands on, so this position decides
        // whose stock is listed.
        QVERIFY(epi->locate({"Codigo"}, {"L0000001"}));
        LocationFilter::setCurrent({"obra norte"}); // the server's comparison ignores case
        QCOMPARE(names(loc, "Localizacao"), QStringList({"Central", "Obra Sul"}));
        QCOMPARE(names(stock, "Local"), QStringList({"Central", "Obra Sul"}));
        // The filter is set through a static call and outlives this test's datasets' reads, so it
        // is cleared here both to test the empty case and to leave nothing hidden afterwards.
        LocationFilter::setCurrent({});
        QCOMPARE(names(loc, "Localizacao"), QStringList({"Central", "Obra Norte", "Obra Sul"}));
        QCOMPARE(names(stock, "Local").size(), 3);
    }

};

// Runs without a GUI application, which is enough because the item models are used without views.
// The moc include below is needed since the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDataModule)
#include "test_datamodule.moc"
