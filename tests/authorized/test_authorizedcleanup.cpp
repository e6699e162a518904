// Deleting the histories of an employee or item and merging two of them, on a real
// database: stock given back once and to its location, loans of a related company
// left alone, unique keys the destination holds kept, a failure leaving nothing.
#include "admin/authorized/core/Exclusions.h"
#include "admin/authorized/core/Merging.h"
#include "data/LoanWriteOffs.h"
#include "registries/employees/EmployeeRecords.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::authorized;

// Needed so that CodeKind can travel through a QVariant, which is how addColumn and QFETCH pass
// it. The macro has to stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(tav::authorized::CodeKind)

namespace {
// Emptied before each test and each data row. A table that a test writes to has to be listed here,
// or its rows would reach the tests that follow.
const QStringList kTables{
    "empregados", "epi", "itens", "insumos", "estoquee", "estoquef", "estoquei", "aenviarepi", "ferramentas",
    "saidainsumos", "envioepi", "envioferramenta", "historicoenvios", "histepi", "histdev", "irrecuperavel",
    "emprestimos", "limite", "indifer", "indiepi", "localizacao", "devolveinsumos", "vales", "descricaokit",
    "bloqueio", "digitais"};
}

// The tests put loans and histories on top of the stock seeded by init, run Exclusions or Merging
// once, and then read the tables back. Quantities are compared through num and the presence of
// rows through n, because a correct total alone would not show a leftover row.
class TestAuthorizedCleanup : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // A null value turns into 0.0 here, so num is used where a nonzero quantity is expected; that
    // a row is gone is checked with n.
    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }
    qint64 n(const QString &table, const QString &where) const { return tdb->count(table, where); }

