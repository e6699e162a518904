// The empty date on every road a date is shown by: the one formatter, the program's
// fixed formats, the report layer's field formats, the grids' delegate and the sheet
// writer. None, an impossible date and 30/12/1899 (with or without a time) read blank
// and write an empty cell; a real date reads the same everywhere.
#include "data/view/GridLook.h"
#include "platform/Days.h"
#include "platform/report/Format.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "shell/formats/Formats.h"
#include "tests/support/SheetCell.h"

#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace Qt::StringLiterals;

class TestEmptyDate : public QObject {
    Q_OBJECT

private slots:
    void everyRoad_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");       // invalid: the date alone
        QTest::addColumn<QString>("shown");    // dd/mm/yyyy, or blank
        QTest::addColumn<QString>("shortYear"); // dd/mm/yy
        QTest::addColumn<QString>("withTime"); // dd/mm/yyyy hh:mm
        QTest::newRow("null") << QDate() << QTime() << QString() << QString() << QString();
        QTest::newRow("invalid") << QDate(2024, 2, 30) << QTime() << QString() << QString() << QString();
        QTest::newRow("30/12/1899") << QDate(1899, 12, 30) << QTime() << QString() << QString() << QString();
        QTest::newRow("30/12/1899 08:30") << QDate(1899, 12, 30) << QTime(8, 30) << QString() << QString() << QString();
        QTest::newRow("31/12/1899") << QDate(1899, 12, 31) << QTime() << u"31/12/1899"_s << u"31/12/99"_s
                                    << u"31/12/1899 00:00"_s;
        QTest::newRow("real date") << QDate(2026, 3, 2) << QTime(14, 5) << u"02/03/2026"_s << u"02/03/26"_s
                                   << u"02/03/2026 14:05"_s;
    }
    void everyRoad()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, shown);
        QFETCH(QString, shortYear);
        QFETCH(QString, withTime);
        const QDateTime when(date, time.isValid() ? time : QTime(0, 0));
        const QVariant asDate = date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate));

        QCOMPARE(shownDate(date), shown);
        QCOMPARE(shownDate(date, true), shortYear);
        QCOMPARE(shownDateTime(when), withTime);
        QCOMPARE(fmt::date(date), shown);
        QCOMPARE(fmt::dateTime(when), withTime);
        QCOMPARE(sheet::dateText(date), shown);

        // Printouts: the field formats, and a date printed as it stands.
        QCOMPARE(report::formatValue(asDate, report::Format::Date), shown);
        QCOMPARE(report::formatValue(asDate, report::Format::ShortDate), shortYear);
        QCOMPARE(report::formatValue(asDate, report::Format::Text), shown);
        QCOMPARE(report::formatValue(QVariant(when), report::Format::DateTime), withTime);
        QCOMPARE(report::formatValue(QVariant(when), report::Format::Text), withTime);

        // Grids: the delegate every grid of the program gets.
        QTableView view;
        QStandardItemModel model(1, 1);
        view.setModel(&model);
        grid::apply(&view);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(view.itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->displayText(asDate, QLocale()), shown);
        QCOMPARE(delegate->displayText(QVariant(when), QLocale()), withTime);

        // Exports: a date value, a date and time value, and a date by the text mode.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"d.xlsx"_s);
        {
            sheet::XlsxWriter w(file);
            QVERIFY(w.isOpen());
            w.writeDate(1, 1, date);
            w.writeDateTime(1, 2, when);
            w.writeValue(1, 3, asDate, sheet::DateMode::Value);
            w.writeValue(1, 4, asDate, sheet::DateMode::Text);
            w.writeText(1, 5, u"x"_s); // the sheet is never empty
            QString err;
            QVERIFY2(w.close(&err), qPrintable(err));
        }
        for (const char *ref : {"A1", "B1", "C1", "D1"}) {
            const test::SheetCell c = test::sheetCell(file, QString::fromLatin1(ref));
            if (shown.isEmpty()) {
                QVERIFY2(!c.present, qPrintable(QString::fromLatin1(ref) + u": "_s + c.value));
            } else {
                QVERIFY2(c.present, ref);
            }
        }
        if (!shown.isEmpty())
            QCOMPARE(test::sheetCell(file, u"D1"_s).value, shown);
        // Serials count from 30/12/1899 from March 1900 on (the sheets' leap-year slip).
        if (date >= QDate(1900, 3, 1))
            QCOMPARE(test::sheetCell(file, u"A1"_s).value.toLongLong(), QDate(1899, 12, 30).daysTo(date));
    }

    // A date field filled with the empty date shows it blank; left blank it gives the
    // stored date back, typed or emptied over a real date it reads as typed.
    void fieldReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QDate>("read");
        const QDate zero(1899, 12, 30), real(2026, 3, 2);
        QTest::newRow("blank over day zero") << u"  /  /    "_s << zero << zero;
        QTest::newRow("empty over day zero") << QString() << zero << zero;
        QTest::newRow("blank over none") << QString() << QDate() << QDate();
        QTest::newRow("typed over day zero") << u"05/04/2026"_s << zero << QDate(2026, 4, 5);
        QTest::newRow("emptied over a date") << u"  /  /    "_s << real << QDate();
        QTest::newRow("impossible over day zero") << u"31/02/2026"_s << zero << QDate();
    }
    void fieldReadBack()
    {
        QFETCH(QString, text);
        QFETCH(QDate, shown);
        QFETCH(QDate, read);
        QCOMPARE(fmt::parseDateOver(text, shown), read);
    }
};

QTEST_MAIN(TestEmptyDate)
#include "tst_emptydate.moc"
