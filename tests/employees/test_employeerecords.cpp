// The employee number change and deletion against the real database: every table
// that records the employee follows in one transaction and nothing of another
// employee or of a borrower moves; a taken number or a failure midway changes
// nothing; each guard count refuses the deletion, and a recording racing the delete
// on another connection either stops it or finds the employee gone.
#include "data/Db.h"
#include "registries/employees/EmployeeRecords.h"
#include "tests/registries/RowFixture.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QtTest>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace tav;
using employees::EmployeeRecords;
using employees::NumberChange;

namespace {
const QString kA = QStringLiteral("00000012");
const QString kB = QStringLiteral("00000034");
} // namespace

class TestEmployeeRecords : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    qint64 withNumber(const QString &table, const QString &m) const
    {
        return tdb->count(table, QStringLiteral("Matricula = '%1'").arg(m));
    }

    QStringList allTables() const
    {
        QStringList t{QStringLiteral("empregados"), QStringLiteral("emprestimos")};
        for (const keychange::Target &x : employees::numberTargets())
            t << x.table;
        for (const employees::GuardCount &g : employees::deletionGuard())
            t << g.table;
        t.removeDuplicates();
        return t;
    }

    // A row naming the employee; the one-letter kinds get a letter that fits them.
    bool seedRow(const QString &table, const QString &m, QVariantMap values = {})
    {
        values.insert(QStringLiteral("Matricula"), m);
        static const QStringList withKind{QStringLiteral("bloqueio"), QStringLiteral("registrode_epi"),
                                          QStringLiteral("registrosdevresp"), QStringLiteral("sintese"),
                                          QStringLiteral("protocolo"), QStringLiteral("reginsumos")};
        if (withKind.contains(table))
            values.insert(QStringLiteral("Tipo"), QStringLiteral("F"));
        if (table == QLatin1String("protocolo"))
            values.insert(QStringLiteral("Modo"), QStringLiteral("E"));
        return test::insertRow(tdb->db(), table, values);
    }

    void addEmployee(const QString &m)
    {
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('%1', 'Empregado %1', 'ACME')").arg(m)));
    }

    // A and B, each with one row in every table of the number list; a borrower of a
    // related company with A's number.
    void seedCascade()
    {
        QVERIFY(tdb->truncate(allTables()));
        addEmployee(kA);
        addEmployee(kB);
        for (const keychange::Target &t : employees::numberTargets())
            for (const QString &m : {kA, kB})
                QVERIFY2(seedRow(t.table, m), qPrintable(t.table));
        QVERIFY(test::insertRow(tdb->db(), QStringLiteral("emprestimos"), {{QStringLiteral("Matricula"), kA}}));
    }

    void verifyUntouched()
    {
        QCOMPARE(withNumber(QStringLiteral("empregados"), kA), 1);
        QCOMPARE(withNumber(QStringLiteral("empregados"), kB), 1);
        for (const keychange::Target &t : employees::numberTargets()) {
            QVERIFY2(withNumber(t.table, kA) == 1, qPrintable(t.table));
            QVERIFY2(withNumber(t.table, kB) == 1, qPrintable(t.table));
        }
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }

    // Every table of both lists exists in our schema with a Matricula column, so no
    // statement of the change or the guard can fail on a missing name.
    void listsMatchTheSchema()
    {
        QStringList names;
        for (const keychange::Target &t : employees::numberTargets())
            names << t.table;
        for (const employees::GuardCount &g : employees::deletionGuard())
            names << g.table;
        for (const QString &t : names)
            QVERIFY2(tdb->count(QStringLiteral("information_schema.columns"),
                                QStringLiteral("table_schema = DATABASE() AND table_name = '%1' AND column_name = 'Matricula'").arg(t))
                         == 1,
                     qPrintable(t));
        QVERIFY(!names.contains(QStringLiteral("emprestimos")));
        QCOMPARE(employees::deletionGuard().size(), 15);
    }

    void changeMovesOnlyHisRows()
    {
        seedCascade();
        // The borrower with A's number returned an item irrecoverable: his loan's write-off.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Irrecuperavel, "
                                         "DataDevol) VALUES (900, '%1', '004', 'X1', 'F', 'S', '2026-03-05')").arg(kA)));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO irrecuperavel (Codigo, Matricula, Tipo, Data, Unidade) VALUES "
                                         "('X1', '%1', 'F', '2026-03-05', '004')").arg(kA)));
        EmployeeRecords rec(tdb->db());
        const NumberChange c = rec.changeNumber(kA, QStringLiteral("77"));
        QCOMPARE(c.outcome, NumberChange::Changed);
        QCOMPARE(c.depois, QStringLiteral("00000077"));
        QCOMPARE(c.rowsChanged, qint64(employees::numberTargets().size()));
        QCOMPARE(withNumber(QStringLiteral("empregados"), kA), 0);
        QCOMPARE(withNumber(QStringLiteral("empregados"), c.depois), 1);
        QCOMPARE(withNumber(QStringLiteral("empregados"), kB), 1);
        for (const keychange::Target &t : employees::numberTargets()) {
            QVERIFY2(withNumber(t.table, kA) == (t.table == QLatin1String("irrecuperavel") ? 1 : 0), qPrintable(t.table));
            QVERIFY2(withNumber(t.table, c.depois) == 1, qPrintable(t.table));
            QVERIFY2(withNumber(t.table, kB) == 1, qPrintable(t.table));
        }
        // The borrower is someone else's employee, and so is his loan's write-off.
        QCOMPARE(tdb->count(QStringLiteral("irrecuperavel"), QStringLiteral("Matricula = '%1' AND Unidade = '004'").arg(kA)), 1);
        QCOMPARE(withNumber(QStringLiteral("emprestimos"), kA), 2);
        QCOMPARE(withNumber(QStringLiteral("emprestimos"), c.depois), 0);
    }

    void refusalsMoveNothing_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("trigger");
        QTest::addColumn<int>("outcome");
        QTest::newRow("padded equal") << kA << "12" << false << int(NumberChange::Unchanged);
        QTest::newRow("another employee's number") << kA << "34" << false << int(NumberChange::Duplicate);
        QTest::newRow("unknown employee") << "00000099" << "77" << false << int(NumberChange::NotFound);
        QTest::newRow("failure midway") << kA << "77" << true << int(NumberChange::Failed);
    }
    void refusalsMoveNothing()
    {
        QFETCH(QString, antes);
        QFETCH(QString, typed);
        QFETCH(bool, trigger);
        QFETCH(int, outcome);
        seedCascade();
        // A statement near the end of the list refused by the server itself.
        if (trigger)
            QVERIFY(tdb->exec(QStringLiteral("CREATE TRIGGER recusa_protocolo BEFORE UPDATE ON protocolo FOR EACH ROW "
                                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'")));
        EmployeeRecords rec(tdb->db());
        const NumberChange c = rec.changeNumber(antes, typed);
        if (trigger)
            QVERIFY(tdb->exec(QStringLiteral("DROP TRIGGER recusa_protocolo")));
        QCOMPARE(int(c.outcome), outcome);
        QCOMPARE(c.error.isEmpty(), outcome != int(NumberChange::Failed));
        verifyUntouched();
        QCOMPARE(withNumber(QStringLiteral("empregados"), QStringLiteral("00000077")), 0);
    }

    // Two workstations give two employees the same new number at once: one wins,
    // the other is refused, and every row still names one employee.
    void twoChangesToOneNumber()
    {
        seedCascade();
        const QString target = QStringLiteral("00000055");
        auto worker = [&](const QString &from, const QString &name) {
            QSqlDatabase db = db::connect(name, tdb->params());
            NumberChange c = EmployeeRecords(db).changeNumber(from, target);
            db = QSqlDatabase();
            db::disconnect(name);
            return c;
        };
        auto fa = std::async(std::launch::async, worker, kA, QStringLiteral("wsA"));
        auto fb = std::async(std::launch::async, worker, kB, QStringLiteral("wsB"));
        const NumberChange a = fa.get();
        const NumberChange b = fb.get();
        QVERIFY2(a.outcome != NumberChange::Failed, qPrintable(a.error));
        QVERIFY2(b.outcome != NumberChange::Failed, qPrintable(b.error));
        QCOMPARE(int(a.outcome == NumberChange::Changed) + int(b.outcome == NumberChange::Changed), 1);
        const QString loser = a.outcome == NumberChange::Changed ? kB : kA;
        QCOMPARE(withNumber(QStringLiteral("empregados"), target), 1);
        QCOMPARE(withNumber(QStringLiteral("empregados"), loser), 1);
        for (const keychange::Target &t : employees::numberTargets()) {
            QVERIFY2(withNumber(t.table, target) == 1, qPrintable(t.table));
            QVERIFY2(withNumber(t.table, loser) == 1, qPrintable(t.table));
        }
    }

    // One row in any table of the guard keeps the employee (and his blocks).
    void eachCountRefuses_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        for (const employees::GuardCount &g : employees::deletionGuard())
            QTest::newRow(qPrintable(g.table)) << g.table << g.column;
    }
    void eachCountRefuses()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QVERIFY(tdb->truncate(allTables()));
        addEmployee(kA);
        QVERIFY(seedRow(QStringLiteral("bloqueio"), kA));
        QVariantMap values;
        if (column.compare(QLatin1String("Matricula"), Qt::CaseInsensitive) != 0)
            values.insert(column, QStringLiteral("00000001"));
        QVERIFY(seedRow(table, kA, values));
        EmployeeRecords rec(tdb->db());
        QCOMPARE(rec.restrictionCount(kA), 1);
        QString err;
        QCOMPARE(rec.deleteEmployee(kA, &err), EmployeeRecords::DeleteOutcome::Restricted);
        QVERIFY(err.isEmpty());
        QCOMPARE(withNumber(QStringLiteral("empregados"), kA), 1);
        QCOMPARE(withNumber(QStringLiteral("bloqueio"), kA), 1);
    }

    void blocksGoWithHim()
    {
        QVERIFY(tdb->truncate(allTables()));
        addEmployee(kA);
        addEmployee(kB);
        for (const QString &m : {kA, kA, kB})
            QVERIFY(seedRow(QStringLiteral("bloqueio"), m));
        // Tables outside the guard do not hold him back.
        QVERIFY(test::insertRow(tdb->db(), QStringLiteral("emprestimos"), {{QStringLiteral("Matricula"), kA}}));
        EmployeeRecords rec(tdb->db());
        QString err;
        QCOMPARE(rec.deleteEmployee(kA, &err), EmployeeRecords::DeleteOutcome::Deleted);
        QCOMPARE(withNumber(QStringLiteral("empregados"), kA), 0);
        QCOMPARE(withNumber(QStringLiteral("bloqueio"), kA), 0);
        QCOMPARE(withNumber(QStringLiteral("bloqueio"), kB), 1);
        QCOMPARE(withNumber(QStringLiteral("empregados"), kB), 1);
        QCOMPARE(rec.deleteEmployee(kA, &err), EmployeeRecords::DeleteOutcome::NotFound);
    }

    // A count that cannot be read refuses instead of counting none.
    void failingCountRefuses()
    {
        QVERIFY(tdb->truncate(allTables()));
        addEmployee(kA);
        QVERIFY(tdb->exec(QStringLiteral("RENAME TABLE vales TO vales_fora")));
        EmployeeRecords rec(tdb->db());
        QString err;
        const auto outcome = rec.deleteEmployee(kA, &err);
        QVERIFY(tdb->exec(QStringLiteral("RENAME TABLE vales_fora TO vales")));
        QCOMPARE(outcome, EmployeeRecords::DeleteOutcome::Failed);
        QVERIFY(!err.isEmpty());
        QCOMPARE(rec.restrictionCount(kA), 0);
        QCOMPARE(withNumber(QStringLiteral("empregados"), kA), 1);
    }

    // A recording that holds him in share mode and lands a voucher: the delete waits
    // for it and then counts the voucher.
    void recordingBeforeDeleteRefusesIt()
    {
        QVERIFY(tdb->truncate(allTables()));
        addEmployee(kA);
        QSqlDatabase ws = tdb->connect(QStringLiteral("recording"));
        {
            db::Transaction tx(ws);
            db::Query lock(ws);
            QVERIFY(lock.run(QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
                             {{QStringLiteral("m"), kA}}));
            QVERIFY(lock.next());
            QVERIFY(test::insertRow(ws, QStringLiteral("vales"), {{QStringLiteral("Matricula"), kA}}));
            auto del = std::async(std::launch::async, [&] {
                QSqlDatabase db = db::connect(QStringLiteral("deleter"), tdb->params());
                const auto o = EmployeeRecords(db).deleteEmployee(kA);
                db = QSqlDatabase();
                db::disconnect(QStringLiteral("deleter"));
                return o;
            });
            QCOMPARE(del.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
            QVERIFY(tx.commit());
            QCOMPARE(del.get(), EmployeeRecords::DeleteOutcome::Restricted);
        }
        QCOMPARE(withNumber(QStringLiteral("empregados"), kA), 1);
    }

    // A recording that starts once the guard passed waits for the delete and then
    // finds no employee, so it writes nothing for him.
    void recordingAfterGuardFindsHimGone()
    {
        QVERIFY(tdb->truncate(allTables()));
        addEmployee(kA);
        QSqlDatabase ws = tdb->connect(QStringLiteral("recording2"));
        std::promise<void> guardPassed;
        auto del = std::async(std::launch::async, [&] {
            QSqlDatabase db = db::connect(QStringLiteral("deleter2"), tdb->params());
            const auto o = EmployeeRecords(db).deleteEmployee(kA, nullptr, [&] {
                guardPassed.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            });
            db = QSqlDatabase();
            db::disconnect(QStringLiteral("deleter2"));
            return o;
        });
        guardPassed.get_future().wait();
        QElapsedTimer waited;
        waited.start();
        db::Transaction tx(ws);
        db::Query lock(ws);
        QVERIFY(lock.run(QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
                         {{QStringLiteral("m"), kA}}));
        QVERIFY(waited.elapsed() >= 150);
        QVERIFY(!lock.next());
        tx.rollback();
        QCOMPARE(del.get(), EmployeeRecords::DeleteOutcome::Deleted);
        QCOMPARE(withNumber(QStringLiteral("empregados"), kA), 0);
    }
};

QTEST_GUILESS_MAIN(TestEmployeeRecords)
#include "test_employeerecords.moc"
