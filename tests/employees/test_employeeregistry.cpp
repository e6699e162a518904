// The employee registry's readings and rules against the real database: the number
// rule on leaving the edit, "Localizar", the custody and kit lists with what he
// holds, and the signature code (shared refused, empty accepted, never stored as
// typed, two workstations setting one code).
#include "data/Db.h"
#include "registries/employees/EmployeeCustody.h"
#include "registries/employees/EmployeeRegistry.h"
#include "shell/login/Credential.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <future>
#include <memory>

using namespace tav;
using employees::EmployeeRegistry;
using employees::NumberEntry;

// Checks the registry's rules and the custody queries against one database that is built once, so
// rows and codes left by one slot are still there for the next. The first slot seeds two companies
// and three employees, and QtTest then runs the rest in declaration order, feeding each data
// function's rows to the test of the same name. The tests build their own registry or custody
// object on the shared connection and judge its return value; the signature tests also read the
// table back. The last test opens two more connections from the same parameters, so that its two
// writers really compete.
class TestEmployeeRegistry : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        // Built here and not in a constructor so that a database that cannot be made is reported
        // with its error; when initTestCase fails, QtTest runs none of the tests.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(credential::init());
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa) VALUES ('ACME'), ('ZETA')"));
        // Two numbers are padded to eight digits and one is letters, so both the padded and the
        // as-typed lookups have a row to find.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES "
                          "('00000045', 'Ana', 'ACME'), ('00000007', 'Bruno', 'ACME'), ('ABC', 'Carla', 'ACME')"));
    }

    void numberRule_data()
    {
        // onEntry is the number the edit held on entry and typed what it holds on leaving. The
        // outcome travels as an int, so the enum needs no metatype for QFETCH.
        QTest::addColumn<QString>("onEntry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("newRecord");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("shown");
        QTest::newRow("new 123") << "" << "123" << true << int(NumberEntry::Accept) << "00000123";
        QTest::newRow("new existing") << "" << "45" << true << int(NumberEntry::Taken) << "00000045";
        // The slash comes out as a zero and the result is then padded: "1/2" gives "102" and so
        // "00000102".
        QTest::newRow("new special chars") << "" << "1/2" << true << int(NumberEntry::Accept) << "00000102";
        // Two blanks count as empty, so a new record is cancelled and not given the number zero.
        QTest::newRow("empty") << "" << "  " << true << int(NumberEntry::Cancel) << "";
        QTest::newRow("existing emptied") << "00000045" << "" << false << int(NumberEntry::Cancel) << "";
        // The comparison is made on the padded form: "45" becomes "00000045", equal to the number
        // on entry, so it is Unchanged and not Taken although that number exists.
        QTest::newRow("same padded") << "00000045" << "45" << false << int(NumberEntry::Unchanged) << "00000045";
        // An existing employee's number typed over: his custody would be detached.
        QTest::newRow("typed over") << "00000045" << "99" << false << int(NumberEntry::PutBack) << "00000045";
        // "7" pads to Bruno's number, yet the answer is PutBack and not Taken: for an existing
        // record the change itself is refused, whoever owns the new number.
        QTest::newRow("typed over to another") << "00000045" << "7" << false << int(NumberEntry::PutBack) << "00000045";
    }
    void numberRule()
    {
        QFETCH(QString, onEntry);
        QFETCH(QString, typed);
        QFETCH(bool, newRecord);
        QFETCH(int, outcome);
        QFETCH(QString, shown);
        test::ScriptedPrompt prompt;
        EmployeeRegistry reg(tdb->db());
        const NumberEntry r = reg.numberLeft(onEntry, typed, newRecord);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.matricula, shown);
    }

    void localizar_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("45 padded") << "45" << "00000045";
        // Letters must be found as stored; a lookup that tried only the padded form would miss
        // this row.
        QTest::newRow("as typed") << "ABC" << "ABC";
        // An unknown number gives an empty string, the same answer as empty input.
        QTest::newRow("unknown") << "99" << "";
        QTest::newRow("empty") << "" << "";
    }
    void localizar()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        QCOMPARE(EmployeeRegistry(tdb->db()).localizar(typed), found);
    }

    void companiesAndLookups()
    {
        EmployeeRegistry reg(tdb->db());
        const QStringList companies = reg.companies();
        // Presence is checked before order, because indexOf gives -1 for a missing name and the
        // comparison below could then pass with ACME absent.
        QVERIFY(companies.contains("ACME") && companies.contains("ZETA"));
        QVERIFY(companies.indexOf("ACME") < companies.indexOf("ZETA"));
        QCOMPARE(reg.firstCompany(), companies.first());
        // Inserted in reverse, so the order of insertion cannot pass for sorting by Turno.
        QVERIFY(tdb->exec("INSERT INTO turnos (Turno, Descricao) VALUES ('B', 'Tarde'), ('A', 'Manhã')"));
        const auto shifts = reg.shifts();
        QCOMPARE(shifts.size(), 2);
        QCOMPARE(shifts.first().first, QStringLiteral("A"));
        QCOMPARE(shifts.first().second, QStringLiteral("Manhã"));
    }

    // Custody of one employee only, in date order, with the catalogue's name; the
    // kit's QtPoder is everything he holds of the code (1 + 3), not one row of it.
    void custodyAndKit()
    {
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Unidade, UnitBase) VALUES ('00000001', 'Luva', 'PAR', 2.5), "
                          "('00000002', 'Capacete', 'UN', 0)"));
        QVERIFY(tdb->exec("INSERT INTO grupoepi (codigo, grupo) VALUES ('G0000001', 'Calçados')"));
        // Delivery 1 is dated after delivery 2, so sorting by contador would give the wrong order.
        // Delivery 3 is Bruno's and must stay out of Ana's list and sums.
        QVERIFY(tdb->exec("INSERT INTO envioepi (contador, Matricula, Data, Hora, Codigo, Quantidade, NumeroResp) VALUES "
                          "(1, '00000045', '2026-03-02', '08:00', '00000001', 3, 17), "
                          "(2, '00000045', '2026-03-01', '09:30', '00000001', 1, 16), "
                          "(3, '00000007', '2026-03-01', '09:30', '00000001', 5, 18), "
                          "(4, '00000045', '2026-03-03', '10:00', '00000002', 1.5, 19)"));
        QVERIFY(tdb->exec("INSERT INTO kitferramentas (Kit) VALUES ('Eletricista')"));
        // The two rows of 00000001 must merge into one line of 2 + 1 = 3. A NULL and an empty tipo
        // both mark a plain item, 'G' a group, and the 9 of the other kit must not leak in.
        QVERIFY(tdb->exec("INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES "
                          "('Eletricista', '00000001', 2, NULL), ('Eletricista', '00000001', 1, NULL), "
                          "('Eletricista', '00000002', 1, ''), ('Eletricista', 'G0000001', 1, 'G'), "
                          "('Outro', '00000002', 9, NULL)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000009', 'Martelo')"));
        QVERIFY(tdb->exec("INSERT INTO descricaokit (NomeKit, Ferramenta, Quantidade) VALUES ('Eletricista', '00000009', 1)"));
        // Again the dates run against the counter, and one row of each Tipo makes the history take
        // names from both itens and epi.
        QVERIFY(tdb->exec("INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Data, Quantidade) VALUES "
                          "(1, '00000045', '00000009', 'F', '2026-01-05', 1), (2, '00000045', '00000001', 'E', '2026-01-04', 2), "
                          "(3, '00000007', '00000001', 'E', '2026-01-04', 2)"));

        employees::EmployeeCustody c(tdb->db());
        // ok tells an employee who holds nothing from a query that failed, since both give an
        // empty list.
        bool ok = false;
        const auto held = c.held(itemkind::epis(), "00000045", &ok);
        QVERIFY(ok);
        // One row per delivery, not per code: terms 16, 17 and 19 by date, with both deliveries of
        // 00000001 kept apart.
        QCOMPARE(held.size(), 3);
        QCOMPARE(held.at(0).numeroTermo, 16);
        QCOMPARE(held.at(0).nome, QStringLiteral("Luva"));
        QCOMPARE(held.at(0).unidade, QStringLiteral("PAR"));
        QCOMPARE(held.at(0).ultimoValor, 2.5);
        QCOMPARE(held.at(2).codigo, QStringLiteral("00000002"));
        QVERIFY(c.held(itemkind::tools(), "00000045", &ok).isEmpty());
        QVERIFY(ok);
        QVERIFY(c.held(itemkind::miscellaneous(), "00000045", &ok).isEmpty());
        QVERIFY(ok);

        const auto hist = c.history("00000045", &ok);
        QVERIFY(ok);
        QCOMPARE(hist.size(), 2);
        QCOMPARE(hist.at(0).nome, QStringLiteral("Luva"));
        QCOMPARE(hist.at(1).nome, QStringLiteral("Martelo"));

        const auto kit = c.kit(itemkind::epis(), "Eletricista", "00000045", &ok);
        QVERIFY(ok);
        // Four kit rows give three lines, as the repeated code is merged.
        QCOMPARE(kit.size(), 3);
        QCOMPARE(kit.at(0).codigo, QStringLiteral("00000001"));
        QCOMPARE(kit.at(0).qtKit, 3.0);
        QCOMPARE(kit.at(0).qtPoder, 4); // 1 + 3
        QCOMPARE(kit.at(1).qtPoder, 1); // integer part of 1.5
        QCOMPARE(kit.at(2).nome, QStringLiteral("Calçados"));
        QCOMPARE(kit.at(2).tipo, QStringLiteral("G"));
        const auto tools = c.kit(itemkind::tools(), "Eletricista", "00000045", &ok);
        QCOMPARE(tools.size(), 1);
        QCOMPARE(tools.at(0).nome, QStringLiteral("Martelo"));
        // The hammer appears in his history but not among what he holds, so history adds nothing
        // to QtPoder.
        QCOMPARE(tools.at(0).qtPoder, 0);
        QVERIFY(c.kit(itemkind::epis(), "", "00000045", &ok).isEmpty());
    }

    void signature()
    {
        EmployeeRegistry reg(tdb->db());
        QCOMPARE(reg.setSignature("00000045", "4321"), EmployeeRegistry::Signature::Stored);
        const QString stored = tdb->scalar("SELECT AssinaturaDigital FROM empregados WHERE Matricula = '00000045'").toString();
        // Salt and digest are random hex, so "4321" may turn up in them by chance: the
        // stored form is simply not the plain code, and it verifies.
        QVERIFY(!stored.isEmpty());
        QVERIFY(stored.trimmed() != QStringLiteral("4321"));
        QCOMPARE(credential::formOf(stored), credential::Form::Signature);
        QVERIFY(credential::verificaAssinatura(tdb->db(), "00000045", "4321"));
        // His own code is no conflict; another employee's is.
        QVERIFY(!reg.signatureTaken("00000045", "4321"));
        QVERIFY(reg.signatureTaken("00000007", "4321"));
        // Blanks around the code are ignored, so they cannot be used to get a second copy of it.
        QVERIFY(reg.signatureTaken("00000007", " 4321 "));
        QCOMPARE(reg.setSignature("00000007", "4321"), EmployeeRegistry::Signature::Taken);
        // The refused call must leave Bruno's column untouched.
        QVERIFY(tdb->scalar("SELECT AssinaturaDigital FROM empregados WHERE Matricula = '00000007'").isNull());
        // A code stored in clear before still counts.
        QVERIFY(tdb->exec("UPDATE empregados SET AssinaturaDigital = '777' WHERE Matricula = 'ABC'"));
        QVERIFY(reg.signatureTaken("00000007", "777"));
        // Empty is always accepted, and clears.
        QVERIFY(!reg.signatureTaken("00000007", ""));
        QCOMPARE(reg.setSignature("00000045", ""), EmployeeRegistry::Signature::Stored);
        // The second clearing changes nothing in the row and must still report Stored; success
        // cannot be judged by the number of changed rows alone.
        QCOMPARE(reg.setSignature("00000045", ""), EmployeeRegistry::Signature::Stored);
        QVERIFY(tdb->scalar("SELECT AssinaturaDigital FROM empregados WHERE Matricula = '00000045'").isNull());
        // No such employee, which must be told apart from a clearing that had nothing to change.
        QCOMPARE(reg.setSignature("99999999", "1"), EmployeeRegistry::Signature::Failed);
    }

    // Two workstations giving two employees one code at once: one gets it.
    void twoConnectionsOneCode()
    {
        QVERIFY(tdb->exec("UPDATE empregados SET AssinaturaDigital = NULL"));
        const db::Params params = tdb->params();
        // Runs in its own thread, and a Qt database connection may be used only in the thread that
        // opened it, so each call connects under its own name. The parameters are captured by
        // value for the same reason.
        auto setOn = [params](const QString &conn, const QString &matricula) {
            QSqlDatabase db = db::connect(conn, params);
            const auto r = EmployeeRegistry(db).setSignature(matricula, QStringLiteral("2468"));
            // The handle must be let go before the connection is removed, or Qt warns that it is
            // still in use.
            db = QSqlDatabase();
            db::disconnect(conn);
            return r;
        };
        // Which thread comes first varies, so the race is run three times, each from cleared
        // codes.
        for (int round = 0; round < 3; ++round) {
            QVERIFY(tdb->exec("UPDATE empregados SET AssinaturaDigital = NULL"));
            // Without launch::async the calls could be deferred until get() and run one after the
            // other, with no race at all.
            auto a = std::async(std::launch::async, setOn, QStringLiteral("w1"), QStringLiteral("00000045"));
            auto b = std::async(std::launch::async, setOn, QStringLiteral("w2"), QStringLiteral("00000007"));
            const auto ra = a.get(), rb = b.get();
            QCOMPARE(int(ra == EmployeeRegistry::Signature::Stored) + int(rb == EmployeeRegistry::Signature::Stored), 1);
            // The loser must be told Taken; counting Stored alone would let a Failed from a lock
            // or lost connection pass as a refusal.
            QCOMPARE(int(ra == EmployeeRegistry::Signature::Taken) + int(rb == EmployeeRegistry::Signature::Taken), 1);
            QCOMPARE(credential::empregadosComAssinatura(tdb->db(), "2468").size(), 1);
        }
    }
};

// No widgets are used here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestEmployeeRegistry)
#include "test_employeeregistry.moc"
