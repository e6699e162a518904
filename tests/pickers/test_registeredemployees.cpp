// The registered-employees list against the real database: the text is searched in
// the sort column (the dates search the name), upper-cased with accents kept and with
// "%" and "_" taken literally; the four situations as the window words them; pages.
#include "data/pickers/Pickers.h"
#include "data/pickers/RegisteredEmployees.h"
#include "data/pickers/RegisteredEmployeesPicker.h"
#include "data/session/Session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;

// Checks the search for registered employees in two layers: first page() and labelFor() called
// directly, then the picker window, which hands its choice back through the session. All tests
// read the four employees that initTestCase() inserts. QtTest runs the slots in the order they are
// declared, and windowReadsByPages() has to stay last: it adds more than a page of employees and
// leaves them there, which would upset the exact lists expected before it.
Q_DECLARE_METATYPE(tav::Situacao)

class TestRegisteredEmployees : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Each row serves several cases: 1 is active with 'N', 2 is dismissed and has a "%", 3 is
        // inactive, has a "_" and lacks position and dates, and 4 has a NULL Inativo, which puts
        // it in none of the three narrower situations.
        QVERIFY(tdb->exec(QStringLiteral(
            "INSERT INTO empregados (Matricula, Nome, Cargo, Dt_Admissao, Dt_Demissao, Inativo, Empresa) VALUES "
            "('00000001', 'JOSÉ SILVA', 'PEDREIRO', '2020-01-10', NULL, 'N', 'ACME'),"
            "('00000002', 'MARIA 50% SOUZA', 'ALMOXARIFE', '2019-05-01', '2022-01-01', NULL, 'ACME'),"
            "('00000003', 'JOAO_ALVES', NULL, NULL, NULL, 'S', 'ACME'),"
            "('00000004', 'ANA', 'SOLDADOR', '2021-03-03', NULL, NULL, 'ACME')")));
    }

    void rows_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("typed");
        // A column of this type needs the metatype declared above, because QtTest keeps the values
        // by their registered type.
        QTest::addColumn<Situacao>("situacao");
        QTest::addColumn<QStringList>("expected");
        const Situacao all = Situacao::AtivosEDesligados;
        QTest::newRow("everyone by name") << "Nome" << "" << all << QStringList{"00000004", "00000003", "00000001", "00000002"};
        // The text is trimmed and then upper-cased: "  josé " becomes "JOSÉ".
        QTest::newRow("lower case finds capitals") << "Nome" << "  josé " << all << QStringList{"00000001"};
        QTest::newRow("accents are kept") << "Nome" << "jose" << all << QStringList{};
        QTest::newRow("percent is literal") << "Nome" << "%" << all << QStringList{"00000002"};
        QTest::newRow("underscore is literal") << "Nome" << "_" << all << QStringList{"00000003"};
        // All four names contain an A, while no date does. The missing date of 3 comes first,
        // followed by 2019, 2020 and 2021.
        QTest::newRow("date sorts, name searched") << "Dt_Admissao" << "a" << all
                                                   << QStringList{"00000003", "00000002", "00000001", "00000004"};
        // Employee 3 has no position and drops out even with nothing typed, because the search is
        // in the sort column. Sorted by date above, the same employee stays, as there the name is
        // searched.
        QTest::newRow("null sort value left out") << "Cargo" << "" << all << QStringList{"00000002", "00000001", "00000004"};
        QTest::newRow("unknown column sorts by name") << "Senha" << "ana" << all << QStringList{"00000004"};
        // Only 'N' counts as active here, so employee 4 is missing although no dismissal is
        // recorded.
        QTest::newRow("only active: null Inativo left out") << "Nome" << "" << Situacao::SomenteAtivos << QStringList{"00000001"};
        QTest::newRow("only dismissed") << "Nome" << "" << Situacao::SomenteDesligados << QStringList{"00000002"};
        QTest::newRow("only inactive") << "Nome" << "" << Situacao::SomenteInativos << QStringList{"00000003"};
    }
    void rows()
    {
        QFETCH(QString, sort);
        QFETCH(QString, typed);
        QFETCH(Situacao, situacao);
        QFETCH(QStringList, expected);
        bool ok = false;
        QStringList got;
        for (const RegisteredEmployee &e : RegisteredEmployees(tdb->db()).page(sort, typed, situacao, 0, 100, &ok))
            got << e.matricula;
        // An empty list is the right answer for "jose", so without this flag a failed query would
        // pass that case.
        QVERIFY(ok);
        QCOMPARE(got, expected);
    }

    void pagesFollowTheOrder()
    {
        RegisteredEmployees r(tdb->db());
        QStringList got;
        // Reads offsets 0 and 3, giving 3 rows and then 1. Joined, they must equal the full list,
        // with none repeated or lost at the page edge.
        for (int off = 0; off < 6; off += 3)
            for (const RegisteredEmployee &e : r.page(QStringLiteral("Nome"), {}, Situacao::AtivosEDesligados, off, 3))
                got << e.matricula;
        QCOMPARE(got, (QStringList{"00000004", "00000003", "00000001", "00000002"}));
        const QList<RegisteredEmployee> one = r.page(QStringLiteral("Matricula"), QStringLiteral("1"), Situacao::AtivosEDesligados, 0, 10);
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().nome, QStringLiteral("JOSÉ SILVA"));
        QCOMPARE(one.first().admissao, QDate(2020, 1, 10));
        QVERIFY(one.first().demissao.isNull());
    }

    void labels_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("label");
        QTest::newRow("number") << "Matricula" << "Filtrar -> Matricula";
        QTest::newRow("contract") << "Contrato" << "Filtrar -> Contrato";
        QTest::newRow("admission") << "Dt_Admissao" << "Filtrar -> Nome";
        QTest::newRow("dismissal") << "Dt_Demissao" << "Filtrar -> Nome";
    }
    void labels()
    {
        QFETCH(QString, sort);
        QFETCH(QString, label);
        QCOMPARE(RegisteredEmployees::labelFor(sort), label);
    }

    // The window: a choice hands the number back, "Fecha" keeps the caller's, a
    // clicked date column searches the names.
    void windowHandsTheNumberBack_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Seleciona e fecha") << true << "00000004";
        QTest::newRow("Fecha") << false << "00000009";
    }
    void windowHandsTheNumberBack()
    {
        QFETCH(bool, select);
        QFETCH(QString, expected);
        // No inserted employee has this number, so finding it afterwards means the window left the
        // session alone.
        session().MatriculaAtual = QStringLiteral("00000009");
        QString label;
        // The runner takes the place of the user at the dialog. The cast is unchecked and holds
        // because chooseRegisteredEmployee() is the only chooser called while it is set.
        pickers::setRunner([&](QDialog &d) {
            auto &w = static_cast<RegisteredEmployeesPicker &>(d);
            w.show();
            w.sortBy(QStringLiteral("Dt_Admissao"));
            label = w.labelText();
            // Leaves ANA alone in the list, so "Seleciona" can only hand back 00000004, even with
            // the dates as sort column.
            w.filterEdit()->setText(QStringLiteral("ana"));
            (select ? w.selectButton() : w.closeButton())->click();
            return d.result();
        });
        const bool chosen = pickers::chooseRegisteredEmployee(tdb->db());
        // The runner outlives this call and refers to local variables, so it must be taken out
        // before they go.
        pickers::setRunner({});
        QCOMPARE(chosen, select);
        QCOMPARE(session().MatriculaAtual, expected);
        QCOMPARE(label, QStringLiteral("Filtrar -> Nome"));
    }

    // More employees than a page: the grid reads the next page when asked.
    void windowReadsByPages()
    {
        // Numbers are padded to eight digits, 1000 becoming 00001000. The ZECA names sort after
        // the four employees already there, so the last one added is also last in the list.
        for (int i = 0; i < RegisteredEmployeesPicker::kPageSize + 50; ++i)
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('%1', 'ZECA %1', 'ACME')")
                                  .arg(1000 + i, 8, 10, QLatin1Char('0'))));
        RegisteredEmployeesPicker w(tdb->db());
        w.show();
        QCOMPARE(w.rowCount(), RegisteredEmployeesPicker::kPageSize);
        // The label before any sorting is spelt differently from labelFor(), which gives "Filtrar
        // -> Nome"; the tests hold both spellings.
        QCOMPARE(w.labelText(), QStringLiteral("Filtrar - >Nome"));
        QVERIFY(w.grid()->model()->canFetchMore({}));
        w.grid()->model()->fetchMore({});
        // The 50 added beyond a page plus the first 4 employees make 54 more rows.
        QCOMPARE(w.rowCount(), RegisteredEmployeesPicker::kPageSize + 54);
        QVERIFY(!w.grid()->model()->canFetchMore({}));
        QCOMPARE(w.matriculaAt(w.rowCount() - 1), QStringLiteral("%1").arg(1000 + RegisteredEmployeesPicker::kPageSize + 49, 8, 10, QLatin1Char('0')));
    }
};

QTEST_MAIN(TestRegisteredEmployees)
#include "test_registeredemployees.moc"
