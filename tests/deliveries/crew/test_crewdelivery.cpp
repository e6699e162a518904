// Crew delivery: only active members get rows and the stock falls by their need, a
// need above the location's stock is refused and logged with nothing written, a
// member's pending row of the same key gets the quantity added, a failure midway
// leaves nothing, an unknown item is refused, and two workstations share the last units.
#include "data/Db.h"
#include "deliveries/crew/CrewDelivery.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

using namespace tav;
using namespace tav::deliveries;

// Each test takes a valid request, changes at most a few fields, runs entrega() and then compares
// the result, the pending rows and both stock levels, at the location and in total. The employees
// are written once, while items, stock and pending rows are rebuilt before every test, so the
// expected figures can be worked out from init() alone.
class TestCrewDelivery : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    QSqlDatabase db() const { return tdb->db(); }
    // A null result turns into 0.0 here. The figures this file expects through it are all above
    // zero, so a vanished stock row cannot pass as a match.
    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }
    // One line per logger call, fields parted by bars; emptied by init().
    QStringList logged;

    // The logger captures this test object and appends to its list without a lock, so the returned
    // delivery must stay on the test's own thread and not outlive the object.
    CrewDelivery crew(QSqlDatabase c)
    {
        CrewDelivery d(c);
        d.setLogger([this](const QDate &dt, const QString &h, const QString &m, const QString &n, const QString &c,
                           const QString &desc, double q) {
            // The six texts go in with one arg() call, so a percent sign inside a description is
            // not taken for a placeholder. The quantity follows with two decimals, 2 giving
            // "2.00".
            logged << QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(dt.toString("dd/MM/yyyy"), h, m, n, c, desc).arg(q, 0, 'f', 2);
        });
        return d;
    }
    // Builds a request that passes as it stands, so a refusal comes from the field a test changed
    // or from the stock. Its day and time are part of what the merge test and the expected log
    // line repeat; change them together.
    CrewRequest request(const ItemKind &kind, double qtd) const
    {
        CrewRequest r;
        // Only the address is kept, so the kind must live as long as the request.
        r.kind = &kind;
        r.encarregado = "Carlos";
        r.codigo = kind == itemkind::tools() ? "00000040" : "00000020";
        r.local = "A1";
        r.motivo = "Normal";
        r.recibo = "R9";
        r.qtd = qtd;
        r.data = QDate(2026, 12, 19);
        r.hora = QTime(10, 5);
        r.vidaUtil = 90;
        // Differs on purpose from the 555 in the EPI register: finding 123 in the pending rows
        // shows that the request's value was stored.
        if (kind == itemkind::epis())
            r.ca = QStringLiteral("123");
        return r;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2')"));
        QVERIFY(tdb->exec("INSERT INTO supervisores (Encarregados) VALUES ('Carlos'), ('Dora')"));
        // Four employees are under Carlos, and the dismissal date takes out 00000003, so each need
        // in these tests is three times the quantity. Eva shares sector, supervisor and contract
        // with Davi, which leaves Encarregado as the one column that keeps her out.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Supervisores, Encarregado, Contrato, Dt_Demissao) VALUES "
                          "('00000001', 'Ana', '', 'Obra 1', 'Sup A', 'Carlos', 'CT1', NULL),"
                          "('00000002', 'Bruno', '', 'Obra 2', 'Sup B', 'Carlos', 'CT2', NULL),"
                          "('00000003', 'Célia', '', 'Obra 1', 'Sup A', 'Carlos', 'CT1', '2026-01-10'),"
                          "('00000004', 'Davi', '', 'Obra 3', 'Sup C', 'Carlos', 'CT3', NULL),"
                          "('00000005', 'Eva', '', 'Obra 3', 'Sup C', 'Dora', 'CT3', NULL)"));
    }
    void init()
    {
        logged.clear();
        QVERIFY(tdb->truncate({"epi", "itens", "estoquee", "estoquef", "aenviarepi", "ferramentas"}));
        // The trigger belongs to the database, not to a test, so one left by failureRollsBackAll
        // would make later EPI deliveries to this crew fail.
        QVERIFY(tdb->exec("DROP TRIGGER IF EXISTS falha_membro"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Tipo_de_Uso, Unidade, VidaUtil, CA) VALUES ('00000020', 'Luva', 20, 'Individual', 'PAR', 60, '555')"));
        // The two locations add up to the register's 20. Keep the sums equal when changing a
        // figure, as tests check both levels; the second location shows that a delivery from A1
        // leaves the others alone.
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 10), ('00000020', 'B2', 10)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade, Tipo_de_uso, Unidade) VALUES ('00000040', 'Martelo', 5, 'Coletivo', 'UN')"));
        // There is no row for B2, and the "no stock row" refusal relies on that.
        QVERIFY(tdb->exec("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000040', 'A1', 5)"));
    }

    // Three active members of four, "Qtd" 2 of an EPI: three rows with each member's
    // sector, supervisors and contract; the stock falls by 6 at the location and in all.
    void activeMembersOnly()
    {
        CrewDelivery d = crew(db());
        QCOMPARE(d.necessaria("Carlos", 2), 6.0);
        // A quantity with a fraction gives a need of 0, not 4.5.
        QCOMPARE(d.necessaria("Carlos", 1.5), 0.0);
        QCOMPARE(d.equipe("Carlos").size(), 3);
        const CrewResult r = d.entrega(request(itemkind::epis(), 2));
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.written, 3);
        QCOMPARE(r.message, QStringLiteral("O EPI Código: 00000020 foi registrado com sucesso para os empregados do "
                                           "encarregado: Carlos\nFaça a emissão do Termo de Responsabilidade."));
        // Three members at 2 each take 6: 20 falls to 14 in total and 10 to 4 at A1.
        QCOMPARE(num("SELECT Quantidade FROM epi"), 14.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Local = 'A1'"), 4.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Local = 'B2'"), 10.0);
        // One string covers every pending row, and the ORDER BY keeps it stable. CONCAT yields
        // NULL if any part is NULL and GROUP_CONCAT leaves NULLs out, so a row with an unfilled
        // field would be missing from the text and fail the comparison.
        QCOMPARE(tdb->scalar("SELECT GROUP_CONCAT(CONCAT(Matricula, ':', Setor, ':', Supervisor, ':', Contrato, ':', Quantidade, ':', CA, ':', Recibo) "
                             "ORDER BY Matricula) FROM aenviarepi").toString(),
                 QStringLiteral("00000001:Obra 1:Sup A:CT1:2:123:R9,00000002:Obra 2:Sup B:CT2:2:123:R9,00000004:Obra 3:Sup C:CT3:2:123:R9"));
        // The location's stock comes first, then the total, each with three decimals.
        QCOMPARE(d.estoqueTexto(itemkind::epis(), "00000020", "A1"), QStringLiteral("4.000/14.000"));
        QVERIFY(logged.isEmpty());
    }

    // Refusals: a need of 6 tools against 5, logged with the per-member quantity and no
    // employee; no stock row at the location; an empty or unknown code; nothing written.
    void refusals_data()
    {
        // The last column parts the two sorts of refusal: a shortage of stock is logged, a request
        // with a bad code or location is not.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("logs");
        QTest::newRow("tools short") << "F" << "00000040" << "A1"
                                     << "Não existem Ferramentas suficientes no estoque,\nRegistro cancelado. Verifique ..." << true;
        // A location without a stock row counts as a shortage, with the same message and log line,
        // even though the item has 5 units elsewhere.
        QTest::newRow("no stock row") << "F" << "00000040" << "B2"
                                      << "Não existem Ferramentas suficientes no estoque,\nRegistro cancelado. Verifique ..." << true;
        QTest::newRow("empty code") << "F" << "" << "A1" << "Ferramenta não cadastrada!" << false;
        QTest::newRow("unknown EPI") << "E" << "00000099" << "A1" << "EPI não cadastrado!" << false;
        QTest::newRow("no location") << "E" << "00000020" << "" << "Local de armazenagem não informada!" << false;
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, codigo);
        QFETCH(QString, local);
        QFETCH(QString, message);
        QFETCH(bool, logs);
        // request() picks the code from the kind, so the code and location of the case must be set
        // after it.
        CrewRequest rq = request(*itemkind::fromLetter(kind), 2);
        rq.codigo = codigo;
        rq.local = local;
        const CrewResult r = crew(db()).entrega(rq);
        QCOMPARE(int(r.status), int(CrewResult::Refused));
        QCOMPARE(r.message, message);
        QCOMPARE(tdb->count("ferramentas") + tdb->count("aenviarepi"), qint64(0));
        QCOMPARE(num("SELECT Quantidade FROM itens"), 5.0);
        QCOMPARE(num("SELECT Quantidade FROM epi"), 20.0);
        // The three bars in a row are the empty employee number and name. The quantity is the 2.00
        // asked for each member, not the need of 6.
        QCOMPARE(logged, logs ? QStringList{"19/12/2026|10:05:00|||00000040|Martelo|2.00"} : QStringList{});
    }

    // A member's pending row of the same key gets "Qtd" added.
    void mergesAndZero()
    {
        // Same member, code, day, time and location as the request built below, so the delivery
        // finds this row instead of adding a second one for Bruno.
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Patrimonio, Quantidade, Local) VALUES "
                          "('00000002', '00000020', '2026-12-19', '10:05:00', '', 1, 'A1')"));
        CrewDelivery d = crew(db());
        CrewResult r = d.entrega(request(itemkind::epis(), 1));
        QVERIFY2(r.ok(), qPrintable(r.message));
        // Written counts only new rows: two inserted plus one merged make the three rows in the
        // table.
        QCOMPARE(r.written, 2);
        QCOMPARE(r.merged, 1);
        QCOMPARE(tdb->count("aenviarepi"), 3);
        QCOMPARE(num("SELECT Quantidade FROM aenviarepi WHERE Matricula = '00000002'"), 2.0);
        // The merged member draws stock like the others: 10 less 3 leaves 7, though only two rows
        // are new.
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Local = 'A1'"), 7.0);

    }

    // A "Qtd" of nothing (rows of 0 for every member), a negative or unstorable one, or
    // a delivery day outside every list: refused, nothing written.
    void refusesWhatItCannotStore_data()
    {
        QTest::addColumn<double>("qtd");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("message");
        // Each case spoils one value only: bad quantities go with this good day, bad days with a
        // quantity of 1.
        const QDate day(2026, 12, 19);
        QTest::newRow("-1") << -1.0 << day << "Quantidade inválida.";
        QTest::newRow("0") << 0.0 << day << "Quantidade inválida.";
        // Every ordered comparison with NaN is false, so a plain "not above zero" test written as
        // qtd <= 0 would let it through.
        QTest::newRow("NaN") << std::nan("") << day << "Quantidade inválida.";
        QTest::newRow("1e15") << 1e15 << day << "Quantidade inválida.";
        QTest::newRow("invalid date") << 1.0 << QDate() << "Data da criação não é válida!";
        // This and the next are valid QDates, so checking isValid() alone would not refuse them.
        QTest::newRow("year 1") << 1.0 << QDate(1, 1, 1) << "Data da criação não é válida!";
        QTest::newRow("year 9999") << 1.0 << QDate(9999, 12, 31) << "Data da criação não é válida!";
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(double, qtd);
        QFETCH(QDate, data);
        QFETCH(QString, message);
        // Three tools of the 5 in stock would cover a quantity of 1, so the cases with a bad day
        // cannot be refused for shortage. For 1e15 the expected message shows that the quantity is
        // judged before the stock.
        CrewRequest rq = request(itemkind::tools(), qtd);
        rq.data = data;
        const CrewResult r = crew(db()).entrega(rq);
        QCOMPARE(int(r.status), int(CrewResult::Refused));
        QCOMPARE(r.message, message);
        QCOMPARE(tdb->count("ferramentas") + tdb->count("aenviarepi"), qint64(0));
        QCOMPARE(num("SELECT Quantidade FROM itens"), 5.0);
        QCOMPARE(num("SELECT SUM(Quantidade) FROM estoquef"), 5.0);
    }

    // A member's row failing midway rolls back the whole crew and the stock.
    void failureRollsBackAll()
    {
        // SIGNAL makes the INSERT fail for Davi alone; the other two members' rows are accepted,
        // so any already written must be undone.
        QVERIFY(tdb->exec("CREATE TRIGGER falha_membro BEFORE INSERT ON aenviarepi FOR EACH ROW "
                          "BEGIN IF NEW.Matricula = '00000004' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'; END IF; END"));
        const CrewResult r = crew(db()).entrega(request(itemkind::epis(), 1));
        // Failed stands apart from Refused: here the request was valid and the database stopped it
        // while writing.
        QCOMPARE(int(r.status), int(CrewResult::Failed));
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(tdb->count("aenviarepi"), 0);
        QCOMPARE(num("SELECT Quantidade FROM epi"), 20.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Local = 'A1'"), 10.0);
    }

    // Two workstations deliver 2 each to the crew of three (need 6) with 10 at the
    // location: exactly one gets through.
    void twoWorkstationsLastUnits()
    {
        int ok = 0, refused = 0;
        std::mutex m;
        auto work = [&](int n) {
            const QString name = QStringLiteral("crew_%1").arg(n);
            {
                // A Qt database connection may be used only in the thread that opened it, so each
                // worker opens its own under a distinct name. The inner block ends the handle and
                // the delivery before the disconnect, as Qt wants no copies in use when a
                // connection is removed.
                QSqlDatabase c = db::connect(name, tdb->params());
                CrewDelivery d(c);
                // The logger from crew() is left out because both threads could append to the
                // shared list at once.
                d.setLogger({});
                const CrewResult r = d.entrega(request(itemkind::epis(), 2));
                std::lock_guard<std::mutex> g(m);
                (r.ok() ? ok : refused) += 1;
            }
            db::disconnect(name);
        };
        std::thread a(work, 0), b(work, 1);
        // Both threads must have ended before the counters are read without the mutex and before
        // the locals they capture go away.
        a.join();
        b.join();
        // Both needs together are 12 against 10. Whichever delivery comes second finds 4 left, too
        // few for its 6, so the result does not depend on which thread wins.
        QCOMPARE(ok, 1);
        QCOMPARE(refused, 1);
        QCOMPARE(tdb->count("aenviarepi"), 3);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Local = 'A1'"), 4.0);
    }
};

QTEST_GUILESS_MAIN(TestCrewDelivery)
#include "test_crewdelivery.moc"
