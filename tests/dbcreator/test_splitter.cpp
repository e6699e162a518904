/*
 * Checks how SQL scripts are cut into statements by a start prefix and an end suffix, without
 * parsing any SQL. Small scripts from a data table go through readScriptLines and then
 * splitStatements, so that line ends are handled before the splitter sees them. A last test puts
 * the shipped scripts through the same two calls, with the prefix and suffix listed for each,
 * because the splitting rules put demands on how those scripts are laid out.
 */
#include "data/SchemaScripts.h"

#include <QtTest>

using tav::schema::splitStatements;

class TestSplitter : public QObject {
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("expected");

        // Lines are joined with nothing between them: the blank before x comes from the second
        // line's own indent.
        QTest::newRow("two-line statement")
            << "CREATE TABLE a (\n x INT) ENGINE=InnoDB DEFAULT CHARSET=utf8;" << "CREATE" << "=utf8;"
            << QStringList{"CREATE TABLE a ( x INT) ENGINE=InnoDB DEFAULT CHARSET=utf8;"};
        // The first line is never tested for the end: a one-line table runs on
        // into the next statement.
        QTest::newRow("one-line statement joins the next")
            << "CREATE TABLE a (x INT) DEFAULT CHARSET=utf8;\nCREATE TABLE b (\n y INT) DEFAULT CHARSET=utf8;"
            << "CREATE" << "=utf8;"
            << QStringList{"CREATE TABLE a (x INT) DEFAULT CHARSET=utf8;CREATE TABLE b ( y INT) DEFAULT CHARSET=utf8;"};
        QTest::newRow("unfinished statement at end is dropped")
            << "CREATE TABLE a (\n x INT) DEFAULT CHARSET=utf8;\nCREATE TABLE b (\n y INT)"
            << "CREATE" << "=utf8;"
            << QStringList{"CREATE TABLE a ( x INT) DEFAULT CHARSET=utf8;"};
        QTest::newRow("last line ends a statement, no final newline")
            << "INSERT INTO t VALUES\n (1);" << "INSERT INTO" << ";"
            << QStringList{"INSERT INTO t VALUES (1);"};
        // The indented ALTER opens no statement, so its second line counts as outside too and is
        // skipped although it ends with the suffix.
        QTest::newRow("leading blanks are no start")
            << "  ALTER TABLE a\n ADD INDEX i (x);\nALTER TABLE b\n ADD INDEX j (y);" << "ALTER" << ");"
            << QStringList{"ALTER TABLE b ADD INDEX j (y);"};
        QTest::newRow("prefix compared exactly, case included")
            << "insert into t values\n (1);\nINSERT IGNORE INTO t VALUES\n (2);\nINSERT INTO t VALUES\n (3);"
            << "INSERT INTO" << ";"
            << QStringList{"INSERT INTO t VALUES (3);"};
        // The blank line inside adds nothing, and the comment text sticks to the table name
        // because no separator is put in.
        QTest::newRow("comments and blanks outside are skipped, inside kept")
            << "-- a comment\n\nALTER TABLE a\n-- inside\n\n ADD INDEX i (x);" << "ALTER" << ");"
            << QStringList{"ALTER TABLE a-- inside ADD INDEX i (x);"};
        QTest::newRow("CRLF line ends")
            << "ALTER TABLE a\r\n MODIFY id INT NOT NULL AUTO_INCREMENT;\r\n" << "ALTER" << "AUTO_INCREMENT;"
            << QStringList{"ALTER TABLE a MODIFY id INT NOT NULL AUTO_INCREMENT;"};
    }

    void split()
    {
        QFETCH(QString, script);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QStringList, expected);
        // Lines as the file reader gives them (CR removed).
        QTemporaryFile f;
        QVERIFY(f.open());
        f.write(script.toUtf8());
        // Closing flushes the text to disk, so the reader, which opens the file by name, sees all
        // of it.
        f.close();
        QStringList lines;
        QVERIFY(tav::schema::readScriptLines(f.fileName(), &lines));
        QCOMPARE(splitStatements(lines, prefix, suffix), expected);
    }

    // The shipped scripts obey the splitter: every statement spans two lines or more
    // and no line inside one already ends with the suffix.
    void shippedScriptsAreWellFormed()
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_SQL_DIR");
        for (const auto &script : tav::schema::creationScripts()) {
            QStringList lines;
            QVERIFY2(tav::schema::readScriptLines(dir + "/" + script.file, &lines), qPrintable(script.file));
            // Counts the lines that would open a statement. If a one-line statement ran on into
            // the next, two starts would give one statement and the comparison below would fail.
            int starts = 0;
            for (const QString &l : lines)
                if (l.startsWith(script.prefix))
                    ++starts;
            const QStringList st = splitStatements(lines, script.prefix, script.suffix);
            QVERIFY2(!st.isEmpty(), qPrintable(script.file));
            // One statement per start line: none swallowed another.
            QCOMPARE(int(st.size()), starts);
            for (const QString &s : st)
                QVERIFY2(s.count(script.prefix) >= 1, qPrintable(s.left(80)));
        }
    }
};

QTEST_GUILESS_MAIN(TestSplitter)
#include "test_splitter.moc"
