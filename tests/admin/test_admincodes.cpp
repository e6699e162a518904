// The report codes and the CA renewal on a real database: the catalogue and the
// numbering of every opening, codes typed and printed, and which rows a renewal
// reaches by CA and start date, all three tables or none.
#include "admin/core/CaRenewal.h"
#include "admin/core/ReportCodes.h"
#include "admin/windows/CaRenewalWindow.h"
#include "admin/windows/CodificationWindow.h"
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::admin;

// Exercises the report-code catalogue and the CA renewal against a real database, then reads the
// tables back with plain SQL rather than relying on what the windows show. One database is opened
// in initTestCase and shared by the tests after it, and each test empties the tables whose rows it
// counts. The windows are driven through their edits and buttons or their own save calls, while a
// ScriptedPrompt collects the messages and questions they raise. The renewal tests cover rows
// reached, mistyped dates refused, and a failure in one table leaving the others as they were.
class TestAdminCodes : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Both values are pasted into the SQL text, so names passed here must not contain a quote.
    QString code(int numero, const QString &nome) const
    {
        return tdb->scalar(QStringLiteral("SELECT Codigo FROM isorelato WHERE Numero = %1 AND Nome = '%2'").arg(numero).arg(nome))
            .toString();
    }

private slots:
    void initTestCase()
    {
        // The database takes the name of Qt's default connection, the one QSqlDatabase::database()
        // returns when it is given no name.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        // A failure in initTestCase makes Qt Test skip the test functions, so none of them has to
        // check the connection again.
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }

    void catalogueAndNumbering()
    {
        QVERIFY(tdb->truncate({QStringLiteral("isorelato")}));
        QCOMPARE(reportCatalogue().size(), 158);
        ReportCodes codes(tdb->db());
        ReportCodes::Organised o = codes.organiza();
        QVERIFY2(o.ok, qPrintable(o.error));
        QCOMPARE(o.added, 158);
        QCOMPARE(tdb->count(QStringLiteral("isorelato")), qint64(158));
        // In the table's order: window number, then report name.
        QCOMPARE(code(1, QStringLiteral("Fornecedores")), QStringLiteral("REL-0001"));
        // Both reports belong to window 1, so the name decides: Fornecedores sorts before SemSaldo
        // and takes the lower number.
        QCOMPARE(code(1, QStringLiteral("SemSaldo")), QStringLiteral("REL-0002"));
        QCOMPARE(code(2000, QStringLiteral("Ficha")), QStringLiteral("REL-0158"));
        // COUNT(DISTINCT) ignores NULL, so 158 proves both that no row was left without a code and
        // that no two rows share one.
        QCOMPARE(tdb->scalar("SELECT COUNT(DISTINCT Codigo) FROM isorelato").toInt(), 158);
        QCOMPARE(tdb->scalar("SELECT nomerelato FROM isorelato WHERE Numero = 68 AND Nome = 'Relato2'").toString(),
                 QStringLiteral("TERMO DE DEVOLUÇÃO -, ITENS DIVERSOS"));

        // A second opening adds nothing and keeps what the administrator changed.
        QVERIFY(tdb->exec("UPDATE isorelato SET nomerelato = 'MEU TÍTULO', Codigo = 'DOC-9' WHERE Numero = 5"));
        // A later report without a code, and a code the administrator cleared.
        QVERIFY(tdb->exec("INSERT INTO isorelato (Numero, Nome, nomerelato) VALUES (3000, 'Novo', 'NOVO')"));
        QVERIFY(tdb->exec("UPDATE isorelato SET Codigo = NULL WHERE Numero = 2000 AND Nome = 'Autoriza'"));
        o = codes.organiza();
        QVERIFY2(o.ok, qPrintable(o.error));
        QCOMPARE(o.added, 0);
        // The two rows are Autoriza of 2000, cleared above, and Novo of 3000, inserted without a
        // code. They are numbered in table order, counting from 1 over the rows that lacked a
        // code, so Autoriza gets 0001 and Novo 0002.
        QCOMPARE(o.coded, 2);
        QCOMPARE(code(2000, QStringLiteral("Autoriza")), QStringLiteral("REL-0001"));
        QCOMPARE(code(3000, QStringLiteral("Novo")), QStringLiteral("REL-0002"));
        QCOMPARE(code(5, QStringLiteral("Relato")), QStringLiteral("DOC-9"));
        QCOMPARE(tdb->scalar("SELECT nomerelato FROM isorelato WHERE Numero = 5").toString(), QStringLiteral("MEU TÍTULO"));
        // A row removed is added again, with its title; a name differing only in case is the same report.
        QVERIFY(tdb->exec("DELETE FROM isorelato WHERE Numero = 1 AND Nome = 'SemSaldo'"));
        // SemSaldo has just been deleted, so this renames the single row left for window 1.
        QVERIFY(tdb->exec("UPDATE isorelato SET Nome = 'fornecedores' WHERE Numero = 1"));
        o = codes.organiza();
        QVERIFY2(o.ok, qPrintable(o.error));
        QCOMPARE(o.added, 1);
        // The renamed row plus SemSaldo added again. A match that minded case would have added
        // Fornecedores as a third row.
        QCOMPARE(tdb->count(QStringLiteral("isorelato"), QStringLiteral("Numero = 1")), qint64(2));
    }

    void windowEditsAndPrints()
    {
        QVERIFY(tdb->truncate({QStringLiteral("isorelato")}));
        test::ScriptedPrompt prompt;
        CodificationWindow w(tdb->db());
        w.show();
        // The table was emptied above, so loaded rows mean that opening the window fills in the
        // catalogue by itself.
        QCOMPARE(w.rows()->loadedCount() > 0, true);
        QCOMPARE(w.codigo()->text(), QStringLiteral("REL-0001"));
        w.codigo()->selectAll();
        // Sent as key presses over the selected text, so the old code is replaced and the edit
        // turns the letters to capitals as they arrive.
        QTest::keyClicks(w.codigo(), QStringLiteral("adm-01"));
        QCOMPARE(w.codigo()->text(), QStringLiteral("ADM-01"));
        QVERIFY(w.grava());
        QCOMPARE(code(1, QStringLiteral("Fornecedores")), QStringLiteral("ADM-01"));

        // A fresh ReportCodes reads the database, so ADM-01 can reach the printed text only if
        // grava stored it.
        report::PreparedReport prepared(ReportCodes(tdb->db()).relatorio(session()));
        const QString csv = report::csvText(prepared);
        QVERIFY2(csv.contains(QStringLiteral("ADM-01")), qPrintable(csv.left(300)));
        QVERIFY(csv.contains(QStringLiteral("RELAÇÃO DE RELATÓRIOS DO SISTEMA")));
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.lastMessage()));
    }

    void renewal_data()
    {
        QTest::addColumn<QString>("ca");
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<int>("renewed"); // rows of each of the three tables
        // A null date sets no lower limit. Rows 1 and 2 hold exactly '123'; row 3, with its
        // trailing blank, must stay out.
        QTest::newRow("every delivery") << "123" << QDate() << 2;
        // The start date is inclusive: row 2, dated 2024-03-01, is renewed and row 1, dated
        // 2024-02-28, is not.
        QTest::newRow("from 01/03/2024") << "123" << QDate(2024, 3, 1) << 1;
        QTest::newRow("from after both") << "123" << QDate(2024, 3, 2) << 0;
        // Many collations treat '123' and '123 ' as equal when comparing, so the counts here and
        // in the first case hold only with an exact match.
        QTest::newRow("trailing blank matches its own row only") << "123 " << QDate() << 1;
        QTest::newRow("unknown CA") << "999" << QDate() << 0;
    }
    void renewal()
    {
        QFETCH(QString, ca);
        QFETCH(QDate, inicio);
        QFETCH(int, renewed);
        const QStringList tables = {QStringLiteral("aenviarepi"), QStringLiteral("envioepi"), QStringLiteral("historicoenvios")};
        QVERIFY(tdb->truncate(tables));
        for (const QString &t : tables) {
            const QString date = t == QLatin1String("aenviarepi") ? QStringLiteral("DataCriacao") : QStringLiteral("Data");
            const QString key = t == QLatin1String("historicoenvios") ? QStringLiteral("Contador") : QStringLiteral("contador");
            // Rows 1 and 2 lie on either side of the start date, row 3 differs by a trailing
            // blank, and row 4 would be caught by a prefix match.
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (%2, CA, %3, DtVenceCA) VALUES "
                                             "(1, '123', '2024-02-28', '2024-06-30'), (2, '123', '2024-03-01', '2024-06-30'), "
                                             "(3, '123 ', '2025-01-01', '2024-06-30'), (4, '1234', '2024-03-01', '2024-06-30')")
                                  .arg(t, key, date)));
        }
        test::ScriptedPrompt prompt;
        CaRenewalWindow w(tdb->db());
        w.show();
        w.ca()->setText(ca);
        if (inicio.isValid())
            w.inicio()->setText(inicio.toString(QStringLiteral("dd/MM/yyyy")));
        w.findChild<QPushButton *>(QStringLiteral("sButton5"))->click();
        QVERIFY(prompt.questions.isEmpty()); // no validity date: nothing, not even the question
        QTest::keyClicks(w.validade(), QStringLiteral("31122027"));
        w.findChild<QPushButton *>(QStringLiteral("sButton5"))->click();
        // The question comes even when no row will match, as with CA 999. value(0) gives an empty
        // string when nothing was asked, so the comparison fails instead of crashing.
        QCOMPARE(prompt.questions.value(0), QStringLiteral("Deseja realmente renovar data de validade do CA - %1 ?").arg(ca));
        for (const QString &t : tables)
            QCOMPARE(tdb->count(t, QStringLiteral("DtVenceCA = '2027-12-31'")), qint64(renewed));
        QVERIFY(w.ca()->text().isEmpty());
        // A masked edit keeps its separators when it is emptied, so emptiness is tested as a date
        // that does not parse.
        QVERIFY(!QDate::fromString(w.validade()->text(), QStringLiteral("dd/MM/yyyy")).isValid());
        // Without a start date both sides are invalid QDates, which compare equal.
        QCOMPARE(QDate::fromString(w.inicio()->text(), QStringLiteral("dd/MM/yyyy")), inicio); // the start date stays
        QVERIFY(prompt.messages.isEmpty());
    }

    void renewalRefusesMistypedDates_data()
    {
        QTest::addColumn<QString>("validade"); // digits typed into the masked edits
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("message");
        QTest::newRow("31/02 validity") << "31022027" << "" << "A data de validade \"31/02/2027\" não é uma data válida.";
        QTest::newRow("validity half typed") << "3112" << "" << "A data de validade \"31/12/____\" não é uma data válida.";
        // The validity is good here, so that the refusal can come only from the start date.
        QTest::newRow("31/02 start") << "31122027" << "31022024"
                                     << "A data \"31/02/2024\" de \"Entregas a partir de\" não é uma data válida; "
                                        "deixe-a vazia para todas as entregas.";
        QTest::newRow("start half typed") << "31122027" << "01"
                                          << "A data \"01/__/____\" de \"Entregas a partir de\" não é uma data válida; "
                                             "deixe-a vazia para todas as entregas.";
    }
    void renewalRefusesMistypedDates()
    {
        QFETCH(QString, validade);
        QFETCH(QString, inicio);
        QFETCH(QString, message);
        QVERIFY(tdb->truncate({QStringLiteral("envioepi")}));
        // The CA matches this row, so a renewal that ran in spite of the bad date would change its
        // validity.
        QVERIFY(tdb->exec("INSERT INTO envioepi (contador, CA, Data, DtVenceCA) VALUES (1, '55', '2024-01-01', '2024-06-30')"));
        test::ScriptedPrompt prompt;
        CaRenewalWindow w(tdb->db());
        w.show();
        w.ca()->setText(QStringLiteral("55"));
        QTest::keyClicks(w.validade(), validade);
        if (!inicio.isEmpty())
            QTest::keyClicks(w.inicio(), inicio);
        w.renovar();
        QCOMPARE(prompt.lastMessage(), message);
        // The refusal comes before the confirmation, so the clerk is never asked about a date that
        // cannot be used.
        QVERIFY(prompt.questions.isEmpty());
        QCOMPARE(tdb->count(QStringLiteral("envioepi"), QStringLiteral("DtVenceCA = '2024-06-30'")), qint64(1));
        QCOMPARE(w.ca()->text(), QStringLiteral("55"));
    }

    void renewalFailureChangesNothing()
    {
        QVERIFY(tdb->truncate({QStringLiteral("aenviarepi"), QStringLiteral("envioepi")}));
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (contador, CA, DataCriacao) VALUES (1, '77', '2024-01-01')"));
        QVERIFY(tdb->exec("INSERT INTO envioepi (contador, CA, Data) VALUES (1, '77', '2024-01-01')"));
        // With the third table out of the way its update must fail, while the other two tables
        // still have a row to renew.
        QVERIFY(tdb->exec("RENAME TABLE historicoenvios TO historicoenvios_fora"));
        test::ScriptedPrompt prompt;
        CaRenewalWindow w(tdb->db());
        w.show();
        w.ca()->setText(QStringLiteral("77"));
        QTest::keyClicks(w.validade(), QStringLiteral("31122027"));
        w.renovar();
        // Put back before the checks, because a failing QVERIFY leaves the function at once and
        // later runs would lack the table.
        QVERIFY(tdb->exec("RENAME TABLE historicoenvios_fora TO historicoenvios"));
        QVERIFY(prompt.lastMessage().contains(QStringLiteral("não foram renovadas")));
        QVERIFY(!prompt.lastDetail().isEmpty());
        // NULL is how the row was inserted. Finding it here and in envioepi shows that no table
        // keeps a partial renewal.
        QCOMPARE(tdb->count(QStringLiteral("aenviarepi"), QStringLiteral("DtVenceCA IS NULL")), qint64(1));
        QCOMPARE(tdb->count(QStringLiteral("envioepi"), QStringLiteral("DtVenceCA IS NULL")), qint64(1));
        // After a failure the fields keep what was typed, ready for another try; a successful
        // renewal empties the CA and the validity.
        QCOMPARE(w.ca()->text(), QStringLiteral("77"));
        QCOMPARE(w.validade()->text(), QStringLiteral("31/12/2027"));
    }
};

// Builds the application object the windows need and runs the slots in declaration order. The moc
// include below is required because the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestAdminCodes)
#include "test_admincodes.moc"
