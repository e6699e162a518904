// The entity and holder registries against the real database: a key change carries
// the holders, the loans of every state and the loans' write-offs, all or nothing,
// and never an employee's write-off; deletions are refused while rows hold the key.
#include "data/Db.h"
#include "loans/core/LoanRegistry.h"
#include "shell/helpers/Biometric.h"
#include "tests/support/TestDatabase.h"

#include <QThread>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::loans;

// Drives the registry and the reader's answer check, then reads the tables directly to see what
// really moved. QtTest calls init() before each data row as well as before each plain test, so
// expected counts start from the same rows and one case's changes never reach the next. The
// database itself is opened once and shared by the whole run.
class TestLoanRegistry : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    qint64 count(const char *table, const QString &where) { return tdb->count(QLatin1String(table), where); }

private slots:
    // Runs once before the tests. If the database can't be used, QVERIFY2 fails here and QtTest
    // skips the test functions, so they need no check of their own.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    void cleanupTestCase() { tdb.reset(); }

    // Entities 001 (two holders), 002 and 003; holder 12 under 001 and 003. Under
    // 12/001 a loan of each state, the returned one irrecoverable with its write-off;
    // an employee 00000012 wrote off the same item on the same day.
    void init()
    {
        // Deleting works even with a trigger left over from a broken run: that one fires on
        // updates only.
        for (const char *t : {"ecorrelatas", "funciconexo", "emprestimos", "irrecuperavel"})
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        // failingCarryLeavesOldKeys() drops its trigger as its last step, but a failed check
        // returns before that. Dropping it here too keeps one failure from making every later
        // update of the loans fail.
        QVERIFY(tdb->exec("DROP TRIGGER IF EXISTS falha_emprestimo"));
        // 002 gets no holders, which makes it the entity that can be deleted and a free target for
        // moving a holder.
        QVERIFY(tdb->exec("INSERT INTO ecorrelatas (Codigo, Nome) VALUES ('001', 'Alfa'), ('002', 'Beta'), ('003', 'Gama')"));
        // A holder's key is number and entity together: 00000012 stands for Rui under 001 and for
        // Rui G under 003.
        QVERIFY(tdb->exec("INSERT INTO funciconexo (Matricula, Empresa, Nome) VALUES ('00000012', '001', 'Rui'), "
                          "('00000013', '001', 'Ana'), ('00000012', '003', 'Rui G')"));
        // The counts the tests rely on: five loans under 001 (1 to 5), five of number 00000012 (1
        // to 4 and 6), and four where both meet (1 to 4). An update by number alone or by entity
        // alone would therefore give a different count from one that uses both.
        QVERIFY(tdb->exec(
            "INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, NumResp, DataDevol, "
            "NumDevol, Irrecuperavel) VALUES "
            "(1, '00000012', '001', '00000001', 'F', 1, '2026-03-01', NULL, NULL, NULL, NULL), "
            "(2, '00000012', '001', '00000001', 'F', 1, '2026-03-01', 5, NULL, NULL, NULL), "
            "(3, '00000012', '001', '00000001', 'F', 1, '2026-03-01', 6, '2026-03-05', NULL, 'S'), "
            "(4, '00000012', '001', '00000001', 'F', 1, '2026-03-01', 7, '2026-03-04', 9, 'N'), "
            "(5, '00000013', '001', '00000001', 'F', 1, '2026-03-01', NULL, NULL, NULL, NULL), "
            "(6, '00000012', '003', '00000001', 'F', 1, '2026-03-01', NULL, NULL, NULL, NULL)"));
        // The two rows differ only in Unidade. A change that picked write-offs by item, number and
        // date without looking at Unidade would take the 'UN' row along.
        QVERIFY(tdb->exec("INSERT INTO irrecuperavel (Codigo, Matricula, Quantidade, Tipo, Data, DataBaixa, Unidade) VALUES "
                          "('00000001', '00000012', 1, 'F', '2026-03-05', '2026-03-05', '001'), "
                          "('00000001', '00000012', 1, 'F', '2026-03-05', '2026-03-05', 'UN')"));
    }

    // The new key is given as a user would type it, without leading zeros, so the rows also cover
    // the padding: "4" has to end up as 004 and "99" as 00000099.
    void keyChanges_data()
    {
        QTest::addColumn<QString>("which"); // entity, number, holderEntity
        QTest::addColumn<QString>("antigo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("outcome");
        // Where the keys stand afterwards: each a count of rows meeting a condition.
        QTest::addColumn<QStringList>("checks"); // "table|condition|count"
        // The counts exactly as init() leaves them, for the refused changes. The last one expects
        // 2 because both write-offs carry the same number.
        const QStringList nothingMoved{"funciconexo|Empresa = '001'|2", "emprestimos|Empresa = '001'|5",
                                       "emprestimos|Matricula = '00000012'|5", "irrecuperavel|Unidade = '001'|1",
                                       "irrecuperavel|Matricula = '00000012'|2"};
        // Tests number and Unidade in one condition, so it drops to 0 if either of them is
        // changed.
        const QString employeeRowKept = "irrecuperavel|Matricula = '00000012' AND Unidade = 'UN'|1";
        QTest::newRow("entity 001 to 4: holders, loans of every state and the write-off follow")
            << "entity" << "001" << "4" << int(KeyChangeOutcome::Changed)
            << QStringList{"ecorrelatas|Codigo = '004'|1",    "funciconexo|Empresa = '004'|2",
                           "emprestimos|Empresa = '004'|5",   "emprestimos|Empresa = '003'|1",
                           "irrecuperavel|Unidade = '004'|1", "funciconexo|Empresa = '001'|0", employeeRowKept};
        QTest::newRow("entity to an existing code: nothing moves")
            << "entity" << "001" << "002" << int(KeyChangeOutcome::Duplicate) << nothingMoved;
        // The quote is padded to the code 00' and the condition writes it as '00''', since SQL
        // doubles a quote inside a literal. A statement built by pasting the code in unescaped
        // would break here.
        QTest::newRow("a typed quote is a code like any other")
            << "entity" << "001" << "'" << int(KeyChangeOutcome::Changed)
            << QStringList{"funciconexo|Empresa = '00'''|2", "emprestimos|Empresa = '00'''|5", employeeRowKept};
        // Loans 1 to 4 take the new number. Loan 6 has the same old number but belongs to the
        // holder under 003, so it keeps it.
        QTest::newRow("holder 12 of 001 to 99: only its own loans and write-off")
            << "number" << "00000012" << "99" << int(KeyChangeOutcome::Changed)
            << QStringList{"funciconexo|Matricula = '00000099' AND Empresa = '001'|1",
                           "funciconexo|Matricula = '00000012' AND Empresa = '003'|1",
                           "emprestimos|Matricula = '00000099' AND Empresa = '001'|4",
                           "emprestimos|Matricula = '00000012' AND Empresa = '003'|1",
                           "irrecuperavel|Matricula = '00000099' AND Unidade = '001'|1", employeeRowKept};
        // 13 becomes 00000013, which is Ana's number under 001.
        QTest::newRow("holder number taken in its entity")
            << "number" << "00000012" << "13" << int(KeyChangeOutcome::Duplicate) << nothingMoved;
        // Loan 5 stays because it is Ana's, and loan 6 because it was already under 003. Only the
        // four loans matching both number and old entity move.
        QTest::newRow("holder 12 from 001 to 2: its loans under 001 follow, others stay")
            << "holderEntity" << "001" << "2" << int(KeyChangeOutcome::Changed)
            << QStringList{"funciconexo|Matricula = '00000012' AND Empresa = '002'|1",
                           "emprestimos|Matricula = '00000012' AND Empresa = '002'|4",
                           "emprestimos|Matricula = '00000013' AND Empresa = '001'|1",
                           "emprestimos|Matricula = '00000012' AND Empresa = '003'|1",
                           "irrecuperavel|Unidade = '002'|1", employeeRowKept};
        QTest::newRow("holder to an entity not registered")
            << "holderEntity" << "001" << "9" << int(KeyChangeOutcome::EntityMissing) << nothingMoved;
        // 003 exists but already has a holder 00000012, so this is a clash of keys and not a
        // missing entity.
        QTest::newRow("holder to an entity it is already under")
            << "holderEntity" << "001" << "3" << int(KeyChangeOutcome::Duplicate) << nothingMoved;
    }
    void keyChanges()
    {
        QFETCH(QString, which);
        QFETCH(QString, antigo);
        QFETCH(QString, typed);
        QFETCH(int, outcome);
        QFETCH(QStringList, checks);
        LoanRegistry reg(tdb->db());
        // What antigo means depends on which: an entity code for "entity", a holder number for
        // "number", and the holder's present entity for "holderEntity". The part of the key that
        // isn't in the data is fixed here, entity 001 or number 00000012. Any other word in which
        // would run the last branch.
        const KeyChangeOutcome o = which == "entity" ? reg.changeEntityCode(antigo, typed)
                                 : which == "number" ? reg.changeHolderNumber(antigo, typed, "001")
                                                     : reg.changeHolderEntity("00000012", antigo, typed);
        QCOMPARE(int(o.kind), outcome);
        for (const QString &c : checks) {
            // The separator splits the whole text, so a condition in the data must not contain '|'
            // itself.
            const QStringList p = c.split('|');
            QVERIFY2(tdb->count(p[0], p[1]) == p[2].toLongLong(),
                     qPrintable(QStringLiteral("%1 WHERE %2: %3").arg(p[0], p[1]).arg(tdb->count(p[0], p[1]))));
        }
    }

    // A statement refused half-way (a trigger on the loans) leaves every old code.
    void failingCarryLeavesOldKeys()
    {
        // SQLSTATE 45000 is the code for a user-raised error. The trigger fires before each row's
        // update, so the first loan touched makes the whole statement fail, while updates of the
        // other tables still go through.
        QVERIFY(tdb->exec("CREATE TRIGGER falha_emprestimo BEFORE UPDATE ON emprestimos FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
        LoanRegistry reg(tdb->db());
        const KeyChangeOutcome o = reg.changeEntityCode("001", "004");
        QCOMPARE(int(o.kind), int(KeyChangeOutcome::Failed));
        // Finding the trigger's own text shows that the loans' update was what failed, and that
        // the database's message reaches the caller.
        QVERIFY(o.error.contains("recusado"));
        // The counts match init() again: one entity, two holders, one write-off. Whatever had been
        // changed before the loans were reached must have been rolled back with them.
        QCOMPARE(count("ecorrelatas", "Codigo = '001'"), 1);
        QCOMPARE(count("funciconexo", "Empresa = '001'"), 2);
        QCOMPARE(count("irrecuperavel", "Unidade = '001'"), 1);
        QCOMPARE(count("emprestimos", "Empresa = '004'"), 0);
        QVERIFY(tdb->exec("DROP TRIGGER falha_emprestimo"));
    }

    void deletions_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("outcome");
        // The number of rows that stand in the way of the deletion, 0 when nothing does.
        QTest::addColumn<qint64>("held");
        QTest::newRow("entity with holders") << "entity" << "" << "001" << int(DeleteOutcome::Blocked) << qint64(2);
        QTest::newRow("entity without holders") << "entity" << "" << "002" << int(DeleteOutcome::Deleted) << qint64(0);
        // Loan 5 is the only one of number 00000013.
        QTest::newRow("holder with loans") << "holder" << "00000013" << "001" << int(DeleteOutcome::Blocked) << qint64(1);
        // Its number's loans under 001 block the holder of 003 too.
        QTest::newRow("holder whose number has loans elsewhere")
            << "holder" << "00000012" << "003" << int(DeleteOutcome::Blocked) << qint64(4);
        // Deleting a row that isn't there has an outcome of its own, apart from Deleted, though
        // the table looks the same afterwards.
        QTest::newRow("holder already gone") << "holder" << "00000077" << "001" << int(DeleteOutcome::Gone) << qint64(0);
    }
    void deletions()
    {
        QFETCH(QString, which);
        QFETCH(QString, matricula);
        QFETCH(QString, codigo);
        QFETCH(int, outcome);
        QFETCH(qint64, held);
        // Loan 6 is the only loan of 00000012 under 003. Without it the holder of 003 has none in
        // his own entity, so the expected 4 can come only from loans 1 to 4, counted by number
        // whatever their entity.
        QVERIFY(tdb->exec("DELETE FROM emprestimos WHERE Numero = 6"));
        LoanRegistry reg(tdb->db());
        const DeleteOutcome o = which == "entity" ? reg.deleteEntity(codigo) : reg.deleteHolder(matricula, codigo);
        QCOMPARE(int(o.kind), outcome);
        QCOMPARE(o.count, held);
        const bool gone = which == "entity" ? count("ecorrelatas", "Codigo = '" + codigo + "'") == 0
                                            : count("funciconexo", "Matricula = '" + matricula + "' AND Empresa = '"
                                                                       + codigo + "'") == 0;
        // The row is absent after Deleted and after Gone alike; only Blocked may leave it in
        // place.
        QCOMPARE(gone, outcome != int(DeleteOutcome::Blocked));
    }

    // Saving a holder needs its entity; a second one with the same key is refused.
    void addHolder()
    {
        LoanRegistry reg(tdb->db());
        HolderRecord h;
        h.matricula = "00000040";
        h.empresa = "009";
        h.nome = "Zé";
        h.expRg = "ssp";
        // 009 is not among the entities of init(). The same record is then saved under 002, so the
        // entity alone decides the outcome.
        QCOMPARE(int(reg.addHolder(h).kind), int(SaveOutcome::EntityMissing));
        h.empresa = "002";
        QCOMPARE(int(reg.addHolder(h).kind), int(SaveOutcome::Saved));
        // The issuer was given as "ssp": it is stored in capitals.
        QCOMPARE(tdb->scalar("SELECT ExpRG FROM funciconexo WHERE Matricula = '00000040'").toString(), QString("SSP"));
        QCOMPARE(int(reg.addHolder(h).kind), int(SaveOutcome::Duplicate));
    }

    // A holder's start and end of work are left out or are days of the program's
    // years: year 1 or 9999 is refused on adding and on saving, nothing written.
    void holderDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("stored");
        QTest::newRow("none") << QDate() << true;
        // Day zero of the OLE date count. It is accepted like a date left out, although it is a
        // valid QDate of the nineteenth century.
        QTest::newRow("the empty date") << QDate(1899, 12, 30) << true;
        QTest::newRow("a day") << QDate(2024, 3, 1) << true;
        QTest::newRow("year 1") << QDate(1, 1, 1) << false;
        QTest::newRow("year 9999") << QDate(9999, 12, 31) << false;
    }
    void holderDates()
    {
        QFETCH(QDate, date);
        QFETCH(bool, stored);
        LoanRegistry reg(tdb->db());
        HolderRecord h;
        h.matricula = "00000041";
        h.empresa = "002";
        h.nome = "Lia";
        // The end of work is tried on adding and the start of work on saving, so one data row
        // covers both fields and both calls.
        h.demissao = date;
        const SaveOutcome added = reg.addHolder(h);
        QCOMPARE(added.kind == SaveOutcome::Saved, stored);
        QCOMPARE(count("funciconexo", "Matricula = '00000041'"), stored ? 1 : 0);
        if (!stored) {
            QCOMPARE(added.error, QString("Data inválida."));
            // With the date cleared the same record is accepted. That shows the date was the only
            // reason for the refusal, and it gives saveHolder() an existing row to work on.
            h.demissao = QDate();
            QCOMPARE(int(reg.addHolder(h).kind), int(SaveOutcome::Saved));
            h.admissao = date;
            const SaveOutcome saved = reg.saveHolder(h);
            QCOMPARE(saved.error, QString("Data inválida."));
            // The row is still there and its start of work still NULL, so the refused save changed
            // nothing.
            QCOMPARE(count("funciconexo", "Matricula = '00000041' AND dt_admissao IS NULL"), 1);
        }
    }

    // The reader's answer for a holder: the number and its entity's name. Two
    // entities may share a name: the one under which the number is registered.
    void biometricAnswers_data()
    {
        // An answer is eight digits followed directly by the entity's name, so "00000013Alfa" is
        // number 00000013 at Alfa. Only Found is expected to give an entity code.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("empresa");
        QTest::newRow("empty") << "" << int(HolderAnswer::EntityUnknown) << "";
        // The same text is passed to the check as the sentinel, so this is the case where the
        // reader left it as it was.
        QTest::newRow("our own sentinel") << "SENTINELA" << int(HolderAnswer::EntityUnknown) << "";
        QTest::newRow("nobody recognised") << "00000000" << int(HolderAnswer::NoMatch) << "";
        QTest::newRow("unknown entity") << "00000012Delta" << int(HolderAnswer::EntityUnknown) << "";
        QTest::newRow("name in another case") << "00000012ALFA" << int(HolderAnswer::Found) << "001";
        // Alfa is a registered name, so only the number can be what isn't found.
        QTest::newRow("unknown holder") << "00000099Alfa" << int(HolderAnswer::HolderUnknown) << "";
        // The line break at the end of the answer must not count as part of the name.
        QTest::newRow("holder of 001") << "00000013Alfa\r\n" << int(HolderAnswer::Found) << "001";
        QTest::newRow("holder under two entities, named by the second") << "00000012Gama" << int(HolderAnswer::Found)
                                                                         << "003";
        QTest::newRow("two entities named alike") << "00000014Beta" << int(HolderAnswer::Found) << "004";
    }
    void biometricAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(int, kind);
        QFETCH(QString, empresa);
        // Added here and not in init(), because keyChanges() moves 001 to 004 and an existing 004
        // would turn that into a duplicate. Entities 002 and 004 are now both called Beta, and
        // number 00000014 is only under 004.
        QVERIFY(tdb->exec("INSERT INTO ecorrelatas (Codigo, Nome) VALUES ('004', 'Beta')"));
        QVERIFY(tdb->exec("INSERT INTO funciconexo (Matricula, Empresa, Nome) VALUES ('00000014', '004', 'Lia')"));
        const HolderAnswer a = BiometricReader::checkHolderAnswer(tdb->db(), answer, "SENTINELA");
        QCOMPARE(int(a.kind), kind);
        QCOMPARE(a.empresa, empresa);
    }

    // A lending holds the holder in share mode: a deletion started meanwhile waits,
    // then sees the new loan and refuses.
    void lendingRacesHolderDeletion()
    {
        // Takes away loan 5, so that nothing but the loan inserted below can block the deletion.
        QVERIFY(tdb->exec("DELETE FROM emprestimos WHERE Matricula = '00000013'"));
        // The lending needs its own connection, because its transaction and locks belong to the
        // connection that opened them.
        QSqlDatabase lender = tdb->connect("lender");
        QVERIFY(lender.transaction());
        QSqlQuery hold(lender);
        // The share lock stays until the transaction ends, and deleting the row needs an exclusive
        // one, which has to wait for it.
        QVERIFY(hold.exec("SELECT 1 FROM funciconexo WHERE Matricula = '00000013' AND Empresa = '001' LOCK IN SHARE MODE"));
        QVERIFY(hold.exec("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Quantidade) "
                          "VALUES ('00000013', '001', '00000001', 'F', 1)"));
        DeleteOutcome result;
        const db::Params params = tdb->params();
        // The lambda captures by reference, so result and params must outlive the thread, and
        // result may be read only once wait() has returned true.
        QThread *t = QThread::create([&] {
            {
                // Qt wants a connection used only in the thread that opened it, and no
                // QSqlDatabase copy alive when it is removed. The inner block ends c before the
                // disconnect.
                QSqlDatabase c = db::connect("deleter", params);
                result = LoanRegistry(c).deleteHolder("00000013", "001");
            }
            db::disconnect("deleter");
        });
        t->start();
        // wait() returns false when the time runs out, so this passes only if the deletion is
        // still held up after 400 ms.
        QVERIFY(!t->wait(400)); // waits for the lending
        QVERIFY(lender.commit());
        // The commit frees the lock. The 20 seconds are only a limit for a deletion that never
        // comes back.
        QVERIFY(t->wait(20000));
        delete t;
        QCOMPARE(int(result.kind), int(DeleteOutcome::Blocked));
        QCOMPARE(result.count, qint64(1));
        QCOMPARE(count("funciconexo", "Matricula = '00000013'"), 1);
    }
};

QTEST_GUILESS_MAIN(TestLoanRegistry)
#include "test_loanregistry.moc"
