// Employee listings: the filters and their "all" words, the grouped and simple
// prints, the label queue replaced by the employees listed, the list reports and
// the 26-column workbook.
#include "reports/custody/people/EmployeeListing.h"
#include "reports/custody/people/EmployeeListingWindow.h"

#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// Caio is the only one with a dismissal date and the only one of Beta. Ana's management and
// supervisor both begin with "Todas" although they are real values, which is what the "all" word
// cases below depend on. Beto's empty height, weight and shoe size exercise nulls, and the sector
// Vazio has no employee.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Cargo, Setor, Empresa, Turma, Supervisores, Encarregado, Contrato, Turno,"
    " Dt_Admissao, Dt_Demissao, Altura, Peso, NCalca) VALUES"
    " ('00000003','Ana','Soldadora','Solda','Alfa','Todas obras','Todas R','Rui','C1','A','2020-01-02',NULL,1.75,70,'42'),"
    " ('00000001','Beto','Pintor','Pintura','Alfa','Norte','Sul','Rui','C2','B','2021-03-04',NULL,NULL,NULL,NULL),"
    " ('00000002','Caio','Pintor','Pintura','Beta','Norte','Sul','Zeca','C2','A','2019-05-06','2025-12-31',1.8,80,NULL)",
    "INSERT INTO turnos (Turno, Descricao) VALUES ('A','Manhã'), ('B','Tarde')",
    "INSERT INTO setor (Setor) VALUES ('Solda'), ('Pintura'), ('Vazio')",
    "INSERT INTO super (Supervisores) VALUES ('Sul'), ('Todas R')",
    "INSERT INTO supervisores (Encarregados) VALUES ('Rui'), ('Zeca')",
};

// Keeps the order of the rows, so comparing the result checks the sorting as well as the filter.
QStringList matriculas(const reporting::Linhas &l)
{
    QStringList out;
    for (int r = 0; r < l.size(); ++r)
        out << l.valor(r, "Matricula").toString();
    return out;
}

// Words are joined by one space, so a phrase is found only when its words follow each other in the
// order pdfWords gives them.
QString pdfText(const QString &pdf)
{
    QStringList all;
    for (const test::PdfWord &w : test::pdfWords(pdf))
        all << w.text;
    return all.join(' ');
}

} // namespace

