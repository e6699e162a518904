// The program's look under the shipped skin and with none: password fields show
// "*", read-only fields look read-only and take no cursor, the file dialogs'
// buttons show their pictures.
#include "shell/skins/ProgramStyle.h"
#include "shell/skins/Skins.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tav;

class TestProgramLook : public QObject {
    Q_OBJECT
    static QString shippedSkin()
    {
        QFile f(qEnvironmentVariable("TAVELMOR_SOURCE_DIR") + QStringLiteral("/shell/skins/Skins/MACOS.qss"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QColor centre(QWidget *w)
    {
        return w->grab().toImage().pixelColor(w->width() - 6, w->height() / 2);
    }

private slots:
    void initTestCase()
    {
        skins::installProgramLook();
        QVERIFY(!shippedSkin().isEmpty());
    }
    void cleanup() { qApp->setStyleSheet(QString()); }

    void looks_data()
    {
        QTest::addColumn<bool>("skin");
        QTest::newRow("no skin") << false;
        QTest::newRow("shipped skin") << true;
    }

    void looks()
    {
        QFETCH(bool, skin);
        if (skin)
            qApp->setStyleSheet(shippedSkin());
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        auto *password = new QLineEdit(&w);
        password->setEchoMode(QLineEdit::Password);
        auto *editable = new QLineEdit(QStringLiteral("12"), &w);
        auto *quantity = new QLineEdit(QStringLiteral("12"), &w);
        auto *note = new QPlainTextEdit(&w);
        for (QWidget *x : {static_cast<QWidget *>(password), static_cast<QWidget *>(editable),
                           static_cast<QWidget *>(quantity), static_cast<QWidget *>(note)})
            lay->addWidget(x);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // One "*" per character, at once.
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("s3nh@"));
        QCOMPARE(password->displayText(), QStringLiteral("*****"));
        QCOMPARE(password->text(), QStringLiteral("s3nh@"));

        // Read-only: another background, no focus, the plain pointer.
        const QColor editableBg = centre(editable);
        quantity->setReadOnly(true);
        note->setReadOnly(true);
        QCoreApplication::processEvents();
        QVERIFY2(centre(quantity) != editableBg, qPrintable(centre(quantity).name()));
        QCOMPARE(quantity->focusPolicy(), Qt::NoFocus);
        QCOMPARE(quantity->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(note->focusPolicy(), Qt::NoFocus);
        QCOMPARE(note->viewport()->cursor().shape(), Qt::ArrowCursor);
        // Tab from the field before it passes it by.
        editable->setFocus();
        QTest::keyClick(editable, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != quantity);
        QVERIFY(QApplication::focusWidget() != note);
        // Editable again: as it was.
        quantity->setReadOnly(false);
        QCoreApplication::processEvents();
        QCOMPARE(centre(quantity), editableBg);
        QCOMPARE(quantity->focusPolicy(), editable->focusPolicy());
        QCOMPARE(quantity->cursor().shape(), Qt::IBeamCursor);
    }

    // The picture-only buttons of a file dialog (back, up, new folder, list, detail)
    // show their pictures under the skin too: each is drawn otherwise without one.
    void fileDialogButtonsShowPictures_data() { looks_data(); }
    void fileDialogButtonsShowPictures()
    {
        QFETCH(bool, skin);
        if (skin)
            qApp->setStyleSheet(shippedSkin());
        QFileDialog d(nullptr, QStringLiteral("Logo"), QDir::tempPath());
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        int checked = 0;
        for (QToolButton *b : d.findChildren<QToolButton *>()) {
            if (!b->isVisible() || b->icon().isNull())
                continue;
            const QImage with = b->grab().toImage();
            const QIcon icon = b->icon();
            b->setIcon(QIcon());
            const QImage without = b->grab().toImage();
            b->setIcon(icon);
            QVERIFY2(with != without, qPrintable(b->objectName()));
            ++checked;
        }
        QVERIFY2(checked >= 4, qPrintable(QString::number(checked)));
    }

    // Spin and date boxes show their arrows under the shipped skin, whose pictures lie
    // beside the sheet whatever the working folder.
    void spinBoxesShowArrows()
    {
        qputenv("TAVELMOR_INSTALL_DIR", (qEnvironmentVariable("TAVELMOR_SOURCE_DIR") + QStringLiteral("/shell/skins")).toUtf8());
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(QDir::tempPath());
        const skins::Loaded skin = skins::load(QStringLiteral("MACOS"));
        QVERIFY(skin.styled && !skin.fallback);
        QVERIFY(!skin.sheet.contains(QStringLiteral("url(seta-cima.svg)")));
        qApp->setStyleSheet(skin.sheet);
        QSpinBox box;
        box.resize(120, 26);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // An arrow is a triangle: its dark rows in the button column widen row by
        // row (a bare line, all that shows without the arrows, keeps one width).
        const QImage img = box.grab().toImage();
        QSet<int> widths;
        for (int y = 0; y < img.height(); ++y) {
            int dark = 0;
            for (int x = img.width() - 16; x < img.width() - 1; ++x)
                if (qGray(img.pixel(x, y)) < 110)
                    ++dark;
            if (dark > 0)
                widths.insert(dark);
        }
        QDir::setCurrent(cwd);
        qunsetenv("TAVELMOR_INSTALL_DIR");
        QVERIFY2(widths.size() >= 3, qPrintable(QString::number(widths.size())));
    }
};

QTEST_MAIN(TestProgramLook)
#include "tst_programlook.moc"
