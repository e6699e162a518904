// The corrections of the authorized modifications on a real database: custody moved
// between employee numbers, compositions copied, CAs registered, contracts changed.
#include "admin/authorized/core/Contracts.h"
#include "admin/authorized/core/Corrections.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::authorized;

// The filter travels through a QTest data column, which needs its type known to Qt's meta-type
// system. The macro has to stand at global scope, ahead of the addColumn and QFETCH that use the
// type.
Q_DECLARE_METATYPE(tav::authorized::ConsumableFilter)

class TestAuthorizedCorrections : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // The condition goes in as plain SQL text, so string values carry their own quotes.
    qint64 n(const QString &table, const QString &where) const { return tdb->count(table, where); }
    // A NULL column and an empty string both come back as an empty QString here. Where the
    // difference matters, a test must ask the scalar itself with isNull().
    QString text(const QString &sql) const { return tdb->scalar(sql).toString(); }

private slots:
    void initTestCase()
    {
        // One database serves the whole class. If it can't be opened, QVERIFY2 fails initTestCase
        // and Qt Test doesn't go on to the test functions, so they can use tdb unchecked.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    void init()
    {
        // Qt Test calls init before each test function and again before each data row, so rows
        // written for one case can't be counted in the next. A test that writes to another table
        // must add that table here.
        QVERIFY(tdb->truncate({"empregados", "envioepi", "histepi", "digitais", "emprestimos", "irrecuperavel",
                               "itens", "insumos", "epi", "composicaoferr", "composicao", "aenviarepi", "devolveepi",
                               "historicoenvios", "envioferramenta", "saidainsumos", "ferramentas", "limite"}));
        // The three employees differ in their contract: one recorded, one NULL, one empty.
        // contractFromRegistry depends on these three states, so changing them changes what it
        // proves.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Contrato) VALUES "
                          "('00000001', 'ANA', 'X', 'C-1'), ('00000002', 'BIA', 'X', NULL), ('00000003', 'CAIO', 'X', '')"));
    }

    // The custody moves, the fingerprints and a related company's loan stay; the
    // origin stays registered; one number in both fields changes nothing.
    void transfer()
    {
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Quantidade) VALUES ('00000001', '00000010', 1)"));
        QVERIFY(tdb->exec("INSERT INTO histepi (Matricula, EPI, Quantidade) VALUES ('00000001', '00000010', 1)"));
        QVERIFY(tdb->exec("INSERT INTO digitais (Matricula) VALUES ('00000001')"));
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo) VALUES ('00000001', '007', '0000000A', 'F')"));
        // Both employees have a limit for the same code, 5 at the origin and 2 at the destination,
        // so the transfer meets a collision.
        QVERIFY(tdb->exec("INSERT INTO limite (Matricula, Codigo, Limite) VALUES ('00000001', '00000010', 5), ('00000002', '00000010', 2)"));

        // This runs before the real transfer, while the row is still under the origin; afterwards
        // the count below would be 0.
        CorrectionOutcome same = transferCustody(tdb->db(), "00000001", "00000001");
        QVERIFY(same.ok);
        QCOMPARE(n("envioepi", "Matricula = '00000001'"), 1);

        const CorrectionOutcome r = transferCustody(tdb->db(), "00000001", "00000002");
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(n("envioepi", "Matricula = '00000002'"), 1);
        QCOMPARE(n("histepi", "Matricula = '00000002'"), 1);
        QCOMPARE(n("digitais", "Matricula = '00000001'"), 1);
        QCOMPARE(n("emprestimos", "Matricula = '00000001'"), 1);
        QCOMPARE(n("limite", "Matricula = '00000002'"), 1); // the destination's limit stays
        // The count alone can't tell which limit survived. The value 2 shows that the origin's 5
        // neither replaced the destination's nor was added to it.
        QCOMPARE(tdb->scalar("SELECT Limite FROM limite WHERE Matricula = '00000002'").toDouble(), 2.0);
        QCOMPARE(n("empregados", "Matricula = '00000001'"), 1);

        QCOMPARE(transferCustody(tdb->db(), "", "00000002").message, QStringLiteral("Definir a matrícula origem!"));
        QCOMPARE(transferCustody(tdb->db(), "00000001", "").message, QStringLiteral("Definir a matrícula destino!"));
    }

    // Three components onto an item that has one of them: the two missing are added,
    // with "N/C" and the destination's name; the existing one keeps its quantity.
    void composition()
    {
        // VAZIA gets no component below, which makes it the origin for the refusal about a missing
        // composition.
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('0000000A', 'MALETA A'), ('0000000B', 'MALETA B'), ('0000000C', 'VAZIA')"));
        // The overlap between the two items is coditem 00000102, with quantity 2 in A and 9 in B.
        // Components 00000101 and 00000103 are the ones B lacks.
        QVERIFY(tdb->exec("INSERT INTO composicaoferr (Codigo, Item, Quantidade, Patrimonio, MostraTermo, coditem) VALUES "
                          "('0000000A', 'CHAVE', 1, 'P-1', 'S', '00000101'), ('0000000A', 'ALICATE', 2, 'N/C', 'N', '00000102'), "
                          "('0000000A', 'MARTELO', 3, 'N/C', 'S', '00000103'), ('0000000B', 'ALICATE', 9, 'N/C', 'S', '00000102')"));
        QCOMPARE(checkComposition(tdb->db(), true, "0000000A", "0000000A").refusal,
                 QStringLiteral("Os itens origem e destino não podem ser o mesmo."));
        QCOMPARE(checkComposition(tdb->db(), true, "", "0000000B").refusal, QStringLiteral("Item origem deve ser informado."));
        QCOMPARE(checkComposition(tdb->db(), true, "0000000A", "").refusal, QStringLiteral("Item destino deve ser informado."));
        QCOMPARE(checkComposition(tdb->db(), true, "0000000C", "0000000B").refusal,
                 QStringLiteral("Item orihgem nçao tem composição definida!"));
        // The check counts the origin's components, 3, including the one the destination already
        // has. The copy below reports the rows it added, 2.
        QCOMPARE(checkComposition(tdb->db(), true, "0000000A", "0000000B").rows, 3);
        const CorrectionOutcome r = copyComposition(tdb->db(), true, "0000000A", "0000000B");
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.rows, 2);
        // One component was there and two were added: 1 + 2 = 3. A second row for 00000102 would
        // make it 4.
        QCOMPARE(n("composicaoferr", "Codigo = '0000000B'"), 3);
        // CHAVE has Patrimonio P-1 at the origin, so finding N/C on both new rows shows that the
        // asset number isn't carried over. B's older row also has N/C but keeps Item ALICATE,
        // which leaves it out of this count.
        QCOMPARE(n("composicaoferr", "Codigo = '0000000B' AND Patrimonio = 'N/C' AND Item = 'MALETA B'"), 2);
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM composicaoferr WHERE Codigo = '0000000B' AND coditem = '00000102'").toDouble(), 9.0);
        // Unlike Patrimonio and Item, MostraTermo matches the origin's component, here the S of
        // CHAVE.
        QCOMPARE(text("SELECT MostraTermo FROM composicaoferr WHERE Codigo = '0000000B' AND coditem = '00000101'"), QStringLiteral("S"));
    }

    // "*" changes the movements without CA (not an empty one); a previous CA typed
    // with blanks around it matches; other periods, codes and CAs keep theirs.
    void caRegistration_data()
    {
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<QStringList>("changed"); // Codigo of envioepi rows changed, by Quantidade
        // Only row 1 qualifies: its CA is NULL and its date lies in March. Row 3 has an empty CA,
        // row 4 falls in May and row 5 belongs to another code.
        QTest::newRow("asterisk: null CAs") << "*" << QStringList{"1"};
        QTest::newRow("blank-padded previous CA") << "  111  " << QStringList{"2"};
    }
    void caRegistration()
    {
        QFETCH(QString, anterior);
        QFETCH(QStringList, changed);
        // Quantidade serves as the row's identity, 1 to 5, so the test can name the rows that
        // changed. Keep the numbers distinct when adding rows, and extend the loop below.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Quantidade, Data, CA) VALUES "
                          "('00000001', '00000010', 1, '2024-03-10', NULL), ('00000001', '00000010', 2, '2024-03-11', '111'), "
                          "('00000001', '00000010', 3, '2024-03-12', ''), ('00000001', '00000010', 4, '2024-05-01', NULL), "
                          "('00000001', '00000011', 5, '2024-03-10', NULL)"));
        // The two history rows differ in Tipo alone, so a change to both would mean the kind was
        // ignored.
        QVERIFY(tdb->exec("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Quantidade, Data, CA) VALUES "
                          "('00000001', '00000010', 'E', 1, '2024-03-10', NULL), ('00000001', '00000010', 'F', 1, '2024-03-10', NULL)"));
        // The new CA has blanks around it, while the comparisons below look for 999 without them:
        // it must be stored trimmed.
        CaRegistration c{"00000010", anterior, QDate(2024, 3, 1), QDate(2024, 3, 31), " 999 ", QDate(2030, 1, 1)};
        // An empty text means the check has nothing to refuse.
        QCOMPARE(checkCaRegistration(c), QString());
        const CorrectionOutcome r = registraCA(tdb->db(), c);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("Modificações realizadas!"));
        // Collecting the changed rows and comparing the whole list catches a row changed by
        // mistake as well as one left out.
        QStringList got;
        for (int q = 1; q <= 5; ++q)
            if (text(QStringLiteral("SELECT CA FROM envioepi WHERE Quantidade = %1").arg(q)) == "999")
                got << QString::number(q);
        QCOMPARE(got, changed);
        // Both data rows change exactly one movement, so the count is 1 in either case, and it
        // requires the validity to be written to the same row as the CA.
        QCOMPARE(n("envioepi", "CA = '999' AND DtVenceCA = '2030-01-01'"), 1);
        // With previous CA 111 the history has no matching row, since both have a NULL CA, hence
        // 0.
        QCOMPARE(n("historicoenvios", "CA = '999'"), anterior == "*" ? 1 : 0); // only kind "E"
    }

    // The CA's validity is a day of the program's years: year 1 or 9999 is refused
    // by the check and by the recording itself, which then writes nothing.
    void caValidity_data()
    {
        QTest::addColumn<QDate>("validade");
        QTest::addColumn<QString>("refusal");
        // Qt accepts year 1 as a valid QDate, and year 9999 too, so QDate::isValid alone wouldn't
        // refuse them; a range of years has to be checked.
        QTest::newRow("year 1") << QDate(1, 1, 1) << "Data inválida.";
        QTest::newRow("year 9999") << QDate(9999, 12, 31) << "Data inválida.";
        // A default QDate is null, and it gets the message for a missing date instead of the one
        // for a year out of range.
        QTest::newRow("unreadable") << QDate() << "Data validade CA do EPI não informada!";
        QTest::newRow("2099") << QDate(2099, 12, 31) << "";
    }
    void caValidity()
    {
        QFETCH(QDate, validade);
        QFETCH(QString, refusal);
        // This row would match the request below, so a count of 0 at the end means the recording
        // was stopped and not that nothing was found.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Quantidade, Data, CA) VALUES "
                          "('00000001', '00000010', 1, '2024-03-10', NULL)"));
        const CaRegistration c{"00000010", "*", QDate(2024, 3, 1), QDate(2024, 3, 31), "999", validade};
        QCOMPARE(checkCaRegistration(c), refusal);
        // The recording is called even when the check has just refused the data, to show that it
        // applies the same rule without relying on its caller.
        const CorrectionOutcome r = registraCA(tdb->db(), c);
        QCOMPARE(r.ok ? QString() : r.message, refusal);
        // The refused flag must agree with the message: set for the three refused dates, clear for
        // 2099.
        QCOMPARE(r.refused, !refusal.isEmpty());
        QCOMPARE(n("envioepi", "CA = '999'"), refusal.isEmpty() ? 1 : 0);
    }

    // Each row leaves out a single value and fills in the others, so the message can only come
    // from the missing one. Which message wins when several are missing isn't covered.
    void caChecks_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<QString>("novo");
        QTest::addColumn<QDate>("validade");
        QTest::addColumn<QString>("message");
        // One day serves as both ends of the period and as the validity.
        const QDate d(2024, 1, 1);
        QTest::newRow("no code") << "" << "*" << d << d << "1" << d << "Código do EPI não informado!";
        QTest::newRow("no previous CA") << "1" << "" << d << d << "1" << d << "CA anterior não informado. Asteriscos para vazios!";
        QTest::newRow("no period end") << "1" << "*" << d << QDate() << "1" << d << "Período de entrega/devoluções do EPI não informado!";
        QTest::newRow("no validity") << "1" << "*" << d << d << "1" << QDate() << "Data validade CA do EPI não informada!";
        QTest::newRow("no new CA") << "1" << "*" << d << d << "" << d << "Novo CA do EPI não informado!";
    }
    void caChecks()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, anterior);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(QString, novo);
        QFETCH(QDate, validade);
        QFETCH(QString, message);
        // The braces fill the structure by position. Several neighbouring members share a type, so
        // swapping two of them would still compile and only show as a wrong message.
        QCOMPARE(checkCaRegistration({codigo, anterior, de, ate, novo, validade}), message);
    }

    // A null `consumivel` is neither consumable nor not.
    void contractByTerms_data()
    {
        QTest::addColumn<ConsumableFilter>("filter");
        QTest::addColumn<QStringList>("changed"); // codes whose rows took the contract
        QTest::newRow("all") << ConsumableFilter::All << QStringList{"00000001", "00000002", "00000003"};
        QTest::newRow("not consumable") << ConsumableFilter::NonConsumable << QStringList{"00000002"};
        // Code 00000003 has a NULL consumivel and appears only under All, so the two narrower
        // filters together don't add up to All.
        QTest::newRow("consumable") << ConsumableFilter::Consumable << QStringList{"00000001"};
    }
    void contractByTerms()
    {
        QFETCH(ConsumableFilter, filter);
        QFETCH(QStringList, changed);
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, consumivel) VALUES ('00000001', 'C', 'S'), ('00000002', 'N', 'N'), ('00000003', 'X', NULL)"));
        // Terms 10, 11 and 12 belong to one code each. Term 13 repeats the consumable code
        // 00000001 just past the range, so a wrong upper bound would show.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, NumeroResp, Contrato) VALUES "
                          "('00000001', '00000001', 10, 'OLD'), ('00000001', '00000002', 11, 'OLD'), ('00000001', '00000003', 12, 'OLD'), "
                          "('00000001', '00000001', 13, 'OLD')"));
        // Both history rows carry term 10, inside the range, and differ in Tipo: the request for
        // EPI must leave the F row alone.
        QVERIFY(tdb->exec("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, NumeroTermo, Contrato) VALUES "
                          "('00000001', '00000001', 'E', 10, 'OLD'), ('00000001', '00000001', 'F', 10, 'OLD')"));
        // Both ends of the range count: under All, term 10 changes code 00000001 and term 12
        // changes code 00000003.
        const ContractOutcome r = Contracts(tdb->db()).byTermRange(CodeKind::Epi, 10, 12, "NEW", filter);
        QVERIFY2(r.ok, qPrintable(r.message));
        QStringList got;
        // One changed row is enough for a code to be listed, because 00000001 also has the row of
        // term 13, which stays OLD.
        for (const char *c : {"00000001", "00000002", "00000003"})
            if (n("envioepi", QStringLiteral("Codigo = '%1' AND Contrato = 'NEW'").arg(c)) > 0)
                got << c;
        QCOMPARE(got, changed);
        QCOMPARE(n("envioepi", "NumeroResp = 13 AND Contrato = 'OLD'"), 1);
        QCOMPARE(n("historicoenvios", "Tipo = 'F' AND Contrato = 'OLD'"), 1);
    }

    // Covers the change of one employee's contract over a period, first with no movement in it and
    // then with one on a single day.
    void contractOfEmployee()
    {
        // No movement in the period: his own contract changes all the same.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Data, Contrato) VALUES ('00000001', '1', '2023-01-01', 'OLD')"));
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Contrato) VALUES ('00000001', '1', '2024-02-01', 'OLD')"));
        Contracts c(tdb->db());
        int steps = 0;
        // January 2024 misses both rows, one dated 2023 and the other February 2024. The callback
        // must still run once per table, which is what a progress display needs to reach its end.
        ContractOutcome r = c.employeePeriod("00000001", "NEW", QDate(2024, 1, 1), QDate(2024, 1, 31), [&](int) { ++steps; });
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("Alterações realizadas"));
        QCOMPARE(steps, Contracts::periodTableCount());
        QCOMPARE(text("SELECT Contrato FROM empregados WHERE Matricula = '00000001'"), QStringLiteral("NEW"));
        QCOMPARE(n("envioepi", "Contrato = 'OLD'"), 1);
        // The same day as start and end finds the row of that day, so both limits are inclusive.
        // The callback is left out here, so it is optional.
        r = c.employeePeriod("00000001", "NEW", QDate(2024, 2, 1), QDate(2024, 2, 1));
        QVERIFY(r.ok);
        QCOMPARE(n("aenviarepi", "Contrato = 'NEW'"), 1); // its date is DataCriacao
    }

    // From the registry: only employees with a contract (an empty one is written);
    // with onlyEmpty a contract already recorded stays.
    void contractFromRegistry_data()
    {
        QTest::addColumn<bool>("onlyEmpty");
        QTest::addColumn<QString>("recorded"); // the row that had a contract
        QTest::newRow("overwrite") << false << "C-1";
        QTest::newRow("only empty ones") << true << "OUTRO";
    }
    void contractFromRegistry()
    {
        QFETCH(bool, onlyEmpty);
        QFETCH(QString, recorded);
        // Quantidade again identifies the rows: 1 and 2 are within the dates with NULL and OUTRO,
        // 3 is before them, and 4 and 5 belong to the employees whose registry contract is NULL
        // and empty.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Quantidade, Data, Contrato) VALUES "
                          "('00000001', '1', 1, '2024-01-10', NULL), ('00000001', '1', 2, '2024-01-10', 'OUTRO'), "
                          "('00000001', '1', 3, '2023-01-10', NULL), ('00000002', '1', 4, '2024-01-10', 'X'), "
                          "('00000003', '1', 5, '2024-01-10', 'Y')"));
        const ContractOutcome r = Contracts(tdb->db()).fromRegistry(QDate(2024, 1, 1), onlyEmpty);
        QVERIFY2(r.ok, qPrintable(r.message));
        // A NULL contract counts as empty, so row 1 takes C-1 whether or not onlyEmpty is set.
        QCOMPARE(text("SELECT Contrato FROM envioepi WHERE Quantidade = 1"), QStringLiteral("C-1"));
        QCOMPARE(text("SELECT Contrato FROM envioepi WHERE Quantidade = 2"), recorded);
        // This asks for isNull() because text() would also return an empty string if the row had
        // been given an empty contract.
        QVERIFY(tdb->scalar("SELECT Contrato FROM envioepi WHERE Quantidade = 3").isNull()); // before the date
        QCOMPARE(text("SELECT Contrato FROM envioepi WHERE Quantidade = 4"), QStringLiteral("X")); // null in the registry
        // Overwriting replaces Y with the registry's empty contract, while onlyEmpty keeps Y.
        QCOMPARE(text("SELECT Contrato FROM envioepi WHERE Quantidade = 5"), onlyEmpty ? QStringLiteral("Y") : QString());
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output must be included after the class, under
// this file's own name.
QTEST_MAIN(TestAuthorizedCorrections)
#include "test_authorizedcorrections.moc"
