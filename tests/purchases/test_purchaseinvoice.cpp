// Invoice headers and lines against the real database: identity and its changes, the
// lists and their fixed-point totals, line corrections with their stock, receipt by
// order, and two workstations at once.
#include "data/Db.h"
#include "purchasing/purchases/core/OrderReceipt.h"
#include "purchasing/purchases/core/PurchaseInvoice.h"
#include "purchasing/purchases/core/PurchaseLookups.h"
#include "purchasing/purchases/core/PurchaseRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <QtTest>
#include <cmath>
#include <memory>
#include <thread>

using namespace tav;
using namespace tav::purchases;

// Most cases record purchase lines through PurchaseRecorder, change them through PurchaseInvoice
// or OrderReceipt, and then read the tables with plain SQL, so results are not judged by the code
// that wrote them. All cases share the one database in tdb. init() puts it back to a small known
// state before each test function and again before each data row, so no case may rely on rows left
// by another. Functions ending in _data only fill the table for the test of the same name. The
// document test works in temporary folders instead.
class TestPurchaseInvoice : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // A failed statement marks the test as failed, but by default QVERIFY2 returns only from this
    // helper, so the calling test carries on. The SQL is appended to the message to show which
    // statement broke.
    void run(const QString &sql)
    {
        db::Query q(tdb->db());
        QVERIFY2(q.run(sql), qPrintable(q.lastError().text() + sql));
    }
    double num(const QString &sql) { return tdb->scalar(sql).toDouble(); }
    // The defaults name the header that init() stores, so nota() stands for an existing invoice.
    // Other arguments describe a pair that is stored only if the test has put it there.
    NotaCompra nota(const QString &nf = "00100", const QString &f = "00001")
    {
        NotaCompra h;
        h.notaFiscal = nf;
        h.fornecedor = f;
        h.data = QDate(2026, 5, 4);
        return h;
    }
    // The line keeps the address of k, so the ItemKind passed in must outlive it. Item 00000001
    // exists in all three catalogues and location A1 in the registry, so the same line is valid
    // for every kind.
    PurchaseLine line(const ItemKind &k, double q, const QString &nf = "00100")
    {
        PurchaseLine l;
        l.kind = &k;
        l.notaFiscal = nf;
        l.fornecedor = "00001";
        l.data = QDate(2026, 5, 4);
        l.codigo = "00000001";
        l.quantidade = q;
        l.valUnitario = 1;
        l.local = "A1";
        return l;
    }

