// Kit delivery: each row delivered whole or owed whole (stock 6, 5 or no row for 3
// kits of 2), the default location with an empty name, EPI group rows by the
// employee's size, an owed row growing instead of doubling, the serials (first free
// one listed, required with sopatri, claimed, never twice), a failure midway rolling
// everything back, and two workstations on the last units and the same serial.
#include "data/Db.h"
#include "deliveries/kits/KitDelivery.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>
#include <mutex>
#include <thread>

using namespace tav;
using namespace tav::deliveries;

// One database serves the whole run. Employees and kit definitions are loaded once, while
// catalogue, stock and delivery tables are emptied or refilled before each test. A test that
// changes the kit tables must therefore restore them itself, or later tests see its values.
class TestKitDelivery : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Dereferences tdb, so it is usable only once initTestCase has created the database.
    QSqlDatabase db() const { return tdb->db(); }
    // The conversion yields 0 for a NULL or missing value, so an expected 0.0 does not by itself
    // prove that a row exists.
    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }
    QStringList logged;

    // A default QSqlDatabase is not valid, so leaving out the second argument selects the shared
    // test connection. The clock is fixed at 10:45:30 while requests carry 10:40, which lets the
    // tests tell the logging time from the delivery time.
    KitDelivery kd(const ItemKind &kind, QSqlDatabase c = {})
    {
        KitDelivery d(c.isValid() ? c : db(), kind);
        d.setNow([] { return QDateTime(QDate(2026, 12, 19), QTime(10, 45, 30)); });
        // The lambda captures this and appends to the shared list, so a delivery built here must
        // stay on the test's own thread and must not outlive the test object.
        d.setLogger([this](const QDate &dt, const QString &h, const QString &m, const QString &n, const QString &c,
                           const QString &desc, double q) {
            // The six strings fill %1 to %6 in one pass and leave %7 for the quantity, which gets
            // two fixed decimals: 6 is logged as 6.00.
            logged << QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(dt.toString("dd/MM/yyyy"), h, m, n, c, desc).arg(q, 0, 'f', 2);
        });
        return d;
    }
    // Builds a request that passes the checks, so that a test can spoil one field and know which
    // one caused the refusal. The list is read at this moment: stock or units changed afterwards
    // are not reflected in it.
    KitRequest request(KitDelivery &d, const QString &kit, int kits, const QString &mat = "00000001")
    {
        KitRequest r;
        r.kit = kit;
        r.qtdKit = QString::number(kits);
        r.matricula = mat;
        r.local = "A1";
        r.data = QDate(2026, 12, 19);
        r.hora = QTime(10, 40);
        r.motivo = "Admissão";
        r.recibo = "R1";
        r.contrato = "CT1";
        r.usuario = "clerk";
        // The rows come back already multiplied by the number of kits, so 3 kits of a row of 2
        // give 6. Changing qtdKit later does not rescale them.
        r.lista = d.carregaKit(kit, kits);
        return r;
    }

