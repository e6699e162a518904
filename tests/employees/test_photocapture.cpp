// The webcam photo: the reduction to 104 × 120 (steps, shared boundary pixels,
// half-even averages, small sources), the photo stored in the caller's current row by
// FormChamador (0 stores nothing), and the window without a camera and with a
// stand-in one.
#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/session/Session.h"
#include "platform/camera/Camera.h"
#include "platform/camera/ResizeBitmap.h"
#include "registries/employees/PhotoTargets.h"
#include "registries/employees/windows/PhotoCaptureWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;

namespace {
// Checks the photo path from pixels to database: ResizeBitmap's arithmetic on small made-up
// images, storePhoto on the current row of TblEmpregados, then PhotoCaptureWindow with this camera
// in place of a real one. The camera reaches the window through Camera::setFactory, which has to
// be set before the window is shown. The tests share one database and one open data module, and
// the Foto column carries over from one test to the next, so their order matters. FormChamador in
// the session selects where a captured picture goes.
class StandInCamera final : public Camera {
public:
    explicit StandInCamera(QImage frame, bool works = true) : m_frameImage(std::move(frame)), m_works(works) {}
    bool start() override
    {
        // A camera built with works = false stays inactive and leaves its reason in m_error, which
        // is the text the window is expected to show.
        if (!m_works) {
            m_error = QStringLiteral("Nenhuma webcam encontrada neste computador.");
            return false;
        }
        // Set before the signal, so that a slot asking isActive() during frameChanged already gets
        // true.
        m_active = true;
        emit frameChanged();
        return true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    QImage frame() const override { return m_frameImage; }

private:
    QImage m_frameImage;
    bool m_works;
    bool m_active = false;
};

QImage uniform(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// The format is named, so data that is not BMP gives a null image, and the size or pixel checks on
// it then fail.
QImage fromBlob(const QByteArray &b)
{
    QImage img;
    img.loadFromData(b, "BMP");
    return img;
}
} // namespace

class TestPhotoCapture : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Declared after tdb and so destroyed before it: the module works on that database's
    // connection.
    std::unique_ptr<dm::DataModule3> module;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000045', 'Ana', 'ACME')"));
        module = std::make_unique<dm::DataModule3>(tdb->db());
        QString err;
        QVERIFY2(module->open(&err), qPrintable(err));
    }
    // Runs after every test. One factory holds a reference to a local image, so it must not
    // outlive the test that set it.
    void cleanup() { Camera::setFactory({}); }

    void halfEven()
    {
        // An exact half goes to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Other values go
        // to the nearest whole number.
        QCOMPARE(roundHalfEven(2.5), 2LL);
        QCOMPARE(roundHalfEven(3.5), 4LL);
        QCOMPARE(roundHalfEven(3.69), 4LL);
        QCOMPARE(roundHalfEven(0.49), 0LL);
    }

