// Lending to holders of related companies, cancelling and returning, against the
// real database: stock and units move once each way, refusals write nothing, and
// two workstations never both take the last units.
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/LoanWriteOffs.h"
#include "loans/core/LoanRecorder.h"
#include "loans/core/LoanStates.h"
#include "platform/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <limits>
#include <tuple>
#include <memory>

using namespace tav;
using namespace tav::loans;

namespace {
// Catalogue codes of the three item kinds the tests lend. The inserts into itens, epi and insumos
// in init() repeat these texts as literals, so a code changed here must be changed there too, or
// the stock rows would point at no catalogue item.
const QString kTool = QStringLiteral("00000001");
const QString kEpi = QStringLiteral("00000012");
const QString kMisc = QStringLiteral("00000030");
const QString kHolder = QStringLiteral("00000012");

// Every letter other than F and E falls through to the misc code. Returning a reference is fine
// because the strings live as long as the program.
const QString &codeOf(const ItemKind &k) { return k.letter == 'F' ? kTool : k.letter == 'E' ? kEpi : kMisc; }
} // namespace

// Qt Test runs initTestCase() once, then init() before every data row of every test, so each row
// starts from the same stock on one shared database. Each *_data() slot fills the table its
// namesake reads with QFETCH. The tests act through LoanRecorder and then read the tables
// directly, so what is judged is what was really written and not just the outcome returned.
class TestLoanRecorder : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Clock is given a bare pointer to this object, so it must stay alive until cleanupTestCase()
    // has installed nullptr.
    std::unique_ptr<FixedClock> fixed;

    double num(const QString &sql) { return tdb->scalar(sql).toDouble(); }
    // Quantity on the catalogue row, kept apart from the stock per location. Lending, cancelling
    // and returning must move both by the same amount, which is why most tests check total() and
    // atLocal() together.
    double total(const ItemKind &k)
    {
        return num(QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = '%2'").arg(k.catalogue, codeOf(k)));
    }
    // The sum with COALESCE gives 0 when the location has no stock row, which the "no row at the
    // location" case relies on.
    double atLocal(const ItemKind &k, const QString &l)
    {
        return num(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = '%2' AND Local = '%3'")
                       .arg(k.stockTable, codeOf(k), l));
    }
    // A request that succeeds against the rows of init(). The number is sent as "12" while the
    // holder is stored as 00000012, so lend() has to match the short form and store the long one.
    // The date is left unset, which makes lend() use the installed clock's day. The request keeps
    // a pointer to k, so k must outlive it.
    LendRequest lendOf(const ItemKind &k, double q, const QString &pat = {})
    {
        LendRequest r;
        r.kind = &k;
        r.matricula = QStringLiteral("12");
        r.empresa = QStringLiteral("001");
        r.codigo = codeOf(k);
        r.local = QStringLiteral("Geral");
        r.patrimonio = pat;
        r.motivo = QStringLiteral("Obra");
        r.ca = QStringLiteral("12345");
        r.usuario = QStringLiteral("ana");
        r.hora = QStringLiteral("08:15");
        r.quantidade = q;
        return r;
    }
    // Makes a real loan as the starting point of another test and gives its number, or -1 for any
    // outcome that is not ok. It also moves the stock: after lending 2, both quantities stand at 3
    // instead of 5.
    int lent(const ItemKind &k, double q, const QString &pat = {})
    {
        const LoanOutcome o = LoanRecorder(tdb->db()).lend(lendOf(k, q, pat));
        return o.ok() ? o.numero : -1;
    }
    // Leaves item, location and quantity unset, and returnLoan() accepts that; giveBackChecks()
    // shows that a quantity which is filled in must equal the loan's. The date is two days after
    // the fixed clock, so a stored 12 March can only have come from the request.
    ReturnRequest returnOf(int numero)
    {
        ReturnRequest r;
        r.numero = numero;
        r.usuario = QStringLiteral("ana");
        r.data = QDate(2026, 3, 12);
        r.hora = QStringLiteral("16:40");
        r.motivo = QStringLiteral("Fim da obra");
        return r;
    }

private slots:
    void initTestCase()
    {
        // Loans lent without a date are expected to be stored as 2026-03-10, so changing this day
        // breaks the expectations in lending() and storedValues().
        fixed = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        Clock::install(fixed.get());
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Inserted once for the whole run, because init() does not clear localizacao. "Outro" has
        // no stock row of its own, which cancelEdges() needs.
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('Geral'), ('Outro')"));
    }
    void cleanupTestCase()
    {
        // The database goes first, while the fixed clock is still installed.
        tdb.reset();
        Clock::install(nullptr);
    }

    // Puts back the common start: 5 of each item in its catalogue and 5 at "Geral". Expected
    // values such as 5 - quantidade are counted from here.
    void init()
    {
        // A table that a test writes to must be in this list, or its rows leak into the next test.
        // The vales table is not cleared, so the zero count in giveBack() also covers the tests
        // that ran before it.
        for (const char *t : {"itens", "epi", "insumos", "estoquef", "estoquee", "estoquei", "indifer", "indiepi",
                               "indiidi", "manutencao", "irrecuperavel", "envioferramenta", "emprestimos",
                               "ecorrelatas", "funciconexo"})
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        QVERIFY(tdb->exec("INSERT INTO ecorrelatas (Codigo, Nome) VALUES ('001', 'Alfa'), ('002', 'Beta')"));
        // The same number exists in both companies, so a holder is found by number and company
        // together. A lookup by number alone could greet "Rui B", or still find someone in the
        // "holder gone" case, which deletes the row of company 001 only.
        QVERIFY(tdb->exec("INSERT INTO funciconexo (Matricula, Empresa, Nome) VALUES ('00000012', '001', 'Rui'), "
                          "('00000012', '002', 'Rui B')"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade) VALUES ('00000001', 'Furadeira', 5)"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade) VALUES ('00000012', 'Luva', 5)"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Quantidade) VALUES ('00000030', 'Rádio', 5)"));
        // Each stock table gets the code of its own kind, the same pairing that codeOf() makes
        // from the letter.
        for (const char *t : {"estoquef", "estoquee", "estoquei"})
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade) VALUES ('%2', 'Geral', 5)")
                                  .arg(QLatin1String(t), QLatin1String(t) == QLatin1String("estoquef")   ? kTool
                                                         : QLatin1String(t) == QLatin1String("estoquee") ? kEpi
                                                                                                          : kMisc)));
        // Units P1 to P4 exist for tools and misc items, while the EPI gets none. P9 is therefore
        // an unknown unit in units().
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO indifer (Codigo, Patrimonio, local) VALUES ('%1', 'P%2', 'Geral')")
                                  .arg(kTool).arg(i)));
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO indiidi (Codigo, Patrimonio, local) VALUES ('%1', 'P%2', 'Geral')")
                                  .arg(kMisc).arg(i)));
        }
    }

    // Location stock against the quantity asked, and what keeps a loan from being
    // made; a refusal writes nothing.
    void lending_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("left"); // at the location afterwards
        // Held as int because QTest compares the type of each streamed value with its column; the
        // bare enum would not match the int column. For the same reason the quantities are written
        // as 3.0 and not 3.
        const int reset = LoanOutcome::ResetEntry, refused = LoanOutcome::Refused, done = LoanOutcome::Done;
        const QString shortText = LoanRecorder::shortStockText(itemkind::epis());
        // The catalogue still says 5, so this row shows that the stock at the location decides: 3
        // asked against 2 there is turned down although 5 exist in all.
        QTest::newRow("2 at the location, 3 asked") << "UPDATE estoquee SET Quantidade = 2" << 3.0 << reset << shortText << 2.0;
        QTest::newRow("no row at the location") << "DELETE FROM estoquee" << 1.0 << reset << shortText << 0.0;
        // Asking for exactly what is there is allowed and leaves 0.
        QTest::newRow("5 of 5") << "" << 5.0 << done << "" << 0.0;
        QTest::newRow("one and a half") << "" << 1.5 << done << "" << 3.5;
        QTest::newRow("zero") << "" << 0.0 << refused << "Quantidade não é válida!" << 5.0;
        QTest::newRow("negative") << "" << -1.0 << refused << "Quantidade não é válida!" << 5.0;
        // The location keeps its 5, since only the catalogue row is deleted; the sum over epi is
        // then 0 both before and after the refusal.
        QTest::newRow("item gone from its catalogue") << "DELETE FROM epi" << 1.0 << refused << "EPI não cadastrado!" << 5.0;
        QTest::newRow("holder gone") << "DELETE FROM funciconexo WHERE Empresa = '001'" << 1.0 << refused
                                     << "Titular não cadastrado" << 5.0;
        // The holder's row is still there and only the company is gone. The outcome is ResetEntry
        // with an empty text, unlike the missing holder, which is Refused with a message.
        QTest::newRow("entity gone: a silent reset") << "DELETE FROM ecorrelatas WHERE Codigo = '001'" << 1.0 << reset
                                                     << "" << 5.0;
    }
    void lending()
    {
        QFETCH(QString, setup);
        QFETCH(double, quantidade);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(double, left);
        if (!setup.isEmpty())
            QVERIFY(tdb->exec(setup));
        // Read after the setup, so a refusal is measured against what the setup left and not
        // against the 5 of init().
        const double before = num("SELECT COALESCE(SUM(Quantidade), 0) FROM epi");
        const LoanOutcome o = LoanRecorder(tdb->db()).lend(lendOf(itemkind::epis(), quantidade));
        QCOMPARE(int(o.kind), kind);
        QCOMPARE(atLocal(itemkind::epis(), "Geral"), left);
        // Anything but Done must leave no loan row and the catalogue sum unchanged; the location
        // was already compared with the left column above.
        if (kind != LoanOutcome::Done) {
            QCOMPARE(o.message, message);
            QCOMPARE(tdb->count("emprestimos"), 0);
            QCOMPARE(num("SELECT COALESCE(SUM(Quantidade), 0) FROM epi"), before);
            return;
        }
        QCOMPARE(o.message, QStringLiteral("O EPI Código: 00000012 foi registrado com sucesso \npara o funcionário Rui\n"
                                           "Após efetuar todas as entregas poderá emitir o Termo de Responsabilidade."));
        // Starting from 5 is right here because the rows that expect Done have no setup.
        QCOMPARE(total(itemkind::epis()), 5 - quantidade);
        // One count over the whole row checks every stored field at once: the padded number, the
        // clock's day as delivery date, 08:15 stored as 08:15:00, and the Lent state, which means
        // no term yet.
        QCOMPARE(tdb->count("emprestimos",
                            QStringLiteral("Numero = %1 AND Matricula = '00000012' AND Empresa = '001' AND Tipo = 'E' "
                                           "AND CA = '12345' AND Local = 'Geral' AND DataEntrega = '2026-03-10' AND "
                                           "Hora = '08:15:00' AND PResponsa = 'ana' AND Quantidade = %2 AND "
                                           "%3")
                                .arg(o.numero)
                                .arg(quantidade)
                                .arg(stateCondition(LoanState::Lent))),
                 1);
    }

    // A unit is lent only when it is free; a misc item's text names a unit or stays a reference.
    void units_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("patrimonio");
        QTest::addColumn<QString>("message"); // empty: lent
        const QString toolTaken = QStringLiteral("Ferramenta com este patrimônio não está disponível");
        QTest::newRow("free") << "F" << "P1" << "";
        QTest::newRow("in custody") << "F" << "P2" << toolTaken;
        QTest::newRow("on loan") << "F" << "P3" << toolTaken;
        QTest::newRow("in maintenance") << "F" << "P4" << toolTaken;
        // An unknown unit gets the same text as a taken one.
        QTest::newRow("no such unit") << "F" << "P9" << toolTaken;
        // "Caixa 7" matches no unit of the misc item, so it is kept as a free reference and the
        // loan goes through. P3 in the next row does name a unit, so that unit's state counts.
        QTest::newRow("misc reference") << "I" << "Caixa 7" << "";
        QTest::newRow("misc unit on loan") << "I" << "P3" << "Patrimônio P3 está Empréstimo!";
    }
    void units()
    {
        QFETCH(QString, kind);
        QFETCH(QString, patrimonio);
        QFETCH(QString, message);
        // The pointer is dereferenced unchecked, so the kind column must hold a letter that
        // fromLetter() knows.
        const ItemKind &k = *itemkind::fromLetter(kind);
        // This and the next two inserts give each unit one reason to be unavailable: P2 is in
        // custody, P3 is on loan as a tool and as a misc item, P4 is in maintenance. P1 stays
        // free.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO envioferramenta (Codigo, Patrimonio, Matricula, Data) VALUES ('%1', 'P2', '00000099', '2026-03-01')").arg(kTool)));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO emprestimos (Codigo, Patrimonio, Tipo, Quantidade, Matricula, Empresa, "
                                         "DataEntrega) VALUES ('%1', 'P3', 'F', 1, '00000050', '002', '2026-03-01'), "
                                         "('%2', 'P3', 'I', 1, '00000050', '002', '2026-03-01')")
                              .arg(kTool, kMisc)));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO manutencao (Codigo, Patrimonio, Tipo, Quantidade, DataEntrada) VALUES ('%1', 'P4', 'F', 1, '2026-03-01')").arg(kTool)));
        // Counted after the two prepared loans went in, so a refusal must leave 2 rows here, not
        // 0.
        const qint64 loans = tdb->count("emprestimos");
        const LoanOutcome o = LoanRecorder(tdb->db()).lend(lendOf(k, 1, patrimonio));
        if (message.isEmpty()) {
            QVERIFY2(o.ok(), qPrintable(o.message));
            QCOMPARE(atLocal(k, "Geral"), 4.0);
            // Lent once: the same unit is refused the second time.
            if (kind == "F")
                QCOMPARE(LoanRecorder(tdb->db()).lend(lendOf(k, 1, patrimonio)).message,
                         QStringLiteral("Ferramenta com este patrimônio não está disponível"));
            return;
        }
        QCOMPARE(o.kind, LoanOutcome::Refused);
        QCOMPARE(o.message, message);
        QCOMPARE(tdb->count("emprestimos"), loans);
        QCOMPARE(atLocal(k, "Geral"), 5.0);
    }

    // A failure on the stock row takes the loan with it.
    void failingStockLeavesNoLoan()
    {
        // SIGNAL makes the server fail every UPDATE on estoquee, so lend() breaks at the
        // location's stock. Whatever it wrote before that point has to be rolled back.
        QVERIFY(tdb->exec("CREATE TRIGGER falha_estoque BEFORE UPDATE ON estoquee FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'"));
        const LoanOutcome o = LoanRecorder(tdb->db()).lend(lendOf(itemkind::epis(), 1));
        // Dropped before the comparisons, because a failing QCOMPARE leaves the function at once.
        // The trigger would then stay and break later EPI tests, as init() deletes rows and not
        // triggers.
        QVERIFY(tdb->exec("DROP TRIGGER falha_estoque"));
        QCOMPARE(o.kind, LoanOutcome::Error);
        QCOMPARE(tdb->count("emprestimos"), 0);
        QCOMPARE(total(itemkind::epis()), 5.0);
    }

    // Two workstations after the last units and after one unit: one loan each time.
    void twoWorkstations()
    {
        // 3 at the location is just enough for one loan of 2 and one of unit P1, while the
        // catalogue keeps 5.
        QVERIFY(tdb->exec("UPDATE estoquef SET Quantidade = 3"));
        const db::Params params = tdb->params();
        // Both threads count here. Refused takes every outcome that is not ok, whatever its kind.
        std::atomic<int> ok{0}, refused{0};
        // The lambda captures the locals by reference, so they must outlive both threads; the
        // waits below see to that. lendOf() only builds a value, so both threads may call it.
        auto worker = [&](int n) {
            const QString name = QStringLiteral("ws%1").arg(n);
            {
                // A Qt SQL connection may be used only in the thread that opened it, so each
                // worker opens its own under its own name. The inner block ends the recorder and
                // the handle before the connection is closed, since Qt wants no handle left when a
                // connection is removed.
                QSqlDatabase db = db::connect(name, params);
                LoanRecorder rec(db);
                for (const double q : {2.0, 1.0}) {
                    // 2 + 2 cannot both pass the 3 at the location; then the one unit P1.
                    const LoanOutcome o = rec.lend(lendOf(itemkind::tools(), q, q == 1.0 ? QStringLiteral("P1") : QString()));
                    (o.ok() ? ok : refused)++;
                }
            }
            db::disconnect(name);
        };
        std::unique_ptr<QThread> a(QThread::create(worker, 1)), b(QThread::create(worker, 2));
        a->start();
        b->start();
        QVERIFY(a->wait(60000) && b->wait(60000));
        QCOMPARE(tdb->count("emprestimos", "Quantidade = 2"), 1);
        QCOMPARE(tdb->count("emprestimos", "Patrimonio = 'P1'"), 1);
        // Four attempts, two successes: one loan of 2 and one of P1, whichever thread wins each.
        // That takes 3, so the location ends at 0 and the catalogue at 5 - 3 = 2.
        QCOMPARE(ok.load(), 2);
        QCOMPARE(refused.load(), 2);
        QCOMPARE(atLocal(itemkind::tools(), "Geral"), 0.0);
        QCOMPARE(total(itemkind::tools()), 2.0);
    }

    // Only a loan with no term at all is cancelled; the stock comes back once.
    void cancel_data()
    {
        QTest::addColumn<QString>("change"); // applied to the loan after it was listed
        QTest::addColumn<QString>("message"); // empty: cancelled
        const QString termed = QStringLiteral(
            "Empréstimo não pode ser cancelado, pois existe termo emitido. Deve ser feita a devolução.");
        QTest::newRow("untermed") << "" << "";
        // Zero is not NULL, so a term number of 0 counts as a term.
        QTest::newRow("term 0") << "NumResp = 0" << termed;
        QTest::newRow("termed meanwhile") << "NumResp = 4" << termed;
        QTest::newRow("returned, untermed") << "DataDevol = '2026-03-11'"
                                            << "Devolução já efetuada para o item. Data 11/03/2026";
        // Both reasons apply here and the term wins over the return date. NumDevol alone is
        // enough, as NumResp stays NULL in this row.
        QTest::newRow("return termed") << "NumDevol = 9, DataDevol = '2026-03-11'" << termed;
    }
    void cancel()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        // Lending 2 leaves 3 in both places, so 3.0 below means the refused cancel moved nothing.
        const int n = lent(itemkind::epis(), 2);
        QVERIFY(n > 0);
        if (!change.isEmpty())
            QVERIFY(tdb->exec(QStringLiteral("UPDATE emprestimos SET %1 WHERE Numero = %2").arg(change).arg(n)));
        // The cancel list holds exactly the loans the cancel accepts.
        QCOMPARE(tdb->count("emprestimos", stateCondition(LoanState::Lent)), message.isEmpty() ? 1 : 0);
        LoanRecorder rec(tdb->db());
        const LoanOutcome o = rec.cancel({n});
        if (!message.isEmpty()) {
            QCOMPARE(o.message, message);
            QCOMPARE(tdb->count("emprestimos"), 1);
            QCOMPARE(atLocal(itemkind::epis(), "Geral"), 3.0);
            QCOMPARE(total(itemkind::epis()), 3.0);
            return;
        }
        QVERIFY2(o.ok(), qPrintable(o.message));
        QCOMPARE(tdb->count("emprestimos"), 0);
        QCOMPARE(atLocal(itemkind::epis(), "Geral"), 5.0);
        QCOMPARE(total(itemkind::epis()), 5.0);
        // The row is gone, so a second cancel finds no loan. The total must stay at 5; restoring
        // again would make it 7.
        QCOMPARE(rec.cancel({n}).message, QStringLiteral("Empréstimo não localizado"));
        QCOMPARE(total(itemkind::epis()), 5.0);
    }

    // A location without a stock row gets one; an item gone from its catalogue is
    // cancelled with no stock moved; two workstations cancelling restore once.
    void cancelEdges()
    {
        // These loans are inserted directly, so no stock was taken for them and a cancel adds on
        // top of the 5. NumResp is left out and so NULL, which keeps them cancellable.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Quantidade, Local) "
                                         "VALUES ('00000012', '001', '%1', 'E', 1.5, 'Outro'), "
                                         "('00000012', '001', '99999999', 'E', 1, 'Geral')").arg(kEpi)));
        const int outro = tdb->scalar("SELECT Numero FROM emprestimos WHERE Local = 'Outro'").toInt();
        const int gone = tdb->scalar("SELECT Numero FROM emprestimos WHERE Codigo = '99999999'").toInt();
        QVERIFY(LoanRecorder(tdb->db()).cancel({gone}).ok());
        // Giving the stock back must not create a row for an item that has no catalogue entry.
        QCOMPARE(tdb->count("estoquee", "Codigo = '99999999'"), 0);

        const db::Params params = tdb->params();
        std::atomic<int> ok{0};
        auto worker = [&](int w) {
            const QString name = QStringLiteral("cancel%1").arg(w);
            {
                QSqlDatabase db = db::connect(name, params);
                // Both workers cancel the same number; the one that comes second must find the
                // loan already gone.
                if (LoanRecorder(db).cancel({outro}).ok())
                    ++ok;
            }
            db::disconnect(name);
        };
        std::unique_ptr<QThread> a(QThread::create(worker, 1)), b(QThread::create(worker, 2));
        a->start();
        b->start();
        QVERIFY(a->wait(60000) && b->wait(60000));
        QCOMPARE(ok.load(), 1);
        // One restore gives 1.5 at "Outro", in a stock row that did not exist before, and 5 + 1.5
        // = 6.5 in all. Two restores would show 3.0 and 8.0.
        QCOMPARE(atLocal(itemkind::epis(), "Outro"), 1.5);
        QCOMPARE(total(itemkind::epis()), 6.5);
        QCOMPARE(tdb->count("emprestimos"), 0);
    }

    // Back to stock with a voucher, or written off with the stock unchanged; a
    // second return is refused with its date or term.
    void giveBack_data()
    {
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<bool>("irrecuperavel");
        QTest::addColumn<double>("stock"); // at the location afterwards
        // Lending 2 leaves 3 and the return brings it back to 5. The one to pay does not lessen
        // what goes back to stock.
        QTest::newRow("two, one to pay") << 2.0 << false << 5.0;
        QTest::newRow("one and a half") << 1.5 << false << 5.0;
        // A written-off return adds nothing, so the stock stays at 5 - 2 = 3.
        QTest::newRow("irrecoverable") << 2.0 << true << 3.0;
    }
    void giveBack()
    {
        QFETCH(double, quantidade);
        QFETCH(bool, irrecuperavel);
        QFETCH(double, stock);
        const int n = lent(itemkind::epis(), quantidade);
        QVERIFY(n > 0);
        // Setting the term number takes the loan from Lent to Termed before it is returned.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE emprestimos SET NumResp = 3 WHERE Numero = %1").arg(n)));
        ReturnRequest r = returnOf(n);
        // Item, location and quantity are filled in here to match the loan, unlike in returnOf(),
        // so their check has to pass.
        r.codigo = kEpi;
        r.local = QStringLiteral("Geral");
        r.quantidade = quantidade;
        r.paga = 1;
        // The row is expected to hold 35.5, so the digits beyond the cents must not survive
        // storing.
        r.vale = 35.50004;
        r.irrecuperavel = irrecuperavel;
        r.defeito = QStringLiteral("Rasgada");
        LoanRecorder rec(tdb->db());
        const LoanOutcome o = rec.returnLoan(r);
        QVERIFY2(o.ok(), qPrintable(o.message));
        QCOMPARE(o.message, QStringLiteral("Devolução total de Luva concluída"));
        QCOMPARE(atLocal(itemkind::epis(), "Geral"), stock);
        QCOMPARE(total(itemkind::epis()), stock);
        QCOMPARE(tdb->count("emprestimos", QStringLiteral("Numero = %1 AND Paga = 1 AND Vale = 35.5 AND DataDevol = "
                                                          "'2026-03-12' AND HoraD = '16:40:00' AND Motivodevol = "
                                                          "'Fim da obra' AND Irrecuperavel = '%2' AND %3")
                                               .arg(n)
                                               .arg(irrecuperavel ? "S" : "N")
                                               .arg(stateCondition(LoanState::Returned))),
                 1);
        // The company code goes into Unidade, and the term number stays NULL. The quantity is
        // fixed at 2 because the irrecoverable case lends 2; the others expect no such row.
        QCOMPARE(tdb->count("irrecuperavel", "Matricula = '00000012' AND Unidade = '001' AND Data = '2026-03-12' AND "
                                             "DataBaixa = '2026-03-12' AND Hora = '16:40:00' AND Numerotermo IS NULL AND "
                                             "Defeito = 'Rasgada' AND Local = 'Geral' AND Tipo = 'E' AND Quantidade = 2"),
                 irrecuperavel ? 1 : 0);
        // The value to pay stays on the loan; the return itself creates no row in vales.
        QCOMPARE(tdb->count("vales"), 0);
        // The same request again is refused with the return date. Once a return term number is set
        // below, the text names the term instead, and the stock has not moved either time.
        QCOMPARE(rec.returnLoan(r).message, QStringLiteral("Devolução já efetuada para o item. Data 12/03/2026"));
        QVERIFY(tdb->exec(QStringLiteral("UPDATE emprestimos SET NumDevol = 7 WHERE Numero = %1").arg(n)));
        QCOMPARE(rec.returnLoan(r).message, QStringLiteral("Devolução já efetuada para o item. Termo nº 7"));
        QCOMPARE(atLocal(itemkind::epis(), "Geral"), stock);
    }

    // What the window showed must still be the loan; a loan gone does nothing;
    // two workstations returning one loan: one return.
    void giveBackChecks()
    {
        const int n = lent(itemkind::tools(), 2);
        QVERIFY(tdb->exec(QStringLiteral("UPDATE emprestimos SET NumResp = 3 WHERE Numero = %1").arg(n)));
        ReturnRequest r = returnOf(n);
        // The loan holds 2, so a request that says 1 no longer describes it and is answered as if
        // the loan were not found.
        r.quantidade = 1;
        QCOMPARE(LoanRecorder(tdb->db()).returnLoan(r).message, QStringLiteral("Empréstimo não localizado"));
        r.quantidade = 2;
        r.motivo.clear();
        QCOMPARE(LoanRecorder(tdb->db()).returnLoan(r).message, QStringLiteral("Motivo não informado"));
        // No loan has this number, since init() emptied the table and one was made. This is
        // reported as Gone.
        QCOMPARE(LoanRecorder(tdb->db()).returnLoan(returnOf(n + 100)).kind, LoanOutcome::Gone);
        // 5 - 2 = 3: none of the three failed returns gave anything back.
        QCOMPARE(total(itemkind::tools()), 3.0);

        const db::Params params = tdb->params();
        std::atomic<int> ok{0};
        auto worker = [&](int w) {
            const QString name = QStringLiteral("ret%1").arg(w);
            {
                QSqlDatabase db = db::connect(name, params);
                // returnOf() touches no shared state, so both threads may build their own request
                // for the same loan.
                if (LoanRecorder(db).returnLoan(returnOf(n)).ok())
                    ++ok;
            }
            db::disconnect(name);
        };
        std::unique_ptr<QThread> a(QThread::create(worker, 1)), b(QThread::create(worker, 2));
        a->start();
        b->start();
        QVERIFY(a->wait(60000) && b->wait(60000));
        QCOMPARE(ok.load(), 1);
        // One return gives 3 + 2 = 5; a second one would show 7.
        QCOMPARE(total(itemkind::tools()), 5.0);
        QCOMPARE(atLocal(itemkind::tools(), "Geral"), 5.0);
    }

    // What a lending or a return may store: an unreadable date is today, a date out
    // of 1900..2099 is refused, as is a negative, absurd or non-finite quantity,
    // quantity to pay or value; a refusal writes nothing.
    void storedValues_data()
    {
        QTest::addColumn<QString>("field"); // quantidade (lend), data (lend), paga, vale, devol (return date)
        QTest::addColumn<double>("value");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("message"); // empty: recorded
        // Every ordered comparison with NaN is false, so a plain "less than zero" or "greater than
        // the limit" test would let it through. It needs its own rows.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const QString badQ = QStringLiteral("Quantidade não é válida!"), badD = QStringLiteral("Data inválida."),
                      badQty = QStringLiteral("Quantidade inválida."), badV = QStringLiteral("Valor inválido.");
        // An invalid date, which the recorder replaces with the clock's day.
        const QDate none;
        // Zero is refused for a lent quantity, while the quantity to pay and the voucher value
        // below accept it.
        for (const auto &[name, v, msg] : std::initializer_list<std::tuple<const char *, double, QString>>{
                 {"-1", -1.0, badQ}, {"0", 0.0, badQ}, {"NaN", nan, badQ}, {"1e15", 1e15, badQ}, {"1", 1.0, {}}})
            QTest::newRow(qPrintable(QStringLiteral("lend quantity %1").arg(QLatin1String(name))))
                << "quantidade" << v << none << msg;
        // The same dates go through both lending and returning. 1899-12-31 is the last day before
        // the allowed range and 2099-12-31 the last day inside it. An empty message means the date
        // is stored.
        for (const auto &[name, d, msg] : std::initializer_list<std::tuple<const char *, QDate, QString>>{
                 {"unreadable", QDate(), {}}, {"year 1", QDate(1, 1, 1), badD}, {"year 9999", QDate(9999, 12, 31), badD},
                 {"year 1899", QDate(1899, 12, 31), badD}, {"year 2099", QDate(2099, 12, 31), {}}}) {
            QTest::newRow(qPrintable(QStringLiteral("lend date %1").arg(QLatin1String(name)))) << "data" << 1.0 << d << msg;
            QTest::newRow(qPrintable(QStringLiteral("return date %1").arg(QLatin1String(name)))) << "devol" << 0.0 << d << msg;
        }
        // Each value is tried as quantity to pay and as voucher value, with one expected text for
        // each. The 2 equals the quantity lent in storedValues(), so paying for the whole loan is
        // allowed.
        for (const auto &[name, v, q, vv] : std::initializer_list<std::tuple<const char *, double, QString, QString>>{
                 {"-1", -1.0, badQty, badV}, {"0", 0.0, {}, {}}, {"NaN", nan, badQty, badV}, {"Inf", inf, badQty, badV},
                 {"1e15", 1e15, badQty, badV}, {"2", 2.0, {}, {}}}) {
            QTest::newRow(qPrintable(QStringLiteral("pay %1").arg(QLatin1String(name)))) << "paga" << v << none << q;
            QTest::newRow(qPrintable(QStringLiteral("voucher %1").arg(QLatin1String(name)))) << "vale" << v << none << vv;
        }
    }
    void storedValues()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(QDate, date);
        QFETCH(QString, message);
        LoanRecorder rec(tdb->db());
        const bool lending = field == QLatin1String("quantidade") || field == QLatin1String("data");
        if (lending) {
            LendRequest l = lendOf(itemkind::tools(), field == QLatin1String("quantidade") ? value : 1.0);
            l.data = date;
            const LoanOutcome o = rec.lend(l);
            // A successful loan of a tool has a text beginning with "A ferramenta", which is
            // mapped to empty to match the column. Any other text, including an unexpected error,
            // is compared as it is.
            QCOMPARE(o.message.startsWith(QLatin1String("A ferramenta")) ? QString() : o.message, message);
            QCOMPARE(tdb->count("emprestimos"), message.isEmpty() ? 1 : 0);
            QCOMPARE(total(itemkind::tools()), message.isEmpty() ? 5 - l.quantidade : 5.0);
            // An unset date must be stored as the fixed clock's 10 March; a valid one must come
            // back unchanged.
            if (message.isEmpty())
                QCOMPARE(tdb->scalar("SELECT DataEntrega FROM emprestimos").toDate(),
                         date.isValid() ? date : QDate(2026, 3, 10));
            return;
        }
        const int n = lent(itemkind::tools(), 2);
        QVERIFY(n > 0);
        QVERIFY(tdb->exec(QStringLiteral("UPDATE emprestimos SET NumResp = 3 WHERE Numero = %1").arg(n)));
        ReturnRequest r = returnOf(n);
        // This replaces the 12 March of returnOf(). In the pay and voucher rows the date is unset,
        // so their returns are stored under the clock's day.
        r.data = date;
        if (field == QLatin1String("paga"))
            r.paga = value;
        if (field == QLatin1String("vale"))
            r.vale = value;
        const LoanOutcome o = rec.returnLoan(r);
        QCOMPARE(o.ok() ? QString() : o.message, message);
        // A refused return must leave the loan open, with the total still at 5 - 2 = 3.
        QCOMPARE(tdb->count("emprestimos", "DataDevol IS NULL"), message.isEmpty() ? 0 : 1);
        QCOMPARE(total(itemkind::tools()), message.isEmpty() ? 5.0 : 3.0);
        if (message.isEmpty())
            QCOMPARE(tdb->scalar("SELECT DataDevol FROM emprestimos").toDate(), date.isValid() ? date : QDate(2026, 3, 10));
    }

    // The four states cover every row once, in SQL and in C++ alike.
    void statesDisjoint()
    {
        // Row 2 has term number 0 and still counts as Termed. Rows 3 and 4 are Returned with or
        // without a first term, as they have a return date and no return term. Rows 5 and 6 are
        // Closed because NumDevol is set, even where the date is missing.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Codigo, Tipo, NumResp, DataDevol, NumDevol) VALUES "
                          "('1', 'E', NULL, NULL, NULL), ('2', 'E', 0, NULL, NULL), ('3', 'E', NULL, '2026-01-01', NULL), "
                          "('4', 'E', 5, '2026-01-01', NULL), ('5', 'E', 5, '2026-01-01', 6), ('6', 'E', 5, NULL, 6)"));
        const QList<LoanState> states = {LoanState::Lent, LoanState::Termed, LoanState::Returned, LoanState::Closed};
        // Matched to the states by position, so both lists must keep the same order.
        const QStringList expected = {"1", "2", "3,4", "5,6"};
        db::Query all(tdb->db());
        // The raw columns go through stateOf(), so the C++ rule is later checked on the same rows
        // as the SQL condition.
        QVERIFY(all.exec("SELECT Codigo, NumResp, DataDevol, NumDevol FROM emprestimos"));
        QHash<QString, LoanState> read;
        while (all.next())
            read.insert(all.value(0).toString(), stateOf(all.value(1), all.value(2), all.value(3)));
        for (int i = 0; i < states.size(); ++i) {
            db::Query q(tdb->db());
            // The ordered GROUP_CONCAT gives one fixed text per state. A row that met two
            // conditions would show up in two of the texts, and a row that met none would be
            // missing from its own.
            QVERIFY(q.exec(QStringLiteral("SELECT GROUP_CONCAT(Codigo ORDER BY Codigo) FROM emprestimos e WHERE %1")
                               .arg(stateCondition(states[i], "e"))));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), expected[i]);
            for (const QString &c : expected[i].split(','))
                QCOMPARE(read.value(c), states[i]);
        }
    }

    // A holder's irrecoverable return is the loan's; an employee's write-off of
    // the same number, item and day stays the employee's.
    void loanWriteOffs()
    {
        const int n = lent(itemkind::epis(), 1);
        QVERIFY(tdb->exec(QStringLiteral("UPDATE emprestimos SET NumResp = 3 WHERE Numero = %1").arg(n)));
        ReturnRequest r = returnOf(n);
        r.irrecuperavel = true;
        QVERIFY(LoanRecorder(tdb->db()).returnLoan(r).ok());
        // Both rows match the loan's write-off in item, number, kind, quantity and day. What sets
        // them apart is Unidade: a site name in one and NULL in the other, where the loan's row
        // holds the company code 001.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO irrecuperavel (Codigo, Matricula, Tipo, Quantidade, Data, DataBaixa, "
                                         "Unidade) VALUES ('%1', '00000012', 'E', 1, '2026-03-12', '2026-03-12', 'Obra A'), "
                                         "('%1', '00000012', 'E', 1, '2026-03-12', '2026-03-12', NULL)").arg(kEpi)));
        QCOMPARE(tdb->count("irrecuperavel i", loanwriteoffs::isLoanWriteOff("i")), 1);
        QCOMPARE(tdb->count("irrecuperavel i", loanwriteoffs::isLoanWriteOff("i") + " AND i.Unidade = '001'"), 1);
        // The row with NULL in Unidade must be counted here as well. In SQL a plain "not equal"
        // gives NULL for it, so the condition has to allow for that or the row would belong to
        // neither side.
        QCOMPARE(tdb->count("irrecuperavel i", loanwriteoffs::isEmployeeWriteOff("i")), 2);
    }
};

// Provides a main() without a GUI application. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLoanRecorder)
#include "test_loanrecorder.moc"
