// Sending items to maintenance and taking them back, against the real database:
// stock, rows and unit states follow each event exactly, also when two
// workstations act on the same unit or row.
#include "data/Db.h"
#include "data/ItemKind.h"
#include "maintenance/sending/MaintenanceRecorder.h"
#include "maintenance/sending/WindowParts.h"
#include "shell/helpers/FileOpener.h"
#include "platform/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <cmath>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <memory>

using namespace tav;
using namespace tav::maintenance;

namespace {
// The same codes stand as literals in the inserts of init() and in the SQL rows of
// availability_data(), so a code changed here has to change there too. Each constant is an item of
// a different kind: 'F', 'E' and 'I' in the Tipo columns.
const QString kTool = QStringLiteral("00000001");
const QString kEpi = QStringLiteral("00000012");
const QString kMisc = QStringLiteral("00000030");
} // namespace

// QtTest calls initTestCase() once, then init() before each test function and again before each
// data row, and cleanupTestCase() at the end. A slot ending in _data fills the table that its
// namesake reads with QFETCH. Tests therefore start from the same stock and can compare against
// absolute numbers, as long as they undo whatever init() does not reset: triggers and the clock.
class TestMaintenanceRecorder : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Clock is handed the bare pointer while ownership stays here, so this object has to live for
    // as long as it is installed. writeOffs() moves it to another day and sets it back.
    std::unique_ptr<FixedClock> fixed;

    double scalar(const QString &sql) { return tdb->scalar(sql).toDouble(); }
    // The item's overall quantity, kept in its catalogue row. It is separate from the per-location
    // rows that atLocal() adds up, and a sending or a return has to move both, which is why the
    // tests check them as a pair.
    double total(const ItemKind &k, const QString &c)
    {
        return scalar(QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = '%2'").arg(k.catalogue, c));
    }
    // Several rows for one item and location count together, and COALESCE turns the NULL that SUM
    // gives over no rows into 0.
    double atLocal(const ItemKind &k, const QString &c, const QString &l)
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = '%2' AND Local = '%3'")
                          .arg(k.stockTable, c, l));
    }
    // The highest Cont stands for the row just written, which holds while a single connection is
    // inserting. The tests call it straight after a sending or an insert, and before any worker
    // thread starts. They never assume a fixed number, since init() deletes the rows without
    // resetting any numbering.
    int lastCont() { return tdb->scalar(QStringLiteral("SELECT MAX(Cont) FROM manutencao")).toInt(); }

    // Builds a sending that is accepted for a free unit or a plain quantity within the stock; a
    // test then spoils the one field it is about. It touches no member, so the worker threads can
    // call it at the same time. dataEnvio keeps its default, and sendingPlainQuantity() expects
    // the fixed clock's day to be recorded for it.
    SendRequest request(const ItemKind &k, const QString &codigo, double q, const QString &pat = {})
    {
        SendRequest r;
        // The request keeps a pointer, so the kind has to outlive it. The tests pass references
        // obtained from itemkind, not temporaries.
        r.kind = &k;
        r.codigo = codigo;
        r.local = QStringLiteral("Geral");
        r.quantidade = q;
        r.patrimonio = pat;
        r.defeito = QStringLiteral("Não liga");
        // This name matches the supplier added in initTestCase(). The telephone in the history row
        // and the supplier code in list() are found through it, as the request carries neither.
        r.firma = QStringLiteral("Oficina Reparos");
        r.contato = QStringLiteral("Ana");
        r.prazo = 10;
        r.valor = 150.5;
        r.nfRemessa = QStringLiteral("NF-1");
        // Five different values, so that a path stored in the wrong column shows up: the tests
        // look for '/a' in caminho01, '/e' in caminho05 and '/c' at index 2.
        r.caminhos = {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c"), QStringLiteral("/d"),
                      QStringLiteral("/e")};
        return r;
    }

