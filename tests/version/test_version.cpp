/*
 * Checks how a program file's version values are found: first in a block embedded among its bytes,
 * then in a record kept beside it. The cases run against two programs made by the build and
 * against small files written into a temporary folder with blocks from makeBlock. LeVersaoArquivo
 * is the reader under test in all of them, while writeRecordedVersion supplies the record. A name
 * it knows but finds no value for gives an empty string, and a name it does not know gives a row
 * of question marks.
 */
#include "platform/version/VersionInfo.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tav::version;

class TestVersion : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so files of earlier tests stay until the end; each test or
    // row therefore uses its own file name.
    QTemporaryDir m_dir;
    QString write(const QString &name, const QByteArray &data)
    {
        const QString p = m_dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        // The QFile is closed, and its data flushed, when it goes out of scope here, so the caller
        // can read the path at once.
        return p;
    }

private slots:
    // The block the build embeds is read back from the real program file.
    void readsBuiltProgram()
    {
        const QString prog = QStringLiteral(TAV_FAKE_OLD);
        QCOMPARE(LeVersaoArquivo(prog, QStringLiteral("FileVersion")), QStringLiteral("9.1.181.0"));
        QCOMPARE(LeVersaoArquivo(prog, QStringLiteral("ProductName")), QStringLiteral("Tavelmor"));
        QCOMPARE(LeVersaoArquivo(prog, QStringLiteral("OriginalFilename")), QStringLiteral("dezaduroruv"));
        QCOMPARE(LeVersaoArquivo(prog, QStringLiteral("Comments")), QString());
        QCOMPARE(LeVersaoArquivo(QStringLiteral(TAV_FAKE_NEW), QStringLiteral("FileVersion")),
                 QStringLiteral("9.1.182.0"));
        // and the program itself reads the same value from its own file
        QProcess p;
        p.start(prog, {});
        QVERIFY(p.waitForFinished(10000));
        // trimmed() drops the line break the program prints after its version.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("9.1.181.0"));
    }

    void values_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QByteArray block = makeBlock({{"FileVersion", "2.3.4.5"}, {"CompanyName", "Tavelmor"}});
        // The block may sit anywhere in the file: here 5,000 bytes come before it and 300 after.
        QTest::newRow("block amid bytes") << (QByteArray(5000, '\x7f') + block + QByteArray(300, '\0'))
                                          << "FileVersion" << "2.3.4.5";
        QTest::newRow("second value") << block << "CompanyName" << "Tavelmor";
        QTest::newRow("missing value") << block << "ProductVersion" << "";
        QTest::newRow("unknown name") << block << "Versao" << "?????";
        // The literal is split because a hex escape takes as many hex digits as follow, and the E
        // of ELF would be read as one of them.
        QTest::newRow("no block") << QByteArray("\x7f" "ELF just bytes") << "FileVersion" << "";
        // A block without its last 8 bytes must not yield a value, even though FileVersion itself
        // comes early in it.
        QTest::newRow("cut block") << block.left(block.size() - 8) << "FileVersion" << "";
        // The first 30 bytes of a block lead nowhere, so the search has to go on behind them and
        // find the whole one.
        QTest::newRow("cut block then a good one") << (block.left(30) + QByteArray(10, 'x') + block)
                                                   << "FileVersion" << "2.3.4.5";
    }
    void values()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString p = write(QStringLiteral("prog-%1").arg(QTest::currentDataTag()), content);
        QCOMPARE(LeVersaoArquivo(p, name), expected);
    }

    void missingFile()
    {
        QCOMPARE(LeVersaoArquivo(m_dir.filePath("nada"), QStringLiteral("FileVersion")), QString());
        // The unknown name wins over the missing file, so the two answers stay distinct even
        // without a file to read.
        QCOMPARE(LeVersaoArquivo(m_dir.filePath("nada"), QStringLiteral("Xyz")), QStringLiteral("?????"));
        QCOMPARE(LeVersaoArquivo(m_dir.path(), QStringLiteral("FileVersion")), QString()); // a folder
    }

    // A program without our block (the biometric reader): the version recorded beside it.
    void recordedBesideProgram()
    {
        const QString prog = write(QStringLiteral("skelvano"), "#!/bin/sh\nexit 0\n");
        QCOMPARE(LeVersaoArquivo(prog, QStringLiteral("FileVersion")), QString());
        QVERIFY(writeRecordedVersion(prog, QStringLiteral("3.0.1")));
        QCOMPARE(LeVersaoArquivo(prog, QStringLiteral("FileVersion")), QStringLiteral("3.0.1"));
        // The record holds one number, which answers for both FileVersion and ProductVersion but
        // not for other names.
        QCOMPARE(LeVersaoArquivo(prog, QStringLiteral("ProductVersion")), QStringLiteral("3.0.1"));
        QCOMPARE(LeVersaoArquivo(prog, QStringLiteral("CompanyName")), QString());
        // the record alone is no program
        QFile::remove(prog);
        QCOMPARE(LeVersaoArquivo(prog, QStringLiteral("FileVersion")), QString());
        // an embedded block wins over a record
        const QString ours = write(QStringLiteral("ours"), makeBlock({{"FileVersion", "1.2"}}));
        // The record says 9.9 and the block 1.2, so the answer below shows which source was used.
        QVERIFY(writeRecordedVersion(ours, QStringLiteral("9.9")));
        QCOMPARE(LeVersaoArquivo(ours, QStringLiteral("FileVersion")), QStringLiteral("1.2"));
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "test_version.moc"
