// The rules every window reads a clerk's typing by: dates that must be real days,
// numbers that must be numbers, texts that must fit their column as the schema of a
// real database gives it.
#include "data/module/ColumnLimits.h"
#include "shell/formats/FieldRules.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace tav;

// Qt Test runs these slots in order. The date and number slots hand each table row to a reader and
// compare every field of its result, while texts and editLimits check the rules against the
// columns of a live database. initTestCase opens that database first, and tdb keeps it for all
// later slots. A slot ending in _data fills the rows for the slot of the same name, which then
// runs once for each row.
class TestFieldRules : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    // A failed check in this slot stops the whole run, so texts and editLimits may use tdb->db()
    // without testing it again.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }

    // An untouched field is ok, and only its invalid QDate tells it from a typed day. Text is read
    // day first, so 2/3/2026 is 2 March, and a two-digit year is refused rather than completed.
    void dates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // the window's own message, if any
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "" << true << QDate() << "";
        QTest::newRow("untouched mask") << "  /  /    " << "" << true << QDate() << "";
        QTest::newRow("a day") << "02/03/2026" << "" << true << QDate(2026, 3, 2) << "";
        QTest::newRow("short day and month") << "2/3/2026" << "" << true << QDate(2026, 3, 2) << "";
        QTest::newRow("leap day") << "29/02/2024" << "" << true << QDate(2024, 2, 29) << "";
        QTest::newRow("31 February") << "31/02/2025" << "" << false << QDate() << "'31/02/2025' não é uma data válida.";
        QTest::newRow("29 February, no leap year") << "29/02/2025" << "" << false << QDate() << "'29/02/2025' não é uma data válida.";
        QTest::newRow("letters") << "abc" << "" << false << QDate() << "'abc' não é uma data válida.";
        QTest::newRow("two-digit year") << "01/01/25" << "" << false << QDate() << "'01/01/25' não é uma data válida.";
        // A given refusal replaces the standard message whole, without quoting the typed text.
        QTest::newRow("the window's message") << "31/02/2025" << "Data da entrega não é válida!" << false << QDate()
                                              << "Data da entrega não é válida!";
    }
    void dates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(bool, ok);
        QFETCH(QDate, date);
        QFETCH(QString, message);
        const fieldrules::DateRead r = fieldrules::readDate(typed, refusal);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.date, date);
        QCOMPARE(r.message, message);
    }

    // Empty text is accepted with value 0, so a caller must look at empty to tell it from a typed
    // zero. Refused rows give value 0 too, but with ok and empty both false.
    void numbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("decimals");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << true << true << true << 0.0;
        QTest::newRow("decimal") << "5.5" << true << true << false << 5.5;
        QTest::newRow("negative") << "-1" << true << true << false << -1.0;
        QTest::newRow("trailing point") << "3." << true << true << false << 3.0;
        QTest::newRow("letter inside") << "5x.5" << true << false << false << 0.0;
        QTest::newRow("letters") << "abc" << true << false << false << 0.0;
        QTest::newRow("comma") << "5,5" << true << false << false << 0.0;
        QTest::newRow("exponent") << "1E2" << true << false << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << true << false << false << 0.0;
        QTest::newRow("whole") << "12" << false << true << false << 12.0;
        // Only the decimals flag refuses this row; 5.5 passes above because the flag is set there.
        QTest::newRow("fraction where whole") << "12.5" << false << false << false << 0.0;
    }
    void numbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, decimals);
        QFETCH(bool, ok);
        QFETCH(bool, empty);
        QFETCH(double, value);
        const fieldrules::NumberRead r = fieldrules::readNumber(typed, decimals);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.empty, empty);
        QCOMPARE(r.value, value);
        // The message quotes the typed text unchanged, and an accepted row must carry no message.
        QCOMPARE(r.message, ok ? QString() : QStringLiteral("'%1' não é um número válido.").arg(typed));
    }

    // Texts against epi.Nome (VARCHAR(50), a three-byte utf8 table).
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("accents fit") << "Óculos de proteção" << "";
        // The limit is inclusive: 50 characters pass in a column of 50.
        QTest::newRow("exactly the width") << QString(50, QLatin1Char('a')) << "";
        QTest::newRow("300 characters") << QString(300, QLatin1Char('a'))
                                        << "O campo \"Nome\" aceita no máximo 50 caracteres (foram digitados 300).";
        // The text is short enough; U+1F9E4 is refused because it needs four bytes in UTF-8, one
        // more than the column can store.
        QTest::newRow("emoji") << QStringLiteral("Luva \U0001F9E4")
                               << "O campo \"Nome\" tem um caractere que o banco de dados não aceita (como um emoji).";
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(dm::textRefusal(tdb->db(), "epi", "Nome", text, "Nome"), message);
        // What the rule lets through, the server takes.
        if (message.isEmpty() && !text.isEmpty()) {
            QSqlQuery q(tdb->db());
            q.prepare("INSERT INTO epi (Codigo, Nome) VALUES ('00000099', :n)");
            q.bindValue(":n", text);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            // Removed at once, because the next accepted row inserts under the same code.
            QVERIFY(tdb->exec("DELETE FROM epi WHERE Codigo = '00000099'"));
        }
    }

    // An edit takes the column's width; a column that is no text leaves it alone, as
    // does an unknown table.
    void editLimits()
    {
        QLineEdit e;
        // Table and column are written here in another case than in the calls below, so the
        // look-up must ignore case.
        QVERIFY(fieldrules::limitToColumn(&e, tdb->db(), "EPI", "nome"));
        QCOMPARE(e.maxLength(), 50);
        // Both refused calls must leave the limit of 50 from the first call in place, which the
        // check after them proves.
        QVERIFY(!fieldrules::limitToColumn(&e, tdb->db(), "epi", "EstoqueMinimo"));
        QVERIFY(!fieldrules::limitToColumn(&e, tdb->db(), "nosuchtable", "Nome"));
        QCOMPARE(e.maxLength(), 50);
        // With several fields in one call the message names the one that does not fit: NCM has 11
        // characters for 10, while Nome is fine.
        QCOMPARE(dm::textRefusal(tdb->db(), "epi", {{"NCM", "12345678901", "NCM"}, {"Nome", "x", "Nome"}}),
                 QStringLiteral("O campo \"NCM\" aceita no máximo 10 caracteres (foram digitados 11)."));
    }
};

// Supplies the application object, without which the QLineEdit in editLimits could not be made.
QTEST_MAIN(TestFieldRules)
#include "test_fieldrules.moc"