// The tests share one database and set up a window as a user would, then look at what comes out:
// rows, PDF text, the label queue or the workbook. Prints go to a preview handler that is set for
// the whole program, so a test puts in its own before printing and takes it out at the end. Tests
// that change tables clear up what would alter the rows expected elsewhere.
class TestEmployeeListing : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Each queue row becomes code plus type in one string, such as "X1F", so one comparison covers
    // content, type and order.
    QStringList fila()
    {
        QStringList out;
        QSqlQuery q(tdb->db());
        q.exec("SELECT Codigo, Tipo FROM barrassai ORDER BY Numero");
        while (q.next())
            out << q.value(0).toString() + q.value(1).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }

    void filters_data()
    {
        QTest::addColumn<int>("lista");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("demitidos");
        QTest::addColumn<bool>("simples");
        QTest::addColumn<bool>("nome");
        QTest::addColumn<QStringList>("rows");
        using W = EmployeeListingWindow;
        QTest::newRow("current, by number") << int(W::Setor) << "Todos os Setores" << false << true << false
                                            << QStringList{"00000001", "00000003"};
        // By name the order is Ana, Beto, Caio, hence 3, 1, 2.
        QTest::newRow("dismissed too, by name") << int(W::Setor) << "Todos os Setores" << true << true << true
                                                << QStringList{"00000003", "00000001", "00000002"};
        QTest::newRow("grouped order") << int(W::Setor) << "Todos" << true << false << false
                                       << QStringList{"00000001", "00000003", "00000002"};
        // The entry joins letter and description, but the employees hold only the letter, so "A
        // Manhã" must be cut back to "A" to find Ana and Caio.
        QTest::newRow("a shift by its letter") << int(W::Turno) << "A Manhã" << true << true << false
                                               << QStringList{"00000002", "00000003"};
        // Read as an "all" word this would give three rows, since the dismissed are included; as a
        // value it gives Ana alone.
        QTest::newRow("a supervisor beginning Todas filters") << int(W::Supervisor) << "Todas R" << true << true
                                                              << false << QStringList{"00000003"};
        // Beto is of Norte, so his row proves that no management filter was applied.
        QTest::newRow("a management beginning Todas is all") << int(W::Gerencia) << "Todas obras" << false << true
                                                             << false << QStringList{"00000001", "00000003"};
        QTest::newRow("a company") << int(W::Empresa) << "Beta" << true << true << false << QStringList{"00000002"};
        QTest::newRow("a foreman") << int(W::Encarregado) << "Rui" << false << true << false
                                   << QStringList{"00000001", "00000003"};
        // Caio has contract C2 too, but he is dismissed and the box is not ticked.
        QTest::newRow("a contract") << int(W::Contrato) << "C2" << false << true << false << QStringList{"00000001"};
        QTest::newRow("a sector") << int(W::Setor) << "Solda" << false << true << false << QStringList{"00000003"};
    }
    void filters()
    {
        QFETCH(int, lista);
        QFETCH(QString, texto);
        QFETCH(bool, demitidos);
        QFETCH(bool, simples);
        QFETCH(bool, nome);
        QFETCH(QStringList, rows);
        test::ScriptedPrompt prompt;
        EmployeeListingWindow w(tdb->db());
        w.lista(EmployeeListingWindow::Lista(lista))->setEditText(texto);
        w.demitidos()->setChecked(demitidos);
        w.simples()->setChecked(simples);
        (nome ? w.ordemNome() : w.ordemMatricula())->setChecked(true);
        int shown = 0;
        // Stands in for the preview window and counts its calls: one print must give exactly one
        // report. It refers to a local variable, so it must not stay installed after this
        // function.
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        QCOMPARE(shown, 1);
        // The handler receives a finished report and not its rows, so the rows are read again with
        // the very filter the window builds from its fields.
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas l;
        QVERIFY(EmployeeListing::le(b, w.filtro(), &l));
        QCOMPARE(matriculas(l), rows);
    }

    void printsMarkTheDismissed()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("e.pdf");
        // Every print in this test overwrites the same file, so the text of one must be read
        // before the next is made.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        EmployeeListingWindow w(tdb->db());
        // Entry 0 is the "all" entry, which puts the first shift at 1.
        QCOMPARE(w.lista(EmployeeListingWindow::Turno)->itemText(1), QStringLiteral("A Manhã"));
        w.demitidos()->setChecked(true);
        w.simples()->setChecked(false);
        QVERIFY(w.imprime());
        const QString grouped = pdfText(pdf);
        for (const char *t : {"RELAÇÃO DE EMPREGADOS", "EMPRESA: Beta", "GERÊNCIA: Norte", "ENCARREGADO: Zeca", "Caio",
                              "Qtdade registros:", "3"})
            QVERIFY2(grouped.contains(QString::fromUtf8(t)), t);
        QVERIFY(test::pdfOverlaps(pdf).isEmpty());
        QVERIFY(test::pdfOffPage(pdf).isEmpty());
        // The mark of the dismissed, alone on Caio's line.
        QStringList marks;
        // Compares whole words, so a D inside a name or heading does not count.
        for (const test::PdfWord &x : test::pdfWords(pdf))
            if (x.text == "D")
                marks << x.text;
        QCOMPARE(marks.size(), 1);
        w.simples()->setChecked(true);
        QVERIFY(w.imprime());
        const QString simple = pdfText(pdf);
        for (const char *t : {"Empresa: Todas as empresas", "Turno: Todos os turnos", "Gerência: Todas as Gerencias"})
            QVERIFY2(simple.contains(QString::fromUtf8(t)), t);
        // The simple print names the filters at the top in place of the group headings.
        QVERIFY(!simple.contains("EMPRESA: Beta"));
        // A list report prints the whole table, whatever the filters.
        w.lista(EmployeeListingWindow::Setor)->setEditText("Solda");
        QVERIFY(w.imprimeLista(EmployeeListing::Setores));
        const QString setores = pdfText(pdf);
        for (const char *t : {"RELAÇÃO DE SETORES", "Setores", "Pintura", "Vazio", "Solda"})
            QVERIFY2(setores.contains(QString::fromUtf8(t)), t);
        // The seed has "Todas obras" only in the employees' Turma, so this list must draw on the
        // employees themselves.
        QVERIFY(w.imprimeLista(EmployeeListing::Gerentes));
        QVERIFY(pdfText(pdf).contains("Todas obras"));
        report::setPreviewHandler({});
    }

    void labelQueueReplaced()
    {
        test::ScriptedPrompt prompt;
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
        QVERIFY(tdb->exec("DELETE FROM barrassai"));
        // Two rows that are no employee labels, so that their disappearance shows the queue was
        // replaced and not added to.
        QVERIFY(tdb->exec("INSERT INTO barrassai (Codigo, Nome, Tipo) VALUES ('X1','Chave','F'), ('X2','Luva','E')"));
        EmployeeListingWindow w(tdb->db());
        w.etiquetas()->setChecked(true);
        // Ticking the labels takes the tick off the simple print.
        QVERIFY(!w.simples()->isChecked());
        w.ordemNome()->setChecked(true);
        QVERIFY(w.imprime());
        // Employee labels have type R. Ana comes before Beto by name, and Caio is left out as
        // dismissed.
        QCOMPARE(fila(), (QStringList{"00000003R", "00000001R"}));
        // Nobody listed: the queue is emptied all the same.
        w.lista(EmployeeListingWindow::Setor)->setEditText("Vazio");
        QVERIFY(w.imprime());
        QCOMPARE(fila(), QStringList{});
        // A row the queue refuses (a name too long for it): the old queue stays.
        QVERIFY(tdb->exec("INSERT INTO barrassai (Codigo, Nome, Tipo) VALUES ('X1','Chave','F')"));
        // The employee table takes 58 letters but the queue does not, so the failure comes while
        // the queue is being refilled. X1 must survive it, which means emptying and refilling
        // count as one step.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Setor, Empresa) VALUES "
                          "('00000009', REPEAT('N', 58), 'Vazio', 'Alfa')"));
        QVERIFY(w.imprime());
        // Removed before the comparisons, because a failed one leaves the function at once and the
        // extra employee would reach the later tests.
        QVERIFY(tdb->exec("DELETE FROM empregados WHERE Matricula = '00000009'"));
        QCOMPARE(fila(), QStringList{"X1F"});
        QVERIFY(prompt.lastMessage().startsWith("Não foi possível gerar as etiquetas"));
        report::setPreviewHandler({});
    }

    void sheetHasTheColumnsAsWritten()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        EmployeeListingWindow w(tdb->db());
        w.setOpcoesExportacao({false, false, dir.path(), false});
        w.lista(EmployeeListingWindow::Setor)->setEditText("Solda");
        QVERIFY(w.exporta());
        // A workbook is a zip archive; unzip -p writes one member to standard output. The tool
        // must be installed: without it the text is empty and the checks below fail.
        auto part = [&](const char *name) {
            QProcess unzip;
            unzip.start("unzip", {"-p", w.ultimaExportacao().path, name});
            unzip.waitForFinished();
            return QString::fromUtf8(unzip.readAllStandardOutput());
        };
        const QString s = part("xl/sharedStrings.xml");
        // The company expected in the sheet is the first by name in the company table, not the
        // company of the employee listed.
        const QString first = tdb->scalar("SELECT Empresa FROM empresa ORDER BY Empresa LIMIT 1").toString();
        // Texts are stored as XML, so characters such as & must be escaped before searching.
        for (const QString &t : EmployeeListing::cabecalhos() + QStringList{"RELAÇÃO DE EMPREGADOS", first, "Ana"})
            QVERIFY2(s.contains(t.toHtmlEscaped()), qPrintable(t));
        // Height and weight as numbers, the admission as a date serial (2020-01-02).
        const QString sheet = part("xl/worksheets/sheet1.xml");
        QVERIFY(sheet.contains("<v>1.75</v>"));
        QVERIFY(sheet.contains("<v>70</v>"));
        // Serial days count from 1899-12-30: 2020-01-01 is 43831, so the next day is 43832.
        QVERIFY(sheet.contains("<v>43832</v>"));
    }
};

QTEST_MAIN(TestEmployeeListing)
#include "test_employeelisting.moc"
