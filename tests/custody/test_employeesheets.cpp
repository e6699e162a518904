// Employee record sheets: who gets a sheet, homonyms, the glasses box, the print.
#include "reports/custody/people/EmployeeSheets.h"
#include "reports/custody/people/EmployeeSheetsWindow.h"

#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// The two Ana Souzas differ in number and sector, so a filter by name must give both and one by
// sector only one. Beto is dismissed, and Caio has empty fields throughout the optional columns.
// "Canhota" is on the first Ana alone and serves as her mark in the printed output.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Turma, Dt_Demissao, Acuidade, NCalca, Altura, Observacao,"
    " Historico) VALUES"
    " ('00000001','Ana Souza','Alfa','Solda','Norte',NULL,'S','42',1.7,'Canhota','Entrou em 2020\nMudou de setor'),"
    " ('00000002','Ana Souza','Alfa','Pintura','Norte',NULL,'N','40',NULL,NULL,NULL),"
    " ('00000003','Beto','Alfa','Solda','Sul','2025-01-01',NULL,NULL,NULL,NULL,NULL),"
    " ('00000004','Caio','Alfa','Solda','Sul',NULL,NULL,NULL,NULL,NULL,NULL)",
    "INSERT INTO setor (Setor) VALUES ('Solda'), ('Pintura')",
};

} // namespace

// One database, seeded once and not changed after initTestCase, serves all the tests. The window
// turns its fields into a filter; the tests look at the report it sends to the preview handler and
// read the rows again with that same filter, so that print and query are checked against one
// another.
class TestEmployeeSheets : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
        // A photo for Ana of the Solda sector.
        QImage img(40, 50, QImage::Format_RGB32);
        img.fill(Qt::darkBlue);
        QByteArray png;
        // The picture is encoded in memory: the buffer writes straight into png, which must
        // outlive it.
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        QSqlQuery q(tdb->db());
        q.prepare("UPDATE empregados SET Foto = :f WHERE Matricula = '00000001'");
        // Bound as a parameter because the bytes of a PNG cannot be put into the statement as
        // text.
        q.bindValue(":f", png);
        QVERIFY(q.exec());
    }

    void glasses_data()
    {
        QTest::addColumn<QVariant>("acuidade");
        QTest::addColumn<bool>("ticked");
        // Only the letter S ticks the box; N, a null and any other text tried here leave it empty.
        QTest::newRow("S") << QVariant("S") << true;
        QTest::newRow("N") << QVariant("N") << false;
        QTest::newRow("True never fits the column") << QVariant("True") << false;
        QTest::newRow("null") << QVariant() << false;
    }
    void glasses()
    {
        QFETCH(QVariant, acuidade);
        QFETCH(bool, ticked);
        QCOMPARE(EmployeeSheets::usaOculos(acuidade), ticked);
    }

    void whoGetsASheet_data()
    {
        QTest::addColumn<int>("lista");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("demitidos");
        QTest::addColumn<QStringList>("rows");
        using W = EmployeeSheetsWindow;
        QTest::newRow("current employees") << int(W::Empregado) << "Todos os empregados" << false
                                           << QStringList{"00000001", "00000002", "00000004"};
        QTest::newRow("dismissed too") << int(W::Empregado) << "Todos os empregados" << true
                                       << QStringList{"00000001", "00000002", "00000003", "00000004"};
        QTest::newRow("a name gives every homonym") << int(W::Empregado) << "Ana Souza" << false
                                                    << QStringList{"00000001", "00000002"};
        // Beto is of Solda too, but he is dismissed and the box is not ticked.
        QTest::newRow("a sector") << int(W::Setor) << "Solda" << false << QStringList{"00000001", "00000004"};
        // With the dismissed included, Beto joins Caio under Sul.
        QTest::newRow("a management") << int(W::Gerencia) << "Sul" << true << QStringList{"00000003", "00000004"};
    }
    void whoGetsASheet()
    {
        QFETCH(int, lista);
        QFETCH(QString, texto);
        QFETCH(bool, demitidos);
        QFETCH(QStringList, rows);
        test::ScriptedPrompt prompt;
        EmployeeSheetsWindow w(tdb->db());
        // Every list opens on its "all" entry, the last but for the company's.
        QCOMPARE(w.lista(EmployeeSheetsWindow::Setor)->currentText(), QStringLiteral("Todos os setores"));
        QCOMPARE(w.lista(EmployeeSheetsWindow::Empresa)->currentIndex(), 0);
        w.lista(EmployeeSheetsWindow::Lista(lista))->setEditText(texto);
        w.demitidos()->setChecked(demitidos);
        QString csv;
        // Takes the report as CSV, where a text can be searched without making a PDF.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { csv = report::csvText(r, 0); });
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas l;
        // Reads with the filter the window has just printed from, so the rows compared are those
        // of the same choice.
        QVERIFY(EmployeeSheets::le(b, w.filtro(), false, &l));
        QStringList got;
        for (int r = 0; r < l.size(); ++r)
            got << l.valor(r, "Matricula").toString();
        QCOMPARE(got, rows);
        // Ties the print to the rows: the remark must appear exactly when the first Ana is
        // expected. Under Sul, for example, both sides are false.
        QCOMPARE(csv.contains("Canhota"), rows.contains("00000001"));
    }

    void printsTheSheets()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("f.pdf");
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        EmployeeSheetsWindow w(tdb->db());
        // No field is touched, so this prints the opening choice: all current employees, Caio's
        // nearly empty sheet included.
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        QStringList all;
        for (const test::PdfWord &x : test::pdfWords(pdf))
            all << x.text;
        const QString text = all.join(' ');
        // "Mudou de setor" is the second line of Ana's history, so the text after the line break
        // must be printed too. Her height, stored as 1.7, comes out with two decimals.
        for (const char *t : {"FICHA DE EMPREGADOS", "Matrícula:", "00000004", "Usa óculos:", "Canhota", "Histórico:",
                              "Mudou de setor", "1.70", "Nº calçado:"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
        // The sheets printed here include one with a photo and a history and others without, so
        // the layout is checked both full and nearly empty.
        QVERIFY(test::pdfOverlaps(pdf).isEmpty());
        QVERIFY(test::pdfOffPage(pdf).isEmpty());
    }
};

QTEST_MAIN(TestEmployeeSheets)
#include "test_employeesheets.moc"
