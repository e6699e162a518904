// The consumed write-offs employees handed back: filters, the employee list, the
// report grouped by employee with its title rule, and the export.
#include "reports/custody/history/ConsumablesReturned.h"
#include "reports/custody/history/ConsumablesReturnedWindow.h"

#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SheetCell.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace tav;
using namespace tav::custody;

namespace {

// Contador order differs on purpose from employee and date order, so the sequence 3, 2, 1 can come
// only from sorting. Return 3 uses EPI00009, which has no row in epi, so the listing must keep
// items that are not registered. Return 4 is the one row of Tipo 'F'.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001','Ana','X'), ('00000002','Beto','X')",
    "INSERT INTO epi (Codigo, Nome, Unidade) VALUES ('EPI00001','Luva','PR')",
    "INSERT INTO itens (Codigo, Nome, Unidade) VALUES ('FER00001','Broca','UN')",
    "INSERT INTO consumidos (Contador, Codigo, Matricula, DataBaixa, Quantidade, Tipo, Hora, numerotermo, Valor) VALUES"
    " (1,'EPI00001','00000002','2026-03-05',1,'E','08:00',40,3.5),"
    " (2,'EPI00001','00000001','2026-03-10',2,'E','09:00',41,7),"
    " (3,'EPI00009','00000001','2026-03-01',1.5,'E','10:00',42,1),"
    " (4,'FER00001','00000001','2026-03-02',1,'F','10:00',43,20)",
};

} // namespace

