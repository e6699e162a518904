// Barcodes drawn by the layer decode back to their text.
#include "platform/barcode/Barcode.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using tav::barcode::Barcode;
using tav::barcode::Symbology;

// Checks the barcode layer from both ends: decodesBack paints a symbol into an image, saves it and
// lets zbarimg read it back, while refusals covers text that encode must reject. settingNames
// checks how a stored setting maps to a symbology. Each test takes its cases from its _data table,
// where symbologies travel as int and are cast back.
class BarcodeTest : public QObject {
    Q_OBJECT
private slots:
    void decodesBack_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("code 128 number") << int(Symbology::Code128) << "00012345" << "CODE-128:00012345";
        QTest::newRow("code 128 text") << int(Symbology::Code128) << "Avulsa-7x" << "CODE-128:Avulsa-7x";
        QTest::newRow("code 128 A") << int(Symbology::Code128A) << "00012345" << "CODE-128:00012345";
        QTest::newRow("code 128 B") << int(Symbology::Code128B) << "F000123" << "CODE-128:F000123";
        // Code set C packs digits in pairs, so seven digits leave one over that needs another code
        // set.
        QTest::newRow("code 128 C odd") << int(Symbology::Code128C) << "1234567" << "CODE-128:1234567";
        QTest::newRow("code 39") << int(Symbology::Code39) << "00000042" << "CODE-39:00000042";
        QTest::newRow("code 39 letters") << int(Symbology::Code39) << "ABC-12" << "CODE-39:ABC-12";
        // The check digit is added by encode: the weights 1 and 3 give 32 + 3 × 28 = 116, and 4
        // brings it to 120.
        QTest::newRow("ean 13 check added") << int(Symbology::Ean13) << "789012345678" << "EAN-13:7890123456784";
        QTest::newRow("upc a") << int(Symbology::UpcA) << "01234567890" << "EAN-13:0012345678905"; // zbar reports UPC-A as EAN-13
        // Interleaved 2 of 5 also works in digit pairs, so the text has an even length.
        QTest::newRow("interleaved 2 of 5") << int(Symbology::Interleaved2of5) << "123456" << "I2/5:123456";
    }
    void decodesBack()
    {
        if (QStandardPaths::findExecutable("zbarimg").isEmpty())
            QSKIP("zbarimg missing");
        QFETCH(int, symbology);
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        Barcode bc;
        QVERIFY2(bc.encode(Symbology(symbology), text), qPrintable(bc.error()));
        QImage img(800, 260, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            // Leaves 60 white pixels on either side of the 680 wide symbol, the quiet zone a
            // reader needs to find its ends.
            bc.draw(p, QRectF(60, 30, 680, 200), true);
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("bc.png");
        QVERIFY(img.save(file));
        QProcess z;
        // Without the raw option zbarimg puts the symbology before the text, so the expected value
        // checks the kind of code as well.
        z.start("zbarimg", {"-q", file});
        QVERIFY(z.waitForFinished(30000));
        QCOMPARE(QString::fromLatin1(z.readAllStandardOutput()).trimmed(), decoded);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << int(Symbology::Code128) << "";
        QTest::newRow("not ascii") << int(Symbology::Code128) << "Ação";
        QTest::newRow("ean letters") << int(Symbology::Ean13) << "ABC";
        // The right check digit for these twelve digits is 4, so a thirteenth digit of 0 must be
        // refused and not replaced.
        QTest::newRow("ean wrong check") << int(Symbology::Ean13) << "7890123456780";
    }
    void refusals()
    {
        QFETCH(int, symbology);
        QFETCH(QString, text);
        Barcode bc;
        QVERIFY(!bc.encode(Symbology(symbology), text));
        QVERIFY(!bc.error().isEmpty());
        QVERIFY(!bc.isValid());
    }

    void settingNames_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("symbology");
        QTest::newRow("128A") << "128A" << int(Symbology::Code128A);
        // Case does not matter in the setting.
        QTest::newRow("128b lower") << "128b" << int(Symbology::Code128B);
        QTest::newRow("128C") << "128C" << int(Symbology::Code128C);
        QTest::newRow("2e5I") << "2e5I" << int(Symbology::Interleaved2of5);
        QTest::newRow("39") << "39" << int(Symbology::Code39);
        QTest::newRow("UPCA") << "UPCA" << int(Symbology::UpcA);
        QTest::newRow("empty") << "" << int(Symbology::UpcA);
        // An unknown name falls back to UPC-A just as an empty one does.
        QTest::newRow("other") << "QR" << int(Symbology::UpcA);
    }
    void settingNames()
    {
        QFETCH(QString, setting);
        QFETCH(int, symbology);
        QCOMPARE(int(tav::barcode::fromSetting(setting)), symbology);
    }
};

QTEST_MAIN(BarcodeTest)
#include "test_barcode.moc"
