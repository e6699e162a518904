/*
 * Checks three helpers of the update path: the comparison of dotted version numbers, the texts
 * shown while a download runs, and the zip reader that unpacks what came down. The first two, and
 * the cleaning of entry names, are table tests where a _data slot fills rows and its partner runs
 * once per row. The archive tests build their zip with writeZip in a temporary folder, unpack it
 * with extractAll and look at the files or the failure code. Each test makes its own folder, so
 * none depends on another's files or on the order they run in.
 */
#include "platform/archive/ZipArchive.h"
#include "shell/update/UpdateFeedback.h"
#include "shell/update/VersionCompare.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace tav;

class TestVersionCompare : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the slot ending in _data first and then runs compare() once for each row, so a
    // new case needs only a new row here.
    void compare_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        QTest::newRow("next build") << "9.1.182.0" << "9.1.181.0" << true;
        QTest::newRow("same") << "9.1.181.0" << "9.1.181.0" << false;
        // by text 9.1.99.0 sorts above 9.1.181.0: a downgrade
        QTest::newRow("shorter part is lower") << "9.1.99.0" << "9.1.181.0" << false;
        // The mirror of the row above: 181 beats 99 as a number, although as text the 9 sorts
        // higher.
        QTest::newRow("longer part is higher") << "9.1.181.0" << "9.1.99.0" << true;
        // 16 bits of 1001 beat those of 911810 (-5694): a downgrade
        QTest::newRow("old version with bigger low bits") << "1.0.0.1" << "9.1.181.0" << false;
        QTest::newRow("number beyond 16 bits") << "10.0.0.0" << "9.9.9.9" << true;
        // In 16 bits 70000 would wrap to 4464 and lose to 65535, so parts must be held in a wider
        // type.
        QTest::newRow("big part") << "9.1.70000.0" << "9.1.65535.0" << true;
        QTest::newRow("missing parts are zero") << "9.1" << "9.1.0.0" << false;
        QTest::newRow("extra non-zero part") << "9.1.0.1" << "9.1" << true;
        QTest::newRow("blanks around") << " 9.2 " << "9.1" << true;
        QTest::newRow("nothing installed") << "1.0" << "" << true;
        // An installed version that cannot be read counts as lower than a readable candidate, so
        // the update is still offered.
        QTest::newRow("installed unreadable") << "1.0" << "abc" << true;
        QTest::newRow("candidate empty") << "" << "1.0" << false;
        QTest::newRow("candidate empty, nothing installed") << "" << "" << false;
        // Reading just the leading 9 would beat 1.0. One bad part must disqualify the whole
        // candidate, and the empty middle part in the next row does the same.
        QTest::newRow("candidate not a version") << "9.x" << "1.0" << false;
        QTest::newRow("candidate with empty part") << "9..1" << "1.0" << false;
        QTest::newRow("candidate negative") << "-2" << "1.0" << false;
    }
    void compare()
    {
        // QFETCH finds a column by the variable's name and type, so both must match the addColumn
        // call; a mismatch shows up when the test runs, not when it is compiled.
        QFETCH(QString, candidate);
        QFETCH(QString, installed);
        QFETCH(bool, newer);
        QCOMPARE(update::isNewer(candidate, installed), newer);
    }

    void equalVersions()
    {
        // The result is tested as exactly 0, 1 or -1, not just by its sign. Here the missing
        // fourth part counts as 0.
        QCOMPARE(update::compareVersions("9.1.182", "9.1.182.0"), 0);
        // The first difference from the left decides: 182 against 181 settles it before 0 meets 9.
        QCOMPARE(update::compareVersions("9.1.182.0", "9.1.181.9"), 1);
        QCOMPARE(update::compareVersions("2", "10"), -1);
    }

    void progress_data()
    {
        // The values are streamed as qint64 because a row's type must be exactly the column's; a
        // plain int would be rejected.
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("transferred");
        QTest::newRow("start") << qint64(0) << qint64(2048 * 1024) << "Porcentagem: 0%" << "Transmitidos: 0 KB de 2,048 KB";
        QTest::newRow("half") << qint64(1024 * 1024) << qint64(2048 * 1024) << "Porcentagem: 50%" << "Transmitidos: 1,024 KB de 2,048 KB";
        // 1023 bytes make 0 whole KB, and the percentage follows the same whole kilobytes: 0 of 10
        // gives 0%, where the bytes alone would give nearly 10%.
        QTest::newRow("whole kilobytes only") << qint64(1023) << qint64(10 * 1024) << "Porcentagem: 0%" << "Transmitidos: 0 KB de 10 KB";
        QTest::newRow("millions") << qint64(1234567) * 1024 << qint64(1234567) * 1024 << "Porcentagem: 100%" << "Transmitidos: 1,234,567 KB de 1,234,567 KB";
        // Both sizes are 0 in whole KB, which leaves nothing to divide by, so the percentage has
        // to come from the bytes: 300 of 600 is 50%.
        QTest::newRow("under 1 KB") << qint64(300) << qint64(600) << "Porcentagem: 50%" << "Transmitidos: 0 KB de 0 KB";
    }
    void progress()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(QString, percent);
        QFETCH(QString, transferred);
        const ProgressTexts t = progressTexts(done, total);
        QCOMPARE(t.percent, percent);
        QCOMPARE(t.transferred, transferred);
    }

    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "dezaduroruv" << "dezaduroruv";
        QTest::newRow("sub folder") << "Skins/MACOS.SKN" << "Skins/MACOS.SKN";
        // Parts that are a single dot are dropped and the rest joined again, so ./a/./b becomes
        // a/b.
        QTest::newRow("dot parts") << "./a/./b" << "a/b";
        QTest::newRow("climbs") << "../dezaduroruv" << "";
        // One step down and two up ends outside the target folder, so looking at the start of the
        // name alone is not enough.
        QTest::newRow("climbs inside") << "a/../../b" << "";
        // Backslashes count as separators too, on a system where they would be legal characters in
        // a file name.
        QTest::newRow("backslash climb") << "..\\..\\etc\\x" << "";
        QTest::newRow("absolute") << "/etc/passwd" << "";
        QTest::newRow("drive") << "C:\\x.exe" << "";
        QTest::newRow("empty") << "" << "";
    }
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(archive::safeEntryPath(name), safe);
    }

    void unpack()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath("a.zip");
        const QByteArray big(200 * 1024, 'z'); // compresses to almost nothing
        // The last member is the Unix mode stored with the entry; the checks below expect 0755 to
        // come back as an executable file and 0644 as a plain one.
        QVERIFY(archive::writeZip(zip, {{"prog", "#!/bin/sh\n", 0755}, {"Skins/a.skn", "skin", 0644},
                                        {"big.bin", big, 0644}}));
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        archive::ExtractResult r = archive::extractAll(zip, out);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // The list follows the order of the archive and uses its names, not full paths.
        QCOMPARE(r.files, QStringList({"prog", "Skins/a.skn", "big.bin"}));
        QVERIFY(QFileInfo(out + "/prog").isExecutable());
        QVERIFY(!QFileInfo(out + "/Skins/a.skn").isExecutable());
        QCOMPARE(QFileInfo(out + "/big.bin").size(), big.size());

        // caps: an entry bigger than allowed is refused, however small it is packed
        archive::Limits small;
        // big.bin unpacks to 204,800 bytes against a cap of 102,400. The size that counts is the
        // unpacked one.
        small.maxEntrySize = 100 * 1024;
        const QString out2 = dir.filePath("out2");
        QDir().mkpath(out2);
        r = archive::extractAll(zip, out2, small);
        QCOMPARE(r.failure, archive::Failure::TooLarge);
        archive::Limits total;
        // The per-entry cap is back at its default, which big.bin passed above, so here the sum of
        // the sizes breaks the 153,600 limit.
        total.maxTotalSize = 150 * 1024;
        r = archive::extractAll(zip, out2, total);
        QCOMPARE(r.failure, archive::Failure::TooLarge);
    }

    // Names longer than any fixed buffer are read whole: a deep path of 1,100 bytes is
    // unpacked under its own name; one folder name too long for the disk is refused.
    void longEntryNames()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath("a.zip");
        QString deep;
        // Five folders of 200 letters and a slash make 1,005 characters; the file name adds 95 to
        // reach 1,100. Each part stays below the usual limit of 255 bytes for one name, so the
        // disk accepts the path.
        for (int i = 0; i < 5; ++i)
            deep += QString(200, QChar('a' + i)) + '/';
        deep += QString(1100 - deep.size(), 'f');
        QCOMPARE(deep.size(), 1100);
        QVERIFY(archive::writeZip(zip, {{deep, "fundo", 0644}}));
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        archive::ExtractResult r = archive::extractAll(zip, out);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.files, QStringList{deep});
        QFile f(out + '/' + deep);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("fundo"));

        // The same length in a single part is over that limit. The name is still reported whole in
        // r.entry.
        QVERIFY(archive::writeZip(zip, {{QString(1100, 'n'), "x", 0644}}));
        r = archive::extractAll(zip, out);
        QCOMPARE(r.failure, archive::Failure::UnsafeName);
        QCOMPARE(r.entry.size(), 1100);
    }

    void linksAndDuplicates()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath("a.zip");
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        // With the backslash read as a separator both entries land on sub/a, and the second must
        // not overwrite the first.
        QVERIFY(archive::writeZip(zip, {{"sub/a", "1", 0644}, {"sub\\a", "2", 0644}}));
        QCOMPARE(archive::extractAll(zip, out).failure, archive::Failure::Duplicate);
        // 0120777 is the Unix mode of a symbolic link, whose content is the path it points to.
        // Nothing may be created under that name.
        QVERIFY(archive::writeZip(zip, {{"ligacao", "/etc/passwd", 0120777}}));
        const archive::ExtractResult r = archive::extractAll(zip, out);
        QCOMPARE(r.failure, archive::Failure::Link);
        QVERIFY(!QFileInfo::exists(out + "/ligacao"));
    }

    void brokenArchives()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath("a.zip");
        // Noise hardly compresses, so the archive stays near 64 KB and the cuts and the flipped
        // byte below fall where they are meant to. The fixed seed gives the same bytes in every
        // run.
        QByteArray noise(64 * 1024, '\0');
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        QVERIFY(archive::writeZip(zip, {{"prog", noise, 0755}}));
        QFile f(zip);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        f.close();
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        // Half the file loses the directory at the end of a zip, ten bytes less cut into its
        // closing record, and the bare noise was never a zip.
        for (const QByteArray &bad : {whole.left(whole.size() / 2), whole.left(whole.size() - 10), noise}) {
            const QString p = dir.filePath("bad.zip");
            QFile b(p);
            // The three cases share one path, so the file is emptied first; leftovers of a longer
            // case would otherwise follow a shorter one.
            QVERIFY(b.open(QIODevice::WriteOnly | QIODevice::Truncate));
            b.write(bad);
            b.close();
            QCOMPARE(archive::extractAll(p, out).failure, archive::Failure::Corrupt);
        }
        // a flipped byte inside the packed data: refused (bad data or CRC)
        QByteArray flipped = whole;
        // The local header and the name take the first few dozen bytes, so byte 100 lies in the
        // packed data. XOR with a non-zero value is sure to change it.
        flipped[100] = char(flipped[100] ^ 0x55);
        QFile b(dir.filePath("flip.zip"));
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write(flipped);
        b.close();
        QVERIFY(!archive::extractAll(dir.filePath("flip.zip"), out).ok());
    }
};

QTEST_GUILESS_MAIN(TestVersionCompare)
#include "test_versioncompare.moc"