// One database, seeded once, serves the whole class, so a test that adds rows must take them out
// again.
class TestCustodyConsumed : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    // Qt runs this once before the tests and skips them if it fails, so they can rely on the seed.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }

    // rows holds the expected Contador values in listing order: Ana's returns of 1 and 10 March
    // (3, 2), then Beto's (1).
    void filters_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("empregado");
        QTest::addColumn<bool>("periodo");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("every employee, by number, date") << 0 << "Todos os Empregados" << false << "" << ""
                                                         << QStringList{"3", "2", "1"};
        // Nothing in the seed falls in 2020, so applying these dates without the tick would give
        // an empty list.
        QTest::newRow("dates filled but unticked") << 0 << "Todos os Empregados" << false << "01/01/2020" << "02/01/2020"
                                                   << QStringList{"3", "2", "1"};
        QTest::newRow("one employee") << 0 << "00000002 Beto" << false << "" << "" << QStringList{"1"};
        // Returns 3 (1 March) and 1 (5 March) lie exactly on the two limits; return 2 (10 March)
        // falls outside.
        QTest::newRow("period, both days kept") << 0 << "Todos os Empregados" << true << "01/03/2026" << "05/03/2026"
                                                << QStringList{"3", "1"};
        // A reversed period is not refused: filters() still expects imprime() to succeed, and the
        // list is simply empty.
        QTest::newRow("first date after the second") << 0 << "Todos os Empregados" << true << "10/03/2026"
                                                     << "01/03/2026" << QStringList{};
        QTest::newRow("tools") << 1 << "Todos os Empregados" << false << "" << "" << QStringList{"4"};
    }
    void filters()
    {
        QFETCH(int, tipo);
        QFETCH(QString, empregado);
        QFETCH(bool, periodo);
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QStringList, rows);
        test::ScriptedPrompt prompt;
        // An empty handler takes the place of the preview, so imprime() can run without a window
        // waiting for a user.
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
        ConsumablesReturnedWindow w(tdb->db());
        w.tipo(tipo)->setChecked(true);
        w.empregado()->setEditText(empregado);
        w.de()->setTexto(de);
        w.ate()->setTexto(ate);
        w.periodo()->setChecked(periodo);
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        // The rows are read through le() with the window's own filtro(), so this checks how the
        // fields turn into a filter as well as the query.
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas l;
        QVERIFY(ConsumablesReturned::le(b, w.filtro(), &l));
        QStringList got;
        for (int i = 0; i < l.size(); ++i)
            got << l.valor(i, "Contador").toString();
        QCOMPARE(got, rows);
    }

    void printAndExport()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("c.pdf");
        // The handler keeps a reference to the local pdf, so it must not stay installed after this
        // function; it is cleared before the export.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        ConsumablesReturnedWindow w(tdb->db());
        w.setOpcoesExportacao({false, false, dir.path(), false});
        QVERIFY(w.imprime());
        QStringList words;
        // Joining the words with single spaces lets a title or group head of several words be
        // found as one phrase. Ana's group gives the totals looked for: 2 + 1.5 = 3.500 in
        // quantity and 7 + 1 = 8.00 in value.
        for (const test::PdfWord &x : test::pdfWords(pdf))
            words << x.text;
        const QString all = words.join(' ');
        // The first preview, with no stored row: the layout's title.
        for (const char *t : {"DEVOLUÇÕES DE ITENS CONSUMÍVEIS", "EMPREGADO: 00000001 Ana", "EMPREGADO: 00000002 Beto",
                              "TOTAIS", "3.500", "8.00", "Luva", "1.500"})
            QVERIFY2(all.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + " in " + all));
        QVERIFY(!all.contains(QString::fromUtf8("NÃO CONSUMÍVEIS")));
        QVERIFY2(test::pdfOverlaps(pdf).isEmpty(), qPrintable(test::pdfOverlaps(pdf).join('\n')));
        report::setPreviewHandler({});
        QVERIFY(w.exporta());
        QProcess unzip;
        // An xlsx file is a zip archive; -p sends the shared string table to standard output.
        // Numbers are not kept in that table, so just texts are checked here.
        unzip.start("unzip", {"-p", w.ultimaExportacao().path, "xl/sharedStrings.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString s = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const char *t : {"RELAÇÃO DEVOLUÇÃO DE ITENS CONSUMÍVEIS", "Tipo de Item: EPI", "Nº termo resp", "Luva"})
            QVERIFY2(s.contains(QString::fromUtf8(t)), t);
        // A typed text that is no entry: nothing listed.
        w.empregado()->setEditText(QStringLiteral("Fulano"));
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado"));
    }

    // The sheet's Hora is a time value; a return without a time leaves it empty.
    void exportedTimes()
    {
        QVERIFY(tdb->exec("INSERT INTO consumidos (Contador, Codigo, Matricula, DataBaixa, Quantidade, Tipo, Hora) VALUES"
                          " (5,'EPI00001','00000002','2026-03-20',1,'E',NULL)"));
        // The guard also runs when a failing check returns early; a leftover return 5 would change
        // the lists filters() expects.
        auto clean = qScopeGuard([&] { tdb->exec("DELETE FROM consumidos WHERE Contador = 5"); });
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        ConsumablesReturnedWindow w(tdb->db());
        w.setOpcoesExportacao({false, false, dir.path(), false});
        QVERIFY(w.exporta());
        const QString file = w.ultimaExportacao().path;
        // Rows 1-5 the title block, 6 the heads; returns 3, 2, 1 and then the new one.
        const test::SheetCell first = test::sheetCell(file, "G7");
        QVERIFY(first.present && first.type.isEmpty());
        // Sheets store a time as a fraction of a day: return 3 at 10:00 is 10 / 24, about 0.41667.
        // The tolerance absorbs the rounding of its decimal text.
        QVERIFY2(std::abs(first.value.toDouble() - 10 / 24.0) < 1e-9, qPrintable(first.value));
        QCOMPARE(first.format, QStringLiteral("hh:mm"));
        QCOMPARE(test::sheetCell(file, "F10").format, QStringLiteral("dd/mm/yyyy"));
        // Row 10 is the fourth return, the one with no Hora: its cell must be missing, not blank
        // or midnight. A11 missing shows that no totals row follows.
        QVERIFY(!test::sheetCell(file, "G10").present);
        QVERIFY(!test::sheetCell(file, "A11").present);
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included here, after
// the class.
QTEST_MAIN(TestCustodyConsumed)
#include "test_custodyconsumed.moc"