private slots:
    // Qt Test runs this once, before the first test. What is inserted here is not in the truncate
    // list of init and stays for the whole run.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Supervisores, NBota, NCamisa) VALUES "
                          "('00000001', 'Ana', '', 'Obra 1', 'Carlos', '42', 'M'), ('00000002', 'Bruno', '', 'Obra 2', 'Dora', '40', 'G')"));
        QVERIFY(tdb->exec("INSERT INTO kitferramentas (Kit) VALUES ('KIT A'), ('KIT B')"));
        // 00000099 has no catalogue row in any test, which makes KIT B contain one item that can
        // only be skipped.
        QVERIFY(tdb->exec("INSERT INTO descricaokit (NomeKit, Ferramenta, Quantidade) VALUES ('KIT A', '00000040', 2), "
                          "('KIT B', '00000041', 1), ('KIT B', '00000042', 1), ('KIT B', '00000099', 1)"));
        QVERIFY(tdb->exec("INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES ('KIT A', '00000020', 2, NULL), "
                          "('KIT A', 'G0000001', 1, 'G'), ('KIT A', 'G0000002', 1, 'G')"));
        QVERIFY(tdb->exec("INSERT INTO kit_insumos (NomeKit, Insumo, Quantidade) VALUES ('KIT A', '00000030', 2)"));
        QVERIFY(tdb->exec("INSERT INTO grupoepi (codigo, grupo, Tipo) VALUES ('G0000001', 'Botas', 'Calçado'), ('G0000002', 'Camisas', 'Camisa')"));
        // Only the boots group gets members, 42 giving 00000021 and 40 giving 00000022. The shirts
        // group G0000002 has none, so its kit row resolves to no EPI for either employee.
        QVERIFY(tdb->exec("INSERT INTO codgrupoepi (id, grupoepi, variacao, codigo) VALUES (1, 'G0000001', '42', '00000021'), "
                          "(2, 'G0000001', '40', '00000022')"));
    }
    // Qt Test runs this before each test function and again before each data row, so "stock 5"
    // does not see what "stock 6" delivered.
    void init()
    {
        logged.clear();
        QVERIFY(tdb->truncate({"epi", "itens", "insumos", "estoquee", "estoquef", "estoquei", "aenviarepi", "ferramentas",
                               "saidainsumos", "ferramentasdep", "epidep", "insumosdep", "indifer", "envioferramenta"}));
        // A failed check leaves its test function at once, possibly before the trigger is dropped
        // there. Removing it here keeps it from breaking later EPI tests.
        QVERIFY(tdb->exec("DROP TRIGGER IF EXISTS falha_kit"));
        // Alicate has a total of 6 but deliberately no row in estoquef; the tests that need stock
        // at a location add it. Trena's blank location is what the default location test relies
        // on.
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade, Unidade, VidaUtil, Localizacao) VALUES "
                          "('00000040', 'Alicate', 6, 'UN', 30, 'A1'), ('00000041', 'Serra', 2, 'UN', 60, 'A1'),"
                          "('00000042', 'Trena', 1, 'UN', 10, '')"));
        // Serra has two numbered units, matching its total of 2 and its stock of 2 at A1. Trena
        // has no units here, which is why its list row asks for no serial.
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, local, desmobilizado) VALUES "
                          "('00000041', 'S1', 'A1', 'N'), ('00000041', 'S2', 'A1', 'N')"));
        QVERIFY(tdb->exec("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000041', 'A1', 2), ('00000042', 'A1', 1)"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Unidade, VidaUtil, CA) VALUES "
                          "('00000020', 'Luva', 10, 'PAR', 90, '777'), ('00000021', 'Bota 42', 1, 'PAR', 180, '888'),"
                          "('00000022', 'Bota 40', 1, 'PAR', 180, '889')"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 10), "
                          "('00000021', 'A1', 1), ('00000022', 'A1', 1)"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Quantidade, vidautil) VALUES ('00000030', 'Pilha', 10, 7)"));
        QVERIFY(tdb->exec("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000030', 'A1', 10)"));
    }

    // 3 kits of a row of 2 tools: stock 6 at the location delivers 6, 5 or no row owes 6.
    void deliverOrOwe_data()
    {
        QTest::addColumn<QString>("stockRow"); // "" none
        QTest::addColumn<bool>("delivered");
        QTest::newRow("stock 6") << "6" << true;
        // The catalogue total is 6 in this case too, enough for the 6 requested. The row is still
        // owed, which shows that the stock at the location decides and not the total.
        QTest::newRow("stock 5") << "5" << false;
        QTest::newRow("no stock row") << "" << false;
    }
    void deliverOrOwe()
    {
        QFETCH(QString, stockRow);
        QFETCH(bool, delivered);
        if (!stockRow.isEmpty())
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000040', 'A1', %1)").arg(stockRow)));
        KitDelivery d = kd(itemkind::tools());
        KitRequest r = request(d, "KIT A", 3);
        // KIT A also has EPI and misc rows; a delivery of the tools kind lists only the one from
        // descricaokit.
        QCOMPARE(r.lista.size(), 1);
        QCOMPARE(r.lista[0].quantidade, 6.0);
        const KitResult res = d.entrega(r);
        QVERIFY2(res.ok(), qPrintable(res.message));
        if (delivered) {
            QCOMPARE(res.message, QStringLiteral("Todas as ferramentas foram retiradas do estoque com sucesso."));
            // CONCAT gives NULL as soon as one column is NULL, so this single comparison also
            // proves that all nine are filled. Canteiro and Supervisor come from the employee,
            // Unidade and VidaUtil from the catalogue, and the time, contract and receipt from the
            // request.
            QCOMPARE(tdb->scalar("SELECT CONCAT(Quantidade, '|', Uso, '|', Canteiro, '|', Supervisor, '|', Unidade, '|', "
                                 "VidaUtil, '|', Hora, '|', Contrato, '|', Recibo) FROM ferramentas").toString(),
                     QStringLiteral("6|Normal|Obra 1|Carlos|UN|30|10:40:00|CT1|R1"));
            // Both the total and the location's stock must fall by the same amount, here 6 - 6 =
            // 0.
            QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000040'"), 0.0);
            QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Codigo = '00000040'"), 0.0);
            QCOMPARE(tdb->count("ferramentasdep"), 0);
            QVERIFY(logged.isEmpty());
        } else {
            QCOMPARE(res.message, QStringLiteral("Existe(m) 1 ferramenta(s) em pendência."));
            QCOMPARE(tdb->count("ferramentas"), 0);
            QCOMPARE(tdb->scalar("SELECT CONCAT(Quantidade, '|', Ocorrencia, '|', Local, '|', Supervisor, '|', Hora) FROM ferramentasdep").toString(),
                     QStringLiteral("6|Falta no estoque|A1|Carlos|10:40:00"));
            // Owing a row takes nothing from stock, not even the part that was there.
            QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000040'"), 6.0);
            // The log carries the fixed clock's 10:45:30, whereas the owed row above keeps the
            // request's 10:40:00.
            QCOMPARE(logged, QStringList{"19/12/2026|10:45:30|00000001|Ana|00000040|Alicate|6.00"});
        }
    }

    // Owed 2 already, short by 3 more: one owed row of 5, logged as 5.
    void owedRowGrows()
    {
        QVERIFY(tdb->exec("INSERT INTO ferramentasdep (Matricula, Ferramenta, Quantidade, Local) VALUES ('00000001', '00000040', 2, 'A1')"));
        // There is no stock row for this tool, so the 3 cannot be delivered and must join the 2
        // already owed: 2 + 3 = 5.
        QVERIFY(tdb->exec("UPDATE descricaokit SET Quantidade = 3 WHERE NomeKit = 'KIT A'"));
        KitDelivery d = kd(itemkind::tools());
        QVERIFY(d.temPendencias("00000001"));
        QVERIFY(!d.temPendencias("00000002"));
        const KitResult res = d.entrega(request(d, "KIT A", 1));
        // Restored before the result is checked, because init does not reload the kit tables and a
        // failing check would leave the 3 in place for later tests.
        QVERIFY(tdb->exec("UPDATE descricaokit SET Quantidade = 2 WHERE NomeKit = 'KIT A'"));
        QVERIFY2(res.ok(), qPrintable(res.message));
        QCOMPARE(tdb->count("ferramentasdep"), 1);
        QCOMPARE(num("SELECT Quantidade FROM ferramentasdep"), 5.0);
        QCOMPARE(logged, QStringList{"19/12/2026|10:45:30|00000001|Ana|00000040|Alicate|5.00"});
    }

    // Kit B: the numbered saw lists its first free unit, the tape measure none, the
    // unknown item no name; "Local padrão" takes the tape from its empty location,
    // which has no row: owed there; the saw goes with its unit, the missing item is skipped.
    void serialsAndDefaultLocation()
    {
        // Bruno already holds S1 through envioferramenta, so S2 is the only unit left to list.
        QVERIFY(tdb->exec("INSERT INTO envioferramenta (Matricula, Codigo, Patrimonio, Quantidade, Data, Hora) VALUES ('00000002', '00000041', 'S1', 1, '2026-12-01', '08:00:00')"));
        KitDelivery d = kd(itemkind::tools());
        KitRequest r = request(d, "KIT B", 1);
        QCOMPARE(r.lista.size(), 3);
        QCOMPARE(r.lista[0].nome, QString()); // 00000099: not in the catalogue, listed first by name
        QCOMPARE(r.lista[1].nome, QStringLiteral("Serra"));
        QVERIFY(r.lista[1].spatrimonio);
        QCOMPARE(r.lista[1].patrimonio, QStringLiteral("S2"));
        QVERIFY(!r.lista[2].spatrimonio);
        QCOMPARE(d.patrimoniosLivres("00000041", "A1"), QStringList{"S2"});
        // The three answers differ on purpose: a known unit that is taken, a number that does not
        // exist, and an empty text meaning the unit can be used.
        QCOMPARE(d.procuraPatrimonio("00000041", "S1"), QStringLiteral("Ferramenta com este patrimônio não está disponível"));
        QCOMPARE(d.procuraPatrimonio("00000041", "S9"), QStringLiteral("Ferramenta com este patrimônio não encontrada"));
        QCOMPARE(d.procuraPatrimonio("00000041", "S2"), QString());

        // With sopatri set, a numbered item without its serial refuses the delivery before
        // anything is recorded, so the same request can be corrected and sent again below.
        r.sopatri = true;
        r.lista[1].patrimonio.clear();
        QCOMPARE(d.entrega(r).message, QStringLiteral("Patrimônio do item Serra deve ser informado!\n"
                                                      "Existem itens sem a informação do patrimônio!"));
        QCOMPARE(tdb->count("ferramentas") + tdb->count("ferramentasdep"), qint64(0));

        r.lista[1].patrimonio = "S2";
        // Each row now takes the location from its own catalogue entry: A1 for the saw, blank for
        // the tape. The tape's one unit is stocked at A1, not at the blank location, so it is owed
        // despite a total of 1.
        r.localPadrao = true;
        r.local.clear();
        const KitResult res = d.entrega(r);
        QVERIFY2(res.ok(), qPrintable(res.message));
        // The three list rows are each counted once: saw delivered, tape owed, 00000099 skipped.
        QCOMPARE(res.delivered, 1);
        QCOMPARE(res.owed, 1);
        QCOMPARE(res.skipped, 1);
        QCOMPARE(tdb->scalar("SELECT CONCAT(Codigo, '|', Patrimonio, '|', Local) FROM ferramentas").toString(),
                 QStringLiteral("00000041|S2|A1"));
        // The closing separator makes a blank location visible as "||"; a NULL location would turn
        // the whole text into NULL and fail.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Ferramenta, '|', Local, '|') FROM ferramentasdep").toString(),
                 QStringLiteral("00000042||"));
    }

    // A unit taken meanwhile, or twice in the kit, refuses the whole delivery naming it.
    void unitClaim()
    {
        KitDelivery d = kd(itemkind::tools());
        KitRequest r = request(d, "KIT B", 1);
        r.lista[1].patrimonio = "S1";
        // Inserted after the list was loaded, so entrega has to check the unit again when it
        // records instead of relying on the list.
        QVERIFY(tdb->exec("INSERT INTO ferramentas (Matricula, Codigo, Patrimonio, Quantidade, Local, Data, Hora) VALUES ('00000002', '00000041', 'S1', 1, 'A1', '2026-12-18', '08:00:00')"));
        KitResult res = d.entrega(r);
        QCOMPARE(int(res.status), int(KitResult::Refused));
        QVERIFY2(res.message.contains("S1"), qPrintable(res.message));
        // The one remaining row is Bruno's, inserted above. The tape could have been delivered,
        // but the refused saw holds it back as well.
        QCOMPARE(tdb->count("ferramentas"), 1);
        QCOMPARE(tdb->count("ferramentasdep"), 0);
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000041'"), 2.0);
    }

    // EPI rows: the single EPI with its registered CA, the group by the employee's shoe
    // size (42 for Ana, 40 for Bruno), a group of a size without member skipped.
    void epiGroupsBySize_data()
    {
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QString>("boot");
        QTest::newRow("size 42") << "00000001" << "00000021";
        QTest::newRow("size 40") << "00000002" << "00000022";
    }
    void epiGroupsBySize()
    {
        QFETCH(QString, matricula);
        QFETCH(QString, boot);
        KitDelivery d = kd(itemkind::epis());
        KitRequest r = request(d, "KIT A", 1, matricula);
        QCOMPARE(r.lista.size(), 3);
        const KitResult res = d.entrega(r);
        QVERIFY2(res.ok(), qPrintable(res.message));
        QCOMPARE(res.message, QStringLiteral("Todos os EPIs foram retirados do estoque com sucesso."));
        QCOMPARE(res.delivered, 2);
        QCOMPARE(res.skipped, 1); // the shirt group has no member of the size
        // The ORDER BY inside GROUP_CONCAT fixes the order of the rows. For Ana the text is
        // 00000020:2:777,00000021:1:888.
        QCOMPARE(tdb->scalar("SELECT GROUP_CONCAT(CONCAT(Codigo, ':', Quantidade, ':', CA) ORDER BY Codigo) FROM aenviarepi").toString(),
                 QStringLiteral("00000020:2:777,%1:1:%2").arg(boot, boot == "00000021" ? "888" : "889"));
        // A group without a member of the size is skipped, not recorded as owed.
        QCOMPARE(tdb->count("epidep"), 0);
    }

    // A misc row and a number of kits typed wrong; an unknown employee gets nothing.
    void refusalsBeforeRecording()
    {
        KitDelivery d = kd(itemkind::miscellaneous());
        KitRequest r = request(d, "KIT A", 1);
        // The list was loaded with a valid number, so this refusal comes from entrega reading the
        // text in qtdKit.
        r.qtdKit = "x";
        QCOMPARE(d.entrega(r).message, QStringLiteral("Quantidade de kit não é um valor válido"));
        r.qtdKit = "1";
        r.matricula = "123";
        QCOMPARE(d.entrega(r).message, QStringLiteral("Empregado não encontrado"));
        // The employee is still the unknown 123, yet the answer names the kit: the kit is checked
        // before the employee.
        r.kit = "KIT Z";
        QCOMPARE(d.entrega(r).message, QStringLiteral("Kit não encontrado"));
        QCOMPARE(tdb->count("saidainsumos") + tdb->count("insumosdep"), qint64(0));
        r.kit = "KIT A";
        r.matricula = "00000001";
        const KitResult ok = d.entrega(r);
        QVERIFY2(ok.ok(), qPrintable(ok.message));
        QCOMPARE(ok.message, QStringLiteral("Todos os itens diversos foram retirados do estoque com sucesso."));
        // One kit takes 2 of the 10, leaving 8. It also shows that the three refusals before it
        // took nothing.
        QCOMPARE(num("SELECT Quantidade FROM estoquei"), 8.0);
    }

    // A number of kits of nothing or below, or a delivery day outside every list: refused
    // before anything is written.
    void refusesWhatItCannotStore_data()
    {
        QTest::addColumn<QString>("kits");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("message");
        const QDate day(2026, 12, 19);
        const QString kits = QStringLiteral("Quantidade de kit não é um valor válido");
        const QString date = QStringLiteral("Data da criação não é válida!");
        QTest::newRow("-1") << "-1" << day << kits;
        QTest::newRow("0") << "0" << day << kits;
        // Qt's text to number conversion accepts "nan", so a successful conversion is not enough
        // to accept the value.
        QTest::newRow("NaN") << "nan" << day << kits;
        // Finite and positive, so it is refused only because there is an upper bound as well.
        QTest::newRow("1e15") << "1e15" << day << kits;
        QTest::newRow("invalid date") << "1" << QDate() << date;
        // This and year 9999 are valid dates for QDate; refusing them takes a range check beyond
        // isValid.
        QTest::newRow("year 1") << "1" << QDate(1, 1, 1) << date;
        QTest::newRow("year 9999") << "1" << QDate(9999, 12, 31) << date;
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(QString, kits);
        QFETCH(QDate, data);
        KitDelivery d = kd(itemkind::miscellaneous());
        KitRequest r = request(d, "KIT A", 1);
        r.qtdKit = kits;
        r.data = data;
        const KitResult res = d.entrega(r);
        QVERIFY(!res.ok());
        // QTEST compares with the "message" column of the current data row, which is why that
        // column is not fetched above.
        QTEST(res.message, "message");
        QCOMPARE(tdb->count("saidainsumos") + tdb->count("insumosdep"), qint64(0));
        QCOMPARE(num("SELECT Quantidade FROM estoquei"), 10.0);
        QCOMPARE(num("SELECT Quantidade FROM insumos"), 10.0);
    }

    // A pending row failing after others were written rolls back every row and stock.
    void failureRollsBackTheKit()
    {
        // Lets the gloves through and fails only on Ana's boot, so the error comes in the middle
        // of the kit.
        QVERIFY(tdb->exec("CREATE TRIGGER falha_kit BEFORE INSERT ON aenviarepi FOR EACH ROW "
                          "BEGIN IF NEW.Codigo = '00000021' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'; END IF; END"));
        QVERIFY(tdb->exec("UPDATE estoquee SET Quantidade = 0 WHERE Codigo = '00000020'")); // that row is owed first
        KitDelivery d = kd(itemkind::epis());
        const KitResult res = d.entrega(request(d, "KIT A", 1));
        QVERIFY(tdb->exec("DROP TRIGGER falha_kit"));
        // A database error reports Failed, as distinct from the Refused given when a unit is
        // already taken.
        QCOMPARE(int(res.status), int(KitResult::Failed));
        QCOMPARE(tdb->count("aenviarepi") + tdb->count("epidep"), qint64(0));
        // The gloves were set to 0 above, so the untouched stock is 0 + 1 + 1 = 2, while the
        // totals stay at 10 + 1 + 1 = 12.
        QCOMPARE(num("SELECT SUM(Quantidade) FROM estoquee"), 2.0);
        QCOMPARE(num("SELECT SUM(Quantidade) FROM epi"), 12.0);
        // The gloves were owed before the failure, yet no line may be logged for a row that was
        // rolled back.
        QVERIFY(logged.isEmpty());
    }

    // Two workstations: Ana and Bruno both get kit B with the saw's unit S2 and the one
    // tape measure: one gets both, the other is refused for the unit and nothing is kept.
    void twoWorkstations()
    {
        QVERIFY(tdb->exec("UPDATE itens SET Localizacao = 'A1' WHERE Codigo = '00000042'"));
        std::mutex m;
        QVector<KitResult> results;
        // Runs on its own thread and makes no test checks there; it only hands back its result,
        // and the checks follow after both threads have joined.
        auto work = [&](int n) {
            const QString name = QStringLiteral("kit_%1").arg(n);
            {
                // A Qt connection may be used only by the thread that opened it, hence one per
                // thread under its own name. The inner block destroys the handle and the delivery
                // before the connection is closed by name.
                QSqlDatabase c = db::connect(name, tdb->params());
                KitDelivery d(c, itemkind::tools());
                // The empty logger replaces the one from kd, which would append to the shared list
                // from both threads without a lock.
                d.setLogger({});
                KitRequest r;
                r.kit = "KIT B";
                r.matricula = n ? "00000002" : "00000001";
                r.local = "A1";
                r.data = QDate(2026, 12, 19);
                r.hora = QTime(10, 40);
                r.lista = d.carregaKit("KIT B", 1);
                // The free unit listed first would be S1, so S2 is forced on both sides to make
                // them compete for the same one.
                for (KitListRow &row : r.lista)
                    if (row.spatrimonio)
                        row.patrimonio = "S2";
                const KitResult res = d.entrega(r);
                // Both threads append to the same vector, so the lock is held until the block
                // ends.
                std::lock_guard<std::mutex> g(m);
                results << res;
            }
            db::disconnect(name);
        };
        std::thread a(work, 0), b(work, 1);
        a.join();
        b.join();
        QCOMPARE(results.size(), 2);
        QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
        QCOMPARE(tdb->count("ferramentas", "Patrimonio = 'S2'"), 1);
        // The two rows are the winner's saw and tape. A third would mean that part of the refused
        // kit was kept.
        QCOMPARE(tdb->count("ferramentas"), 2);
        // The loser's tape must not become an owed row either, since the refusal covers the whole
        // kit.
        QCOMPARE(tdb->count("ferramentasdep"), 0);
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Codigo = '00000042'"), 0.0);
        // Only one saw left the total: 2 - 1 = 1.
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000041'"), 1.0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestKitDelivery)
#include "test_kitdelivery.moc"