    void sizes_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("frame 384x467") << 384 << 467;
        QTest::newRow("208x240") << 208 << 240;
        // Sources with fewer pixels than the target have to use the same pixel for several cells.
        QTest::newRow("smaller 50x60") << 50 << 60;
        QTest::newRow("one pixel") << 1 << 1;
    }
    // Every photo is 104 × 120 and a uniform source stays that colour.
    void sizes()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        const QImage out = ResizeBitmap(uniform(w, h, qRgb(10, 200, 77)));
        QCOMPARE(out.size(), QSize(104, 120));
        // All 12480 pixels are compared, so a cell left unfilled at an edge, or an average divided
        // by the wrong number of pixels, shows up.
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QCOMPARE(out.pixel(x, y), qRgb(10, 200, 77));
    }

    // 208 × 240 halves exactly: cell (0,0) covers columns 0..2 and rows 0..2 (bounds 0
    // and 2 inclusive), sharing column and row 2 with its neighbours.
    void sharedBoundaries()
    {
        QImage src = uniform(208, 240, qRgb(0, 0, 0));
        src.setPixel(2, 0, qRgb(90, 0, 0)); // on the boundary of cells 0 and 1
        const QImage out = ResizeBitmap(src);
        QCOMPARE(qRed(out.pixel(0, 0)), 10); // 90 / 9
        QCOMPARE(qRed(out.pixel(1, 0)), 10);
        // Cell 2 begins at column 4, so the red pixel at column 2 is outside it.
        QCOMPARE(qRed(out.pixel(2, 0)), 0);
    }

    // Averages round halves to the even neighbour.
    void halfEvenAverage_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("10.5 -> 10") << 10 << 11 << 10;
        QTest::newRow("11.5 -> 12") << 11 << 12 << 12;
        QTest::newRow("exact") << 10 << 12 << 11;
    }
    void halfEvenAverage()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, expected);
        // Two pixels reduced to a single cell: the result is (a + b) / 2 rounded, for example (11
        // + 12) / 2 = 11.5, which gives 12.
        QImage src(2, 1, QImage::Format_RGB32);
        src.setPixel(0, 0, qRgb(a, a, a));
        src.setPixel(1, 0, qRgb(b, b, b));
        QCOMPARE(qRed(ResizeBitmap(src, 1, 1).pixel(0, 0)), expected);
    }

    void storeByCaller()
    {
        // storePhoto is told the caller but not the employee; it writes to the row on which the
        // dataset stands.
        QVERIFY(module->dataset("TblEmpregados")->locate({"Matricula"}, {"00000045"}));
        const QByteArray bmp = bitmapData(ResizeBitmap(uniform(384, 467, qRgb(1, 2, 3))));
        QVERIFY(bmp.startsWith("BM"));
        QCOMPARE(employees::storePhoto(module.get(), 0, bmp), employees::PhotoStore::NoCaller);
        // Relies on Foto still being NULL from the seeding, so this test has to run before the
        // ones that write a photo. Qt Test runs the slots in the order of their declaration.
        QVERIFY(tdb->scalar("SELECT Foto FROM empregados WHERE Matricula = '00000045'").isNull());
        QCOMPARE(employees::storePhoto(module.get(), 2000, bmp), employees::PhotoStore::Stored);
        const QImage stored = fromBlob(tdb->scalar("SELECT Foto FROM empregados WHERE Matricula = '00000045'").toByteArray());
        QCOMPARE(stored.size(), QSize(104, 120));
        QCOMPARE(stored.pixel(50, 50), qRgb(1, 2, 3));
        // A null module is answered with NoRow even though caller 2000 has a target.
        QCOMPARE(employees::storePhoto(nullptr, 2000, bmp), employees::PhotoStore::NoRow);
        // These callers each have a table to receive the photo; 4, checked below, has none.
        for (int caller : {2000, 95, 103, 5, 63, 113})
            QVERIFY(employees::photoTarget(caller));
        QVERIFY(!employees::photoTarget(4));
    }

    // No camera: a clear message, and "Capturar para tabela" stores nothing.
    void noCamera()
    {
        // A marker instead of a picture, so that any write to the column is noticed. It is set by
        // SQL behind the dataset's back, hence the refresh, and the row is located again
        // afterwards.
        QVERIFY(tdb->exec("UPDATE empregados SET Foto = 'keep'"));
        module->dataset("TblEmpregados")->refresh();
        QVERIFY(module->dataset("TblEmpregados")->locate({"Matricula"}, {"00000045"}));
        Camera::setFactory([] { return std::make_unique<StandInCamera>(QImage(), false); });
        test::ScriptedPrompt prompt;
        // A caller that does have a target: the marker survives because there is no frame, not
        // because there is nowhere to store one.
        session().FormChamador = 2000;
        PhotoCaptureWindow w;
        w.show();
        // Showing the window already tries to connect, and the camera's own error text is passed
        // on.
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Nenhuma webcam encontrada neste computador."));
        QVERIFY(!w.cameraConnected());
        w.captureFrame();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Nenhuma imagem da webcam para capturar; nada foi gravado."));
        QCOMPARE(tdb->scalar("SELECT Foto FROM empregados WHERE Matricula = '00000045'").toByteArray(), QByteArray("keep"));
    }

    // Two captures from the employee registry: the second picture stays.
    void captureTwice()
    {
        QVERIFY(module->dataset("TblEmpregados")->locate({"Matricula"}, {"00000045"}));
        QImage frame = uniform(640, 480, qRgb(200, 0, 0));
        // The image is captured by reference, so a camera made later gets whatever frame holds at
        // that moment.
        Camera::setFactory([&frame] { return std::make_unique<StandInCamera>(frame); });
        test::ScriptedPrompt prompt;
        session().FormChamador = 2000;
        PhotoCaptureWindow w;
        w.show();
        QVERIFY(w.cameraConnected());
        w.captureFrame();
        QCOMPARE(w.result().size(), QSize(104, 120));
        w.disconnectCamera();
        // Changed between disconnecting and connecting, because each StandInCamera keeps the image
        // it was built with; only a new one delivers the blue picture.
        frame = uniform(640, 480, qRgb(0, 0, 200));
        w.connectCamera();
        w.captureFrame();
        const QImage stored = fromBlob(tdb->scalar("SELECT Foto FROM empregados WHERE Matricula = '00000045'").toByteArray());
        QCOMPARE(stored.pixel(0, 0), qRgb(0, 0, 200));
        QVERIFY(prompt.messages.isEmpty());

        // A picture file; FormChamador 0 shows it and stores nothing.
        QTemporaryDir dir;
        const QString file = dir.path() + "/f.png";
        QVERIFY(uniform(300, 400, qRgb(0, 100, 0)).save(file));
        // The caller is read at each capture and not kept from the window's construction: the same
        // window stored for 2000 and now stores nothing.
        session().FormChamador = 0;
        QVERIFY(w.captureFile(file));
        QCOMPARE(w.result().pixel(3, 3), qRgb(0, 100, 0));
        // Still the blue of the second capture, so the green file picture was shown without being
        // stored.
        QCOMPARE(fromBlob(tdb->scalar("SELECT Foto FROM empregados WHERE Matricula = '00000045'").toByteArray()).pixel(0, 0),
                 qRgb(0, 0, 200));
        QVERIFY(!w.captureFile(dir.path() + "/missing.png"));
    }
};

QTEST_MAIN(TestPhotoCapture)
#include "test_photocapture.moc"
