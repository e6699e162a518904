// Tests and calibrations: the record by date done or planned, and the done, planned
// and overdue lists with the irrecoverable units left out.
#include "maintenance/tests/CalibrationLists.h"
#include "maintenance/tests/CalibrationWindows.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::maintenance;

class TestCalibrations : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    std::unique_ptr<FixedClock> fixed;
    const QDate today{2026, 5, 15};

    static QStringList units(const QVector<CalibrationRow> &rows)
    {
        QStringList out;
        for (const auto &r : rows)
            out << r.patrimonio + QLatin1Char('@') + r.dataPrevista.toString("MM-dd");
        return out;
    }

private slots:
    void initTestCase()
    {
        fixed = std::make_unique<FixedClock>(QDateTime(today, QTime(10, 0)));
        Clock::install(fixed.get());
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000001', 'Torquímetro')"));
        QVERIFY(tdb->exec(
            "INSERT INTO afericao (Codigo, Patrimonio, DataIda, Data, DataPrevista, Reponsavel, Observacao) VALUES "
            // two past plans and nothing later: both overdue
            "('00000001', 'A', '2025-01-01', '2025-01-02', '2025-01-10', 'Lab X', 'ok'), "
            "('00000001', 'A', '2025-02-01', '2025-02-02', '2025-03-10', 'Lab X', NULL), "
            // planned last month, planned again next month: not overdue
            "('00000001', 'B', '2026-03-01', '2026-03-02', '2026-04-15', 'Lab Y', NULL), "
            "('00000001', 'B', '2026-04-20', '2026-04-21', '2026-06-15', 'Lab Y', NULL), "
            // planned for today: not overdue
            "('00000001', 'C', '2026-04-01', '2026-05-15', '2026-05-15', 'Lab X', NULL), "
            // irrecoverable under another item's code
            "('00000001', 'D', '2025-01-01', '2025-01-02', '2025-02-01', 'Lab X', NULL), "
            // open (away), no dates done
            "('00000099', 'E', '2026-05-10', NULL, '2026-05-20', 'Lab Z', NULL)"));
        QVERIFY(tdb->exec("INSERT INTO irrecuperavel (Codigo, Tipo, Patrimonio, Quantidade) VALUES ('77777777', 'E', 'D', 1)"));
    }
    void cleanupTestCase()
    {
        tdb.reset();
        Clock::install(nullptr);
    }

    void overdueList()
    {
        const auto rows = calibrationList(tdb->db(), CalibrationKind::Afericao, CalibrationList::Vencidos, {}, {}, today);
        QCOMPARE(units(rows), (QStringList{"A@01-10", "A@03-10"}));
    }

    void doneAndPlannedLists_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QDate>("ini");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("done, both bounds") << int(CalibrationList::Realizados) << QDate(2026, 3, 2) << QDate(2026, 5, 15)
                                           << QStringList{"B@04-15", "B@06-15", "C@05-15"};
        QTest::newRow("planned") << int(CalibrationList::Programados) << QDate(2026, 5, 15) << QDate(2026, 6, 30)
                                 << QStringList{"C@05-15", "E@05-20", "B@06-15"};
        QTest::newRow("start after end") << int(CalibrationList::Programados) << QDate(2026, 6, 30)
                                         << QDate(2026, 5, 1) << QStringList{};
        QTest::newRow("irrecoverable left out") << int(CalibrationList::Realizados) << QDate(2025, 1, 1)
                                                << QDate(2025, 12, 31) << QStringList{"A@01-10", "A@03-10"};
    }
    void doneAndPlannedLists()
    {
        QFETCH(int, list);
        QFETCH(QDate, ini);
        QFETCH(QDate, fim);
        QFETCH(QStringList, expected);
        QCOMPARE(units(calibrationList(tdb->db(), CalibrationKind::Afericao, CalibrationList(list), ini, fim, today)),
                 expected);
    }

    void record()
    {
        // By the date done, the whole period: open rows too, grouped by who is responsible.
        auto all = calibrationRecord(tdb->db(), CalibrationKind::Afericao, RecordDate::Realizada, true, {}, {});
        QCOMPARE(all.size(), 7);
        QCOMPARE(all.first().reponsavel, QStringLiteral("Lab X"));
        QCOMPARE(all.last().patrimonio, QStringLiteral("E"));
        QVERIFY(all.last().nome.isEmpty()); // its code is not in the catalogue
        // A row done in the period but planned outside it is listed as done only.
        const auto done = calibrationRecord(tdb->db(), CalibrationKind::Afericao, RecordDate::Realizada, false,
                                            QDate(2026, 4, 21), QDate(2026, 4, 21));
        QCOMPARE(units(done), QStringList{"B@06-15"});
        QVERIFY(calibrationRecord(tdb->db(), CalibrationKind::Afericao, RecordDate::Prevista, false, QDate(2026, 4, 21),
                                  QDate(2026, 4, 21))
                    .isEmpty());
        report::PreparedReport p(calibrationRecordReport(CalibrationKind::Afericao, RecordDate::Realizada, all, "Período: Todos"));
        const QString csv = report::csvText(p);
        QVERIFY2(csv.contains("Torquímetro"), qPrintable(csv));
    }

    void recordWindow()
    {
        test::ScriptedPrompt prompt;
        CalibrationRecordWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm76"));
        QVERIFY(w.plannedBox()->isChecked() && !w.doneBox()->isChecked());
        QCOMPARE(w.startField()->date(), today);
        // Planned from today to 30 days on, by who is responsible.
        QCOMPARE(units(w.calibrations()), (QStringList{"C@05-15", "E@05-20"}));
        // A start after the end: the end follows it and that one day is listed.
        w.startField()->setDate(QDate(2026, 6, 15));
        w.endField()->setDate(QDate(2026, 6, 1));
        w.afericao();
        QCOMPARE(w.endField()->date(), QDate(2026, 6, 15));
        QCOMPARE(units(w.calibrations()), QStringList{"B@06-15"});
        // Neither box ticked: nothing listed.
        w.plannedBox()->click();
        QVERIFY(w.calibrations().isEmpty() && w.tests().isEmpty());
    }

    void listsWindowExclusiveBoxes()
    {
        test::ScriptedPrompt prompt;
        CalibrationListsWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm77"));
        QVERIFY(!w.startField()->isEnabled());
        w.listBox(0)->click();
        QVERIFY(!w.listBox(2)->isChecked());
        QVERIFY(w.startField()->isEnabled());
        w.episBox()->click();
        QVERIFY(!w.toolsBox()->isChecked());
        // Blank dates: the conversion error, nothing printed.
        w.imprimir();
        QVERIFY2(prompt.lastMessage().contains("não é uma data válida"), qPrintable(prompt.lastMessage()));
    }
};

QTEST_MAIN(TestCalibrations)
#include "test_calibrations.moc"
