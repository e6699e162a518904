// The self-closing notice and the supplier panel "FORNECEDORES".
#include "platform/Prompt.h"
#include "registries/widgets/SupplierPanel.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace tav;

// Runs the notice functions and the supplier panel as their callers do and checks what comes back.
// initTestCase() fills a test database with five suppliers, and the later slots only read them, so
// they do not depend on each other. Each panel test builds its own host widget and panel, opens
// it, types into the name field, then reads the grid or the chosen signal. The notice is checked
// twice, through a scripted prompt that only records it and through the real timed box.
class TestSharedWidgets : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // The names carry the search's edge cases: a literal "%", a literal "_", a cedilla, mixed
        // case and a NULL name.
        QVERIFY(tdb->exec("INSERT INTO fornecedores (Codigo, Nome) VALUES "
                          "('00001', 'Ferragens Silva'), ('00002', '100% Aço Ltda'), ('00003', 'ACO_FINO'), "
                          "('00004', 'Acoplast'), ('00005', NULL)"));
    }

    // Tests replace the box: the notice is recorded with its time and returns at once.
    void noticeGoesThroughThePrompt()
    {
        test::ScriptedPrompt prompt;
        notify(QStringLiteral("CA vencido"), 3000);
        QCOMPARE(prompt.notices.size(), 1);
        QCOMPARE(prompt.notices.first().text, QStringLiteral("CA vencido"));
        QCOMPARE(prompt.notices.first().title, QStringLiteral("Informação"));
        QCOMPARE(prompt.notices.first().msec, 3000);
        QCOMPARE(prompt.notices.first().kind, Prompt::Kind::Information);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("CA vencido"));
    }

    // The real box closes by itself, with its caption and icon.
    void realBoxClosesByItself()
    {
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // showSelfClosingBox() does not return until the box closes, so the look at it must be
        // queued first; it runs at 10 ms, well inside the 150 ms.
        QTimer::singleShot(10, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    title = box->windowTitle();
                    icon = box->icon();
                }
        });
        QElapsedTimer t;
        t.start();
        showSelfClosingBox(Prompt::Kind::Information, QStringLiteral("Quantidade insuficiente!"),
                           QStringLiteral("Informação"), 150);
        // The lower bound sits 50 ms under the requested time to allow for timer tolerance; the
        // upper one only leaves room for a slow machine.
        QVERIFY(t.elapsed() >= 100);
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(title, QStringLiteral("Informação"));
        QCOMPARE(icon, QMessageBox::Information);
    }

    void supplierSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        // The order is by name, not by code: NULL first, then "100% Aço Ltda", "Acoplast",
        // "ACO_FINO" and "Ferragens Silva".
        QTest::newRow("everything") << "" << QStringList{"00005", "00002", "00004", "00003", "00001"};
        QTest::newRow("lower case, blanks") << "  silva " << QStringList{"00001"};
        QTest::newRow("percent literal") << "100%" << QStringList{"00002"};
        QTest::newRow("underscore literal") << "o_f" << QStringList{"00003"};
        QTest::newRow("part of names, accents ignored") << "aco" << QStringList{"00002", "00004", "00003"};
        QTest::newRow("none") << "zzz" << QStringList{};
    }
    void supplierSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        QWidget host;
        host.resize(800, 600);
        SupplierPanel panel(tdb->db(), &host);
        panel.open();
        // No event loop runs between this and the reading below, so the grid must be filtered by
        // the time setText() returns.
        panel.nameField()->setText(typed);
        QStringList got;
        for (int r = 0; r < panel.rowCount(); ++r)
            got << panel.grid()->model()->index(r, 0).data().toString();
        QCOMPARE(got, codes);
    }

    void choosingHandsTheCodeOver()
    {
        QWidget host;
        host.resize(800, 600);
        SupplierPanel panel(tdb->db(), &host);
        QSignalSpy spy(&panel, &SupplierPanel::chosen);
        // isVisible() is true only when the parents are shown too; supplierSearch() reads just the
        // model and can leave its host hidden.
        host.show();
        panel.open();
        QVERIFY(panel.isVisible());
        // Only "Acoplast" matches, and no row is clicked, so the panel itself must make the first
        // row current.
        panel.nameField()->setText(QStringLiteral("acop"));
        panel.closeButton()->click(); // "X" takes the current row
        QCOMPARE(spy.size(), 1);
        // takeFirst() also empties the spy, so the next size check counts the next round alone.
        QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("00004"));
        QVERIFY(!panel.isVisible());

        panel.open();
        panel.nameField()->setText(QStringLiteral("a"));
        // The index is in column 1 on purpose: the signal must still carry the code from column 0.
        const QModelIndex second = panel.grid()->model()->index(1, 1);
        panel.grid()->setCurrentIndex(second);
        emit panel.grid()->doubleClicked(second);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.takeFirst().at(0).toString(), panel.grid()->model()->index(1, 0).data().toString());

        // An empty list closes without a choice.
        panel.open();
        panel.nameField()->setText(QStringLiteral("zzz"));
        panel.closeButton()->click();
        QCOMPARE(spy.size(), 0);
        QVERIFY(!panel.isVisible());
    }
};

QTEST_MAIN(TestSharedWidgets)
#include "test_sharedwidgets.moc"