private slots:
    void initTestCase()
    {
        // The test database is given the name of Qt's default connection, the one
        // QSqlDatabase::database() returns when no name is passed.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    void init()
    {
        QVERIFY(tdb->truncate(kTables));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001', 'ANA', 'X'), "
                          "('00000002', 'ANA DUPLICADA', 'X'), ('00000003', 'BIA', 'X')"));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A'), ('B')"));
        // The catalogue holds the total and the location rows its parts: the glove's 10 are 6 at A
        // and 4 at B. The tests check both levels, since a return has to raise both.
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade) VALUES ('00000010', 'LUVA', 10), ('00000011', 'LUVA 2', 1)"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000010', 'A', 6), ('00000010', 'B', 4), "
                          "('00000011', 'A', 1)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade) VALUES ('0000000A', 'FERRAMENTA A', 7), "
                          "('0000000B', 'FERRAMENTA B', 1)"));
        // Tool A has 7 in the catalogue, which is X and Y together. The 9 at the blank location
        // are not part of that total, so mergeTools would notice if they were counted.
        QVERIFY(tdb->exec("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('0000000A', 'X', 5), "
                          "('0000000A', 'Y', 2), ('0000000A', ' ', 9), ('0000000B', 'X', 1)"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Quantidade) VALUES ('00000020', 'PARAFUSO', 50)"));
        QVERIFY(tdb->exec("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000020', 'A', 50)"));
    }

    // An employee's pending rows go back to their own location, every kind; a row of
    // an unregistered item goes without stock; his movements go; a related company's
    // loan write-off under his number stays.
    void employeeHistories()
    {
        // Glove quantities 1 and 2 go back to A and B: the total rises from 10 to 13, A from 6 to
        // 7 and B from 4 to 6. Code 00000099 is in no catalogue, so its 5 have nowhere to go. The
        // row of employee 00000003 has to survive.
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (Matricula, Codigo, Quantidade, Local) VALUES "
                          "('00000001', '00000010', 1, 'A'), ('00000001', '00000010', 2, 'B'), "
                          "('00000001', '00000099', 5, 'A'), ('00000003', '00000010', 1, 'A')"));
        // Both rows are deleted, but just the one without a term gives stock back: 50 + 3 = 53,
        // not 57.
        QVERIFY(tdb->exec("INSERT INTO saidainsumos (Matricula, Codigo, Quantidade, Local, NumeroTermo) VALUES "
                          "('00000001', '00000020', 3, 'A', NULL), ('00000001', '00000020', 4, 'A', 17)"));
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Quantidade) VALUES ('00000001', '00000010', 1)"));
        // Unidade tells the two write-offs apart. The one with NULL is the employee's own and
        // goes; the one with '007' belongs to the loan inserted below and stays.
        QVERIFY(tdb->exec("INSERT INTO irrecuperavel (Matricula, Codigo, Tipo, Data, Unidade) VALUES "
                          "('00000001', '00000010', 'E', '2024-01-05', NULL), ('00000001', '0000000A', 'F', '2024-02-01', '007')"));
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Irrecuperavel, DataDevol) VALUES "
                          "('00000001', '007', '0000000A', 'F', 'S', '2024-02-01')"));
        const ExclusionOutcome r = Exclusions(tdb->db()).processar(CodeKind::Employee, "00000001");
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("EPIs / ferramentas do empregado excluídas.\rAgora é possível excluir o empregado normalmente."));
        // Counts rows, not pieces: two glove rows and one of screws. The pieces would add up to 6,
        // and the unregistered item is not counted.
        QCOMPARE(r.returned, 3);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000010'"), 13.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000010' AND Local = 'A'"), 7.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000010' AND Local = 'B'"), 6.0);
        QCOMPARE(num("SELECT Quantidade FROM insumos WHERE Codigo = '00000020'"), 53.0); // only the untermed row
        QCOMPARE(num("SELECT Quantidade FROM estoquei WHERE Codigo = '00000020'"), 53.0);
        for (const char *t : {"aenviarepi", "saidainsumos", "envioepi"})
            QCOMPARE(n(t, "Matricula = '00000001'"), 0);
        QCOMPARE(n("aenviarepi", "Matricula = '00000003'"), 1); // another employee's row
        QCOMPARE(n("irrecuperavel", "Matricula = '00000001'"), 1);
        QCOMPARE(n("irrecuperavel", "Matricula = '00000001' AND Unidade = '007'"), 1);
        QCOMPARE(n("emprestimos", "Matricula = '00000001'"), 1);

        // The loan's write-off does not keep him registered.
        Exclusions ex(tdb->db());
        QCOMPARE(ex.deleteRecord(CodeKind::Employee, "00000001"), QString());
        QCOMPARE(n("empregados", "Matricula = '00000001'"), 0);
    }

    // An item's histories: EPIs and tools give their pending quantities back to the
    // catalogue and lose their location rows; misc items give nothing back.
    void itemHistories_data()
    {
        QTest::addColumn<CodeKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pendingInsert");
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("stockTable");
        QTest::addColumn<QString>("message");
        // Two employees hold 1 and 2 gloves, so the total goes from 10 to 13: an item's cleanup
        // takes in the rows of whoever holds it.
        QTest::newRow("EPI") << CodeKind::Epi << "00000010"
                             << "INSERT INTO aenviarepi (Matricula, Codigo, Quantidade, Local) VALUES ('00000001', '00000010', 1, 'A'), ('00000003', '00000010', 2, 'B')"
                             << "epi" << 13.0 << "estoquee" << "Registros em tabelas relacionadas ao EPI excluídas.\rAgora é possível excluir o EPI normalmente.";
        // 2 pending pieces on top of the 7 in the catalogue give 9.
        QTest::newRow("tool") << CodeKind::Tool << "0000000A"
                              << "INSERT INTO ferramentas (Matricula, Codigo, Quantidade, Local) VALUES ('00000001', '0000000A', 2, 'X')"
                              << "itens" << 9.0 << "estoquef" << "Registros em tabelas relacionadas a ferramenta excluídas.\rAgora é possível excluir a ferramenta normalmente.";
        // The 5 pending pieces are dropped and the total stays 50, although the same kind of row
        // does give stock back when an employee is cleaned up in employeeHistories.
        QTest::newRow("misc") << CodeKind::Misc << "00000020"
                              << "INSERT INTO saidainsumos (Matricula, Codigo, Quantidade, Local) VALUES ('00000001', '00000020', 5, 'A')"
                              << "insumos" << 50.0 << "estoquei" << "Registros em tabelas relacionadas ao Item excluídas.\rAgora é possível excluir o item normalmente.";
    }
    void itemHistories()
    {
        QFETCH(CodeKind, kind);
        QFETCH(QString, code);
        QFETCH(QString, pendingInsert);
        QFETCH(QString, catalogue);
        QFETCH(double, quantity);
        QFETCH(QString, stockTable);
        QFETCH(QString, message);
        QVERIFY(tdb->exec(pendingInsert));
        // Two history rows under the same code, one with the letter of the kind under test and one
        // with 'Z'. A delete by code without the type would take both.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Quantidade) VALUES "
                                         "('00000001', '%1', '%2', 1), ('00000001', '%1', 'Z', 1)").arg(code, letterOf(kind))));
        Exclusions ex(tdb->db());
        const ExclusionOutcome r = ex.processar(kind, code);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.message, message);
        // The pending pieces raise the catalogue total even though the location rows are deleted
        // in the same run, so afterwards the total no longer has parts.
        QCOMPARE(num(QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = '%2'").arg(catalogue, code)), quantity);
        QCOMPARE(n(stockTable, QStringLiteral("Codigo = '%1'").arg(code)), 0);
        QCOMPARE(n("historicoenvios", QStringLiteral("Codigo = '%1' AND Tipo = '%2'").arg(code, letterOf(kind))), 0);
        QCOMPARE(n("historicoenvios", "Tipo = 'Z'"), 1); // another kind's row under the same code
        // Unticked the item stays; ticked it goes through its registry.
        QCOMPARE(n(catalogue, QStringLiteral("Codigo = '%1'").arg(code)), 1);
        // Until this call the item is still in its catalogue; the cleanup on its own must not
        // remove it.
        QCOMPARE(ex.deleteRecord(kind, code), QString());
        QCOMPARE(n(catalogue, QStringLiteral("Codigo = '%1'").arg(code)), 0);
    }

    // The tool example: A at X (5), Y (2) and a blank location, held by two employees,
    // into B at X (1), stock moved and A deleted.
    void mergeTools()
    {
        // Two holders, so that both loans are seen to move to the new code.
        QVERIFY(tdb->exec("INSERT INTO envioferramenta (Matricula, Codigo, Quantidade) VALUES ('00000001', '0000000A', 1), ('00000003', '0000000A', 1)"));
        // histdev names the item in the column Ferramenta and not in Codigo, so a merge that
        // updates Codigo alone would leave this row behind.
        QVERIFY(tdb->exec("INSERT INTO histdev (Matricula, Ferramenta, Quant) VALUES ('00000001', '0000000A', 1)"));
        // K1 holds both tools: renaming A to B there would list B twice, so that line has to go.
        // K2 holds A alone and its line is renamed. Two lines with B remain, one for each kit.
        QVERIFY(tdb->exec("INSERT INTO descricaokit (NomeKit, Ferramenta) VALUES ('K1', '0000000A'), ('K1', '0000000B'), ('K2', '0000000A')"));
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo) VALUES ('00000001', '007', '0000000A', 'F')"));
        // The two flags ask for the stock to be moved and for the origin to be deleted.
        // mergeKeepsStockUnasked turns off the first.
        const MergeOutcome r = Merging(tdb->db()).merge(CodeKind::Tool, "0000000A", "0000000B", true, true);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("Finalizou agrupamento de ferramenta!"));
        QCOMPARE(n("envioferramenta", "Codigo = '0000000B'"), 2);
        QCOMPARE(n("histdev", "Ferramenta = '0000000B'"), 1);
        // X exists on both sides, so the quantities are added, 1 + 5 = 6. Y exists for A alone and
        // is taken over with its 2.
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Codigo = '0000000B' AND Local = 'X'"), 6.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Codigo = '0000000B' AND Local = 'Y'"), 2.0);
        QCOMPARE(n("estoquef", "Codigo = '0000000B'"), 2); // the blank location is dropped
        QCOMPARE(n("estoquef", "Codigo = '0000000A'"), 0);
        QCOMPARE(n("itens", "Codigo = '0000000A'"), 0);
        // 1 of its own plus the 7 of tool A. The 9 from the blank location are not added, so the
        // total equals X and Y together, 6 + 2.
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '0000000B'"), 8.0);
        // The kit that held both keeps one line; the other kit's line follows.
        QCOMPARE(n("descricaokit", "Ferramenta = '0000000B'"), 2);
        QCOMPARE(n("descricaokit", "Ferramenta = '0000000A'"), 0);
        QCOMPARE(n("emprestimos", "Codigo = '0000000B'"), 1); // a loan of the item follows the item
    }

    // Without moving stock the origin's location rows keep its code, also when the
    // origin is deleted.
    void mergeKeepsStockUnasked()
    {
        const MergeOutcome r = Merging(tdb->db()).merge(CodeKind::Epi, "00000010", "00000011", false, true);
        QVERIFY2(r.ok, qPrintable(r.message));
        // The two location rows of the glove, A and B, still carry the origin's code even though
        // its catalogue record is deleted below.
        QCOMPARE(n("estoquee", "Codigo = '00000010'"), 2);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000011'"), 1.0);
        QCOMPARE(n("epi", "Codigo = '00000010'"), 0);
    }

    // An employee merged: his rows follow, the destination's limit of the same code
    // stays, loans of a related company's holder with his number stay, and so do
    // the loan write-offs.
    void mergeEmployee()
    {
        // Unlike employeeHistories, nothing is given back here: the loan stays open and changes
        // its holder.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Quantidade) VALUES ('00000001', '00000010', 1)"));
        // Both employees have a limit for 00000010, where the destination's 2 wins over the
        // origin's 5. The limit for 00000011 exists for the origin alone and moves, so the
        // destination ends with two rows and the origin with none.
        QVERIFY(tdb->exec("INSERT INTO limite (Matricula, Codigo, Limite) VALUES ('00000001', '00000010', 5), "
                          "('00000002', '00000010', 2), ('00000001', '00000011', 1)"));
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Irrecuperavel, DataDevol) VALUES "
                          "('00000001', '007', '0000000A', 'F', 'S', '2024-02-01')"));
        // The write-off without a Unidade moves to the new number. The one with '007' belongs to
        // the loan and keeps the old one, although that employee is deleted at the end.
        QVERIFY(tdb->exec("INSERT INTO irrecuperavel (Matricula, Codigo, Tipo, Data, Unidade) VALUES "
                          "('00000001', '00000010', 'E', '2024-01-05', NULL), ('00000001', '0000000A', 'F', '2024-02-01', '007')"));
        const MergeOutcome r = Merging(tdb->db()).merge(CodeKind::Employee, "00000001", "00000002", false, true);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("Finalizou agrupamento de matrícula!"));
        QCOMPARE(n("envioepi", "Matricula = '00000002'"), 1);
        QCOMPARE(num("SELECT Limite FROM limite WHERE Matricula = '00000002' AND Codigo = '00000010'"), 2.0);
        QCOMPARE(n("limite", "Matricula = '00000002'"), 2);
        QCOMPARE(n("limite", "Matricula = '00000001'"), 0);
        QCOMPARE(n("emprestimos", "Matricula = '00000001'"), 1);
        QCOMPARE(n("irrecuperavel", "Matricula = '00000001' AND Unidade = '007'"), 1);
        QCOMPARE(n("irrecuperavel", "Matricula = '00000002'"), 1);
        QCOMPARE(n("empregados", "Matricula = '00000001'"), 0);
    }

    // Refused before anything runs.
    void mergeRefusals_data()
    {
        QTest::addColumn<CodeKind>("kind");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("message");
        // An empty origin gets the same message as two equal codes, as the next row shows.
        QTest::newRow("employee into himself") << CodeKind::Employee << "00000001" << "00000001" << "Os códigos origem e destino não podem ser o mesmo.";
        QTest::newRow("empty origin") << CodeKind::Epi << "" << "00000011" << "Os códigos origem e destino não podem ser o mesmo.";
        // P-7 is registered under both tools, so after a merge one code would hold the same asset
        // number twice. P-8 belongs to the origin alone and is no obstacle.
        QTest::newRow("asset number on both") << CodeKind::Tool << "0000000A" << "0000000B" << "O patrimônio P-7 está cadastrado nos dois itens. Agrupamento não realizado.";
        // 0000000C is not in the catalogue, so the histories of A would end up under a code
        // without a record.
        QTest::newRow("destination gone") << CodeKind::Tool << "0000000A" << "0000000C" << "Item 0000000C não encontrado. Agrupamento não realizado.";
    }
    void mergeRefusals()
    {
        QFETCH(CodeKind, kind);
        QFETCH(QString, origin);
        QFETCH(QString, destination);
        QFETCH(QString, message);
        // Inserted for each data row, also where the refusal has another cause, so the checks
        // below can show that nothing moved in any case.
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio) VALUES ('0000000A', 'P-7'), ('0000000B', 'P-7'), ('0000000A', 'P-8')"));
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Quantidade) VALUES ('00000001', '00000010', 1)"));
        const MergeOutcome r = Merging(tdb->db()).merge(kind, origin, destination, true, true);
        QVERIFY(!r.ok);
        // refused separates a merge that was turned down beforehand from one that broke off while
        // running; mergeFailureLeavesNothing expects the opposite value.
        QVERIFY(r.refused);
        QCOMPARE(r.message, message);
        // A keeps both asset numbers and its three location rows, the blank one included.
        QCOMPARE(n("indifer", "Codigo = '0000000A'"), 2);
        QCOMPARE(n("estoquef", "Codigo = '0000000A'"), 3);
        QCOMPARE(n("empregados", ""), 3);
        QCOMPARE(n("envioepi", "Matricula = '00000001'"), 1);
    }

    // A statement refused halfway (a trigger) leaves every row where it was.
    void mergeFailureLeavesNothing()
    {
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Quantidade) VALUES ('00000001', '00000010', 1)"));
        // The trigger fires for each updated row, so histepi needs one with the origin's code; on
        // an empty table the update would pass and the merge would succeed.
        QVERIFY(tdb->exec("INSERT INTO histepi (Matricula, EPI, Quantidade) VALUES ('00000001', '00000010', 1)"));
        // SIGNAL makes the update fail with this text, and the same text is looked for in the
        // outcome's message.
        QVERIFY(tdb->exec("CREATE TRIGGER histepi_refuses BEFORE UPDATE ON histepi FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado pelo teste'"));
        const MergeOutcome r = Merging(tdb->db()).merge(CodeKind::Epi, "00000010", "00000011", true, true);
        // Dropped before the first check of the result. A failing QVERIFY leaves the function at
        // once, and truncating the tables would not remove the trigger for the tests that follow.
        QVERIFY(tdb->exec("DROP TRIGGER histepi_refuses"));
        QVERIFY(!r.ok);
        QVERIFY(!r.refused);
        QVERIFY2(r.message.contains("recusado pelo teste"), qPrintable(r.message));
        // The loan, the history, the stock and the catalogue record still carry the origin's code,
        // so the merge has to run as one transaction that is rolled back as a whole.
        QCOMPARE(n("envioepi", "Codigo = '00000010'"), 1);
        QCOMPARE(n("histepi", "EPI = '00000010'"), 1);
        QCOMPARE(n("estoquee", "Codigo = '00000010'"), 2);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000010'"), 10.0);
        QCOMPARE(n("epi", "Codigo = '00000010'"), 1);
    }
};

// The moc output is included after the macro because the class with Q_OBJECT is declared in this
// .cpp and not in a header.
QTEST_MAIN(TestAuthorizedCleanup)
#include "test_authorizedcleanup.moc"