private slots:
    // Locations and the supplier are inserted once because init() does not clear their tables. A
    // check that fails here makes QtTest skip the test functions, so nothing runs against a
    // database that did not open.
    void initTestCase()
    {
        // The day and hour here return as literals in the checks: '2026-03-10' and '09:30:00' in
        // the history, the loss date in writeOffs(). Moving this moment means changing those too.
        fixed = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        Clock::install(fixed.get());
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // The second location exists for unit P9, which must neither be listed at nor sent from
        // the first one.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES ('Geral'), ('Outro')")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO fornecedores (Codigo, Nome, Telefone) VALUES "
                                         "('00001', 'Oficina Reparos', '5555-0101')")));
    }
    void cleanupTestCase()
    {
        // The database goes first, while a clock is still installed. The clock is then uninstalled
        // while the fixture still owns it, so Clock is not left pointing at a destroyed object.
        tdb.reset();
        Clock::install(nullptr);
    }

    // Clears the tables the tests write to and puts back one item of each kind. Rows of
    // localizacao, fornecedores and empregados stay for the whole run.
    void init()
    {
        // DELETE, not TRUNCATE: table-definition changes racing the other test
        // programs' catalogue reads have brought the shared test server down.
        for (const char *t : {"itens", "epi", "insumos", "estoquef", "estoquee", "estoquei", "indifer", "indiepi",
                               "indiidi", "manutencao", "histmanut", "irrecuperavel", "afericao", "testes",
                               "ferramentas", "aenviarepi", "envioepi", "envioferramenta", "saidainsumos", "vendas",
                               "emprestimos"})
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        // Each catalogue total equals the quantity given below to 'Geral' (5, 10 and 4), so at the
        // start total() and atLocal() agree and a later difference comes from the test.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO itens (Codigo, Nome, Unidade, Quantidade) VALUES "
                                         "('00000001', 'Furadeira', 'UN', 5)")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO epi (Codigo, Nome, Unidade, Quantidade) VALUES "
                                         "('00000012', 'Luva', 'PR', 10)")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO insumos (Codigo, Nome, Unidade, Quantidade) VALUES "
                                         "('00000030', 'Rádio', 'UN', 4)")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000001', 'Geral', 5)")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000012', 'Geral', 10)")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000030', 'Geral', 4)")));
        // The three unit tables get the same nine numbers, each under the code of its own kind.
        // There are more numbered units than tools in stock (9 against 5): the unit rows identify
        // pieces and do not set the quantity.
        for (const char *t : {"indifer", "indiepi", "indiidi"}) {
            const QString code = QLatin1String(t) == QLatin1String("indifer")   ? kTool
                                 : QLatin1String(t) == QLatin1String("indiepi") ? kEpi
                                                                                : kMisc;
            // The two-argument arg() fills %1 and %2 together, then each further arg() takes the
            // lowest marker left: i goes to %3, the location to %4. For i = 3 this gives 'P3' at
            // 'Geral'; only i = 9 goes to 'Outro'.
            for (int i = 1; i <= 9; ++i)
                QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio, local) VALUES ('%2', 'P%3', '%4')")
                                      .arg(QLatin1String(t), code)
                                      .arg(i)
                                      .arg(i == 9 ? QStringLiteral("Outro") : QStringLiteral("Geral"))));
        }
    }

    // Each row that keeps a unit from being sent, per kind; a loan that came back
    // and a maintenance row of the other kind do not; a unit elsewhere is not listed.
    void availability_data()
    {
        QTest::addColumn<QString>("kind");
        // Complete SQL statements, run as they stand before the list is read. One statement
        // concerns one unit, so a wrong list points to the table that was misread.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("expected");
        const QStringList allFree = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
        // Works on a copy, so allFree stays whole for the next data row. The names passed are the
        // units expected to be held back, and the order of the rest is kept.
        auto without = [&](std::initializer_list<const char *> out) {
            QStringList l = allFree;
            for (const char *o : out)
                l.removeAll(QLatin1String(o));
            return l;
        };
        // P2 is held back although its DataDV is filled: the row's presence counts, not that date.
        // P6 and P7 show the two states of a calibration: with DataIda and no Data it is open and
        // blocks, with Data it is closed and does not. P7 and P8 remain.
        QTest::newRow("tools")
            << "F"
            << QStringList{"INSERT INTO ferramentas (Codigo, Patrimonio) VALUES ('00000001', 'P1')",
                           "INSERT INTO manutencao (Codigo, Patrimonio, Tipo, Quantidade, DataDV) VALUES ('00000001', 'P2', 'F', 1, '2026-01-01')",
                           "INSERT INTO emprestimos (Codigo, Patrimonio, Tipo, Quantidade) VALUES ('00000001', 'P3', 'F', 1)",
                           "INSERT INTO emprestimos (Codigo, Patrimonio, Tipo, Quantidade, DataDevol) VALUES ('00000001', 'P8', 'F', 1, '2026-01-02')",
                           "INSERT INTO irrecuperavel (Codigo, Patrimonio, Tipo, Quantidade) VALUES ('00000001', 'P4', 'F', 1)",
                           "INSERT INTO envioferramenta (Codigo, Patrimonio) VALUES ('00000001', 'P5')",
                           "INSERT INTO afericao (Codigo, Patrimonio, DataIda) VALUES ('00000001', 'P6', '2026-01-01')",
                           "INSERT INTO afericao (Codigo, Patrimonio, Data) VALUES ('00000001', 'P7', '2026-01-01')",
                           "INSERT INTO manutencao (Codigo, Patrimonio, Tipo, Quantidade) VALUES ('00000001', 'P7', 'E', 1)"}
            << without({"P1", "P2", "P3", "P4", "P5", "P6"});
        // EPIs have their own tables for pending and sent units, and testes takes the place of
        // afericao. P7 has a write-off, but under Tipo 'F', so it belongs to another item kind and
        // does not block. P7 and P8 remain.
        QTest::newRow("epis")
            << "E"
            << QStringList{"INSERT INTO aenviarepi (Codigo, Patrimonio) VALUES ('00000012', 'P1')",
                           "INSERT INTO manutencao (Codigo, Patrimonio, Tipo, Quantidade) VALUES ('00000012', 'P2', 'E', 1)",
                           "INSERT INTO emprestimos (Codigo, Patrimonio, Tipo, Quantidade) VALUES ('00000012', 'P3', 'E', 1)",
                           "INSERT INTO irrecuperavel (Codigo, Patrimonio, Tipo, Quantidade) VALUES ('00000012', 'P4', 'E', 1)",
                           "INSERT INTO envioepi (Codigo, Patrimonio) VALUES ('00000012', 'P5')",
                           "INSERT INTO testes (Codigo, Patrimonio, DataIda) VALUES ('00000012', 'P6', '2026-01-01')",
                           "INSERT INTO irrecuperavel (Codigo, Patrimonio, Tipo, Quantidade) VALUES ('00000012', 'P7', 'F', 1)"}
            << without({"P1", "P2", "P3", "P4", "P5", "P6"});
        // This kind has no calibration or test row, and a sale in vendas is what holds P5 back.
        // Five units are blocked, which leaves P6, P7 and P8.
        QTest::newRow("misc")
            << "I"
            << QStringList{"INSERT INTO saidainsumos (Codigo, Patrimonio) VALUES ('00000030', 'P1')",
                           "INSERT INTO manutencao (Codigo, Patrimonio, Tipo, Quantidade) VALUES ('00000030', 'P2', 'I', 1)",
                           "INSERT INTO emprestimos (Codigo, Patrimonio, Tipo, Quantidade) VALUES ('00000030', 'P3', 'I', 1)",
                           "INSERT INTO irrecuperavel (Codigo, Patrimonio, Tipo, Quantidade) VALUES ('00000030', 'P4', 'I', 1)",
                           "INSERT INTO vendas (Codigo, Patrimonio) VALUES ('00000030', 'P5')"}
            << without({"P1", "P2", "P3", "P4", "P5"});
    }
    void availability()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        for (const QString &sql : rows)
            QVERIFY(tdb->exec(sql));
        // The pointer is dereferenced at once, so the data rows may use only letters that
        // fromLetter() knows.
        const ItemKind &k = *itemkind::fromLetter(kind);
        const QString code = kind == "F" ? kTool : kind == "E" ? kEpi : kMisc;
        MaintenanceRecorder rec(tdb->db());
        // Comparing string lists also compares their order, so the units have to come back as P7,
        // P8 and not the other way round.
        QCOMPARE(rec.availableUnits(k, code, "Geral"), expected);
        // P9 is free in each data row, which shows that the location filters the list and that the
        // blocking rows do not spill over to other units.
        QCOMPARE(rec.availableUnits(k, code, "Outro"), QStringList{"P9"});
        // The recording refuses exactly what the list leaves out.
        for (const QString &p : {QStringLiteral("P1"), QStringLiteral("P2")})
            QVERIFY(!rec.send(request(k, code, 1, p)).ok());
        // The first free unit (P7 for tools and EPIs, P6 for the third kind) can be sent, and its
        // new maintenance row is then what removes it from the list. Each data row therefore needs
        // at least one expected unit.
        QVERIFY(rec.send(request(k, code, 1, expected.first())).ok());
        QVERIFY(!rec.availableUnits(k, code, "Geral").contains(expected.first()));
    }

    void sendingPlainQuantity()
    {
        MaintenanceRecorder rec(tdb->db());
        const Outcome o = rec.send(request(itemkind::epis(), kEpi, 3));
        QVERIFY2(o.ok(), qPrintable(o.message));
        // 10 in stock less 3 sent leaves 7, in the catalogue total and at the location alike.
        QCOMPARE(total(itemkind::epis(), kEpi), 7.0);
        QCOMPARE(atLocal(itemkind::epis(), kEpi, "Geral"), 7.0);
        // The history row is checked in one condition so that the values must stand together in a
        // single row. Date and hour come from the fixed clock, the telephone from the supplier's
        // row. A sending without a unit number stores NULL, not an empty text.
        QCOMPARE(tdb->count("histmanut", "Motivo = 'Transferência para manutenção' AND Quantidade = 3 AND "
                                         "Patrimonio IS NULL AND Firma = 'Oficina Reparos' AND Telefone = '5555-0101' AND "
                                         "caminho01 = '/a' AND caminho05 = '/e' AND DataEntrada = '2026-03-10' AND "
                                         "Hora = '09:30:00'"),
                 1);
        // DataSaida stays NULL on a row made by a sending. copiedRowMovesNoStock() covers a row
        // where it is filled and whose return gives nothing back to the stock.
        QCOMPARE(tdb->count("manutencao", "Quantidade = 3 AND Tipo = 'E' AND Patrimonio IS NULL AND Local = 'Geral' "
                                          "AND NomeFirma = 'Oficina Reparos' AND Prazo = 10 AND DataSaida IS NULL"),
                 1);
        // Only the total bounds the quantity: the location may go below zero.
        QVERIFY(tdb->exec("UPDATE estoquee SET Quantidade = 1"));
        // The total still holds 7, so 7 may go: the total falls to 0 and the location from 1 to
        // -6. The next sending of a single piece is refused because the total is used up.
        QVERIFY(rec.send(request(itemkind::epis(), kEpi, 7)).ok());
        QCOMPARE(atLocal(itemkind::epis(), kEpi, "Geral"), -6.0);
        const Outcome over = rec.send(request(itemkind::epis(), kEpi, 1));
        QCOMPARE(over.message, QStringLiteral("Não há EPI suficiente no estoque "));
        // The two accepted sendings each left a row; the refused one left none.
        QCOMPARE(tdb->count("manutencao"), 2);
    }

    void sendingRefusals_data()
    {
        // The quantity is text, as it would be typed, so that empty, fractional and signed input
        // can be told apart, each with its own message where one exists.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Geral" << "Quantidade para transferência não pode ser vazio";
        QTest::newRow("zero") << "0" << "Geral" << "Quantidade para transferência não pode ser zero";
        QTest::newRow("fraction") << "1.5" << "Geral" << "Quantidade não é válida";
        QTest::newRow("negative") << "-2" << "Geral" << "Quantidade não é válida";
        // The location is a single blank, not an empty text: blanks alone count as no location.
        QTest::newRow("no location") << "2" << " " << "Local de armazenagem não informada!";
        // An empty message is how checkSendFields() says that the input is accepted.
        QTest::newRow("fine") << "2" << "Geral" << "";
    }
    void sendingRefusals()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, local);
        QFETCH(QString, message);
        // Called on the class without a recorder, so these checks need neither a connection nor a
        // transaction.
        QCOMPARE(MaintenanceRecorder::checkSendFields(quantity, local), message);
    }

    void sendingNumberedUnit()
    {
        MaintenanceRecorder rec(tdb->db());
        // A number names one physical piece, so any quantity other than 1 contradicts it. Here 2
        // is refused although 5 are in stock.
        QCOMPARE(rec.send(request(itemkind::tools(), kTool, 2, "P1")).message,
                 QStringLiteral("Número de patrimônio é individual"));
        QVERIFY(rec.send(request(itemkind::tools(), kTool, 1, "P1")).ok());
        QCOMPARE(total(itemkind::tools(), kTool), 4.0);
        // Stock is not the obstacle, as 4 tools are left: the unit's own open maintenance row is.
        // The message has to name the unit.
        const Outcome again = rec.send(request(itemkind::tools(), kTool, 1, "P1"));
        QVERIFY(!again.ok());
        QVERIFY2(again.message.contains("P1"), qPrintable(again.message));
        // A unit at another location is not sent from this one.
        QVERIFY(!rec.send(request(itemkind::tools(), kTool, 1, "P9")).ok());
        // One accepted sending out of four attempts: 5 - 1 = 4 and a single history row, so the
        // refusals changed nothing.
        QCOMPARE(total(itemkind::tools(), kTool), 4.0);
        QCOMPARE(tdb->count("histmanut"), 1);
    }

    // A failure after the stock moved leaves nothing behind.
    void failureMidwayWritesNothing()
    {
        // The trigger makes the database itself reject the maintenance row, which gives a failure
        // in the middle of the sending without any special hook in the recorder.
        QVERIFY(tdb->exec("CREATE TRIGGER manut_falha BEFORE INSERT ON manutencao FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha forcada'"));
        MaintenanceRecorder rec(tdb->db());
        const Outcome o = rec.send(request(itemkind::epis(), kEpi, 3));
        // Dropped before the first check, because a failing check leaves the function at once.
        // init() deletes rows but not triggers, so one left behind would break the sendings of the
        // tests that follow.
        QVERIFY(tdb->exec("DROP TRIGGER manut_falha"));
        // A database failure is reported as Error, a different kind from a refusal by the rules,
        // and carries the database's own text.
        QCOMPARE(o.kind, Outcome::Error);
        QVERIFY2(o.message.contains("falha forcada"), qPrintable(o.message));
        // Stock at 10 in both places and an empty history show that the steps share one
        // transaction and are rolled back together.
        QCOMPARE(total(itemkind::epis(), kEpi), 10.0);
        QCOMPARE(atLocal(itemkind::epis(), kEpi, "Geral"), 10.0);
        QCOMPARE(tdb->count("histmanut"), 0);
    }

    // Two workstations send the same unit at once: one gets it, the other is refused.
    void twoWorkstationsSendOneUnit()
    {
        // Each thread opens its own connection (nothing shared between them).
        const db::Params params = tdb->params();
        // Both workers add to these counters, hence atomics. The outcomes are compared after the
        // threads have ended, in the test's own thread. An outcome that is not ok counts as
        // refused, whatever its kind.
        std::atomic<int> sent{0}, refused{0};
        auto worker = [&](int n) {
            // Qt keeps connections by name, and one may be used only in the thread that opened it,
            // so each worker needs a name and a connection of its own.
            const QString name = QStringLiteral("ws%1").arg(n);
            {
                // The inner block ends the lives of the recorder and the QSqlDatabase before
                // disconnect() is called. Qt expects no copy of a connection to be in use when it
                // is removed.
                QSqlDatabase db = db::connect(name, params);
                MaintenanceRecorder rec(db);
                // Both workers walk through P1 to P5 in the same order so that they meet on the
                // same units. That makes 10 attempts for 5 units.
                for (int i = 0; i < 5; ++i) {
                    const Outcome o = rec.send(request(itemkind::tools(), kTool, 1, QStringLiteral("P%1").arg(i + 1)));
                    (o.ok() ? sent : refused)++;
                }
            }
            db::disconnect(name);
        };
        // The workers hold references to locals of this function, so it has to wait for both
        // before those locals go away. The wait is limited to 60 seconds each, so that two
        // sendings blocking one another fail the test instead of hanging it.
        std::unique_ptr<QThread> a(QThread::create(worker, 1)), b(QThread::create(worker, 2));
        a->start();
        b->start();
        QVERIFY(a->wait(60000) && b->wait(60000));
        // Which worker wins a unit is left open; the sum is not. Five sendings succeed and the
        // other five are turned down.
        QCOMPARE(sent.load(), 5);
        QCOMPARE(refused.load(), 5);
        QCOMPARE(tdb->count("manutencao"), 5);
        // Counts the units that have more than one row. The plain count of 5 alone would also fit
        // one unit sent twice and another not at all.
        QCOMPARE(tdb->scalar("SELECT COUNT(*) FROM (SELECT Patrimonio FROM manutencao GROUP BY Patrimonio "
                             "HAVING COUNT(*) > 1) d").toInt(), 0);
        // 5 tools less 5 sendings gives 0 in both places. Had two transactions read the same old
        // quantity, one deduction would be lost and the result would be above 0.
        QCOMPARE(total(itemkind::tools(), kTool), 0.0);
        QCOMPARE(atLocal(itemkind::tools(), kTool, "Geral"), 0.0);
    }

    void actionQuantities_data()
    {
        // The action travels as an int, which QtTest can store in a column without registering the
        // enum; the test casts it back.
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("message");
        const int ret = int(Action::ReturnToStock), off = int(Action::WriteOff);
        // With "all" chosen the typed text is not consulted: it is empty here and the result is
        // still the row's whole 5.
        QTest::newRow("return all") << ret << true << "" << 5.0 << "";
        QTest::newRow("write off all") << off << true << "" << 5.0 << "";
        QTest::newRow("return empty") << ret << false << "" << 0.0 << "Entre com a quantidade para retornar ao estoque!";
        QTest::newRow("write off empty") << off << false << " " << 0.0 << "Entre com a quantidade para devolução!";
        // The same 6 against a row of 5 ends differently by action: a write-off is stopped here,
        // while a return passes this check and is left to execute().
        QTest::newRow("write off above") << off << false << "6" << 0.0 << "Quantidade impossível de determinar!";
        QTest::newRow("write off negative") << off << false << "-1" << 0.0 << "Quantidade impossível de determinar!";
        QTest::newRow("return zero") << ret << false << "0" << 0.0 << "Quantidade não é válida";
        QTest::newRow("return negative") << ret << false << "-2" << 0.0 << "Quantidade não é válida";
        QTest::newRow("not a number") << ret << false << "dois" << 0.0 << "Quantidade não é válida";
        // A comma is read as the decimal sign, so "1,5" is a number but not a whole one, while
        // "2,0" below is accepted as 2.
        QTest::newRow("fraction") << ret << false << "1,5" << 0.0 << "Quantidade não é válida";
        QTest::newRow("part") << ret << false << "2" << 2.0 << "";
        QTest::newRow("part with comma") << off << false << "2,0" << 2.0 << "";
        // Above the row is the recording's own refusal, under the row's lock.
        QTest::newRow("return above") << ret << false << "6" << 6.0 << "";
    }
    void actionQuantities()
    {
        QFETCH(int, action);
        QFETCH(bool, all);
        QFETCH(QString, typed);
        QFETCH(double, expected);
        QFETCH(QString, message);
        // The last argument is the quantity the row holds, the limit the typed text is measured
        // against and the result when everything goes.
        const ActionQuantity q = checkActionQuantity(Action(action), all, typed, 5);
        QCOMPARE(q.message, message);
        QCOMPARE(q.ok, message.isEmpty());
        // The quantity means something only when the check accepted it; the 0.0 in the refused
        // data rows is there just to fill the column.
        if (q.ok)
            QCOMPARE(q.quantidade, expected);
    }

    void returnPartThenRest()
    {
        MaintenanceRecorder rec(tdb->db());
        // Sending 5 leaves 5 in stock. The return of 2 then gives 7 in stock and 3 in the row, so
        // stock and row together still make 10.
        QVERIFY(rec.send(request(itemkind::epis(), kEpi, 5)).ok());
        const int cont = lastCont();
        QVERIFY(rec.execute(cont, Action::ReturnToStock, 2.0, {}).ok());
        QCOMPARE(total(itemkind::epis(), kEpi), 7.0);
        QCOMPARE(atLocal(itemkind::epis(), kEpi, "Geral"), 7.0);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Quantidade FROM manutencao WHERE Cont = %1").arg(cont)).toDouble(), 3.0);
        // A partial return has its own history row with the part returned (2), not with the
        // quantity of the row.
        QCOMPARE(tdb->count("histmanut", "Motivo = 'Retorna ao estoque' AND Quantidade = 2 AND DataSaida = '2026-03-10' "
                                         "AND local = 'Geral' AND Firma = 'Oficina Reparos'"),
                 1);
        // More than is left: told, nothing written.
        const Outcome over = rec.execute(cont, Action::ReturnToStock, 6.0, {});
        // The row holds 3 and 6 are asked for. The outcome is Information, neither ok nor Error,
        // and the history stays at two rows: the sending and the first return.
        QCOMPARE(over.kind, Outcome::Information);
        QCOMPARE(over.message, QStringLiteral("A quantidade informada é maior do que existe em manutenção"));
        QCOMPARE(tdb->count("histmanut"), 2);
        // The rest: the row goes and the stock is whole again, in the EPI's own table.
        QVERIFY(rec.execute(cont, Action::ReturnToStock, std::nullopt, {}).ok());
        QCOMPARE(tdb->count("manutencao"), 0);
        QCOMPARE(total(itemkind::epis(), kEpi), 10.0);
        QCOMPARE(atLocal(itemkind::epis(), kEpi, "Geral"), 10.0);
        // The maintenance table is shared by the three kinds, so the return has to choose the
        // stock table by the row's kind. A wrong choice would show as an EPI code in the tools'
        // table.
        QCOMPARE(tdb->count("estoquef", "Codigo = '00000012'"), 0);
    }

    // A sending, a return or the row's details with a quantity, value or day the rows
    // cannot hold soundly: refused, stock and rows as they were.
    void refusesWhatItCannotStore_data()
    {
        // Tells the test which operation to run. The columns an operation does not use still need
        // a value: a return ignores valor and data, the details ignore q.
        QTest::addColumn<QString>("step"); // send, return, details
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("message");
        const QDate day(2026, 3, 10);
        const QString zero = QStringLiteral("Quantidade para transferência não pode ser zero");
        const QString qty = QStringLiteral("Quantidade inválida.");
        const QString notValid = QStringLiteral("Quantidade não é válida");
        QTest::newRow("send -1") << "send" << -1.0 << 150.5 << day << zero;
        QTest::newRow("send 0") << "send" << 0.0 << 150.5 << day << zero;
        // NaN gives false in each ordered comparison, so a plain test for "zero or less" would let
        // it through. It needs its own data row beside -1 and 0.
        QTest::newRow("send NaN") << "send" << std::nan("") << 150.5 << day << zero;
        // A number that is positive and whole but too large. The sending has a separate message
        // for it, while the return answers with the one it also uses for zero.
        QTest::newRow("send 1e15") << "send" << 1e15 << 150.5 << day << qty;
        QTest::newRow("send value NaN") << "send" << 1.0 << std::nan("") << day << "Valor inválido.";
        // Both ends are tried: these are valid dates for QDate, so a check with isValid() alone
        // would accept them.
        QTest::newRow("send year 1") << "send" << 1.0 << 150.5 << QDate(1, 1, 1) << "Data inválida.";
        QTest::newRow("send year 9999") << "send" << 1.0 << 150.5 << QDate(9999, 12, 31) << "Data inválida.";
        QTest::newRow("return -1") << "return" << -1.0 << 0.0 << day << notValid;
        QTest::newRow("return 0") << "return" << 0.0 << 0.0 << day << notValid;
        QTest::newRow("return NaN") << "return" << std::nan("") << 0.0 << day << notValid;
        QTest::newRow("return 1e15") << "return" << 1e15 << 0.0 << day << notValid;
        QTest::newRow("details value -1") << "details" << 0.0 << -1.0 << day << "Valor inválido.";
        QTest::newRow("details year 9999") << "details" << 0.0 << 1.0 << QDate(9999, 12, 31) << "Data inválida.";
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(QString, step);
        QFETCH(double, q);
        QFETCH(double, valor);
        QFETCH(QDate, data);
        QFETCH(QString, message);
        MaintenanceRecorder rec(tdb->db());
        const ItemKind &k = itemkind::epis();
        int cont = 0;
        // A return and the details need a row to work on, so 5 are sent first. The sending starts
        // without one, which makes a single new row visible.
        if (step != QLatin1String("send")) {
            QVERIFY(rec.send(request(k, kEpi, 5)).ok());
            cont = lastCont();
        }
        // Puts both stock figures, both row counts and the sums of quantity and value into one
        // text, so one comparison covers them. With nothing sent it reads "10 10 0 0 0"; COALESCE
        // keeps the last figure a number when the table is empty.
        auto state = [&] {
            return QStringLiteral("%1 %2 %3 %4 %5")
                .arg(total(k, kEpi))
                .arg(atLocal(k, kEpi, "Geral"))
                .arg(tdb->count("manutencao"))
                .arg(tdb->count("histmanut"))
                .arg(tdb->scalar("SELECT COALESCE(SUM(Quantidade), 0) + COALESCE(SUM(Valor), 0) FROM manutencao").toDouble());
        };
        // Taken after the preparing sending, so that sending counts as the starting point and not
        // as a change.
        const QString before = state();
        Outcome o;
        if (step == QLatin1String("send")) {
            // q, valor and data are all taken from the data row, and at most one of them is out of
            // range, so the message can be tied to that one.
            SendRequest r = request(k, kEpi, q);
            r.valor = valor;
            r.dataEnvio = data;
            o = rec.send(r);
        } else if (step == QLatin1String("return")) {
            o = rec.execute(cont, Action::ReturnToStock, q, {});
        } else {
            // No unusual text is set, so the refusal has to come from the value or the day.
            RowDetails d;
            d.valor = valor;
            d.dataEntrada = data;
            o = rec.saveDetails(cont, d);
        }
        QVERIFY(!o.ok());
        QCOMPARE(o.message, message);
        // The message alone would not prove that nothing was written before the refusal; the equal
        // snapshot does.
        QCOMPARE(state(), before);
    }

    // A text the row cannot hold, in a sending or in the row's details: refused
    // naming the field, nothing written or changed.
    void refusesTextsItCannotStore_data()
    {
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Six times the 50 characters the message allows. The message must give both numbers, the
        // limit and the length typed.
        const QString longContact(300, QLatin1Char('c'));
        // U+1F50C lies outside the Basic Multilingual Plane: four bytes in UTF-8 and two QChars in
        // a QString. The text is short, so its length cannot be the reason for the refusal.
        const QString emoji = QStringLiteral("Não liga \U0001F50C");
        QTest::newRow("send, 300-character contact") << false << "contato" << longContact
                                                     << "O campo \"Contato\" aceita no máximo 50 caracteres (foram digitados 300).";
        QTest::newRow("send, emoji in the defect") << false << "defeito" << emoji
                                                   << "O campo \"Defeito\" tem um caractere que o banco de dados não aceita (como um emoji).";
        QTest::newRow("details, 300-character contact") << true << "contato" << longContact
                                                        << "O campo \"Contato\" aceita no máximo 50 caracteres (foram digitados 300).";
        QTest::newRow("details, emoji in the defect") << true << "defeito" << emoji
                                                      << "O campo \"Defeito\" tem um caractere que o banco de dados não aceita (como um emoji).";
    }
    void refusesTextsItCannotStore()
    {
        QFETCH(bool, details);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        MaintenanceRecorder rec(tdb->db());
        const ItemKind &k = itemkind::epis();
        Outcome o;
        if (details) {
            QVERIFY(rec.send(request(k, kEpi, 1)).ok());
            const int cont = lastCont();
            // Both texts are read in one value before the change, so an edit that stored the good
            // field and dropped the bad one would show as well.
            const QString before = tdb->scalar(QStringLiteral("SELECT CONCAT(Contato, Defeito) FROM manutencao WHERE Cont = %1").arg(cont)).toString();
            RowDetails d;
            // The field not being tested gets the value it was sent with, so the text under test
            // is the only thing that can be refused.
            d.contato = field == QLatin1String("contato") ? text : QStringLiteral("Ana");
            d.defeito = field == QLatin1String("defeito") ? text : QStringLiteral("Não liga");
            o = rec.saveDetails(cont, d);
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT CONCAT(Contato, Defeito) FROM manutencao WHERE Cont = %1").arg(cont)).toString(),
                     before);
        } else {
            // Unlike the details branch, no row is prepared here: the row count and the total must
            // stay as they were before the attempt.
            const qint64 rows = tdb->count("manutencao");
            const double stock = total(k, kEpi);
            // The conditional below yields a reference to one of the two fields, and the
            // assignment writes the text into that one; the other keeps its valid value.
            SendRequest r = request(k, kEpi, 1);
            (field == QLatin1String("contato") ? r.contato : r.defeito) = text;
            o = rec.send(r);
            QCOMPARE(tdb->count("manutencao"), rows);
            QCOMPARE(total(k, kEpi), stock);
        }
        QVERIFY(!o.ok());
        QCOMPARE(o.message, message);
    }

    void returnWholeNumberedTool()
    {
        MaintenanceRecorder rec(tdb->db());
        // The sending comes before the calibration row on purpose: an open calibration holds a
        // unit back, as P6 shows in availability_data(), and P2 could not be sent afterwards.
        QVERIFY(rec.send(request(itemkind::tools(), kTool, 1, "P2")).ok());
        // A calibration opened while the unit is away closes with its return.
        QVERIFY(tdb->exec("INSERT INTO afericao (Codigo, Patrimonio, DataIda) VALUES ('00000001', 'P2', '2026-03-11')"));
        // P3 and the EPI row are bystanders. An update or delete that forgets the unit or the kind
        // would change them too, and the counts below would show it.
        QVERIFY(rec.send(request(itemkind::tools(), kTool, 1, "P3")).ok());
        QVERIFY(rec.send(request(itemkind::epis(), kEpi, 2)).ok());
        const int p2 = tdb->scalar("SELECT Cont FROM manutencao WHERE Patrimonio = 'P2'").toInt();
        RowDetails d;
        d.nomeFirma = "Oficina Reparos";
        d.dataEntrada = QDate(2026, 3, 10);
        // A day and hour different from the fixed clock's (10 March, 09:30), so the checks can
        // tell whether a date came from the row's details or from the clock.
        d.dataDV = QDate(2026, 3, 15);
        d.horaDV = QTime(14, 5);
        d.servtroca = QStringLiteral("Troca do motor");
        QVERIFY(rec.saveDetails(p2, d).ok());
        // The last argument is the warranty text, which is stored on the unit itself and not on
        // the maintenance row, since that row is deleted by this return.
        QVERIFY(rec.execute(p2, Action::ReturnToStock, std::nullopt, "12 meses").ok());
        QCOMPARE(tdb->scalar("SELECT Garantia FROM indifer WHERE Patrimonio = 'P2'").toString(), QStringLiteral("12 meses"));
        // The calibration closes with the day and hour saved in the details, 15 March 14:05, not
        // with the moment of the return.
        QCOMPARE(tdb->count("afericao", "Patrimonio = 'P2' AND Data = '2026-03-15' AND Hora = '14:05:00'"), 1);
        QCOMPARE(tdb->count("manutencao"), 2);
        QCOMPARE(tdb->count("manutencao", "Patrimonio = 'P3'"), 1);
        QCOMPARE(tdb->count("indifer", "Garantia IS NOT NULL"), 1);
        // 5 tools less P2 and P3 is 3, and the return of P2 makes 4.
        QCOMPARE(total(itemkind::tools(), kTool), 4.0);
        QCOMPARE(atLocal(itemkind::tools(), kTool, "Geral"), 4.0);
        QCOMPARE(tdb->count("histmanut", "Motivo = 'Retorna ao estoque' AND Patrimonio = 'P2' AND DataDV = '2026-03-15'"), 1);
    }

    void writeOffs()
    {
        MaintenanceRecorder rec(tdb->db());
        QVERIFY(rec.send(request(itemkind::epis(), kEpi, 5)).ok());
        const int cont = lastCont();
        // A write-off takes from the maintenance row only: 5 - 2 leaves 3 there. The stock was
        // already reduced by the sending and stays at 5 to the end of the test.
        QVERIFY(rec.execute(cont, Action::WriteOff, 2.0, {}).ok());
        // Data and DataBaixa are equal here because the sending and the write-off fall on the same
        // fixed day; the second write-off below tells them apart. The unit of measure 'PR' comes
        // from the catalogue row.
        QCOMPARE(tdb->count("irrecuperavel", "Quantidade = 2 AND Codigo = '00000012' AND Tipo = 'E' AND Unidade = 'PR' "
                                             "AND Data = '2026-03-10' AND DataBaixa = '2026-03-10' AND Local = 'Geral'"),
                 1);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Quantidade FROM manutencao WHERE Cont = %1").arg(cont)).toDouble(), 3.0);
        QCOMPARE(tdb->count("histmanut"), 1); // a partial write-off writes no history row
        QCOMPARE(total(itemkind::epis(), kEpi), 5.0);
        // Ten days pass between the sending and the final write-off, so Data has to stay at the
        // 10th while DataBaixa becomes the 20th.
        fixed->set(QDateTime(QDate(2026, 3, 20), QTime(8, 0)));
        QVERIFY(rec.execute(cont, Action::WriteOff, std::nullopt, {}).ok());
        // The clock is shared with the tests that follow and init() does not reset it, so the
        // usual moment has to be put back.
        fixed->set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        QCOMPARE(tdb->count("irrecuperavel", "Quantidade = 3 AND Data = '2026-03-10' AND DataBaixa = '2026-03-20'"), 1);
        // Writing off what is left ends the row, and that is when the history gets its entry, with
        // the remaining 3 and not the original 5.
        QCOMPARE(tdb->count("histmanut", "Motivo = 'Envio irrecuperável' AND Quantidade = 3"), 1);
        QCOMPARE(tdb->count("manutencao"), 0);
        QCOMPARE(total(itemkind::epis(), kEpi), 5.0);
        QCOMPARE(atLocal(itemkind::epis(), kEpi, "Geral"), 5.0);
    }

    // A row copied back from the history holds nothing out of stock: returning it
    // writes the history row and moves no stock.
    void copiedRowMovesNoStock()
    {
        // Inserted directly, without a sending, so the stock is still at its full 10. DataSaida is
        // filled, unlike on a row made by send(). Adding the 4 would give 14, more than there ever
        // was.
        QVERIFY(tdb->exec("INSERT INTO manutencao (Codigo, Tipo, Quantidade, Local, DataEntrada, DataSaida) VALUES "
                          "('00000012', 'E', 4, 'Geral', '2026-01-05', '2026-01-05')"));
        MaintenanceRecorder rec(tdb->db());
        QVERIFY(rec.execute(lastCont(), Action::ReturnToStock, std::nullopt, {}).ok());
        QCOMPARE(total(itemkind::epis(), kEpi), 10.0);
        QCOMPARE(atLocal(itemkind::epis(), kEpi, "Geral"), 10.0);
        // The history still records the quantity of 4, although no stock moved.
        QCOMPARE(tdb->count("histmanut", "Motivo = 'Retorna ao estoque' AND Quantidade = 4"), 1);
        QCOMPARE(tdb->count("manutencao"), 0);
    }

    void itemLeftItsCatalogue()
    {
        MaintenanceRecorder rec(tdb->db());
        QVERIFY(rec.send(request(itemkind::epis(), kEpi, 5)).ok());
        const int cont = lastCont();
        // Only the catalogue row disappears; the location row in estoquee stays, with 5 left after
        // the sending.
        QVERIFY(tdb->exec("DELETE FROM epi"));
        // A partial return is cancelled when there is no total to add to. The row stays open, and
        // the history keeps just the entry of the sending.
        const Outcome part = rec.execute(cont, Action::ReturnToStock, 2.0, {});
        QCOMPARE(part.message, QStringLiteral("EPI não encontrado!\nOperação cancelada!"));
        QCOMPARE(tdb->count("histmanut"), 1);
        const Outcome whole = rec.execute(cont, Action::ReturnToStock, std::nullopt, {});
        // Returning the whole row is allowed, as it is the way to get rid of it. The outcome is ok
        // and still carries a message, so a caller has to look at the message on success too.
        QVERIFY(whole.ok());
        QCOMPARE(whole.message, QStringLiteral("EPI não encontrado!\nSimplesmente será excluído"));
        QCOMPARE(tdb->count("manutencao"), 0);
        QCOMPARE(tdb->count("histmanut", "Motivo = 'Retorna ao estoque'"), 1);
        // The location stays at 5 instead of going back to 10: without the catalogue row no stock
        // is returned, even though the location row still exists.
        QCOMPARE(atLocal(itemkind::epis(), kEpi, "Geral"), 5.0);
    }

    // Two workstations take the same row back at once: it returns once.
    void twoWorkstationsOnOneRow()
    {
        MaintenanceRecorder rec(tdb->db());
        QVERIFY(rec.send(request(itemkind::epis(), kEpi, 5)).ok());
        // Read once before the threads start, so both workers aim at the same row.
        const int cont = lastCont();
        const db::Params params = tdb->params();
        std::atomic<int> done{0}, refused{0};
        auto worker = [&](int n) {
            const QString name = QStringLiteral("row%1").arg(n);
            {
                QSqlDatabase db = db::connect(name, params);
                MaintenanceRecorder r(db);
                // Neither worker gives a quantity, so each asks for the entire row. The second has
                // to notice that the row is gone instead of returning a quantity it read earlier.
                const Outcome o = r.execute(cont, Action::ReturnToStock, std::nullopt, {});
                (o.ok() ? done : refused)++;
            }
            db::disconnect(name);
        };
        std::unique_ptr<QThread> a(QThread::create(worker, 1)), b(QThread::create(worker, 2));
        a->start();
        b->start();
        QVERIFY(a->wait(60000) && b->wait(60000));
        QCOMPARE(done.load(), 1);
        QCOMPARE(refused.load(), 1);
        // 5 left plus 5 returned makes 10; a row returned twice would give 15.
        QCOMPARE(total(itemkind::epis(), kEpi), 10.0);
        QCOMPARE(atLocal(itemkind::epis(), kEpi, "Geral"), 10.0);
        QCOMPARE(tdb->count("histmanut", "Motivo = 'Retorna ao estoque'"), 1);
    }

    // Paths stored in the shared database open only as documents.
    void attachments()
    {
        QTemporaryDir dir;
        // A QVERIFY in this lambda leaves the lambda, not the test function. It still marks the
        // test as failed, but the lines after the call go on running.
        auto make = [&](const QString &name, QFile::Permissions perms) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.close();
            QVERIFY(f.setPermissions(perms));
        };
        const auto rw = QFile::ReadOwner | QFile::WriteOwner;
        make("nota.pdf", rw);
        // The owner's execute permission is set here, while atalho.desktop has none: that one has
        // to be refused for its type alone.
        make("script.sh", rw | QFile::ExeOwner);
        make("atalho.desktop", rw);
        // The link's own name looks like a document but it leads to the script, so judging by the
        // name alone would let it open.
        QVERIFY(QFile::link(dir.filePath("script.sh"), dir.filePath("link.pdf")));
        QVERIFY(attachmentRefusal(dir.filePath("nota.pdf")).isEmpty());
        // A file that does not exist gets the ordinary "not found" message and not the refusal, so
        // the user can tell a lost file from a blocked one.
        QCOMPARE(attachmentRefusal(dir.filePath("falta.pdf")), execFileMessage(ExecFileResult::FileNotFound));
        for (const char *bad : {"script.sh", "atalho.desktop", "link.pdf", ""})
            QVERIFY2(attachmentRefusal(dir.filePath(QLatin1String(bad))).contains("não será aberto"), bad);
    }

    void listAndCleanUp()
    {
        MaintenanceRecorder rec(tdb->db());
        // The employee gives list() a name to find for the matricula set below. init() does not
        // clear this table, so the row stays for the rest of the run.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Empresa, Nome) VALUES ('00000777', '001', 'João')"));
        SendRequest r = request(itemkind::tools(), kTool, 1, "P4");
        r.matricula = "00000777";
        QVERIFY(rec.send(r).ok());
        // Zero, NULL and a negative quantity are three ways for a row to hold nothing. cleanUp()
        // removes them and returns how many went, while the real row with quantity 1 stays.
        QVERIFY(tdb->exec("INSERT INTO manutencao (Codigo, Tipo, Quantidade) VALUES ('00000012', 'E', 0), "
                          "('00000012', 'E', NULL), ('00000012', 'E', -1)"));
        QCOMPARE(rec.cleanUp(), 3);
        const QVector<MaintenanceRow> rows = rec.list();
        QCOMPARE(rows.size(), 1);
        // Name and unit of measure come from the item's catalogue, nomefun from the employee and
        // codfornece from the supplier with the firm's name; the request supplied none of these
        // four.
        QCOMPARE(rows[0].nome, QStringLiteral("Furadeira"));
        QCOMPARE(rows[0].unidade, QStringLiteral("UN"));
        QCOMPARE(rows[0].nomefun, QStringLiteral("João"));
        QCOMPARE(rows[0].codfornece, QStringLiteral("00001"));
        QCOMPARE(rows[0].patrimonio, QStringLiteral("P4"));
        QCOMPARE(rows[0].caminhos[2], QStringLiteral("/c"));
        // With one row in the table, a number 100 higher matches nothing. Saving details for a row
        // that is gone is a refusal, not a success that changed no row.
        QVERIFY(rec.saveDetails(rows[0].cont + 100, {}).kind == Outcome::Refused);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output has to be
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestMaintenanceRecorder)
#include "test_maintenancerecorder.moc"
