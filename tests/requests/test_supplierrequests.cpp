// Requests to suppliers against the real database: numbers from the counter, the
// defaults of new lines, the clean-up at close, the date fill of the header's
// supplier and the "a receber" list from purchases of any supplier.
#include "data/Db.h"
#include "platform/report/Report.h"
#include "purchasing/requests/RequestList.h"
#include "purchasing/requests/SupplierRequests.h"
#include "tests/support/TestDatabase.h"

#include <QThread>
#include <QtTest>
#include <cmath>
#include <memory>
#include <set>

using namespace tav;
using namespace tav::requests;

// Exercises the request rules directly on the database, without windows: SupplierRequests numbers,
// saves, cleans and deletes requests, and RequestList turns them into printable entries and rows.
// A test usually empties the request and purchase tables, stores a header, derives lines from it
// with novaLinha, saves them and then compares the tables or the lists read back. Suppliers,
// catalogues and the number counter are shared by the slots and are not emptied between them.
class TestSupplierRequests : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // A failed statement ends this helper alone, since QVERIFY2 returns from the function it
    // stands in; the calling test continues and is reported as failed.
    void run(const QString &sql)
    {
        db::Query q(tdb->db());
        QVERIFY2(q.run(sql), qPrintable(q.lastError().text() + sql));
    }
    // Suppliers and the two catalogues must survive this, because they are inserted once in
    // initTestCase.
    void clear()
    {
        run("DELETE FROM requisita");
        run("DELETE FROM regrequisita");
        run("DELETE FROM aquisicoes");
    }
    // The fixed day, 1 December 2026, is relied on elsewhere: refusesWhatItCannotStore compares
    // against it to tell which save should fail, and the request list test expects it in the entry
    // text and the period.
    RequestHeader header(int n, const QString &forn = QStringLiteral("00001"), const QString &pedido = {})
    {
        RequestHeader h;
        h.numero = n;
        h.data = QDate(2026, 12, 1);
        h.fornecedor = forn;
        h.pedido = pedido;
        return h;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        run("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Casa do Parafuso'), ('00002', 'Ferragens Sul'), "
            "('00123', 'Forn 123')");
        run("INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000015', 'Martelo', 3, 27.5)");
        // Code 00000015 exists in both catalogues with different names and values, so a look-up
        // that ignored the kind would show up as Martelo for Luva or 27.5 for 4.25.
        run("INSERT INTO epi (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000015', 'Luva', 9, 4.25)");
    }
    void cleanupTestCase() { tdb.reset(); }

    void numbersFromTheCounter()
    {
        run("UPDATE numeros SET SeqRequisita = 'S', NumeroRequisita = 41");
        SupplierRequests r(tdb->db());
        QVERIFY(r.sequential());
        const Outcome a = r.novoNumero();
        QVERIFY(a);
        QCOMPARE(a.value, 42);
        // The counter has already moved to 42 before any header is saved, so a number once handed
        // out is not proposed again even if its request is abandoned.
        QCOMPARE(tdb->scalar("SELECT NumeroRequisita FROM numeros").toInt(), 42);
        QVERIFY(r.salvaCabecalho(header(a.value), true));
        QCOMPARE(r.novoNumero().value, 43);
        // A number typed that is already in use is refused and named as existing.
        const Outcome dup = r.salvaCabecalho(header(42), true);
        QVERIFY(!dup.ok);
        QVERIFY(dup.exists);
        run("UPDATE numeros SET SeqRequisita = 'N'");
        QVERIFY(!r.sequential());
    }

    void twoConnectionsNeverShareANumber()
    {
        // The preceding slot leaves the counter switched off with 'N'; novoNumero still counts, so
        // the switch does not stop it from handing out numbers.
        run("UPDATE numeros SET NumeroRequisita = 0");
        const db::Params p = tdb->params();
        // Each thread fills its own vector, so no lock is needed, and the main thread reads them
        // after both waits.
        std::vector<int> got[2];
        auto work = [&](int i) {
            const QString name = QStringLiteral("req%1").arg(i);
            {
                // The connection is opened inside the thread because Qt allows a connection to be
                // used only by the thread that created it. The inner block ends the life of c and
                // r before the connection is dropped by name.
                QSqlDatabase c = db::connect(name, p);
                SupplierRequests r(c);
                for (int k = 0; k < 50; ++k)
                    got[i].push_back(r.novoNumero().value);
            }
            db::disconnect(name);
        };
        std::unique_ptr<QThread> t0(QThread::create(work, 0)), t1(QThread::create(work, 1));
        t0->start();
        t1->start();
        t0->wait();
        t1->wait();
        std::set<int> all(got[0].begin(), got[0].end());
        all.insert(got[1].begin(), got[1].end());
        // Two threads of 50 calls must give 100 different numbers; one number handed out twice
        // would leave 99 in the set. Starting from 0, the counter must also end at exactly 100, so
        // none is skipped.
        QCOMPARE(int(all.size()), 100);
        QVERIFY(!all.count(0));
        QCOMPARE(tdb->scalar("SELECT NumeroRequisita FROM numeros").toInt(), 100);
    }

    void newLineDefaults()
    {
        clear();
        SupplierRequests r(tdb->db());
        // novaLinha works from the header alone. The order text is the header's own pedido when
        // there is one, as with PX-9, and otherwise the request number written as text.
        RequestLine l = SupplierRequests::novaLinha(header(57));
        QCOMPARE(l.pedido, QStringLiteral("57"));
        QCOMPARE(l.tipo, QStringLiteral("E"));
        QCOMPARE(l.fornecedor, QStringLiteral("00001"));
        QCOMPARE(SupplierRequests::novaLinha(header(57, "00001", "PX-9")).pedido, QStringLiteral("PX-9"));
        QCOMPARE(padSupplier("123"), QStringLiteral("00123"));
        // An empty supplier code pads to "00000", which matches no supplier here, so the name
        // look-up below gives no value instead of an empty name.
        QCOMPARE(padSupplier(""), QStringLiteral("00000"));
        QCOMPARE(padItem("15"), QStringLiteral("00000015"));
        QCOMPARE(*r.nomeFornecedor(padSupplier("123")), QStringLiteral("Forn 123"));
        QVERIFY(!r.nomeFornecedor(padSupplier("")));
        QCOMPARE(r.item("F", "00000015")->ultimoValor, 27.5);
        QCOMPARE(r.item("E", "00000015")->nome, QStringLiteral("Luva"));
        QVERIFY(!r.item("I", "00000015"));
        // A line stored without a kind gets "E".
        l.tipo.clear();
        l.codigo = "00000015";
        l.qtdade = 2;
        QVERIFY(r.salvaCabecalho(header(57), true));
        QVERIFY(r.gravaLinha(l));
        // gravaLinha writes the new row's key back into the line passed to it; the later tests use
        // that key to find or change the row.
        QVERIFY(l.autoNumero > 0);
        QCOMPARE(tdb->scalar("SELECT Tipo FROM requisita").toString(), QStringLiteral("E"));
        // value(0) yields a default line when the list is empty, so a missing row fails the
        // comparison instead of crashing the test.
        QCOMPARE(r.linhas(57).value(0).nomeItem, QStringLiteral("Luva"));
    }

    // A line of a negative or unstorable quantity, value or delivery day, or a header
    // day outside every list: refused, nothing stored (0 is a line still being filled).
    void refusesWhatItCannotStore_data()
    {
        // Each row breaks a single field and leaves the others storable, so the message shows
        // which check refused it. The null delivery day in most rows stands for a line with no day
        // given.
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QDate>("dtEntrega");
        QTest::addColumn<QDate>("headerDate");
        QTest::addColumn<QString>("message");
        const QDate day(2026, 12, 1);
        QTest::newRow("-1") << -1.0 << 5.0 << QDate() << day << "Quantidade inválida.";
        QTest::newRow("NaN") << std::nan("") << 5.0 << QDate() << day << "Quantidade inválida.";
        QTest::newRow("1e15") << 1e15 << 5.0 << QDate() << day << "Quantidade inválida.";
        QTest::newRow("value -1") << 2.0 << -1.0 << QDate() << day << "Valor inválido.";
        QTest::newRow("value NaN") << 2.0 << std::nan("") << QDate() << day << "Valor inválido.";
        QTest::newRow("delivery year 1") << 2.0 << 5.0 << QDate(1, 1, 1) << day << "Data inválida.";
        QTest::newRow("delivery year 9999") << 2.0 << 5.0 << QDate(9999, 12, 31) << day << "Data inválida.";
        QTest::newRow("header year 1") << 2.0 << 5.0 << QDate() << QDate(1, 1, 1) << "Data inválida.";
        QTest::newRow("header year 9999") << 2.0 << 5.0 << QDate() << QDate(9999, 12, 31) << "Data inválida.";
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(double, q);
        QFETCH(double, valor);
        QFETCH(QDate, dtEntrega);
        QFETCH(QDate, headerDate);
        QFETCH(QString, message);
        clear();
        SupplierRequests r(tdb->db());
        RequestHeader h = header(58);
        h.data = headerDate;
        const Outcome saved = r.salvaCabecalho(h, true);
        // An unusual header day means the header itself must be refused, and the test ends there,
        // since a line needs a stored header. With the normal day the header is saved and the
        // refusal must come from the line.
        if (headerDate != QDate(2026, 12, 1)) {
            QVERIFY(!saved.ok);
            QCOMPARE(saved.message, message);
            QCOMPARE(tdb->count("regrequisita"), 0);
            return;
        }
        QVERIFY(saved.ok);
        RequestLine l = SupplierRequests::novaLinha(h);
        l.codigo = "00000015";
        l.qtdade = q;
        l.vlpagar = valor;
        l.dtEntrega = dtEntrega;
        const Outcome o = r.gravaLinha(l);
        QVERIFY(!o.ok);
        QCOMPARE(o.message, message);
        QCOMPARE(tdb->count("requisita"), 0);
    }

    void cleanUpAtClose()
    {
        clear();
        SupplierRequests r(tdb->db());
        QVERIFY(r.salvaCabecalho(header(5), true));
        // A quantity of nullopt means none was entered, which is a different case from 0. Both can
        // be saved and both are removed at close.
        auto add = [&](const QString &codigo, const QString &tipo, std::optional<double> q) {
            RequestLine l = SupplierRequests::novaLinha(header(5));
            l.codigo = codigo;
            l.tipo = tipo;
            l.qtdade = q;
            QVERIFY(r.gravaLinha(l));
            // gravaLinha would replace an empty kind with "E", so the kind is set to NULL
            // afterwards through the key the save wrote into the line.
            if (tipo.isEmpty()) // the save rule gives "E"; a kind cleared later is what goes
                run(QStringLiteral("UPDATE requisita SET Tipo = NULL WHERE AutoNumero = %1").arg(l.autoNumero));
        };
        add("00000015", "F", 0.0);
        // A negative line is refused now; one written before stays through the cleanup.
        run("INSERT INTO requisita (Numero, Codigo, Tipo, Qtdade) VALUES (5, '00000015', 'F', -2)");
        add("00000015", "E", 3.0);
        add("", "F", 1.0);
        add("00000015", "F", std::nullopt);
        add("00000015", "", 1.0);
        const Outcome o = r.limpaLinhas(5);
        QVERIFY(o);
        // Six lines go in and four come out: quantity 0, no code, no quantity and no kind. The
        // lines with 3 and -2 stay, so the cleanup looks for a missing or zero quantity and not
        // for one that is at most zero.
        QCOMPARE(o.value, 4);
        QCOMPARE(tdb->count("requisita", "Numero = 5"), 2);
        QCOMPARE(tdb->count("requisita", "Qtdade = -2"), 1);
    }

    void deleteWholeRequest()
    {
        clear();
        SupplierRequests r(tdb->db());
        QVERIFY(r.salvaCabecalho(header(6), true));
        QVERIFY(r.salvaCabecalho(header(7), true));
        // Two lines for request 6 and one for 7, so the deletion has to take several lines and
        // still leave the neighbour's header and line alone.
        for (int n : {6, 6, 7}) {
            RequestLine l = SupplierRequests::novaLinha(header(n));
            l.codigo = "00000015";
            l.qtdade = 1;
            QVERIFY(r.gravaLinha(l));
        }
        QVERIFY(r.excluiSolicitacao(6));
        QCOMPARE(tdb->count("regrequisita"), 1);
        QCOMPARE(tdb->count("requisita"), 1);
        QCOMPARE(tdb->count("requisita", "Numero = 7"), 1);
    }

    void acerto2TouchesOnlyTheHeaderSupplier()
    {
        clear();
        SupplierRequests r(tdb->db());
        QVERIFY(r.salvaCabecalho(header(8), true));
        // One request may hold lines of several suppliers; the header here names 00001 while the
        // second line belongs to 00002.
        for (const char *f : {"00001", "00002"}) {
            RequestLine l = SupplierRequests::novaLinha(header(8));
            l.fornecedor = QLatin1String(f);
            l.codigo = "00000015";
            l.qtdade = 1;
            QVERIFY(r.gravaLinha(l));
        }
        // The day is filled in the lines of the supplier passed in, so the line of 00002 must keep
        // its NULL delivery day.
        QVERIFY(r.acerto2(8, QDate(2026, 12, 1), "00001"));
        QCOMPARE(tdb->scalar("SELECT DtEntrega FROM requisita WHERE Fornecedor = '00001'").toDate(), QDate(2026, 12, 1));
        QVERIFY(tdb->scalar("SELECT DtEntrega FROM requisita WHERE Fornecedor = '00002'").isNull());
        // Acerto3: a line without supplier gets its header's.
        run("UPDATE requisita SET Fornecedor = NULL WHERE Fornecedor = '00002'");
        QVERIFY(r.acerto3());
        QCOMPARE(tdb->count("requisita", "Fornecedor = '00001'"), 2);
    }

    void aReceber()
    {
        clear();
        SupplierRequests r(tdb->db());
        QVERIFY(r.salvaCabecalho(header(9), true));
        // No delivery day is set yet, and the order text becomes "9" from the header number. That
        // text is what the purchases below carry in Pedido.
        RequestLine l = SupplierRequests::novaLinha(header(9));
        l.tipo = "F";
        l.codigo = "00000015";
        l.qtdade = 10;
        QVERIFY(r.gravaLinha(l));
        // 4 + 6 from two suppliers under the order number: received, not listed.
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, Pedido) VALUES "
            "(1, '1', '2026-12-02', '00001', '00000015', 'F', 4, '9'), "
            "(2, '2', '2026-12-03', '00002', '00000015', 'F', 6, '9')");
        QString err;
        // The all-zero code selects every item, as the empty string does further down. The error
        // text is checked as well, because a failed query could also return an empty list.
        QVERIFY(r.aReceber("00000000", &err).isEmpty());
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // Receipts are added up by order number whichever supplier delivered: 4 from 00001 and 6
        // from 00002 cover the 10 requested.
        QCOMPARE(r.linhas(9).value(0).qtdFornece, 10.0);
        run("DELETE FROM aquisicoes WHERE Contador = 2");
        QList<RequestLine> open = r.aReceber("00000000");
        // With the second purchase gone 4 of 10 have arrived, so the line is open again and shows
        // what was received.
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].qtdFornece, 4.0);
        // Without a delivery day there is nothing to count from, and atraso is 0.
        QCOMPARE(open[0].atraso, 0);
        QCOMPARE(r.aReceber("00000015").size(), 1);
        QVERIFY(r.aReceber("00000016").isEmpty());
        // atraso is the number of days from today to the delivery day: 5 while it lies ahead and
        // -2 once it has passed by two days.
        l.dtEntrega = QDate::currentDate().addDays(5);
        QVERIFY(r.gravaLinha(l));
        QCOMPARE(r.aReceber("").value(0).atraso, 5);
        l.dtEntrega = QDate::currentDate().addDays(-2);
        QVERIFY(r.gravaLinha(l));
        QCOMPARE(r.aReceber("").value(0).atraso, -2);
    }

    void requestListEntriesAndOwnSupplierFigures()
    {
        clear();
        SupplierRequests r(tdb->db());
        QVERIFY(r.salvaCabecalho(header(20), true));
        for (const char *f : {"00001", "00002"}) {
            RequestLine l = SupplierRequests::novaLinha(header(20));
            l.fornecedor = QLatin1String(f);
            l.tipo = "F";
            l.codigo = "00000015";
            l.qtdade = 5;
            l.vlpagar = 2;
            QVERIFY(r.gravaLinha(l));
        }
        // Supplier 2 delivered 3 under the order number: it counts for its own line only.
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, Pedido, ValUnitario) "
            "VALUES (1, '1', '2026-12-02', '00002', '00000015', 'F', 3, '20', 9)");
        RequestList rl(tdb->db());
        // One request gives one entry per supplier found in its lines, so request 20 appears
        // twice. The period is matched against the header's day, and a start one day later, on 2
        // December, leaves it out.
        const QList<ListEntry> entries = rl.atualiza(QDate(2026, 11, 1), QDate(2026, 12, 31));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].text(), QStringLiteral("20 - 01/12/2026 - 00001 - Casa do Parafuso"));
        QVERIFY(rl.atualiza(QDate(2026, 12, 2), QDate(2026, 12, 31)).isEmpty());
        const QList<RequestList::Row> rows = rl.linhas(entries);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].fornecedor, QStringLiteral("00001"));
        // Here receipts count per supplier, unlike linhas and aReceber of SupplierRequests: the 3
        // delivered by 00002 must not appear on the line of 00001.
        QCOMPARE(rows[0].qtdFornece, 0.0);
        QCOMPARE(rows[1].qtdFornece, 3.0);
        // The total is the requested quantity times the line's own value, 5 x 2 = 10; neither the
        // purchase price 9 nor the base value 27.5 enters it.
        QCOMPARE(rows[1].vlTotal(), 10.0);
        QCOMPARE(rows[1].nomeItem, QStringLiteral("Martelo"));
        QCOMPARE(rows[1].ultimoValor, 27.5); // the base value wins over the last purchase
        // Passing one entry gives that supplier's line alone, and passing none gives no rows
        // instead of all of them.
        QCOMPARE(rl.linhas({entries[1]}).size(), 1);
        QVERIFY(rl.linhas({}).isEmpty());
        // Unticking the signatures leaves only the notes after the totals.
        ListOptions o;
        QCOMPARE(int(rl.relatorio(rows, o, RequestList::legendasPadrao()).summaryBands.size()), 2);
        o.assinaturas = false;
        QCOMPARE(int(rl.relatorio(rows, o, RequestList::legendasPadrao()).summaryBands.size()), 1);
    }

    void captionsTouchOnlyTheirColumns()
    {
        // The updates below need a company row to act on, so one is added when the table starts
        // empty.
        if (tdb->count("empresa") == 0)
            run("INSERT INTO empresa (Empresa) VALUES ('Construtora')");
        // NULL and the empty string are both used for missing captions, and the second one is
        // filled, so that filling defaults and keeping what the user wrote are tested together.
        run("UPDATE empresa SET nome1 = NULL, nome2 = 'Gerente de obra', nome3 = '', nome4 = NULL, Endereco = 'Rua A'");
        // Another workstation edits the company row in a transaction still open.
        QSqlDatabase other = tdb->connect(QStringLiteral("company"));
        db::Query b(other);
        QVERIFY(b.exec(QStringLiteral("START TRANSACTION")));
        QVERIFY(b.exec(QStringLiteral("UPDATE empresa SET Endereco = 'Rua B'")));
        QVERIFY(b.exec(QStringLiteral("COMMIT")));
        RequestList rl(tdb->db());
        // Missing captions get their defaults: nome1, nome3 and nome4 are filled, while nome2
        // keeps "Gerente de obra".
        QVERIFY(rl.preencheLegendas());
        const auto l = rl.legendas();
        QCOMPARE(l[0], QStringLiteral("RESPONSÁVEL PELA SOLICITAÇÃO"));
        QCOMPARE(l[1], QStringLiteral("Gerente de obra"));
        QCOMPARE(l[2], QStringLiteral("RESPONSÁVEL PELA ÁREA"));
        QCOMPARE(l[3], QStringLiteral("SETOR FINANCEIRO"));
        // The index counts from 0, so 1 writes nome2. The address must still read Rua B
        // afterwards, which shows that saving captions does not write back the rest of the company
        // row.
        QVERIFY(rl.gravaLegenda(1, QStringLiteral("Diretor")));
        QCOMPARE(tdb->scalar("SELECT Endereco FROM empresa").toString(), QStringLiteral("Rua B"));
        QCOMPARE(rl.legendas()[1], QStringLiteral("Diretor"));
    }
};

// These tests use no widgets, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestSupplierRequests)
#include "test_supplierrequests.moc"