private slots:
    // The database is created once for the whole run. If this check fails, QtTest runs none of the
    // cases.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    // The catalogue quantities start at 0, so after one purchase of 5 both the catalogue and the
    // location must read exactly 5. Suppliers 00001 and 00012 and locations A1 and B2 are the only
    // registered ones, and the refusal tests depend on that.
    void init()
    {
        for (const char *t : {"aquisicoes", "comprainsumos", "indifer", "indiepi", "indiidi", "estoquef", "estoquee",
                              "estoquei", "itens", "epi", "insumos", "notascompra", "localizacao", "requisita",
                              "regrequisita", "fornecedores"})
            run(QStringLiteral("DELETE FROM %1").arg(t));
        run("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Sul'), ('00012', 'Norte')");
        run("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2')");
        // Only the first tool has an NCM, and the two names differ, so the list test can tell
        // which catalogue row was joined to which line.
        run("INSERT INTO itens (Codigo, Nome, Quantidade, NCM) VALUES ('00000001', 'Martelo', 0, '8205'), "
            "('00000002', 'Alicate', 0, NULL)");
        run("INSERT INTO epi (Codigo, Nome, Quantidade) VALUES ('00000001', 'Luva', 0)");
        run("INSERT INTO insumos (Codigo, Nome, Quantidade) VALUES ('00000001', 'Parafuso', 0)");
        // This is the pair that line() puts on its purchases, so a test can record lines without
        // creating a header first.
        run("INSERT INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES ('00100', '00001', '2026-05-04')");
    }
    void cleanupTestCase() { tdb.reset(); }

    // An empty storedNf marks a row that is refused with nowhere to move to. The duplicate row is
    // refused too but still names a target: supplier "1" is padded to 00001, which gives the pair
    // stored by init(). Supplier 00000 is accepted although the registry has no such row.
    void headerIdentity_data()
    {
        QTest::addColumn<QString>("nf");
        QTest::addColumn<QString>("forn");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("storedNf");
        QTest::addColumn<QString>("storedForn");
        QTest::newRow("12 padded") << "7" << "12" << true << "7" << "00012";
        QTest::newRow("empty number is N/C") << " " << "00012" << true << "N/C" << "00012";
        QTest::newRow("empty supplier 00000") << "8" << "" << true << "8" << "00000";
        QTest::newRow("unknown supplier") << "9" << "00077" << false << "" << "";
        QTest::newRow("duplicate pair") << "00100" << "1" << false << "00100" << "00001";
    }
    void headerIdentity()
    {
        QFETCH(QString, nf);
        QFETCH(QString, forn);
        QFETCH(bool, ok);
        PurchaseInvoice inv(tdb->db());
        NotaCompra h = nota(nf, forn);
        const Outcome o = inv.save(h, true);
        QCOMPARE(o.ok, ok);
        QFETCH(QString, storedNf);
        // The unknown supplier must be refused by its message and leave only the header from
        // init(). This branch returns early because the checks below need a moveTo.
        if (storedNf.isEmpty()) {
            QCOMPARE(o.error, QString("Fornecedor não cadastrado!"));
            QCOMPARE(tdb->count("notascompra"), 1);
            return;
        }
        // moveTo is expected after a refused duplicate as well as after a save, so the caller can
        // go to the invoice that already holds the pair. The check comes first because the next
        // lines dereference the optional.
        QVERIFY(o.moveTo.has_value());
        QCOMPARE(o.moveTo->notaFiscal, storedNf);
        QTEST(o.moveTo->fornecedor, "storedForn");
        QCOMPARE(tdb->count("notascompra"), ok ? 2 : 1);
    }

    // A new number or supplier carries every line of the old pair, all three kinds;
    // a pair that exists refuses and moves there; the units stay.
    void propagation()
    {
        // Tools and EPIs share aquisicoes while miscellaneous items go to comprainsumos, hence the
        // expected counts of 2 and 1 after the change. One tool carries unit U1 so that the units
        // table can be checked as well.
        PurchaseRecorder rec(tdb->db());
        PurchaseLine f = line(itemkind::tools(), 2);
        f.units = {PurchaseUnit{"U1", "", "", "", false}};
        QVERIFY(rec.registraCompra(f).ok);
        QVERIFY(rec.registraCompra(line(itemkind::epis(), 3)).ok);
        QVERIFY(rec.registraCompra(line(itemkind::miscellaneous(), 4)).ok);
        PurchaseInvoice inv(tdb->db());
        Outcome o = inv.changeIdentity(nota(), "00200", "12");
        QVERIFY2(o.ok, qPrintable(o.error));
        QCOMPARE(o.moveTo->fornecedor, QString("00012"));
        QCOMPARE(tdb->count("aquisicoes", "NotaFiscal = '00200' AND Fornecedor = '00012'"), 2);
        QCOMPARE(tdb->count("comprainsumos", "NotaFiscal = '00200' AND Fornecedor = '00012'"), 1);
        // The unit's row still carries the old number and supplier, since a change of identity
        // does not reach into indifer.
        QCOMPARE(tdb->count("indifer", "NotaFiscal = '00100' AND CodFornece = '00001'"), 1);
        // Colliding: another invoice already has the pair.
        run("INSERT INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES ('00300', '00012', '2026-05-01')");
        // This starts from the pair returned by the first change, 00200 with 00012. After the
        // refusal, moveTo names the existing invoice 00300, while the two lines must still be
        // under 00200.
        o = inv.changeIdentity(*o.moveTo, "00300", "00012");
        QVERIFY(!o.ok);
        QVERIFY(o.error.contains("já está registrada"));
        QCOMPARE(o.moveTo->notaFiscal, QString("00300"));
        QCOMPARE(tdb->count("aquisicoes", "NotaFiscal = '00200'"), 2);
        QCOMPARE(tdb->count("aquisicoes", "NotaFiscal = '00300'"), 0);
        // The date follows into the lines.
        o = inv.changeDate(nota("00200", "00012"), QDate(2026, 6, 1));
        QVERIFY(o.ok);
        // Two lines from aquisicoes and one from comprainsumos make 3, so a date that reached only
        // one of the tables would show here.
        QCOMPARE(tdb->count("aquisicoes", "Data = '2026-06-01'") + tdb->count("comprainsumos", "Data = '2026-06-01'"), 3);
    }

    // The order matters: a header that still has a line refuses to go, and the same call succeeds
    // once deleteLine has removed that line.
    void deletion()
    {
        PurchaseInvoice inv(tdb->db());
        QVERIFY(PurchaseRecorder(tdb->db()).registraCompra(line(itemkind::miscellaneous(), 1)).ok);
        Outcome o = inv.remove(nota());
        QVERIFY(!o.ok);
        QCOMPARE(o.error, QString("Nota não pode ser excluída, antes deve excluir os itens da mesma!"));
        // init() emptied the table and one line was recorded, so this query without a WHERE can
        // only find that line.
        const int k = tdb->scalar("SELECT Contador FROM comprainsumos").toInt();
        QVERIFY(inv.deleteLine(itemkind::miscellaneous(), k).ok);
        QVERIFY(inv.remove(nota()).ok);
        QCOMPARE(tdb->count("notascompra"), 0);
        // The header from init() was the only one, so with it gone the result must be an empty
        // optional.
        QVERIFY(!inv.lastHeader({}).has_value());
    }

    // value4 counts ten-thousandths: 2.5 x 3 = 7.5 is 75000. There are two roundings, first the
    // price to 4 decimals and then the product. Price 0.00015 is 1.5 units and goes to 2, while
    // 0.0003 x 2.5 is 3 x 2.5 = 7.5 and goes to 8. Prices such as 0.00005 have no exact binary
    // form, yet they must round as the decimal ties they were written as.
    void fixedPointTotals_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("q");
        QTest::addColumn<qint64>("value4");
        QTest::newRow("plain") << 2.5 << 3.0 << qint64(75000);
        QTest::newRow("price rounds to 4 decimals, tie to even down") << 0.00005 << 1.0 << qint64(0);
        QTest::newRow("price tie to even up") << 0.00015 << 1.0 << qint64(2);
        QTest::newRow("product tie to even") << 0.0001 << 2.5 << qint64(2);
        QTest::newRow("product tie to even up") << 0.0003 << 2.5 << qint64(8);
        QTest::newRow("negative line") << 1.25 << -2.0 << qint64(-25000);
    }
    void fixedPointTotals()
    {
        QFETCH(double, valor);
        QFETCH(double, q);
        // Both sides are integers, so the comparison is exact and no floating-point tolerance can
        // hide a difference of one unit.
        QTEST(lineValue(valor, q), "value4");
    }

    // The three lists with names, order figures and totals, in a fixed number of
    // statements whatever the number of lines.
    void linesAndTotals()
    {
        // Two requests for the same item and order must be added together, 10 + 5 = 15, which is
        // the qtSolicitou expected below.
        run("INSERT INTO requisita (AutoNumero, Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade) VALUES "
            "(1, 1, '00001', '00000001', 'F', 'P1', 10), (2, 1, '00001', '00000001', 'F', 'P1', 5)");
        // Row 90 belongs to another invoice and supplier but counts as delivered for P1. Row 91 is
        // on the tested invoice without an item, and it must appear neither in the list nor in the
        // sums: 4 + 2.5 = 6.5, not 10.5.
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, Pedido, ValUnitario) VALUES "
            "(90, 'X', '2026-01-01', '00099', '00000001', 'F', 4, 'P1', 1), "
            "(91, '00100', '2026-01-01', '00001', NULL, 'F', 4, 'P1', 1)");
        PurchaseRecorder rec(tdb->db());
        PurchaseInvoice inv(tdb->db());
        PurchaseLine a = line(itemkind::tools(), 2.5);
        a.valUnitario = 0.3333;
        a.pedido = "P1";
        QVERIFY(rec.registraCompra(a).ok);
        PurchaseLine b = line(itemkind::tools(), 1);
        b.codigo = "00000002";
        b.valUnitario = 10;
        QVERIFY(rec.registraCompra(b).ok);
        InvoiceLines few;
        // The counter is reset right before the call and read right after it, so recording the
        // lines is not counted.
        db::resetStatementCount(tdb->db());
        QVERIFY(inv.loadLines("00100", "00001", &few));
        const qint64 fewStatements = db::statementCount(tdb->db());
        QCOMPARE(few.tools.size(), 2);
        // Alicate was recorded second but is listed first, so the list does not follow the order
        // of recording.
        QCOMPARE(few.tools[0].nome, QString("Alicate"));
        QCOMPARE(few.tools[1].ncm, QString("8205"));
        QCOMPARE(few.tools[1].qtSolicitou, 15.0);
        QCOMPARE(few.tools[1].qtEntregue, 6.5); // every invoice and supplier
        QCOMPARE(few.totalFerramentas, qint64(100000 + 8332)); // 3333 x 2.5 = 8332.5, to even
        // 108332 ten-thousandths are 10.8332, shown with two decimals. The rounding to cents comes
        // only after the lines are added up.
        QCOMPARE(formatMoney(few.totalNota()), QString("10.83"));
        // The 40 lines rotate through the three kinds and each has its own order number, so a
        // lookup per line or per order would push the statement count over the limit. With the two
        // earlier lines they make 42.
        for (int i = 0; i < 40; ++i) {
            PurchaseLine l = line(*itemkind::all()[i % 3], 1);
            l.pedido = QStringLiteral("P%1").arg(i);
            QVERIFY(rec.registraCompra(l).ok);
        }
        InvoiceLines many;
        db::resetStatementCount(tdb->db());
        QVERIFY(inv.loadLines("00100", "00001", &many));
        QCOMPARE(many.tools.size() + many.epis.size() + many.misc.size(), 42);
        // The same limit of 12 holds for 2 lines and for 42, which is what shows that the number
        // of statements does not grow with the invoice.
        QVERIFY2(db::statementCount(tdb->db()) <= 12, qPrintable(QString::number(db::statementCount(tdb->db()))));
        QVERIFY(fewStatements <= 12);
    }

    // For supplier 00001, order A still lacks 5 of the 10 of item 00000001, while its item
    // 00000002 and order B are fully delivered. So A is open for the supplier as a whole but not
    // when narrowed to item 00000002. The delivery by 00012 against order A must not make A one of
    // that supplier's orders; only C is open there.
    void openOrders()
    {
        run("INSERT INTO requisita (AutoNumero, Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade) VALUES "
            "(1, 1, '00001', '00000001', 'F', 'A', 10), (2, 1, '00001', '00000002', 'F', 'A', 3), "
            "(3, 1, '00001', '00000002', 'F', 'B', 3), (4, 1, '00012', '00000001', 'F', 'C', 3)");
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Fornecedor, Item, Tipo, Qtdade, Pedido) VALUES "
            "(1, 'x', '00001', '00000001', 'F', 5, 'A'), (2, 'x', '00001', '00000002', 'F', 3, 'A'), "
            "(3, 'x', '00001', '00000002', 'F', 3, 'B'), (4, 'x', '00012', '00000002', 'F', 3, 'A')");
        PurchaseInvoice inv(tdb->db());
        QCOMPARE(inv.openOrders("00001"), QStringList{"A"});
        QCOMPARE(inv.openOrders("00001", itemkind::tools(), "00000002"), QStringList{});
        QCOMPARE(inv.openOrders("00012"), QStringList{"C"});
    }

    // 7.104: the panel's save books the difference against the stored line.
    void lineEdits_data()
    {
        // Each row starts from 5 units in A1. In "both", the 5 leave A1 and 2 arrive in B2, so the
        // catalogue drops by 3 to 2. In each row a1 + b2 equals total, the agreement between
        // locations and catalogue that an edit has to keep.
        QTest::addColumn<double>("q");
        QTest::addColumn<QString>("local");
        QTest::addColumn<double>("a1");
        QTest::addColumn<double>("b2");
        QTest::addColumn<double>("total");
        QTest::newRow("unchanged") << 5.0 << "A1" << 5.0 << 0.0 << 5.0;
        QTest::newRow("location only") << 5.0 << "B2" << 0.0 << 5.0 << 5.0;
        QTest::newRow("quantity only") << 7.0 << "A1" << 7.0 << 0.0 << 7.0;
        QTest::newRow("both") << 2.0 << "B2" << 0.0 << 2.0 << 2.0;
    }
    void lineEdits()
    {
        QFETCH(double, q);
        QFETCH(QString, local);
        const RecordResult r = PurchaseRecorder(tdb->db()).registraCompra(line(itemkind::epis(), 5));
        QVERIFY(r.ok);
        PurchaseInvoice inv(tdb->db());
        LineEdit e;
        e.quantidade = q;
        e.local = local;
        e.valUnitario = 3;
        e.ca = "CA9";
        db::resetStatementCount(tdb->db());
        const Outcome o = inv.saveLine(itemkind::epis(), r.contador, e);
        QVERIFY2(o.ok, qPrintable(o.error));
        // A location that never held the item may have no row, and SUM then gives NULL. COALESCE
        // makes that an explicit 0.
        QTEST(num("SELECT COALESCE(SUM(Quantidade), 0) FROM estoquee WHERE Local = 'A1'"), "a1");
        QTEST(num("SELECT COALESCE(SUM(Quantidade), 0) FROM estoquee WHERE Local = 'B2'"), "b2");
        QTEST(num("SELECT Quantidade FROM epi"), "total");
        // The other fields of the edit must be stored even when quantity and location stay as they
        // were, as in the "unchanged" row.
        QCOMPARE(tdb->scalar("SELECT CA FROM aquisicoes").toString(), QString("CA9"));
    }

    // The first edit leaves the location empty and the second names one missing from the registry.
    // Line, catalogue and location are then checked separately, because a refusal halfway through
    // could leave one of them at 9 and the others at 5.
    void lineEditRefusals()
    {
        const RecordResult r = PurchaseRecorder(tdb->db()).registraCompra(line(itemkind::tools(), 5));
        PurchaseInvoice inv(tdb->db());
        LineEdit e;
        e.quantidade = 9;
        QCOMPARE(inv.saveLine(itemkind::tools(), r.contador, e).error, QString("Local de armazenagem não informada!"));
        // A location the registry does not hold: nothing changes.
        e.local = "ZZ";
        QVERIFY(!inv.saveLine(itemkind::tools(), r.contador, e).ok);
        QCOMPARE(num("SELECT Qtdade FROM aquisicoes"), 5.0);
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000001'"), 5.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Local = 'A1'"), 5.0);
    }

    // An invoice day outside every list (or none: the invoice would drop out of the
    // lists by period), a line's quantity, price or CA day the columns cannot hold:
    // refused, nothing changed.
    void refusesWhatItCannotStore_data()
    {
        // Each row has exactly one bad value. Rows with a bad headerDate test the header, and rows
        // with a good day test the line edit. An empty dataca is allowed, since it stands in rows
        // that must fail for another reason.
        QTest::addColumn<QDate>("headerDate");
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QDate>("dataca");
        QTest::addColumn<QString>("message");
        const QDate day(2026, 5, 4);
        QTest::newRow("invoice without a day") << QDate() << 5.0 << 3.0 << QDate() << "Data inválida.";
        QTest::newRow("invoice year 1") << QDate(1, 1, 1) << 5.0 << 3.0 << QDate() << "Data inválida.";
        QTest::newRow("invoice year 9999") << QDate(9999, 12, 31) << 5.0 << 3.0 << QDate() << "Data inválida.";
        QTest::newRow("line NaN") << day << std::nan("") << 3.0 << QDate() << "Quantidade inválida.";
        QTest::newRow("line 1e15") << day << 1e15 << 3.0 << QDate() << "Quantidade inválida.";
        QTest::newRow("price -1e15") << day << 5.0 << -1e15 << QDate() << "Valor inválido.";
        QTest::newRow("CA year 9999") << day << 5.0 << 3.0 << QDate(9999, 12, 31) << "Data inválida.";
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(QDate, headerDate);
        QFETCH(double, q);
        QFETCH(double, valor);
        QFETCH(QDate, dataca);
        QFETCH(QString, message);
        PurchaseInvoice inv(tdb->db());
        const RecordResult r = PurchaseRecorder(tdb->db()).registraCompra(line(itemkind::epis(), 5));
        QVERIFY(r.ok);
        const qint64 headers = tdb->count("notascompra");
        NotaCompra h = nota("55", "1");
        h.data = headerDate;
        const Outcome saved = inv.save(h, true);
        // A bad day is tried both on a new header and on the stored one. The count of headers
        // shows that the save added nothing, and the query on Data shows that changeDate left no
        // empty or out-of-range day behind.
        if (headerDate != QDate(2026, 5, 4)) {
            QVERIFY(!saved.ok);
            QCOMPARE(saved.error, message);
            QCOMPARE(tdb->count("notascompra"), headers);
            QVERIFY(!inv.changeDate(nota("00100", "1"), headerDate).ok);
            QCOMPARE(tdb->count("notascompra", "Data IS NULL OR YEAR(Data) NOT BETWEEN 1900 AND 2099"), 0);
            return;
        }
        // The edit goes to the line recorded under 00100, so the header saved above plays no part
        // here. Apart from the one bad value the edit is complete, so the message must come from
        // that value.
        LineEdit e;
        e.quantidade = q;
        e.local = "A1";
        e.valUnitario = valor;
        e.dataca = dataca;
        const Outcome o = inv.saveLine(itemkind::epis(), r.contador, e);
        QVERIFY(!o.ok);
        QCOMPARE(o.error, message);
        QCOMPARE(num("SELECT Qtdade FROM aquisicoes"), 5.0);
        QCOMPARE(num("SELECT Quantidade FROM epi"), 5.0);
        QCOMPARE(num("SELECT SUM(Quantidade) FROM estoquee"), 5.0);
    }

    // Deleting the line takes back its 5 units even though the location row is gone: a row is
    // created at -5 while the catalogue goes from 5 to 0. The missing row must not block the
    // deletion.
    void deleteWithoutLocationRow()
    {
        const RecordResult r = PurchaseRecorder(tdb->db()).registraCompra(line(itemkind::tools(), 5));
        run("DELETE FROM estoquef");
        const Outcome o = PurchaseInvoice(tdb->db()).deleteLine(itemkind::tools(), r.contador);
        QVERIFY2(o.ok, qPrintable(o.error));
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Local = 'A1'"), -5.0);
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000001'"), 0.0);
        QCOMPARE(tdb->count("aquisicoes"), 0);
    }

    // Unit OTHER has the same item and supplier but belongs to invoice 9. Expecting exactly 2
    // dated rows proves that the return date goes by invoice and does not spread to the item's
    // other units.
    void returnDateOfUnits()
    {
        PurchaseLine l = line(itemkind::miscellaneous(), 2);
        l.units = {PurchaseUnit{"M1", "", "", "", false}, PurchaseUnit{"M2", "", "", "", false}};
        const RecordResult r = PurchaseRecorder(tdb->db()).registraCompra(l);
        run("INSERT INTO indiidi (Codigo, Patrimonio, NotaFiscal, CodFornece) VALUES ('00000001', 'OTHER', '9', '00001')");
        PurchaseInvoice inv(tdb->db());
        LineEdit e;
        e.quantidade = 2;
        e.local = "A1";
        e.dtDevolucao = QDate(2026, 9, 9);
        QVERIFY(inv.saveLine(itemkind::miscellaneous(), r.contador, e).ok);
        QCOMPARE(tdb->count("indiidi", "DtDevolucao = '2026-09-09'"), 2);
        QCOMPARE(inv.units(itemkind::miscellaneous(), "00100", "00001").value("00000001").size(), 2);
    }

    // 7.111: 10 ordered, 4 supplied by anyone, 6 received now; 12 warns and books 12.
    void receiptByOrder()
    {
        run("INSERT INTO regrequisita (Numero) VALUES (1)");
        // The order is addressed to supplier 00012 but received from 00001, which is why
        // otherSupplier() is true and why the request must carry 00001 after registration.
        run("INSERT INTO requisita (AutoNumero, Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade, vlpagar) VALUES "
            "(1, 1, '00012', '00000001', 'F', 'PX', 10, 2), (2, 1, '00012', '00000001', 'I', 'PX', 3, 2)");
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Fornecedor, Item, Tipo, Qtdade, Pedido) VALUES "
            "(1, 'x', '00099', '00000001', 'F', 4, 'PX')");
        OrderReceipt rcp(tdb->db());
        // The spaces around the number must be ignored for the order to be found.
        QList<OrderLine> lines = rcp.load("  PX ", "00001");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].tipo, QString("F"));
        QCOMPARE(lines[0].qtdFornece, 4.0);
        QVERIFY(lines[0].otherSupplier());
        lines[0].recebido = 6;
        // 10 requested, less 4 already supplied and 6 received now, leaves 0.
        QCOMPARE(lines[0].resta(), 0.0);
        lines[0].local = "B2";
        // Line I left with Recebido 0: skipped, stays.
        const ReceiptResult r = rcp.registra(nota(), "PX", &lines);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.registered, 1);
        // A registered line is taken out of the caller's list. What remains is what was not
        // received, here the line of type I.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(tdb->scalar("SELECT Fornecedor FROM requisita WHERE AutoNumero = 1").toString(), QString("00001"));
        lines = rcp.load("PX", "00001");
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].tipo, QString("I"));
        // Receiving 12 against a request for 3 only raises the warning flag. The registration
        // still succeeds and all 12 units enter the stock.
        lines[0].recebido = 12;
        lines[0].local = "A1";
        QVERIFY(lines[0].aboveRequest());
        QVERIFY(rcp.registra(nota(), "PX", &lines).ok);
        QCOMPARE(num("SELECT Quantidade FROM insumos"), 12.0);
        QVERIFY(rcp.load("PX", "00001").isEmpty());
        QList<OrderLine> none;
        QCOMPARE(rcp.registra(nota(), "PX", &none).error, QString("Nenhum item para este pedido!"));
        // The list is empty here too, yet the message is about the order number, so the number is
        // checked before the lines.
        QCOMPARE(rcp.registra(nota(), " ", &none).error, QString("Número do pedido não informado!"));
        // An empty location stops with its message, nothing written.
        run("UPDATE requisita SET Qtdade = 100");
        // Raising both requests to 100 makes them open again, so load() returns two lines. After
        // the failed registration both must still be in the list, so the user can correct the
        // location and try again.
        lines = rcp.load("PX", "00001");
        lines[0].recebido = 1;
        lines[0].local.clear();
        const ReceiptResult bad = rcp.registra(nota(), "PX", &lines);
        QVERIFY(!bad.ok);
        QVERIFY(bad.error.endsWith("Local de armazenagem não informada!"));
        QCOMPARE(lines.size(), 2);
    }

    // Two workstations: lines recorded while another changes the header's number.
    // Every line ends under the new pair, or was refused; none stays behind.
    void headerChangeWhileRecording()
    {
        // The writer opens its own connection from these parameters because a Qt database
        // connection belongs to the thread that created it.
        const db::Params p = tdb->params();
        std::atomic<int> saved{0}, refused{0};
        std::thread writer([&] {
            {
                // The recorder lives in an inner block so that it is destroyed before the
                // connection it uses is closed by name.
                PurchaseRecorder rec(db::connect(QStringLiteral("writer"), p));
                for (int i = 0; i < 30; ++i) {
                    PurchaseLine l = line(itemkind::tools(), 1);
                    (rec.registraCompra(l).ok ? saved : refused)++;
                }
            }
            db::disconnect(QStringLiteral("writer"));
        });
        // The pause lets the writer get under way, but how many lines come before the change is
        // left to chance. The checks below therefore hold for any split between saved and refused.
        QTest::qWait(20);
        const Outcome o = PurchaseInvoice(tdb->db()).changeIdentity(nota(), "00555", "00001");
        // The join must come before the first check: a failing QVERIFY2 returns from the function,
        // and destroying a thread that is still joinable ends the program. It also makes the two
        // counters final.
        writer.join();
        QVERIFY2(o.ok, qPrintable(o.error));
        QCOMPARE(saved + refused, 30);
        QCOMPARE(tdb->count("aquisicoes", "NotaFiscal = '00100'"), 0);
        QCOMPARE(int(tdb->count("aquisicoes", "NotaFiscal = '00555'")), int(saved));
        // Each saved line adds one unit, so the catalogue must equal the number of saved lines. A
        // lost update or a refused line that was still booked would break this.
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000001'"), double(saved));
    }

    void documents()
    {
        QTemporaryDir dir;
        // With no folder configured, the second argument is the base. A configured folder takes
        // precedence, and its trailing slash must not be doubled.
        const QString folder = documentFolder("", dir.path());
        QCOMPARE(folder, dir.path() + "/DocumentoCompra");
        QCOMPARE(documentFolder("/srv/x/", "/ignored"), QString("/srv/x/DocumentoCompra"));
        QVERIFY(QDir().mkpath(folder));
        QFile f(folder + "/nf.pdf");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QString why;
        QCOMPARE(documentToOpen(folder, "nf.pdf", &why), QFileInfo(folder + "/nf.pdf").absoluteFilePath());
        // An empty name means there is no document, so it gives no path and, unlike the failures
        // below, no message.
        QCOMPARE(documentToOpen(folder, "", &why), QString());
        QVERIFY(why.isEmpty());
        // Anything with a path in it is refused, even the full path of a file that does exist in
        // the folder. Only a bare file name is accepted.
        for (const QString &bad : {QString("../x"), folder + "/nf.pdf", QString("a\\b")}) {
            QCOMPARE(documentToOpen(folder, bad, &why), QString());
            QVERIFY2(why.contains("não é um nome"), qPrintable(bad));
        }
        QCOMPARE(documentToOpen(folder, "missing.pdf", &why), QString());
        QCOMPARE(why, QString("O arquivo especificado não foi encontrado."));
        QFile exe(folder + "/run.sh");
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
        // The file exists and its name is plain, so the execute permission is the only thing left
        // that can make documentToOpen refuse it.
        exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(documentToOpen(folder, "run.sh", &why), QString());
        // Attach: copied in; another file under the same name is refused.
        QTemporaryDir other;
        QFile src(other.path() + "/nf.pdf");
        QVERIFY(src.open(QIODevice::WriteOnly));
        src.write("other");
        src.close();
        // fileName() of a QFile includes the directory it was opened with, so the function
        // receives a full source path. On success it returns the bare name, which is the form
        // documentToOpen accepts.
        QCOMPARE(copyIntoFolder(folder, src.fileName(), &why), QString());
        QVERIFY(why.contains("Já existe"));
        QFile src2(other.path() + "/boleto.pdf");
        QVERIFY(src2.open(QIODevice::WriteOnly));
        src2.close();
        QCOMPARE(copyIntoFolder(folder, src2.fileName(), &why), QString("boleto.pdf"));
        QVERIFY(QFile::exists(folder + "/boleto.pdf"));
    }

    // "Consulta CA" opens only an http(s) address: the parameter, else the default.
    void caLookupAddress_data()
    {
        // A missing value falls back to the default, while a value that is present but unusable
        // gives an empty address and is not replaced by the default.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("address");
        QTest::newRow("null: default") << QVariant() << PurchaseLookups::defaultCaLookupAddress();
        QTest::newRow("https") << QVariant("https://ca.example.org/consulta?x=1") << "https://ca.example.org/consulta?x=1";
        QTest::newRow("http") << QVariant("http://ca.example.org/") << "http://ca.example.org/";
        QTest::newRow("a file") << QVariant("file:///etc/passwd") << "";
        QTest::newRow("a program") << QVariant("/usr/bin/xterm") << "";
        QTest::newRow("no host") << QVariant("https://") << "";
    }
    void caLookupAddress()
    {
        QFETCH(QVariant, stored);
        // numeros is not among the tables that init() empties, so each data row clears it here
        // before inserting its own registro 1.
        run("DELETE FROM numeros");
        db::Query q(tdb->db());
        // The value is bound because it may be NULL. An empty QVariant has no type, so it is
        // replaced by a null of string type for the text column.
        QVERIFY(q.run("INSERT INTO numeros (registro, LocalConsultaCA) VALUES (1, :a)",
                      {{"a", stored.isNull() ? QVariant(QMetaType::fromType<QString>()) : stored}}));
        QString why;
        const QString a = PurchaseLookups(tdb->db()).caLookupAddress(&why);
        QTEST(a, "address");
        // Exactly one of the two is filled: either an address or the reason why there is none.
        QCOMPARE(why.isEmpty(), !a.isEmpty());
    }

    // Headers run by date, then by number, with an empty date first: 00900, 00001, 00050, 00100.
    // So the header before 00100 is 00050 from the same day, and nothing follows 00100. Two steps
    // back from 00050 lead past 00001 to 00900.
    void navigation()
    {
        run("INSERT INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES ('00050', '00001', '2026-05-04'), "
            "('00001', '00012', '2026-01-01'), ('00900', '00012', NULL)");
        PurchaseInvoice inv(tdb->db());
        QCOMPARE(inv.lastHeader({})->notaFiscal, QString("00100"));
        QCOMPARE(inv.neighbour({}, nota(), -1)->notaFiscal, QString("00050"));
        QVERIFY(!inv.neighbour({}, nota(), 1).has_value());
        QCOMPARE(inv.neighbour({}, *inv.neighbour({}, nota("00050"), -1), -1)->notaFiscal, QString("00900"));
        QCOMPARE(inv.headerCount(HeaderFilter{"00012", {}}), 2);
        QCOMPARE(inv.headers(HeaderFilter{{}, QDate(2026, 5, 4)}, 0, 10).size(), 2);
        // The second argument is the offset and the third the page size. Skipping one header
        // passes 00900, so the page begins with 00001.
        QCOMPARE(inv.headers({}, 1, 2).first().notaFiscal, QString("00001"));
        QCOMPARE(inv.find({}, "00050")->fornecedor, QString("00001"));
        // The number exists but belongs to supplier 00001, so the search must stay within the
        // filter and find nothing.
        QVERIFY(!inv.find(HeaderFilter{"00012", {}}, "00050").has_value());
        QCOMPARE(inv.headers({}, 0, 1).first().nomeFornecedor, QString("Norte"));
    }
};

// This main creates a QCoreApplication rather than a GUI application, so the tests run without a
// display. The moc file is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestPurchaseInvoice)
#include "test_purchaseinvoice.moc"
