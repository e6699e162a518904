// Useful lives ending in a period: bounds, sums, stored against current sector,
// the item chosen in print and sheet, the empty period.
#include "reports/custody/people/LifeExpiry.h"
#include "reports/custody/people/LifeExpiryWindow.h"

#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Setor, Empresa, Dt_Demissao) VALUES"
    " ('00000001','Ana','Novo','X',NULL), ('00000002','Beto','Solda','X','2026-01-01')",
    "INSERT INTO setor (Setor) VALUES ('Novo'), ('Solda')",
    "INSERT INTO epi (Codigo, Nome) VALUES ('00000001','Luva'), ('00000002','Todos juntos'), ('00000003','Bota')",
    // Ends: 06-01 (first bound), 06-30 (second), 05-31 and 07-01 (outside); no life.
    "INSERT INTO envioepi (contador, Matricula, Codigo, Data, Quantidade, VidaUtil, Setor) VALUES"
    " (1,'00000001','00000001','2026-05-22',2,10,'Solda'), (2,'00000002','00000001','2026-06-20',3,10,'Solda'),"
    " (3,'00000001','00000003','2026-05-21',1,10,'Solda'), (4,'00000001','00000001','2026-06-21',1,10,'Solda'),"
    " (5,'00000001','00000003','2026-06-10',1,0,'Solda'), (6,'00000002','00000003','2026-06-10',4,5,'Novo')",
};

} // namespace

// The tests read one seeded database, so a changed seed row shifts the expected lists, the printed
// words and the sheet words together. The rows are first read straight through LifeExpiry::le,
// then through the window with its print and its sheet.
class TestLifeExpiry : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }

    void rows_data()
    {
        // With analitico true an expected row is employee|code|end|sector; with false it is
        // code|quantity, summed over the employees.
        QTest::addColumn<bool>("analitico");
        QTest::addColumn<QString>("setor");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("rows");
        // Both bounds included; the dismissed are listed; by employee then code.
        QTest::newRow("analytic") << true << "Todos os setores" << "Todos os EPIs"
                                  << QStringList{"00000001|00000001|2026-06-01|Novo", "00000002|00000001|2026-06-30|Solda",
                                                 "00000002|00000003|2026-06-15|Solda"};
        // Luva sums 2 (Ana) + 3 (Beto) = 5; Bota has only the 4 of row 6, since row 3 falls out by
        // its date and row 5 by its life of 0.
        QTest::newRow("two employees, one line") << false << "Todos" << "Todos"
                                                 << QStringList{"00000001|5", "00000003|4"};
        // The sector stored on the row filters; the line shows the current one.
        QTest::newRow("stored sector") << true << "Solda" << "Todos"
                                       << QStringList{"00000001|00000001|2026-06-01|Novo",
                                                      "00000002|00000001|2026-06-30|Solda"};
        QTest::newRow("an item") << true << "Todos" << "Bota" << QStringList{"00000002|00000003|2026-06-15|Solda"};
        QTest::newRow("an item named Todos... is all") << false << "Todos" << "Todos juntos"
                                                       << QStringList{"00000001|5", "00000003|4"};
        QTest::newRow("a name in no registry") << true << "Todos" << "Capacete" << QStringList{};
    }
    void rows()
    {
        QFETCH(bool, analitico);
        QFETCH(QString, setor);
        QFETCH(QString, item);
        QFETCH(QStringList, rows);
        ExpiryFilter f;
        f.tipo = 1;
        f.analitico = analitico;
        f.de = QDate(2026, 6, 1);
        f.ate = QDate(2026, 6, 30);
        f.setor = setor;
        f.item = item;
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas l;
        QVERIFY2(LifeExpiry::le(b, f, &l), qPrintable(b.erro()));
        QStringList got;
        for (int r = 0; r < l.size(); ++r)
            got << (analitico ? l.valor(r, "matricula").toString() + '|' + l.valor(r, "codigo").toString() + '|'
                                    + l.valor(r, "datavence").toDate().toString("yyyy-MM-dd") + '|'
                                    + l.valor(r, "setor").toString()
                              : l.valor(r, "codigo").toString() + '|' + QString::number(l.valor(r, "quantidade").toDouble()));
        QCOMPARE(got, rows);
    }

    void windowPrintsAndExportsTheItemChosen()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        LifeExpiryWindow w(tdb->db());
        QCOMPARE(w.setor()->currentText(), QStringLiteral("Todos os setores"));
        QCOMPARE(w.item()->currentText(), QStringLiteral("Todas as ferramentas"));
        w.tipo(1)->click();
        QCOMPARE(w.item()->itemText(0), QStringLiteral("Todos os EPIs"));
        // No period: the message, the report without lines.
        QString csv;
        // The handler stands in for the preview and holds csv by reference, so it must be replaced
        // or cleared before csv goes out of scope; both happen further down.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { csv = report::csvText(r, 0); });
        QVERIFY(w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Entre com o período para consulta!"));
        QCOMPARE(csv.split('\n', Qt::SkipEmptyParts).size(), 1);
        w.de()->setTexto("01/06/2026");
        w.ate()->setTexto("30/06/2026");
        // Bota in June leaves row 6 alone, so 15/06/2026 must appear and Luva, whose rows 1 and 2
        // also end in June, must not.
        w.item()->setCurrentText("Bota");
        // A picture is saved only when the variable names a directory; the window has to be
        // exposed before it is grabbed.
        if (const QString grabs = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !grabs.isEmpty()) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.grab().save(grabs + QStringLiteral("/TForm50.png"));
        }
        const QString pdf = dir.filePath("x.pdf");
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        QStringList all;
        // The PDF yields single words, so they are joined with one space to let phrases of several
        // words be found.
        for (const test::PdfWord &x : test::pdfWords(pdf))
            all << x.text;
        const QString text = all.join(' ');
        for (const char *t : {"VENCIMENTO DA VIDA ÚTIL DE EPI´S", "Período: 01/06/2026 a 30/06/2026", "Funcionário:",
                              "Dt Vencto", "Bota", "15/06/2026"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
        QVERIFY(!text.contains("Luva"));
        QVERIFY(test::pdfOverlaps(pdf).isEmpty());
        w.sintetico()->setChecked(true);
        w.setOpcoesExportacao({false, false, dir.path(), false});
        QVERIFY(w.exporta());
        QProcess unzip;
        // An xlsx file is a zip archive; -p sends the named part to standard output, and the cell
        // texts are looked for in xl/sharedStrings.xml. The unzip program must be on the PATH, or
        // waitForFinished returns false.
        unzip.start("unzip", {"-p", w.ultimaExportacao().path, "xl/sharedStrings.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString s = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const char *t : {"Almoxarifado", "RESUMO DE VENCIMENTO DE VIDA ÚTIL", "Tipo de Item: EPIs", "Opção: Síntese",
                              "Período do gasto: 01/06/2026 a 30/06/2026", "Bota"})
            QVERIFY2(s.contains(QString::fromUtf8(t)), t);
        QVERIFY(!s.contains("Luva"));
    }
};

QTEST_MAIN(TestLifeExpiry)
#include "test_lifeexpiry.moc"
