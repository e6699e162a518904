// Secrets sealed under the key of the data folder: the round trip, the marker that
// tells them from a clear value of an earlier version, the key file made at first
// need with mode 0600, and what a masked field stores.
#include "platform/Paths.h"
#include "platform/secrets/SealedSecret.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using namespace tav;

class TestSealedSecret : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QFile::remove(secrets::keyFilePath()); }

    void keyIsMadeAtFirstNeedForTheOwnerOnly()
    {
        QVERIFY(!QFile::exists(secrets::keyFilePath()));
        QString plain;
        QVERIFY(secrets::open(QStringLiteral("antiga"), &plain)); // a clear value needs no key
        QVERIFY(!QFile::exists(secrets::keyFilePath()));
        QVERIFY(!secrets::seal(QStringLiteral("x")).isEmpty());
        QVERIFY(secrets::keyFilePath().startsWith(paths::dataDir()));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(secrets::keyFilePath()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(int(st.st_size), 32);
        // Made once: later seals use the same key.
        QFile f(secrets::keyFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray key = f.readAll();
        f.close();
        const QString sealed = secrets::seal(QStringLiteral("y"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), key);
        QVERIFY(secrets::open(sealed, &plain));
        QCOMPARE(plain, QStringLiteral("y"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << QStringLiteral("p@ss w0rd");
        QTest::newRow("accents and an emoji") << QString::fromUtf8("senha ção \xF0\x9F\x94\x91");
        QTest::newRow("one character") << QStringLiteral("x");
        QTest::newRow("looks like the marker") << QStringLiteral("tavseal1");
        QTest::newRow("twenty of the widest") << QString::fromUtf8("\xF0\x9F\x94\x91").repeated(20);
    }
    void roundTrip()
    {
        QFETCH(QString, plain);
        const QString a = secrets::seal(plain);
        const QString b = secrets::seal(plain);
        QVERIFY(secrets::isSealed(a));
        QVERIFY(a.startsWith(secrets::marker()));
        if (plain.size() > 4) // a short text may turn up in base64 by chance
            QVERIFY(!a.mid(secrets::marker().size()).contains(plain));
        QVERIFY2(a != b, "a fresh nonce each time");
        QVERIFY2(a.size() <= 255, "fits numeros.PasswordSmtp VARCHAR(255)");
        QString back;
        QVERIFY(secrets::open(a, &back));
        QCOMPARE(back, plain);
        QVERIFY(secrets::open(b, &back));
        QCOMPARE(back, plain);
    }

    // What is not sealed is a clear value of an earlier version and comes back as it
    // stands; a sealed value altered, cut, or sealed under another key does not open.
    void storedValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("sealed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("plain");
        const QString good = secrets::seal(QStringLiteral("boa"));
        // A character inside the text (near the end a base64 character may carry only
        // padding bits, and changing it would change nothing).
        QString altered = good;
        const qsizetype at = secrets::marker().size() + 10;
        altered[at] = altered[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QTest::newRow("clear, earlier version") << QStringLiteral("senha antiga") << false << true << QStringLiteral("senha antiga");
        QTest::newRow("empty") << QString() << false << true << QString();
        QTest::newRow("sealed") << good << true << true << QStringLiteral("boa");
        QTest::newRow("sealed, altered") << altered << true << false << QString();
        QTest::newRow("sealed, cut") << good.left(secrets::marker().size() + 20) << true << false << QString();
        QTest::newRow("marker only") << secrets::marker() << true << false << QString();
    }
    void storedValues()
    {
        QFETCH(QString, stored);
        QFETCH(bool, sealed);
        QFETCH(bool, opens);
        QFETCH(QString, plain);
        QCOMPARE(secrets::isSealed(stored), sealed);
        QString back = QStringLiteral("unchanged");
        QCOMPARE(secrets::open(stored, &back), opens);
        if (opens)
            QCOMPARE(back, plain);
    }

    void anotherKeyDoesNotOpen()
    {
        const QString sealed = secrets::seal(QStringLiteral("daqui"));
        QVERIFY(QFile::remove(secrets::keyFilePath()));
        QString back;
        QVERIFY(!secrets::open(sealed, &back));
    }

    // A masked field: typing beside the mask keeps only what was typed; an untouched
    // field stores nothing new (the caller keeps the row's value); an empty text clears.
    void maskedField_data()
    {
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<QString>("typed");
        const QString m = secrets::mask();
        QTest::newRow("typed after the mask") << m + "abc" << "abc";
        QTest::newRow("typed before the mask") << "abc" + m << "abc";
        QTest::newRow("mask erased by one") << m.left(m.size() - 1) << "";
        QTest::newRow("mask erased") << QString() << "";
        QTest::newRow("replaced") << "nova" << "nova";
    }
    void maskedField()
    {
        QFETCH(QString, fieldText);
        QFETCH(QString, typed);
        QCOMPARE(secrets::typedPart(fieldText), typed);
        QVariant v = QStringLiteral("unchanged");
        QVERIFY(secrets::toStore(typed, &v));
        if (typed.isEmpty()) {
            QVERIFY(v.isNull());
        } else {
            QString back;
            QVERIFY(secrets::open(v.toString(), &back));
            QCOMPARE(back, typed);
        }
        QCOMPARE(secrets::shown(QVariant()), QString());
        QCOMPARE(secrets::shown(QStringLiteral("antiga")), secrets::mask());
        QCOMPARE(secrets::shown(v), typed.isEmpty() ? QString() : secrets::mask());
    }
};

QTEST_GUILESS_MAIN(TestSealedSecret)
#include "test_sealedsecret.moc"
